/*
 * Checks address parsing, UDP sockets, host lookup and the opening of links in the desktop's
 * browser. The socket tests talk over loopback, and the lookups run as tasks that finish while
 * engine frames run. The browser tests put a script of their own in front of the real opener and
 * read back what it was called with.
 */
#include "engine/net/browser.h"
#include "engine/net/host_lookup.h"
#include "engine/net/udp_socket.h"
#include "support/engine_test.h"

#include <cstdlib>
#include <fstream>

namespace engine {
namespace {

TEST(SocketAddress, ParsesNumbersWithPorts) {
    struct Case {
        const char* text;
        std::optional<std::string> written;
    };
    const Case cases[] = {
        {"127.0.0.1:123", "127.0.0.1:123"},
        {"[::1]:80", "[::1]:80"},
        {"::1", "[::1]:7"},
        {"10.0.0.1", "10.0.0.1:7"},
        {"[::1]", "[::1]:7"},
        {"1.2.3.4:99999", {}},
        {"1.2.3.4:", {}},
        {"example.com:80", {}},
        {"[::1:80", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const auto address = SocketAddress::Parse(c.text, 7);
        // Stops on a mismatch, so the expected text below is read only where there is one.
        ASSERT_EQ(address.has_value(), c.written.has_value()) << c.text;
        if (address) {
            EXPECT_EQ(address->ToString(), *c.written);
        }
    }
}

TEST(UdpSocket, SendsAndReceivesDatagrams) {
    auto a = UdpSocket::Open(), b = UdpSocket::Open();
    ASSERT_TRUE(a && b);
    // With nothing sent yet both calls come back empty, with and without a time to wait.
    EXPECT_EQ(b->Receive(), std::nullopt);
    EXPECT_EQ(b->Receive(0.05f), std::nullopt);

    const std::vector<std::uint8_t> request(48, 0x1b);
    ASSERT_TRUE(a->SendTo(SocketAddress::Loopback(b->LocalPort()), request));
    const auto received = b->Receive(5);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->data, request);
    EXPECT_EQ(received->from.ToString(), fmt::format("127.0.0.1:{}", a->LocalPort()));

    // And back, to the address it came from.
    ASSERT_TRUE(b->SendTo(received->from, std::vector<std::uint8_t>{1, 2, 3}));
    const auto answer = a->Receive(5);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->data, (std::vector<std::uint8_t>{1, 2, 3}));

    std::string why;
    // The first socket still holds this port, so a second one can't have it, and the reason has to
    // name the port.
    EXPECT_FALSE(UdpSocket::Open(a->LocalPort(), &why));
    EXPECT_NE(why.find(std::to_string(a->LocalPort())), std::string::npos) << why;
}

class NetTest : public EngineTest {};

TEST_F(NetTest, LooksUpHostsWithoutBlocking) {
    Task<std::vector<SocketAddress>> local = LookUpHost("localhost", 443);
    Task<std::vector<SocketAddress>> numeric = LookUpHost("127.0.0.1", 80);
    ASSERT_TRUE(RunUntilReally([&] { return local.IsDone() && numeric.IsDone(); }));
    ASSERT_FALSE(local.Result().empty());
    // Which family comes first for localhost depends on the system's settings, so either is
    // accepted.
    EXPECT_TRUE(local.Result().front().Host() == "127.0.0.1" || local.Result().front().Host() == "::1");
    EXPECT_EQ(local.Result().front().Port(), 443);
    ASSERT_EQ(numeric.Result().size(), 1u);
    EXPECT_EQ(numeric.Result().front().ToString(), "127.0.0.1:80");

    Task<std::vector<SocketAddress>> empty = LookUpHost("");
    // An empty name fails at once: the result is read without running a frame.
    EXPECT_THROW(empty.Result(), HostNotFound);
    Task<std::vector<SocketAddress>> unknown = LookUpHost("no-such-host.invalid");
    ASSERT_TRUE(RunUntilReally([&] { return unknown.IsDone(); }));
    EXPECT_THROW(unknown.Result(), HostNotFound);

    const Cancellation cancel;
    Task<std::vector<SocketAddress>> cancelled = LookUpHost("another-host.invalid", 0, cancel);
    cancel.Cancel();
    // Two frames are enough, so a cancelled lookup does not wait for the resolver to give up.
    RunFrames(2);
    ASSERT_TRUE(cancelled.IsDone());
    EXPECT_THROW(cancelled.Result(), TaskCancelled);
}

/// Puts a stand-in for the desktop's opener first on the path, which writes down what it was given.
class BrowserTest : public EngineTest {
protected:
    BrowserTest() {
        // The script writes the number of its arguments and then the first one to a file named
        // after itself, xdg-open.log.
        const auto script = bin.Write("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.log\"\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        const char* old = std::getenv("PATH");
        // Copied into a string, because the pointer from getenv need not stay good once setenv
        // changes the variable.
        oldPath = old ? old : "";
        ::setenv("PATH", (bin.Path().string() + ":" + oldPath).c_str(), 1);
    }
    ~BrowserTest() override { ::setenv("PATH", oldPath.c_str(), 1); }

    std::optional<std::string> Seen() {
        const auto log = bin.Path() / "xdg-open.log";
        // The opener is a process of its own, so its log appears some time later. The shell
        // creates the file before printf fills it, which is why an empty one does not count yet.
        if (!RunUntilReally([&] { return std::filesystem::exists(log) && std::filesystem::file_size(log) > 0; }, 10))
            return std::nullopt;
        std::ifstream in(log);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TemporaryFolder bin;
    std::string oldPath;
};

TEST_F(BrowserTest, PassesTheAddressAsOneArgument) {
    // Holds spaces, quotes and other characters that a shell would act on. One argument, equal to
    // the input, shows that none did.
    const std::string url = "https://example.com/a b?q=1;rm -rf $(echo x)|`id`&c='\"";
    ASSERT_TRUE(OpenInBrowser(url));
    EXPECT_EQ(Seen(), "1\n" + url + "\n");
}

TEST_F(BrowserTest, OpensOnlyWebAndMailAddresses) {
    // The scheme is recognised in capitals too, and the address is passed on as it was written.
    EXPECT_TRUE(OpenInBrowser("MAILTO:team@example.com"));
    EXPECT_EQ(Seen(), "1\nMAILTO:team@example.com\n");
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "http://", "https:///path", "-https://x",
                            "https://x\nsecond line", "ftp://example.com", "mailto:"}) {
        EXPECT_FALSE(OpenInBrowser(url)) << url;
    }
    // One logged error for each of the eight refused addresses.
    EXPECT_EQ(log.Take(LogLevel::Error).size(), 8u);
}

} // namespace
} // namespace engine
