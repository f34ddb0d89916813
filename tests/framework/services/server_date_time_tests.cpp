/*
 * Checks how the server time is fetched, from decoding a single NTP packet to the whole service
 * falling back from NTP to HTTP. The fixture runs a UDP responder and a web server on their own
 * threads, and both count the requests they get. A test first sets the static server list, the
 * port or the reply it wants, then calls Start, which writes the config and brings up the core
 * with its first time request pending. Frames are then run until the service has a time or gives
 * up, and the counters show which servers were asked and how often.
 */
#include "engine/io/crypto.h"
#include "engine/net/udp_socket.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/framework_types.h"
#include "framework/services/server_date_time_service.h"
#include "support/engine_test.h"

#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>

namespace Velmoran::ServerTime {
namespace {

using engine::DateTime;

/// A server's answer whose transmit stamp is 4 March 2024, 00:00:00.5 UTC.
std::vector<std::uint8_t> Answer(std::uint8_t mode = 4, std::uint8_t stratum = 1, std::size_t size = 48) {
    std::vector<std::uint8_t> bytes(size, 0);
    // The mode fills the low three bits of the first byte, so it must stay below 8. Mode 3, a
    // client's own, gives 0x23 and the default 4 gives 0x24. Both this byte and the next are
    // written unchecked, so size must be at least 2.
    bytes[0] = static_cast<std::uint8_t>(0x20 | mode);
    bytes[1] = stratum;
    // The stamp takes bytes 40 to 47, so a shorter answer has no room for it and copying would
    // write past the end. A 49-byte answer does get a stamp, which leaves its length as the only
    // ground for refusing it.
    if (size >= 48) {
        const std::uint8_t stamp[]{0xE9, 0x8F, 0x8D, 0x80, 0x80, 0x00, 0x00, 0x00};
        std::copy(std::begin(stamp), std::end(stamp), bytes.begin() + 40);
    }
    return bytes;
}

const DateTime Stamp(2024, 3, 4, 0, 0, 0, 500, DateTime::Kind::Utc);

TEST(NtpAnswer, OnlyAServersTimeIsTaken) {
    EXPECT_EQ(NtpServerTimeRequest::Decode(Answer()), Stamp);
    const std::pair<std::vector<std::uint8_t>, std::string> refused[]{
        {Answer(4, 1, 47), "Wrong received content length: 47."},
        {Answer(4, 1, 49), "Wrong received content length: 49."},
        {{}, "Received null content."},
        {Answer(3), "Not a server's answer (mode 3)."},
        {Answer(4, 0), "The server refused to answer (stratum 0)."},
    };
    for (const auto& [bytes, reason] : refused) {
        std::string whyNot;
        EXPECT_EQ(NtpServerTimeRequest::Decode(bytes, &whyNot), std::nullopt) << reason;
        EXPECT_EQ(whyNot, reason);
    }
    // The header stays good here and only the transmit stamp is zero, which must count as no time
    // at all and not as the start of the NTP era.
    std::vector<std::uint8_t> noStamp = Answer();
    std::fill(noStamp.begin() + 40, noStamp.end(), 0);
    EXPECT_EQ(NtpServerTimeRequest::Decode(noStamp), std::nullopt);
}

/// The framework started on a given "core_time", with a time server on the loopback for each kind.
class ServerTimeTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        EngineTest::SetUp();
        ntp = engine::UdpSocket::Open();
        ASSERT_TRUE(ntp);
        // The list and the port are static and outlive a test, so they are set again for each one.
        // They must be in place before Start, since initializing the core already leaves a request
        // pending.
        NtpServerTimeRequest::Servers = {"127.0.0.1"};
        NtpServerTimeRequest::Port = ntp->LocalPort();
        ntpThread = std::thread([this] {
            // Receive waits at most 0.02 s, so the loop soon notices that stopping was set. A
            // request is counted even when answerNtp is off, though nothing is sent back and the
            // client is left to time out.
            while (!stopping)
                if (auto asked = ntp->Receive(0.02f); asked && answerNtp) {
                    ++ntpAsked;
                    ntp->SendTo(asked->from, Answer());
                } else if (asked) {
                    ++ntpAsked;
                }
        });
        web.Get("/time", [this](const httplib::Request&, httplib::Response& response) {
            ++httpsAsked;
            response.set_content(httpsBody, "text/plain");
        });
        webPort = web.bind_to_any_port("127.0.0.1");
        webThread = std::thread([this] { web.listen_after_bind(); });
        // A server stopped before it listens would listen for ever.
        while (!web.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        // The flag goes up first so that the NTP thread can finish while the rest is taken down.
        // Both threads must be joined before the fixture is destroyed, because they use its
        // members and destroying a joinable std::thread ends the program.
        stopping = true;
        service.reset();
        Core::Reset();
        Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
        web.stop();
        webThread.join();
        ntpThread.join();
    }

    // Takes the "core_time" section as raw JSON and pastes it into the config. The hash file must
    // hold the MD5 of exactly the text written, and the config cache is dropped so that an earlier
    // test's settings aren't read again.
    void Start(std::string_view coreTime) {
        const std::string config =
            fmt::format(R"({{"servicesFacade":{{"initializeCoreAutomatically":false}},"core_time":{}}})", coreTime);
        WriteContent("Core/config.json", config);
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        Config::ConfigTools::ResetConfigCache();
        Core::Setup();
        std::optional<bool> started;
        Core::Initialize([&](bool success) { started = success; });
        // Initialize has to call back before it returns: started is checked at once, without
        // running a frame.
        ASSERT_EQ(started, true);
        service = Core::GetService<ServerDateTimeService>();
        ASSERT_TRUE(service);
        // These handlers are added after initialization, yet miss nothing the tests count, because
        // the first request makes its progress in the frames run later.
        service->NtpFailed.Add(&owner, [this] { ++ntpFailures; });
        service->FailedToReceive.Add(&owner, [this] { ++finalFailures; });
    }
    // The address is plain http, although the setting and the counter are named for https.
    std::string TimeUrl() const { return fmt::format("http://127.0.0.1:{}/time", webPort); }

    // These are atomic because the server threads and the test both use them. The failure counts
    // below are plain integers, as no server thread touches them.
    std::atomic<bool> stopping = false, answerNtp = true;
    std::atomic<int> ntpAsked = 0, httpsAsked = 0;
    // The web thread reads this string without a lock, so change it only while no request is under
    // way.
    std::string httpsBody = "2024-03-04T10:00:00+02:00";
    std::optional<engine::UdpSocket> ntp;
    std::thread ntpThread, webThread;
    httplib::Server web;
    int webPort = 0;
    std::shared_ptr<ServerDateTimeService> service;
    engine::Tracked owner;
    int ntpFailures = 0, finalFailures = 0;
};

TEST_F(ServerTimeTest, WithoutATimeServerThePlatformClockAnswersAndTimeRunsOn) {
    Start(R"({"useNtpServerDateTimeRequest": false, "httpsRequestURL": ""})");
    EXPECT_FALSE(service->WasReceived());
    // Until a time is received, Current gives the minimum date, so callers have to look at
    // WasReceived first.
    EXPECT_EQ(service->Current(), DateTime::MinValue());
    EXPECT_TRUE(service->IsDateTimeRequestPending());
    RunFrames(2);
    ASSERT_TRUE(service->WasReceived());
    EXPECT_LT(std::abs((DateTime::UtcNow() - service->Received()).TotalSeconds()), 5);
    const DateTime received = service->Received();
    RunSeconds(10);
    EXPECT_NEAR((service->Current() - received).TotalSeconds(), 10, 0.05);
    EXPECT_EQ(ntpAsked + httpsAsked, 0);
}

TEST_F(ServerTimeTest, AnNtpAnswerIsTakenAndTheServersAreAskedInTurn) {
    NtpServerTimeRequest::Servers = {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"};
    NtpServerTimeRequest::serverIndex = 0;
    bool succeeded = false;
    Start(R"({"timeout": 1})");
    service->NtpSucceeded.Add(&owner, [&] { succeeded = true; });
    ASSERT_TRUE(RunUntilReally([&] { return service->WasReceived(); }, 10));
    EXPECT_TRUE(succeeded);
    EXPECT_TRUE(service->CurrentRequestProcessorIsNtp());
    EXPECT_EQ(service->Received(), Stamp);
    EXPECT_EQ(NtpServerTimeRequest::serverIndex, 1u);
}

TEST_F(ServerTimeTest, AnUnansweredNtpFallsBackOnHttpsInUniversalTime) {
    answerNtp = false;
    Start(fmt::format(R"({{"timeout": 1, "startupRetryInterval": 0.5, "httpsRequestURL": "{}"}})", TimeUrl()));
    ASSERT_TRUE(RunUntilReally([&] { return service->WasReceived(); }, 10));
    EXPECT_EQ(ntpFailures, 1);
    EXPECT_FALSE(service->CurrentRequestProcessorIsNtp());
    // The answer's zone is two hours east, so its 10:00 is 08:00 universal time.
    EXPECT_EQ(service->Received(), DateTime(2024, 3, 4, 8, 0, 0));
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::Contains("[ServerDateTime] Can't get time from NTP server: '127.0.0.1'. Timeout "
                                    "occurred."));
}

TEST_F(ServerTimeTest, AHostWithNoTimeServerRefusesAtOnceAndHttpsTakesOver) {
    // A port that was just let go: the loopback answers that nothing listens there.
    NtpServerTimeRequest::Port = engine::UdpSocket::Open()->LocalPort();
    // The timeout of 30 s is longer than the 20 s allowed below, so the test passes only if the
    // refusal is noticed without waiting for the timeout.
    Start(fmt::format(R"({{"timeout": 30, "startupRetryInterval": 0.5, "httpsRequestURL": "{}"}})", TimeUrl()));
    ASSERT_TRUE(RunUntilReally([&] { return service->WasReceived(); }, 20));
    EXPECT_EQ(ntpFailures, 1);
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::Contains("[ServerDateTime] Can't get time from NTP server: '127.0.0.1'. Connection "
                                    "refused."));
}

TEST_F(ServerTimeTest, AnOnDemandRequestTriesNtpThenThreeHttpsAttemptsBeforeFailing) {
    answerNtp = false;
    httpsBody = "not a date";
    std::vector<std::string> parseErrors;
    // With no startup retries, the first round is one NTP failure and one HTTP attempt, then the
    // final failure.
    Start(fmt::format(R"({{"timeout": 1, "startupRetryAttempts": 0, "httpsRequestURL": "{}"}})", TimeUrl()));
    service->ParseError.Add(&owner, [&](const std::string& text) { parseErrors.push_back(text); });
    ASSERT_TRUE(RunUntilReally([&] { return !service->IsDateTimeRequestPending(); }, 10));
    EXPECT_EQ(finalFailures, 1);
    EXPECT_EQ(httpsAsked, 1);

    bool failed = false;
    service->ResendDateTimeSetRequest({}, [&] { failed = true; });
    bool refused = false;
    // A request is already pending, so this one is refused inside the call and leaves the running
    // one alone.
    service->RefreshDateTimeFromServer({}, [&] { refused = true; });
    EXPECT_TRUE(refused);
    ASSERT_TRUE(RunUntilReally([&] { return failed; }, 10));
    // The totals cover both rounds: NTP fails 1 + 1 times, HTTP is asked 1 + 3 times with a parse
    // error for each, and the final failure comes once per round.
    EXPECT_EQ(ntpFailures, 2);
    EXPECT_EQ(httpsAsked, 4);
    EXPECT_EQ(finalFailures, 2);
    EXPECT_FALSE(service->WasReceived());
    ASSERT_EQ(parseErrors.size(), 4u);
    EXPECT_EQ(parseErrors[0], "Error with server response when parsing date & time.\nStatusCode: 200\nReceived "
                              "data: not a date");
    log.Take(engine::LogLevel::Error);
    log.Take(engine::LogLevel::Warning);
}

TEST_F(ServerTimeTest, TheHttpClientTakesABodyThatIsADateAndReportsOneThatIsNot) {
    httpsBody = "not a date";
    // The request processor is chosen by its type name in the config. This one words its parse
    // error differently, without the status code.
    Start(fmt::format(R"({{"useNtpServerDateTimeRequest": false, "startupRetryAttempts": 0, "httpsRequestURL": "{}",
                          "httpsRequestProcessor": "Velmoran.ServerTime.HttpClientTimeRequest"}})",
                      TimeUrl()));
    std::vector<std::string> parseErrors;
    service->ParseError.Add(&owner, [&](const std::string& text) { parseErrors.push_back(text); });
    ASSERT_TRUE(RunUntilReally([&] { return !service->IsDateTimeRequestPending(); }, 10));
    EXPECT_EQ(finalFailures, 1);
    EXPECT_THAT(parseErrors, ::testing::ElementsAre("Error with server response when parsing date & time.\n Received "
                                                    "data: not a date."));

    httpsBody = "2024-05-06 07:08:09";
    bool received = false;
    // A refresh is accepted after a failed round too. The body names no zone, so its 07:08:09 is
    // kept unshifted.
    service->RefreshDateTimeFromServer([&] { received = true; });
    ASSERT_TRUE(RunUntilReally([&] { return received; }, 10));
    EXPECT_EQ(service->Received(), DateTime(2024, 5, 6, 7, 8, 9));
    EXPECT_EQ(parseErrors.size(), 1u);
}

TEST_F(ServerTimeTest, AfterASuccessOnlyARefreshAsksAgain) {
    httpsBody = "2024-05-06 07:08:09";
    Start(fmt::format(R"({{"useNtpServerDateTimeRequest": false, "httpsRequestURL": "{}"}})", TimeUrl()));
    ASSERT_TRUE(RunUntilReally([&] { return service->WasReceived(); }, 10));
    EXPECT_EQ(service->Received(), DateTime(2024, 5, 6, 7, 8, 9));
    bool failed = false;
    // Once a time is held, a resend fails within the call and only logs a warning. The count of 2
    // at the end is the startup request and the refresh, so the resend never reached the server.
    service->ResendDateTimeSetRequest({}, [&] { failed = true; });
    EXPECT_TRUE(failed);
    EXPECT_THAT(log.Take(engine::LogLevel::Warning),
                ::testing::Contains("[ServerDateTime] The time was already received. Use "
                                    "`RefreshDateTimeFromServer` to force refresh"));
    bool refreshed = false;
    service->RefreshDateTimeFromServer([&] { refreshed = true; });
    EXPECT_TRUE(service->IsDateTimeRequestPending());
    ASSERT_TRUE(RunUntilReally([&] { return refreshed; }, 10));
    EXPECT_EQ(httpsAsked, 2);
}

TEST(TickCount, CountsWholeMillisecondsSinceItsStamp) {
    TickCount source;
    // The stamp is in milliseconds: 70,000 back reads as 70 s. The tolerance covers the time
    // between the two clock reads.
    source.ticksWhenReceived = TickCount::Now() - 70'000;
    EXPECT_NEAR(source.SecondsSinceReceived(), 70, 0.5);
}

} // namespace
} // namespace Velmoran::ServerTime
