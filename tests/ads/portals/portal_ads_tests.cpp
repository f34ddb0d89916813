#include "ads/portals/portal_ads.h"
#include "engine/core/time.h"
#include "platform/portal_ad_sdks.h"
#include "platform/stand_in.h"
#include "support/engine_test.h"

#include <gtest/gtest.h>

namespace {

using holdvane::platform::DesktopPortalBreakSdk;
using holdvane::platform::DesktopPortalVideoSdk;
using holdvane::platform::StandInOutcome;

/// What a break's callbacks reported.
struct Outcome {
    int success = 0, failed = 0;
    // The callback keeps a bare pointer to this object, so an `Outcome` has to outlive the ad call
    // it was given to and must not be moved meanwhile.
    std::function<void()> onSuccess() {
        return [this] { ++success; };
    }
    std::function<void()> onFailed() {
        return [this] { ++failed; };
    }
};

class PortalAdsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Poki::Ads::Reset();
        Azerion::Ads::Reset();
        // Even one after the other the two delays take 0.4 s, so the 0.5 s runs in the tests
        // outlast them.
        engine::Engine::System<DesktopPortalBreakSdk>().SetDelays(0.2, 0.2);
        engine::Engine::System<DesktopPortalVideoSdk>().SetDelays(0.2, 0.2);
    }
    void TearDown() override {
        Poki::Ads::Reset();
        Azerion::Ads::Reset();
        // A test that ends while the clock is paused would otherwise leave a scale of 0 behind.
        engine::Time::SetScale(1);
        EngineTest::TearDown();
    }
};

TEST_F(PortalAdsTest, TheFirstPortalRunsOneBreakAtATimeAndPaysARewardedBreakOnlyWithItsReward) {
    Outcome first, second, rewarded;
    Poki::Ads::ShowAd(first.onSuccess(), first.onFailed());
    EXPECT_TRUE(Poki::Ads::IsAdBreak());
    Poki::Ads::ShowAd(second.onSuccess(), second.onFailed());
    Poki::Ads::ShowRewardedAd(rewarded.onSuccess(), rewarded.onFailed());
    // Read before any time has run, so these two failures are immediate answers and not the end of
    // a break.
    EXPECT_EQ(second.failed, 1) << "a second break while one runs fails at once";
    EXPECT_EQ(rewarded.failed, 1);
    RunSeconds(0.5f);
    EXPECT_EQ(first.success, 1);
    EXPECT_FALSE(Poki::Ads::IsAdBreak());

    struct Case {
        StandInOutcome outcome;
        int success, failed;
    };
    for (const Case c : {Case{StandInOutcome::Success, 1, 0}, Case{StandInOutcome::Failure, 0, 1}}) {
        engine::Engine::System<DesktopPortalBreakSdk>().SetOutcome("RewardedBreak", c.outcome);
        Outcome outcome;
        Poki::Ads::ShowRewardedAd(outcome.onSuccess(), outcome.onFailed());
        RunSeconds(0.5f);
        EXPECT_EQ(outcome.success, c.success);
        EXPECT_EQ(outcome.failed, c.failed);
        EXPECT_FALSE(Poki::Ads::IsAdBreak());
    }
}

TEST_F(PortalAdsTest, TheSecondPortalAllowsABreakEveryTwoMinutesOfGameTime) {
    Outcome first, soon, later;
    Azerion::Ads::ShowAd(first.onSuccess(), first.onFailed());
    EXPECT_EQ(first.success, 1) << "the game goes on at once";
    RunSeconds(60);
    Azerion::Ads::ShowAd(soon.onSuccess(), soon.onFailed());
    EXPECT_EQ(soon.failed, 1);
    // Paused time does not count.
    engine::Time::SetScale(0);
    RunSeconds(120);
    engine::Time::SetScale(1);
    // 180 s have been simulated by now but just 60 s of game time, so the break is still refused.
    Azerion::Ads::ShowAd(later.onSuccess(), later.onFailed());
    EXPECT_EQ(later.failed, 1);
    // Brings the game time since the first break to 60 + 61 = 121 s, just over the two minutes.
    RunSeconds(61);
    Azerion::Ads::ShowAd(later.onSuccess(), later.onFailed());
    // `later` served both calls, so it now holds one failure from the paused try and one success.
    EXPECT_EQ(later.success, 1);
}

TEST_F(PortalAdsTest, TheSecondPortalsRewardedVideoNeedsAPreloadAndReportsBothWays) {
    auto& sdk = engine::Engine::System<DesktopPortalVideoSdk>();
    sdk.SetOutcome("Preload", StandInOutcome::Failure);
    int successEvents = 0, failureEvents = 0, pauses = 0, resumes = 0;
    struct Counter : engine::Tracked {
    } owner;
    Azerion::Ads::OnRewardedVideoSuccess.Add(&owner, [&] { ++successEvents; });
    Azerion::Ads::OnRewardedVideoFailure.Add(&owner, [&] { ++failureEvents; });
    Azerion::Ads::OnPauseGame.Add(&owner, [&] { ++pauses; });
    Azerion::Ads::OnResumeGame.Add(&owner, [&] { ++resumes; });

    // Nothing loaded: the failure comes through the event and the callback, and a preload starts.
    Outcome unloaded;
    Azerion::Ads::ShowRewardedAd(unloaded.onSuccess(), unloaded.onFailed());
    EXPECT_EQ(unloaded.failed, 1);
    EXPECT_EQ(failureEvents, 1);
    const int preloads = sdk.CountOf("Preload");
    EXPECT_GE(preloads, 1);
    // Lets the failing preload end before the outcome changes, so the video loaded next comes from
    // the explicit preload.
    RunSeconds(0.5f);

    sdk.SetOutcome("Preload", StandInOutcome::Success);
    Azerion::Ads::PreloadRewardedAd();
    RunSeconds(0.5f);
    // Without a loaded video the next call would take the failure path again, and the counts below
    // would say nothing about a watched one.
    ASSERT_TRUE(sdk.IsRewardedVideoLoaded());
    Outcome watched;
    Azerion::Ads::ShowRewardedAd(watched.onSuccess(), watched.onFailed());
    RunSeconds(0.5f);
    EXPECT_EQ(watched.success, 1);
    EXPECT_EQ(successEvents, 1);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(resumes, 1);
    RunSeconds(0.5f);
    EXPECT_TRUE(sdk.IsRewardedVideoLoaded()) << "the next video is preloaded after each one";

    // A video is loaded at this point, so this failure comes from the showing itself. It adds to
    // the earlier unloaded one, which makes two failure events.
    sdk.SetOutcome("ShowRewardedVideo", StandInOutcome::Failure);
    Outcome failed;
    Azerion::Ads::ShowRewardedAd(failed.onSuccess(), failed.onFailed());
    RunSeconds(0.5f);
    EXPECT_EQ(failed.failed, 1);
    EXPECT_EQ(failed.success, 0);
    EXPECT_EQ(failureEvents, 2);
}

} // namespace

TEST_F(PortalAdsTest, TheSecondPortalListensToItsSdkFromAPreloadThatComesFirst) {
    auto& sdk = engine::Engine::System<DesktopPortalVideoSdk>();
    int pauses = 0;
    struct Counter : engine::Tracked {
    } owner;
    Azerion::Ads::OnPauseGame.Add(&owner, [&] { ++pauses; });
    Azerion::Ads::PreloadRewardedAd();
    // Raised straight on the SDK with no show before it, so the pause can reach the portal's event
    // just through listeners that the preload call set up.
    sdk.PauseGame.Raise();
    EXPECT_EQ(pauses, 1);
    // Starting up and the explicit request must share one preload; a count of 2 would mean that
    // each made its own.
    EXPECT_EQ(sdk.CountOf("Preload"), 1) << "the start's own preload is the one asked for";
}
