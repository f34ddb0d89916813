/*
 * Checks the booster countdown against the framework's time service, and the text of the booster
 * badge. The fixture starts the framework from a small configuration, and the clock answers a
 * little later, so added time has to wait until then. The tests either run real seconds or set the
 * stored fields and call CheckState with a time of their own. A counter on BoosterEnded shows how
 * often a booster has ended.
 */
#include "engine/io/crypto.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/services/server_date_time_service.h"
#include "game_types.h"
#include "progression/live/server_time_handler.h"
#include "progression/loot/booster.h"
#include "progression/loot/timed_booster.h"
#include "support/engine_test.h"

namespace holdvane {
namespace {

using engine::TimeSpan;

/// The framework with its time service answering from the device's clock a frame or two after the start.
class TimedBoosterTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        // Turns the automatic start off, because the fixture calls Initialize itself to get its
        // callback.
        const std::string config = R"({"servicesFacade": {"initializeCoreAutomatically": false},
            "core_time": {"useNtpServerDateTimeRequest": false, "httpsRequestURL": ""}})";
        WriteContent("Core/config.json", config);
        // The hash is taken from the same text as the configuration, so the two files agree.
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        EngineTest::SetUp();
        Velmoran::Core::Setup();
        Velmoran::Core::Initialize([&](bool success) { started = success; });
        booster = std::make_shared<TimedBooster>();
        booster->BoosterEnded.Add(&owner, [this] { ++ended; });
    }
    // The booster goes before the core is reset, so it does not outlive the services it was made
    // with.
    void TearDown() override {
        booster.reset();
        Velmoran::Core::Reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }

    // Empty until the start has reported, which sets "not yet" apart from "failed".
    std::optional<bool> started;
    std::shared_ptr<TimedBooster> booster;
    engine::Tracked owner;
    int ended = 0;
};

TEST_F(TimedBoosterTest, TimeAddedBeforeTheClockAnswersAddsUp) {
    // Neither call can start the booster yet; the minutes are collected, 1 + 2 = 3.
    booster->BoosterTimeAquiredMinutes(1);
    booster->BoosterTimeAquiredMinutes(2);
    EXPECT_FALSE(booster->IsActive());
    ASSERT_TRUE(RunUntil([&] { return booster->IsActive(); }));
    const auto left = booster->timeOutTarget - ServerTimeHandler::LastResult();
    EXPECT_EQ(left.TotalMinutes(), 3.0);

    // With the booster running no wait is needed: the end moves from 3 to 4 minutes within the
    // call.
    booster->BoosterTimeAquiredMinutes(1);
    EXPECT_EQ((booster->timeOutTarget - ServerTimeHandler::LastResult()).TotalMinutes(), 4.0) << "active: at once";
}

TEST_F(TimedBoosterTest, AReplacedCountdownEndsSilentlyAndTheLastOneEndsTheBooster) {
    ASSERT_TRUE(RunUntil([&] { return started.has_value(); }));
    booster->BoosterTimeAquired(TimeSpan::FromSeconds(3));
    ASSERT_TRUE(RunUntil([&] { return booster->IsActive(); }));
    // Keeps the first countdown alive after its replacement, so that its stop flag can be read.
    const auto first = booster->GetTimer();
    // Starts a second countdown for the same end time while the first is still running.
    booster->StartTimer(first->startTime);
    RunSeconds(1.5);
    EXPECT_TRUE(booster->IsActive()) << "the first countdown stopped without ending the booster";
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(first->StopTimer);
    ASSERT_TRUE(RunUntil([&] { return !booster->IsActive(); }, 5));
    // Two countdowns were started, yet the end is reported once.
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(booster->GetTimer());
}

TEST_F(TimedBoosterTest, AStoredBoosterResumesOrEnds) {
    const auto now = engine::DateTime::UtcNow();
    // The fields are set by hand, as they would be after loading a stored booster.
    booster->isActive = true;
    booster->timeOutTarget = now + TimeSpan::FromMinutes(5);
    booster->CheckState(now);
    EXPECT_TRUE(booster->GetTimer());
    // Ends the running booster directly instead of waiting five minutes.
    booster->TimerFinished();
    EXPECT_EQ(ended, 1);

    booster->isActive = true;
    // The end lies in the past, so CheckState ends the booster at once and reports it.
    booster->timeOutTarget = now - TimeSpan::FromMinutes(5);
    booster->CheckState(now);
    EXPECT_FALSE(booster->IsActive());
    EXPECT_EQ(ended, 2);
    booster->CheckState(now);
    EXPECT_EQ(ended, 2) << "an inactive booster stays as it is";
}

// The cases sit on both sides of the limit: 86399 seconds are still 23:59:59, and one second more
// becomes "1D 00:00:00".
TEST(BoosterTest, TheBadgeShowsDaysOnlyFromOneDayOn) {
    const struct {
        TimeSpan left;
        const char* text;
    } cases[]{
        {TimeSpan::FromSeconds(2 * 3600 + 3 * 60 + 4), "02:03:04"},
        {TimeSpan::FromSeconds(86400 + 2 * 3600 + 3 * 60 + 4), "1D 02:03:04"},
        {TimeSpan::FromSeconds(86399), "23:59:59"},
        {TimeSpan::FromSeconds(86400), "1D 00:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Booster::TimeText(c.left), c.text) << c.text;
}

} // namespace
} // namespace holdvane
