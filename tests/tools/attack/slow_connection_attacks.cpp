// Silent and trickling connections, and TLS handshakes that stall, beside a real client of each test server: the
// real client's calls are answered at once all the same.

#include "hostile_peers.h"
#include "promo-server/promo_server.h"
#include "server_client.h"
#include "support/engine_test.h"

#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>

#include <cstdlib>

namespace attack {
namespace {

using asyncserver::testing::GameClient;
using asyncserver::testing::TestSettings;

/// What a loaded machine still meets for one call that an idle one answers in milliseconds; a server that serves
/// one connection at a time takes tens of seconds behind the peers below.
constexpr double promptly = 3;

TEST(SlowConnectionAttackTest, TheAsyncServerAnswersARealPlayerAtOnceBesideThousandsOfSlowConnections) {
    asyncserver::ServerOptions options;
    options.port = 0;
    options.settings = TestSettings();
    asyncserver::AsyncServer server(std::move(options));
    std::string whyNot;
    ASSERT_TRUE(server.Open(&whyNot)) << whyNot;
    server.Start();

    SlowPeers peers(server.Port(), {2000, 20, 20});
    ASSERT_EQ(peers.Open(), 2040);
    GameClient player(server.Port(), TestSettings());
    EXPECT_LT(Seconds([&] { player.SignUp("Real"); }), promptly);
    ASSERT_FALSE(player.player.empty());
    // He plays on while they keep at it.
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_LT(Seconds([&] {
                      EXPECT_EQ(player.Call("ReportAdditiveHighscore", {{"C", "open"}, {"S", "1"}})["Ss"], true);
                  }),
                  promptly);
    }
    EXPECT_EQ(player.Call("GetHighscores", {{"C", "open"}})["Data"]["Hs"][0]["S"], 5);
}

TEST(SlowConnectionAttackTest, TheTlsPromoServerAnswersARealClientAtOnceBesideStalledHandshakes) {
    engine::TemporaryFolder folder;
    ASSERT_EQ(std::system(("bash '" HOLDVANE_TEST_AUTHORITY "' '" + folder.Path().string() + "'").c_str()), 0);
    promoserver::ServerOptions options;
    options.folder = HOLDVANE_PROMO_ANSWERS;
    options.port = 0;
    options.certificate = (folder.Path() / "server.pem").string();
    options.key = (folder.Path() / "server-key.pem").string();
    promoserver::PromoServer server(options);
    std::string whyNot;
    ASSERT_TRUE(server.Open(&whyNot)) << whyNot;
    server.Start();

    // Silent connections to a TLS port are handshakes that never begin; the others trickle inside a handshake that
    // never ends, which the server reads as garbage or waits on alike.
    SlowPeers peers(server.Port(), {400, 20, 0});
    httplib::SSLClient client("127.0.0.1", server.Port());
    client.set_ca_cert_path((folder.Path() / "authority.pem").c_str());
    client.enable_server_certificate_verification(true);
    client.set_connection_timeout(20);
    client.set_read_timeout(20);
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const httplib::Result answer =
            client.Post("/api/runtime/queue", R"({"productId":"holdvane","queueName":"main"})", "application/json");
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), promptly);
        ASSERT_TRUE(answer) << httplib::to_string(answer.error());
        EXPECT_EQ(answer->status, 200);
        EXPECT_NE(answer->body.find("holdvane"), std::string::npos);
    }
    EXPECT_EQ(server.HitsUnder("/api/runtime/queue"), 3);
}

} // namespace
} // namespace attack
