// Peers that would make a test server hold what they never take: requests sent on and on without reading an answer,
// connections enough to use every descriptor of the process, and TLS handshakes trickled a byte at a time.

#include "hostile_peers.h"
#include "server_client.h"
#include "support/engine_test.h"
#include "web-server/web_server.h"

#define CPPHTTPLIB_OPENSSL_SUPPORT
#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace asyncserver::testing {
namespace {

/// A connection to the port, from the loopback address `from` when one is named (127.0.0.1 otherwise).
int Socket(int port, bool connected = true, const char* from = nullptr) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || !connected)
        return fd;
    if (from) {
        sockaddr_in source{};
        source.sin_family = AF_INET;
        inet_pton(AF_INET, from, &source.sin_addr);
        if (bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
            close(fd);
            return -1;
        }
    }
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
    const int base = OpenDescriptors();
    limit.rlim_cur = static_cast<rlim_t>(base + 64);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    // Idle connections that the server has taken, two descriptors each here as the server shares this process, and
    // then this test's own files take what is left: on a network the descriptors of a server at its limit are its
    // connections, never its clients' sockets, so the server must have taken every idle one first.
    constexpr int idleConnections = 28;
    std::vector<int> idle;
    for (int i = 0; i < idleConnections; ++i) {
        const int fd = Socket(server->Port());
        ASSERT_GE(fd, 0);
        idle.push_back(fd);
    }
    for (int waited = 0; waited < 1000 && OpenDescriptors() < base + 2 * idleConnections; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(OpenDescriptors(), base + 2 * idleConnections);
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        idle.push_back(fd);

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

TEST_F(ConnectionBoundsTest, BodiesInFlightFromManyAddressesHoldNoMoreThanTheBudgetEvenAtTheirPeak) {
#ifdef HOLDVANE_UNDER_SANITIZER
    GTEST_SKIP() << "a sanitizer's quarantine and pace say nothing of the server's own bounds";
#endif
    // The highest of the process's resident memory while the bodies come, read every few milliseconds.
    const std::int64_t before = ResidentBytes();
    std::atomic<std::int64_t> peak = before;
    std::atomic<bool> sampling = true;
    std::thread sampler([&] {
        while (sampling) {
            peak = std::max<std::int64_t>(peak, ResidentBytes());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    // Three hundred uploads of 4 MB from thirty addresses, each sent whole but its last byte, as fast as the
    // server takes them.
    const std::string head = "POST /FileUpload.php HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; "
                             "boundary=b\r\nContent-Length: 4194304\r\n\r\n";
    const std::string piece(64 * 1024, 'b');
    struct Peer {
        int fd = -1;
        std::size_t sent = 0;
    };
    std::vector<Peer> peers;
    for (int i = 0; i < 300; ++i) {
        const std::string from = fmt::format("127.0.1.{}", i % 30 + 1);
        const int fd = Socket(server->Port(), true, from.c_str());
        ASSERT_GE(fd, 0);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        peers.push_back({fd, 0});
    }
    const std::size_t body = 4194304 - 1;
    for (int round = 0; round < 4000; ++round) {
        bool sending = false;
        for (Peer& peer : peers) {
            if (peer.sent >= body || Closed(peer.fd))
                continue;
            const ssize_t took =
                send(peer.fd, piece.data(), std::min(piece.size(), body - peer.sent), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (took > 0) {
                peer.sent += static_cast<std::size_t>(took);
                sending = true;
            }
        }
        if (!sending)
            break;
    }
    sampling = false;
    sampler.join();
    // What the server held at the peak is about its budget of 64 MB, not the 1.2 GB sent, and a player is served.
    EXPECT_LT(peak - before, std::int64_t{96} << 20);
    EXPECT_GE(Logged("hold more than"), 1);
    GameClient player(server->Port(), TestSettings());
    player.SignUp("Real");
    EXPECT_EQ(player.Upload(std::string(1 << 20, 'r')).first, 200);
    for (const Peer& peer : peers)
        close(peer.fd);
}

/// A TLS server of the test authority's certificate, whose every answer is "served", and the lines it logs.
class TlsServerTest : public ::testing::Test {
protected:
    void Open(webserver::Options options) {
        ASSERT_EQ(std::system(("bash '" HOLDVANE_TEST_AUTHORITY "' '" + folder.Path().string() + "'").c_str()), 0);
        options.certificate = (folder.Path() / "server.pem").string();
        options.key = (folder.Path() / "server-key.pem").string();
        options.log = [this](std::string_view line) {
            std::lock_guard guard(logged);
            log.emplace_back(line);
        };
        server = std::make_unique<webserver::Server>(
            options, [](const webserver::Request&, webserver::Response& answer) { answer.body = "served"; });
        std::string whyNot;
        ASSERT_TRUE(server->Open(&whyNot)) << whyNot;
        server->Start();
    }

    long Logged(std::string_view part) {
        std::lock_guard guard(logged);
        return std::ranges::count_if(log, [part](const std::string& line) { return line.find(part) != line.npos; });
    }

    /// A real client's whole call over TLS.
    httplib::Result Call() {
        httplib::SSLClient client("127.0.0.1", server->Port());
        client.set_ca_cert_path((folder.Path() / "authority.pem").c_str());
        client.enable_server_certificate_verification(true);
        return client.Get("/");
    }

    engine::TemporaryFolder folder;
    std::mutex logged;
    std::vector<std::string> log;
    std::unique_ptr<webserver::Server> server;
};

using HandshakesOfAnAddressTest = TlsServerTest;

TEST_F(HandshakesOfAnAddressTest, OneAddressesHandshakesCrowdOutNoOtherAddresses) {
    webserver::Options options;
    // A budget of about 146 handshakes, which the crowd below passes twice over; nothing ends by time.
    options.receivingBudget = std::size_t{8} << 20;
    options.handshakeSeconds = 120;
    options.idleSeconds = 120;
    Open(options);
    const std::string begun("\x16\x03\x01\x02\x00", 5);
    const auto Begin = [&](const char* from) {
        const int fd = Socket(server->Port(), true, from);
        if (fd >= 0)
            send(fd, begun.data(), begun.size(), MSG_NOSIGNAL);
        return fd;
    };
    // A player on a slow line is in the middle of his hello, from an address of his own; a neighbour has sent his
    // whole hello from the address that is about to flood, and the server has answered it.
    const int player = Begin("127.0.0.1");
    ASSERT_GE(player, 0);
    const int neighbour = Socket(server->Port(), true, "127.0.0.2");
    ASSERT_GE(neighbour, 0);
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL* neighbours = SSL_new(context);
    BIO* toServer = BIO_new(BIO_s_mem());
    SSL_set_bio(neighbours, BIO_new(BIO_s_mem()), toServer);
    ASSERT_EQ(SSL_get_error(neighbours, SSL_connect(neighbours)), SSL_ERROR_WANT_READ);
    char hello[4096];
    const int helloLength = BIO_read(toServer, hello, sizeof hello);
    ASSERT_GT(helloLength, 0);
    ASSERT_EQ(send(neighbour, hello, static_cast<std::size_t>(helloLength), MSG_NOSIGNAL), helloLength);
    for (int waited = 0; waited < 500; ++waited) {
        char byte = 0;
        if (recv(neighbour, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 1)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // That address begins 300 handshakes; four more begin 64 each.
    std::vector<int> flood, crowd;
    for (int i = 0; i < 300; ++i)
        flood.push_back(Begin("127.0.0.2"));
    for (const char* from : {"127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"})
        for (int i = 0; i < 64; ++i)
            crowd.push_back(Begin(from));
    ASSERT_TRUE(std::ranges::none_of(flood, [](int fd) { return fd < 0; }));
    for (int waited = 0; waited < 500 && (Logged("hold more than") == 0 || !Closed(flood.front())); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The flooding address keeps no more than its share, the crowd passes the budget, and the handshakes that are
    // half done go on: the player's from an address of his own, the neighbour's from the flooding one.
    EXPECT_TRUE(Closed(flood.front()));
    EXPECT_LE(std::ranges::count_if(flood, [](int fd) { return !Closed(fd); }), 64);
    // What the server sent it is read first: only its end tells.
    char flight[16384];
    while (recv(neighbour, flight, sizeof flight, MSG_DONTWAIT) > 0) {
    }
    EXPECT_FALSE(Closed(neighbour));
    EXPECT_EQ(Logged("TLS handshakes under way"), 1);
    EXPECT_EQ(Logged("hold more than"), 1);
    EXPECT_FALSE(Closed(player));
    const httplib::Result answer = Call();
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->body, "served");
    SSL_free(neighbours);
    SSL_CTX_free(context);
    close(neighbour);
    close(player);
    for (const int fd : flood)
        close(fd);
    for (const int fd : crowd)
        close(fd);
}

TEST_F(HandshakesOfAnAddressTest, AFloodOfHellosFromAPlayersOwnAddressFailsNoneOfHisCalls) {
    Open(webserver::Options{});
    // A whole client hello, as any client's first message.
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL* client = SSL_new(context);
    BIO* toServer = BIO_new(BIO_s_mem());
    SSL_set_bio(client, BIO_new(BIO_s_mem()), toServer);
    ASSERT_EQ(SSL_get_error(client, SSL_connect(client)), SSL_ERROR_WANT_READ);
    char hello[4096];
    const int helloLength = BIO_read(toServer, hello, sizeof hello);
    ASSERT_GT(helloLength, 0);
    // From the player's own address, hellos come on and on and never go further, each as soon as the server has
    // answered the last, so that the flood outruns no server however loaded the machine; it keeps a few hundred
    // connections open, and stops within the ports that the machine has to connect from.
    std::atomic<bool> flooding = true;
    std::atomic<int> sent = 0;
    std::thread flood([&] {
        std::deque<int> open;
        while (flooding && sent < 3000) {
            if (const int fd = Socket(server->Port(), true, "127.0.0.1"); fd >= 0) {
                send(fd, hello, static_cast<std::size_t>(helloLength), MSG_NOSIGNAL);
                open.push_back(fd);
                ++sent;
                pollfd answered{fd, POLLIN, 0};
                poll(&answered, 1, 2000);
            }
            while (open.size() > 200) {
                close(open.front());
                open.pop_front();
            }
        }
        for (const int fd : open)
            close(fd);
    });
    while (sent < 100)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int failed = 0;
    for (int call = 0; call < 240; ++call) {
        const httplib::Result answer = Call();
        failed += !answer || answer->body != "served";
    }
    flooding = false;
    flood.join();
    EXPECT_EQ(failed, 0);
    EXPECT_GE(Logged("TLS handshakes under way"), 1);
    SSL_free(client);
    SSL_CTX_free(context);
}

TEST_F(ConnectionBoundsTest, ARequestTrickledPastItsDeadlineIsCutOffAndItsMemoryGoesBack) {
    ServerOptions options;
    options.port = 0;
    options.settings = TestSettings();
    options.requestSeconds = 2;
    options.limits = [this](std::string_view line) {
        std::lock_guard guard(logged);
        log.emplace_back(line);
    };
    AsyncServer short_(std::move(options));
    ASSERT_TRUE(short_.Open());
    short_.Start();
    const std::int64_t before = ResidentBytes();
    // Twenty-four uploads send a megabyte at once, then a byte every 100 ms: never idle, and within what all may
    // hold, as the memory that the pieces take is counted.
    const std::string head = "POST /FileUpload.php HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; "
                             "boundary=b\r\nContent-Length: 4194304\r\n\r\n";
    const std::string piece(1 << 20, 'b');
    std::vector<int> peers;
    for (int i = 0; i < 24; ++i) {
        const int fd = Socket(short_.Port());
        ASSERT_GE(fd, 0);
        send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        send(fd, piece.data(), piece.size(), MSG_NOSIGNAL);
        peers.push_back(fd);
    }
    GameClient player(short_.Port(), TestSettings());
    player.SignUp("Real");
    EXPECT_FALSE(player.player.empty());
    const auto allClosed = [&] { return std::ranges::all_of(peers, Closed); };
    for (int waited = 0; waited < 80 && !allClosed(); ++waited) {
        for (const int fd : peers)
            send(fd, "b", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Cut off at the deadline, well before the idle time (which their trickle would reset anyway).
    EXPECT_TRUE(allClosed());
    EXPECT_EQ(Logged("hold more than"), 0);
#ifndef HOLDVANE_UNDER_SANITIZER
    for (int waited = 0; waited < 500 && ResidentBytes() - before > std::int64_t{24} << 20; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LT(ResidentBytes() - before, std::int64_t{24} << 20);
#else
    (void)before;
#endif
    for (const int fd : peers)
        close(fd);
}

/// A plain server whose "/big" answers 8 MB and whose "/hold" keeps its worker until `released`; the rest answer
/// "served".
class PlainServerTest : public ::testing::Test {
protected:
    void Open(webserver::Options options) {
        options.log = [this](std::string_view line) {
            std::lock_guard guard(logged);
            log.emplace_back(line);
        };
        server = std::make_unique<webserver::Server>(
            options, [this](const webserver::Request& request, webserver::Response& answer) {
                if (request.path == "/big") {
                    answer.body.assign(std::size_t{8} << 20, 'a');
                } else if (request.path == "/hold") {
                    held = true;
                    while (!released)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                } else {
                    answer.body = "served";
                }
            });
        std::string whyNot;
        ASSERT_TRUE(server->Open(&whyNot)) << whyNot;
        server->Start();
    }
    void TearDown() override {
        released = true;
        server.reset();
    }

    long Logged(std::string_view part) {
        std::lock_guard guard(logged);
        return std::ranges::count_if(log, [part](const std::string& line) { return line.find(part) != line.npos; });
    }

    std::string Served() {
        httplib::Client client("127.0.0.1", server->Port());
        const httplib::Result answer = client.Get("/");
        return answer ? answer->body : httplib::to_string(answer.error());
    }

    std::mutex logged;
    std::vector<std::string> log;
    std::atomic<bool> held{false}, released{false};
    std::unique_ptr<webserver::Server> server;
};

using AnswersInSumTest = PlainServerTest;

TEST_F(AnswersInSumTest, PeersThatAskAndNeverReadHoldNoMoreThanTheBudgetOfAllAnswers) {
    webserver::Options options;
    options.sendingBudget = std::size_t{16} << 20;
    Open(options);
    // Twenty peers each ask for 8 MB through a tiny window and read nothing: most of it waits in the server.
    std::vector<int> peers;
    const std::string request = "GET /big HTTP/1.1\r\nHost: x\r\n\r\n";
    for (int i = 0; i < 20; ++i) {
        const int fd = Socket(server->Port(), false);
        const int window = 4096;
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(server->Port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        peers.push_back(fd);
    }
    for (int waited = 0; waited < 500 && Logged("answers that wait") == 0; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Logged("answers that wait"), 1);
    EXPECT_EQ(Served(), "served");
    // The largest were ended: their answers end short. Those left are whole.
    int cut = 0, whole = 0;
    for (const int fd : peers) {
        timeval patience{10, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        std::size_t got = 0;
        std::vector<char> buffer(1 << 16);
        for (ssize_t read; got < (std::size_t{8} << 20) && (read = recv(fd, buffer.data(), buffer.size(), 0)) > 0;)
            got += static_cast<std::size_t>(read);
        (got >= (std::size_t{8} << 20) ? whole : cut) += 1;
        close(fd);
    }
    EXPECT_GE(cut, 10);
    EXPECT_GE(whole, 1);
}

TEST_F(AnswersInSumTest, WholeRequestsThatWaitForAWorkerAreBoundedInTheirSum) {
    webserver::Options options;
    options.workers = 1;
    options.largestBody = std::size_t{2} << 20;
    options.queuedBudget = std::size_t{4} << 20;
    Open(options);
    // The only worker is kept busy; meanwhile twenty bodies of a megabyte come whole, one after another.
    const int holder = Socket(server->Port());
    const std::string hold = "GET /hold HTTP/1.1\r\nHost: x\r\n\r\n";
    send(holder, hold.data(), hold.size(), MSG_NOSIGNAL);
    for (int waited = 0; waited < 500 && !held; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(held);
    const std::string head = "POST /body HTTP/1.1\r\nHost: x\r\nContent-Length: 1048576\r\n\r\n";
    const std::string body(1 << 20, 'q');
    std::vector<int> peers;
    for (int i = 0; i < 20; ++i) {
        const int fd = Socket(server->Port());
        send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        send(fd, body.data(), body.size(), MSG_NOSIGNAL);
        peers.push_back(fd);
    }
    // Those past the budget are told at once that the server is busy; the rest wait for the worker.
    int busy = 0;
    for (const int fd : peers) {
        timeval patience{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        char answer[16] = {};
        if (recv(fd, answer, sizeof answer - 1, MSG_WAITALL) > 0 && std::string(answer).starts_with("HTTP/1.1 503"))
            ++busy;
    }
    EXPECT_GE(busy, 14);
    released = true;
    EXPECT_EQ(Served(), "served");
    for (const int fd : peers)
        close(fd);
    close(holder);
}

TEST_F(ConnectionBoundsTest, ACrowdOfCallsEachWithinItsOwnRightWritesTheLogAtAPace) {
    ServerOptions options;
    options.port = 0;
    options.settings = TestSettings();
    options.logLinesPerSecond = 20;
    options.log = [this](std::string_view line) {
        std::lock_guard guard(logged);
        log.emplace_back(line);
    };
    auto paced = std::make_unique<AsyncServer>(std::move(options));
    ASSERT_TRUE(paced->Open());
    paced->Start();
    std::vector<std::thread> callers;
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i)
        callers.emplace_back([port = paced->Port()] {
            httplib::Client client("127.0.0.1", port);
            for (int call = 0; call < 750; ++call)
                client.Post("/api/GetHighscores", "a=1&a=1", "application/x-www-form-urlencoded");
        });
    for (std::thread& caller : callers)
        caller.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    paced.reset();
    // Each refused call has its line, 20 a second at most in all; how many more came is said.
    const long lines = Logged("a field came twice");
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, static_cast<long>(20 * (std::ceil(seconds) + 1)));
    EXPECT_GE(Logged("more lines were left out"), 1);
}

/// A server program started as an operator starts it, with few descriptors, and what it writes.
class ServerProgram {
public:
    ServerProgram(std::vector<std::string> arguments, int descriptors)
        : program(std::move(arguments), [descriptors] {
              rlimit limit{static_cast<rlim_t>(descriptors), static_cast<rlim_t>(descriptors)};
              setrlimit(RLIMIT_NOFILE, &limit);
          }) {}
    /// Waits up to a minute for a line that holds `part`.
    bool Wait(std::string_view part) {
        for (int waited = 0; waited < 3000; ++waited) {
            if (Written().find(part) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    std::string Written() { return program.Written(); }
    /// The port of its "listening on" line.
    int Port() {
        const std::string text = Written();
        const std::size_t at = text.find("127.0.0.1:");
        return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 10);
    }

private:
    attack::ChildProgram program;
};

TEST(QuietServersTest, AQuietServerStillSaysOnceThatItReachedTheDescriptorLimit) {
    struct Case {
        std::vector<std::string> arguments;
        std::string callLine;
    };
    const std::vector<Case> cases{
        {{HOLDVANE_PROMO_SERVER, "--folder", HOLDVANE_PROMO_ANSWERS, "--port", "0", "--quiet"}, "GET /track"},
        {{HOLDVANE_ASYNC_SERVER, "--port", "0", "--quiet"}, "a field came twice"},
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.arguments.front());
        ServerProgram program(run.arguments, 48);
        ASSERT_TRUE(program.Wait("listening on")) << program.Written();
        const int port = program.Port();
        ASSERT_GT(port, 0);
        // A call that a server without --quiet would write a line of.
        httplib::Client client("127.0.0.1", port);
        client.Get("/track/impression/x");
        client.Post("/api/GetHighscores", "a=1&a=1", "application/x-www-form-urlencoded");
        std::vector<int> idle;
        for (int i = 0; i < 80; ++i)
            if (const int fd = Socket(port); fd >= 0)
                idle.push_back(fd);
        EXPECT_TRUE(program.Wait("cannot accept connections")) << program.Written();
        for (const int fd : idle)
            close(fd);
        EXPECT_EQ(program.Written().find(run.callLine), std::string::npos) << program.Written();
    }
}

} // namespace
} // namespace asyncserver::testing
