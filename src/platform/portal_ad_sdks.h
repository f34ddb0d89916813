#pragma once

#include "engine/core/event.h"
#include "platform/stand_in.h"

#include <functional>

namespace holdvane::platform {

/// The ad-break SDK of the first web-game portal: a commercial break, and a rewarded break that says whether the
/// reward was earned. Each completion handler is called once, on the main thread, after the call returns.
class IPortalBreakSdk {
public:
    virtual ~IPortalBreakSdk() = default;
    virtual void CommercialBreak(std::function<void()> completed) = 0;
    virtual void RewardedBreak(std::function<void(bool withReward)> completed) = 0;

    static IPortalBreakSdk& Shared();
};

/// The ad SDK of the second web-game portal: an interstitial it shows on its own, and a rewarded video that has to
/// be preloaded; it tells the game to pause and resume, and how a rewarded video ended, through its events.
class IPortalVideoSdk {
public:
    virtual ~IPortalVideoSdk() = default;
    virtual void ShowAd() = 0;
    virtual bool IsRewardedVideoLoaded() const = 0;
    virtual void PreloadRewardedVideo() = 0;
    virtual void ShowRewardedVideo() = 0;

    engine::Event<> ResumeGame;
    engine::Event<> PauseGame;
    engine::Event<> RewardedVideoSuccess;
    engine::Event<> RewardedVideoFailure;

    static IPortalVideoSdk& Shared();
};

/// The desktop stand-in of the first portal's SDK. A commercial break always completes; a rewarded break's reward
/// follows the outcome of the call "RewardedBreak" (failure: no reward).
class DesktopPortalBreakSdk : public StandIn, public IPortalBreakSdk {
public:
    DesktopPortalBreakSdk();
    void CommercialBreak(std::function<void()> completed) override;
    void RewardedBreak(std::function<void(bool withReward)> completed) override;
};

/// The desktop stand-in of the second portal's SDK. A preload loads a video by the outcome of "Preload"; showing it
/// pauses the game, then ends by the outcome of "ShowRewardedVideo" (success or failure) and resumes it.
class DesktopPortalVideoSdk : public StandIn, public IPortalVideoSdk {
public:
    DesktopPortalVideoSdk();
    void ShowAd() override;
    bool IsRewardedVideoLoaded() const override { return loaded; }
    void PreloadRewardedVideo() override;
    void ShowRewardedVideo() override;

private:
    bool loaded = false;
    bool loading = false;
};

} // namespace holdvane::platform
