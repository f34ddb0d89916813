/*
 * Runs an AsyncServer inside the test process and talks to it over its port as one or more game
 * clients, comparing the JSON or status that comes back. The fixture opens a new server before
 * each of its tests, and Player signs a client up on whichever server is open at that moment. Days
 * and weeks pass by moving the server's clock with an admin call, which also ends sessions, so the
 * period helpers sign the players in again. The last two tests stand outside the fixture: one
 * collects the server's log, the other loads settings files.
 */
#include "server_client.h"
#include "support/engine_test.h"

#include <fmt/format.h>

#include <fstream>
#include <random>
#include <set>
#include <thread>

namespace asyncserver::testing {
namespace {

constexpr std::int64_t day = 86400;
constexpr std::int64_t week = 7 * day;

/// A server on a free loopback port of this process.
class AsyncServerTest : public ::testing::Test {
protected:
    void SetUp() override { Open(""); }

    void Open(const std::string& database) {
        ServerOptions options;
        options.database = database;
        // With port 0 the system picks the port, so a client must take server->Port() after Open,
        // and a client made for an earlier server does not reach the next one.
        options.port = 0;
        options.settings = TestSettings();
        server = std::make_unique<AsyncServer>(std::move(options));
        std::string whyNot;
        // A fatal assertion leaves only this function. From SetUp that also skips the test's body,
        // but a test that calls Open itself would run on.
        ASSERT_TRUE(server->Open(&whyNot)) << whyNot;
        server->Start();
    }

    GameClient Player(const std::string& nickname = "Tester", const std::string& country = "de") {
        GameClient client(server->Port(), TestSettings());
        client.SignUp(nickname, country);
        return client;
    }

    /// Advances the server's clock to a minute past the next start of a period, and opens new sessions for the
    /// players, whose old ones that time ended, as their games do when told so.
    void Next(std::int64_t period, std::int64_t start, std::initializer_list<GameClient*> players) {
        // The list must not be empty: its first player also sends the admin calls.
        GameClient& admin = **players.begin();
        // Advancing by zero seconds changes nothing, but the answer tells the server's current
        // time.
        const std::int64_t now = admin.Admin("AdvanceClock", {{"seconds", "0"}})["Data"]["CurrentTime"];
        // With a day as the period, start 0 and now 90000, 3600 seconds of the day are gone: 86400
        // - 3600 + 60 = 82860 leads to 172860, a minute past the day that starts at 172800.
        admin.Admin("AdvanceClock", {{"seconds", std::to_string(period - (now - start) % period + 60)}});
        for (GameClient* player : players)
            player->StartSession();
    }
    // The Unix epoch fell on a Thursday, so an offset of four days makes weeks start on Monday at
    // midnight UTC. The application info test counts its weeks from the same offset.
    void NextWeek(std::initializer_list<GameClient*> players) { Next(week, 4 * day, players); }
    void NextDay(std::initializer_list<GameClient*> players) { Next(day, 0, players); }

    /// Two players meet in a room of two and report that `first` won by `score` points to 1.
    void PlayRoom(GameClient& first, GameClient& second, double score) {
        // Both players must send the same fields to be put together. A room of two is full after
        // the second call, so a later PlayRoom gets a new one.
        const Fields room = {{"R_max", "2"}, {"EC", "match"}};
        const std::string id = first.Call("FillUpRoom", room)["Data"]["R"];
        ASSERT_EQ(second.Call("FillUpRoom", room)["Data"]["R"], id);
        // The report has one entry per player, parted by semicolons, each with the player, his
        // place and his score. A score of 30 gives "first,1,30;second,2,1" with the players' ids.
        const Fields report = {
            {"Rid", id}, {"rr", fmt::format("{},1,{};{},2,1", first.player, score, second.player)}, {"EC", "match"}};
        ASSERT_EQ(first.Call("ReportRoomScore", report)["Ss"], true);
    }

    std::unique_ptr<AsyncServer> server;
};

// Each case spoils one thing in an otherwise ordinary call, so the code in the answer shows which
// check refused it.
TEST_F(AsyncServerTest, EnvelopeRefusesWhatIsNotSignedForAKnownSessionAndPlayer) {
    GameClient client = Player();
    const std::string good = client.LastStamp();
    struct Case {
        const char* what;
        std::string call;
        Fields fields;
        const char* code;
    };
    const Case cases[] = {
        {"no such call", "MakeMeRich", {}, "100"},
        {"a wrong signature", "SetStatus", {{"Us", "active"}, {"auth", std::string(32, '0')}}, "101"},
        {"another application", "SetStatus", {{"Us", "active"}, {"Ap", "8"}}, "101"},
        {"no session", "SetStatus", {{"Us", "active"}, {"sessid", ""}}, "105"},
        {"a made-up session", "SetStatus", {{"Us", "active"}, {"sessid", "0123"}}, "105"},
        {"no player", "SetStatus", {{"Us", "active"}, {"P", ""}}, "102"},
        {"an unknown player", "SetStatus", {{"Us", "active"}, {"P", "g_nobody"}}, "300"},
        {"a status of no name", "SetStatus", {{"Us", "sleepy"}}, "100"},
        {"a session start signed with the application code",
         "StartSession",
         {{"auth", Md5("a:7:" + good + ":test-application-code")}},
         "101"},
    };
    for (const Case& c : cases) {
        // The whole answer is compared, so a refusal may carry no field besides Ss and Err.
        const Json answer = client.Call(c.call, c.fields);
        EXPECT_EQ(answer, Json::parse(fmt::format(R"({{"Ss":false,"Err":"{}"}})", c.code))) << c.what;
    }
    // These three compare the raw text, which also fixes the order of the members and the lack of
    // spaces. A body with `r` twice gets 100, while one with nothing but `auth` gets 102.
    EXPECT_EQ(client.Post("SetStatus", {{"Us", "playing"}, {"C", "open"}}), R"({"Ss":true,"Data":null})");
    EXPECT_EQ(client.PostRaw("/api/SetStatus", "r=abc&r=abd&auth=x"), R"({"Ss":false,"Err":"100"})");
    EXPECT_EQ(client.PostRaw("/api/SetStatus", "auth=x"), R"({"Ss":false,"Err":"102"})");
}

TEST_F(AsyncServerTest, SessionsEndWithTheServersClockAndBansHold) {
    GameClient client = Player();
    // One second past the lifetime is enough to end the session, with no real waiting.
    client.Admin("AdvanceClock", {{"seconds", std::to_string(TestSettings().sessionLifetime + 1)}});
    EXPECT_EQ(client.Call("SetStatus", {{"Us", "active"}})["Err"], "105");
    client.StartSession();
    EXPECT_EQ(client.Call("SetStatus", {{"Us", "active"}})["Ss"], true);

    // The session was renewed just above, so 340 comes from the ban and not from an expired
    // session, which would give 105.
    client.Admin("Ban", {{"P", client.player}});
    EXPECT_EQ(client.Call("SetStatus", {{"Us", "offline"}})["Err"], "340");
}

TEST_F(AsyncServerTest, ForcedErrorsAndDelaysApplyToTheNextCallsOnly) {
    GameClient client = Player();
    // A count of 2 spoils exactly the next two calls; the third is answered normally again.
    client.Admin("ForceError", {{"code", "998"}, {"count", "2"}});
    EXPECT_EQ(client.Call("GetApplicationInfo")["Err"], "998");
    EXPECT_EQ(client.Call("GetApplicationInfo")["Err"], "998");
    EXPECT_EQ(client.Call("GetApplicationInfo")["Ss"], true);

    client.Admin("Delay", {{"seconds", "0.3"}});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.Call("GetApplicationInfo")["Ss"], true);
    // Only a lower bound is checked, in real time, since a busy machine may take longer than the
    // delay.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

TEST_F(AsyncServerTest, ACallSentAgainIsAnsweredAsAtFirstAndAppliedOnce) {
    GameClient client = Player();
    // A second client with the same session, player and key stands in for the retry, because the
    // first one is busy on its own thread.
    GameClient copy(server->Port(), TestSettings());
    copy.session = client.session;
    copy.player = client.player;
    copy.key = client.key;
    // The first copy is slow, so that the client's second attempt arrives while it is still on its way.
    client.Admin("Delay", {{"seconds", "0.5"}});
    const Fields add = {{"S", "5"}, {"C", "additive_open"}};
    std::string first, second;
    std::thread slow([&] { first = client.Post("ReportAdditiveHighscore", add, "00112233445566aa"); });
    // The 100 ms let the first call reach the server and are well below its delay of 500 ms, so
    // the two overlap.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    second = copy.Post("ReportAdditiveHighscore", add, "00112233445566aa");
    slow.join();
    EXPECT_EQ(first, second);
    // A third sending, after both are answered, shows that the answer is kept and not merely
    // shared between calls in progress.
    EXPECT_EQ(copy.Post("ReportAdditiveHighscore", add, "00112233445566aa"), first);
    // The same stamp on another call is no re-send.
    EXPECT_EQ(copy.Call("GetHighscores", {{"C", "additive_open"}}, "00112233445566aa")["Err"], "100");

    const Json table = client.Call("GetHighscores", {{"C", "additive_open"}, {"T", "x10"}});
    ASSERT_EQ(table["Data"]["Hs"].size(), 1u);
    // Three sendings of 5 points would add up to 15 if each were applied; 5 means that one was.
    EXPECT_EQ(table["Data"]["Hs"][0]["S"], 5);
}

TEST_F(AsyncServerTest, RoomsFillUpCloseAndScoreOnce) {
    GameClient a = Player("A"), b = Player("B"), c = Player("C");
    // All three players send these fields at first, so only the room's size decides who is put
    // where.
    const Fields room = {{"R_max", "2"}, {"C", "DeathMatch1"}, {"EC", "match"}};
    const Json first = a.Call("FillUpRoom", room)["Data"];
    EXPECT_EQ(first["A"], "waiting");
    EXPECT_EQ(first["RPA"], 1);
    EXPECT_EQ(first["RO"], a.player);
    EXPECT_EQ(first["R_max"], 2);
    const Json full = b.Call("FillUpRoom", room)["Data"];
    EXPECT_EQ(full["R"], first["R"]);
    EXPECT_EQ(full["A"], "playing");
    EXPECT_EQ(full["RPN"], Json::array({a.player, b.player}));
    EXPECT_NE(c.Call("FillUpRoom", room)["Data"]["R"], first["R"]) << "a full room takes nobody";
    // Asking for another size never leads into the room of two.
    EXPECT_NE(c.Call("FillUpRoom", {{"R_max", "4"}, {"EC", "match"}})["Data"]["R"], first["R"]);
    EXPECT_EQ(c.Call("FillUpRoom", {{"R_max", "0"}})["Err"], "600");

    const std::string id = first["R"];
    // The entry "2,4,5" must be read as place 2 with score 4.5, although the comma also parts the
    // fields. The bot and the dashes for c are there to show that neither gets a row in the
    // league.
    const Fields report = {{"Rid", id},
                           // b's score is written with a decimal comma, as a device may write it.
                           {"rr", fmt::format("{},1,12;{},2,4,5;g_bot7,3,9;{},-,-", a.player, b.player, c.player)}};
    EXPECT_EQ(c.Call("ReportRoomScore", report)["Err"], "100") << "not a member of the room";
    EXPECT_EQ(a.Call("ReportRoomScore", report)["Ss"], true);
    // The same player's second report is an error, but the other member's first one is accepted
    // below without counting the scores again.
    EXPECT_EQ(a.Call("ReportRoomScore", report)["Err"], "610");
    EXPECT_EQ(b.Call("ReportRoomScore", report)["Ss"], true);
    EXPECT_EQ(b.Call("ReportRoomScore", {{"Rid", "room-none"}, {"rr", ""}})["Err"], "100");

    const Json table = a.Call("GetLeagueList", {})["Data"];
    // Two rows for four entries: a and b.
    ASSERT_EQ(table["Ll"].size(), 2u);
    EXPECT_EQ(table["Ll"][0]["Id"], a.player);
    EXPECT_EQ(table["Ll"][0]["S"], 12) << "scored once, though both reported";
    EXPECT_EQ(table["Ll"][1]["S"], 4.5);
    EXPECT_EQ(table["HP"]["Rk"], 1);

    // A player who left early still has his place in the table, with nothing taken off.
    const std::string own = c.Call("FillUpRoom", room)["Data"]["R"];
    // The score of -100000 must come out as 0 in the table, not as a negative total.
    ASSERT_EQ(c.Call("ReportRoomScore", {{"Rid", own}, {"rr", fmt::format("{},1,-100000", c.player)}})["Ss"], true);
    const Json left = c.Call("GetLeagueList", {})["Data"];
    EXPECT_EQ(left["HP"]["S"], 0);
    EXPECT_EQ(left["HP"]["Id"], c.player);
}

// In the answers LC is the player's league of the current week and Lwr his result of the last one.
// LC is missing until a league is set, which is how the game knows that it has to choose.
TEST_F(AsyncServerTest, AWeeksEndRanksTheLeagueAndTheGameMovesItsPlayers) {
    GameClient a = Player("A"), b = Player("B"), late = Player("Late");
    for (GameClient* p : {&a, &b, &late}) {
        EXPECT_FALSE(p->Call("ManageLeagueLevel")["Data"].contains("LC")) << "the game chooses the first league";
        EXPECT_EQ(p->Call("ManageLeagueLevel", {{"Lvl", "0"}})["Data"]["LC"]["CL"], 0);
    }
    PlayRoom(a, b, 30);
    // Without Lvl the call only reads, so it can be used to look at the state between the steps.
    const Json during = a.Call("ManageLeagueLevel")["Data"];
    EXPECT_EQ(during["LC"]["Rk"], 1);
    EXPECT_EQ(during["LC"]["S"], 30);
    EXPECT_EQ(b.Call("ManageLeagueLevel")["Data"]["LC"]["Rk"], 2);

    NextWeek({&a, &b, &late});
    const Json after = a.Call("ManageLeagueLevel")["Data"];
    // The new week starts without a league, and a's first place with 30 points has moved from LC
    // to Lwr.
    EXPECT_FALSE(after.contains("LC"));
    EXPECT_EQ(after["Lwr"]["CL"], 0);
    EXPECT_EQ(after["Lwr"]["Rk"], 1);
    EXPECT_EQ(after["Lwr"]["S"], 30);
    // The clock stands about a minute into the week, so nearly seven days are left.
    EXPECT_GT(after["EndOfTime"].get<int>(), 6 * day);
    EXPECT_EQ(b.Call("ManageLeagueLevel")["Data"]["Lwr"]["Rk"], 2);
    // The game works out the promotion from last week's result and asks for that league.
    EXPECT_EQ(a.Call("ManageLeagueLevel", {{"Lvl", "1"}})["Data"]["LC"]["CL"], 1);
    EXPECT_EQ(a.Call("SetPlayerData", {{"Nnam", "A"}})["Data"]["CL"], 1);
    EXPECT_EQ(a.Call("ManageLeagueLevel", {{"Lvl", "0"}})["Data"]["LC"]["CL"], 1) << "a week's league stays";
    // A league number that is too high is not refused but lowered to the highest, here 2.
    EXPECT_EQ(late.Call("ManageLeagueLevel", {{"Lvl", "99"}})["Data"]["LC"]["CL"], 2) << "past the last league";

    // A player who scores before his game asked for a league goes where the server's ranges put him.
    PlayRoom(b, late, 3);
    // This week b has asked only without a Lvl, so the league found here was set by the server
    // when his score came in.
    EXPECT_EQ(b.Call("ManageLeagueLevel")["Data"]["LC"]["CL"], 0);
}

/// The reward's text as the client rewrites it after parsing, and the two signatures of a reward check.
std::string ClientsRewrite(const Json& value) {
    // dump without arguments writes compact JSON with no spaces. The signature covers these exact
    // bytes, so any other layout would give another hash.
    return value.dump();
}

TEST_F(AsyncServerTest, LeagueRewardsAreSignedConfirmedOnceAndRefusedWhenForgedOrReplayed) {
    GameClient a = Player("A"), b = Player("B");
    // Both choose league 1, so they compete in one group, and its reward is the 250 and 3 coins
    // checked below.
    a.Call("ManageLeagueLevel", {{"Lvl", "1"}});
    b.Call("ManageLeagueLevel", {{"Lvl", "1"}});
    PlayRoom(a, b, 20);
    EXPECT_EQ(a.Call("CheckReward")["Data"], Json::object()) << "nothing before the week's end";
    NextWeek({&a, &b});

    EXPECT_EQ(b.Call("CheckReward")["Data"], Json::object()) << "only the group's best place earns the reward";
    const Json check = a.Call("CheckReward")["Data"];
    // The stamp of the check serves later as the reward's id. It must be read before a's next
    // call, which replaces the last stamp.
    const std::string stamp = a.LastStamp();
    ASSERT_TRUE(check.contains("Rwd"));
    ASSERT_EQ(check["Rwd"].size(), 1u);
    // The server chooses the reward's name, so the test takes the only key there is and looks up
    // RwdI with it.
    const std::string name = check["Rwd"].begin().key();
    EXPECT_EQ(check["Rwd"][name], Json::parse(R"({"COINS":250,"COINS2":3})"));
    EXPECT_EQ(check["RwdI"][name]["Rk"], 1);
    EXPECT_EQ(check["RwdI"][name]["CL"], 1);
    EXPECT_EQ(check["RwdI"][name]["Scp"], "league");
    const ServerSettings s = TestSettings();
    // The hash joins the reward's text, the application code, the reward code and the check's
    // stamp, in this order.
    EXPECT_EQ(check["RwdC"], Md5(ClientsRewrite(check["Rwd"]) + s.applicationCode + s.rewardCode + stamp));

    EXPECT_EQ(a.Call("AuthReward", {{"RI", "ffffffffffffffff"}})["Err"], "200") << "a check that never was";
    // The stamp is genuine, but it belongs to a's check, so the server has to tie each check to
    // its player. This refusal must not use the reward up, as a confirms it next.
    EXPECT_EQ(b.Call("AuthReward", {{"RI", stamp}})["Err"], "200") << "another player's check";
    const Json confirmed = a.Call("AuthReward", {{"RI", stamp}})["Data"];
    // The confirmation is bound to two calls: the check's stamp comes first, and the stamp of this
    // AuthReward call stands between the two codes.
    EXPECT_EQ(confirmed["C"], Md5(stamp + s.applicationCode + a.LastStamp() + s.rewardCode));
    EXPECT_EQ(a.Call("AuthReward", {{"RI", stamp}})["Err"], "200") << "confirmed already";
    EXPECT_EQ(a.Call("CheckReward")["Data"], Json::object()) << "a reward is paid once";
}

TEST_F(AsyncServerTest, AReportsRanksAreThoseOfTheTableAlsoWithEqualScoresNewCountriesAndAFill) {
    // Players with an even index start in "de" and those with an odd one in "fr".
    std::vector<GameClient> players;
    for (int i = 0; i < 6; ++i)
        players.push_back(Player(fmt::format("P{}", i), i % 2 ? "fr" : "de"));
    // The table's own ranks, of the world and of the player's country, read apart from the report.
    const auto TableRanks = [&](GameClient& player, const std::string& country) {
        // With F and T both 0 the table is cut down to the player's own row, and HP holds his rank
        // in it.
        const auto Own = [&](const Fields& fields) {
            return player.Call("GetHighscores", fields)["Data"]["HP"]["Rk"].get<std::int64_t>();
        };
        return std::pair(Own({{"C", "speed"}, {"F", "0"}, {"T", "0"}}),
                         Own({{"C", "speed"}, {"F", "0"}, {"T", "0"}, {"Co", country}}));
    };
    // The order matters, as each report is compared with the table that the ones before it left.
    // Among them are ties at 10, a result below the player's best (1 reports 9 after 10), and two
    // changes of country, one of them with an unchanged score of 30.
    const struct {
        int player;
        const char* score;
        const char* country;
    } reports[] = {{0, "10", nullptr}, {1, "10", nullptr}, {2, "30", nullptr}, {3, "5", nullptr},
                   {0, "40", nullptr}, {4, "10", nullptr}, {5, "10", "de"},    {3, "50", nullptr},
                   {1, "9", nullptr},  {5, "60", nullptr}, {2, "30", "fr"},    {4, "70", nullptr}};
    // Mirrors the country that the server has for each player, starting with those from the
    // sign-up.
    std::string countries[6] = {"de", "fr", "de", "fr", "de", "fr"};
    for (const auto& report : reports) {
        GameClient& player = players[report.player];
        if (report.country) {
            // The country changes before the report, so the report's local rank must already be
            // that of the new country.
            ASSERT_EQ(player.Call("SetPlayerData", {{"Co", report.country}})["Ss"], true);
            countries[report.player] = report.country;
        }
        const Json ranks = player.Call("ReportHighscore", {{"C", "speed"}, {"S", report.score}})["Data"]["HC"];
        // The table is read after the report, so both ranks describe the state with the new score
        // in it.
        const auto [world, local] = TableRanks(player, countries[report.player]);
        EXPECT_EQ(ranks["G"]["is"], world) << report.player << " " << report.score;
        EXPECT_EQ(ranks["Co"]["is"], local) << report.player << " " << report.score;
    }
    // Players that the admin makes up rank among them at once.
    players[0].Admin("Fill", {{"count", "50"}, {"seed", "2"}, {"scores", "speed"}});
    // Player 3 has 50 already, so reporting 1 changes nothing. That gives his rank among the new
    // players, with `was` equal to `is`.
    const Json after = players[3].Call("ReportHighscore", {{"C", "speed"}, {"S", "1"}})["Data"]["HC"];
    EXPECT_EQ(after["G"]["is"], TableRanks(players[3], countries[3]).first);
    EXPECT_EQ(after["G"]["was"], after["G"]["is"]);
}

TEST_F(AsyncServerTest, TheDailyChallengeHasALevelADayAndRanksItsRuns) {
    GameClient a = Player("A", "de"), b = Player("B", "fr");
    const std::string today = a.Call("GetApplicationInfo")["Data"]["Config"]["WeekModeDaily"];
    const auto& levels = TestSettings().dailyLevels;
    ASSERT_NE(std::find(levels.begin(), levels.end(), today), levels.end());
    // This level is wrong for today and must also be tomorrow's, as the check after NextDay
    // expects. That fits two levels that take turns.
    const std::string other = today == levels[0] ? levels[1] : levels[0];

    EXPECT_EQ(a.Call("ReportHighscore", {{"S", "40.5"}, {"C", other}})["Err"], "420") << "not today's level";
    const Json first = a.Call("ReportHighscore", {{"S", "40.5"}, {"ST", "40,5"}, {"C", today}})["Data"];
    // A player with no earlier result on the level gets -1 for `was`.
    EXPECT_EQ(first["HC"]["G"], Json::parse(R"({"is":1,"was":-1})"));
    const Json second = b.Call("ReportHighscore", {{"S", "50"}, {"C", today}})["Data"];
    EXPECT_EQ(second["HC"]["G"]["is"], 1);
    EXPECT_EQ(second["HC"]["Co"]["is"], 1) << "alone in his country";
    // His 40.5 stays behind b's 50, so he is second, and the 10 does not replace it.
    EXPECT_EQ(a.Call("ReportHighscore", {{"S", "10"}, {"C", today}})["Data"]["HC"]["G"]["is"], 2)
        << "a worse run keeps the best";
    const Json rank = a.Call("GetChallenges", {{"F", "0"}, {"T", "0"}, {"C", today}, {"CCFX", "1"}})["Data"];
    EXPECT_EQ(rank["HP"]["Rk"], 2);
    EXPECT_EQ(rank["HP"]["S"], 40.5);
    EXPECT_EQ(rank["Hs"].size(), 1u);
    // Limited to "de" the same run ranks first, because b plays for "fr".
    EXPECT_EQ(a.Call("GetChallenges", {{"F", "0"}, {"T", "0"}, {"C", today}, {"Co", "de"}})["Data"]["HP"]["Rk"], 1);

    NextDay({&a, &b});
    EXPECT_EQ(a.Call("GetApplicationInfo")["Data"]["Config"]["WeekModeDaily"], other);
    const Json rewards = a.Call("CheckReward")["Data"];
    ASSERT_EQ(rewards["RwdI"].size(), 2u);
    // The rewards' names are the server's own, so the places are collected by scope instead: a was
    // first in his country and second in the world.
    std::map<std::string, int> ranks;
    for (const auto& [name, info] : rewards["RwdI"].items())
        ranks[info["Scp"]] = info["Rk"];
    EXPECT_EQ(ranks, (std::map<std::string, int>{{"country", 1}, {"global", 2}}));
    EXPECT_FALSE(a.Call("GetChallenges", {{"F", "0"}, {"T", "0"}, {"C", today}})["Data"].contains("HP"))
        << "yesterday's runs do not count on the level's next day";
}

TEST_F(AsyncServerTest, PlayersWithEqualScoresEachFindTheirOwnRowAtTheirRank) {
    GameClient a = Player("A"), b = Player("B");
    for (GameClient* p : {&a, &b})
        p->Call("ReportHighscore", {{"S", "10"}, {"C", "open"}});
    // A set drops duplicates, so if both players were given rank 1 it would hold one element and
    // the last check would fail.
    std::set<int> ranks;
    for (GameClient* p : {&a, &b}) {
        const Json around = p->Call("GetHighscores", {{"C", "open"}, {"F", "0"}, {"T", "0"}})["Data"];
        ASSERT_EQ(around["Hs"].size(), 1u);
        EXPECT_EQ(around["Hs"][0]["Id"], p->player);
        // The rank in HP and the one in the row must agree, also where the score alone does not
        // settle the order.
        EXPECT_EQ(around["HP"]["Rk"], around["Hs"][0]["Rk"]);
        ranks.insert(around["HP"]["Rk"].get<int>());
    }
    EXPECT_EQ(ranks, (std::set<int>{1, 2}));
}

TEST_F(AsyncServerTest, TheApplicationInfoGivesTheClocksAndLeagues) {
    GameClient client = Player();
    const Json config = client.Call("GetApplicationInfo")["Data"]["Config"];
    // The time comes from the same answer as the values below, so no second can pass between them.
    const std::int64_t now = config["CurrentTime"];
    EXPECT_EQ(config["Leagues"], "5,10");
    EXPECT_EQ(config["EndOfTimeDaily"], day - now % day);
    // At ten days after the epoch, six days of the week are gone, which leaves 86400 seconds in
    // week 0. At eleven days week 1 begins with the full 604800.
    EXPECT_EQ(config["EndOfTime"], week - (now - 4 * day) % week);
    EXPECT_EQ(config["WE"], (now - 4 * day) / week);
    EXPECT_EQ(config["LeagueRwds"], Json::parse(R"([{"COINS":100},{"COINS":250,"COINS2":3}])"));
}

TEST_F(AsyncServerTest, HostileGarbageIsAnsweredWithAnErrorAndHarmsNothing) {
    GameClient client = Player();
    client.Call("ReportHighscore", {{"S", "7"}, {"C", "open"}});
    // The fixed seed gives the same bodies on every run, so the index printed with a failure is
    // enough to repeat it.
    std::mt19937 random(46);
    for (int i = 0; i < 200; ++i) {
        std::string body(random() % 300, '\0');
        for (char& c : body)
            c = static_cast<char>(random() % 256);
        // Every third body begins with readable fields and a real player, so that more than the
        // first parsing step meets bad values. As 3 and 5 share no factor, each of the five calls
        // gets both kinds of body.
        if (i % 3 == 0)
            body = fmt::format("r={}&auth=%zz&P={}&S=1e999&Rid=&rr=;;,,,;%", i, client.player) + body;
        const char* calls[] = {"ReportHighscore", "FillUpRoom", "ReportRoomScore", "AuthReward", "StartSession"};
        // The last argument turns exceptions off: text that is not JSON gives a discarded value,
        // which the next line reports with its index.
        const Json answer = Json::parse(client.PostRaw(fmt::format("/api/{}", calls[i % 5]), body), nullptr, false);
        ASSERT_FALSE(answer.is_discarded()) << i;
        EXPECT_EQ(answer["Ss"], false) << i;
    }
    // These go through Call like ordinary reports, so it is the score that is no finite number, or
    // the missing C, that must be refused.
    for (const Fields& bad :
         {Fields{{"S", "nan"}, {"C", "open"}}, Fields{{"S", "1e999"}, {"C", "open"}}, Fields{{"S", "5"}}}) {
        EXPECT_EQ(client.Call("ReportHighscore", bad)["Ss"], false);
    }
    // PostRaw gives "HTTP" and the status instead of a body when the server refuses the request
    // itself, here for 100 KiB of data.
    EXPECT_EQ(client.PostRaw("/api/ReportHighscore", std::string(100 * 1024, 'a')), "HTTP 413");
    EXPECT_EQ(client.PostRaw("/api/" + std::string(100, 'A'), "r=1"), "HTTP 404");
    EXPECT_EQ(client.Call("ReportRoomScore", {{"Rid", "x"}, {"rr", "a,b"}})["Err"], "100");
    // F and T sit at the ends of the 64-bit range, where adding even 1 to F would overflow. The
    // call is still valid and must succeed.
    EXPECT_EQ(client.Call("GetHighscores",
                          {{"C", "open"}, {"F", "9223372036854775807"}, {"T", "-9223372036854775807"}})["Ss"],
              true);

    // The one score from the start is still alone in the table, so none of the bad calls left a
    // row or changed it.
    const Json table = client.Call("GetHighscores", {{"C", "open"}})["Data"];
    ASSERT_EQ(table["Hs"].size(), 1u);
    EXPECT_EQ(table["Hs"][0]["S"], 7);
    EXPECT_EQ(table["Tot"], 1);
}

TEST_F(AsyncServerTest, APathLongerThanAnyRouteIsRefusedBeforeItIsMatched) {
    GameClient client = Player();
    // Matching such a path against the routes took the answering thread megabytes of stack, which it then kept.
    std::string longPath = "/";
    // 1200 rounds of three characters make a path of more than 3600. It ends in the name of a file
    // that is served, so the length alone has to cause the refusal.
    for (int i = 0; i < 1200; ++i)
        longPath += "../";
    EXPECT_EQ(client.PostRaw(longPath + "multibotsnicks/nicks.txt", ""), "HTTP 414");
    // The test above sends 100 letters in the same place and gets 404, so the limit lies above
    // that length and below this one.
    EXPECT_EQ(client.PostRaw("/api/" + std::string(2000, 'A'), "r=1"), "HTTP 414");
    // The bots' names are still found below the folders that the game puts before them.
    for (const char* path : {"/multibotsnicks/nicks.txt", "/content/multibotsnicks/nicks.txt"})
        EXPECT_NE(client.PostRaw(path, "").find(";;;;"), std::string::npos) << path;
    EXPECT_EQ(client.PostRaw("/content/x/../multibotsnicks/nick.txt", ""), "HTTP 404");
}

TEST_F(AsyncServerTest, ARestartedServerKeepsPlayersLeaguesScoresAndItsClock) {
    engine::TemporaryFolder folder;
    const std::string file = (folder.Path() / "async.db").string();
    // Replaces the server from SetUp with one on a file. The players must sign up after this, as
    // they would otherwise belong to the replaced one.
    Open(file);
    GameClient a = Player("A"), b = Player("B");
    // A week's league starts afresh when the week ends, an hour from now at its last: so the test plays from the start
    // of a week, whatever the day.
    NextWeek({&a, &b});
    a.Call("ManageLeagueLevel", {{"Lvl", "0"}});
    PlayRoom(a, b, 9);
    a.Call("ReportHighscore", {{"S", "3"}, {"C", "open"}});
    // Moves the server's clock further from real time, so a restart that forgot the shift would be
    // seen below.
    a.Admin("AdvanceClock", {{"seconds", "3600"}});
    const std::int64_t before = a.Call("GetApplicationInfo")["Data"]["Config"]["CurrentTime"];
    // The old server is gone before the file is opened again, so the new one knows only what the
    // file holds.
    server.reset();

    Open(file);
    // A new client is needed for the new port. It takes over the session and key without signing
    // in, so the calls below also show that sessions outlast the restart.
    GameClient again(server->Port(), TestSettings());
    again.session = a.session;
    again.player = a.player;
    again.key = a.key;
    const std::int64_t after = again.Call("GetApplicationInfo")["Data"]["Config"]["CurrentTime"];
    EXPECT_GE(after, before);
    // The clock may run on by the real time that the restart took, but by less than a minute.
    EXPECT_LT(after, before + 60);
    EXPECT_EQ(again.Call("ManageLeagueLevel")["Data"]["LC"]["S"], 9);
    EXPECT_EQ(again.Call("GetHighscores", {{"C", "open"}})["Data"]["HP"]["S"], 3);
}

TEST(AsyncServerLog, NoLineHoldsASecretASessionOrASignature) {
    // The log callback refers to the lines and their mutex, so both are declared before the server
    // and outlive it.
    std::vector<std::string> lines;
    std::mutex linesLock;
    ServerOptions options;
    options.port = 0;
    options.settings = TestSettings();
    options.log = [&](std::string_view line) {
        std::lock_guard guard(linesLock);
        lines.emplace_back(line);
    };
    AsyncServer server(std::move(options));
    ASSERT_TRUE(server.Open());
    server.Start();
    GameClient client(server.Port(), TestSettings());
    client.SignUp();
    // The calls from here on cover different paths that might log something: an unknown call, a
    // made-up reward id, a forced error and a jump of more than a week.
    client.Call("NoSuchCall");
    client.Call("AuthReward", {{"RI", "0011223344556677"}});
    client.Admin("ForceError", {{"code", "999"}});
    client.Call("SetStatus", {{"Us", "active"}});
    client.Admin("AdvanceClock", {{"seconds", std::to_string(8 * day)}});
    // Stopping first lets the lines be complete before they are searched.
    server.Stop();

    const ServerSettings s = TestSettings();
    std::lock_guard guard(linesLock);
    // With an empty log the loop below would pass without checking anything.
    EXPECT_GE(lines.size(), 5u);
    for (const std::string& line : lines)
        for (const std::string& secret : {s.applicationCode, s.sessionSalt, s.rewardCode, client.session,
                                          Md5(fmt::format("a:7:{}:{}", client.LastStamp(), s.applicationCode))})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST(AsyncServerSettings, TheSharedFileHasEverySecretAndABrokenOneIsNamed) {
    // The baked copy, beside this program's folder, is the one that the game reads.
    const auto baked = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "content";
    // The path is worked out from the running program's own location, so the test does not depend
    // on the working directory.
    const ServerSettings shared = ServerSettings::Load((baked / "Core" / "async_server.json").string());
    EXPECT_EQ(shared.sessionSalt.size(), 34u);
    EXPECT_TRUE(shared.sessionSalt.starts_with("a:") && shared.sessionSalt.ends_with(":"));
    EXPECT_EQ(shared.rewardCode.size(), 14u);
    EXPECT_FALSE(shared.applicationCode.empty());
    EXPECT_FALSE(shared.dailyLevels.empty());

    engine::TemporaryFolder folder;
    const auto broken = folder.Write("broken.json", R"({"applicationId": "1", "applicationCode": "x",
                                                         "sessionSalt": ""})");
    try {
        ServerSettings::Load(broken.string());
        // FAIL records the failure and returns rather than throwing, so the handler below cannot
        // swallow it.
        FAIL() << "an empty salt was taken";
    } catch (const std::runtime_error& error) {
        // The message has to name both the file and the setting, so that whoever edits the file
        // can find the mistake.
        EXPECT_THAT(error.what(), ::testing::HasSubstr(broken.string()));
        EXPECT_THAT(error.what(), ::testing::HasSubstr("sessionSalt"));
    }
}

} // namespace
} // namespace asyncserver::testing
