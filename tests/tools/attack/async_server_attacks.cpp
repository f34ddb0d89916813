#include "server_client.h"
#include "support/engine_test.h"

#include <fmt/format.h>
#include <sqlite3.h>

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
        options.log = [this](std::string_view line) {
            std::lock_guard guard(logged);
            log.emplace_back(line);
        };
        options.database = (folder.Path() / "server.db").string();
        options.port = 0;
        options.settings = TestSettings();
        options.keptAnswers = keptAnswers;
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
    const std::int64_t before = Count("SELECT COUNT(*) FROM answers");
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(player.Call("GetHighscores", {{"C", "open"}, {"Cnt", "100"}})["Ss"], true);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM answers"), before);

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
    httplib::MultipartFormDataItems form = {
        {"action", "level upload", "", ""},
        {"file", "<html><script>alert(document.cookie)</script></html>", "page.html", "text/html"},
    };
    const auto posted = http.Post("/FileUpload.php", form);
    ASSERT_TRUE(posted);
    ASSERT_EQ(posted->status, 200) << posted->body;
    const std::string path = posted->body.substr(posted->body.find("/uploads/"));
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
    httplib::Client http("127.0.0.1", server->Port());
    for (const std::size_t size : {64 * 1024, 4 * 1024, 512, 64}) {
        const std::string run(size, 'g');
        int status = 200;
        for (int i = 0; i < 400 && status == 200; ++i) {
            const auto posted =
                http.Post("/FileUpload.php",
                          httplib::MultipartFormDataItems{{"action", "level upload", "", ""},
                                                          {"file", run, "run.bin", "application/octet-stream"}});
            ASSERT_TRUE(posted);
            status = posted->status;
        }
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

} // namespace
} // namespace asyncserver::testing
