/*
 * Checks what a player's challenge progress keeps across restarts, depending on the menu tutorial
 * and on the number of level files. The tests change progress through WorldHandler, restart the
 * player and look the settings up again by group name. Before the tutorial is completed a start
 * resets the groups; afterwards it restores them and fits the results to the current level count.
 * A new set of level files has to be written before the restart that is meant to see it.
 */
#include "foundation/modules/delayed_core_module.h"
#include "match/level_data_manager.h"
#include "store/store_test.h"
#include "worldmap/progress/world_handler.h"
#include "worldmap/worldmap_types.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace holdvane::VoxelLevel {
namespace {

/// A player with a tutorial to take, so that starts before it is done begin a fresh world.
class WorldProgressTest : public StoreTest {
protected:
    // The second group has no unlocked entry, so it starts locked, and its display name differs
    // from its name so that a test can tell which of the two is reported.
    WorldProgressTest() {
        // The configured count is stale on purpose: a group counts the level files it holds. The groups are the
        // test's own, so that no level of the baked content counts in.
        nodes = FeatureSet() + R"("store": {"currencies": [{"id": "ChallengeProgress"}]},
            "Level": {"groups": [{"name": "TestGroupA", "unlocked": true, "levelsCount": 9},
                                 {"name": "TestGroupB", "unlockValue": 100, "displayName": "group_b"}]},
            "holdvane_LevelSequencesSettings": {"TutorialSequence": "T", "sequenceList": [
                {"ID": "T", "levels": [{"LevelGroup": "Tutorial", "LevelName": "level01"}]}]})";
    }
    /// The level files of the first group; the second holds two.
    void Levels(int count) {
        const auto folder = contentFolder.Path() / "Levels" / "TestGroupA";
        // Writing alone could only add files. Going from five levels to one needs the old folder
        // gone, or levels 2 to 5 would still be counted.
        std::filesystem::remove_all(folder);
        for (int level = 1; level <= count; ++level)
            WriteContent(fmt::format("Levels/TestGroupA/level{:02}.json", level), "{}");
        for (const char* level : {"Levels/TestGroupB/level01.json", "Levels/TestGroupB/level02.json"})
            WriteContent(level, "{}");
        // Has to follow the writing, so that the level list is built again from the files now
        // present.
        LevelDataManager::Reset();
    }
    void SetUp() override {
        RegisterWorldmapTypes();
        Levels(3);
        StoreTest::SetUp();
        Velmoran::DelayedCoreModule::InitializeNow();
    }
    void TearDown() override {
        LevelDataManager::Reset();
        StoreTest::TearDown();
    }
    // Takes the place of the base fixture's restart in these tests, so that the delayed modules
    // are initialised after every start.
    void Restart() {
        StoreTest::Restart();
        Velmoran::DelayedCoreModule::InitializeNow();
    }
    // Only sets the saved property. The world begun by the current start is unaffected until the
    // next restart, so callers restart right after it.
    void CompleteMenuTutorial() {
        Velmoran::Core::Data->GetProperty<bool>("Tutorial_Menu_Completed", false)->SetValue(true);
    }
};

TEST_F(WorldProgressTest, ResultsWrittenInPlaceSurviveARestartAndFollowTheLevelCount) {
    CompleteMenuTutorial();
    Restart();
    ChallengesSettings& first = *WorldHandler::GetGroupSettings("TestGroupA");
    // Written through the reference, with no separate save call. Index 1 is left alone, so the
    // results have a gap that must not shift them.
    first.SetPercentage(0, 0.5f);
    first.SetPercentage(2, 1.f);
    WorldHandler::LastGroup(1);
    WorldHandler::UnlockGroupImmediately(WorldHandler::GetGroupSettings("TestGroupB")->levelGroup);
    // More than the 100 that the second group asks for, so a charge for opening it would show in
    // the balance.
    Store().AddCurrency("ChallengeProgress", 150);

    // Growing from three levels to five keeps the results at their indices, and the new index 4
    // reads as 0.
    Levels(5);
    Restart();
    ChallengesSettings& grown = *WorldHandler::GetGroupSettings("TestGroupA");
    EXPECT_FLOAT_EQ(grown.Percentage(0), 0.5f);
    EXPECT_FLOAT_EQ(grown.Percentage(2), 1.f);
    EXPECT_FLOAT_EQ(grown.Percentage(4), 0.f);
    EXPECT_EQ(WorldHandler::GetLastGroup(), 1);
    EXPECT_TRUE(WorldHandler::GetGroupSettings("TestGroupB")->Unlocked());
    // Opening a group spends nothing.
    EXPECT_EQ(Store().GetCurrencyCount("ChallengeProgress"), 150);

    // With one level left, index 2 lies past the end and reads as 0, although 1 was stored there
    // before.
    Levels(1);
    Restart();
    EXPECT_FLOAT_EQ(WorldHandler::GetGroupSettings("TestGroupA")->Percentage(0), 0.5f);
    EXPECT_FLOAT_EQ(WorldHandler::GetGroupSettings("TestGroupA")->Percentage(2), 0.f);
}

TEST_F(WorldProgressTest, EveryStartBeforeTheMenuTutorialBeginsAFreshWorld) {
    // Each group starts as configured: the first open, so that a new player can play at once, the second locked.
    EXPECT_TRUE(WorldHandler::GetGroupSettings("TestGroupA")->Unlocked());
    EXPECT_FALSE(WorldHandler::GetGroupSettings("TestGroupB")->Unlocked());
    WorldHandler::GetGroupSettings("TestGroupB")->SetUnlocked(true);
    WorldHandler::GetGroupSettings("TestGroupA")->SetPercentage(1, 0.3f);
    WorldHandler::SetChallengesCompleted(4);
    WorldHandler::SetLastUnlockedGroupIndex(1);
    // The tutorial was never completed here, so this start discards the changes above: the second
    // group is locked again, and the result and the completed count return to 0.
    Restart();
    EXPECT_TRUE(WorldHandler::GetGroupSettings("TestGroupA")->Unlocked());
    EXPECT_FALSE(WorldHandler::GetGroupSettings("TestGroupB")->Unlocked());
    EXPECT_FLOAT_EQ(WorldHandler::GetGroupSettings("TestGroupA")->Percentage(1), 0.f);
    EXPECT_EQ(WorldHandler::ChallengesCompleted(), 0);
    // Unlike the other values, the index of the last unlocked group outlives the fresh start.
    EXPECT_EQ(WorldHandler::LastUnlockedGroupIndex(), 1);
    // A name that matches no configured group gives null, so callers have to check the result
    // before using it.
    EXPECT_FALSE(WorldHandler::GetGroupSettings("Battle"));
}

TEST_F(WorldProgressTest, TheDevelopersCommandsOpenGroupsAndNameTheLastOne) {
    // Sets the last group, which the name, the unlock command and the unlocked check below all
    // refer to.
    WorldHandler::LastGroup(1);
    EXPECT_EQ(WorldHandler::LevelGroupName(), "group_b");
    WorldHandler::UnlockCurrentGroup();
    EXPECT_TRUE(WorldHandler::GroupUnlocked());
    // The first group is configured as open, so it has to be locked first for the next command to
    // have anything to prove.
    WorldHandler::GetGroupSettings("TestGroupA")->SetUnlocked(false);
    WorldHandler::UnlockAllGroups();
    EXPECT_TRUE(WorldHandler::GetGroupSettings("TestGroupA")->Unlocked());
    // Both groups are open by now, so the false expected below comes from the index alone.
    WorldHandler::LastGroup(7);
    EXPECT_EQ(WorldHandler::LevelGroupName(), "") << "an index past the groups names none";
    EXPECT_FALSE(WorldHandler::GroupUnlocked());
}

} // namespace
} // namespace holdvane::VoxelLevel
