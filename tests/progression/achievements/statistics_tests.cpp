/*
 * Checks the run statistics and the achievement checks that read them. RegisterLevel takes a
 * finished run with two lists of level results and updates the history, the per-level figures and
 * the totals; an Achievement then compares those statistics with its aim and reports progress to
 * the games platform. The first test works on plain data, while the others use a fixture over the
 * player data. The two managers are singletons shared between tests, so the fixture resets them
 * after each one.
 */
#include "engine/engine.h"
#include "foundation/modules/delayed_core_module.h"
#include "platform/games_platform.h"
#include "progression/records/level_achievements.h"
#include "progression/records/level_score_data_manager.h"
#include "progression/records/statistics_manager.h"
#include "store/store_test.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using Achievements::Achievement;
using Achievements::AchievementManager;
using Achievements::AchievementName;
using Scoring::LevelScoreData;
using Statistics::FinishedRun;
using Statistics::LevelHistoryData;
using Statistics::StatisticsData;
using Statistics::StatisticsManager;

std::shared_ptr<LevelHistoryData> History(std::string level, std::string vehicle, int score = 0) {
    auto run = std::make_shared<LevelHistoryData>();
    run->LevelName = std::move(level);
    run->Vehicle = std::move(vehicle);
    run->Score = score;
    return run;
}

// Each pair is a level's best score and its stars, so {3000, 3} stands for a three-star level and
// {0, 0} for one without a result.
std::vector<std::shared_ptr<LevelScoreData>> Results(std::initializer_list<std::pair<int, int>> bestAndStars) {
    std::vector<std::shared_ptr<LevelScoreData>> results;
    for (const auto& [best, stars] : bestAndStars) {
        results.push_back(std::make_shared<LevelScoreData>());
        results.back()->ScoreBest = best;
        results.back()->StarCount = stars;
    }
    return results;
}

TEST(StatisticsDataTest, TheHistoryKeepsTheLastFiftyRunsAndFindsTheOneBeforeByVehicle) {
    StatisticsData stats;
    EXPECT_FALSE(stats.GetLastScore());
    // Runs level0 to level50 make 51, one over the limit, so level0 drops out and level1 becomes
    // the oldest. Only the last run uses the Van.
    for (int i = 0; i < 51; ++i)
        stats.AddScoreToHistory(History("level" + std::to_string(i), i == 50 ? "Van" : "Jeep"));
    ASSERT_EQ(stats.LevelHistory.size(), 50u);
    EXPECT_EQ(stats.LevelHistory.front()->LevelName, "level1");
    EXPECT_EQ(stats.GetLastScore()->LevelName, "level50");
    // The search leaves out the newest run, level50, and goes back to the nearest one with the
    // vehicle, which for the Jeep is level49.
    EXPECT_EQ(stats.GetSecondLastScore("Jeep")->LevelName, "level49");
    EXPECT_FALSE(stats.GetSecondLastScore("Van")); // only the newest run has it
}

/// The statistics and the games platform's achievements over the player data, with the platform's ids listed.
class StatisticsTest : public StoreTest {
protected:
    StatisticsTest() {
        nodes = FeatureSet() + R"("store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "GameServices": {"androidAchievements": [{"Name": "achiev_StarLevels", "Id": "achievement_Achievement20"},
                                                    {"Name": "achiev_HighScorer", "Id": "achievement_Achievement22"}]})";
    }
    void SetUp() override {
        StoreTest::SetUp();
        Velmoran::DelayedCoreModule::InitializeNow();
    }
    void TearDown() override {
        StoreTest::TearDown();
        AchievementManager::Reset();
        StatisticsManager::Reset();
    }
    // The score follows from the stars, 1000 for each, so 3 stars give 3000 points. The finished
    // flag keeps its default, and a test that needs a failed run clears it.
    static FinishedRun Finished(std::string level, int stars, std::string difficulty = "Normal") {
        FinishedRun run;
        run.levelName = std::move(level);
        run.difficulty = std::move(difficulty);
        run.defaultDifficulty = "Normal";
        run.vehicleType = "Jeep";
        run.stars = stars;
        run.score = stars * 1000;
        return run;
    }
    StatisticsManager& Manager() { return StatisticsManager::Instance(); }
    Statistics::GameStatTotals& Totals() { return *Manager().Stats().GameStatTotal; }
};

TEST_F(StatisticsTest, FinishedRunsRecountTheTotalsFailedOnesOnlyCountAFailAndTheRecordSurvivesARestart) {
    // The first list feeds the mode score, 3000 + 0 = 3000, and the second the star figures, 3 + 2
    // + 0 + 3 = 8 stars with three levels above zero.
    const auto group = Results({{3000, 3}, {0, 0}});
    const auto all = Results({{3000, 3}, {2000, 2}, {0, 0}, {3000, 3}});
    Manager().RegisterLevel(Finished("level1", 3), group, all);
    // Registering the same run twice adds a second three-star run but leaves the level figures as
    // they were, because those are recounted from the lists and not added up.
    Manager().RegisterLevel(Finished("level1", 3), group, all);
    EXPECT_EQ(Totals().runs3Stars, 2);
    EXPECT_EQ(Totals().levels3Stars, 2);
    EXPECT_EQ(Totals().levelsMin1Stars, 3);
    EXPECT_EQ(Totals().starCount, 8);
    EXPECT_EQ(Totals().totalModeScore, 3000);
    EXPECT_EQ(Totals().levelsGolden, 1);

    FinishedRun failed = Finished("level2", 0);
    failed.finished = false;
    // Empty lists make the point: a recount from them would bring the three-star levels down from
    // 2 to 0.
    Manager().RegisterLevel(failed, {}, {});
    EXPECT_EQ(Manager().Stats().currentLevelStats->FailsCount, 1);
    // A failed run is kept apart from a finished run with zero stars.
    EXPECT_EQ(Manager().Stats().currentLevelStats->StarCount0Runs, 0);
    EXPECT_EQ(Totals().levels3Stars, 2); // a failed run recounts nothing
    EXPECT_EQ(Manager().Stats().LevelHistory.size(), 3u);

    // At another difficulty the star runs are recounted, the level figures cleared and not recounted.
    Manager().RegisterLevel(Finished("level1", 2, "Hard"), group, all);
    EXPECT_EQ(Totals().runs3Stars, 2);
    EXPECT_EQ(Totals().levels3Stars, 0);
    EXPECT_EQ(Totals().starCount, 0);
    EXPECT_EQ(Totals().levelsMin1Stars, 3);
    // Figures are kept per level and difficulty: level1 on Normal, level2 on Normal and level1 on
    // Hard.
    EXPECT_EQ(Manager().Stats().LevelsStats.size(), 3u);

    Restart();
    // Dropping the instance in memory means that the figures checked below can only come from the
    // saved player data.
    StatisticsManager::Reset();
    Manager().LoadStatistics();
    EXPECT_EQ(Manager().Stats().LevelHistory.size(), 4u);
    EXPECT_EQ(Totals().runs3Stars, 2);
    EXPECT_EQ(Manager().Stats().LevelsStats.front()->StarCount3Runs, 2);
}

TEST_F(StatisticsTest, ComparersCompleteOnceAndProgressChecksOnlyReport) {
    StatisticsData stats;
    stats.GameStatTotal->levelsMin1Stars = 5;
    // With five levels counted, only the aim of 5 is met: 20 is not reached, and 3 is already
    // passed.
    const std::tuple<int, bool> levelCases[] = {{20, false}, {5, true}, {3, false}};
    for (const auto& [aim, met] : levelCases) {
        Achievement levels(AchievementName::Achievement20, aim, &AchievementManager::CompletedLevelsCheck);
        EXPECT_EQ(levels.WasAchievementCompleted(stats), met) << aim;
    }

    Achievement score(AchievementName::Achievement22, 1000, &AchievementManager::LevelScoreCheck);
    EXPECT_FALSE(score.WasAchievementCompleted(stats)); // no run yet
    stats.AddScoreToHistory(History("level1", "Jeep", 1000));
    EXPECT_TRUE(score.WasAchievementCompleted(stats));
    // The same score is still the last one, but an achievement that has completed does not report
    // completion again.
    EXPECT_FALSE(score.WasAchievementCompleted(stats));

    const std::tuple<int, bool> rangeCases[] = {{100, true}, {200, true}, {99, false}, {201, false}, {0, false}};
    for (const auto& [last, met] : rangeCases) {
        // A new achievement for each case, since one that has completed would answer false for the
        // rest. Both ends of the range count, so 100 and 200 pass while 99 and 201 do not.
        Achievement range(AchievementName::Achievement30, std::array{100, 200},
                          &AchievementManager::LastScoreRangeCheck);
        stats.AddScoreToHistory(History("level1", "Jeep", last));
        EXPECT_EQ(range.WasAchievementCompleted(stats), met) << last;
    }

    const auto best = Results({{600, 0}, {400, 0}, {700, 0}, {800, 0}, {900, 0}});
    // The pair means a score of 500 on 3 levels; four of the five results reach it. The check is
    // called directly, so no comparer is given.
    Achievement three(AchievementName::Achievement31, std::array{500, 3}, nullptr);
    EXPECT_TRUE(AchievementManager::LevelsScoreCheck(three, best));
    // A wanted count of 0 is never met, and an aim that is a single number instead of a pair is
    // refused as well.
    Achievement none(AchievementName::Achievement32, std::array{500, 0}, nullptr);
    EXPECT_FALSE(AchievementManager::LevelsScoreCheck(none, best));
    Achievement noPair(AchievementName::Achievement33, 5, nullptr);
    EXPECT_FALSE(AchievementManager::LevelsScoreCheck(noPair, best));
    // The id comes out even though the fixture lists only achievements 20 and 22.
    EXPECT_EQ(three.GetAchievementID(), "achievement_Achievement31");
}

TEST_F(StatisticsTest, ChecksRunOverTheRecordedLevelsReportToTheGamesPlatformAndNothingRunsThemByItself) {
    RunFrames(2); // the games platform signs the player in
    auto& games = engine::Engine::System<platform::DesktopGamesPlatform>();
    ASSERT_TRUE(games.IsAuthenticated());
    // No achievement is registered with the manager, so the test makes its own and runs them by
    // hand.
    EXPECT_TRUE(AchievementManager::Instance().Registered().empty());
    Achievement levels(AchievementName::Achievement20, 10, &AchievementManager::CompletedLevelsCheck);
    Achievement score(AchievementName::Achievement22, 5000, &AchievementManager::LevelScoreCheck);
    // The results are ignored here; what matters is the progress each check sends to the platform.
    const auto check = [&] {
        levels.WasAchievementCompleted(Manager().Stats());
        score.WasAchievementCompleted(Manager().Stats());
    };
    Manager().RegisterLevel(Finished("level1", 3), Results({{3000, 3}}), Results({{3000, 3}, {1000, 1}}));
    // A recorded level alone reports nothing.
    EXPECT_EQ(games.StepsOf("achievement_Achievement20"), 0);
    check();
    EXPECT_EQ(games.StepsOf("achievement_Achievement20"), 20); // 2 of 10 levels with stars
    EXPECT_EQ(games.StepsOf("achievement_Achievement22"), 0);  // 3000 of 5000 points
    // Five stars serve only to reach 5000 points. The score achievement goes from 0 straight to
    // 100, with no partial steps reported for the earlier 3000.
    Manager().RegisterLevel(Finished("level2", 5), {}, {});    // a run of 5000 points
    check();
    EXPECT_EQ(games.StepsOf("achievement_Achievement22"), 100);
    // Checks say how far an achievement has come: the same figure again adds nothing, a higher one its rise.
    Manager().RegisterLevel(Finished("level1", 3), Results({{3000, 3}}), Results({{3000, 3}, {1000, 1}}));
    check();
    EXPECT_EQ(games.StepsOf("achievement_Achievement20"), 20);
    // A third level with stars makes 3 of 10, so the platform's figure rises from 20 to 30.
    Manager().RegisterLevel(Finished("level3", 1), {}, Results({{3000, 3}, {1000, 1}, {500, 1}}));
    check();
    EXPECT_EQ(games.StepsOf("achievement_Achievement20"), 30);
}

} // namespace
} // namespace holdvane
