/*
 * Checks what the client sends for its calls and what it makes of the answers, against an HTTP
 * server on loopback. A test scripts an answer by call name, makes the call, waits until the
 * request queue is empty and then takes the recorded forms to compare names and fields. Results
 * show up in static state such as PlayerProfile and in events. The server's handlers run on other
 * threads than the test, so the scripted answers and the recorded calls share one mutex. Start has
 * to come first, as it creates the client and drops the start-up traffic.
 */
#include "async/async_types.h"
#include "async/client/client.h"
#include "async/client/configuration.h"
#include "async/client/multiplayer_state.h"
#include "async/client/player_profile.h"
#include "async/client/qorvx_handler.h"
#include "async/client/reward_manager.h"
#include "async/client/test_server.h"
#include "async/modes/levelling_manager.h"
#include "async/modes/qorvx_config.h"
#include "async/support/scripted_server.h"
#include "engine/io/crypto.h"
#include "engine/io/preferences.h"
#include "store/store_test.h"

#define CPPHTTPLIB_OPENSSL_SUPPORT
#include <gmock/gmock.h>
#include <httplib.h>

#include <mutex>

namespace QORVX {
namespace {

/// A loopback server whose answers each test writes, per call name, and that keeps every form it was sent; the
/// client on it has its player's data confirmed.
class ClientCallsTest : public holdvane::StoreTest {
protected:
    // The configuration is put together in the constructor, so it is complete before SetUp runs.
    // The tests rely on its numbers: leagues count from 0 to 2, rank 1 moves a player up by one
    // and other ranks have no range, and only "open" and "desert" are known categories.
    ClientCallsTest() {
        nodes = holdvane::FeatureSet() + R"(
            "store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "QORVX": {"dataContainerKey": "Local", "categories": ["open", "desert"],
                      "leagues": [{"leagueName": "a"}, {"leagueName": "b"}, {"leagueName": "c"}]},
            "Leagues": {"useTheSamePromotionRangesForAllLeagues": true,
                        "leagues": [{"promotionRanges": [{"from": 1, "to": 1, "promotion": 1}]}]})";
    }
    void SetUp() override {
        RegisterAsyncTypes();
        holdvane::StoreTest::SetUp();
        // One handler takes all posted calls. An "api/" in front is dropped, so
        // "/api/StartSession" is recorded as "StartSession", while an upload to "/ghosts/1" is
        // recorded as "ghosts/1".
        server.Post(R"(/(api/)?([\w/]+))", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex);
            const std::string name = request.matches[2].str();
            sent.emplace_back(name, request.params);
            // Calls that a test does not script succeed with empty data, so follow-up requests do
            // not fail for want of an answer.
            std::string answer = R"({"Ss":true,"Data":{}})";
            // A scripted answer wins over the built-in ones. It is run with the mutex held, so an
            // answer function must not call Answer or Take: the mutex is not recursive and the
            // handler would lock up.
            if (const auto found = answers.find(name); found != answers.end())
                answer = found->second(request.params);
            else if (name == "StartSession")
                answer = R"({"Ss":true,"Data":{"sessid":"s-1"}})";
            else if (name == "GetGuestId")
                answer = R"({"Ss":true,"Data":{"GId":"g_7"}})";
            response.set_content(answer, "application/json");
        });
        // Ghosts are plain downloads.
        server.Get(R"(/(ghosts/\w+))", [this](const httplib::Request& request, httplib::Response& response) {
            // Downloads are not added to the recorded calls; a "ghosts/..." name among them
            // therefore means an upload. A ghost without a scripted answer is a 404.
            std::lock_guard lock(mutex);
            if (const auto found = answers.find(request.matches[1].str()); found != answers.end())
                response.set_content(found->second(request.params), "application/json");
            else
                response.status = 404;
        });
        port = ServeOnLoopback(server, serving);
        ASSERT_GT(port, 0);
    }
    // The client's run is ended while the server still answers, and only then is the server
    // stopped. The static state is reset last, after the base fixture has finished with it.
    void TearDown() override {
        ForgetClientRun();
        StopServing(server, serving);
        holdvane::StoreTest::TearDown();
        PlayerProfile::Reset();
        LeagueCalculator::Reset();
        Betting::Reset();
    }

    // Brings the client up against this server and returns once it is initialised and idle. The
    // codes given here are the ones the reward test puts into its digests, so they must change
    // together.
    Client& Start() {
        UseTestServer(port, "7", "code", "", "reward-code-14");
        QORVXHandler::StartQORVXManager();
        Client& client = *Client::Instance();
        // Settled does its own waiting and is reached only when the initialised flag is set, since
        // an empty queue before that would say nothing.
        EXPECT_TRUE(RunUntilReally([&] { return MultiplayerState::isInitialized && Settled(client); }, 20));
        // Drops the start-up calls, so that the first Take in a test returns that test's calls
        // alone.
        Take();
        return client;
    }
    // An answer can queue another request, as a league or boss result does, so this waits for the
    // whole chain and not just for one reply. Gives false after 20 seconds.
    bool Settled(Client& client) {
        return RunUntilReally([&] { return client.requestQueue.IsEmpty(); }, 20);
    }
    // A later Answer for the same call replaces the earlier one, which is how a test changes the
    // server's mind halfway.
    void Answer(const std::string& call, std::string answer) {
        std::lock_guard lock(mutex);
        answers[call] = [answer](const httplib::Params&) { return answer; };
    }
    void Answer(const std::string& call, std::function<std::string(const httplib::Params&)> answer) {
        std::lock_guard lock(mutex);
        answers[call] = std::move(answer);
    }
    /// The calls sent since the last look, with their forms.
    std::vector<std::pair<std::string, httplib::Params>> Take() {
        // The list is swapped out under the lock, so a call that arrives meanwhile lands in the
        // next look and is neither lost nor seen twice.
        std::lock_guard lock(mutex);
        return std::exchange(sent, {});
    }
    std::vector<std::string> Names(const std::vector<std::pair<std::string, httplib::Params>>& calls) {
        std::vector<std::string> names;
        for (const auto& [name, form] : calls)
            names.push_back(name);
        return names;
    }
    // A field that was not sent reads "<absent>", which keeps it apart from one sent empty.
    static std::string Field(const httplib::Params& form, const std::string& name) {
        const auto found = form.find(name);
        return found == form.end() ? "<absent>" : found->second;
    }

    std::mutex mutex;
    std::vector<std::pair<std::string, httplib::Params>> sent;
    std::map<std::string, std::function<std::string(const httplib::Params&)>> answers;
    httplib::Server server;
    std::thread serving;
    int port = 0;
    // Named as the listener for the handlers the tests add to the client's and Betting's events.
    engine::Tracked listener;
};

TEST_F(ClientCallsTest, AnUnplacedPlayerIsPlacedFromLastWeeksResultAndAnAssignedOneKeepsHisLeague) {
    Client& client = Start();
    std::vector<PromotedToLeagueEventArgs> promotions;
    Betting::PromotedToLeague.Add(&listener,
                                  [&](const PromotedToLeagueEventArgs& args) { promotions.push_back(args); });
    // Last week: first of league 1 with points; this week: nowhere until the client asks for a league.
    Answer("ManageLeagueLevel", [](const httplib::Params& form) -> std::string {
        // The level is echoed back as this week's league only when the form carries one. The first
        // request has none and gets last week's result alone; the client works out 1 + 1 = 2 from
        // rank 1, asks again with level 2, and is then placed.
        const std::string last = R"("Lwr":{"CL":1,"Rk":1,"Wk":41,"S":30})";
        const auto level = form.find("Lvl");
        if (level == form.end())
            return R"({"Ss":true,"Data":{)" + last + "}}";
        return R"({"Ss":true,"Data":{)" + last + R"(,"LC":{"CL":)" + level->second + R"(,"Wk":42}}})";
    });
    client.ManageLeagueRequest(std::nullopt);
    // The promotion is announced as soon as the client has chosen the league.
    ASSERT_TRUE(RunUntilReally([&] { return !promotions.empty(); }, 20));
    EXPECT_EQ(promotions.front().newLeague, 2);
    EXPECT_EQ(promotions.front().oldLeague, 1);
    EXPECT_EQ(promotions.front().previousLeagueWeek, 41);
    ASSERT_TRUE(Settled(client));
    const auto calls = Take();
    ASSERT_EQ(Names(calls), (std::vector<std::string>{"ManageLeagueLevel", "ManageLeagueLevel"}));
    EXPECT_EQ(Field(calls[0].second, "Lvl"), "<absent>");
    EXPECT_EQ(Field(calls[1].second, "Lvl"), "2");
    EXPECT_TRUE(PlayerProfile::isAssignedToLeague);
    EXPECT_EQ(PlayerProfile::league(), 2);
    EXPECT_EQ(PlayerProfile::previousLeagueWeek(), 41);
    ASSERT_TRUE(PlayerProfile::previousWeekResults());
    EXPECT_EQ(PlayerProfile::previousWeekResults()->rank, 1);
    // The server's confirmation of league 2 must not announce the promotion a second time.
    EXPECT_EQ(promotions.size(), 1u);

    // Already placed this week: his league is the server's, and nothing more is asked or announced.
    Answer("ManageLeagueLevel", R"({"Ss":true,"Data":{"LC":{"CL":0,"Wk":42}}})");
    // The league drops from 2 to 0 here without an event: an assigned league is taken over as it
    // stands.
    client.ManageLeagueRequest(std::nullopt);
    ASSERT_TRUE(Settled(client));
    EXPECT_EQ(Take().size(), 1u);
    EXPECT_EQ(PlayerProfile::league(), 0);
    EXPECT_EQ(promotions.size(), 1u);

    // A server that never places him is asked once for the chosen league, not for ever.
    Answer("ManageLeagueLevel", R"({"Ss":true,"Data":{"Lwr":{"CL":0,"Rk":9,"Wk":42,"S":3}}})");
    // Rank 9 lies outside the only promotion range, 1 to 1. The server repeats last week's result
    // even when a level is asked for, so a client that simply tried again on each such answer
    // would never stop.
    client.ManageLeagueRequest(std::nullopt);
    ASSERT_TRUE(Settled(client));
    // Leaves time for a third request to appear, which the count of two would then catch.
    RunFrames(10);
    EXPECT_EQ(Take().size(), 2u);
    EXPECT_FALSE(PlayerProfile::isAssignedToLeague);
    EXPECT_THAT(log.Take(engine::LogLevel::Warning),
                ::testing::Contains("The server did not place the player in the league he asked for"));
}

TEST_F(ClientCallsTest, ADirectPromotionAndClanLeagueChangesAreAnnounced) {
    Client& client = Start();
    std::vector<PromotedToLeagueEventArgs> promotions;
    std::vector<PromotedToClanLeagueEventArgs> clans;
    Betting::PromotedToLeague.Add(&listener,
                                  [&](const PromotedToLeagueEventArgs& args) { promotions.push_back(args); });
    Betting::PromotedToClanLeague.Add(&listener,
                                      [&](const PromotedToClanLeagueEventArgs& args) { clans.push_back(args); });
    // League and week are set by hand, because the answers below carry no week: the 9 in the event
    // can only come from the profile.
    PlayerProfile::SetLeague(1);
    PlayerProfile::SetPreviousLeagueWeek(9);
    int answered = 0;
    // The same answer is given twice. The first moves the player from 1 to 2; at the second he is
    // in league 2 already, so the callback runs but no promotion is announced, although the answer
    // still names 1 as the previous league.
    for (int league : {2, 2}) {
        Answer("ReportDirectPromotion",
               fmt::format(R"({{"Ss":true,"Data":{{"LCh":{{"previous_league":1,"current_league":{}}}}}}})", league));
        client.ReportDirectPromotion([&](const ReportDirectPromotionArgs&) { ++answered; }, true, std::string("open"));
        ASSERT_TRUE(Settled(client));
    }
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(PlayerProfile::league(), 2);
    ASSERT_EQ(promotions.size(), 1u); // the second answer changed nothing
    EXPECT_EQ(promotions[0].newLeague, 2);
    EXPECT_EQ(promotions[0].oldLeague, 1);
    EXPECT_EQ(promotions[0].previousLeagueWeek, 9);

    // Here "LCh" is a list of clan changes, whereas the direct promotion above has a single object
    // under the same key.
    Answer("SetPlayerData", R"({"Ss":true,"Data":{"CL":2,"LCh":[
        {"ClanLeagueCategory":"clan","PreviousClanLeagueLevel":3,"NewClanLeagueLevel":4,"LastClanPts":90,"LastPlayerPts":7},
        {"ClanLeagueCategory":"other","NewClanLeagueLevel":0}]}})");
    client.UpdateUserDataRequest();
    ASSERT_TRUE(Settled(client));
    ASSERT_EQ(clans.size(), 2u);
    EXPECT_EQ(clans[0].category, "clan");
    EXPECT_EQ(clans[0].oldLeague, 3);
    EXPECT_EQ(clans[0].newLeague, 4);
    EXPECT_EQ(clans[0].lastClanPoints, 90);
    EXPECT_EQ(clans[0].lastPlayerPoints, 7);
    // A missing previous level stays empty and does not become 0, which is itself a valid league,
    // as the next check shows.
    EXPECT_FALSE(clans[1].oldLeague);
    EXPECT_EQ(clans[1].newLeague, 0);
}

TEST_F(ClientCallsTest, ResultsAndDuelsAreAlwaysSentAndTheirGhostsFollow) {
    Client& client = Start();
    auto& prefs = engine::Preferences::Shared();
    // The best result is kept per category, under "Highscore" with the category's name appended.
    prefs.SetFloat("Highscoredesert", 10);
    const std::string ghostUrl = fmt::format("http://127.0.0.1:{}/ghosts/1", port);
    // The link in the answer is where the client sends the run afterwards, so it points back at
    // this server, where the upload is recorded.
    Answer("ReportTransitiveResult", R"({"Ss":true,"Data":{"SAD":")" + ghostUrl + R"(","HC":{"R":3}}})");
    std::vector<std::string> achieved;
    Client::HighscoreAchieved.Add(
        &listener, [&](const std::string& category, const ReportScoreArgs&) { achieved.push_back(category); });
    const std::vector<std::uint8_t> run(600, 7);
    // The opponent wins with false as the second argument, and the score of 5 is below the stored
    // 10.
    client.ReportTransitiveResult("g_8", false, 5, 3, std::string("pd"), run, std::string("desert"));
    ASSERT_TRUE(Settled(client));
    auto calls = Take();
    ASSERT_EQ(Names(calls), (std::vector<std::string>{"ReportTransitiveResult", "ghosts/1"}));
    EXPECT_EQ(Field(calls[0].second, "Winner"), "opponent");
    EXPECT_EQ(Field(calls[0].second, "S"), "5");
    EXPECT_EQ(Field(calls[0].second, "C"), "desert");
    EXPECT_EQ(prefs.GetFloat("Highscoredesert"), 10); // a worse result leaves the best
    EXPECT_THAT(Field(calls[1].second, "AD"), ::testing::HasSubstr(R"("GV":)"));
    // The event comes although 5 did not beat the local best, so it does not depend on the stored
    // value.
    EXPECT_EQ(achieved, (std::vector<std::string>{"desert"}));

    // An unknown category goes out as "open"; without data no ghost is sent.
    client.ReportTransitiveResult("g_8", true, 12, 3, std::nullopt, std::nullopt, std::string("moon"));
    // The server still offers the upload link, so it is the missing run that keeps the ghost from
    // being sent.
    ASSERT_TRUE(Settled(client));
    calls = Take();
    ASSERT_EQ(Names(calls), (std::vector<std::string>{"ReportTransitiveResult"}));
    EXPECT_EQ(Field(calls[0].second, "Winner"), "me");
    EXPECT_EQ(Field(calls[0].second, "C"), "open");
    EXPECT_EQ(prefs.GetFloat("Highscoreopen"), 12);

    // A duel's round stamp moves one round, or two with alternating rounds.
    Battle battle;
    battle.opponentId = "g_8";
    battle.roundStamp = 4;
    // The battle stays at round stamp 4 in both passes: the form has 4 + 1 = 5, then 4 + 2 = 6.
    // Had the first report changed the battle itself, the second would send 7.
    for (const auto& [aba, stamp] : {std::pair{false, "5"}, std::pair{true, "6"}}) {
        MultiplayerSettings::isAba = aba;
        client.ReportDuelScoreRequest(nullptr, battle, 3, std::nullopt, std::nullopt, std::nullopt);
        ASSERT_TRUE(Settled(client));
        calls = Take();
        ASSERT_EQ(Names(calls), (std::vector<std::string>{"ReportScore"}));
        EXPECT_EQ(Field(calls[0].second, "RS"), stamp);
        EXPECT_EQ(Field(calls[0].second, "O"), "g_8");
    }
}

TEST_F(ClientCallsTest, ATransitiveBattleStartsWithTheOpponentsGhostOrWithout) {
    Client& client = Start();
    const std::vector<std::uint8_t> run(300, 9);
    // The ghost is packed by the Ghost class itself, so that unpacking the download has to give
    // back the same 300 bytes.
    const std::string packed = Ghost(run).CompressedData();
    Answer("ghosts/2", R"({"GV":1,"AD":")" + packed + "\"}");
    Answer("ghosts/3", std::string("not json"));
    struct Case {
        const char* what;
        std::string link;
        bool withGhost;
    };
    const Case cases[] = {{"no ghost", "", false},
                          {"a ghost", fmt::format("http://127.0.0.1:{}/ghosts/2", port), true},
                          {"a ghost that does not read", fmt::format("http://127.0.0.1:{}/ghosts/3", port), false}};
    for (const Case& c : cases) {
        Answer("StartTransitiveBattle", R"({"Ss":true,"Data":{"BI":{"O":"g_8","AD":")" + c.link + "\"}}}");
        // Two levels of optional keep two questions apart: the outer one is empty until the
        // callback has run, the inner one is empty when the battle started without a ghost.
        std::optional<std::optional<Ghost>> started;
        int failed = 0;
        client.StartTransitiveBattle([&](const Battle&, const std::optional<Ghost>& ghost) { started = ghost; },
                                     [&] { ++failed; }, std::string("g_8"), std::string("open"));
        ASSERT_TRUE(RunUntilReally([&] { return started.has_value(); }, 20)) << c.what;
        ASSERT_EQ(started->has_value(), c.withGhost) << c.what;
        if (c.withGhost) {
            EXPECT_EQ((*started)->data, run);
        }
        // A ghost that cannot be read costs only the ghost: the battle starts and the failure
        // callback stays silent.
        EXPECT_EQ(failed, 0) << c.what;
    }
    // A refusal of the call itself is different from a bad ghost: no battle can start, so the
    // failure callback runs, once.
    Answer("QuickRace", R"({"Ss":false,"Err":"100"})");
    int failed = 0;
    client.QuickRace([](const Battle&, const std::optional<Ghost>&) {}, [&] { ++failed; });
    ASSERT_TRUE(Settled(client));
    EXPECT_EQ(failed, 1);
    log.Take(engine::LogLevel::Error);
}

TEST_F(ClientCallsTest, DevicesAccountMergesAndABeatenBoss) {
    Client& client = Start();
    // The token's form decides the platform: one that begins with "amzn1." is stored with
    // "amazon:" in front, the other with "android:".
    const std::pair<const char*, const char*> tokens[] = {{"amzn1.abc", "amazon:amzn1.abc"}, {"f00d", "android:f00d"}};
    for (const auto& [token, device] : tokens) {
        client.DeviceRegistered(token);
        // The device id is set as soon as the call returns, before the server has answered.
        EXPECT_EQ(MultiplayerState::deviceId(), device);
        ASSERT_TRUE(Settled(client));
        const auto calls = Take();
        ASSERT_EQ(Names(calls), (std::vector<std::string>{"RegisterDevice"}));
        EXPECT_EQ(Field(calls[0].second, "D"), device);
    }
    // The token passed in does not match the registered one, yet the call goes out: what counts is
    // whether a device id is stored.
    client.DeviceUnregistered("anything");
    ASSERT_TRUE(Settled(client));
    EXPECT_EQ(Names(Take()), (std::vector<std::string>{"UnregisterDevice"}));
    EXPECT_FALSE(MultiplayerState::deviceId());
    client.DeviceUnregistered("anything"); // nothing registered: nothing sent
    ASSERT_TRUE(Settled(client));
    EXPECT_TRUE(Take().empty());

    // A merge is built, not sent; an old player the server does not know still hands the new id over.
    Answer("MergePlayer", R"({"Ss":false,"Err":"310"})");
    // The caller has to queue the request himself, as done below. This first merge is refused with
    // error 310 and still has to change the id in both Configuration and PlayerProfile.
    auto merge = client.MergePlayerRequest("g_7", "g_9", std::string("Ann"));
    EXPECT_TRUE(client.requestQueue.IsEmpty());
    client.requestQueue.Add(merge);
    ASSERT_TRUE(Settled(client));
    EXPECT_EQ(Configuration::PlayerId, "g_9");
    EXPECT_EQ(PlayerProfile::playerId(), "g_9");
    Answer("MergePlayer", R"({"Ss":true,"Data":null})");
    client.requestQueue.Add(client.MergePlayerRequest("g_9", "fb_1", std::nullopt));
    ASSERT_TRUE(Settled(client));
    EXPECT_EQ(Configuration::PlayerId, "fb_1");
    EXPECT_EQ(PlayerProfile::playerId(), "g_9"); // not a guest id: the profile keeps his
    Take();

    // A boss left with 12 hit points asks for nothing more; at 0 he is beaten, and the client
    // checks for a reward once without being told to.
    for (const auto& [hp, checks] : {std::pair{"12", 0}, std::pair{"0", 1}}) {
        Answer("ReportBossFightResult", fmt::format(R"({{"Ss":true,"Data":{{"hp":{}}}}})", hp));
        client.ReportBossFightResult(30, false);
        ASSERT_TRUE(Settled(client));
        const auto names = Names(Take());
        EXPECT_EQ(std::count(names.begin(), names.end(), "CheckReward"), checks) << hp;
    }
    log.Take(engine::LogLevel::Error);
}

TEST_F(ClientCallsTest, ConfirmedRewardsAndABossRewardJoinTheStoredOnes) {
    Client& client = Start();
    // A reward is stored beforehand, so that the end of the test can tell joining the list from
    // replacing it.
    RewardManager::SetRewards(std::vector<Reward>{Reward("old", {{"COINS", 5}}, std::nullopt)});
    // The digest covers this exact text, so the same string goes into both the hash and the
    // answer; a single added space in one of them would make the two disagree.
    const std::string boss = R"({"type":"ogre","lvl":3,"hp":0,"rank":2})";
    // The digest also takes in the form's "r", a value the client picks for its request, so the
    // answer has to be computed per call and cannot be a fixed string.
    Answer("CheckReward", [boss](const httplib::Params& form) {
        const std::string r = form.find("r")->second;
        const std::string check = engine::Md5Hex(boss + "code" + "reward-code-14" + r);
        return R"({"Ss":true,"Data":{"Rwd":{"league_7":{"COINS":100}},"RwdBoss":)" + boss + R"(,"RwdC":")" + check +
               "\"}}";
    });
    Answer("AuthReward", [](const httplib::Params& form) {
        // The parts are in another order than above: here "r" stands between the two codes, there
        // it comes last. MD5 depends on the order, so the two cannot share one helper as they are.
        const std::string c =
            engine::Md5Hex(form.find("RI")->second + "code" + form.find("r")->second + "reward-code-14");
        return R"({"Ss":true,"Data":{"C":")" + c + "\"}}";
    });
    std::vector<std::vector<Reward>> rewards;
    std::vector<BossReward> bosses;
    client.RewardReceived.Add(&listener, [&](const std::vector<Reward>& list) { rewards.push_back(list); });
    client.BossRewardReceived.Add(&listener, [&](const BossReward& reward) { bosses.push_back(reward); });
    client.GetRewardRequest();
    // An empty queue is not enough here: the wait also lasts until the client lifts its block on
    // reward checks, so the rewards are looked at once the exchange is over.
    ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty() && !client.blockRewardCheck; }, 20));
    ASSERT_EQ(rewards.size(), 1u);
    ASSERT_EQ(bosses.size(), 1u);
    EXPECT_EQ(bosses[0].type, "ogre");
    EXPECT_EQ(bosses[0].rank, 2);
    // The new league reward is added behind the old one, while the boss reward goes into a list of
    // its own and does not count here.
    ASSERT_EQ(RewardManager::Rewards()->size(), 2u);
    EXPECT_EQ(RewardManager::Rewards()->at(0).name, "old"); // the stored ones first
    EXPECT_EQ(RewardManager::Rewards()->at(1).name, "league_7");
    EXPECT_EQ(RewardManager::BossRewards(), bosses);
    EXPECT_EQ(MultiplayerState::hashstampForReward(), "");
}

} // namespace
} // namespace QORVX
