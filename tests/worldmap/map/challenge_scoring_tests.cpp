/*
 * Checks how a challenge match is scored against the stored best of its level, and how the map
 * resolves groups by index, name and saved position. One fixture writes level files and starts a
 * player; a second builds on it with a stored result and an end screen. A score enters through
 * ManageLevelSettings, and the tests read the outcome from the level's settings, the store's
 * currency, the screen and static flags. Those flags, the selected challenge and the current group
 * are shared statically, so a test sets or clears what it relies on.
 */
#include "engine/scene/scene_object.h"
#include "foundation/modules/delayed_core_module.h"
#include "match/gameplay_settings.h"
#include "match/level_data_manager.h"
#include "store/store_test.h"
#include "worldmap/endscreens/challenges_end_screen.h"
#include "worldmap/endscreens/end_prize.h"
#include "worldmap/map/level_manager.h"
#include "worldmap/map/world_group.h"
#include "worldmap/progress/world_handler.h"
#include "worldmap/worldmap_types.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

using VoxelLevel::ChallengesSettings;
using VoxelLevel::LevelManager;
using VoxelLevel::WorldGroup;
using VoxelLevel::WorldHandler;

/// Two challenge groups of three levels on a player who has finished the menu tutorial.
class WorldMapTest : public StoreTest {
protected:
    WorldMapTest() {
        nodes = FeatureSet() + R"("store": {"currencies": [{"id": "ChallengeProgress"}]},
            "Level": {"groups": [{"name": "Challenges01", "unlocked": true, "levelsCount": 3},
                                 {"name": "Challenges02", "unlockValue": 100, "levelsCount": 3}]})";
    }
    // The files go in first, because the group counts depend on them. The data manager is then
    // reset before the base fixture starts the player, so that no earlier level list is used.
    void SetUp() override {
        RegisterWorldmapTypes();
        // A group counts the level files that it holds.
        for (const char* group : {"Challenges01", "Challenges02"})
            for (int level = 1; level <= 3; ++level)
                WriteContent(fmt::format("Levels/{}/level{:02}.json", group, level), "{}");
        LevelDataManager::Reset();
        StoreTest::SetUp();
        // A start made before this property is true begins a fresh world, so it is set first and
        // the player restarted. The delayed modules are initialised again after that restart.
        Velmoran::Core::Data->GetProperty<bool>("Tutorial_Menu_Completed", false)->SetValue(true);
        Restart();
        Velmoran::DelayedCoreModule::InitializeNow();
    }
    // The selected challenge and the current group are reached through statics that outlive the
    // fixture, so both are cleared before the base takes the player down.
    void TearDown() override {
        WorldHandler::SetLastChallengeSelected(nullptr);
        LevelManager::CurrentLevelGroup.reset();
        LevelDataManager::Reset();
        StoreTest::TearDown();
    }
};

TEST(ChallengeImprovementTest, GainsKeysAndFirstsFollowTheQuartersCrossed) {
    // Scores are fractions from 0 to 1, while the gain is in whole percentage points.
    struct Case {
        float old, fresh;
        int gain, keys;
        bool completed, perfect;
    };
    // A key is due for each of 0.25, 0.5 and 0.75 that lies between the old and the new score: 0.3
    // to 0.8 passes two, and 0.76 to 1 passes none, since reaching 1 gives the perfect mark and no
    // key. Completed is set only when 0.25 is passed for the first time. The 0.24 to 0.26 case
    // also guards rounding: as floats the difference is slightly under 0.02, so cutting it off
    // would give 1 point, not 2.
    for (const Case& c : {Case{0.3f, 0.8f, 50, 2, false, false}, Case{0.24f, 0.26f, 2, 1, true, false},
                          Case{0.74f, 0.76f, 2, 1, false, false}, Case{0.76f, 1.f, 24, 0, false, true},
                          Case{0.4f, 1.f, 60, 2, false, true}, Case{0.5f, 0.5f, 0, 0, false, false},
                          Case{0.8f, 0.3f, 0, 0, false, false}, Case{1.f, 1.f, 0, 0, false, false}}) {
        const auto result = ChallengesEndScreen::Improve(c.old, c.fresh);
        EXPECT_EQ(result.gain, c.gain) << c.old << " -> " << c.fresh;
        EXPECT_EQ(result.keys, c.keys) << c.old << " -> " << c.fresh;
        EXPECT_EQ(result.completed, c.completed) << c.old << " -> " << c.fresh;
        EXPECT_EQ(result.perfect, c.perfect) << c.old << " -> " << c.fresh;
    }
}

/// A challenges end screen, scored directly, on a player whose best of the second level of "Challenges01" is 0.3.
class ChallengeScoringTest : public WorldMapTest {
protected:
    void SetUp() override {
        WorldMapTest::SetUp();
        challenge = WorldHandler::GetGroupSettings("Challenges01");
        ASSERT_TRUE(challenge);
        // Level indices start at zero, so 1 is the second level; it has to match the index of the
        // percentage stored next.
        challenge->lastLevelIndex = 1;
        challenge->SetPercentage(1, 0.3f);
        WorldHandler::SetLastChallengeSelected(challenge);
        // A count other than zero lets the tests tell an untouched total from one that was reset.
        WorldHandler::SetChallengesCompleted(4);
        // Scoring needs both the selected challenge and the name of the group being played; with
        // another name here the result is not stored.
        GameplaySettings::LevelGroup.SetValue("Challenges01");
        screen = engine::SceneObject::Create("End").AddComponent<ChallengesEndScreen>();
    }
    std::int64_t Progress() { return Store().GetCurrencyCount("ChallengeProgress"); }

    ChallengesSettings* challenge = nullptr;
    engine::Ref<ChallengesEndScreen> screen;
};

TEST_F(ChallengeScoringTest, ABetterResultIsStoredAndPaidOnceAndTheFlagsDescribeEachMatchAlone) {
    // From 0.3 to 0.8 is 50 points, and passing 0.5 and 0.75 earns two keys.
    screen->ManageLevelSettings(0.8f);
    EXPECT_FLOAT_EQ(challenge->Percentage(1), 0.8f);
    EXPECT_EQ(Progress(), 50);
    EXPECT_EQ(screen->Keys(), 2);
    // The total stays at 4 because the old best of 0.3 had already passed 0.25. The flag checked
    // next is still true, as it judges this match's own 0.8 and not the improvement.
    EXPECT_EQ(WorldHandler::ChallengesCompleted(), 4);
    EXPECT_TRUE(ChallengesEndScreen::challengeCompleted);
    EXPECT_FALSE(ChallengesEndScreen::levelPlayedFirstTime);

    // A worse replay stores and pays nothing, and no longer counts as completed or as a first play.
    ChallengesEndScreen::levelPlayedFirstTime = true;
    screen->ManageLevelSettings(0.1f);
    EXPECT_FLOAT_EQ(challenge->Percentage(1), 0.8f);
    EXPECT_EQ(Progress(), 50);
    EXPECT_EQ(screen->Keys(), 0);
    EXPECT_FALSE(ChallengesEndScreen::challengeCompleted);
    EXPECT_FALSE(ChallengesEndScreen::levelPlayedFirstTime);

    // A first full completion owes the group's crate, and only the first.
    screen->ManageLevelSettings(1.f);
    // The best is still 0.8 after the worse replay, so a full score adds 20 points to the 50
    // already paid.
    EXPECT_EQ(Progress(), 70);
    EXPECT_TRUE(ChallengesEndScreen::perfectScore);
    EXPECT_TRUE(screen->CrateOwed());
    screen->ManageLevelSettings(1.f);
    EXPECT_EQ(Progress(), 70);
    EXPECT_FALSE(screen->CrateOwed());
}

TEST_F(ChallengeScoringTest, AGameThatIsNoStoredChallengeScoresAgainstNothingAndGrantsNothing) {
    // A free drive after the challenge: the challenge chosen last is still remembered.
    GameplaySettings::LevelGroup.SetValue("Freedrive");
    // The flag is static and may still be true from an earlier test, so it is lowered here to let
    // the check below show that this match does not raise it.
    ChallengesEndScreen::perfectScore = false;
    screen->ManageLevelSettings(1.f);
    // The last percentage is 0 and not the stored 0.3, which shows that the remembered challenge
    // was not consulted.
    EXPECT_FLOAT_EQ(screen->LastPercent(), 0);
    EXPECT_FLOAT_EQ(challenge->Percentage(1), 0.3f);
    EXPECT_EQ(Progress(), 0);
    EXPECT_EQ(screen->Keys(), 0);
    EXPECT_EQ(WorldHandler::ChallengesCompleted(), 4);
    EXPECT_FALSE(screen->CrateOwed());
    EXPECT_FALSE(ChallengesEndScreen::perfectScore);
    EXPECT_FALSE(ChallengesEndScreen::challengeCompleted);
    EXPECT_FALSE(ChallengesEndScreen::levelPlayedFirstTime);

    // Nor does a challenge level whose index has no stored result.
    GameplaySettings::LevelGroup.SetValue("Challenges01");
    challenge->lastLevelIndex = -1;
    screen->ManageLevelSettings(0.9f);
    EXPECT_EQ(Progress(), 0);
    // With the group name still matching, having no selected challenge must also be survived
    // without a payout.
    WorldHandler::SetLastChallengeSelected(nullptr);
    screen->ManageLevelSettings(0.9f);
    EXPECT_EQ(Progress(), 0);
}

TEST_F(WorldMapTest, TheLevelManagerFallsBackToTheFirstGroupAndReportsWhatItCannotFind) {
    // Only indices 0 and 1 exist, so the saved 7 matches no group. It is set before the manager is
    // created, because the manager picks the current group as it is added.
    WorldHandler::LastGroup(7);
    LevelManager& manager = engine::SceneObject::Create("Map").AddComponent<LevelManager>();
    ASSERT_TRUE(LevelManager::CurrentLevelGroup);
    EXPECT_EQ(LevelManager::CurrentLevelGroup->name, "Challenges01");

    EXPECT_EQ(manager.GetLevelGroupIndex("Challenges02"), 1);
    // An unknown name gives 0, which is also the index of the first group, so only the log tells
    // the two apart. The lookup by id returns nothing instead.
    EXPECT_EQ(manager.GetLevelGroupIndex("Nowhere"), 0);
    EXPECT_TRUE(log.Contains("Group index not found"));
    EXPECT_FALSE(manager.GetLevelGroupById("Nowhere"));
    EXPECT_TRUE(log.Contains("Was Looking for ID: Nowhere"));
    ASSERT_TRUE(manager.GetLevelGroupById("Challenges02"));
    EXPECT_EQ(manager.GetLevelGroupById("Challenges02")->unlockValue, 100);

    // Creates a map piece with its index and name filled in through the callback, then registers
    // it by hand so that the manager can find it.
    const auto piece = [&](int index, const std::string& name) -> WorldGroup& {
        WorldGroup& made = engine::SceneObject::Create(name).AddComponent<WorldGroup>([&](WorldGroup& group) {
            group.groupIndex = index;
            group.groupName = name;
        });
        manager.RegisterWorldGroup(made);
        return made;
    };
    WorldGroup& first = piece(0, "Challenges01");
    piece(1, "Challenges02");
    // Reuses the name of the piece before it under a new index, so that the lookup by name below
    // is ambiguous and returns nothing.
    piece(2, "Challenges02");
    EXPECT_EQ(manager.GetWorldGroup(0).Get(), &first);
    EXPECT_FALSE(manager.GetWorldGroup(7));
    EXPECT_TRUE(log.Contains("Group not found with index: 7"));
    EXPECT_FALSE(manager.GetWorldGroup("Challenges02"));
    EXPECT_TRUE(log.Contains("Make sure each group has unique ID. Look for: Challenges02. "));

    // The current piece raises its group only once that is resolved.
    int raised = 0;
    LevelManager::LevelGroupChanged.Add(&first, [&](const VoxelLevel::LevelGroup&) { ++raised; });
    // The piece has no level group yet, so making it current notifies nobody. Once the group is
    // assigned, the same call raises the event once.
    LevelManager::SetCurrentWorldGroup(&first);
    EXPECT_EQ(raised, 0);
    first.group = manager.GetLevelGroupById("Challenges01");
    LevelManager::SetCurrentWorldGroup(&first);
    EXPECT_EQ(raised, 1);
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
