/*
 * Tests how an opponent is found: against a real game server in this process, with a second player
 * who talks to it over plain HTTP, and with bots made on the device. DrawRandomOpponent sends a
 * search that the server answers with wait, play or bot. After a wait the client asks once more
 * with a forced call, which brings the pairing or a bot. A human pairing raises OpponentFound,
 * while a bot game reaches the game's handler as an established connection. The manager and its
 * settings are static, so the fixtures set the handler for every start, and the bot tests reset
 * that state afterwards.
 */
#include "async/async_types.h"
#include "async/client/forms.h"
#include "async/client/matchmaking_manager.h"
#include "async/client/name_generator.h"
#include "async/client/qorvx_requests.h"
#include "async/modes/levelling_manager.h"
#include "async/support/server_game_test.h"
#include "engine/io/crypto.h"
#include "platform/social_sharing.h"

#define CPPHTTPLIB_OPENSSL_SUPPORT
#include <gmock/gmock.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <regex>
#include <set>

namespace QORVX {
namespace {

using ::testing::StartsWith;

// The fixture's server and OtherPlayer both take their values from here. The rival computes his
// proofs with the application id, code and salt, so a change in one place alone would make the
// server and the rival disagree.
asyncserver::ServerSettings Settings() {
    asyncserver::ServerSettings settings;
    settings.applicationId = "7";
    settings.applicationCode = "duel-application-code";
    settings.sessionSalt = "a:0123456789abcdefghijklmnopqrstu:";
    settings.rewardCode = "duel-rewards-14";
    return settings;
}

/// Records what matchmaking tells the game.
struct Hooks : IMatchmakingHandler {
    // Adds one entry to each of the two lists, so the same index in both means the same game.
    // Without a stored opponent an empty PlayerData goes in, which keeps them in step.
    void OnConnectionEstablished(const GameConnectionData& data) override {
        established.push_back(data.storedOpponentData().value_or(PlayerData{}));
        states.push_back(data.state);
    }
    // The placeholder keeps a missing message apart from an empty one.
    void OnConnectionFailed(const std::optional<std::string>& message) override {
        failed.push_back(message.value_or("<none>"));
    }
    std::vector<PlayerData> established;
    std::vector<ConnectionState> states;
    std::vector<std::string> failed;
};

/// Another player of the same server, who calls it directly with its own session and guest id.
class OtherPlayer {
public:
    // The order matters: the session comes first because the guest call already sends its id.
    // Player id and key are still empty during both calls, so these go out without a player and
    // unsigned. Together they use up stamps 1 and 2.
    explicit OtherPlayer(int port) : http("127.0.0.1", port) {
        const auto session = Call("StartSession", {});
        sessionId = Data(session)["sessid"].get<std::string>();
        const auto guest = Data(Call("GetGuestId", {{"Nnam", "Rival"}, {"D", "other-device"}}));
        id = guest["GId"].get<std::string>();
        key = guest["Pk"].get<std::string>();
    }

    /// The answer's whole envelope.
    nlohmann::json Call(const std::string& name, httplib::Params form) {
        // Unique for each call of this player, and predictable: the first call after construction
        // is number 3, so a RandomSlot sent then has the id "other-RandomSlot-3".
        const std::string r = fmt::format("other-{}-{}", name, ++stamps);
        const auto settings = Settings();
        form.emplace("r", r);
        if (name == "StartSession") {
            // The first call has no session yet and proves itself with the salt. Later calls hash
            // the application id, this request's id and the application code instead.
            form.emplace("auth", engine::Md5Hex(settings.sessionSalt + r));
        } else {
            form.emplace(
                "auth", engine::Md5Hex(fmt::format("a:{}:{}:{}", settings.applicationId, r, settings.applicationCode)));
            form.emplace("Ap", settings.applicationId);
            form.emplace("sessid", sessionId);
            if (!id.empty()) {
                form.emplace("P", id);
                // Grows with every call, since the stamp was raised when the request id was made.
                form.emplace("n", std::to_string(stamps));
            }
        }
        // The player's key signs the call and its fields in the order they go, as the game's client does.
        if (!key.empty()) {
            // Copied before the proof is added, so the proof covers every other field but not
            // itself. In the guest answer "Pk" is the key, whereas in a form it is this proof; the
            // key itself is not sent.
            const std::vector<std::pair<std::string, std::string>> sent(form.begin(), form.end());
            form.emplace("Pk", QORVX::AnonymousFormBase::SignedCallProof(key, name, sent));
        }
        const auto answer = http.Post("/api/" + name, form);
        EXPECT_TRUE(answer);
        return answer ? nlohmann::json::parse(answer->body) : nlohmann::json();
    }
    // For calls that must succeed: a refusal fails the test and prints the envelope. Tests that
    // expect a refusal read the result of Call directly.
    static nlohmann::json Data(const nlohmann::json& envelope) {
        EXPECT_TRUE(envelope.value("Ss", false)) << envelope.dump();
        return envelope.value("Data", nlohmann::json());
    }

    httplib::Client http;
    std::string sessionId;
    std::string id;
    std::string key;
    int stamps = 0;
};

/// The game's client with its framework and data container, on the real game server on a free loopback port of this
/// process, with the internet reachable.
class MatchmakingTest : public ServerGameTest {
protected:
    // Settings and node tree are filled in here so that they are in place before SetUp runs.
    MatchmakingTest() {
        settings = Settings();
        nodes = holdvane::FeatureSet() + R"(
            "store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "QORVX": {"dataContainerKey": "Local", "categories": ["open"],
                      "leagues": [{"leagueName": "Bronze"}, {"leagueName": "Silver"}]})";
    }
    // Reachability is simulated, so the tests don't depend on the machine's network. The loopback
    // server can be reached either way.
    void SetUp() override {
        ServerGameTest::SetUp();
        engine::Engine::System<holdvane::platform::DesktopSocialSharing>().SimulateReachability(true);
        MatchmakingManager::OpponentFound.Add(&listener, [this] { ++opponentsFound; });
    }

    /// Starts the game's client and waits until the server has confirmed the player's data.
    Client& StartGame() {
        // The handler is set after the client has its data, so the start itself cannot put
        // anything into the hooks.
        Client& client = StartClient();
        EXPECT_TRUE(RunUntilReally([&] { return MultiplayerState::isInitialized && Idle(client); }, 20));
        MatchmakingManager::MatchmakingHandler = &hooks;
        return client;
    }
    bool Settle(Client& client) {
        return RunUntilReally([&] { return Idle(client); }, 20);
    }
    /// The answers of the random-search requests that the client sends from now on.
    void ListenToSearches() {
        // The manager makes a new request object for each search call, so a listener on the first
        // would miss the answer to the forced one. Remembering the last request heard prevents a
        // second listener on the same object, which would record its answer twice.
        auto* request = MatchmakingManager::connectionRequest.get();
        if (request && request != listened) {
            listened = request;
            request->RecordReceived.Add([this](const GameConnectionData& data) { answers.push_back(data); });
        }
    }
    /// Runs frames, hearing each new search request, until the condition holds.
    bool RunSearchUntil(const std::function<bool()>& condition, float seconds = 20) {
        return RunUntilReally(
            [&] {
                // Listening comes before the condition on each pass, so that a request created in
                // the last frame is heard before its answer arrives.
                ListenToSearches();
                return condition();
            },
            seconds);
    }

    engine::Tracked listener;
    Hooks hooks;
    int opponentsFound = 0;
    std::vector<GameConnectionData> answers;
    // Serves for comparison alone and is never dereferenced, so it may outlive the request.
    const void* listened = nullptr;
};

// Follows one pairing from both sides. The waiting player learns of it through his own next call,
// not at the moment the rival is paired. The client passes "gold" as well and the rival names just
// "duel", and they still meet.
TEST_F(MatchmakingTest, APlayerWhoWaitsIsPairedWithTheNextSearcherAndHearsOfItWithHisForcedCall) {
    Client& client = StartGame();
    MatchmakingManager::DrawRandomOpponent("duel", std::string("gold"));
    ASSERT_TRUE(RunSearchUntil([&] { return !answers.empty() && Idle(client); }));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].state, ConnectionState::Wait);
    EXPECT_EQ(client.userStatus, UserStatus::Waiting);
    EXPECT_TRUE(MatchmakingManager::randomMode);

    // The other player's search takes the waiting slot at once.
    OtherPlayer rival(server->Port());
    const auto paired = OtherPlayer::Data(rival.Call("RandomSlot", {{"C", "duel"}}));
    // In these answers "A" is 0 when nobody was found, 1 for a pairing and 2 for a bot.
    EXPECT_EQ(paired["A"], 1);
    EXPECT_EQ(paired["O"], *Configuration::PlayerId);
    const std::string room = paired["Room"];
    EXPECT_FALSE(room.empty());

    // The waiting player's forced call after the wait brings him the same pairing.
    ASSERT_TRUE(RunSearchUntil([&] { return answers.size() == 2 && Idle(client); }));
    // Both sides must agree on the room and on each other. The pairing is announced through
    // OpponentFound, and the handler has not been told of a connection at this point.
    EXPECT_EQ(answers[1].state, ConnectionState::Play);
    EXPECT_EQ(answers[1].opponentData().id, rival.id);
    EXPECT_EQ(answers[1].opponentData().name, "Rival");
    EXPECT_EQ(answers[1].roomId, room);
    EXPECT_EQ(opponentsFound, 1);
    EXPECT_TRUE(hooks.established.empty());
    // The pairing was handed over once: a third search finds nobody waiting.
    EXPECT_EQ(OtherPlayer::Data(rival.Call("RandomSlot", {{"C", "duel"}}))["A"], 0);
}

// The first answer is a wait, and the bot comes with the second. Running up to one second before
// the configured end shows that the bot doesn't come early.
TEST_F(MatchmakingTest, APlayerAloneGetsABotAfterTheWaitAndNoneBefore) {
    Client& client = StartGame();
    MatchmakingManager::DrawRandomOpponent("duel", std::nullopt);
    ASSERT_TRUE(RunSearchUntil([&] { return !answers.empty() && Idle(client); }));
    EXPECT_EQ(answers[0].state, ConnectionState::Wait);
    // Nothing is asked again before the configured wait is over.
    RunSeconds(Betting::Config().waitingForOpponentTimeOut - 1);
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_TRUE(hooks.established.empty());

    ASSERT_TRUE(RunSearchUntil([&] { return !hooks.established.empty() && Idle(client); }));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].state, ConnectionState::Bot);
    ASSERT_EQ(hooks.established.size(), 1u);
    const PlayerData& bot = hooks.established[0];
    // The bot may be a generated one or one from the list, as the probability is not fixed in this
    // test.
    EXPECT_THAT(*bot.id, ::testing::AnyOf(StartsWith("g_bot"), StartsWith("g_fakebot&")));
    EXPECT_FALSE(bot.name.value_or("").empty());
    EXPECT_EQ(bot.level, 1);
    EXPECT_EQ(hooks.states[0], ConnectionState::Bot);
    // A bot game becomes the current game and ends the random search, but it doesn't count as an
    // opponent found.
    ASSERT_TRUE(MatchmakingManager::currentGame);
    EXPECT_TRUE(MatchmakingManager::currentGame->IsOpponentBot());
    EXPECT_EQ(MatchmakingManager::selectedCategory(), "duel");
    EXPECT_FALSE(MatchmakingManager::randomMode);
    EXPECT_EQ(client.userStatus, UserStatus::Playing);
    EXPECT_EQ(opponentsFound, 0);
}

// The client starts with the network on, because it needs the server's data, and loses it just
// before the search. The bot is then made on the device.
TEST_F(MatchmakingTest, WithoutTheInternetABotStandsInAfterTheShortWaitWithoutAskingTheServer) {
    Client& client = StartGame();
    engine::Engine::System<holdvane::platform::DesktopSocialSharing>().SimulateReachability(false);
    MatchmakingManager::DrawRandomOpponent("duel", std::nullopt);
    // Stops half a second before the short wait is over; the next run ends half a second after it.
    // The bot must appear between the two.
    RunSeconds(Betting::Config().forcedBotWaitingTime - 0.5f);
    EXPECT_TRUE(hooks.established.empty());
    RunSeconds(1);
    ASSERT_EQ(hooks.established.size(), 1u);
    // A bot of the list needs the internet for its picture.
    EXPECT_THAT(*hooks.established[0].id, StartsWith("g_bot"));
    EXPECT_EQ(MatchmakingManager::selectedCategory(), "duel");
    // No request object exists, which shows that the server was not asked at all.
    EXPECT_FALSE(MatchmakingManager::connectionRequest);
    EXPECT_EQ(client.userStatus, UserStatus::Playing);
}

// With the flag set, the very first answer is a bot, so the limit is 5 instead of the usual 20.
// The rival's search afterwards finds nobody, because the player never took a waiting slot.
TEST_F(MatchmakingTest, AskingTheServerForABotGivesOneAtOnceAndOffersThePlayerToNobody) {
    Client& client = StartGame();
    OtherPlayer rival(server->Port());
    MatchmakingManager::forceBot = true;
    MatchmakingManager::DrawRandomOpponent("duel", std::nullopt);
    ASSERT_TRUE(RunSearchUntil([&] { return !hooks.established.empty() && Idle(client); }, 5));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].state, ConnectionState::Bot);
    EXPECT_EQ(hooks.states, (std::vector<ConnectionState>{ConnectionState::Bot}));
    EXPECT_EQ(OtherPlayer::Data(rival.Call("RandomSlot", {{"C", "duel"}}))["A"], 0);
}

TEST_F(MatchmakingTest, AServerThatFailsTheSearchLeavesABotInPlaceAndTheSearchEnded) {
    Client& client = StartGame();
    httplib::Client admin("127.0.0.1", server->Port());
    // Asks the server to answer two calls with error 100, before the search is started.
    ASSERT_TRUE(admin.Post("/admin/ForceError", "code=100&count=2", "application/x-www-form-urlencoded"));
    MatchmakingManager::DrawRandomOpponent("duel", std::nullopt);
    ASSERT_TRUE(RunUntilReally([&] { return !hooks.established.empty() && Idle(client); }, 20));
    EXPECT_THAT(*hooks.established[0].id, ::testing::AnyOf(StartsWith("g_bot"), StartsWith("g_fakebot&")));
    // The bot game reached the game; the search itself is over.
    EXPECT_FALSE(MatchmakingManager::currentGame);
    // This differs from a regular bot game, where the user status is Playing and the current game
    // stays set.
    EXPECT_EQ(client.userStatus, UserStatus::Active);
    log.Take(engine::LogLevel::Error);
}

// Covers the two ways a search ends early. In both, the rival's next search has to come back with
// "A" 0, or he would be paired with a player who is gone.
TEST_F(MatchmakingTest, AStoppedSearchWithdrawsItsSlotAndGoingToTheBackgroundSearchesAgainOnReturn) {
    Client& client = StartGame();
    OtherPlayer rival(server->Port());
    MatchmakingManager::DrawRandomOpponent("duel", std::nullopt);
    ASSERT_TRUE(RunSearchUntil([&] { return !answers.empty() && Idle(client); }));
    MatchmakingManager::StopDrawing();
    ASSERT_TRUE(Settle(client));
    EXPECT_EQ(client.userStatus, UserStatus::Active);
    EXPECT_FALSE(MatchmakingManager::randomMode);
    // Nobody is paired with the withdrawn slot, and the stopped wait asks nothing more.
    EXPECT_EQ(OtherPlayer::Data(rival.Call("RandomSlot", {{"C", "duel"}}))["A"], 0);
    // Runs past the whole wait, so a forced call that was still scheduled would show up as a
    // second answer, a bot or an opponent.
    RunSeconds(Betting::Config().waitingForOpponentTimeOut + 1);
    ASSERT_TRUE(Settle(client));
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_TRUE(hooks.established.empty());
    EXPECT_EQ(opponentsFound, 0);

    // A search running when the game goes to the background ends, and starts anew when it returns: by then the
    // rival waits, so the new search is paired at once.
    rival.Call("CancelRandomSlot", {{"past_request_id", "other-RandomSlot-3"}});
    // The rival's own search above left him waiting, and this one would have met him. His slot was
    // therefore cancelled by the id of that call, which was his third after session and guest id.
    MatchmakingManager::DrawRandomOpponent("duel", std::nullopt);
    ASSERT_TRUE(RunSearchUntil([&] { return answers.size() == 2 && Idle(client); }));
    MatchmakingManager::OnEnterBackground();
    ASSERT_TRUE(Settle(client));
    EXPECT_FALSE(MatchmakingManager::randomMode);
    // Shows that the slot was withdrawn, and also leaves the rival waiting for the search that
    // follows the return.
    EXPECT_EQ(OtherPlayer::Data(rival.Call("RandomSlot", {{"C", "duel"}}))["A"], 0);
    MatchmakingManager::OnBackFromBackground();
    ASSERT_TRUE(RunSearchUntil([&] { return answers.size() == 3 && Idle(client); }));
    // Answers one and two were waits; this third one is a pairing straight away, without a forced
    // call.
    EXPECT_EQ(answers[2].state, ConnectionState::Play);
    EXPECT_EQ(answers[2].opponentData().id, rival.id);
    EXPECT_EQ(opponentsFound, 1);
}

// Each player reports a game from his own side, and a report changes the rating of the one who
// sends it. The order of the reports therefore shows in the numbers, so the player's calls are
// settled before the rival sends his.
TEST_F(MatchmakingTest, RatedResultsAndLeaguePointsShowInTheLeagueTable) {
    Client& client = StartGame();
    OtherPlayer rival(server->Port());
    client.AddLeaguePointsRequest(300, rival.id);
    client.ReportEloResultRequest(rival.id, "player");
    ASSERT_TRUE(Settle(client));
    // The rival reports the same game from his side, which moves his own rating only, and joins the league.
    OtherPlayer::Data(rival.Call("ReportEloResult", {{"O", *Configuration::PlayerId}, {"W", "opponent"}}));
    // Zero points are valid and give the rival a row in the table, which the checks below need.
    EXPECT_EQ(OtherPlayer::Data(rival.Call("AddLeaguePoints", {{"S", "0"}}))["S"], 0);
    std::optional<GetRankingsArgs> table;
    client.requestQueue.Add(QORVXRequests::GetLeagueList([&](const GetRankingsArgs& args) { table = args; },
                                                         std::nullopt, std::nullopt, false));
    ASSERT_TRUE(RunUntilReally([&] { return table && Idle(client); }, 20));
    ASSERT_TRUE(table->rankings);
    ASSERT_EQ(table->rankings->size(), 2u);
    // The table is ordered by league points, 300 before 0, and not by trophies.
    const Ranking& own = table->rankings->at(0);
    EXPECT_EQ(own.id, Configuration::PlayerId);
    EXPECT_EQ(own.score, 300);
    // The figures agree with the Elo formula from 1000 each with a factor of 32: an even win adds
    // 16. The rival then loses to a player with 1016, which he was expected to win with about
    // 0.477, and 1000 - 32 * 0.477 = 984.7 rounds to 985.
    EXPECT_EQ(own.trophies, 1016);
    const Ranking& other = table->rankings->at(1);
    EXPECT_EQ(other.id, rival.id);
    EXPECT_EQ(other.score, 0);
    // He rated the game after the player's own report, against the player's new rating.
    EXPECT_EQ(other.trophies, 985);

    // Reports that cannot count are refused with their reason and change nothing.
    struct Case {
        httplib::Params form;
        std::string error;
    };
    const std::vector<Case> refused{
        {{{"O", rival.id}, {"W", "player"}}, "408"},             // against oneself
        {{{"O", "g_nobody"}, {"W", "player"}}, "430"},           // an unknown opponent
        {{{"O", *Configuration::PlayerId}, {"W", "me"}}, "100"}, // no winner text of the game
        {{{"W", "player"}}, "102"},                              // no opponent
    };
    for (const Case& refusal : refused) {
        const auto answer = rival.Call("ReportEloResult", refusal.form);
        EXPECT_EQ(answer.value("Err", ""), refusal.error) << answer.dump();
    }
    // A bot is accepted as opponent although it is no registered player, but the rival's trophies
    // are still 985 below.
    EXPECT_TRUE(rival.Call("ReportEloResult", {{"O", "g_bot12"}, {"W", "player"}}).value("Ss", false));
    // Negative, not a number and too large: all three are refused before they reach the score.
    for (const char* points : {"-5", "many", "2000000"})
        EXPECT_EQ(rival.Call("AddLeaguePoints", {{"S", points}}).value("Err", ""), "100") << points;
    EXPECT_EQ(rival.Call("AddLeaguePoints", {{"S", "5"}, {"O", rival.id}}).value("Err", ""), "408");
    // Reads the table once more to show that neither the refused reports nor the game against the
    // bot moved rating or points.
    const auto after = OtherPlayer::Data(rival.Call("GetLeagueList", {}));
    ASSERT_EQ(after["Ll"].size(), 2u) << after.dump();
    EXPECT_EQ(after["Ll"][1]["Trp"], 985);
    EXPECT_EQ(after["Ll"][1]["S"], 0);
}

/// The same, with levelling on: searches go to the league calls.
class LeagueMatchmakingTest : public MatchmakingTest {
protected:
    // The base constructor has already set the server's settings; here just the node tree is
    // replaced.
    LeagueMatchmakingTest() {
        nodes = holdvane::FeatureSet() + R"(
            "store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "QORVX": {"dataContainerKey": "Local", "categories": ["open"], "isLevellingEnabled": true,
                      "leagues": [{"leagueName": "Bronze"}, {"leagueName": "Silver"}]})";
    }
};

// Both kinds of search use the category "duel", so the kind of call is what keeps them apart. The
// plain player waits first and would be the natural partner if the server mixed the two.
TEST_F(LeagueMatchmakingTest, LeagueSearchesMeetOnlyEachOther) {
    Client& client = StartGame();
    OtherPlayer plain(server->Port()), leagued(server->Port());
    EXPECT_EQ(OtherPlayer::Data(plain.Call("RandomSlot", {{"C", "duel"}}))["A"], 0);
    MatchmakingManager::DrawRandomOpponent("duel", std::nullopt);
    ASSERT_TRUE(RunSearchUntil([&] { return !answers.empty() && Idle(client); }));
    EXPECT_EQ(answers[0].state, ConnectionState::Wait);

    // The league call names its category in "LCN", where the plain call uses "C".
    const auto paired = OtherPlayer::Data(leagued.Call("LeagueRandomSlot", {{"LCN", "duel"}}));
    EXPECT_EQ(paired["A"], 1);
    EXPECT_EQ(paired["O"], *Configuration::PlayerId);
    ASSERT_TRUE(RunSearchUntil([&] { return answers.size() == 2 && Idle(client); }));
    EXPECT_EQ(answers[1].state, ConnectionState::Play);
    EXPECT_EQ(answers[1].opponentData().id, leagued.id);
    EXPECT_EQ(answers[1].roomId, paired["Room"].get<std::string>());
    // The plain searcher met nobody, so his forced call gets a bot.
    EXPECT_EQ(OtherPlayer::Data(plain.Call("RandomForceConnection", {{"C", "duel"}}))["A"], 2);
}

/// Bots made on the device, with the competitive settings that each test loads; no server.
class BotTest : public holdvane::StoreTest {
protected:
    // A tree for the first start; the tests that depend on the settings replace it through Load.
    BotTest() { nodes = Tree(R"("botFbAvatarProbability": 0.65)"); }
    // Reachability is on because a bot from the list needs the internet for its picture. Without
    // it the tests with a probability of 1 would get generated bots.
    void SetUp() override {
        RegisterAsyncTypes();
        holdvane::StoreTest::SetUp();
        engine::Engine::System<holdvane::platform::DesktopSocialSharing>().SimulateReachability(true);
    }
    void TearDown() override {
        MatchmakingManager::Reset();
        MultiplayerState::Reset();
        holdvane::StoreTest::TearDown();
        LevellingManager::Reset();
        Betting::Reset();
    }
    // The settings are pasted in as members of the "QORVX" object, after a comma. They must hold
    // at least one member and no comma at the end, and the closing brace is added here.
    static std::string Tree(std::string_view settings) {
        return holdvane::FeatureSet() + R"("store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "QORVX": {"dataContainerKey": "Local", )" +
               std::string(settings) + "}";
    }
    // Restarts the framework with other settings. The tree has to be set and the old configuration
    // dropped before the restart. It also makes the fixture's hooks the handler again, so a test
    // with its own handler sets it after this call.
    void Load(std::string_view settings) {
        nodes = Tree(settings);
        Betting::Reset();
        Restart();
        MatchmakingManager::MatchmakingHandler = &hooks;
    }
    /// The opponents of that many bot games.
    std::vector<PlayerData> Bots(int count) {
        for (int i = 0; i < count; ++i)
            MatchmakingManager::EstablishConnectionWithBot(nullptr);
        // Returns everything the hooks hold, including bots of earlier calls, so the tests clear
        // the list between their parts. A bot game is established within the call, so no frames
        // are needed.
        return hooks.established;
    }

    Hooks hooks;
};

TEST_F(BotTest, NamesAreAFirstNameOfTheTableAndACapitalLetter) {
    // The first, the last and one name in the middle pin down the table's order as well as its
    // content.
    const auto& names = NameGenerator::Names();
    EXPECT_EQ(names.front(), "Phyllis");
    EXPECT_EQ(names[40], "Lois");
    EXPECT_EQ(names.back(), "Georgia");
    std::set<char> letters;
    // With 2000 draws over 26 letters, a letter that can be drawn is practically certain to turn
    // up.
    for (int i = 0; i < 2000; ++i) {
        const std::string name = NameGenerator::GetName();
        ASSERT_GE(name.size(), 3u);
        // Cuts off the space and the letter: "Lois Q" has 6 characters, the first 4 are the name
        // and the space is at index 4. The length check above keeps these positions valid.
        const std::string first = name.substr(0, name.size() - 2);
        EXPECT_NE(std::find(names.begin(), names.end(), first), names.end()) << name;
        EXPECT_EQ(name[name.size() - 2], ' ') << name;
        letters.insert(name.back());
    }
    EXPECT_EQ(letters.size(), 26u);
    // The set is sorted, so 26 different letters from 'A' to 'Z' can be nothing but the whole
    // alphabet.
    EXPECT_EQ(*letters.begin(), 'A');
    EXPECT_EQ(*letters.rbegin(), 'Z');
}

TEST_F(BotTest, TheBotsIdNameAndLevelFollowTheSettings) {
    // No list bots: every id is "g_bot" and a number below 999, with a generated name.
    Load(R"("botFbAvatarProbability": 0)");
    for (const PlayerData& bot : Bots(200)) {
        ASSERT_THAT(*bot.id, StartsWith("g_bot"));
        // Skips the five characters of "g_bot", so "g_bot12" gives 12. The highest number allowed
        // is 998.
        const int number = std::stoi(bot.id->substr(5));
        EXPECT_TRUE(number >= 0 && number < 999) << *bot.id;
        EXPECT_TRUE(std::regex_match(*bot.name, std::regex("[A-Z][a-z]+ [A-Z]"))) << *bot.name;
        EXPECT_EQ(bot.level, 1);
    }

    // Only list bots, and the list is empty: the first entry's id, and a name from the table.
    hooks.established.clear();
    Load(R"("botFbAvatarProbability": 1)");
    for (const PlayerData& bot : Bots(20)) {
        EXPECT_EQ(bot.id, "g_fakebot&0");
        EXPECT_TRUE(std::regex_match(*bot.name, std::regex("[A-Z][a-z]+ [A-Z]"))) << *bot.name;
    }

    // A list bot takes its entry's name and clan.
    hooks.established.clear();
    // Assigned without a new Load, so the probability of 1 still applies and this single entry is
    // certain to be chosen. Its parts are separated by four semicolons; the fourth is the clan's
    // name and the fifth its badge.
    MultiplayerState::avatarsForBots = {BotAvatar::Parse("http://bots/", "Rusty;;;;M;;;;rusty.png;;;;Wreckers;;;;W")};
    const PlayerData listed = Bots(1).front();
    EXPECT_EQ(listed.id, "g_fakebot&0");
    EXPECT_EQ(listed.name, "Rusty");
    EXPECT_EQ(listed.clanName, "Wreckers");
    EXPECT_EQ(listed.clanBadge, "W");

    // With levelling, a beginner's bots range over levels 1 to 3, never below 1.
    hooks.established.clear();
    MultiplayerState::avatarsForBots.clear();
    // The list was emptied and the probability is 0, so these are all generated bots, and their
    // names now start with "Guest_" instead of coming from the table.
    Load(R"("isLevellingEnabled": true, "dontUseFakeBotNames": true, "botFbAvatarProbability": 0)");
    std::set<int> levels;
    for (const PlayerData& bot : Bots(300)) {
        levels.insert(*bot.level);
        EXPECT_THAT(*bot.name, StartsWith("Guest_"));
    }
    // Comparing the whole set checks both directions: no level outside 1 to 3 occurred, and each
    // of the three was drawn at least once in 300 games.
    EXPECT_EQ(levels, (std::set<int>{1, 2, 3}));
}

// A full category reads mode, level and version, joined by double underscores. Without a
// configured version the last part is missing, and with neither mode nor version the level stands
// alone.
TEST_F(BotTest, CategoriesCarryTheGameModeAndTheVersionAndOtherVersionsAreRefused) {
    Load(R"("botFbAvatarProbability": 0)");
    EXPECT_EQ(MatchmakingManager::CreateCategoryString("L", std::nullopt), "L");
    EXPECT_EQ(MatchmakingManager::CreateCategoryString("L", std::string("m")), "m__L");
    GameConnectionData sameVersion, otherVersion;
    sameVersion.category = "m__L";
    otherVersion.category = "m__L__3";
    EXPECT_TRUE(MatchmakingManager::CheckCompatibility(sameVersion));

    // Adds the version report to the shared hooks, since just this test needs it.
    struct IncompatibleHooks : Hooks {
        void OnIncompatibileVersions(const std::string& theirs, const std::optional<std::string>& ours) override {
            reported.emplace_back(theirs, ours.value_or("<none>"));
        }
        std::vector<std::pair<std::string, std::string>> reported;
    } versions;
    Load(R"("botFbAvatarProbability": 0, "gameVersion": "2")");
    // Has to follow Load, which has just made the fixture's hooks the handler.
    MatchmakingManager::MatchmakingHandler = &versions;
    // The mode's place stays empty but its separator is kept, so the level is the second part with
    // or without a mode.
    EXPECT_EQ(MatchmakingManager::CreateCategoryString("L", std::nullopt), "__L__2");
    EXPECT_EQ(MatchmakingManager::CreateCategoryString("L", std::string("m")), "m__L__2");
    // A category without a version part is accepted even though this game has version 2. The other
    // one carries version 3, so it is refused and reported once, with their version first.
    EXPECT_TRUE(MatchmakingManager::CheckCompatibility(sameVersion));
    EXPECT_FALSE(MatchmakingManager::CheckCompatibility(otherVersion));
    EXPECT_EQ(versions.reported, (std::vector<std::pair<std::string, std::string>>{{"3", "2"}}));

    // A bot game's category "mode__level__version" selects the level alone.
    auto game = std::make_shared<BaseClanConnectionData>();
    game->state = ConnectionState::Bot;
    game->category = "m__L__2";
    // Given an existing game, the manager keeps that very object as the current game. The other
    // bot tests pass a null pointer and leave it to the manager.
    MatchmakingManager::EstablishConnectionWithBot(game);
    EXPECT_EQ(MatchmakingManager::selectedCategory(), "L");
    EXPECT_EQ(MatchmakingManager::currentGame, game);
}

} // namespace
} // namespace QORVX
