#include "async/client/qorvx_requests.h"
#include "async/support/server_game_test.h"
#include "hostile_peers.h"

#include <chrono>

namespace QORVX {
namespace {

asyncserver::ServerSettings Settings() {
    asyncserver::ServerSettings settings;
    settings.applicationId = "7";
    settings.applicationCode = "attack-application-code";
    settings.sessionSalt = "a:0123456789abcdefghijklmnopqrstu:";
    settings.rewardCode = "attack-reward-c";
    return settings;
}

class ClientBesideSlowPeersTest : public ServerGameTest {
protected:
    ClientBesideSlowPeersTest() { settings = Settings(); }
};

// Thousands of silent connections and a few that trickle their headers or bodies are held open before the game
// starts: the game registers, reports and reads its rankings as on an idle server, each call on the real clock well
// within the client's own time-out, and its first attempt answers each (no second attempt at 5 seconds was needed).
TEST_F(ClientBesideSlowPeersTest, TheGamesClientPlaysOnWhileSlowConnectionsHoldTheServer) {
    attack::SlowPeers peers(server->Port(), {2000, 20, 20});
    ASSERT_EQ(peers.Open(), 2040);
    const auto started = std::chrono::steady_clock::now();
    Client& client = StartWithPlayerData();
    ASSERT_TRUE(client.playerDataSet);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 5);

    for (int i = 1; i <= 3; ++i) {
        bool reported = false;
        const auto sent = std::chrono::steady_clock::now();
        client.requestQueue.Add(QORVXRequests::ReportHighscore([&](const ReportScoreArgs&) { reported = true; },
                                                               std::string("open"), 100.0f * i, std::nullopt));
        ASSERT_TRUE(RunUntilReally([&] { return reported && client.requestQueue.IsEmpty(); }, 20));
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count(), 3);
    }
    std::optional<std::size_t> rows;
    client.requestQueue.Add(QORVXRequests::GetHighscores(
        [&](const GetRankingsArgs& args) { rows = args.rankings ? args.rankings->size() : 0; }, std::string("open"),
        std::nullopt, std::nullopt, false, false));
    ASSERT_TRUE(RunUntilReally([&] { return rows.has_value(); }, 20));
    EXPECT_EQ(*rows, 1u);
}

} // namespace
} // namespace QORVX
