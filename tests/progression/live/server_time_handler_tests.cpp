/*
 * Checks the two ways to ask for server time: a subscription tied to an owner, which is answered
 * again on a refresh, and a single request with a timeout, which reports success or failure once.
 * Start writes the configuration, brings up the engine and the core, and fetches the time service,
 * so a fixture test calls it before anything else. The handler keeps its switch and last result in
 * statics, which the teardown puts back. One test runs a real local web server on its own thread,
 * and the last two need no engine.
 */
#include "engine/io/crypto.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/services/server_date_time_service.h"
#include "game_types.h"
#include "progression/live/server_time_handler.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace holdvane {
namespace {

using engine::DateTime;
using engine::TimeSpan;

class ServerTimeHandlerTest : public engine::EngineTest {
protected:
    // Left empty on purpose: the engine's own SetUp runs inside Start, after the configuration
    // files have been written.
    void SetUp() override {}
    void TearDown() override {
        ServerTimeHandler::Enabled = true;
        ServerTimeHandler::SetLastResult({});
        Velmoran::Core::Reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }
    /// The service answers from the device's clock on a later frame.
    void Start(std::string_view dateEndpointHost = "") {
        RegisterGameTypes();
        const std::string config = fmt::format(R"({{"servicesFacade": {{"initializeCoreAutomatically": false}},
            "core_time": {{"useNtpServerDateTimeRequest": false, "httpsRequestURL": "",
                          "dateEndpointHost": "{}"}}}})",
                                               dateEndpointHost);
        WriteContent("Core/config.json", config);
        // The hash is taken from the very string written above, so the two files agree. Change the
        // configuration only through that string.
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        EngineTest::SetUp();
        Velmoran::Core::Setup();
        // An optional tells "not answered yet" from "answered with failure": the wait ends on
        // either answer, and the next check demands success.
        std::optional<bool> started;
        Velmoran::Core::Initialize([&](bool success) { started = success; });
        ASSERT_TRUE(RunUntil([&] { return started.has_value(); }));
        ASSERT_EQ(started, true);
        service = Velmoran::Core::GetService<Velmoran::ServerTime::ServerDateTimeService>();
        ASSERT_TRUE(service);
    }

    std::shared_ptr<Velmoran::ServerTime::ServerDateTimeService> service;
};

TEST_F(ServerTimeHandlerTest, AnswersWhenTheTimeArrivesAndAgainOnEveryRefresh) {
    Start();
    std::vector<DateTime> early, late;
    engine::Tracked owner;
    ServerTimeHandler::RequestServerTime(owner, [&](DateTime t) { early.push_back(t); });
    ASSERT_TRUE(RunUntil([&] { return service->WasReceived(); }));
    RunFrames(2);
    ASSERT_EQ(early.size(), 1u);
    EXPECT_LT(std::abs((early[0] - DateTime::UtcNow()).TotalSeconds()), 5);
    EXPECT_EQ(ServerTimeHandler::LastResult(), early[0]);

    // The time is already known, so the callback runs inside the call, with no frame in between.
    // The earlier subscriber is not called again by it and stays at one.
    ServerTimeHandler::RequestServerTime(owner, [&](DateTime t) { late.push_back(t); });
    EXPECT_EQ(late.size(), 1u) << "answered at once";
    EXPECT_EQ(early.size(), 1u) << "once per arrival";

    {
        // This owner dies at the end of the block together with the counter its callback writes
        // to. The refresh raised afterwards must therefore skip it.
        engine::Tracked gone;
        int called = 0;
        ServerTimeHandler::RequestServerTime(gone, [&](DateTime) { ++called; });
        EXPECT_EQ(called, 1);
    }
    // Raising the service's event by hand stands for a refresh: both live subscriptions go from
    // one answer to two.
    service->ReceivedSuccessfully.Raise();
    EXPECT_EQ(early.size(), 2u);
    EXPECT_EQ(late.size(), 2u) << "and again after a refresh, but never to a destroyed owner";
}

TEST_F(ServerTimeHandlerTest, TheOlderDateEndpointIsReadAsPlainTextAndAnythingElseFailsOnce) {
    httplib::Server web;
    std::string body;
    std::atomic<bool> slow = false;
    std::atomic<int> asked = 0;
    web.Get("/date.php", [&](const httplib::Request&, httplib::Response& response) {
        ++asked;
        if (slow)
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        response.set_content(body, "text/plain");
    });
    // The system picks a free port, so parallel runs do not collide. The port has to be known
    // before Start, which writes it into the configuration.
    const int port = web.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { web.listen_after_bind(); });
    while (!web.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Start(fmt::format("127.0.0.1:{}", port));

    using Request = ServerTimeHandler::TimeRequest;
    // Waits in real time, because the answer comes from another thread. The 30 further frames give
    // a second, unwanted callback the chance to show up before the count is checked. Without an
    // answer a default request is returned, so the caller's checks can still run.
    const auto ask = [&](float timeout) {
        std::vector<Request> answers;
        ServerTimeHandler::RequestServerTime([&](const std::shared_ptr<Request>& done) { answers.push_back(*done); },
                                             timeout);
        EXPECT_TRUE(RunUntilReally([&] { return !answers.empty(); }, 10));
        RunFrames(30);
        EXPECT_EQ(answers.size(), 1u) << "called back once";
        return answers.empty() ? Request{} : answers.front();
    };
    body = "2024-03-04 10:00:00Z\n";
    const Request read = ask(5);
    EXPECT_EQ(read.timeRecived, true);
    EXPECT_EQ(read.timeFromServer, *DateTime::Parse("2024-03-04T10:00:00Z"));

    body = "<html>busy</html>";
    EXPECT_EQ(ask(5).timeRecived, false);
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                testing::Contains("RequestServerTime Exception caught: www.text :<html>busy</html>"));

    // Game time runs a frame at a time here, far faster than the server's answer.
    slow = true;
    body = "2024-03-04 10:00:00Z";
    // The page sleeps for 1.5 real seconds, while the half second of timeout passes in game time,
    // so the request gives up before the answer is there.
    EXPECT_EQ(ask(0.5f).timeRecived, false);

    // Asked until a date comes.
    slow = false;
    body = "later";
    std::optional<Request> persistent;
    Velmoran::Core::EngineHost->StartRoutine(
        ServerTimeHandler::PersistantRequest([&](const std::shared_ptr<Request>& done) { persistent = *done; }, 5));
    // The counter includes the page's earlier hits. With one hit for each of the three asks above,
    // reaching six means three more tries, all answered with text that is no date.
    ASSERT_TRUE(RunUntilReally([&] { return asked >= 6; }, 10));
    EXPECT_FALSE(persistent);
    body = "2025-01-01";
    ASSERT_TRUE(RunUntilReally([&] { return persistent.has_value(); }, 10));
    EXPECT_EQ(persistent->timeFromServer, *DateTime::Parse("2025-01-01"));
    for (const std::string& line : log.Take(engine::LogLevel::Error))
        EXPECT_TRUE(line.starts_with("Persistant") || line.starts_with("RequestServerTime Exception caught")) << line;

    // Stopping comes first: the thread sits in listen_after_bind until then, and join would wait
    // for it without end.
    web.stop();
    serving.join();
}

TEST_F(ServerTimeHandlerTest, DisabledGivesTheLocalTimeFirst) {
    Start();
    ASSERT_TRUE(RunUntil([&] { return service->WasReceived(); }));
    ServerTimeHandler::Enabled = false;
    int calls = 0;
    engine::Tracked owner;
    ServerTimeHandler::RequestServerTime(owner, [&](DateTime) { ++calls; });
    // Two calls from one request: the local time first, then the time that the service has already
    // received. The last result kept is the service's.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(ServerTimeHandler::LastResult(), service->Current());
}

TEST(ServerTimeHandler, WithoutTheServiceFailsWithTheZeroDate) {
    std::optional<DateTime> failed;
    engine::Tracked owner;
    // A recognisable old date is stored first, so the check below proves that the failure
    // overwrites it with the zero date and does not just leave it empty.
    ServerTimeHandler::SetLastResult(DateTime(2020, 1, 1));
    ServerTimeHandler::RequestServerTime(owner, nullptr, [&](DateTime t) { failed = t; });
    EXPECT_EQ(failed, DateTime{});
    EXPECT_EQ(ServerTimeHandler::LastResult(), DateTime{});
}

TEST(TimerTracker, ReportsARunOutTimerAsZero) {
    TimerTracker tracker;
    engine::Tracked screen;
    std::vector<double> shown;
    tracker.TimerUpdated.Add(&screen, [&](TimeSpan left) { shown.push_back(left.TotalSeconds()); });
    tracker.UpdateTimer(TimeSpan::FromSeconds(3));
    // Listeners are told zero for a time of -2 seconds, while the tracker's own value keeps the
    // -2.
    tracker.UpdateTimer(TimeSpan::FromSeconds(-2));
    EXPECT_THAT(shown, ::testing::ElementsAre(3.0, 0.0));
    EXPECT_EQ(tracker.value.TotalSeconds(), -2.0);
}

} // namespace
} // namespace holdvane
