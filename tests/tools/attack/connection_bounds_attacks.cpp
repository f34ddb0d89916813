// Peers that would make a test server hold what they never take: requests sent on and on without reading an answer,
// connections enough to use every descriptor of the process, and TLS handshakes trickled a byte at a time.

#include "server_client.h"
#include "support/engine_test.h"
#include "web-server/web_server.h"

#define CPPHTTPLIB_OPENSSL_SUPPORT
#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace asyncserver::testing {
namespace {

int Socket(int port, bool connected = true) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || !connected)
        return fd;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::int64_t ResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::stoll(line.substr(6)) * 1024;
    return 0;
}

/// The descriptors open now, without the one that the listing itself takes.
int OpenDescriptors() {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {})) - 1;
}

class ConnectionBoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ServerOptions options;
        options.port = 0;
        options.settings = TestSettings();
        options.log = [this](std::string_view line) {
            std::lock_guard guard(logged);
            log.emplace_back(line);
        };
        server = std::make_unique<AsyncServer>(std::move(options));
        ASSERT_TRUE(server->Open());
        server->Start();
    }

    int Logged(std::string_view part) {
        std::lock_guard guard(logged);
        return static_cast<int>(std::ranges::count_if(
            log, [part](const std::string& line) { return line.find(part) != std::string::npos; }));
    }

    std::mutex logged;
    std::vector<std::string> log;
    std::unique_ptr<AsyncServer> server;
};

TEST_F(ConnectionBoundsTest, APeerThatReadsNoAnswerIsReadNoFurther) {
#ifdef HOLDVANE_UNDER_SANITIZER
    GTEST_SKIP() << "a sanitizer's quarantine and pace say nothing of the server's own bounds";
#endif
    const int peer = Socket(server->Port());
    ASSERT_GE(peer, 0);
    const std::int64_t before = ResidentBytes();
    // Pictures, whose answers are large beside their requests, asked for on and on and never read.
    std::string requests;
    for (int i = 0; i < 2000; ++i)
        requests += "GET /graph/g_x/picture HTTP/1.1\r\nHost: x\r\n\r\n";
    constexpr std::int64_t cap = std::int64_t{256} << 20;
    std::int64_t sent = 0;
    // The server stops reading once what waits unread passes its bound: the peer's sending then blocks for good.
    for (int refused = 0; refused < 100 && sent < cap;) {
        const ssize_t wrote = send(peer, requests.data(), requests.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (wrote > 0) {
            sent += wrote;
            refused = 0;
        } else {
            ++refused;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    EXPECT_LT(sent, std::int64_t{48} << 20);
    EXPECT_LT(ResidentBytes() - before, std::int64_t{64} << 20);
    // A real player is served all the while.
    GameClient player(server->Port(), TestSettings());
    player.SignUp("Real");
    EXPECT_FALSE(player.player.empty());
    close(peer);
}

TEST_F(ConnectionBoundsTest, AtTheDescriptorLimitTheIdlestConnectionsMakeRoomAndTheLogSaysSoOnce) {
#ifdef HOLDVANE_UNDER_SANITIZER
    GTEST_SKIP() << "a sanitizer's quarantine and pace say nothing of the server's own bounds";
#endif
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit before = limit;
    // The player's socket is made while there are descriptors; then idle connections take all that are left.
    const int player = Socket(server->Port(), false);
    ASSERT_GE(player, 0);
    limit.rlim_cur = static_cast<rlim_t>(OpenDescriptors() + 64);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    std::vector<int> idle;
    for (int fd; (fd = Socket(server->Port())) >= 0;)
        idle.push_back(fd);
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        idle.push_back(fd);
    ASSERT_GT(idle.size(), 10u);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(server->Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(player, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string request = "GET /multibotsnicks/nicks.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    ASSERT_EQ(send(player, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    // Served before the idle connections would time out by themselves (10 s), with room for a busy machine.
    timeval patience{9, 0};
    setsockopt(player, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    char answer[64] = {};
    const ssize_t got = recv(player, answer, sizeof answer - 1, MSG_WAITALL);
    for (const int fd : idle)
        close(fd);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
    EXPECT_GT(got, 0);
    EXPECT_EQ(std::string(answer).substr(0, 12), "HTTP/1.1 200");
    EXPECT_EQ(Logged("cannot accept"), 1);
    close(player);
}

TEST_F(ConnectionBoundsTest, BodiesHeldOneByteShortAreBoundedInTheirSumAndTheirMemoryGoesBack) {
    const std::int64_t before = ResidentBytes();
    std::vector<int> peers;
    const std::string piece(256 * 1024, 'b');
    for (int i = 0; i < 120; ++i) {
        const int fd = Socket(server->Port());
        ASSERT_GE(fd, 0);
        const std::string head = "POST /FileUpload.php HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; "
                                 "boundary=b\r\nContent-Length: 4194304\r\n\r\n";
        send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        for (int sent = 0; sent < 8; ++sent)
            send(fd, piece.data(), piece.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        peers.push_back(fd);
    }
    // 120 bodies of 2 MB pass what all may hold together (64 MB): the server ends the largest and says so.
    for (int waited = 0; waited < 500 && Logged("hold more than") == 0; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(Logged("hold more than"), 1);
    GameClient player(server->Port(), TestSettings());
    player.SignUp("Real");
    EXPECT_EQ(player.Upload(std::string(1 << 20, 'r')).first, 200);
    // What the ended ones held goes back to the system: what is left is about the budget, not the 240 MB sent. A
    // sanitizer's quarantine keeps freed memory, so it is read only without one.
#ifndef HOLDVANE_UNDER_SANITIZER
    for (int waited = 0; waited < 250 && ResidentBytes() - before > std::int64_t{112} << 20; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LT(ResidentBytes() - before, std::int64_t{112} << 20);
#else
    (void)before;
#endif
    for (const int fd : peers)
        close(fd);
}

/// Whether the server has closed this connection: its end is read, or it was reset.
bool Closed(int fd) {
    char byte = 0;
    const ssize_t got = recv(fd, &byte, 1, MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

TEST(HandshakeBoundsTest, TrickledHandshakesCountInTheBudgetAndEndAtTheirDeadlineWhileARealClientIsServed) {
    engine::TemporaryFolder folder;
    ASSERT_EQ(std::system(("bash '" HOLDVANE_TEST_AUTHORITY "' '" + folder.Path().string() + "'").c_str()), 0);
    std::mutex logged;
    std::vector<std::string> log;
    webserver::Options options;
    options.certificate = (folder.Path() / "server.pem").string();
    options.key = (folder.Path() / "server-key.pem").string();
    // Small bounds, so that a hundred handshakes pass them; the idle timeout is far off, and a trickle resets it.
    options.receivingBudget = std::size_t{2} << 20;
    options.handshakeSeconds = 2;
    options.idleSeconds = 120;
    options.log = [&](std::string_view line) {
        std::lock_guard guard(logged);
        log.emplace_back(line);
    };
    const auto Logged = [&](std::string_view part) {
        std::lock_guard guard(logged);
        return std::ranges::count_if(log, [part](const std::string& line) { return line.find(part) != line.npos; });
    };
    webserver::Server server(options,
                             [](const webserver::Request&, webserver::Response& answer) { answer.body = "served"; });
    std::string whyNot;
    ASSERT_TRUE(server.Open(&whyNot)) << whyNot;
    server.Start();

    // Each peer begins a hello that names a record of 512 bytes and sends no more of it.
    const std::string begun("\x16\x03\x01\x02\x00", 5);
    std::vector<int> peers;
    for (int i = 0; i < 100; ++i) {
        const int fd = Socket(server.Port());
        ASSERT_GE(fd, 0);
        ASSERT_EQ(send(fd, begun.data(), begun.size(), MSG_NOSIGNAL), 5);
        peers.push_back(fd);
    }
    for (int waited = 0; waited < 500 && !Closed(peers.front()); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The oldest went; the newest are within the budget and go on.
    EXPECT_TRUE(Closed(peers.front()));
    EXPECT_FALSE(Closed(peers.back()));
    EXPECT_EQ(Logged("hold more than"), 1);

    // A real client's handshake and call beside them.
    httplib::SSLClient client("127.0.0.1", server.Port());
    client.set_ca_cert_path((folder.Path() / "authority.pem").c_str());
    client.enable_server_certificate_verification(true);
    const httplib::Result answer = client.Get("/");
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->body, "served");

    // The rest trickle on, a byte of their hello at a time, and end at the handshake's deadline all the same.
    const auto allClosed = [&] { return std::ranges::all_of(peers, Closed); };
    for (int waited = 0; waited < 300 && !allClosed(); ++waited) {
        for (const int fd : peers)
            send(fd, "\x01", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(allClosed());
    EXPECT_EQ(Logged("hold more than"), 1);
    for (const int fd : peers)
        close(fd);
}

} // namespace
} // namespace asyncserver::testing
