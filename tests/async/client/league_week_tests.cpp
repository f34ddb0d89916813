/*
 * Checks the client's clock for league weeks and days, the queues with their own week ends, and
 * the rank jumps shown to the player. Server values go in through static setters, time is advanced
 * with RunSeconds, and the tests then read the remaining times or count the announced events.
 * Since that state is static, the fixture resets it on both sides of each test. Weeks and days are
 * also stored, which is what lets a restart stay silent about changes already announced.
 */
#include "async/client/multiplayer_state.h"
#include "engine/core/time.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>

#include <limits>
#include <vector>

namespace QORVX {
namespace {

// Resets after the engine's set-up and again before its tear-down, so both resets happen while the
// engine test environment is in place.
class LeagueWeekTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        MultiplayerState::Reset();
        MultiplayerStats::Reset();
    }
    void TearDown() override {
        MultiplayerState::Reset();
        MultiplayerStats::Reset();
        EngineTest::TearDown();
    }

    // The object under which the tests register their event handlers.
    engine::Tracked listener;
};

TEST_F(LeagueWeekTest, RemainingTimesCountDownOnTheDeviceTickAndStopAtZero) {
    EXPECT_EQ(MultiplayerState::remainingLeagueTime(), 0);
    EXPECT_EQ(MultiplayerState::remainingDayTime(), 0);
    EXPECT_EQ(MultiplayerState::GetRemainingTime(), 0);
    EXPECT_EQ(MultiplayerState::currentTime(), 0);

    MultiplayerState::SetRemainingLeagueTime(3600);
    MultiplayerState::SetCurrentTime(1000);
    // Fractions are cut off, not rounded: 3600 - 10.6 = 3589.4 reads as 3589, and 1000 + 10.6 =
    // 1010.6 reads as 1010.
    RunSeconds(10.6f);
    EXPECT_EQ(MultiplayerState::remainingLeagueTime(), 3589);
    EXPECT_EQ(MultiplayerState::currentTime(), 1010);
    // The calendar clock is not what counts.
    engine::Time::ShiftWallClock(std::chrono::hours(-48));
    EXPECT_EQ(MultiplayerState::remainingLeagueTime(), 3589);
    // By now 3610.6 seconds have passed, more than the 3600 set, and the result stays at zero
    // instead of going negative.
    RunSeconds(3600);
    EXPECT_EQ(MultiplayerState::remainingLeagueTime(), 0);
}

TEST_F(LeagueWeekTest, ALeagueTimerWithoutBoundReadsAsTheSmallestCount) {
    // Infinity has no integer value, so the read must give a defined result: the smallest 32-bit
    // number. It is negative although no time has run out.
    MultiplayerState::leagueTimer.countDownTime = std::numeric_limits<double>::infinity();
    MultiplayerState::leagueTimer.Start();
    EXPECT_EQ(MultiplayerState::remainingLeagueTime(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(MultiplayerState::GetRemainingTime(), std::numeric_limits<std::int32_t>::min());
}

TEST(Timer, TheTickDifferenceWrapsAcrossTheRollOver) {
    Timer timer;
    timer.started = true;
    timer.countDownTime = 10;
    // Started 2 s before the 32-bit tick rolled over, read at the roll-over's far side.
    timer.startTickCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(Timer::TickCount()) - 2000u);
    // The tolerance allows for real time passing between setting the start and reading it.
    EXPECT_NEAR(timer.ElapsedTime(), 2.0, 0.05);
    EXPECT_NEAR(timer.RemainingTime(), 8.0, 0.05);
}

TEST_F(LeagueWeekTest, WeekAndDayChangesAreAnnouncedOnceAndSurviveARestart) {
    int weeks = 0, days = 0, resets = 0;
    MultiplayerState::WeekEnded.Add(&listener, [&] { ++weeks; });
    MultiplayerState::DayEnded.Add(&listener, [&] { ++days; });
    MultiplayerState::HighscoreReset.Add(&listener, [&] { ++resets; });

    MultiplayerState::SetWeek(12);
    // The same number again is no change and announces nothing.
    MultiplayerState::SetWeek(12);
    EXPECT_EQ(weeks, 1);
    MultiplayerState::SetWeek(11); // a lower number is a change too
    EXPECT_EQ(weeks, 2);
    MultiplayerState::SetHighscoreResetWeek(0); // the stored start
    EXPECT_EQ(resets, 0);

    // The day is the time divided by 86400: 172799 gives 1 and 172800 gives 2. Those are two
    // changes from day 0, and the five seconds after them add none.
    MultiplayerState::SetCurrentTime(2 * 86400 - 1);
    EXPECT_EQ(MultiplayerState::day(), 1);
    MultiplayerState::SetCurrentTime(2 * 86400);
    MultiplayerState::SetCurrentTime(2 * 86400 + 5);
    EXPECT_EQ(MultiplayerState::day(), 2);
    EXPECT_EQ(days, 2);

    StartEngine();
    // Reset drops the values in memory, so the 11 read next comes from storage. Setting week 11
    // and a time still within day 2 then counts as nothing new.
    MultiplayerState::Reset();
    EXPECT_EQ(MultiplayerState::week(), 11);
    MultiplayerState::SetWeek(11);
    MultiplayerState::SetCurrentTime(2 * 86400 + 60);
    EXPECT_EQ(weeks, 2);
    EXPECT_EQ(days, 2);
}

TEST_F(LeagueWeekTest, QueuesAreKeptByNameAndTheEarliestEndDecidesTheRefresh) {
    std::vector<std::string> ended;
    MultiplayerState::QueuedWeekEnded.Add(&listener, [&](WeekQueue& queue) { ended.push_back(queue.Name); });
    int resetsMulti = 0;
    MultiplayerState::HighscoreResetMulti.Add(&listener, [&](HighscoreResetTimer&) { ++resetsMulti; });

    MultiplayerState::SetRemainingLeagueTime(5000);
    // The fields are name, week mode, week and remaining seconds. Duel's week 3 differs from the
    // stored 0 and is announced; Clan's week 0 is not.
    const std::vector<GetApplicationInfoArgs::Queue> first = {{"Duel", "W", 3, 100}, {"Clan", "W", 0, 9000}};
    MultiplayerState::SetQueues(first);
    EXPECT_THAT(ended, testing::ElementsAre("Duel"));
    // The smallest of 5000, 100 and 9000 wins.
    EXPECT_EQ(MultiplayerState::GetRemainingTime(), 100);
    EXPECT_FLOAT_EQ(MultiplayerState::RefreshDelay(0), 100);
    // The argument, from 0 towards 1, spreads the refresh over about 15 seconds: 100 + 0.999 * 15
    // is roughly 115.
    EXPECT_NEAR(MultiplayerState::RefreshDelay(0.999f), 115, 0.02);

    // Clan is missing from this list and the next call has no list at all, yet both queues remain.
    // Duel takes the new mode, but its week is still 3, so no second end is announced.
    const std::vector<GetApplicationInfoArgs::Queue> second = {{"Duel", "D", 3, 7000}};
    MultiplayerState::SetQueues(second);
    MultiplayerState::SetQueues(std::nullopt);
    ASSERT_EQ(MultiplayerState::Queues().size(), 2u);
    EXPECT_EQ(MultiplayerState::Queues()[0]->weekMode, "D");
    EXPECT_EQ(ended.size(), 1u);

    // A reset timer of a queue's name shares its stored week.
    GetApplicationInfoArgs::HighscoreResetMulti reset;
    reset.name = "Duel";
    // Equal to the week already stored for Duel, so this timer is kept without announcing a reset.
    reset.week = 3;
    reset.threshold = 50;
    MultiplayerState::SetHighscoreResetTimers(std::vector{reset});
    EXPECT_EQ(resetsMulti, 0);
    EXPECT_EQ(MultiplayerState::HighscoreResetTimers().at(0)->Threshold, 50);

    // With 5000 seconds left the refresh comes at 5000 - 3600 = 1400, one hour before the end; at
    // exactly an hour it is due at once. With no time left it waits 30 seconds.
    const struct {
        std::int32_t league;
        float delay;
    } refreshes[] = {{5000, 1400}, {3600, 0}, {0, 30}};
    for (const auto& c : refreshes) {
        // Without this the queues from above would still decide the earliest end.
        MultiplayerState::Reset();
        MultiplayerState::SetRemainingLeagueTime(c.league);
        EXPECT_FLOAT_EQ(MultiplayerState::RefreshDelay(0), c.delay) << c.league;
    }
}

TEST_F(LeagueWeekTest, RankJumpsAddUpUntilTheScreensAskForARefresh) {
    const auto unknown = MultiplayerStats::GetRanks("open");
    EXPECT_EQ(unknown.globalRank, -1);
    EXPECT_EQ(unknown.countryRank, -1);
    EXPECT_EQ(unknown.globalJump, 0);
    // Asking for an unknown category must not create an entry for it.
    EXPECT_TRUE(MultiplayerStats::stats.empty());

    // Each rank is followed by the previous one. The global jumps are 100 - 90 = 10 and 90 - 85 =
    // 5, together 15; the country jumps are 2 and 0.
    MultiplayerStats::SetRanks("open", 90, 100, 40, 42);
    MultiplayerStats::SetRanks("open", 85, 90, 40, 40);
    EXPECT_EQ(MultiplayerStats::GetRanks("open").globalJump, 15);
    EXPECT_EQ(MultiplayerStats::GetRanks("open").countryJump, 2);

    // The flags make the next ranks start a new sum, so 85 - 80 = 5 replaces the 15.
    MultiplayerStats::SetRefreshFlags();
    MultiplayerStats::SetRanks("open", 80, 85, 40, 40);
    EXPECT_EQ(MultiplayerStats::GetRanks("open").globalJump, 5);
    MultiplayerStats::SetRanks("open", 80, 40); // no movement
    EXPECT_EQ(MultiplayerStats::GetRanks("open").globalJump, 5);
}

} // namespace
} // namespace QORVX
