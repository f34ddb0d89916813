/*
 * Passes break and rewarded-break requests to two portal SDKs, parking the caller's callbacks in
 * static fields while an answer is awaited. The first class refuses overlapping requests through
 * an on-break flag; the second spaces plain breaks by game time and preloads rewarded videos. When
 * an answer arrives, the parked fields are cleared before the chosen callback runs, so that
 * callback can park a new request.
 */
#include "ads/portals/portal_ads.h"

#include "engine/core/time.h"
#include "framework/logging/log.h"
#include "platform/portal_ad_sdks.h"

namespace {

void Call(const std::function<void()>& callback) {
    if (callback)
        callback();
}

/// The game's own clock: time spent paused with a zero time scale does not count.
float GameTime() {
    return engine::Time::Now();
}

} // namespace

namespace Poki {

void Ads::SetIsAdBreak(bool value) {
    if (value == isAdBreak)
        return;
    isAdBreak = value;
    AdBreak.Raise(value);
}

void Ads::ShowAd(Callback onSuccess, Callback onFailed) {
    // Refused before the fields are written, so a running break keeps its own callbacks.
    if (isAdBreak || NextAd > GameTime()) {
        Call(onFailed);
        return;
    }
    OnSuccess = std::move(onSuccess);
    OnFailed = std::move(onFailed);
    Velmoran::Log::Info("PCB Start");
    // Raised before the SDK is called: if the break completed inside that call, raising it
    // afterwards would leave the flag on.
    SetIsAdBreak(true);
    holdvane::platform::IPortalBreakSdk::Shared().CommercialBreak([] {
        Velmoran::Log::Info("PCB Completed");
        SetIsAdBreak(false);
        // A break that started always ends as a success.
        const Callback done = std::move(OnSuccess);
        // A moved-from `std::function` has an unspecified value, so the field is emptied
        // explicitly.
        OnSuccess = nullptr;
        OnFailed = nullptr;
        Call(done);
    });
}

void Ads::ShowRewardedAd(Callback onSuccess, Callback onFailed) {
    if (isAdBreak) {
        Call(onFailed);
        return;
    }
    OnRewardedSuccess = std::move(onSuccess);
    OnRewardedFailed = std::move(onFailed);
    Velmoran::Log::Info("PRCB Start");
    SetIsAdBreak(true);
    holdvane::platform::IPortalBreakSdk::Shared().RewardedBreak([](bool withReward) {
        Velmoran::Log::Info("PRCB Completed");
        // Lowered before the callback, which would otherwise be refused if it asked for another
        // break.
        SetIsAdBreak(false);
        // A break that ends without a reward counts as a failure. Only the chosen callback is
        // moved; the other is dropped below.
        const Callback done = withReward ? std::move(OnRewardedSuccess) : std::move(OnRewardedFailed);
        OnRewardedSuccess = nullptr;
        OnRewardedFailed = nullptr;
        Call(done);
    });
}

void Ads::Reset() {
    OnSuccess = OnFailed = OnRewardedSuccess = OnRewardedFailed = nullptr;
    // Written directly, so `AdBreak` listeners hear nothing of a reset.
    isAdBreak = false;
    NextAd = 0;
}

} // namespace Poki

namespace Azerion {

namespace {
void ResumeGame() {
    Velmoran::Log::Error("OnResumeGame");
    Ads::OnResumeGame.Raise();
}
void PauseGame() {
    Velmoran::Log::Error("OnPauseGame");
    Ads::OnPauseGame.Raise();
}
} // namespace

void Ads::EnsureStarted() {
    if (started)
        return;
    // Set before the preload at the end, because `PreloadRewardedAd` calls back into this method
    // while `started` is false and the two would recurse without end.
    started = true;
    auto& sdk = holdvane::platform::IPortalVideoSdk::Shared();
    sdk.ResumeGame.AddStatic(&ResumeGame);
    sdk.PauseGame.AddStatic(&PauseGame);
    sdk.RewardedVideoSuccess.AddStatic(&Ads::SuccessHandler);
    sdk.RewardedVideoFailure.AddStatic(&Ads::FailureHandler);
    PreloadRewardedAd();
}

void Ads::ShowAd(Callback onSuccess, Callback onFailed) {
    EnsureStarted();
    // A break at game time 300 sets `NextAd` to 420: a request at 419 fails, one at 420 goes
    // through.
    if (NextAd > GameTime()) {
        Call(onFailed);
        return;
    }
    NextAd = GameTime() + BreakGap;
    holdvane::platform::IPortalVideoSdk::Shared().ShowAd();
    // The portal shows its break on its own: the game goes on at once.
    Call(onSuccess);
}

void Ads::ShowRewardedAd(Callback onSuccess, Callback onFailed) {
    EnsureStarted();
    // Parked before the loaded check, as `FailureHandler` takes its callback from the field.
    OnSuccess = std::move(onSuccess);
    OnFailed = std::move(onFailed);
    auto& sdk = holdvane::platform::IPortalVideoSdk::Shared();
    if (sdk.IsRewardedVideoLoaded()) {
        sdk.ShowRewardedVideo();
        return;
    }
    // The request fails at once instead of waiting for the load, and `OnRewardedVideoFailure` is
    // raised as for a failure from the SDK.
    sdk.PreloadRewardedVideo();
    FailureHandler();
}

void Ads::PreloadRewardedAd() {
    // A preload may be the first thing asked of the portal: the start listens to the SDK and preloads itself.
    if (!started) {
        EnsureStarted();
        return;
    }
    auto& sdk = holdvane::platform::IPortalVideoSdk::Shared();
    if (!sdk.IsRewardedVideoLoaded())
        sdk.PreloadRewardedVideo();
}

void Ads::SuccessHandler() {
    Velmoran::Log::Error("OnSuccessVideo");
    OnRewardedVideoSuccess.Raise();
    const Callback done = std::move(OnSuccess);
    OnSuccess = nullptr;
    OnFailed = nullptr;
    Call(done);
    PreloadRewardedAd();
}

void Ads::FailureHandler() {
    Velmoran::Log::Error("OnFailedVideo");
    OnRewardedVideoFailure.Raise();
    // With no request waiting the field is empty and `Call` does nothing.
    const Callback done = std::move(OnFailed);
    OnSuccess = nullptr;
    OnFailed = nullptr;
    Call(done);
    PreloadRewardedAd();
}

void Ads::Reset() {
    // The SDK is reached only while the engine exists. `started` falls either way, so the next use
    // subscribes afresh.
    if (started && engine::Engine::Exists()) {
        auto& sdk = holdvane::platform::IPortalVideoSdk::Shared();
        sdk.ResumeGame.RemoveStatic(&ResumeGame);
        sdk.PauseGame.RemoveStatic(&PauseGame);
        sdk.RewardedVideoSuccess.RemoveStatic(&Ads::SuccessHandler);
        sdk.RewardedVideoFailure.RemoveStatic(&Ads::FailureHandler);
    }
    started = false;
    OnSuccess = OnFailed = nullptr;
    NextAd = 0;
}

} // namespace Azerion
