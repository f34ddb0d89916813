#include "server_client.h"
#include "support/engine_test.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <ctime>
#include <filesystem>

#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>

namespace asyncserver::testing {
namespace {

/// A server on a free loopback port with its database in a file, and a stranger who knows what every player sees
/// of another: his id in the rankings and the messages, and the session salt that ships with the game.
class AsyncServerAttackTest : public ::testing::Test {
protected:
    void SetUp() override { Open(); }

    void Open(std::int64_t keptAnswers = 20000, std::int64_t largestDatabase = 0) {
        ServerOptions options;
        options.largestDatabase = largestDatabase;
        options.keptAnswers = keptAnswers;
        Open(std::move(options));
    }

    /// Opens the server with these bounds, on a free port, its database in the test's folder and its log kept.
    void Open(ServerOptions options) {
        options.log = [this](std::string_view line) {
            std::lock_guard guard(logged);
            log.emplace_back(line);
        };
        options.database = (folder.Path() / "server.db").string();
        options.port = 0;
        options.settings = TestSettings();
        server.reset();
        server = std::make_unique<AsyncServer>(std::move(options));
        std::string whyNot;
        ASSERT_TRUE(server->Open(&whyNot)) << whyNot;
        server->Start();
    }

    GameClient Player(const std::string& nickname) {
        GameClient client(server->Port(), TestSettings());
        client.SignUp(nickname);
        return client;
    }

    /// A count read from the server's database file beside the running server.
    std::int64_t Count(const std::string& sql) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2((folder.Path() / "server.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        const std::int64_t count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return count;
    }

    /// Lines of the log that hold `part`.
    int Logged(std::string_view part) {
        std::lock_guard guard(logged);
        return static_cast<int>(std::ranges::count_if(
            log, [part](const std::string& line) { return line.find(part) != std::string::npos; }));
    }

    engine::TemporaryFolder folder;
    std::mutex logged;
    std::vector<std::string> log;
    std::unique_ptr<AsyncServer> server;
};

TEST_F(AsyncServerAttackTest, AStrangerWhoNamesAnotherPlayersIdActsForNobody) {
    GameClient victim = Player("Victim");
    GameClient friendly = Player("Friend");
    ASSERT_EQ(friendly.Admin("Befriend", {{"P", friendly.player}, {"F", victim.player}})["Ss"], true);
    ASSERT_EQ(friendly.Call("SendMessage", {{"To", victim.player}, {"M", R"({"type":"gift","coins":500})"}})["Ss"],
              true);

    // The stranger has a session of his own and the victim's id, but not the key that the victim's game holds.
    GameClient stranger(server->Port(), TestSettings());
    stranger.StartSession();
    stranger.player = victim.player;
    const struct {
        const char* call;
        Fields fields;
    } attacks[] = {
        {"GetMessages", {}},
        {"SetPlayerData", {{"Nnam", "Owned"}}},
        {"ReportHighscore", {{"C", "open"}, {"S", "9999"}}},
        {"NotifyFriend", {{"O", friendly.player}, {"Rid", "room-1"}, {"C", "open"}}},
        {"SendMessage", {{"To", friendly.player}, {"M", R"({"type":"text"})"}}},
    };
    for (const auto& attack : attacks) {
        const Json answer = stranger.Call(attack.call, attack.fields);
        EXPECT_EQ(answer["Ss"], false) << attack.call << ": " << answer.dump();
        EXPECT_EQ(answer["Err"], "300") << attack.call;
    }
    // A made-up proof does no better than none.
    stranger.key = std::string(32, '0');
    EXPECT_EQ(stranger.Call("GetMessages")["Err"], "300");

    // The victim's box, name and tables are as they were; his own game, with its key, opens a new session and
    // finds the gift.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM scores"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM players WHERE nickname = 'Owned'"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM messages WHERE receiver = (SELECT id FROM players WHERE nickname = "
                    "'Friend')"),
              0);
    victim.StartSession();
    const Json box = victim.Call("GetMessages");
    ASSERT_EQ(box["Data"]["Msgs"].size(), 1u) << box.dump();
    EXPECT_EQ(box["Data"]["Msgs"][0]["M"]["coins"], 500);
}

TEST_F(AsyncServerAttackTest, AKeptAnswerGoesBackOnlyToTheSessionAndPlayerThatSentTheCall) {
    GameClient victim = Player("Victim");
    GameClient friendly = Player("Friend");
    ASSERT_EQ(friendly.Call("SendMessage", {{"To", victim.player}, {"M", R"({"type":"gift","coins":500})"}})["Ss"],
              true);
    const Json fetched = victim.Call("GetMessages");
    ASSERT_EQ(fetched["Data"]["Msgs"].size(), 1u);
    const std::string stamp = victim.LastStamp();

    // The stamp with a bad signature, without a session and without a player; then from a signed-up stranger.
    GameClient bare(server->Port(), TestSettings());
    EXPECT_EQ(bare.PostRaw("/api/GetMessages", fmt::format("r={}&auth=0", stamp)).find("coins"), std::string::npos);
    EXPECT_EQ(bare.PostRaw("/api/GetMessages", fmt::format("r={}&auth={}&Ap=7", stamp,
                                                           Md5(fmt::format("a:7:{}:test-application-code", stamp))))
                  .find("coins"),
              std::string::npos);
    GameClient stranger = Player("Stranger");
    const Json stolen = stranger.Call("GetMessages", {}, stamp);
    EXPECT_EQ(stolen["Data"]["Msgs"].size(), 0u) << stolen.dump();

    // The victim's own resend still gets the first answer, and nothing was delivered twice.
    EXPECT_EQ(victim.Call("GetMessages", {}, stamp), fetched);
    EXPECT_EQ(victim.Call("GetMessages")["Data"]["Msgs"].size(), 0u);
}

TEST_F(AsyncServerAttackTest, KeptAnswersAreOnlyThoseOfChangesAndStayWithinTheirBound) {
    Open(50);
    GameClient player = Player("Reader");
    player.Admin("Fill", {{"count", "120"}, {"seed", "3"}, {"scores", "open"}});
    const std::int64_t before = Count("SELECT COUNT(*) FROM answers WHERE body != ''");
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(player.Call("GetHighscores", {{"C", "open"}, {"Cnt", "100"}})["Ss"], true);
    // A reading call's stamp is kept, so that it is taken once, but not its answer.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM answers WHERE body != ''"), before);

    // Changes are kept for their resends, but no more of them than the bound (and the calls between two prunings).
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(player.Call("SetStatus", {{"Us", i % 2 ? "active" : "busy"}})["Ss"], true);
    EXPECT_LE(Count("SELECT COUNT(*) FROM answers"), 150);
    const std::string stamp = player.LastStamp();
    EXPECT_EQ(player.Call("SetStatus", {{"Us", "busy"}}, stamp)["Ss"], true);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM players WHERE nickname = 'Reader' AND status = 'active'"), 1);
}

TEST_F(AsyncServerAttackTest, ScoresAndLeaguePointsPastWhatTheGameEarnsAreRefusedAndNothingInfiniteIsStored) {
    GameClient cheat = Player("Cheat");
    const struct {
        const char* call;
        Fields fields;
    } refused[] = {
        {"ReportAdditiveHighscore", {{"C", "open"}, {"S", "1e308"}}},
        {"ReportHighscore", {{"C", "speed"}, {"S", "1e308"}}},
        {"ReportHighscore", {{"C", "speed"}, {"S", "-1e12"}}},
        {"ReportHighscore", {{"C", "speed"}, {"S", "inf"}}},
        {"ReportHighscore", {{"C", "speed"}, {"S", "nan"}}},
        {"AddLeaguePoints", {{"S", "1000000"}}},
    };
    for (int round = 0; round < 2; ++round)
        for (const auto& attempt : refused) {
            const Json answer = cheat.Call(attempt.call, attempt.fields);
            EXPECT_EQ(answer["Err"], "100") << attempt.call << " " << attempt.fields[1].second << ": " << answer.dump();
        }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM scores"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM leagueMembers WHERE score > 0"), 0);

    // What a game earns still counts: a win's points and a level's score.
    EXPECT_EQ(cheat.Call("AddLeaguePoints", {{"S", "900"}})["Ss"], true);
    EXPECT_EQ(cheat.Call("ReportAdditiveHighscore", {{"C", "open"}, {"S", "1"}})["Ss"], true);
    EXPECT_EQ(cheat.Call("ReportAdditiveHighscore", {{"C", "open"}, {"S", "1"}})["Ss"], true);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM scores WHERE category = 'open' AND score = 2"), 1);
    const Json table = cheat.Call("GetHighscores", {{"C", "open"}});
    EXPECT_NE(table.dump().find("\"S\":2"), std::string::npos) << table.dump();
}

TEST_F(AsyncServerAttackTest, AnUploadIsServedAsDataWhateverTypeItsUploaderNamed) {
    httplib::Client http("127.0.0.1", server->Port());
    GameClient uploader = Player("Uploader");
    const auto [status, link] =
        uploader.Upload("<html><script>alert(document.cookie)</script></html>", "page.html", "text/html");
    ASSERT_EQ(status, 200) << link;
    const std::string path = link.substr(link.find("/uploads/"));
    const auto fetched = http.Get(path);
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->status, 200);
    EXPECT_EQ(fetched->body, "<html><script>alert(document.cookie)</script></html>");
    EXPECT_EQ(fetched->get_header_value("Content-Type"), "application/octet-stream");
    EXPECT_EQ(fetched->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(fetched->get_header_value("Content-Disposition"), "attachment");
}

TEST_F(AsyncServerAttackTest, AStrangerWhoFillsAPlayersBoxCannotShutOutHisFriends) {
    GameClient victim = Player("Victim");
    GameClient friendly = Player("Friend");
    ASSERT_EQ(friendly.Admin("Befriend", {{"P", friendly.player}, {"F", victim.player}})["Ss"], true);
    // One stranger may leave a few messages, not a full box.
    GameClient stranger = Player("Stranger");
    int accepted = 0;
    for (int i = 0; i < 200; ++i)
        accepted += stranger.Call("SendMessage", {{"To", victim.player}, {"M", R"({"type":"text"})"}})["Ss"] == true;
    EXPECT_LT(accepted, 50);
    // Strangers enough to fill it still leave room for a friend's gift.
    for (int crowd = 0; crowd < 250 / accepted; ++crowd) {
        GameClient other = Player("Crowd");
        for (int i = 0; i < accepted; ++i)
            other.Call("SendMessage", {{"To", victim.player}, {"M", R"({"type":"text"})"}});
    }
    const Json gift = friendly.Call("SendMessage", {{"To", victim.player}, {"M", R"({"type":"gift","coins":500})"}});
    EXPECT_EQ(gift["Ss"], true) << gift.dump();
    const Json box = victim.Call("GetMessages");
    EXPECT_NE(box.dump().find("\"coins\":500"), std::string::npos);
}

TEST_F(AsyncServerAttackTest, AFullDatabaseStillAnswersReadsRefusesWritesAsBusyAndSaysSoOnce) {
    Open(20000, 512 * 1024);
    GameClient player = Player("Player");
    GameClient sender = Player("Sender");
    ASSERT_EQ(player.Call("ReportHighscore", {{"C", "speed"}, {"S", "40"}})["Ss"], true);
    // Uploads fill the database until it cannot grow, down to the last small one.
    for (const std::size_t size : {64 * 1024, 4 * 1024, 512, 64}) {
        const std::string run(size, 'g');
        int status = 200;
        for (int i = 0; i < 400 && status == 200; ++i)
            status = player.Upload(run).first;
        ASSERT_EQ(status, 507) << size;
    }

    const std::string letter = fmt::format(R"({{"type":"text","text":"{}"}})", std::string(3000, 'x'));
    for (int i = 0; i < 30; ++i) {
        const Json table = player.Call("GetHighscores", {{"C", "speed"}});
        ASSERT_EQ(table["Ss"], true) << table.dump();
        EXPECT_NE(table.dump().find("\"S\":40"), std::string::npos) << table.dump();
        ASSERT_EQ(player.Call("GetApplicationInfo")["Ss"], true);
        const Json refused = sender.Call("SendMessage", {{"To", player.player}, {"M", letter}});
        EXPECT_EQ(refused["Ss"], false) << refused.dump();
        EXPECT_EQ(refused.value("Err", ""), "998") << refused.dump();
    }
    EXPECT_EQ(Logged("cannot grow"), 1);
    EXPECT_EQ(Logged("speed"), 0);
    EXPECT_LE(std::filesystem::file_size(folder.Path() / "server.db"), 600u * 1024);
}

// What a bystander, a reader of the rankings or a crowd of free accounts could do to one player.
using PlayerHarmTest = AsyncServerAttackTest;

TEST_F(PlayerHarmTest, TheGhostLinkThatTheTablesPublishOnlyReadsAndTheSlotStaysThePlayers) {
    GameClient runner = Player("Runner");
    const Json best = runner.Call("ReportHighscore", {{"C", "speed"}, {"S", "40"}});
    const std::string slot = best["Data"]["SAD"].get<std::string>();
    httplib::Client http("127.0.0.1", server->Port());
    const std::string path = slot.substr(slot.find("/ghosts/"));
    // The form goes with its fields in the order that the signature took them.
    const auto Post = [&](const Fields& form) {
        return http.Post(path, FormBody(form), "application/x-www-form-urlencoded");
    };
    const Fields run = runner.GhostForm(slot, R"({"AD":"real-run","V":1})");
    ASSERT_EQ(Post(run)->status, 200);
    const Json table = runner.Call("GetHighscores", {{"C", "speed"}});
    const std::string link = table["Data"]["Hs"][0]["AD"].get<std::string>();
    const std::string published = link.substr(link.find("/ghosts/"));
    EXPECT_NE(published, path);

    // Anyone who reads the table may fetch the run, but not replace it there.
    const auto forged = http.Post(published, httplib::Params{{"AD", R"({"AD":"forged","V":1})"}});
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 405);
    EXPECT_EQ(http.Get(published)->body, R"({"AD":"real-run","V":1})");
    // The player's own slot takes nothing that is no run, and his run again.
    EXPECT_EQ(Post(runner.GhostForm(slot, "{}"))->status, 400);
    ASSERT_EQ(Post(runner.GhostForm(slot, R"({"AD":"again","V":1})"))->status, 200);
    EXPECT_EQ(http.Get(published)->body, R"({"AD":"again","V":1})");

    // The slot, which the score's answer names in plain, takes no run of a listener's: not without the player's
    // signature, not signed by another player, and not the player's own run seen on the wire and sent again.
    GameClient listener = Player("Listener");
    Fields posing = listener.GhostForm(slot, R"({"AD":"forged","V":1})");
    posing[2].second = runner.player;
    for (const Fields& forged : {Fields{{"AD", R"({"AD":"forged","V":1})"}}, posing, run}) {
        const auto refused = Post(forged);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 403) << forged[0].second;
    }
    EXPECT_EQ(http.Get(published)->body, R"({"AD":"again","V":1})");
}

TEST_F(PlayerHarmTest, ASignatureSeenOnTheWireSignsNoOtherCall) {
    GameClient victim = Player("Victim");
    GameClient friendly = Player("Friend");
    ASSERT_EQ(friendly.Call("SendMessage", {{"To", victim.player}, {"M", R"({"type":"gift","coins":500})"}})["Ss"],
              true);
    ASSERT_EQ(victim.Call("SetStatus", {{"Us", "active"}})["Ss"], true);
    const Fields seen = victim.LastForm();
    const auto Field = [&](std::string_view name) {
        return std::ranges::find_if(seen, [&](const auto& field) { return field.first == name; })->second;
    };

    // The bystander copies the session, the id and the signature into calls of his own.
    GameClient bystander(server->Port(), TestSettings());
    bystander.session = Field("sessid");
    bystander.player = Field("P");
    const Fields copied{{"Pk", Field("Pk")}};
    for (const auto& [call, fields] : std::vector<std::pair<std::string, Fields>>{
             {"GetMessages", copied},
             {"SetStatus", {{"Us", "busy"}, {"Pk", Field("Pk")}}},
             {"SetStatus", {{"Us", "active"}, {"Pk", Field("Pk")}}},
         }) {
        const Json answer = bystander.Call(call, fields);
        EXPECT_EQ(answer["Err"], "300") << call << ": " << answer.dump();
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM messages"), 1);
    // The player's own game goes on in the same session.
    const Json box = victim.Call("GetMessages");
    ASSERT_EQ(box["Data"]["Msgs"].size(), 1u) << box.dump();
}

TEST_F(PlayerHarmTest, AWholeCallSentAgainAfterItsAnswerWasLetGoIsRefusedAndTheGamesOwnResendIsAnswered) {
    GameClient giver = Player("Giver");
    GameClient taker = Player("Taker");
    const Fields gift{{"To", taker.player}, {"M", R"({"type":"gift","coins":500})"}};
    const Json sent = giver.Call("SendMessage", gift);
    ASSERT_EQ(sent["Ss"], true) << sent.dump();
    const Fields seen = giver.LastForm();
    const std::string stamp = giver.LastStamp();
    // The game's own resend within the window gets the first answer, and the gift is sent once.
    EXPECT_EQ(giver.Call("SendMessage", gift, stamp), sent);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM messages"), 1);

    // Minutes later the kept answer is let go (the server prunes as calls come)...
    ASSERT_EQ(taker.Admin("AdvanceClock", {{"seconds", "600"}})["Ss"], true);
    for (int i = 0; i < 110; ++i)
        ASSERT_EQ(taker.Call("SetStatus", {{"Us", i % 2 ? "busy" : "active"}})["Ss"], true);
    ASSERT_EQ(Count("SELECT COUNT(*) FROM answers WHERE r = '" + stamp + "'"), 0);

    // ...and a bystander who saw the call sends it whole again, in the giver's live session.
    GameClient bystander(server->Port(), TestSettings());
    bystander.session = giver.session;
    bystander.player = giver.player;
    const Json again = bystander.Call("SendMessage", seen, stamp);
    EXPECT_EQ(bystander.LastForm(), seen);
    EXPECT_EQ(again["Ss"], false) << again.dump();
    EXPECT_EQ(again.value("Err", ""), "101") << again.dump();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM messages"), 1);
    // The giver's game goes on in the same session with calls of its own.
    EXPECT_EQ(giver.Call("SendMessage", gift)["Ss"], true);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM messages"), 2);
}

TEST_F(PlayerHarmTest, SessionsThatAStrangerTiedToAPlayerBeforeKeysDoNotSurviveTheUpgrade) {
    server.reset();
    const auto path = folder.Path() / "server.db";
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string now = std::to_string(std::time(nullptr));
    const std::string old =
        "CREATE TABLE players (id TEXT PRIMARY KEY, nickname TEXT NOT NULL DEFAULT '', country TEXT NOT NULL DEFAULT "
        "'', device TEXT NOT NULL DEFAULT '', level INTEGER NOT NULL DEFAULT 0, avatar TEXT NOT NULL DEFAULT '', "
        "userData TEXT NOT NULL DEFAULT '', shopping TEXT NOT NULL DEFAULT '', status TEXT NOT NULL DEFAULT 'busy', "
        "banned INTEGER NOT NULL DEFAULT 0, created INTEGER NOT NULL);"
        "CREATE TABLE sessions (id TEXT PRIMARY KEY, used INTEGER NOT NULL);"
        "CREATE TABLE sessionPlayers (session TEXT PRIMARY KEY, player TEXT NOT NULL);"
        "CREATE TABLE messages (id INTEGER PRIMARY KEY AUTOINCREMENT, receiver TEXT NOT NULL, body TEXT NOT NULL, "
        "at INTEGER NOT NULL);"
        "INSERT INTO players (id, nickname, created) VALUES ('g_victim', 'Victim', 1);"
        "INSERT INTO sessions VALUES ('stolen', " +
        now +
        ");"
        "INSERT INTO sessionPlayers VALUES ('stolen', 'g_victim');"
        "INSERT INTO messages (receiver, body, at) VALUES ('g_victim', '{\"type\":\"gift\",\"coins\":500}', 1);";
    ASSERT_EQ(sqlite3_exec(db, old.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    Open();

    GameClient stranger(server->Port(), TestSettings());
    stranger.session = "stolen";
    stranger.player = "g_victim";
    EXPECT_EQ(stranger.Call("GetMessages")["Err"], "300");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM messages"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM sessionPlayers"), 0);
    // A player of before counts as one who plays: nothing he keeps goes before the data of accounts made since.
    EXPECT_EQ(Count("SELECT playDays FROM players WHERE id = 'g_victim'"), 2);
}

TEST_F(PlayerHarmTest, ACrowdOfNewAccountsShutsNoStrangerOutOfABox) {
    GameClient victim = Player("Victim");
    for (int account = 0; account < 12; ++account) {
        GameClient crowd = Player("Crowd");
        for (int i = 0; i < 20; ++i)
            crowd.Call("SendMessage", {{"To", victim.player}, {"M", R"({"type":"text"})"}});
    }
    EXPECT_LE(Count("SELECT COUNT(*) FROM messages"), 100);
    // A rival met in a battle, no friend, from an address of his own, still gets his gift through.
    GameClient rival(server->Port(), TestSettings());
    rival.ComeFrom("127.2.0.1");
    rival.SignUp("Rival");
    const Json gift = rival.Call("SendMessage", {{"To", victim.player}, {"M", R"({"type":"gift","coins":7})"}});
    EXPECT_EQ(gift["Ss"], true) << gift.dump();
    EXPECT_NE(victim.Call("GetMessages").dump().find("\"coins\":7"), std::string::npos);
}

TEST_F(PlayerHarmTest, ScoresAndLeaguePointsAreBoundedInTheirSumAsTheGameEarnsThem) {
    GameClient cheat = Player("Cheat");
    GameClient honest = Player("Honest");
    ASSERT_EQ(honest.Call("AddLeaguePoints", {{"S", "5000"}})["Ss"], true);
    int added = 0;
    for (int i = 0; i < 3; ++i)
        added += cheat.Call("ReportAdditiveHighscore", {{"C", "open"}, {"S", "9999999"}})["Ss"] == true;
    EXPECT_EQ(added, 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM scores WHERE score > 10000000"), 0);
    int paid = 0;
    for (int i = 0; i < 100; ++i)
        paid += cheat.Call("AddLeaguePoints", {{"S", "10000"}})["Ss"] == true;
    EXPECT_EQ(paid, 12);
    EXPECT_EQ(Count("SELECT MAX(score) FROM leagueMembers"), 120000);
    // An hour later the game may earn again; the honest player's points stand.
    ASSERT_EQ(cheat.Admin("AdvanceClock", {{"seconds", "3600"}})["Ss"], true);
    EXPECT_EQ(cheat.Call("AddLeaguePoints", {{"S", "10000"}})["Ss"], true);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM leagueMembers WHERE score = 5000"), 1);
}

TEST_F(PlayerHarmTest, APlayersFriendListIsShownOnlyToHisOwnGame) {
    GameClient owner = Player("Owner");
    GameClient pal = Player("Pal");
    GameClient snoop = Player("Snoop");
    ASSERT_EQ(owner.Admin("Befriend", {{"P", owner.player}, {"F", pal.player}})["Ss"], true);
    httplib::Client http("127.0.0.1", server->Port());
    const std::string path = "/graph/" + owner.player + "/me/friends";
    const std::string seen = owner.GraphQuery(owner.player + "/me/friends");
    const auto shown = http.Get(path + seen);
    EXPECT_EQ(shown->status, 200);
    EXPECT_NE(shown->body.find("Pal"), std::string::npos);
    // Another player's signature, the owner's of another path, none, a made-up one, and the owner's own query seen
    // on the wire and asked again: each proof is good for one question of his own game.
    for (const std::string& query : {std::string(), snoop.GraphQuery(owner.player + "/me/friends"),
                                     owner.GraphQuery(owner.player + "/me"), "?proof=" + std::string(64, '0'), seen}) {
        const auto refused = http.Get(path + query);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 403) << query;
        EXPECT_EQ(refused->body.find("Pal"), std::string::npos);
    }
    EXPECT_EQ(http.Get(path + owner.GraphQuery(owner.player + "/me/friends"))->status, 200);
    // Names and pictures stay public, as the rankings show them anyway.
    EXPECT_EQ(http.Get("/graph/" + owner.player + "/me")->status, 200);
    EXPECT_EQ(http.Get("/graph/" + owner.player + "/picture")->status, 200);
}

// Bounds that hold for all clients together, not for one call.
class ServerBoundsTest : public AsyncServerAttackTest {
protected:
    using AsyncServerAttackTest::Open;

    void Open(std::int64_t playerUploads, std::int64_t allUploads) {
        ServerOptions options;
        options.playerUploads = playerUploads;
        options.allUploads = allUploads;
        Open(std::move(options));
    }
};

TEST_F(ServerBoundsTest, SessionsThatNoPlayerTookAreBoundedInTheirSumAndAPlayersOwnStays) {
    ServerOptions options;
    options.unboundSessions = 50;
    Open(std::move(options));
    GameClient player = Player("Real");
    GameClient early(server->Port(), TestSettings());
    early.StartSession();
    EXPECT_EQ(early.Call("GetApplicationInfo")["Ss"], true);
    // A stranger starts two thousand sessions, which any copy of the game may, and takes none of them.
    GameClient stranger(server->Port(), TestSettings());
    for (int i = 0; i < 2000; ++i)
        stranger.StartSession();
    // The oldest untaken ones went; a player's session, and the newest, stay.
    EXPECT_EQ(early.Call("GetApplicationInfo")["Err"], "105");
    EXPECT_EQ(stranger.Call("GetApplicationInfo")["Ss"], true);
    EXPECT_EQ(player.Call("GetFriends")["Ss"], true);
}

TEST_F(ServerBoundsTest, GuestsThatNoGameUsedAreBoundedInTheirSumAndAPlayersAccountStays) {
    ServerOptions options;
    options.untakenGuests = 50;
    // The flood stands for guests of many addresses, each within its own bound.
    options.addressGuestsPerHour = 100000;
    Open(std::move(options));
    // A player who has played since his start, and one who took a guest id and never came back.
    GameClient player = Player("Real");
    EXPECT_EQ(player.Call("GetFriends")["Ss"], true);
    GameClient early = Player("Early");
    // A stranger takes two thousand guest ids, in one session and in many, and uses none of them.
    GameClient stranger(server->Port(), TestSettings());
    stranger.ComeFrom("127.3.0.1");
    for (int i = 0; i < 2000; ++i)
        if (i % 2 == 0)
            stranger.SignUp("Flood");
        else
            stranger.Call("GetGuestId", {{"Nnam", "Flood"}, {"Co", "FR"}});
    EXPECT_LE(Count("SELECT COUNT(*) FROM players WHERE taken = 0"), 50 + 50 / 4);
    EXPECT_EQ(early.Call("GetFriends")["Err"], "300");
    EXPECT_EQ(player.Call("GetFriends")["Ss"], true);
    // The newest guest's game can still take its account, which stays past the next flood.
    GameClient late = Player("Late");
    EXPECT_EQ(late.Call("GetFriends")["Ss"], true);
    for (int i = 0; i < 200; ++i)
        stranger.SignUp("Flood");
    EXPECT_EQ(late.Call("GetFriends")["Ss"], true);
    EXPECT_EQ(player.Call("GetFriends")["Ss"], true);
}

TEST_F(ServerBoundsTest, NewAccountsOfOneAddressAreBoundedSoItsClientCannotFillTheDatabaseForEveryoneElse) {
    AsyncServerAttackTest::Open(20000, 8 << 20);
    // One client makes account after account and takes each by a signed call that leaves what a game may leave:
    // a device's id, its shop and its data. Every account is a player's for good, with all that he may keep.
    const Fields data{{"D", std::string(1000, 'd')}, {"SHP", std::string(4096, 's')}, {"AD", std::string(4096, 'a')}};
    GameClient stranger(server->Port(), TestSettings());
    // Headers by which a proxy would name another client change nothing.
    stranger.SendHeaders(
        {{"X-Forwarded-For", "127.3.0.1"}, {"X-Real-IP", "127.4.0.1"}, {"Forwarded", "for=127.0.0.5"}});
    const auto MakeAccount = [&data](GameClient& client) {
        client.player.clear();
        client.key.clear();
        Json answer = client.Call("StartSession");
        if (answer["Ss"] != true)
            return answer;
        client.session = answer["Data"]["sessid"];
        answer = client.Call("GetGuestId", {{"Nnam", "Flood"}, {"Co", "fr"}});
        if (answer["Ss"] != true)
            return answer;
        client.player = answer["Data"]["GId"];
        client.key = answer["Data"]["Pk"];
        return client.Call("SetPlayerData", data);
    };
    int made = 0;
    Json refused;
    for (; made < 3000; ++made)
        if (Json answer = MakeAccount(stranger); answer["Ss"] != true) {
            refused = answer;
            break;
        }
    // Its address makes a few hundred within the hour, refused as a bound is, and said once.
    EXPECT_LE(made, 300);
    EXPECT_EQ(refused.value("Err", ""), "100") << refused.dump();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(MakeAccount(stranger).value("Err", ""), "100");
    EXPECT_EQ(Logged("new accounts"), 1);
    EXPECT_LT(std::filesystem::file_size(folder.Path() / "server.db"), std::uintmax_t{6} << 20);

    // A player from another address makes his account and plays meanwhile.
    GameClient real(server->Port(), TestSettings());
    real.ComeFrom("127.2.0.1");
    const Json taken = MakeAccount(real);
    EXPECT_EQ(taken["Ss"], true) << taken.dump();
    EXPECT_EQ(real.Call("ReportHighscore", {{"C", "speed"}, {"S", "40"}})["Ss"], true);
    // The stranger's address makes new ones again in the next hour.
    stranger.Admin("AdvanceClock", {{"seconds", "3600"}});
    EXPECT_EQ(MakeAccount(stranger)["Ss"], true);
}

TEST_F(ServerBoundsTest, AClientIsItsNetworkOf64BitsOfIPv6Or24OfIPv4AlsoMappedIntoIPv6) {
    ServerOptions options;
    options.addressGuestsPerHour = 2;
    Open(std::move(options));
    const ServerSettings settings = TestSettings();
    int stamps = 0;
    // A guest id asked for as the HTTP layer hands the call over from that peer: whether it was given.
    const auto Guest = [&](const std::string& address) {
        const std::string start = fmt::format("{:016}", ++stamps), guest = fmt::format("{:016}", ++stamps);
        const Json session = Json::parse(
            server->Answer("StartSession", "r=" + start + "&auth=" + Md5(settings.sessionSalt + start), address));
        const std::string form =
            fmt::format("r={}&auth={}&Ap={}&sessid={}&Nnam=Guest&Co=de", guest,
                        Md5(fmt::format("a:{}:{}:{}", settings.applicationId, guest, settings.applicationCode)),
                        settings.applicationId, session["Data"]["sessid"].get<std::string>());
        return Json::parse(server->Answer("GetGuestId", form, address))["Ss"] == true;
    };
    const struct {
        const char* first;
        const char* second;
        bool oneClient;
    } cases[] = {
        {"2001:db8:1:2::1", "2001:db8:1:2:ffff:ffff:ffff:fffe", true},
        {"2001:db8:5:6::1", "2001:db8:5:7::1", false},
        {"::ffff:192.0.2.7", "192.0.2.200", true},
        {"198.51.100.8", "198.51.101.8", false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Guest(c.first)) << c.first;
        ASSERT_TRUE(Guest(c.first)) << c.first;
        EXPECT_EQ(Guest(c.second), !c.oneClient) << c.first << " and " << c.second;
    }
}

TEST_F(ServerBoundsTest, AnUploadTakesASignedPlayerAndUploadsKeepToTheirBudgets) {
    Open(3 << 20, 5 << 20);
    httplib::Client http("127.0.0.1", server->Port());
    const std::string run(1 << 20, 'r');
    // Without a session, with a made-up signature, or signed for other bytes: refused, and nothing kept.
    const auto bare = http.Post("/FileUpload.php", httplib::MultipartFormDataItems{
                                                       {"action", "level upload", "", ""},
                                                       {"file", run, "run.bin", "application/octet-stream"},
                                                   });
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->status, 403);
    GameClient stranger = Player("Stranger");
    GameClient runner = Player("Runner");
    stranger.player = runner.player;
    EXPECT_EQ(stranger.Upload(run).first, 403);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM uploads"), 0);

    // One player's files keep to his budget, his newest kept; all players' to theirs, the oldest going first.
    std::string last;
    for (int i = 0; i < 6; ++i) {
        const auto [status, link] = runner.Upload(run + std::to_string(i));
        ASSERT_EQ(status, 200) << link;
        last = link;
    }
    EXPECT_LE(Count("SELECT SUM(size) FROM uploads"), 3 << 20);
    GameClient other = Player("Other");
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(other.Upload(run).first, 200);
    EXPECT_LE(Count("SELECT SUM(size) FROM uploads"), 5 << 20);
    const auto kept = http.Get(last.substr(last.find("/uploads/")));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->status, 200);
    EXPECT_EQ(kept->body, run + "5");
    // The link names the server's own address, whatever the request claimed to be.
    EXPECT_EQ(last.rfind(fmt::format("http://127.0.0.1:{}/uploads/", server->Port()), 0), 0u) << last;
}

TEST_F(ServerBoundsTest, WhatTheServerKeepsForItselfGivesWayToPlayersAndAFullDiskServesAgainAfterARestart) {
    AsyncServerAttackTest::Open(20000, 512 * 1024);
    GameClient reader = Player("Reader");
    GameClient writer = Player("Writer");
    ASSERT_EQ(writer.Admin("Befriend", {{"P", writer.player}, {"F", reader.player}})["Ss"], true);
    // Letters fetched at once: the fetches' kept answers, each as large as its letters, come to many times what the
    // database may hold, and they give way to the players' own writes each time.
    const std::string letter = fmt::format(R"({{"type":"text","text":"{}"}})", std::string(3000, 'x'));
    int refused = 0;
    for (int fetches = 0; fetches < 60; ++fetches) {
        for (int i = 0; i < 20; ++i)
            refused += writer.Call("SendMessage", {{"To", reader.player}, {"M", letter}})["Ss"] != true;
        ASSERT_EQ(reader.Call("GetMessages")["Ss"], true);
    }
    EXPECT_EQ(refused, 0);
    EXPECT_LE(std::filesystem::file_size(folder.Path() / "server.db"), 600u * 1024);
    EXPECT_EQ(Logged("cannot grow"), 0);

    // A restart on the database at its bound serves a new player at once.
    AsyncServerAttackTest::Open(20000, 512 * 1024);
    GameClient restarted = Player("Restarted");
    EXPECT_FALSE(restarted.player.empty());
    EXPECT_EQ(restarted.Call("SendMessage", {{"To", reader.player}, {"M", letter}})["Ss"], true);
}

TEST_F(ServerBoundsTest, NamesAndScoreTextsAreAsLongAsAPlayerTypesSoEveryTableFitsTheGamesAnswer) {
    GameClient reader = Player("Reader");
    const std::string huge(30000, 'n');
    GameClient bloated(server->Port(), TestSettings());
    bloated.StartSession();
    EXPECT_EQ(bloated.Call("GetGuestId", {{"Nnam", huge}, {"Co", "de"}})["Err"], "100");
    for (int i = 0; i < 20; ++i) {
        GameClient top = Player(fmt::format("Top{}", i));
        EXPECT_EQ(top.Call("SetPlayerData", {{"Nnam", huge}})["Err"], "100");
        EXPECT_EQ(top.Call("SetPlayerData", {{"AD", "-1|||" + huge}})["Err"], "100");
        EXPECT_EQ(top.Call("ReportHighscore", {{"C", "open"}, {"S", "900"}, {"ST", huge}})["Err"], "100");
        // The longest that the game may send still fits: a table of them stays far under 1 MiB.
        ASSERT_EQ(top.Call("SetPlayerData", {{"Nnam", std::string(64, 'n')}, {"AD", std::string(4096, 'd')}})["Ss"],
                  true);
        ASSERT_EQ(top.Call("ReportHighscore",
                           {{"C", "open"}, {"S", std::to_string(1000 + i)}, {"ST", std::string(64, 't')}})["Ss"],
                  true);
    }
    for (const char* call : {"GetHighscores", "GetLeagueHighscoresWeekly"})
        EXPECT_LT(reader.Post(call, {{"C", "open"}, {"T", "100"}}).size(), std::size_t{1} << 19) << call;
    EXPECT_EQ(Count("SELECT MAX(length(nickname)) FROM players"), 64);
}

TEST_F(ServerBoundsTest, EveryTextThatAPlayerLeavesIsAsLongAsTheGameSendsSoAllPlayersTogetherKeepLittle) {
    // Free accounts and rooms are bounded in number or time, each by what one holds: a stranger's accounts and calls
    // carry 60 kB where the game sends a name or a device's id.
    const std::string huge(60000, 'x');
    GameClient guest(server->Port(), TestSettings());
    guest.StartSession();
    EXPECT_EQ(guest.Call("GetGuestId", {{"Nnam", "Flood"}, {"Co", "de"}, {"D", huge}})["Ss"], false);
    GameClient stranger = Player("Stranger");
    for (const auto& [call, field] : {std::pair{"SetPlayerData", "D"}, {"SetPlayerData", "SHP"}, {"FillUpRoom", "EC"}})
        EXPECT_EQ(stranger.Call(call, {{"R_max", "2"}, {"C", "open"}, {"EC", "0"}, {field, huge}})["Ss"], false)
            << call << " " << field;
    EXPECT_LT(Count("SELECT MAX(length(device) + length(shopping)) FROM players"), 1000);
    EXPECT_LT(Count("SELECT MAX(length(elo)) FROM rooms"), 1000);

    // What the game sends goes through: a push service's token as the device, its shop, a league's room.
    GameClient real = Player("Real");
    const Json data =
        real.Call("SetPlayerData", {{"D", "android:" + std::string(160, 't')}, {"SHP", std::string(4096, 's')}});
    EXPECT_EQ(data["Ss"], true) << data.dump();
    EXPECT_EQ(real.Call("FillUpRoom", {{"R_max", "2"}, {"C", "holdvane_deathmatch_4"}, {"EC", "3"}})["Ss"], true);
}

TEST_F(ServerBoundsTest, ThePlayersRoomsAreBoundedInTheirSumTheOldestGoingFirstAndARealMatchIsScored) {
    // Two players meet in a room and play; one of them then looks for another match.
    GameClient first = Player("First");
    GameClient second = Player("Second");
    const Fields search{{"R_max", "2"}, {"C", "holdvane_deathmatch_4"}, {"EC", "3"}};
    const Json room = first.Call("FillUpRoom", search)["Data"];
    ASSERT_EQ(second.Call("FillUpRoom", search)["Data"]["R"], room["R"]);
    const std::string rid = room["R"].get<std::string>();
    ASSERT_EQ(first.Call("FillUpRoom", {{"R_max", "4"}, {"C", "holdvane_deathmatch_4"}, {"EC", "3"}})["Ss"], true);

    // Each search of a category and rating category of its own opens a room, which nothing ends: a stranger opens
    // a thousand, and keeps the newest of them only.
    GameClient stranger = Player("Stranger");
    std::string last;
    for (int i = 0; i < 1000; ++i)
        last = stranger.Call("FillUpRoom", {{"R_max", "2"}, {"C", "open"}, {"EC", std::to_string(i)}})["Data"]["R"];
    EXPECT_LE(Count(fmt::format("SELECT COUNT(*) FROM rooms WHERE owner = '{}'", stranger.player)), 16);
    EXPECT_LE(Count("SELECT COUNT(*) FROM roomPlayers"), 16 + 3);
    EXPECT_EQ(stranger.Call("FillUpRoom", {{"R_max", "2"}, {"C", "open"}, {"EC", "999"}})["Data"]["R"], last);
    // The players' match is scored once it ends.
    EXPECT_EQ(
        second.Call("ReportRoomScore", {{"Rid", rid}, {"rr", first.player + ",1,30;" + second.player + ",2,10"}})["Ss"],
        true);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM leagueMembers WHERE score = 30"), 1);
}

TEST_F(ServerBoundsTest, EachSessionKeepsItsNewestStampsAndACrowdOfSessionsEndsOnlyItsOwn) {
    ServerOptions options;
    options.sessionStamps = 16;
    options.clientUnboundSessions = 8;
    options.unboundSessions = 50;
    Open(std::move(options));
    // A player's game plays a long session from its own address; another game there has not signed in yet.
    GameClient player(server->Port(), TestSettings());
    player.ComeFrom("127.2.0.1");
    player.SignUp("Real");
    ASSERT_EQ(player.Call("SetStatus", {{"Us", "busy"}})["Ss"], true);
    const Fields seen = player.LastForm();
    GameClient early(server->Port(), TestSettings());
    early.ComeFrom("127.2.0.1");
    early.StartSession();

    // A stranger's game takes a new session every hundred signed calls; another address starts session after
    // session and takes none.
    GameClient busy = Player("Busy");
    for (int round = 0; round < 20; ++round) {
        busy.StartSession();
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(busy.Call("SetStatus", {{"Us", "active"}})["Ss"], true);
    }
    GameClient starter(server->Port(), TestSettings());
    starter.ComeFrom("127.3.0.1");
    for (int i = 0; i < 2000; ++i)
        starter.StartSession();
    // A crowd of addresses, each within its own bound, goes past the bound of all untaken sessions: those that hold
    // the most give theirs first.
    for (int address = 1; address <= 10; ++address) {
        GameClient crowd(server->Port(), TestSettings());
        crowd.ComeFrom(fmt::format("127.0.1.{}", address));
        for (int i = 0; i < 8; ++i)
            crowd.StartSession();
    }
    EXPECT_LE(Count("SELECT COUNT(*) FROM sessions WHERE id NOT IN (SELECT session FROM sessionPlayers)"), 50 + 50 / 4);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(player.Call("SetStatus", {{"Us", "active"}})["Ss"], true);

    // Each session keeps its newest stamps, a player's few sessions and an address's few untaken ones stay.
    EXPECT_LE(Count("SELECT MAX(held) FROM (SELECT COUNT(*) AS held FROM proofs GROUP BY session)"), 16);
    EXPECT_LE(Count("SELECT COUNT(*) FROM sessions"), 4 + 2 + 1 + 50 + 50 / 4);
    EXPECT_EQ(player.Call("GetFriends")["Ss"], true);
    EXPECT_EQ(early.Call("GetApplicationInfo")["Ss"], true);
    EXPECT_EQ(starter.Call("GetApplicationInfo")["Ss"], true);
    EXPECT_EQ(Logged("stamps"), 0);
    // The player's call of long ago, its answer and its stamp let go, is still refused when a bystander sends it
    // again.
    ASSERT_EQ(player.Admin("AdvanceClock", {{"seconds", "600"}})["Ss"], true);
    for (int i = 0; i < 110; ++i)
        ASSERT_EQ(busy.Call("SetStatus", {{"Us", "active"}})["Ss"], true);
    GameClient bystander(server->Port(), TestSettings());
    bystander.session = player.session;
    bystander.player = player.player;
    EXPECT_EQ(bystander.Call("SetStatus", seen, seen[0].second)["Err"], "101");
}

TEST_F(PlayerHarmTest, AReadingCallSeenOnTheWireOpensNoBoxAndIsGoodOnce) {
    GameClient victim = Player("Victim");
    GameClient friendly = Player("Friend");
    ASSERT_EQ(friendly.Call("SendMessage", {{"To", victim.player}, {"M", R"({"type":"gift","coins":500})"}})["Ss"],
              true);
    httplib::Client http("127.0.0.1", server->Port());
    // A listener takes the body of each of the player's reading calls and sends it to the calls that change his
    // box, his rewards, his data and his league.
    for (const auto& [reading, fields] : std::vector<std::pair<std::string, Fields>>{
             {"GetFriends", {}},
             {"GetChallenges", {{"C", "Challenges/challenge01"}}},
             {"GetHighscores", {{"C", "speed"}}},
             {"GetLeagueTotal", {}},
         }) {
        const Json read = victim.Call(reading, fields);
        ASSERT_EQ(read["Ss"], true) << reading << ": " << read.dump();
        const std::string body = FormBody(victim.LastForm());
        for (const char* call : {"GetMessages", "CheckReward", "SetPlayerData", "ManageLeagueLevel"}) {
            const auto answer = http.Post(std::string("/api/") + call, body, "application/x-www-form-urlencoded");
            ASSERT_TRUE(answer);
            EXPECT_EQ(Json::parse(answer->body)["Ss"], false) << reading << " sent to " << call << ": " << answer->body;
        }
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM messages"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM leagueMembers"), 0);

    // Once the game's own resends are past, the reading call itself is refused too.
    ASSERT_EQ(victim.Call("GetFriends")["Ss"], true);
    const std::string body = FormBody(victim.LastForm());
    EXPECT_EQ(Json::parse(http.Post("/api/GetFriends", body, "application/x-www-form-urlencoded")->body)["Ss"], true);
    ASSERT_EQ(victim.Admin("AdvanceClock", {{"seconds", "600"}})["Ss"], true);
    for (int i = 0; i < 110; ++i)
        ASSERT_EQ(friendly.Call("SetStatus", {{"Us", i % 2 ? "busy" : "active"}})["Ss"], true);
    EXPECT_EQ(Json::parse(http.Post("/api/GetFriends", body, "application/x-www-form-urlencoded")->body)["Err"], "101");
    const Json box = victim.Call("GetMessages");
    ASSERT_EQ(box["Data"]["Msgs"].size(), 1u) << box.dump();
}

TEST_F(PlayerHarmTest, AnUploadSeenOnTheWireAndSentAgainKeepsNothing) {
    GameClient runner = Player("Runner");
    ASSERT_EQ(runner.Upload("run", "run.bin", "application/octet-stream", "77").first, 200);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(runner.Upload("run", "run.bin", "application/octet-stream", "77").first, 403);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM uploads"), 1);
    EXPECT_EQ(runner.Upload("run").first, 200);
}

TEST_F(ServerBoundsTest, RecordedRunsKeepToTheirBudgetsAndThoseOfWhoeverHoldsTheMostGoFirst) {
    ServerOptions options;
    options.playerGhosts = 3 << 20;
    options.allGhosts = 5 << 20;
    Open(std::move(options));
    httplib::Client http("127.0.0.1", server->Port());
    // Each best score in a table of its own takes a run, here of a megabyte, some eight minutes of play.
    const std::string run = R"({"AD":")" + std::string(1 << 20, 'r') + R"(","V":1})";
    const auto Send = [&](GameClient& runner, const std::string& table) {
        const std::string slot = runner.Call("ReportHighscore", {{"C", table}, {"S", "40"}})["Data"]["SAD"];
        const Fields form = runner.GhostForm(slot, run);
        return http.Post(slot.substr(slot.find("/ghosts/")), FormBody(form), "application/x-www-form-urlencoded")
            ->status;
    };
    const auto Shown = [&](GameClient& runner, const std::string& table) {
        return !runner.Call("GetHighscores", {{"C", table}})["Data"]["Hs"][0].value("AD", "").empty();
    };
    const auto Held = [&](const std::string& player) {
        return Count("SELECT TOTAL(length(data)) FROM ghosts" +
                     (player.empty() ? "" : " WHERE player = '" + player + "'"));
    };
    // Each player comes from an address of his own.
    const auto From = [this](const std::string& address, const std::string& nickname) {
        GameClient client(server->Port(), TestSettings());
        client.ComeFrom(address);
        client.SignUp(nickname);
        return client;
    };
    GameClient honest = From("127.2.0.1", "Honest");
    ASSERT_EQ(Send(honest, "speed"), 200);
    // One player's runs keep to his budget, his newest kept.
    GameClient hoarder = From("127.3.0.1", "Hoarder");
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(Send(hoarder, fmt::format("table{}", i)), 200);
    EXPECT_LE(Held(hoarder.player), 3 * static_cast<std::int64_t>(run.size()));
    EXPECT_FALSE(Shown(hoarder, "table0"));
    EXPECT_TRUE(Shown(hoarder, "table5"));
    // All players' runs keep to theirs: those of whoever holds the most go, and a player's one run stays.
    GameClient second = From("127.4.0.1", "Second");
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Send(second, fmt::format("more{}", i)), 200);
    EXPECT_LE(Held(""), 5 * static_cast<std::int64_t>(run.size()));
    EXPECT_TRUE(Shown(second, "more2"));
    EXPECT_TRUE(Shown(honest, "speed"));
}

// What the accounts of one client address keep together, and what goes first when the room for all runs short.
class CrowdBoundsTest : public ServerBoundsTest {
protected:
    /// A player whose account was made from this address of the machine.
    GameClient From(const std::string& address, const std::string& nickname) {
        GameClient client(server->Port(), TestSettings());
        client.ComeFrom(address);
        client.SignUp(nickname);
        return client;
    }

    /// Crowds of accounts from two networks write until the database is full and has stayed so for a while, or these
    /// many accounts were made.
    void FillWithACrowd(int accounts) {
        int sinceFull = 0;
        for (int account = 0; account < accounts && sinceFull < 20; ++account) {
            sinceFull += Logged("cannot grow") + Logged("the database is full") > 0;
            GameClient crowd(server->Port(), TestSettings());
            crowd.ComeFrom(account % 2 == 0 ? "127.3.0.1" : "127.4.0.1");
            MakeCrowdAccount(crowd);
        }
        ASSERT_GE(Logged("cannot grow") + Logged("the database is full"), 1);
    }

    /// Opens the server with room for a few files and runs of a megabyte: a player keeps two of each, a client three
    /// and all together six.
    void OpenWithLittleRoom() {
        ServerOptions options;
        options.playerUploads = options.playerGhosts = 2 << 20;
        options.clientUploads = options.clientGhosts = 3 << 20;
        options.allUploads = options.allGhosts = 6 << 20;
        Open(std::move(options));
    }

    /// A recorded run of a megabyte, sent to the slot of the runner's best score in `table`: the answer's status.
    int SendRun(GameClient& runner, const std::string& table, const std::string& score = "40") {
        static const std::string run = R"({"AD":")" + std::string((1 << 20) - 20, 'r') + R"(","V":1})";
        const std::string slot = runner.Call("ReportHighscore", {{"C", table}, {"S", score}})["Data"]["SAD"];
        httplib::Client http("127.0.0.1", server->Port());
        return http
            .Post(slot.substr(slot.find("/ghosts/")), FormBody(runner.GhostForm(slot, run)),
                  "application/x-www-form-urlencoded")
            ->status;
    }

    /// Opens the server anew on its database, and each of these players plays from his own address.
    void RestartAndPlay(const ServerOptions& options, std::vector<std::pair<GameClient*, std::string>> players) {
        ServerOptions again = options;
        Open(std::move(again));
        for (auto& [who, address] : players) {
            GameClient game(server->Port(), TestSettings());
            game.ComeFrom(address);
            game.player = who->player;
            game.key = who->key;
            EXPECT_EQ(PlaysAsAtAStart(game, 50), "");
        }
    }

    /// The player uploads two files of a megabyte, whose links are added to `links`.
    static void KeepTwoFiles(GameClient& who, std::vector<std::string>& links) {
        const std::string file(1 << 20, 'u');
        for (int i = 0; i < 2; ++i) {
            const auto [status, link] = who.Upload(file);
            ASSERT_EQ(status, 200);
            links.push_back(link);
        }
    }

    /// The player's game calls the server again on another day: a new session and one call.
    static void ComeBack(GameClient& who) {
        who.StartSession();
        ASSERT_EQ(who.Call("GetFriends")["Ss"], true);
    }

    /// A player who plays on two days keeps two files and two runs, and another who plays does as well, while the
    /// accounts of a crowd from these addresses each keep a file and a run, half of what a player keeps. The accounts
    /// are fresh, or made the day before and come back as the players do. Whichever it is, once the room for all is
    /// taken the crowd's own files and runs go, and both players keep theirs.
    void APlayerAgainstACrowd(const std::vector<std::string>& addresses, bool comesBack) {
        OpenWithLittleRoom();
        httplib::Client http("127.0.0.1", server->Port());
        const std::string file(1 << 20, 'u');
        GameClient player = From("127.2.0.1", "Player");
        ASSERT_EQ(SendRun(player, "speed"), 200);
        // A fresh account that set a score and never sent its run holds nothing, and must not stand in the way.
        GameClient idle = From("127.50.0.1", "Crowd");
        ASSERT_EQ(idle.Call("ReportHighscore", {{"C", "idle"}, {"S", "10"}})["Ss"], true);
        std::vector<GameClient> crowd;
        if (comesBack)
            for (const std::string& address : addresses) {
                crowd.push_back(From(address, "Crowd"));
                ASSERT_EQ(crowd.back().Call("GetFriends")["Ss"], true);
            }
        ASSERT_EQ(player.Admin("AdvanceClock", {{"seconds", "86400"}})["Ss"], true);
        ComeBack(player);
        std::vector<std::string> files;
        KeepTwoFiles(player, files);
        ASSERT_EQ(SendRun(player, "drift"), 200);
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            if (comesBack)
                ComeBack(crowd[i]);
            else
                crowd.push_back(From(addresses[i], "Crowd"));
            ASSERT_EQ(crowd[i].Upload(file).first, 200);
            ASSERT_EQ(SendRun(crowd[i], fmt::format("crowd{}", i)), 200);
        }
        GameClient other = From("127.3.0.1", "Other");
        ASSERT_EQ(SendRun(other, "speed", "30"), 200);
        ASSERT_EQ(other.Admin("AdvanceClock", {{"seconds", "86400"}})["Ss"], true);
        ComeBack(other);
        KeepTwoFiles(other, files);
        ASSERT_EQ(SendRun(other, "drift", "30"), 200);
        for (const std::string& link : files)
            EXPECT_EQ(http.Get(link.substr(link.find("/uploads/")))->status, 200) << link;
        ComeBack(player);
        for (const char* table : {"speed", "drift"}) {
            const Json rows = player.Call("GetHighscores", {{"C", table}})["Data"]["Hs"];
            ASSERT_EQ(rows.size(), 2u) << table;
            for (const Json& row : rows)
                EXPECT_FALSE(row.value("AD", "").empty()) << table << " of " << row["Id"];
        }
        for (const char* table : {"uploads", "ghosts"}) {
            EXPECT_LE(Count(fmt::format("SELECT TOTAL(size) FROM {}", table)), 6 << 20) << table;
            EXPECT_LE(Count(fmt::format("SELECT TOTAL(t.size) FROM {} t JOIN players p ON p.id = t.player WHERE "
                                        "p.nickname = 'Crowd'",
                                        table)),
                      2 << 20)
                << table;
        }
    }
};

TEST_F(CrowdBoundsTest, TheAccountsOfOneAddressKeepOneShareOfFilesAndRunsAndTheirsGoFirst) {
    OpenWithLittleRoom();
    httplib::Client http("127.0.0.1", server->Port());
    const std::string file(1 << 20, 'u');
    const auto Fetched = [&](const std::string& link) { return http.Get(link.substr(link.find("/uploads/")))->status; };
    const auto Shown = [&](GameClient& runner, const std::string& table) {
        return !runner.Call("GetHighscores", {{"C", table}})["Data"]["Hs"][0].value("AD", "").empty();
    };
    // The best player keeps two runs and an upload; another player a run and an upload.
    GameClient best = From("127.2.0.1", "Best");
    GameClient other = From("127.3.0.1", "Other");
    const auto [bestStatus, bestFile] = best.Upload(file);
    const auto [otherStatus, otherFile] = other.Upload(file);
    ASSERT_EQ(bestStatus, 200);
    ASSERT_EQ(otherStatus, 200);
    ASSERT_EQ(SendRun(best, "speed", "90"), 200);
    ASSERT_EQ(SendRun(best, "drift"), 200);
    ASSERT_EQ(SendRun(other, "speed", "80"), 200);
    // Crowds of free accounts from two addresses, each account within every player's budget and holding less than
    // the best player, upload and record until everyone's room is taken many times over.
    for (const char* address : {"127.4.0.1", "127.5.0.1"})
        for (int account = 0; account < 6; ++account) {
            GameClient crowd = From(address, "Crowd");
            ASSERT_EQ(crowd.Upload(file).first, 200);
            ASSERT_EQ(crowd.Upload(file).first, 200);
            ASSERT_EQ(SendRun(crowd, "speed"), 200);
        }
    for (const char* table : {"uploads", "ghosts"}) {
        EXPECT_LE(Count(fmt::format("SELECT TOTAL(size) FROM {}", table)), 6 << 20) << table;
        for (const char* network : {"127.4.0.0/24", "127.5.0.0/24"})
            EXPECT_LE(Count(fmt::format("SELECT TOTAL(t.size) FROM {} t JOIN players p ON p.id = t.player WHERE "
                                        "p.client = '{}'",
                                        table, network)),
                      3 << 20)
                << table << " of " << network;
    }
    EXPECT_EQ(Fetched(bestFile), 200);
    EXPECT_EQ(Fetched(otherFile), 200);
    EXPECT_TRUE(Shown(best, "drift"));
    // Their runs lead the table, both still shown.
    const Json speed = best.Call("GetHighscores", {{"C", "speed"}})["Data"]["Hs"];
    ASSERT_GE(speed.size(), 2u);
    EXPECT_EQ(speed[0]["Id"], best.player);
    EXPECT_EQ(speed[1]["Id"], other.player);
    EXPECT_FALSE(speed[0].value("AD", "").empty());
    EXPECT_FALSE(speed[1].value("AD", "").empty());
}

TEST_F(CrowdBoundsTest, TwentyAddressesOfOneNetworkAreOneClientAndCannotPushOutAPlayersFilesAndRuns) {
    // Each address of the crowd keeps less than the player: counted one by one, the player would hold the most, and
    // his files and runs would go first once the room for all is taken.
    OpenWithLittleRoom();
    httplib::Client http("127.0.0.1", server->Port());
    const std::string file(1 << 20, 'u');
    GameClient player = From("127.2.0.1", "Player");
    std::vector<std::string> files;
    KeepTwoFiles(player, files);
    ASSERT_EQ(SendRun(player, "speed"), 200);
    ASSERT_EQ(SendRun(player, "drift"), 200);
    for (int address = 1; address <= 20; ++address) {
        GameClient crowd = From(fmt::format("127.9.0.{}", address), "Crowd");
        ASSERT_EQ(crowd.Upload(file).first, 200);
        ASSERT_EQ(SendRun(crowd, fmt::format("crowd{}", address)), 200);
    }
    for (const std::string& link : files)
        EXPECT_EQ(http.Get(link.substr(link.find("/uploads/")))->status, 200);
    for (const char* table : {"speed", "drift"})
        EXPECT_FALSE(player.Call("GetHighscores", {{"C", table}})["Data"]["Hs"][0].value("AD", "").empty()) << table;
    for (const char* table : {"uploads", "ghosts"})
        EXPECT_LE(Count(fmt::format("SELECT TOTAL(t.size) FROM {} t JOIN players p ON p.id = t.player WHERE "
                                    "p.client = '127.9.0.0/24'",
                                    table)),
                  3 << 20)
            << table;
}

TEST_F(CrowdBoundsTest, FreshAccountsInTwentyNetworksEachHoldingLessThanAPlayerWhoPlaysPushOutOnlyTheirOwn) {
    // Counted by network alone, the player would hold the most, and his files and runs would go first.
    std::vector<std::string> addresses;
    for (int network = 1; network <= 20; ++network)
        addresses.push_back(fmt::format("127.{}.0.1", 100 + network));
    APlayerAgainstACrowd(addresses, false);
}

TEST_F(CrowdBoundsTest, ANetworkOfAccountsThatPlayAndHoldTheMostLosesItsOwnFirst) {
    APlayerAgainstACrowd({"127.9.0.1", "127.9.0.2", "127.9.0.3"}, true);
}

TEST_F(CrowdBoundsTest, TheAccountsOfOneAddressAreOneStrangerToABoxAndAnOpponentsGiftGoesThrough) {
    GameClient receiver = From("127.2.0.1", "Receiver");
    // A hundred accounts from one address leave a message each, and another hundred from a second one.
    int accepted = 0;
    for (const char* address : {"127.3.0.1", "127.4.0.1"})
        for (int account = 0; account < 100; ++account) {
            GameClient crowd = From(address, "Crowd");
            accepted += crowd.Call("SendMessage", {{"To", receiver.player}, {"M", R"({"type":"text"})"}})["Ss"] == true;
        }
    EXPECT_LE(accepted, 40);
    // A league opponent, no friend, from an address of his own, gets his gift through.
    GameClient opponent = From("127.5.0.1", "Opponent");
    const Json gift = opponent.Call("SendMessage", {{"To", receiver.player}, {"M", R"({"type":"gift","coins":9})"}});
    EXPECT_EQ(gift["Ss"], true) << gift.dump();
    EXPECT_NE(receiver.Call("GetMessages").dump().find("\"coins\":9"), std::string::npos);
}

TEST_F(CrowdBoundsTest, AtTheDatabasesBoundACrowdsDataGivesWaySoPlayersStartSessionsAndWriteAlsoAfterARestart) {
    ServerOptions options;
    options.largestDatabase = 512 * 1024;
    options.addressGuestsPerHour = 100000;
    Open(options);
    GameClient player = From("127.2.0.1", "Player");
    ASSERT_EQ(player.Call("ReportHighscore", {{"C", "speed"}, {"S", "40"}})["Ss"], true);
    ASSERT_NO_FATAL_FAILURE(FillWithACrowd(300));
    // The player who plays starts a session and writes; a new player makes his account and plays.
    EXPECT_EQ(PlaysAsAtAStart(player, 41), "");
    GameClient newcomer = From("127.5.0.1", "Newcomer");
    ASSERT_FALSE(newcomer.player.empty());
    EXPECT_EQ(PlaysAsAtAStart(newcomer, 30), "");
    EXPECT_GE(Count("SELECT COUNT(*) FROM players WHERE client IN ('127.2.0.0/24', '127.5.0.0/24')"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM scores WHERE category = 'speed'"), 2);

    // A restart on the full database serves them at once, each his game on the server's new port.
    RestartAndPlay(options, {{&player, "127.2.0.1"}, {&newcomer, "127.5.0.1"}});
    GameClient late = From("127.6.0.1", "Late");
    ASSERT_FALSE(late.player.empty());
    EXPECT_EQ(PlaysAsAtAStart(late, 20), "");
}

TEST_F(CrowdBoundsTest, AtTheDatabasesBoundTheCrowdsAccountsThatDoNotPlayGiveWayBeforeOneOfItsNetworkWhoPlays) {
    // A player who plays shares his network with a crowd that fills the database: the crowd's network is the one
    // that gives way, and what goes of it is the accounts that do not play, never his run.
    ServerOptions options;
    options.largestDatabase = 2 << 20;
    options.addressGuestsPerHour = 100000;
    Open(options);
    GameClient player = From("127.3.0.9", "Player");
    ComeBack(player);
    ASSERT_EQ(player.Admin("AdvanceClock", {{"seconds", "86400"}})["Ss"], true);
    ComeBack(player);
    ASSERT_EQ(SendRun(player, "speed"), 200);
    ASSERT_NO_FATAL_FAILURE(FillWithACrowd(400));
    ComeBack(player);
    EXPECT_FALSE(player.Call("GetHighscores", {{"C", "speed"}})["Data"]["Hs"][0].value("AD", "").empty());
    EXPECT_EQ(Count(fmt::format("SELECT COUNT(*) FROM players WHERE id = '{}'", player.player)), 1);
}

TEST_F(CrowdBoundsTest, APlayerWhoMovesToAnotherCountryMovesHisScoresToItsTables) {
    GameClient mover = From("127.2.0.1", "Mover");
    GameClient german = From("127.3.0.1", "German");
    GameClient french = From("127.4.0.1", "French");
    ASSERT_EQ(french.Call("SetPlayerData", {{"Co", "fr"}})["Ss"], true);
    // A report's ranks in the player's country's table, before and after it.
    const auto Ranks = [](GameClient& player, int score) {
        const Json ranks =
            player.Call("ReportHighscore", {{"C", "speed"}, {"S", std::to_string(score)}})["Data"]["HC"]["Co"];
        return std::pair(ranks["was"].get<int>(), ranks["is"].get<int>());
    };
    EXPECT_EQ(Ranks(german, 35), std::pair(-1, 1));
    EXPECT_EQ(Ranks(french, 30), std::pair(-1, 1));
    EXPECT_EQ(Ranks(mover, 40), std::pair(-1, 1));
    EXPECT_EQ(Ranks(german, 36), std::pair(2, 2));
    // His game sends his country at each start, as it is; then he moves to France, and back.
    ASSERT_EQ(mover.Call("SetPlayerData", {{"Co", "de"}, {"Ulvl", "3"}})["Ss"], true);
    ASSERT_EQ(mover.Call("SetPlayerData", {{"Co", "fr"}})["Ss"], true);
    EXPECT_EQ(Ranks(german, 37), std::pair(1, 1));
    EXPECT_EQ(Ranks(french, 31), std::pair(2, 2));
    ASSERT_EQ(mover.Call("SetPlayerData", {{"Co", "de"}})["Ss"], true);
    EXPECT_EQ(Ranks(german, 38), std::pair(2, 2));
    EXPECT_EQ(Ranks(french, 32), std::pair(1, 1));
    EXPECT_EQ(Ranks(mover, 41), std::pair(1, 1));
}

TEST_F(ServerBoundsTest, ARewardCheckedOverAndOverKeepsOneOpenCheckAndTheLastOneIsConfirmed) {
    // A player wins the week's league group of two.
    GameClient winner = Player("Winner");
    GameClient loser = Player("Loser");
    for (GameClient* player : {&winner, &loser})
        ASSERT_EQ(player->Call("ManageLeagueLevel", {{"Lvl", "1"}})["Ss"], true);
    const Fields room{{"R_max", "2"}, {"EC", "match"}};
    const std::string id = winner.Call("FillUpRoom", room)["Data"]["R"];
    ASSERT_EQ(loser.Call("FillUpRoom", room)["Data"]["R"], id);
    ASSERT_EQ(
        winner.Call("ReportRoomScore", {{"Rid", id}, {"rr", winner.player + ",1,20;" + loser.player + ",2,1"}})["Ss"],
        true);
    const std::int64_t week = 7 * 86400, now = winner.Admin("AdvanceClock", {{"seconds", "0"}})["Data"]["CurrentTime"];
    winner.Admin("AdvanceClock", {{"seconds", std::to_string(week - (now - 4 * 86400) % week + 60)}});
    winner.StartSession();
    // His game asks for the reward again and again before it confirms it: each check was kept for good.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(winner.Call("CheckReward")["Data"].contains("Rwd"));
    EXPECT_LE(Count("SELECT COUNT(*) FROM rewardChecks"), 1);
    EXPECT_EQ(winner.Call("AuthReward", {{"RI", winner.LastStamp()}})["Ss"], true);
    EXPECT_EQ(winner.Call("CheckReward")["Data"], Json::object());
}

} // namespace
} // namespace asyncserver::testing
