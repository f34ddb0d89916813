#pragma once

#include "engine/core/event.h"

#include <functional>

// The ads of the game's builds for two web-game portals, through the portals' own ad-break SDKs in place of the
// advertisements service. Both offer a break (an interstitial) and a rewarded break, each with a success and a
// failure callback.

namespace Poki {

/// The first portal: one break at a time, commercial or rewarded.
class Ads {
public:
    using Callback = std::function<void()>;

    static void ShowAd(Callback onSuccess, Callback onFailed);
    static void beginAdBreak(Callback onSuccess, Callback onFailed) {
        ShowAd(std::move(onSuccess), std::move(onFailed));
    }
    static void ShowRewardedAd(Callback onSuccess, Callback onFailed);
    static void beginAdBreakRewarded(Callback onSuccess, Callback onFailed) {
        ShowRewardedAd(std::move(onSuccess), std::move(onFailed));
    }
    static bool IsAdBreak() { return isAdBreak; }
    /// Raises `AdBreak` on a change only.
    static void SetIsAdBreak(bool value);

    static inline engine::Event<bool> AdBreak;
    /// Game time of the next allowed break; nothing sets it, so breaks have no gap.
    static inline float NextAd = 0;

    /// Back to the state of a fresh start, for tests.
    static void Reset();

private:
    static inline Callback OnSuccess, OnFailed, OnRewardedSuccess, OnRewardedFailed;
    static inline bool isAdBreak = false;
};

} // namespace Poki

namespace Azerion {

/// The second portal: interstitials at most every two minutes of game time, and preloaded rewarded videos.
class Ads {
public:
    using Callback = std::function<void()>;
    static constexpr float BreakGap = 120;

    static void ShowAd(Callback onSuccess, Callback onFailed);
    static void beginAdBreak(Callback onSuccess, Callback onFailed) {
        ShowAd(std::move(onSuccess), std::move(onFailed));
    }
    static void ShowRewardedAd(Callback onSuccess, Callback onFailed);
    static void beginAdBreakRewarded(Callback onSuccess, Callback onFailed) {
        ShowRewardedAd(std::move(onSuccess), std::move(onFailed));
    }
    static void PreloadRewardedAd();
    static void SendGameEvent() {}

    static inline engine::Event<> OnResumeGame, OnPauseGame, OnRewardGame, OnRewardedVideoSuccess,
        OnRewardedVideoFailure;
    static inline engine::Event<int> OnPreloadRewardedVideo;
    static inline float NextAd = 0;

    /// Back to the state of a fresh start (the SDK's events are subscribed again on next use), for tests.
    static void Reset();

private:
    static void EnsureStarted();
    static void SuccessHandler();
    static void FailureHandler();

    static inline Callback OnSuccess, OnFailed;
    static inline bool started = false;
};

} // namespace Azerion
