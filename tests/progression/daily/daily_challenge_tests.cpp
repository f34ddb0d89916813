/*
 * Checks the daily challenge from its arithmetic up to a full day against a live server. The plain
 * tests cover tier lookup and the folding of score and time into one float. The fixture tests
 * either write today's level straight into the static MultiplayerState or run an in-process server
 * and let the client fill that state in. The loop handler then reads the state to decide whether a
 * score counts, is reported or is dropped, and which reward to announce. The shared state is
 * static, so TearDown puts it back; tests with a server call Connect before StartModules.
 */
#include "async-server/async_server.h"
#include "async/async_types.h"
#include "async/client/client.h"
#include "async/client/configuration.h"
#include "async/client/data_records.h"
#include "async/client/multiplayer_state.h"
#include "async/client/player_profile.h"
#include "async/client/qorvx_handler.h"
#include "async/client/test_server.h"
#include "async/modes/qorvx_config.h"
#include "engine/io/preferences.h"
#include "framework/util/smart_property.h"
#include "progression/daily/daily_challenge_config.h"
#include "progression/daily/daily_challenge_loop_handler.h"
#include "progression/live/level_sequences_handler.h"
#include "progression/records/achievements.h"
#include "store/store_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

namespace holdvane {
namespace {

using QORVX::MultiplayerState;
using Velmoran::Core;

// Both ids are a level's group and name joined by a slash. They must match the levelsList and
// categories in the fixture's JSON, since an id of no configured level means no challenge.
constexpr const char* First = "DailyChallenges/daily01";
constexpr const char* Second = "DailyChallenges/daily02";

// The result is an index into challengeRewards. With thresholds 1, 10 and 100, rank 2 passes over
// 1 and stops at 10, giving tier 1, while rank 101 passes all three and gives 3, the size of the
// table, which stands for no tier.
TEST(DailyChallengeRewards, ATierIsTheFirstWhoseWorstPlaceTheRankReaches) {
    ChallengeEventRewards table;
    for (int threshold : {1, 10, 100})
        table.challengeRewards.push_back({threshold, "", {}});
    const std::pair<int, std::size_t> cases[] = {{1, 0}, {2, 1}, {10, 1}, {11, 2}, {100, 2}, {101, 3}};
    for (const auto& [rank, tier] : cases)
        EXPECT_EQ(table.TierOfRank(rank), tier) << "rank " << rank;
    // Here 0 is again the size of the table, so a caller has to compare the tier with the size
    // before it uses it as an index.
    EXPECT_EQ(ChallengeEventRewards{}.TierOfRank(1), 0u) << "an empty table has no tier to give";
}

// A larger float has to mean a better run whatever the type. Where less time is better the time is
// turned round: 10000 - 60 = 9940. The combined types keep the score as the whole part and put the
// time in the fraction: 80 + 9940 / 10000 = 80.994, or 80 + 60 / 10000 = 80.006. A type outside
// the enum folds to 0.
TEST(DailyChallengeRewards, EveryScoreTypeRanksABetterRunHigher) {
    struct Case {
        ChallengeScoreType type;
        float value;
    };
    // 80 points in 60 s.
    const Case cases[] = {{ChallengeScoreType::Score, 80},
                          {ChallengeScoreType::TimeIncreasing, 9940},
                          {ChallengeScoreType::TimeDecreasing, 60},
                          {ChallengeScoreType::ScoreAndTimeIncreasing, 80.994f},
                          {ChallengeScoreType::ScoreAndTimeDecreasing, 80.006f},
                          {static_cast<ChallengeScoreType>(9), 0}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ChallengeScoreValue::GetUnifiedValue(80, 60, c.type), c.value) << static_cast<int>(c.type);
}

// Folds and unfolds with the same type, since the float alone does not say how it was made. For 5
// points in 2500 s the fold is 5 + 7500 / 10000 = 5.75, and the fraction leads back to 10000 -
// 7500 = 2500. At 10000 s the fraction is 0, so 7 is read as 7 points with the full time.
TEST(DailyChallengeRewards, AFoldedResultUnfoldsToItsScoreAndTime) {
    struct Case {
        ChallengeScoreType type;
        std::int32_t score;
        float time;
        std::int32_t expectedScore;
        float expectedTime;
    };
    // Each type gives back what it folded in; a type that keeps only one of the two gives 0 for the other. A whole
    // value of score and rising time reads as that score with the longest time.
    const Case cases[] = {{ChallengeScoreType::Score, 80, 60, 80, 0},
                          {ChallengeScoreType::TimeIncreasing, 80, 60, 0, 60},
                          {ChallengeScoreType::TimeDecreasing, 80, 60, 0, 60},
                          {ChallengeScoreType::ScoreAndTimeIncreasing, 80, 60, 80, 60},
                          {ChallengeScoreType::ScoreAndTimeIncreasing, 5, 2500, 5, 2500},
                          {ChallengeScoreType::ScoreAndTimeIncreasing, 7, 10000, 7, 10000},
                          {ChallengeScoreType::ScoreAndTimeDecreasing, 80, 60, 80, 60},
                          {static_cast<ChallengeScoreType>(9), 80, 60, 0, 0}};
    for (const Case& c : cases) {
        const float folded = ChallengeScoreValue::GetUnifiedValue(c.score, c.time, c.type);
        const ChallengeScoreValue parsed = ChallengeScoreValue::ParseUnifiedValue(folded, c.type);
        EXPECT_EQ(parsed.Score, c.expectedScore) << static_cast<int>(c.type) << " " << c.time;
        // The time cannot come back exactly. Near 80 neighbouring floats lie about 0.0000076
        // apart, which is about 0.08 s once multiplied by 10000, so a tolerance of 0.1 s covers
        // the rounding.
        EXPECT_NEAR(parsed.Time, c.expectedTime, 0.1f) << static_cast<int>(c.type) << " " << c.time;
    }
}

/// The daily challenge's two levels and reward tables, the game server's client's categories, the menu achievement
/// of the days taken part in, and a player past the menu tutorial.
class DailyChallengeTest : public StoreTest {
protected:
    // The configuration is filled in here because the constructor runs before SetUp. The tiers are
    // picked for the tests below: world places 1 and 10 make rank 10 the last one paid, and the
    // country has a single tier for place 1. The second level has a score type of its own, the
    // first names none.
    DailyChallengeTest() {
        nodes =
            FeatureSet() + R"("store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}, {"id": "Stars"}]},
            "QORVX": {"dataContainerKey": "Local",
                      "categories": ["open", "DailyChallenges/daily01", "DailyChallenges/daily02"]},
            "holdvane_achievementsConfig": {"tiers": ["tier0", "tier1"], "achievements": [
                {"ID": "days", "name": "achiev_Challenger", "achievementType": "Menu",
                 "collection": "[Menu]DailyChallengesParticipatedIn", "tiers": [{"accomplishValue": 5}]}]},
            "holdvane_ChallengeLoopSettings": {
                "levelsList": [{"level": {"LevelGroup": "DailyChallenges", "LevelName": "daily01"}},
                               {"level": {"LevelGroup": "DailyChallenges", "LevelName": "daily02"},
                                "scoreType": "TimeIncreasing"}],
                "challengeRewards": [
                    {"ID": "DailyReward_World", "challengeRewards": [
                        {"ScoreThreshold": 1, "LootBoxID": "Gold", "CurrencyRewards": [{"Currency": "Coins", "Amount": 500}]},
                        {"ScoreThreshold": 10, "CurrencyRewards": [{"Currency": "Coins", "Amount": 100}]}]},
                    {"ID": "DailyReward_Country", "challengeRewards": [
                        {"ScoreThreshold": 1, "CurrencyRewards": [{"Currency": "Stars", "Amount": 5}]}]}]})";
    }
    // The tutorial flag is written after the base set-up because it goes through Core::Data.
    // Without it the handler would announce no rewards at all.
    void SetUp() override {
        QORVX::RegisterAsyncTypes();
        StoreTest::SetUp();
        Core::Data
            ->GetProperty<bool>(std::string(LevelSequencesHandler::MenuTutorialCompletedKey), false,
                                Core::Data->CloudOrDefaultContainer())
            ->SetValue(true);
    }
    void TearDown() override {
        QORVX::Client::Destroy();
        QORVX::QORVXHandler::Reset();
        // The engine lets its connections to the server go as it stops, so the server stops without waiting for them.
        StoreTest::TearDown();
        // Tests that set the state by hand do not call Connect and have no server here.
        if (server)
            server->Stop();
        server.reset();
        // What follows is static and outlives the fixture, so a day or login left by one test
        // would otherwise be seen by the next test in the same process.
        QORVX::Configuration::Reset();
        QORVX::MultiplayerSettings::Reset();
        MultiplayerState::Reset();
        MultiplayerState::isInitialized = false;
        MultiplayerState::pluginsInitialized = false;
        QORVX::PlayerProfile::Reset();
        QORVX::Betting::Reset();
    }

    // Call this after the state or the client is set up, and again after Restart, to get the
    // handler then in place. The check is an EXPECT because the ASSERT macros need a function that
    // returns void.
    DailyChallengeLoopHandler& StartModules() {
        Velmoran::DelayedCoreModule::InitializeNow();
        EXPECT_TRUE(DailyChallengeLoopHandler::Instance());
        return *DailyChallengeLoopHandler::Instance();
    }
    /// As when the game server's client has started and names `day` today's challenge.
    static void ServerNames(const std::string& day) {
        // Both values are needed for an active challenge; the day's name alone is not enough while
        // the state is not initialized.
        MultiplayerState::isInitialized = true;
        MultiplayerState::dayMode = day;
    }
    // Reads the count through the achievement's progress, the way the game keeps it. A missing
    // achievement gives -1, which no expected count equals.
    static int DaysTakenPartIn() {
        const VoxelAchievements::Achievement* found = AchievementsHandler::GetAchievement("days");
        EXPECT_TRUE(found);
        return found ? found->Progress()->CurrentValue() : -1;
    }

    /// The game's own server on a free loopback port of this process, and the game's client started on it.
    QORVX::Client& Connect() {
        asyncserver::ServerOptions options;
        // Port 0 lets the system choose a free port, so the real number is known only after Open
        // and is read from Port() below.
        options.port = 0;
        options.settings.applicationId = "7";
        options.settings.applicationCode = "daily-application-code";
        options.settings.sessionSalt = "a:0123456789abcdefghijklmnopqrstu:";
        options.settings.rewardCode = "daily-reward-cd";
        // The order matters: ServersDay expects the first level on even days of the server's clock
        // and the second on odd ones.
        options.settings.dailyLevels = {First, Second};
        // Three days in seconds, longer than the jump of at most a day and a minute that a test
        // below makes with the server's clock, so the session is still alive afterwards.
        options.settings.sessionLifetime = 3 * 86400;
        server = std::make_unique<asyncserver::AsyncServer>(options);
        std::string whyNot;
        EXPECT_TRUE(server->Open(&whyNot)) << whyNot;
        server->Start();
        const auto& settings = options.settings;
        // The client gets its identifiers from the same options as the server, so the two sides
        // cannot drift apart. This comes before the manager starts and makes its first calls.
        QORVX::UseTestServer(server->Port(), settings.applicationId, settings.applicationCode, settings.sessionSalt,
                             settings.rewardCode);
        QORVX::QORVXHandler::StartQORVXManager();
        QORVX::Client& client = *QORVX::Client::Instance();
        return client;
    }
    /// Today's level as the server's clock says.
    std::string ServersDay() { return (server->Now() / 86400) % 2 == 0 ? First : Second; }

    engine::LogRecorder log; // the module logs a day it cannot play at error severity
    // Null until Connect; the fixture owns it so that it outlives the client and the engine in
    // TearDown.
    std::unique_ptr<asyncserver::AsyncServer> server;
};

// Works without a server: ServerNames and SetDay move the day by hand. After each change the id is
// asked for first and the day's values are read afterwards.
TEST_F(DailyChallengeTest, ANewDailyIdStartsTheDayAfreshAndTheFirstProgressOfADayCountsOnce) {
    ServerNames(First);
    StartModules();
    ASSERT_TRUE(DailyChallengeLoopHandler::IsDailyChallengeActive());
    EXPECT_EQ(DailyChallengeLoopHandler::TryGetDailyChallengeID(), First);
    // Two writes on one day leave the later 0.8 and still count as one day taken part in.
    DailyChallengeLoopHandler::SetDailyCurrency(0.5f, First);
    DailyChallengeLoopHandler::SetDailyCurrency(0.8f, First);
    // A run of another level than today's, as when the day turned during the match, keeps nothing.
    DailyChallengeLoopHandler::SetDailyCurrency(0.9f, Second);
    EXPECT_FLOAT_EQ(DailyChallengeLoopHandler::DailyCurrency(), 0.8f);
    EXPECT_EQ(DaysTakenPartIn(), 1);

    ServerNames(Second);
    EXPECT_EQ(DailyChallengeLoopHandler::TryGetDailyChallengeID(), Second);
    EXPECT_EQ(DailyChallengeLoopHandler::DailyCurrency(), 0.f);
    EXPECT_EQ(DailyChallengeLoopHandler::DailyScoreReported(), 0.f);
    // Only the start is compared because the level is not the whole key: the same level two days
    // later has to count as another day.
    EXPECT_TRUE(Core::Data->GetProperty<std::string>("LastDailyPlayed")->Value().starts_with(Second));
    DailyChallengeLoopHandler::SetDailyCurrency(0.3f, Second);
    EXPECT_EQ(DaysTakenPartIn(), 2);
    // The same level again on a later day of the server is a new day too.
    MultiplayerState::SetDay(MultiplayerState::day() + 2);
    // Two levels that take turns meet again after two days, so the id is unchanged here and only
    // the day number tells the two days apart.
    EXPECT_EQ(DailyChallengeLoopHandler::TryGetDailyChallengeID(), Second);
    EXPECT_EQ(DailyChallengeLoopHandler::DailyCurrency(), 0.f);
    DailyChallengeLoopHandler::SetDailyCurrency(0.3f, Second);
    EXPECT_EQ(DaysTakenPartIn(), 3);

    // No challenge: the framework not started, no id, or an id of no configured level.
    for (const auto& [initialized, day] : {std::pair{false, Second}, std::pair{true, ""}, std::pair{true, "Other/x"}}) {
        // The first case has a valid id and fails on the flag alone; the other two have the flag
        // set and fail on the id.
        MultiplayerState::isInitialized = initialized;
        MultiplayerState::dayMode = day;
        EXPECT_FALSE(DailyChallengeLoopHandler::IsDailyChallengeActive()) << day;
        EXPECT_EQ(DailyChallengeLoopHandler::TryGetDailyChallengeID(), "");
        EXPECT_FALSE(DailyChallengeLoopHandler::CurrentDailyChallenge());
    }
    EXPECT_FLOAT_EQ(DailyChallengeLoopHandler::DailyCurrency(), 0.3f) << "a day without a challenge resets nothing";
    // Without a challenge there is nothing to ask the server, so the callback has to run within
    // the call itself; no frame is run before the check.
    std::string rank;
    DailyChallengeLoopHandler::Instance()->GetDailyRankDisplayValue([&](const std::string& text) { rank = text; },
                                                                    true);
    EXPECT_EQ(rank, "----");
}

// The scope of a reward picks its table and the rank picks the tier. The same two rewards are
// handed over during the tutorial and after it, so the flag is the only difference between the two
// results.
TEST_F(DailyChallengeTest, RewardsOfOtherKindsAndThoseThatComeDuringTheTutorialAnnounceNothing) {
    DailyChallengeLoopHandler& loop = StartModules();
    const auto Placement = [](std::string scope, std::string category, int rank) {
        QORVX::RewardInfo info;
        info.rank = rank;
        info.scope = std::move(scope);
        info.category = std::move(category);
        return QORVX::Reward("r", {}, info);
    };
    const std::vector<QORVX::Reward> rewards = {Placement("global", First, 10), Placement("country", Second, 1)};
    Core::Data->GetProperty<bool>(std::string(LevelSequencesHandler::MenuTutorialCompletedKey))->SetValue(false);
    loop.OnRewardsReceived(rewards);
    EXPECT_FALSE(loop.AnnouncedWorldReward());
    EXPECT_FALSE(loop.AnnouncedCountryReward());

    Core::Data->GetProperty<bool>(std::string(LevelSequencesHandler::MenuTutorialCompletedKey))->SetValue(true);
    // A league's reward, a reward without details and a place past every tier are not the daily challenge's.
    loop.OnRewardsReceived(std::vector<QORVX::Reward>{Placement("league", "", 1), QORVX::Reward("none", {}, {}),
                                                      Placement("global", First, 11)});
    // This also shows that the rewards turned away during the tutorial were not put aside for
    // later, as the flag is already set here.
    EXPECT_FALSE(loop.AnnouncedWorldReward());
    EXPECT_FALSE(loop.AnnouncedCountryReward());
    EXPECT_TRUE(log.Contains("1 REWARD ERROR - empty data"));

    loop.OnRewardsReceived(rewards);
    ASSERT_TRUE(loop.AnnouncedWorldReward());
    // Rank 10 passes the threshold 1 and reaches 10, which is tier 1 of the world table. The
    // country's rank 1 reaches the first threshold, tier 0.
    EXPECT_EQ(*loop.AnnouncedWorldReward(), (DailyChallengeLoopHandler::RewardData{true, 10, 1}));
    ASSERT_TRUE(loop.AnnouncedCountryReward());
    EXPECT_EQ(*loop.AnnouncedCountryReward(), (DailyChallengeLoopHandler::RewardData{false, 1, 0}));
    // Without a menu to show them in, they wait in the save.
    Restart();
    DailyChallengeLoopHandler& again = StartModules();
    ASSERT_TRUE(again.AnnouncedWorldReward());
    EXPECT_EQ(again.AnnouncedWorldReward()->rank, 10);
}

// Plays one whole day against the server and then its end. The expectations are written in terms
// of today and other, so the test holds whichever of the two levels the server's clock gives.
TEST_F(DailyChallengeTest, TodaysRunIsReportedOnceUnderItsLevelItsRankComesBackAndTheNextDayBringsAnother) {
    QORVX::Client& client = Connect();
    DailyChallengeLoopHandler& loop = StartModules();
    // An empty queue means the calls made at start-up have been answered, so none of them mixes
    // with the reports counted below.
    ASSERT_TRUE(RunUntilReally([&] { return MultiplayerState::isInitialized && client.requestQueue.IsEmpty(); }, 20));
    const std::string today = ServersDay();
    const std::string other = today == First ? Second : First;
    // Hearing the server's rewards tells today's level, once.
    const auto errors = log.Take(engine::LogLevel::Error);
    EXPECT_EQ(std::ranges::count(errors, "QORVX.MultiplayerState.weeklyMode: " + today), 1);
    ASSERT_EQ(DailyChallengeLoopHandler::TryGetDailyChallengeID(), today);
    EXPECT_GT(DailyChallengeLoopHandler::TryGetDailyTimeLeft(), 0);

    std::map<std::string, int> reports;
    QORVX::Client::HighscoreAchieved.Add(&listener,
                                         [&](const std::string& category, const QORVX::ReportScoreArgs& answer) {
                                             ++reports[category];
                                             EXPECT_EQ(answer.globalRank, 1);
                                         });
    // Of the three calls only the first may reach the server. The 150 is the highest, but it
    // belongs to a level that is not today's.
    DailyChallengeLoopHandler::ReportDailyScore(120, today);
    DailyChallengeLoopHandler::ReportDailyScore(100, today); // not better
    DailyChallengeLoopHandler::ReportDailyScore(150, other); // not today's level
    ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty() && reports[today] == 1; }, 10));
    // A second report would need some frames to be sent and answered, so the count is compared
    // only after these. Comparing the whole map also rules out a report under the other level.
    RunFrames(30);
    EXPECT_EQ(reports, (std::map<std::string, int>{{today, 1}}));
    EXPECT_FLOAT_EQ(DailyChallengeLoopHandler::DailyScoreReported(), 120);

    // The answers arrive after the loop has ended, so each callback keeps its own copy of world,
    // while ranks is shared by reference. Both places are 1 because this player is the only one on
    // the new server.
    std::map<bool, std::string> ranks;
    for (const bool world : {true, false})
        loop.GetDailyRankDisplayValue([&ranks, world](const std::string& rank) { ranks[world] = rank; }, world);
    ASSERT_TRUE(RunUntilReally([&] { return ranks.size() == 2; }, 10));
    EXPECT_EQ(ranks, (std::map<bool, std::string>{{true, "1"}, {false, "1"}}));

    // The server's day ends while a run of today's level goes on: its score comes too late for any day.
    const std::int64_t now = server->Now();
    // Moves the clock to one minute past the next midnight. At 100000 s the day is 13600 s old, so
    // the step is 86400 - 13600 + 60 = 72860 s and the clock lands on 172860, 60 s into day 2.
    server->Admin("AdvanceClock", fmt::format("seconds={}", 86400 - now % 86400 + 60));
    // The client does not see the server's clock move; it learns the new level from the answer to
    // this request.
    client.GetApplicationInfoRequest();
    ASSERT_TRUE(RunUntilReally([&] { return MultiplayerState::dayMode == other; }, 10));
    // 200 would beat the 120 already reported, so it is turned down for its level and not for its
    // value.
    DailyChallengeLoopHandler::ReportDailyScore(200, today);
    EXPECT_EQ(DailyChallengeLoopHandler::TryGetDailyChallengeID(), other);
    EXPECT_EQ(DailyChallengeLoopHandler::DailyScoreReported(), 0.f);
    // The new day checks the rewards: yesterday's first place, world-wide and in the country.
    ASSERT_TRUE(RunUntilReally([&] { return loop.AnnouncedWorldReward() && loop.AnnouncedCountryReward(); }, 10));
    EXPECT_EQ(*loop.AnnouncedWorldReward(), (DailyChallengeLoopHandler::RewardData{true, 1, 0}));
    EXPECT_EQ(*loop.AnnouncedCountryReward(), (DailyChallengeLoopHandler::RewardData{false, 1, 0}));
    RunFrames(30);
    EXPECT_EQ(reports, (std::map<std::string, int>{{today, 1}}));
}

// Follows one score of 120 through a refusal, a dropped queue and a success. DailyScoreReported
// has to stay 0 until the last of these, because a score that counts as reported is not sent
// again.
TEST_F(DailyChallengeTest, AScoreCountsAsReportedOnlyOnceTheServerHasItAndOneRefusedOrDroppedIsSentAgain) {
    QORVX::Client& client = Connect();
    DailyChallengeLoopHandler& loop = StartModules();
    ASSERT_TRUE(RunUntilReally([&] { return MultiplayerState::isInitialized && client.requestQueue.IsEmpty(); }, 20));
    const std::string today = ServersDay();
    ASSERT_EQ(DailyChallengeLoopHandler::TryGetDailyChallengeID(), today);
    // The optional tells an answer that has not come yet from one with an empty text.
    const auto Rank = [&] {
        std::optional<std::string> rank;
        loop.GetDailyRankDisplayValue([&](const std::string& text) { rank = text; }, true);
        EXPECT_TRUE(RunUntilReally([&] { return rank.has_value(); }, 10));
        return rank.value_or("");
    };

    // The server refuses the report: nothing counts as reported, and the client's own best is given back.
    server->Admin("ForceError", "code=100&count=1");
    // The error is set for one call and the queue is empty, so it meets this report, and the
    // question for the rank that follows is answered normally.
    DailyChallengeLoopHandler::ReportDailyScore(120, today);
    EXPECT_EQ(DailyChallengeLoopHandler::DailyScoreReported(), 0.f) << "not before the server answers";
    ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty(); }, 10));
    EXPECT_EQ(DailyChallengeLoopHandler::DailyScoreReported(), 0.f);
    EXPECT_EQ(Rank(), "----");

    // The report waits behind a call that the server answers as disabled, whose reset of the queue drops it.
    server->Admin("ForceError", "code=999&count=1");
    // This call is queued first and so takes the error meant for one call; the report behind it is
    // never answered.
    client.UpdateUserDataRequest();
    DailyChallengeLoopHandler::ReportDailyScore(120, today);
    ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty(); }, 10));
    EXPECT_EQ(DailyChallengeLoopHandler::DailyScoreReported(), 0.f);
    // The client's own best under this key has to go as well, or it would hold 120 as a score that
    // the server does not have.
    EXPECT_FALSE(engine::Preferences::Shared().Has("Highscore" + today));
    EXPECT_EQ(Rank(), "----");

    // The next run of the day sends the same score, and the server has it.
    DailyChallengeLoopHandler::ReportDailyScore(120, today);
    ASSERT_TRUE(RunUntilReally([&] { return DailyChallengeLoopHandler::DailyScoreReported() == 120; }, 10));
    EXPECT_EQ(Rank(), "1");
    DailyChallengeLoopHandler::ReportDailyScore(120, today);
    // The check comes straight after the call with no frame in between, so an empty queue means
    // that nothing was queued, not that it was already answered.
    EXPECT_TRUE(client.requestQueue.IsEmpty()) << "a score the server has is not sent again";
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
