/*
 * Runs the multiplayer client against an HTTP server inside the test process and checks both what
 * the client sends and what it keeps afterwards. The handlers note the name and form of an API
 * call, then answer with a scripted body or, failing that, a built-in one that signs rewards. A
 * test typically starts the client, runs frames until it is initialised and its request queue is
 * empty, then scripts an answer, acts, and compares counts and form fields. The handlers run on
 * other threads than the test, so one mutex guards the scripts and records. Much of the client's
 * state is static and has to be reset between runs.
 */
#include "async/async_types.h"
#include "async/client/client.h"
#include "async/client/configuration.h"
#include "async/client/data_records.h"
#include "async/client/facebook_client.h"
#include "async/client/forms.h"
#include "async/client/multiplayer_state.h"
#include "async/client/player_profile.h"
#include "async/client/qorvx_handler.h"
#include "async/client/reward_manager.h"
#include "async/client/test_server.h"
#include "async/modes/betting_statistics.h"
#include "async/modes/levelling_manager.h"
#include "async/modes/qorvx_config.h"
#include "async/support/scripted_server.h"
#include "devtools/testplugins/social_plugins.h"
#include "devtools/testplugins/test_plugins_service.h"
#include "engine/io/crypto.h"
#include "engine/io/preferences.h"
#include "store/store_test.h"

#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>

#include <mutex>

namespace QORVX {
namespace {

// Both sides use this pair: Start gives it to the client's settings and Answer signs with it. A
// reward passes the client's check only while the two agree.
constexpr std::string_view AppCode = "app-code";
constexpr std::string_view RewardCode = "reward-code-14";

/// The framework with its container, and a loopback game server that answers the client's calls as the server
/// does: a session, its settings, a guest id, player data, score reports and signed rewards.
class ClientTest : public holdvane::StoreTest {
protected:
    // The text adds further members to the framework's feature set. It is set in the constructor,
    // which runs before SetUp, so a derived fixture can replace it in its own constructor; as that
    // replaces the whole text, the store node has to be repeated there.
    ClientTest() {
        nodes = holdvane::FeatureSet() + R"(
            "store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "QORVX": {"dataContainerKey": "Local", "categories": ["open", "daily"]})";
    }
    void SetUp() override {
        RegisterAsyncTypes();
        holdvane::StoreTest::SetUp();
        // The group captures the last part of the path: a POST to /api/StartSession gives
        // matches[1] "StartSession". That name is the key for the recorded form, the scripted
        // answer and the scripted headers.
        server.Post(R"(/api/(\w+))", [this](const httplib::Request& request, httplib::Response& response) {
            // Held for the whole handler, including the call to Answer, because the test's thread
            // reads and changes the same containers. Answer must not lock again, since std::mutex
            // is not recursive.
            std::lock_guard lock(mutex);
            const std::string name = request.matches[1].str();
            calls.push_back(name);
            // Replaces the form of an earlier call with the same name, while the list of calls
            // grows with each one. Counts therefore cover the whole test, but a form field is that
            // of the latest call.
            forms[name] = request.params;
            for (const auto& [header, value] : scriptedHeaders[name])
                response.set_header(header, value);
            response.set_content(Answer(name, request), "application/json");
        });
        // The desktop social network's graph, which this server answers as the test scripts it.
        const auto graph = [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex);
            // The first group takes one path segment and the second the rest, slashes included, so
            // /graph/x/me/friends is recorded as "graph:me/friends". The prefix keeps these
            // entries apart from the API names in the same list.
            calls.push_back("graph:" + request.matches[2].str());
            const auto found = graphAnswers.find(request.matches[2].str());
            // A path without a script is answered with 404 but has already been recorded, so a
            // test can count requests it gave no answer for.
            if (found == graphAnswers.end()) {
                response.status = 404;
                return;
            }
            response.status = found->second.first;
            response.set_content(found->second.second, "application/json");
        };
        // One handler serves both methods, so the tests don't depend on which of them the client
        // uses for a graph request.
        server.Get(R"(/graph/([^/]+)/(.+))", graph);
        server.Post(R"(/graph/([^/]+)/(.+))", graph);
        // The bots' list, which the client fetches once it has reached the server.
        const auto bots = [](const httplib::Request&, httplib::Response& response) {
            // Two entries, one a line, with the name in the first field. The first test relies on
            // this: it expects two avatars and "Bolt" as the name of the second.
            response.set_content("Rhea;;;;F;;;;rhea.png\nBolt;;;;M", "text/plain");
        };
        server.Get(R"(/.*multibotsnicks/nicks\.txt)", bots);
        server.Post(R"(/.*multibotsnicks/nicks\.txt)", bots);
        // Listening starts only after the routes above are in place. The port is not fixed but
        // learned here, and Start passes it on to the client; if the assertion fails, GoogleTest
        // skips the test's body and still runs TearDown.
        port = ServeOnLoopback(server, serving);
        ASSERT_GT(port, 0);
    }
    // The client's run is ended before its server goes away, and the server is stopped while the
    // fixture still exists, because the handlers hold a pointer to it. The profile and the betting
    // state are reset last; they are static and would otherwise carry over into the next test.
    void TearDown() override {
        ForgetClientRun();
        StopServing(server, serving);
        holdvane::StoreTest::TearDown();
        PlayerProfile::Reset();
        Betting::Reset();
    }

    /// Called under the lock.
    std::string Answer(const std::string& name, const httplib::Request& request) {
        // A script wins over the built-in answers below and stays in force for every later call of
        // that name until it is erased. A scripted CheckReward would also skip the signing, and so
        // leave rewardStamp as it was.
        if (auto scripted = scriptedAnswers.find(name); scripted != scriptedAnswers.end())
            return scripted->second;
        if (name == "StartSession")
            return R"({"Ss":true,"Data":{"sessid":"session-1"}})";
        if (name == "GetApplicationInfo")
            return R"({"Ss":true,"Data":{"Config":{"EndOfTime":3700,"EndOfTimeDaily":100,"WE":12,"Env":"test"}}})";
        if (name == "GetGuestId")
            return R"({"Ss":true,"Data":{"GId":"g_7","Pub":"pub-7"}})";
        if (name == "CheckReward" && categoryRewardsOnly) {
            // Unnamed rewards alone: the signed text is that of a null "Rwd".
            const std::string stamp = request.get_param_value("r");
            // Kept for the AuthReward call that follows, whose answer is signed over this first
            // stamp as well as its own.
            rewardStamp = stamp;
            const std::string check = engine::Md5Hex("{}" + std::string(AppCode) + std::string(RewardCode) + stamp);
            return R"({"Ss":true,"Data":{"Rwd":null,"RwdCat":[{"Coins":50}],"RwdC":")" + check + "\"}}";
        }
        if (name == "CheckReward") {
            // The same string goes into the digest and into the answer's body. The signature
            // covers the exact text, so a different spacing in one of the two places would make a
            // genuine reward look forged.
            const std::string rewards = R"({"league":{"Coins":500}})";
            const std::string stamp = request.get_param_value("r");
            // The signed text is the rewards, AppCode, RewardCode and the request's "r", joined
            // without separators. As "r" comes from the client, the signature belongs to this one
            // check.
            const std::string check = engine::Md5Hex(rewards + std::string(AppCode) + std::string(RewardCode) + stamp);
            rewardStamp = stamp;
            // Forging changes the signature alone; the rewards stay well formed, so a refusal can
            // only come from the signature check.
            return R"({"Ss":true,"Data":{"Rwd":)" + rewards + R"(,"RwdC":")" + (forgeReward ? "forged" : check) +
                   "\"}}";
        }
        if (name == "AuthReward") {
            const std::string stamp2 = request.get_param_value("r");
            // The parts are in another order than for CheckReward: first stamp, AppCode, second
            // stamp, RewardCode. The answer thus proves that the server knows both the check and
            // its confirmation, and it needs a CheckReward to have come before.
            return R"({"Ss":true,"Data":{"C":")" +
                   engine::Md5Hex(rewardStamp + std::string(AppCode) + stamp2 + std::string(RewardCode)) + "\"}}";
        }
        // Calls without a case of their own, such as SetPlayerData, SetStatus and ReportHighscore,
        // succeed with empty data unless a test scripts them.
        return R"({"Ss":true,"Data":{}})";
    }

    /// Starts the client on the loopback server with the settings' secrets, or without the reward code.
    Client& Start(bool withRewardCode = true) {
        // The salt is the text that the client puts before its "r" when it signs StartSession, as
        // the first test recomputes. An empty reward code stands for settings that give none.
        UseTestServer(port, "7", std::string(AppCode),
                      "a:session-salt:", withRewardCode ? std::string(RewardCode) : "");
        QORVXHandler::StartQORVXManager();
        EXPECT_TRUE(Client::Instance());
        return *Client::Instance();
    }
    // Returns a copy, so the caller can go through it without the lock while the server keeps
    // recording.
    std::vector<std::string> Calls() {
        std::lock_guard lock(mutex);
        return calls;
    }
    // Counts exact names, graph entries with their prefix included. Tests mostly take a count
    // before an action and compare the difference, because the start-up has already made calls of
    // its own.
    int Count(std::string_view name) {
        const auto all = Calls();
        return static_cast<int>(std::count(all.begin(), all.end(), name));
    }
    // Tells a field that was not sent from one sent empty: after a logout "FId" is "", whereas a
    // plain data update has "Ulvl" as "<absent>". A call that was never made also gives
    // "<absent>", as its form is created empty here.
    std::string FormField(const std::string& call, const std::string& field) {
        std::lock_guard lock(mutex);
        const auto found = forms[call].find(field);
        return found == forms[call].end() ? "<absent>" : found->second;
    }

    // Guards the containers shared with the server's handlers. Calls, Count and FormField take it
    // themselves, so a test must leave its own locked block before it uses them, or it waits for
    // itself.
    std::mutex mutex;
    std::vector<std::string> calls;
    std::map<std::string, httplib::Params> forms;
    std::map<std::string, std::string> scriptedAnswers;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> scriptedHeaders;
    /// Status and body of a graph path ("me", "me/friends", "picture").
    std::map<std::string, std::pair<int, std::string>> graphAnswers;
    // The "r" of the latest CheckReward that Answer signed, and so the stamp the client should
    // hold for rewards still pending.
    std::string rewardStamp;
    // Both switches are set before Start, because the first reward check is already part of the
    // start-up.
    bool forgeReward = false;
    bool categoryRewardsOnly = false;
    httplib::Server server;
    // A std::thread that is still joinable when destroyed ends the program, so TearDown has to
    // pass it to StopServing before the fixture goes.
    std::thread serving;
    int port = 0;
};

TEST_F(ClientTest, ANewPlayerBecomesAGuestAndItsRewardArrivesOnceChecked) {
    Client& client = Start();
    int initialized = 0;
    // Initialized belongs to the class and RewardReceived to the one client, so the second can
    // only be added once Start has returned. Both are in place before the test runs its first
    // frames.
    Client::Initialized.Add(&listener, [&] { ++initialized; });
    std::vector<Reward> rewards;
    client.RewardReceived.Add(&listener, [&](const std::vector<Reward>& list) { rewards = list; });
    // Being initialised is not enough: the reward check or its confirmation may still be queued,
    // and the expectations below would then look too early. The same pair of conditions opens most
    // tests here.
    ASSERT_TRUE(RunUntilReally([&] { return MultiplayerState::isInitialized && client.requestQueue.IsEmpty(); }, 20));
    EXPECT_EQ(Configuration::SessionId, "session-1");
    EXPECT_EQ(PlayerProfile::playerId(), "g_7");
    EXPECT_EQ(Configuration::PlayerId, "g_7");
    EXPECT_EQ(MultiplayerState::week(), 12);
    EXPECT_THAT(PlayerProfile::myNickname(), ::testing::MatchesRegex("Guest_[0-9]{5}"));
    ASSERT_EQ(MultiplayerState::avatarsForBots.size(), 2u);
    EXPECT_EQ(MultiplayerState::avatarsForBots[1].name, "Bolt");
    EXPECT_EQ(initialized, 1);
    // The signature is recomputed from the "r" the client actually sent, so the test needs no
    // fixed value for it.
    EXPECT_EQ(FormField("StartSession", "auth"), engine::Md5Hex("a:session-salt:" + FormField("StartSession", "r")));
    EXPECT_EQ(FormField("GetApplicationInfo", "sessid"), "session-1");
    EXPECT_EQ(FormField("CheckReward", "P"), "g_7");
    // The confirmation names the check it belongs to by that check's stamp, and carries a new "r"
    // of its own.
    EXPECT_EQ(FormField("AuthReward", "RI"), FormField("CheckReward", "r"));
    const std::vector<Reward> league = {Reward("league", {{"Coins", 500}}, std::nullopt)};
    EXPECT_EQ(rewards, league);
    EXPECT_EQ(RewardManager::Rewards(), league);
    // The block set when a check is requested has to be lifted once the check is through, or no
    // later reward could be fetched.
    EXPECT_FALSE(client.blockRewardCheck);
    // Nothing the client logged shows the session id or a signature.
    EXPECT_FALSE(log.Contains("session-1"));
    EXPECT_FALSE(log.Contains(FormField("CheckReward", "auth")));
}

TEST_F(ClientTest, RewardsThatComeOnlyByCategoryAreConfirmedAndGiven) {
    // Makes the server send "Rwd" as null and 50 Coins under "RwdCat". The client has to sign the
    // same "{}" for the null that the server signs, or the check fails and nothing is given.
    categoryRewardsOnly = true;
    Client& client = Start();
    std::vector<Reward> rewards;
    client.RewardReceived.Add(&listener, [&](const std::vector<Reward>& list) { rewards = list; });
    ASSERT_TRUE(RunUntilReally([&] { return MultiplayerState::isInitialized && client.requestQueue.IsEmpty(); }, 20));
    EXPECT_EQ(Count("AuthReward"), 1);
    // A reward that comes by category has no name, so the client hands it out under the empty one.
    const std::vector<Reward> given = {Reward("", {{"Coins", 50}}, std::nullopt)};
    EXPECT_EQ(rewards, given);
    // Confirmed, nothing stays pending.
    EXPECT_FALSE(MultiplayerState::rewards());
    EXPECT_EQ(MultiplayerState::hashstampForReward(), "");
}

TEST_F(ClientTest, AForgedRewardIsNotConfirmedAndNoCheckRunsWithoutTheRewardCode) {
    forgeReward = true;
    Client& client = Start();
    int rewards = 0;
    client.RewardReceived.Add(&listener, [&](const std::vector<Reward>&) { ++rewards; });
    ASSERT_TRUE(RunUntilReally([&] { return MultiplayerState::isInitialized && client.requestQueue.IsEmpty(); }, 20));
    // The check was sent and answered, but the signature did not match, so the client stopped
    // there: no AuthReward and no event.
    EXPECT_EQ(Count("CheckReward"), 1);
    EXPECT_EQ(Count("AuthReward"), 0);
    EXPECT_EQ(rewards, 0);
    // The unconfirmed rewards stay pending in the framework's container, with the stamp of their check.
    const std::vector<Reward> pending = {Reward("league", {{"Coins", 500}}, std::nullopt)};
    EXPECT_EQ(MultiplayerState::rewards(), pending);
    EXPECT_EQ(MultiplayerState::hashstampForReward(), rewardStamp);
    // Clears the pending rewards so that nothing of the first client's run is left for the second.
    MultiplayerState::SetRewards(std::nullopt);

    // The reward code comes only from the settings: without it no check is made at all.
    Client::Destroy();
    // These flags are static and outlive the client. With isInitialized still true the wait below
    // could end before the second client had done anything, and pluginsInitialized is cleared so
    // that it goes through its set-up anew.
    MultiplayerState::isInitialized = false;
    MultiplayerState::pluginsInitialized = false;
    Client& bare = Start(false);
    ASSERT_TRUE(RunUntilReally([&] { return MultiplayerState::isInitialized && bare.requestQueue.IsEmpty(); }, 20));
    // Asks directly, in case the start-up merely had no occasion to check. The count stays at the
    // one call that the first client made.
    bare.GetRewardRequest();
    EXPECT_EQ(Count("CheckReward"), 1);
}

TEST_F(ClientTest, AFailedReportGivesBackTheFormerBestSoTheScoreCanBeSentAgain) {
    Client& client = Start();
    ASSERT_TRUE(RunUntilReally([&] { return MultiplayerState::isInitialized && client.requestQueue.IsEmpty(); }, 20));
    auto& prefs = engine::Preferences::Shared();

    ASSERT_TRUE(client.ReportScore(10, std::nullopt, std::nullopt, std::string("daily"), false));
    ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty(); }, 20));
    // The best score is kept in the preferences under "Highscore" followed by the category.
    EXPECT_EQ(prefs.GetFloat("Highscoredaily"), 10);
    EXPECT_FALSE(
        client.ReportScore(10, std::nullopt, std::nullopt, std::string("daily"), false)); // not better: nothing sent

    {
        std::lock_guard lock(mutex);
        scriptedAnswers["ReportHighscore"] = R"({"Ss":false,"Err":"100"})";
    }
    ASSERT_TRUE(client.ReportScore(15, std::nullopt, std::nullopt, std::string("daily"), false));
    ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty(); }, 20));
    // The failed 15 must not stay as the best. If it did, the next report of 15 would be turned
    // away as no better than the stored one, and the server would never get it.
    EXPECT_EQ(prefs.GetFloat("Highscoredaily"), 10);
    {
        std::lock_guard lock(mutex);
        scriptedAnswers.erase("ReportHighscore");
    }
    ASSERT_TRUE(client.ReportScore(15, std::nullopt, std::nullopt, std::string("daily"), false));
    ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty(); }, 20));
    // The three are the 10, the refused 15 and the repeated 15. The second 10 was turned down by
    // ReportScore itself and never reached the server.
    EXPECT_EQ(Count("ReportHighscore"), 3);
    EXPECT_EQ(FormField("ReportHighscore", "S"), "15");
    EXPECT_EQ(FormField("ReportHighscore", "C"), "daily");

    // A category that is not configured is reported as "open", and a first report that fails leaves no best.
    {
        std::lock_guard lock(mutex);
        scriptedAnswers["ReportHighscore"] = R"({"Ss":false,"Err":"100"})";
    }
    // Only "open" and "daily" are configured, so "weekly" is stored under "Highscoreopen". That
    // key has no former value to go back to, so after the failure it has to be gone rather than 0.
    ASSERT_TRUE(client.ReportScore(3, std::nullopt, std::nullopt, std::string("weekly"), false));
    ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty(); }, 20));
    EXPECT_FALSE(prefs.Has("Highscoreopen"));
    // Take also empties the level it reads, so the errors this test provoked don't stay in the
    // log.
    log.Take(engine::LogLevel::Error);
}

TEST_F(ClientTest, ServerCodesResetTheQueueAndFreeTheRewardCheck) {
    Client& client = Start();
    ASSERT_TRUE(RunUntilReally([&] { return MultiplayerState::isInitialized && client.requestQueue.IsEmpty(); }, 20));
    const int checks = Count("CheckReward");
    {
        std::lock_guard lock(mutex);
        scriptedAnswers["SetPlayerData"] = R"({"Ss":false,"Err":"999"})";
    }
    // A reward check waits behind a player-data update that the server refuses as disabled: the queue is reset
    // and the check is dropped unsent.
    client.SetPlayerDataRequest(std::nullopt, std::nullopt, std::nullopt);
    // The update goes into the queue first and the check behind it. The flag is cleared by hand so
    // that the request is certainly accepted; it turns true again at once, while the check is
    // still waiting.
    client.blockRewardCheck = false;
    client.GetRewardRequest();
    EXPECT_TRUE(client.blockRewardCheck);
    int unavailable = 0;
    client.ServerUnavailable.Add(&listener, [&] { ++unavailable; });
    ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty(); }, 20));
    EXPECT_EQ(unavailable, 1);
    EXPECT_EQ(client.initializationRetryTime, 900);
    EXPECT_EQ(Count("CheckReward"), checks);
    // The dropped check never gets an answer that could lift its block, so the reset has to do it.
    // Otherwise the GetRewardRequest below would be ignored and the count would not rise.
    EXPECT_FALSE(client.blockRewardCheck);
    {
        std::lock_guard lock(mutex);
        scriptedAnswers.clear();
    }
    client.GetRewardRequest();
    ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty(); }, 20));
    EXPECT_EQ(Count("CheckReward"), checks + 1);

    // "105" opens a new session; "340" blocks the queue.
    {
        std::lock_guard lock(mutex);
        scriptedAnswers["SetStatus"] = R"({"Ss":false,"Err":"105"})";
    }
    const int sessions = Count("StartSession");
    client.SetStatus(UserStatus::Playing, std::string("open"));
    // Waits for the call itself instead of an empty queue, since the new session is what the code
    // "105" has to bring about.
    ASSERT_TRUE(RunUntilReally([&] { return Count("StartSession") == sessions + 1; }, 20));
    int banned = 0;
    client.PlayerBanned.Add(&listener, [&] { ++banned; });
    {
        std::lock_guard lock(mutex);
        scriptedAnswers["SetStatus"] = R"({"Ss":false,"Err":"340"})";
    }
    client.SetStatus(UserStatus::Active, std::nullopt);
    ASSERT_TRUE(RunUntilReally([&] { return banned == 1; }, 20));
    // With the queue blocked this request can only wait in it. Nothing will happen that could be
    // waited for, so the test runs a fixed thirty frames and then finds the request still there.
    client.GetApplicationInfoRequest();
    RunFrames(30);
    EXPECT_EQ(client.requestQueue.Count(), 1);
    // The failures were logged at error level, with the code's name and no secrets.
    const auto errors = log.Take(engine::LogLevel::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_THAT(errors.front(), ::testing::HasSubstr("QORVX Request Failed:\nerror: 999 SERVER_DISABLED"));
    for (const auto& line : errors)
        EXPECT_THAT(line, ::testing::Not(::testing::HasSubstr("session-1")));
}

TEST_F(ClientTest, WinsAddUpPresenceFollowsTheAppAndANewWeekUpdatesThePlayer) {
    Client& client = Start();
    ASSERT_TRUE(RunUntilReally([&] { return MultiplayerState::isInitialized && client.requestQueue.IsEmpty(); }, 20));
    // A confirmed player is active.
    EXPECT_EQ(client.userStatus, UserStatus::Active);
    QORVXHandler::ReportWin(std::string("daily"));
    ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty(); }, 20));
    EXPECT_EQ(FormField("ReportAdditiveHighscore", "C"), "additive_daily");
    // "nowhere" is not a configured category, so the win counts for "open". "S" is 1 because a win
    // is sent as an amount to add, not as a total.
    QORVXHandler::ReportWin(std::string("nowhere"));
    ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty(); }, 20));
    EXPECT_EQ(FormField("ReportAdditiveHighscore", "C"), "additive_open");
    EXPECT_EQ(FormField("ReportAdditiveHighscore", "S"), "1");

    client.SetStatus(UserStatus::Playing, std::string("open"));
    EXPECT_FALSE(client.SetStatus(UserStatus::Playing, std::string("open"))); // unchanged: nothing sent
    // Going offline must not forget what the player was doing: the return below brings back
    // Playing, the status from before the pause.
    client.OnApplicationPause(true);
    EXPECT_EQ(client.userStatus, UserStatus::Offline);
    EXPECT_TRUE(MultiplayerState::refreshingServerTime);
    const int updates = Count("SetPlayerData");
    client.OnApplicationPause(false);
    EXPECT_EQ(client.userStatus, UserStatus::Playing);
    ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty(); }, 20));
    // Coming back sends the player's data exactly once. Its answer then makes the player active,
    // which is why the last SetStatus says "active" although Playing was restored first.
    EXPECT_EQ(Count("SetPlayerData"), updates + 1);
    // The confirmed player data then makes the player active again.
    EXPECT_EQ(FormField("SetStatus", "Us"), "active");

    const int checks = Count("CheckReward");
    // The new week brings one more data update and one reward check. The count is updates + 2
    // because the return from the pause has already added one.
    MultiplayerState::WeekEnded.Raise();
    ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty(); }, 20));
    EXPECT_EQ(Count("SetPlayerData"), updates + 2);
    EXPECT_EQ(Count("CheckReward"), checks + 1);
}

TEST_F(ClientTest, GainingTheFocusBringsThePlayerBackAndQuittingLeavesHimOffline) {
    Client& client = Start();
    ASSERT_TRUE(RunUntilReally([&] { return MultiplayerState::isInitialized && client.requestQueue.IsEmpty(); }, 20));
    // The focus belongs to the engine and not to this test, so its value is kept here and put back
    // at the end.
    const bool focused = engine::Engine::IsFocused();
    client.SetStatus(UserStatus::Playing, std::string("open"));
    client.OnApplicationPause(true);
    ASSERT_EQ(client.userStatus, UserStatus::Offline);
    const int updates = Count("SetPlayerData");
    // Set to false first, so that the following true is a real gain of focus whatever the state
    // was before.
    engine::Engine::SetFocused(false);
    engine::Engine::SetFocused(true);
    EXPECT_EQ(client.userStatus, UserStatus::Playing);
    ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty(); }, 20));
    EXPECT_EQ(Count("SetPlayerData"), updates + 1);

    engine::Engine::Quitting.Raise();
    EXPECT_EQ(client.userStatus, UserStatus::Offline);
    // Frames still run after the event is raised, which lets the queued status reach the server;
    // the local status alone would not show that it was sent.
    ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty(); }, 20));
    EXPECT_EQ(FormField("SetStatus", "Us"), "offline");
    engine::Engine::SetFocused(focused);
}

TEST_F(ClientTest, TheSocialPictureAsAvatarReachesTheServerAndTheProfileDescribesThePlayer) {
    Client& client = Start();
    ASSERT_TRUE(RunUntilReally([&] { return MultiplayerState::isInitialized && client.requestQueue.IsEmpty(); }, 20));
    // Without levelling the player is at the first level, and the record of him says so from 0.
    EXPECT_EQ(PlayerProfile::level(), 1);
    const PlayerData self = PlayerProfile::GetPlayerData();
    EXPECT_EQ(self.id, "g_7");
    EXPECT_EQ(self.name, PlayerProfile::myNickname());
    // The record counts levels from 0 and visibleLevel() from 1, so a player at level() 1 has 0
    // here and 1 there.
    EXPECT_EQ(self.level, 0);
    EXPECT_EQ(self.visibleLevel(), 1);
    EXPECT_EQ(self.country, "en");

    // Starts from an ordinary avatar, so that the -1 below, which stands for the social-network
    // picture, is a visible change.
    PlayerProfile::SetAvatarId(4);
    const int updates = Count("SetPlayerData");
    PlayerProfile::SetUserFacebookAvatarAsPlayerPicture();
    EXPECT_EQ(PlayerProfile::avatarId(), -1);
    // The queue may still be empty right after the change, before the update is added. The count
    // shows that the update really arrived.
    ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty() && Count("SetPlayerData") > updates; }, 20));
    EXPECT_THAT(FormField("SetPlayerData", "AD"), ::testing::HasSubstr(R"("A":-1)"));
}

TEST_F(ClientTest, AGuestIsNamedAfterHisGamesServiceNameOnlyWhenHeIsLoggedInThere) {
    const auto plugins = Velmoran::Core::GetService<Velmoran::TestPlugins::TestPluginsService>();
    ASSERT_TRUE(plugins && plugins->Node());
    // A reference into the plugin's node, so the values set in the loop are the ones the client
    // reads.
    auto& games = plugins->Node()->gameServices;
    struct Case {
        bool loggedIn;
        std::string name;
        std::string expected; ///< a regular expression
    };
    // "Maximilian_Storm" has 16 characters and is cut to its first 12, "Maximilian_S".
    // "Uninitialized" and an empty name count as no name and lead to a generated one, as does a
    // good name while the player is logged out.
    for (const Case& c : {Case{true, "Ramona", "Ramona"}, Case{true, "Maximilian_Storm", "Maximilian_S"},
                          Case{true, "Uninitialized", "Guest_[0-9]{5}"}, Case{true, "", "Guest_[0-9]{5}"},
                          Case{false, "Ramona", "Guest_[0-9]{5}"}}) {
        SCOPED_TRACE(c.name);
        games.isLoggedIn = c.loggedIn;
        games.playerName = c.name;
        Client& client = Client::Initialize();
        const std::string name = client.GenerateGuestName();
        // MatchesRegex compares the whole string, so a name with anything before or after the
        // expected part fails.
        EXPECT_THAT(name, ::testing::MatchesRegex(c.expected));
        EXPECT_EQ(PlayerProfile::myNickname(), name);
        // The name is also kept as the generated one, apart from the nickname, so that a logout
        // can go back to it after a social name has taken its place.
        EXPECT_EQ(PlayerProfile::generatedName(), name);
    }
    Client::Destroy();
    log.Take(engine::LogLevel::Error);
}

TEST_F(ClientTest, ASocialNetworkLoginAndLogoutAreTakenOverOnceThePlayerIsConnected) {
    const auto plugins = Velmoran::Core::GetService<Velmoran::TestPlugins::TestPluginsService>();
    ASSERT_TRUE(plugins && plugins->Node());
    auto& facebook = plugins->Social().facebook;
    int logins = 0, logouts = 0;
    Client::FBLoggedIn.Add(&listener, [&] { ++logins; });
    Client::FBLoggedOut.Add(&listener, [&] { ++logouts; });
    plugins->Node()->social.facebook.isLoggedIn = true;
    plugins->Node()->social.facebook.userId = "fb-9";
    // With an id already stored the player is not a new guest when the client starts.
    PlayerProfile::SetPlayerId("g_5"); // a returning player
    Client& client = Start();
    // Before the client has reached the server, a login waits for the account set-up, which takes it over.
    facebook.LoginSuccess.Raise({});
    EXPECT_EQ(logins, 0);
    ASSERT_TRUE(RunUntilReally([&] { return MultiplayerState::isInitialized && client.requestQueue.IsEmpty(); }, 20));
    // One login in all: the early event was not counted, and the account set-up took the login
    // over exactly once.
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(PlayerProfile::facebookId(), "fb-9");
    EXPECT_EQ(PlayerProfile::avatarId(), -1);

    // Read before the nickname changes, since this is the name that the logout has to restore.
    const std::string guest = PlayerProfile::generatedName();
    PlayerProfile::SetMyNickname("Social Name");
    // The node is changed before the event is raised, so a listener that asks for the login state
    // finds the player logged out.
    plugins->Node()->social.facebook.isLoggedIn = false;
    const int updates = Count("SetPlayerData");
    facebook.LogoutSuccess.Raise();
    EXPECT_EQ(logouts, 1);
    EXPECT_EQ(PlayerProfile::facebookId(), "");
    EXPECT_EQ(PlayerProfile::myNickname(), guest);
    ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty() && Count("SetPlayerData") > updates; }, 20));
    EXPECT_EQ(FormField("SetPlayerData", "Nnam"), guest);
    // The field has to be sent and be empty, which tells the server to drop the old id. If it were
    // left out, FormField would give "<absent>".
    EXPECT_EQ(FormField("SetPlayerData", "FId"), "");
}

TEST_F(ClientTest, AFailedCallsLineEndsWithTheAnswersHeadersAsJsonWithoutTheirSecrets) {
    Client& client = Start();
    ASSERT_TRUE(RunUntilReally([&] { return MultiplayerState::isInitialized && client.requestQueue.IsEmpty(); }, 20));
    {
        std::lock_guard lock(mutex);
        scriptedAnswers["SetPlayerData"] = R"({"Ss":false,"Err":"100"})";
        // One harmless header and two secret ones. The first must be readable in the log, while
        // the other two keep their names and have their values masked.
        scriptedHeaders["SetPlayerData"] = {
            {"X-Served-By", "holdvane-7"}, {"Set-Cookie", "sid=hidden-cookie"}, {"X-Session-Token", "hidden-token"}};
    }
    log.Take(engine::LogLevel::Error);
    client.UpdateUserDataRequest();
    ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty(); }, 20));
    const auto errors = log.Take(engine::LogLevel::Error);
    const auto failed = std::ranges::find_if(errors, [](const std::string& line) {
        return line.starts_with("QORVX Request Failed:\nerror: 100 WRONG_INPUT , errorType: QORVX");
    });
    ASSERT_NE(failed, errors.end()) << ::testing::PrintToString(errors);
    // The headers are the last line of the message, so the text after its last line break has to
    // parse as one JSON object.
    const std::string headers = failed->substr(failed->rfind('\n') + 1);
    const auto parsed = JsonText::Parse(headers);
    ASSERT_TRUE(parsed && parsed->IsObject()) << headers;
    ASSERT_TRUE(parsed->Find("X-Served-By"));
    EXPECT_EQ(parsed->Find("X-Served-By")->AsString(), "holdvane-7");
    EXPECT_EQ(parsed->Find("Set-Cookie")->AsString(), "***");
    EXPECT_EQ(parsed->Find("X-Session-Token")->AsString(), "***");
    EXPECT_THAT(*failed, ::testing::HasSubstr(R"({"Ss":false,"Err":"100"})")) << "the answer's body before them";
    // Both secret values begin with "hidden", so this one search covers them, wherever in the
    // message they might have appeared.
    EXPECT_THAT(*failed, ::testing::Not(::testing::HasSubstr("hidden")));
}

TEST_F(ClientTest, ARefusedAnswersHeadersAreLoggedShortHoweverManyAndLongTheyAre) {
    Client& client = Start();
    ASSERT_TRUE(RunUntilReally([&] { return MultiplayerState::isInitialized && client.requestQueue.IsEmpty(); }, 20));
    {
        std::lock_guard lock(mutex);
        scriptedAnswers["SetPlayerData"] = R"({"Ss":false,"Err":"100"})";
        auto& headers = scriptedHeaders["SetPlayerData"];
        // One header of 60000 bytes tests the cut within a value, and 200 of 100 bytes each test
        // the cut in their number. Together they exceed 80000 bytes, ten times what the log line
        // may take.
        headers = {{"A-Padding", std::string(60000, 'p')}};
        for (int i = 0; i < 200; ++i)
            headers.emplace_back(fmt::format("X-Many-{}", i), std::string(100, 'm'));
    }
    log.Take(engine::LogLevel::Error);
    client.UpdateUserDataRequest();
    ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty(); }, 20));
    const auto errors = log.Take(engine::LogLevel::Error);
    const auto failed = std::ranges::find_if(
        errors, [](const std::string& line) { return line.starts_with("QORVX Request Failed:\nerror: 100"); });
    ASSERT_NE(failed, errors.end()) << ::testing::PrintToString(errors).substr(0, 2000);
    EXPECT_LT(failed->size(), std::size_t{8192});
    const auto parsed = JsonText::Parse(failed->substr(failed->rfind('\n') + 1));
    ASSERT_TRUE(parsed && parsed->IsObject());
    // Even when shortened, the headers must remain valid JSON. The key "..." stands for those left
    // out and tells how many there were.
    ASSERT_TRUE(parsed->Find("A-Padding") && parsed->Find("..."));
    EXPECT_THAT(parsed->Find("A-Padding")->AsString(), ::testing::EndsWith("(60000 bytes in all)"));
    EXPECT_THAT(parsed->Find("...")->AsString(), ::testing::HasSubstr("headers in all"));
}

TEST_F(ClientTest, AHostileServersAnswersAreRefusedOrCutAndLoggedShortOncePerKind) {
    Client& client = Start();
    ASSERT_TRUE(RunUntilReally([&] { return MultiplayerState::isInitialized && client.requestQueue.IsEmpty(); }, 20));
    // The padding alone is as long as the largest answer allowed, so with the JSON around it the
    // body is certainly over the limit.
    const std::string huge = R"({"Ss":true,"Data":{"x":")" + std::string(QORVXRequest::MaxAnswerSize, 'a') + "\"}}";
    std::string binary = "\x1b[2J\x7f";
    // As 37 is odd, i * 37 % 256 runs through all 256 byte values before it repeats, and 4096
    // steps give each value sixteen times. The answer therefore holds every control byte and every
    // byte above ASCII.
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>(i * 37 % 256);
    struct Case {
        std::string answer;
        std::string error; ///< the start of the failure's first line
    };
    const Case cases[] = {
        {huge, "QORVX Request Failed:\nerror: the body is larger than"},
        {binary, "QORVX Request Failed:\nerror: qorvx server unavailable"},
    };
    for (const Case& c : cases) {
        {
            std::lock_guard lock(mutex);
            scriptedAnswers["SetPlayerData"] = c.answer;
        }
        log.Take(engine::LogLevel::Error);
        log.Take(engine::LogLevel::Info);
        // The same failure three times in a row: the first is logged in full and the other two end
        // with "(told before)". There is still one line for each call, so the number of failures
        // can be read from the log.
        for (int call = 0; call < 3; ++call) {
            client.UpdateUserDataRequest();
            ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty(); }, 20));
        }
        const auto errors = log.Take(engine::LogLevel::Error);
        ASSERT_EQ(errors.size(), 3u) << ::testing::PrintToString(errors);
        EXPECT_TRUE(errors[0].starts_with(c.error)) << errors[0];
        // The first tells the whole story, the others that it was told.
        EXPECT_THAT(errors[0], ::testing::Not(::testing::HasSubstr("told before")));
        for (std::size_t i = 1; i < errors.size(); ++i)
            EXPECT_THAT(errors[i], ::testing::EndsWith("(told before)"));
        auto lines = log.Take(engine::LogLevel::Info);
        // The limits on length and characters hold for both levels, because part of an answer
        // could also be shown in the Info lines.
        lines.insert(lines.end(), errors.begin(), errors.end());
        for (const std::string& line : lines) {
            EXPECT_LT(line.size(), 3000u) << line.substr(0, 200);
            // Only line breaks and printable ASCII may pass, so bytes from the server can't
            // control a terminal or garble the log.
            EXPECT_TRUE(std::ranges::all_of(line, [](char ch) { return ch == '\n' || (ch >= 0x20 && ch < 0x7f); }))
                << line.substr(0, 200);
        }
    }
    // What the player has is kept through them.
    EXPECT_EQ(PlayerProfile::playerId(), "g_7");
}

TEST_F(ClientTest, AnAbsurdSessionIdIsRefused) {
    {
        std::lock_guard lock(mutex);
        scriptedAnswers["StartSession"] = R"({"Ss":true,"Data":{"sessid":")" + std::string(100000, 's') + "\"}}";
    }
    Start();
    ASSERT_TRUE(RunUntilReally([&] { return Count("StartSession") >= 1; }, 20));
    // Taken, it would go with the settings' call that follows at once.
    static_cast<void>(RunUntilReally([&] { return Count("GetApplicationInfo") >= 1; }, 2));
    EXPECT_NE(Configuration::SessionId.value_or("").size(), 100000u);
    // The forms are read directly, so the lock is taken here and not through FormField. A long id
    // sent in any field of any call would break the limit of 1000.
    std::lock_guard lock(mutex);
    for (const auto& [name, form] : forms)
        for (const auto& [field, value] : form)
            EXPECT_LT(value.size(), 1000u) << name << " sent " << field;
}

TEST_F(ClientTest, ASessionStartThatNamesNoSessionIsTriedAgainSlowerAndItsStrayKeysAreLoggedOnce) {
    std::string stray;
    // Adds the keys k0 to k19999 behind "x". None of them is "sessid", so the answer reports
    // success but names no session.
    for (int i = 0; i < 20000; ++i)
        stray += fmt::format(R"(,"k{}":0)", i);
    {
        std::lock_guard lock(mutex);
        scriptedAnswers["StartSession"] = R"({"Ss":true,"Data":{"x":0)" + stray + "}}";
    }
    Client& client = Start();
    ASSERT_TRUE(RunUntilReally([&] { return Count("StartSession") >= 1; }, 20));
    // A few real seconds, some fifty of the game's: an answer that was taken as a start tried again at once, many
    // times a second; the initialization's own tries come after ten seconds, then twenty, then forty.
    ASSERT_TRUE(RunUntilReally([&] { return client.initializationRetryTime >= 40; }, 20));
    static_cast<void>(RunUntilReally([&] { return Count("StartSession") > 10; }, 3));
    // With waits of 10, 20 and 40 seconds the tries fall at about 0, 10, 30 and 70 seconds of the
    // game's time, which makes four at the most.
    EXPECT_LE(Count("StartSession"), 4);
    EXPECT_FALSE(Configuration::SessionId && !Configuration::SessionId->empty());
    // Each kind of unknown key was told once, and only so many kinds at all.
    const auto errors = log.Take(engine::LogLevel::Error);
    // The answer holds 20001 unknown keys and comes more than once, so without a limit on the
    // kinds the log would take tens of thousands of lines.
    EXPECT_LE(errors.size(), 210u);
    EXPECT_EQ(std::ranges::count_if(errors, [](const std::string& line) { return line.find("\"x\"") != line.npos; }),
              1);
    EXPECT_THAT(log.Take(engine::LogLevel::Warning), ::testing::Contains(::testing::HasSubstr("started no session")));
}

/// The social-network picture is not taken as the avatar by itself.
class SocialClientTest : public ClientTest {
protected:
    // Replaces the base fixture's nodes as a whole. The switch turned off here is what makes a
    // login set the avatar to -1 in the other fixture.
    SocialClientTest() {
        nodes = holdvane::FeatureSet() + R"(
            "store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "QORVX": {"dataContainerKey": "Local", "setFbPhotoAsAvatarAutomaticaly": false})";
    }
};

TEST_F(SocialClientTest, ALoginSendsNameFriendsAndDataInTurnStoppingAtAFailedStepAndTakesHisPicture) {
    const auto plugins = Velmoran::Core::GetService<Velmoran::TestPlugins::TestPluginsService>();
    ASSERT_TRUE(plugins && plugins->Node());
    Client& client = Start();
    ASSERT_TRUE(RunUntilReally([&] { return MultiplayerState::isInitialized && client.requestQueue.IsEmpty(); }, 20));
    plugins->Node()->social.facebook.isLoggedIn = true;
    plugins->Node()->social.facebook.userId = "fb-9";
    // For each status of the friends' answer, the number of SetPlayerData calls that a login
    // should lead to.
    struct Case {
        int friendsStatus;
        int updates;
    };
    // With 200 the chain of name, friends and data runs to its end and sends one update. With 500
    // it stops at the friends, so no update follows, yet the name before that step and the picture
    // still arrive.
    for (const Case c : {Case{200, 1}, Case{500, 0}}) {
        SCOPED_TRACE(c.friendsStatus);
        {
            std::lock_guard lock(mutex);
            graphAnswers["me"] = {200, R"({"id":"fb-9","name":"Ramona Flowers"})"};
            graphAnswers["me/friends"] = {c.friendsStatus, R"({"data":[{"id":"fb-2","name":"Bea"}]})"};
            graphAnswers["picture"] = {200, "a picture of the network's own kind"};
        }
        // Cleared so that the wait below sees the picture of this login and not that of the round
        // before. In the second round it comes back without another fetch, as the count after the
        // loop shows.
        PlayerProfile::facebookAvatar = nullptr;
        const int updates = Count("SetPlayerData");
        client.OnLoginToFacebookSuccessful();
        ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty() && PlayerProfile::facebookAvatar; }, 20));
        EXPECT_EQ(Count("SetPlayerData") - updates, c.updates);
        EXPECT_EQ(PlayerProfile::realName(), "Ramona Flowers");
    }
    EXPECT_EQ(Count("graph:picture"), 1) << "fetched once, then kept";
    // The form is still that of the first round, as the second one sent no update.
    EXPECT_THAT(FormField("SetPlayerData", "Fs"), ::testing::HasSubstr("fb-2")) << "the update carried the friends";

    // A level-up sends the friends of the last download: after a logout none, so the server forgets them too.
    FacebookClient::Instance()->OnLoggedOut();
    client.SetLevelRequest(3);
    ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty(); }, 20));
    // Sent but empty: a missing field would leave the server with the friends it already has.
    EXPECT_EQ(FormField("SetPlayerData", "Fs"), "");
    EXPECT_EQ(FormField("SetPlayerData", "Ulvl"), "3");
    log.Take(engine::LogLevel::Error);
}

/// Levelling on, with five levels.
class LevellingClientTest : public ClientTest {
protected:
    // The position in the list is the level, counted from 0: level 1 starts at 100 points, level 2
    // at 250, level 3 at 400 and level 4 at 600.
    LevellingClientTest() {
        nodes = holdvane::FeatureSet() + R"(
            "store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "QORVX": {"dataContainerKey": "Local", "isLevellingEnabled": true},
            "Levelling": {"experienceForLevelThresholds": [{"totalExperiencePointsNeeded": 0},
                {"totalExperiencePointsNeeded": 100}, {"totalExperiencePointsNeeded": 250},
                {"totalExperiencePointsNeeded": 400}, {"totalExperiencePointsNeeded": 600}]})";
    }
    void TearDown() override {
        // The level and experience are static too, so they are reset here before the base fixture
        // tears down the rest.
        LevellingManager::Reset();
        ClientTest::TearDown();
    }
};

TEST_F(LevellingClientTest, AChainOfLevelUpsSendsTheFinalLevelOnceAndTheServerOnlyRaisesIt) {
    Client& client = Start();
    ASSERT_TRUE(RunUntilReally([&] { return MultiplayerState::isInitialized && client.requestQueue.IsEmpty(); }, 20));
    LevellingManager::LoadConfig();
    const int updates = Count("SetPlayerData");
    // 90 points are still level 0. With 200 more the player has 290, which passes 100 and 250 but
    // not 400, so he rises two levels in one step and ends at level 2. Only that final level is
    // sent, in a single update.
    LevellingManager::SetExperience(90);
    LevellingManager::AddExperience(200);
    EXPECT_EQ(LevellingManager::level(), 2);
    ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty(); }, 20));
    EXPECT_EQ(Count("SetPlayerData"), updates + 1);
    EXPECT_EQ(FormField("SetPlayerData", "Ulvl"), "2");
    EXPECT_EQ(FormField("SetPlayerData", "Nnam"), PlayerProfile::myNickname());

    // An older level from the server is ignored; a higher one is taken.
    for (const auto& [answered, kept] : {std::pair{1, 2}, std::pair{3, 3}}) {
        {
            std::lock_guard lock(mutex);
            // Doubled braces are fmt's way to write a single one, so for 1 the body reads
            // {"Ss":true,"Data":{"Ulvl":1,"SHP":"s"}}.
            scriptedAnswers["SetPlayerData"] = fmt::format(R"({{"Ss":true,"Data":{{"Ulvl":{},"SHP":"s"}}}})", answered);
        }
        client.UpdateUserDataRequest();
        ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty(); }, 20));
        // The player is at level 2, so an answer of 1 changes nothing, while 3 lifts him to 3.
        EXPECT_EQ(LevellingManager::level(), kept) << answered;
        // An ordinary data update leaves the level out; only a level-up sends it.
        EXPECT_EQ(FormField("SetPlayerData", "Ulvl"), "<absent>");
    }
}

TEST_F(ClientTest, AvatarCustomDataAndShoppingReachTheServerOnceTheFrameworkIsUp) {
    // Creates the client without the start-up that Start goes through, so it has no server to talk
    // to yet.
    Client& client = Client::Initialize();
    // Before the framework is initialised only the profile changes.
    client.SetAvatar(4);
    client.SetCustomDataJson(R"({"car":"hornet"})");
    EXPECT_EQ(PlayerProfile::avatarId(), 4);
    EXPECT_EQ(client.requestQueue.Count(), 0);
    Client::Destroy();

    Client& started = Start();
    ASSERT_TRUE(RunUntilReally([&] { return MultiplayerState::isInitialized && started.requestQueue.IsEmpty(); }, 20));
    const int updates = Count("SetPlayerData");
    started.SetAvatar(-1);
    ASSERT_TRUE(RunUntilReally([&] { return started.requestQueue.IsEmpty(); }, 20));
    EXPECT_EQ(Count("SetPlayerData"), updates + 1);
    EXPECT_THAT(FormField("SetPlayerData", "AD"), ::testing::HasSubstr(R"("A":-1)"));
    // The custom data was set on the client destroyed above. It is kept in the profile, so it
    // still goes out with the next avatar change.
    EXPECT_THAT(FormField("SetPlayerData", "AD"), ::testing::HasSubstr("hornet"));
    // An avatar change sends only what it concerns, so the nickname is left out.
    EXPECT_EQ(FormField("SetPlayerData", "Nnam"), "<absent>");

    started.UpdateShopingData("bought:1");
    started.UpdateShopingData("bought:1"); // the same again: nothing more
    ASSERT_TRUE(RunUntilReally([&] { return started.requestQueue.IsEmpty(); }, 20));
    // One update for the avatar and one for the shopping data; the repeated text was recognised as
    // unchanged.
    EXPECT_EQ(Count("SetPlayerData"), updates + 2);
    EXPECT_EQ(FormField("SetPlayerData", "SHP"), "bought:1");
}

/// Statistics that travel with the player's data.
class StatsClientTest : public ClientTest {
protected:
    StatsClientTest() {
        nodes = holdvane::FeatureSet() + R"(
            "store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "QORVX": {"dataContainerKey": "Local", "saveStatsOnServer": true})";
    }
};

TEST_F(StatsClientTest, AStoredResultSendsTheStatisticsWithThePlayersData) {
    Client& client = Start();
    ASSERT_TRUE(RunUntilReally([&] { return MultiplayerState::isInitialized && client.requestQueue.IsEmpty(); }, 20));
    const int updates = Count("SetPlayerData");
    BettingStatistics::Win();
    BettingStatistics::Lose();
    // Waits for at least two updates, so that the exact comparison after it would also notice a
    // third.
    ASSERT_TRUE(
        RunUntilReally([&] { return client.requestQueue.IsEmpty() && Count("SetPlayerData") >= updates + 2; }, 20));
    EXPECT_EQ(Count("SetPlayerData"), updates + 2);
    // The win sets "W", "CW" and "BCW" to 1. The loss then sets "L" and "CL" to 1 and takes "CW"
    // back to 0, while "BCW" keeps its 1.
    EXPECT_THAT(FormField("SetPlayerData", "AD"),
                ::testing::HasSubstr(R"("S":{"W":1,"L":1,"D":0,"CW":0,"BCW":1,"CL":1,"TW":0})"));
    // The profile's own record of the player carries them too.
    EXPECT_EQ(PlayerProfile::GetPlayerData().userData.stats, R"({"W":1,"L":1,"D":0,"CW":0,"BCW":1,"CL":1,"TW":0})");
}

TEST_F(StatsClientTest, AGuestIsRegisteredWithHisStatistics) {
    Client& client = Start();
    ASSERT_TRUE(RunUntilReally([&] { return MultiplayerState::isInitialized && client.requestQueue.IsEmpty(); }, 20));
    // The statistics go out with the very first registration, while they are still zero, so the
    // server has a record before any result is stored.
    EXPECT_THAT(FormField("GetGuestId", "AD"), ::testing::HasSubstr(R"("S":{"W":0,"L":0,)"));
}

TEST_F(ClientTest, WithoutServerStatisticsAResultSendsNothing) {
    Client& client = Start();
    ASSERT_TRUE(RunUntilReally([&] { return MultiplayerState::isInitialized && client.requestQueue.IsEmpty(); }, 20));
    const int updates = Count("SetPlayerData");
    BettingStatistics::Win();
    ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty(); }, 20));
    EXPECT_EQ(Count("SetPlayerData"), updates);
    client.UpdateUserDataRequest();
    ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty() && Count("SetPlayerData") > updates; }, 20));
    // The field stays in the data but is null, and the win is still counted in the profile's own
    // record.
    EXPECT_THAT(FormField("SetPlayerData", "AD"), ::testing::HasSubstr(R"("S":null)"));
    EXPECT_THAT(PlayerProfile::GetPlayerData().userData.stats, ::testing::Optional(::testing::HasSubstr(R"("W":1)")));
}

/// The node of the content: a local server, whose address and secrets the start-up settings replace.
class LocalNodeTest : public ClientTest {
protected:
    // The node has an address, an application id and a code of its own, so the test can tell which
    // of them are used and which give way to the settings.
    LocalNodeTest() {
        nodes = holdvane::FeatureSet() + R"(
            "store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "QORVX": {"dataContainerKey": "Local", "enviroment": "Local", "localhost": "http://127.0.0.1:1/",
                      "localApplicationId": "1", "testApplicationCode": "local"})";
    }
};

TEST_F(LocalNodeTest, TheNodeNamesTheServerAndTheSettingsGiveTheSecrets) {
    // Without a code from the settings nothing starts, and only a restart of the framework tries again.
    QORVXHandler::SetParameter("QORVX_code", "");
    // Start is not used here, because it would put the loopback server's settings in place of the
    // node's address.
    QORVXHandler::StartQORVXManager();
    Client& client = *Client::Instance();
    EXPECT_EQ(MultiplayerSettings::serverUrl, "http://127.0.0.1:1/");
    // Compares the whole list, so the missing code must be reported once and with no other error
    // beside it. The node's own code does not fill the gap.
    EXPECT_EQ(log.Take(engine::LogLevel::Error),
              (std::vector<std::string>{"ERROR : QORVX parameters not set in config"}));
    EXPECT_FALSE(client.OnPluginsInitialized());

    // Clearing the flag stands in for a restart of the framework; the next call then goes through
    // the set-up again.
    MultiplayerState::pluginsInitialized = false;
    QORVXHandler::SetParameter("QORVX_code", "from-settings");
    EXPECT_TRUE(client.OnPluginsInitialized());
    // The final slash of the node's address is removed, so that paths can be added to it without
    // doubling the slash.
    EXPECT_EQ(Configuration::ServerUrl, "http://127.0.0.1:1");
    EXPECT_EQ(Configuration::AppId, "1");
    EXPECT_EQ(Configuration::Code, "from-settings");
    Client::Destroy();
    RunFrames(2);
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace QORVX
