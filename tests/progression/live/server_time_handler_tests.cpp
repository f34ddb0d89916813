#include "engine/io/crypto.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/services/server_date_time_service.h"
#include "game_types.h"
#include "progression/live/server_time_handler.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using engine::DateTime;
using engine::TimeSpan;

class ServerTimeHandlerTest : public engine::EngineTest {
protected:
    void SetUp() override {}
    void TearDown() override {
        ServerTimeHandler::Enabled = true;
        ServerTimeHandler::SetLastResult({});
        Velmoran::Core::Reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }
    /// The service answers from the device's clock on a later frame.
    void Start() {
        RegisterGameTypes();
        const std::string config = R"({"servicesFacade": {"initializeCoreAutomatically": false},
            "core_time": {"useNtpServerDateTimeRequest": false, "httpsRequestURL": ""}})";
        WriteContent("Core/config.json", config);
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        EngineTest::SetUp();
        Velmoran::Core::Setup();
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

    ServerTimeHandler::RequestServerTime(owner, [&](DateTime t) { late.push_back(t); });
    EXPECT_EQ(late.size(), 1u) << "answered at once";
    EXPECT_EQ(early.size(), 1u) << "once per arrival";

    {
        engine::Tracked gone;
        int called = 0;
        ServerTimeHandler::RequestServerTime(gone, [&](DateTime) { ++called; });
        EXPECT_EQ(called, 1);
    }
    service->ReceivedSuccessfully.Raise();
    EXPECT_EQ(early.size(), 2u);
    EXPECT_EQ(late.size(), 2u) << "and again after a refresh, but never to a destroyed owner";
}

TEST_F(ServerTimeHandlerTest, DisabledGivesTheLocalTimeFirst) {
    Start();
    ASSERT_TRUE(RunUntil([&] { return service->WasReceived(); }));
    ServerTimeHandler::Enabled = false;
    int calls = 0;
    engine::Tracked owner;
    ServerTimeHandler::RequestServerTime(owner, [&](DateTime) { ++calls; });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(ServerTimeHandler::LastResult(), service->Current());
}

TEST(ServerTimeHandler, WithoutTheServiceFailsWithTheZeroDate) {
    std::optional<DateTime> failed;
    engine::Tracked owner;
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
    tracker.UpdateTimer(TimeSpan::FromSeconds(-2));
    EXPECT_THAT(shown, ::testing::ElementsAre(3.0, 0.0));
    EXPECT_EQ(tracker.value.TotalSeconds(), -2.0);
}

} // namespace
} // namespace holdvane
