#include "engine/scene/scene_object.h"
#include "foundation/modules/delayed_core_module.h"
#include "framework/core/core.h"
#include "match/gameplay_settings.h"
#include "match/level_data_manager.h"
#include "match/objectives/gameplay_objectives_container.h"
#include "match/rules/gameplay_monitor.h"
#include "progression/live/level_sequences_handler.h"
#include "progression/records/achievements.h"
#include "progression/records/achievements_manager.h"
#include "store/store_test.h"
#include "worldmap/endscreens/challenges_end_screen.h"
#include "worldmap/endscreens/end_prize.h"
#include "worldmap/endscreens/end_screen.h"
#include "worldmap/map/level_manager.h"
#include "worldmap/progress/world_handler.h"
#include "worldmap/worldmap_types.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

using VoxelLevel::ChallengesSettings;
using VoxelLevel::LevelManager;
using VoxelLevel::WorldHandler;

/// A challenge group of three levels, achievements on the challenges completed, failed and won whole, and an
/// objective game that has just ended on the challenges end screen, for a player past the menu tutorial.
class ChallengeResultsTest : public StoreTest {
protected:
    ChallengeResultsTest() {
        nodes = FeatureSet() + R"("store": {"currencies": [{"id": "ChallengeProgress"}]},
            "Level": {"groups": [{"name": "Challenges01", "unlocked": true, "levelsCount": 3}]},
            "holdvane_achievementsConfig": {"tiers": ["tier0", "tier1", "tier2", "tier3", "tier4"], "achievements": [
                {"ID": "done", "name": "achiev_Challenger", "achievementType": "Menu",
                 "collection": "[Menu]ChallengesCompleted", "tiers": [{"accomplishValue": 1}, {"accomplishValue": 5},
                           {"accomplishValue": 10}, {"accomplishValue": 20}]},
                {"ID": "failed", "name": "achiev_Challenger", "achievementType": "Menu",
                 "collection": "[Menu]ChallengesFailed", "tiers": [{"accomplishValue": 1}, {"accomplishValue": 5},
                           {"accomplishValue": 10}, {"accomplishValue": 20}]},
                {"ID": "perfect", "name": "achiev_Challenger", "achievementType": "Menu",
                 "collection": "[Menu]ChallengesWonPerfect", "tiers": [{"accomplishValue": 1},
                           {"accomplishValue": 5}, {"accomplishValue": 10}, {"accomplishValue": 20}]}]})";
    }
    void SetUp() override {
        RegisterWorldmapTypes();
        for (int level = 1; level <= 3; ++level)
            WriteContent(fmt::format("Levels/Challenges01/level{:02}.json", level), "{}");
        LevelDataManager::Reset();
        StoreTest::SetUp();
        Velmoran::Core::Data
            ->GetProperty<bool>(std::string(LevelSequencesHandler::MenuTutorialCompletedKey), false,
                                Velmoran::Core::Data->CloudOrDefaultContainer())
            ->SetValue(true);
        Restart();
        Velmoran::DelayedCoreModule::InitializeNow();
        ASSERT_TRUE(AchievementsHandler::Instance);
        challenge = WorldHandler::GetGroupSettings("Challenges01");
        ASSERT_TRUE(challenge);
        WorldHandler::SetLastChallengeSelected(challenge);
        GameplaySettings::LevelGroup.SetValue("Challenges01");
        // The match just played was an objective game.
        engine::SceneObject::Create("GameplayMonitor")
            .AddComponent<GameplayMonitor>()
            .RegisterNewObjective(std::make_shared<GameplayObjective>());
        engine::SceneObject::Create("Achievements").AddComponent<VoxelAchievements::AchievementsManager>();
        screen = engine::SceneObject::Create("End").AddComponent<ChallengesEndScreen>();
        RunFrames(1);
    }
    void TearDown() override {
        WorldHandler::SetLastChallengeSelected(nullptr);
        LevelManager::CurrentLevelGroup.reset();
        LevelDataManager::Reset();
        StoreTest::TearDown();
        AchievementsConfigNode::Reset();
    }
    /// The end screen scores the level's result and its sequence ends, as after a match.
    void Finish(int level, float fraction) {
        challenge->lastLevelIndex = level;
        screen->ManageLevelSettings(fraction);
        EndScreen::EndScreenSequenceCompleted.Raise();
    }
    static int Count(std::string_view id) {
        const VoxelAchievements::Achievement* found = AchievementsHandler::GetAchievement(id);
        EXPECT_TRUE(found) << id;
        return found ? found->Progress()->CurrentValue() : -1;
    }

    ChallengesSettings* challenge = nullptr;
    engine::Ref<ChallengesEndScreen> screen;
};

TEST_F(ChallengeResultsTest, OnlyAChallengesFirstResultCountsItCompletedOrFailedAndAWholeResultCountsAsPerfect) {
    // The first result of level 1 completes it; a better one later counts nothing more.
    Finish(0, 0.5f);
    EXPECT_EQ(Count("done"), 1);
    EXPECT_EQ(Count("failed"), 0);
    Finish(0, 0.7f);
    EXPECT_EQ(Count("done"), 1);

    // The first result of level 2 falls short of a quarter: a failed challenge, counted once too.
    Finish(1, 0.1f);
    EXPECT_EQ(Count("failed"), 1);
    Finish(1, 0.2f);
    EXPECT_EQ(Count("failed"), 1);
    EXPECT_EQ(Count("done"), 1);

    // A first whole result of level 3 counts it completed and perfect at once.
    Finish(2, 1.f);
    EXPECT_EQ(Count("done"), 2);
    EXPECT_EQ(Count("perfect"), 1);
    EXPECT_EQ(Count("failed"), 1);
}

} // namespace
} // namespace holdvane
