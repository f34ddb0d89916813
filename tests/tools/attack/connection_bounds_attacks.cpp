// Peers that would make a test server hold what they never take: requests sent on and on without reading an answer,
// and connections enough to use every descriptor of the process.

#include "server_client.h"
#include "support/engine_test.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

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

TEST_F(ConnectionBoundsTest, AtTheDescriptorLimitTheServerWaitsSaysSoOnceAndAcceptsAgainWhenItCan) {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit before = limit;
    // The player's socket is made while there are descriptors; then the few left are taken.
    const int player = Socket(server->Port(), false);
    ASSERT_GE(player, 0);
    limit.rlim_cur = static_cast<rlim_t>(OpenDescriptors() + 16);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    std::vector<int> taken;
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        taken.push_back(fd);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(server->Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(player, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string request = "GET /multibotsnicks/nicks.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    ASSERT_EQ(send(player, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    for (int waited = 0; waited < 500 && Logged("cannot accept") == 0; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Logged("cannot accept"), 1);

    // Once descriptors free, the waiting player is served.
    for (const int fd : taken)
        close(fd);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
    timeval patience{20, 0};
    setsockopt(player, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    char answer[64] = {};
    const ssize_t got = recv(player, answer, sizeof answer - 1, MSG_WAITALL);
    EXPECT_GT(got, 0);
    EXPECT_EQ(std::string(answer).substr(0, 12), "HTTP/1.1 200");
    EXPECT_EQ(Logged("cannot accept"), 1);
    close(player);
}

} // namespace
} // namespace asyncserver::testing
