/*
 * Checks how the match configuration answers lookups by group and level, how it is read from its
 * data file, how the listed order yields the next group, and how a difficulty rescales a level's
 * target time. Tests that go through the data manager write the file first and call Reset() next,
 * so that the following Instance() reads what was written.
 */
#include "match/difficulty.h"
#include "match/game_manager.h"
#include "match_test.h"

namespace holdvane {
namespace {

using GameConfigTest = MatchTest;

// Only "G" has an entry in ModeConfigs; the names in GameModeOrder have none. "Lives" is set on
// the group alone and "RaceLaps" on the level alone, so a result tells which of the two answered.
GameConfig TwoGroups() {
    GameConfig config;
    config.GameModeOrder = {"1_Race", "2_Race", "3_Race_Night", "Single_DeathMatch"};
    auto group = std::make_shared<GameModeConfig>();
    group->SceneryName = "Desert";
    group->CustomParameters["Lives"] = "3";
    auto level = std::make_shared<ModeLevelConfig>();
    level->CustomParameters["RaceLaps"] = "2";
    group->LevelsConfig["L"] = level;
    config.ModeConfigs["G"] = group;
    return config;
}

// A level's entry replaces the group's parameters as a whole: "L" has no "Lives", so the lookup
// fails instead of falling back to the group's 3. "M" and the empty level have no entry and do get
// the group's value.
TEST_F(GameConfigTest, ALevelEntryShadowsItsGroupsParametersButNotItsScenery) {
    const GameConfig config = TwoGroups();
    struct Case {
        std::string group, level, name;
        std::optional<std::string> found;
    };
    for (const Case& lookup : std::vector<Case>{{"G", "L", "Lives", std::nullopt},
                                                {"G", "L", "RaceLaps", "2"},
                                                {"G", "M", "Lives", "3"},
                                                {"G", "", "Lives", "3"},
                                                {"", "L", "Lives", std::nullopt},
                                                {"H", "L", "Lives", std::nullopt}}) {
        // A failed lookup must also empty the output, so it starts with a value that would show if
        // left alone.
        std::string text = "stale";
        EXPECT_EQ(config.TryGetCustomParameter(lookup.group, lookup.level, lookup.name, text), lookup.found.has_value())
            << lookup.group << "/" << lookup.level << " " << lookup.name;
        EXPECT_EQ(text, lookup.found.value_or("")) << lookup.group << "/" << lookup.level << " " << lookup.name;
    }
    std::string scenery;
    EXPECT_TRUE(config.TryGetSceneryName("G", "L", scenery));
    EXPECT_EQ(scenery, "Desert");
    EXPECT_FALSE(config.TryGetSceneryName("H", "L", scenery));
}

TEST_F(GameConfigTest, TheFileIsReadOnceAndGivesTheOrderOfTheGroups) {
    GameConfig config = TwoGroups();
    config.TimeSettings.TimeFlow = TimeFlow::Decrease;
    WriteData("GameConfig/GameConfig", config);
    GameConfigDataManager::Reset();
    EXPECT_EQ(GameConfigDataManager::Instance().Config().TimeSettings.TimeFlow, TimeFlow::Decrease);
    EXPECT_TRUE(GameConfigDataManager::Instance().LoadGameModeConfig("G"));
    // For a group without an entry, the result must agree with ModeConfig().
    EXPECT_EQ(GameConfigDataManager::Instance().LoadGameModeConfig("None"),
              GameConfigDataManager::Instance().ModeConfig());

    // The next group follows only within one kind of group.
    EXPECT_EQ(GameManager::GetNextLevelGroup("1_Race"), "2_Race");
    // "3_Race_Night" is next in the list but of another kind, so nothing follows.
    EXPECT_EQ(GameManager::GetNextLevelGroup("2_Race"), "");
    EXPECT_EQ(GameManager::GetNextLevelGroup("Single_DeathMatch"), "");
    EXPECT_EQ(GameManager::GetNextLevelGroup("Nowhere"), "");
}

TEST_F(GameConfigTest, AnUnreadableFileGivesAConfigurationWithDefaults) {
    WriteContent("GameConfig/GameConfig.data", "not a configuration");
    GameConfigDataManager::Reset();
    std::string text;
    EXPECT_TRUE(GameConfigDataManager::Instance().Config().GameModeOrder.empty());
    EXPECT_FALSE(GameConfigDataManager::Instance().Config().TryGetCustomParameter("G", "M", "Lives", text));
}

// The product loses its fraction towards zero: 61.5 gives 61 and -30.5 gives -30, not -31. Only
// "Hard" is in the loaded node, so the other names scale by nothing.
TEST_F(GameConfigTest, TheDifficultyScalesTheTargetTimeOfACopy) {
    auto hard = std::make_shared<Difficulty>();
    hard->id = "Hard";
    hard->parameters.timeMultiplier = 1.5f;
    DifficultiesConfigNode node;
    node.items = {hard};
    Velmoran::Items::ItemsGroup<Difficulty>::LoadItems(&node);

    auto& modifier = LevelSettingsModifierManager::Instance();
    struct Case {
        float target;
        std::string difficulty;
        float modified;
    };
    for (const Case& level :
         std::vector<Case>{{90, "Hard", 135}, {61.5f, "Normal", 61}, {-30, "Hard", -45}, {-30.5f, "Unknown", -30}}) {
        LevelSettings settings;
        settings.TargetTime = level.target;
        // The default time limit must reach the copy unscaled.
        settings.LevelParameters[engine::Boxed::Of(LevelSettingsParameters::DefaultTimeLimit)] =
            engine::Boxed::Of(80.f);
        const LevelSettings modified = modifier.ModifySettings(settings, level.difficulty);
        EXPECT_EQ(modified.TargetTime, level.modified) << level.target << " " << level.difficulty;
        EXPECT_EQ(settings.TargetTime, level.target);
        EXPECT_EQ(modified.DefaultTimeLimit(), 80.f);
    }
    // The loaded difficulties are static and would otherwise stay for the tests that follow.
    Velmoran::Items::ItemsGroup<Difficulty>::Clear();
}

} // namespace
} // namespace holdvane
