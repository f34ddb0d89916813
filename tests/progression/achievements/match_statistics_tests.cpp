/*
 * Plays one deathmatch in the launched game and checks what the player statistics keep of it. The
 * test goes from the menu through level loading to the end screen, waiting at each stage with a
 * limit, and then reads the singleton StatisticsManager. The history, the per-level figures and
 * the current-level pointer must all describe that single run.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "app/states/gameplay_state.h"
#include "app/states/menu_state.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_commands.h"
#include "match/rules/gameplay_monitor.h"
#include "progression/records/achievements.h"
#include "progression/records/level_achievements.h"
#include "progression/records/statistics_manager.h"

namespace holdvane {
namespace {

using Statistics::StatisticsManager;

/// The shipped game, from its menu into a deathmatch.
class MatchStatisticsTest : public LaunchedMatchTest {
protected:
    // The singletons are reset by hand after the game is down; a StatisticsManager left over would
    // fail the check that none exists at the menu.
    void TearDown() override {
        LaunchedMatchTest::TearDown();
        Achievements::AchievementManager::Reset();
        StatisticsManager::Reset();
        AchievementsConfigNode::Reset();
    }
};

TEST_F(MatchStatisticsTest, AFinishedMatchIsRecordedInThePlayerStatisticsOnceTheyAreStarted) {
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 30)) << "still in " << ActiveKey();
    // The game starts no statistics of its own: a use starts them.
    EXPECT_FALSE(StatisticsManager::Exists());
    StatisticsManager::Start();
    EXPECT_TRUE(StatisticsManager::Instance().Stats().LevelHistory.empty());
    GameRules::SetGameModeType(GameModeType::DeathMatch);
    GameplayCommands::UseLevel("Single_DeathMatch/level18");
    Velmoran::Core::GetService<Velmoran::States::StateService>()->SwitchState("gameplay");
    ASSERT_TRUE(RunUntil([&] { return GameManager::Instance() && GameManager::Instance()->IsLevelLoaded(); }, 40));
    GameManager::Instance()->SetState(GameState::Playing);
    RunFrames(60);
    // Ends the match by its clock instead of by play, so the test does not fix whether the run
    // fails or earns stars.
    GameplayMonitor::Instance()->CallTimeUp();
    ASSERT_TRUE(RunUntil([&] { return GameManager::Instance()->State() == GameState::EndGameScreen; }, 10));

    const auto& stats = StatisticsManager::Instance().Stats();
    ASSERT_EQ(stats.LevelHistory.size(), 1u);
    // The history holds the bare level name, without the "Single_DeathMatch/" part given to
    // UseLevel.
    EXPECT_EQ(stats.LevelHistory.back()->LevelName, "level18");
    ASSERT_EQ(stats.LevelsStats.size(), 1u);
    EXPECT_EQ(stats.currentLevelStats, stats.LevelsStats.front());
    const auto& level = *stats.LevelsStats.front();
    EXPECT_EQ(level.FailsCount + level.StarCount0Runs + level.StarCount1Runs + level.StarCount2Runs +
                  level.StarCount3Runs,
              1); // one run, failed or by its stars
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
