// The cross-promotion test server against a hostile client: huge bodies, endless distinct addresses, admin calls
// from another machine or with absurd values, quotes in the request's texts, and links out of the answers folder.

#include "promo-server/promo_server.h"
#include "support/engine_test.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace attack {
namespace {

class PromoServerAttackTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy(HOLDVANE_PROMO_ANSWERS, folder.Path() / "answers",
                              std::filesystem::copy_options::recursive);
        Open("127.0.0.1");
    }

    void Open(const std::string& bind) {
        server.reset();
        promoserver::ServerOptions options;
        options.folder = (folder.Path() / "answers").string();
        options.bind = bind;
        options.port = 0;
        server = std::make_unique<promoserver::PromoServer>(options);
        std::string whyNot;
        ASSERT_TRUE(server->Open(&whyNot)) << whyNot;
        server->Start();
        client = std::make_unique<httplib::Client>("127.0.0.1", server->Port());
        client->set_read_timeout(20);
    }

    std::filesystem::path Assets() const { return folder.Path() / "answers" / "assets"; }

    engine::TemporaryFolder folder;
    std::unique_ptr<promoserver::PromoServer> server;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(PromoServerAttackTest, AHugeBodyIsRefusedUnreadAndTheCountsStayBounded) {
    // Four bodies of 100 MB are refused on their length alone: the client's first bytes get the answer.
    for (int i = 0; i < 4; ++i) {
        httplib::Headers headers = {{"Content-Length", "100000000"}};
        const auto refused = client->Post(
            "/api/runtime/queue", 64 * 1024 + 1,
            [](std::size_t, std::size_t, httplib::DataSink& sink) {
                const std::string piece(64 * 1024 + 1, 'x');
                sink.write(piece.data(), piece.size());
                return true;
            },
            "application/json");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 413);
    }

    // Endless distinct tracking addresses are all counted, in a bounded table.
    for (int i = 0; i < 2500; ++i)
        ASSERT_TRUE(client->Get(fmt::format("/track/impression/{}-{}", std::string(600, 'a'), i)));
    const auto counts = nlohmann::json::parse(client->Get("/admin/counts")->body);
    EXPECT_EQ(counts["impressions"], 2500);
    EXPECT_LE(counts["hits"].size(), 2001u);
    EXPECT_LT(counts.dump().size(), std::size_t{2} * 1024 * 1024);
    // A normal call still works.
    const auto answer = client->Post("/api/runtime/queue", R"({"productId":"p","queueName":"q"})", "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
}

TEST_F(PromoServerAttackTest, BodiesHeldFromManyAddressesInSmallPiecesHoldNoMoreThanTheBudget) {
#ifdef HOLDVANE_UNDER_SANITIZER
    GTEST_SKIP() << "a sanitizer's quarantine says nothing of the server's own bounds";
#endif
    const auto Resident = [] {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("VmRSS:"))
                return std::stoll(line.substr(6)) * 1024;
        return 0LL;
    };
    const long long before = Resident();
    std::atomic<long long> peak = before;
    std::atomic<bool> sampling = true;
    std::thread sampler([&] {
        while (sampling) {
            peak = std::max(peak.load(), Resident());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    // Two hundred addresses, eight connections each, send the largest body a call may have in pieces of a hundred
    // bytes, and hold back its last byte.
    const std::string head = "POST /api/runtime/queue HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                             "Content-Length: 65536\r\n\r\n";
    const std::string piece(100, 'x');
    std::vector<std::pair<int, std::size_t>> peers;
    for (int i = 0; i < 1600; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        inet_pton(AF_INET, fmt::format("127.0.{}.{}", 3 + i / 8 / 200, i / 8 % 200 + 1).c_str(), &from.sin_addr);
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(server->Port()));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        peers.emplace_back(fd, 0);
    }
    const std::size_t body = 65536 - 1;
    for (bool sending = true; sending;) {
        sending = false;
        for (auto& [fd, sent] : peers) {
            if (sent >= body)
                continue;
            const ssize_t took =
                send(fd, piece.data(), std::min(piece.size(), body - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (took > 0) {
                sent += static_cast<std::size_t>(took);
                sending = true;
            }
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    sampling = false;
    sampler.join();
    // What the server held keeps within its budget of 64 MB, not what small pieces of 100 MB of bodies take.
    EXPECT_LT(peak - before, 64LL << 20);
    const auto answer = client->Post("/api/runtime/queue", R"({"productId":"p","queueName":"q"})", "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    for (const auto& [fd, sent] : peers)
        close(fd);
}

TEST_F(PromoServerAttackTest, AdminCallsComeOnlyFromThisMachineWithValuesThatTheyTake) {
    for (const char* form : {"mode=slow&delay=1e9", "mode=slow&delay=nan", "mode=slow&delay=-1", "mode=502&count=x",
                             "mode=502&count=99999999999", "mode=nothing"}) {
        const auto refused = client->Post("/admin/mode", form, "application/x-www-form-urlencoded");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 400) << form;
    }
    const auto queue = client->Post("/api/runtime/queue", R"({"productId":"p","queueName":"q"})", "application/json");
    ASSERT_TRUE(queue);
    EXPECT_EQ(queue->status, 200);

    // Served to the network, the same server takes no admin call from an address other than loopback.
    ifaddrs* interfaces = nullptr;
    ASSERT_EQ(getifaddrs(&interfaces), 0);
    std::string outside;
    for (ifaddrs* each = interfaces; each && outside.empty(); each = each->ifa_next)
        if (each->ifa_addr && each->ifa_addr->sa_family == AF_INET) {
            char text[NI_MAXHOST] = {};
            getnameinfo(each->ifa_addr, sizeof(sockaddr_in), text, sizeof text, nullptr, 0, NI_NUMERICHOST);
            if (!std::string_view(text).starts_with("127."))
                outside = text;
        }
    freeifaddrs(interfaces);
    if (outside.empty())
        GTEST_SKIP() << "this machine has no address but loopback";
    Open("0.0.0.0");
    httplib::Client remote(outside, server->Port());
    for (const char* call : {"/admin/reset", "/admin/mode"}) {
        const auto refused = remote.Post(call, "mode=slow&delay=5", "application/x-www-form-urlencoded");
        ASSERT_TRUE(refused) << outside;
        EXPECT_EQ(refused->status, 403) << call;
    }
    EXPECT_EQ(remote.Get("/admin/counts")->status, 403);
    EXPECT_EQ(remote.Post("/api/runtime/queue", R"({"productId":"p"})", "application/json")->status, 200);
}

TEST_F(PromoServerAttackTest, AProductIdWithQuotesStaysInsideItsTextInTheAnswer) {
    const std::string product = R"(a"b\c</script>)";
    const nlohmann::json request = {{"productId", product}, {"queueName", "q\"1"}};
    const auto answer = client->Post("/api/runtime/queue", request.dump(), "application/json");
    ASSERT_TRUE(answer);
    const auto parsed = nlohmann::json::parse(answer->body, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << answer->body;
    EXPECT_EQ(parsed["productId"], product);
    EXPECT_EQ(parsed["queueName"], "q\"1");
}

TEST_F(PromoServerAttackTest, OnlyRegularFilesOfTheFolderAreServedAndLargeOnesAreStreamed) {
    std::filesystem::create_symlink("/etc/passwd", Assets() / "passwd.html");
    std::filesystem::create_symlink("/dev/zero", Assets() / "zero.png");
    std::filesystem::create_directory(Assets() / "folder.gif");
    for (const char* name : {"passwd.html", "zero.png", "folder.gif", "..%2fqueue.json"}) {
        const auto refused = client->Get(fmt::format("/assets/{}", name));
        ASSERT_TRUE(refused) << name;
        EXPECT_EQ(refused->status, 404) << name;
    }

    // A file much larger than a piece comes whole, three times at once.
    std::string large(24 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 31 + i / 4096);
    std::ofstream(Assets() / "large.mp4", std::ios::binary)
        .write(large.data(), static_cast<std::streamsize>(large.size()));
    std::vector<std::thread> readers;
    std::vector<std::string> bodies(3);
    for (std::string& body : bodies)
        readers.emplace_back([&] {
            httplib::Client reader("127.0.0.1", server->Port());
            reader.set_read_timeout(60);
            if (const auto got = reader.Get("/assets/large.mp4"))
                body = got->body;
        });
    for (std::thread& reader : readers)
        reader.join();
    for (const std::string& body : bodies)
        EXPECT_TRUE(body == large) << body.size();
    const auto page = client->Get("/assets/more-games.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html");
}

TEST_F(PromoServerAttackTest, NoLinkIsFollowedAtAnyStepOfAServedPathAndNoPipeHoldsAWorker) {
    std::filesystem::rename(Assets(), folder.Path() / "real-assets");
    std::filesystem::create_directory_symlink("/etc", Assets());
    for (const char* name : {"passwd", "shadow", "hostname"}) {
        const auto refused = client->Get(fmt::format("/assets/{}", name));
        ASSERT_TRUE(refused) << name;
        EXPECT_EQ(refused->status, 404) << name;
        EXPECT_EQ(refused->body.find("root:"), std::string::npos);
    }
    // A pipe in the real folder is no file: it is refused at once, many times over, and holds up nobody.
    std::filesystem::remove(Assets());
    std::filesystem::rename(folder.Path() / "real-assets", Assets());
    ASSERT_EQ(mkfifo((Assets() / "pipe.png").c_str(), 0600), 0);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(client->Get("/assets/pipe.png")->status, 404);
    const auto answer = client->Post("/api/runtime/queue", R"({"productId":"p","queueName":"q"})", "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
}

TEST_F(PromoServerAttackTest, ATrackingLinkNamesOnlyAFinalStatus) {
    const struct {
        const char* status;
        int answered;
    } cases[] = {{"000", 400}, {"100", 400}, {"199", 400}, {"204", 204}, {"503", 503}};
    for (const auto& test : cases) {
        const auto answer = client->Get(fmt::format("/track/status/{}", test.status));
        ASSERT_TRUE(answer) << test.status;
        EXPECT_EQ(answer->status, test.answered) << test.status;
    }
    // The connection is still in step: the next request on it gets its own answer.
    EXPECT_EQ(client->Get("/assets/banner-container.html")->status, 200);
}

TEST_F(PromoServerAttackTest, SlowAnswersWaitOnATimerSoOtherCallsGoOnAndAStopIsPrompt) {
    server->SetMode(promoserver::Mode::Slow);
    server->SetSlowDelay(10);
    // Forty slow calls, more than the server has workers, all waiting at once.
    std::vector<int> slow;
    const std::string body = R"({"productId":"p","queueName":"q"})";
    const std::string request = fmt::format("POST /api/runtime/queue HTTP/1.1\r\nHost: x\r\nContent-Type: "
                                            "application/json\r\nContent-Length: {}\r\n\r\n{}",
                                            body.size(), body);
    for (int i = 0; i < 40; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(server->Port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
        slow.push_back(fd);
    }
    for (int waited = 0; waited < 500 && server->Hits("/api/runtime/queue") < 40; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(server->Hits("/api/runtime/queue"), 40);
    // A tracking hit is answered while they wait, well before their ten seconds.
    httplib::Client hit("127.0.0.1", server->Port());
    hit.set_read_timeout(5);
    const auto tracked = hit.Get("/track/impression/while-slow");
    ASSERT_TRUE(tracked);
    EXPECT_EQ(tracked->status, 200);
    // A stop does not wait for the timers: what waits is let go at once, its connection closed.
    server->Stop();
    for (const int fd : slow) {
        timeval patience{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        char answer[16] = {};
        EXPECT_GE(recv(fd, answer, sizeof answer - 1, MSG_WAITALL), 0) << "still waiting";
        close(fd);
    }
}

} // namespace
} // namespace attack
