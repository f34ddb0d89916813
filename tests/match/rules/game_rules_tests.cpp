/*
 * Checks how a match's rules come out of the level group, the game mode, a level's own parameters
 * and, online, the session. The fixture writes a small config and level files, and each test then
 * selects a group, level or mode through static settings before it reads the resulting rules.
 * Because that state is static, it carries over from one step to the next, so the order of the
 * calls matters and the online test puts back the play type and session mode it changes.
 */
#include "foundation/modules/delayed_core_module.h"
#include "match/game_rules_commands.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "match/match_test.h"
#include "multiplayer/networking.h"
#include "multiplayer/session_manager.h"

#include <utility>

namespace holdvane {
namespace {

/// A group "G" whose level "L1" sets its own rules and whose level "L2" sets none.
class GameRulesTest : public MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        GameConfig config;
        auto group = std::make_shared<GameModeConfig>();
        auto own = std::make_shared<ModeLevelConfig>();
        own->CustomParameters["Lives"] = "2";
        own->CustomParameters["CarSequenceID"] = "Rally";
        own->CustomParameters["MaxCarCount"] = "2";
        own->CustomParameters["RaceLaps"] = "3";
        // Deliberately not a number: the rules test expects it to leave the reset cost at -1 and
        // to log a warning.
        own->CustomParameters["ResetCost"] = "many";
        group->LevelsConfig["L1"] = own;
        group->LevelsConfig["L2"] = std::make_shared<ModeLevelConfig>();
        auto priced = std::make_shared<ModeLevelConfig>();
        priced->CustomParameters["ResetCost"] = "25";
        group->LevelsConfig["L4"] = priced;
        config.ModeConfigs["G"] = group;
        WriteData("GameConfig/GameConfig", config);
        // L3 gets a level file but no rules entry, while L4 has a rules entry but no file. The
        // swap test steps from L3 round to L1, so L4 takes no part in the cycle.
        for (const char* level : {"L1", "L2", "L3"}) {
            LevelData data;
            data.Settings.LevelName = level;
            WriteData(std::string("Levels/G/") + level, data);
        }
        GameplaySettings::LevelGroup.SetValue("G");
    }
    void TearDown() override {
        // The mode is static and would otherwise leak from a test that ends in, say,
        // LastManStanding into the next one.
        GameRules::SetGameModeType(GameModeType::Race);
        MatchTest::TearDown();
    }

    // Set the game mode before calling this. The level's parameters go on last, so in a deathmatch
    // L1 ends with its own 2 lives where L2, which sets none, ends with 5.
    GameRules Apply(const std::string& level) {
        GameplaySettings::LevelName.SetValue(level);
        GameRules rules;
        rules.SetRelatedSettings();
        rules.ApplyLevelOverrides("G", level);
        return rules;
    }
};

TEST_F(GameRulesTest, TheModeComesFromTheFirstModeNamedInTheGroup) {
    // The rows depend on their order: the last two name no mode and expect the FreeDrive left
    // behind by "Freedrive_Park".
    const std::pair<std::string, GameModeType> cases[] = {
        {"Daily_Challenge_1", GameModeType::DailyChallenge},
        {"Single_Score_Race", GameModeType::Score},
        {"Single_LastManStanding", GameModeType::LastManStanding},
        {"Single_DeathMatch", GameModeType::DeathMatch},
        {"Freedrive_Park", GameModeType::FreeDrive},
        {"Single_FreeDrive", GameModeType::FreeDrive}, // capital D names no mode: the previous one stays
        {"", GameModeType::FreeDrive},
    };
    GameRules rules;
    for (const auto& [group, mode] : cases) {
        GameplaySettings::LevelGroup.SetValue(group);
        rules.UpdateGameModeBasedOnLevelGroup(false);
        EXPECT_EQ(GameRules::GetGameModeType(), mode) << group;
    }
    log.Take(engine::LogLevel::Error);
}

TEST_F(GameRulesTest, ALevelsOwnRulesOutlastTheModeDefaults) {
    GameRules::SetGameModeType(GameModeType::DeathMatch);
    const GameRules own = Apply("L1");
    EXPECT_EQ(own.LivesLimit, 2);
    EXPECT_EQ(own.CarSequenceID, "Rally");
    EXPECT_EQ(own.CarSequenceCount(), 2);
    EXPECT_EQ(own.RaceLaps, 3);
    EXPECT_EQ(own.ResetBaseCost, -1); // not a number: as if absent
    EXPECT_EQ(log.Take(engine::LogLevel::Warning).size(), 1u);

    const GameRules plain = Apply("L2");
    EXPECT_EQ(plain.LivesLimit, 5);
    EXPECT_EQ(plain.CarSequenceID, GameRules::DefaultSequenceID);
    EXPECT_EQ(plain.CarSequenceCount(), 4);
    EXPECT_EQ(plain.RaceLaps, 1);
    EXPECT_EQ(plain.ResetBaseCost, -1);
    EXPECT_TRUE(plain.FallingKills);

    // The same level under another mode: the car count drops from 4 to 1, so it follows the mode
    // when the level sets none.
    GameRules::SetGameModeType(GameModeType::LastManStanding);
    EXPECT_EQ(Apply("L2").CarSequenceCount(), 1);
    log.Take(engine::LogLevel::Error);
}

TEST_F(GameRulesTest, OnlineEachPeerPlaysByTheSessionsRulesAndTheLevelsResetPrice) {
    Velmoran::DelayedCoreModule::InitializeNow();
    const auto networking = std::make_shared<Networking>();
    networking->Initialize();
    Networking::InitSingle();
    // The session manager may take some frames to appear, and the next line dereferences it, so a
    // timeout has to end the test here.
    ASSERT_TRUE(RunUntil([] { return static_cast<bool>(SessionManager::Instance()); }, 5));
    // Neither L4 nor L2 sets lives, and 3 differs from the deathmatch default of 5, so a 3 in the
    // rules points to the session.
    SessionManager::Instance()->LivesLimit = 3;
    const engine::SessionMode modeBefore = Networking::GameMode();
    Networking::SetGameMode(engine::SessionMode::Shared);
    GameplaySettings::GameplayType.SetValue(GameplayType::Multiplayer);
    for (const auto& [level, price] : {std::pair{"L4", 25}, std::pair{"L2", -1}}) {
        GameplaySettings::LevelName.SetValue(level);
        engine::SceneObject& object = engine::SceneObject::Create("Rules");
        // The rules are read straight after the component is added, with no frame run, so the
        // level, session mode and play type must be set beforehand. The reference is used only
        // until the object is destroyed below.
        const GameRules& rules = *object.AddComponent<GameRulesManager>().CurrentRules;
        EXPECT_EQ(rules.ResetBaseCost, price) << level;
        EXPECT_EQ(rules.LivesLimit, 3) << "the session's";
        engine::DestroyImmediately(&object);
    }
    GameplaySettings::GameplayType.SetValue(GameplayType::Singleplayer);
    Networking::SetGameMode(modeBefore);
    // The modules' delay is off once released; the tests after this one load their levels with it on.
    Velmoran::DelayedCoreModule::ResetForRestart();
    log.Take(engine::LogLevel::Error);
}

TEST_F(GameRulesTest, SwappingLevelsWrapsRoundTheGroup) {
    // With L1, L2 and L3 at positions 0 to 2, next from L3 wraps to 0 and previous from L1 wraps
    // to 2. An unknown name behaves like L1, so next gives L2.
    const std::tuple<std::string, bool, std::string> cases[] = {
        {"L3", true, "L1"}, {"L1", false, "L3"}, {"L2", true, "L3"}, {"missing", true, "L2"}};
    for (const auto& [from, next, to] : cases) {
        GameplaySettings::LevelName.SetValue(from);
        GameRulesCommands::SwapLevel(next);
        EXPECT_EQ(GameplaySettings::LevelName.Value(), to) << from << (next ? " next" : " previous");
    }
}

} // namespace
} // namespace holdvane
