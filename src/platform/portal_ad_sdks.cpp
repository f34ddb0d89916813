#include "platform/portal_ad_sdks.h"

namespace holdvane::platform {

IPortalBreakSdk& IPortalBreakSdk::Shared() {
    return engine::Engine::System<DesktopPortalBreakSdk>();
}

IPortalVideoSdk& IPortalVideoSdk::Shared() {
    return engine::Engine::System<DesktopPortalVideoSdk>();
}

DesktopPortalBreakSdk::DesktopPortalBreakSdk() : StandIn("PortalBreaks") {}

void DesktopPortalBreakSdk::CommercialBreak(std::function<void()> completed) {
    // A commercial break ends as it ends: the portal reports no failure of one.
    Record("CommercialBreak");
    Later([completed = std::move(completed)] { completed(); }, AnswerDelay());
}

void DesktopPortalBreakSdk::RewardedBreak(std::function<void(bool withReward)> completed) {
    // Either outcome may need the handler, but it can be moved into one lambda only, so both hold
    // the same heap copy.
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(completed));
    Answer(
        "RewardedBreak", [shared] { (*shared)(true); }, [shared] { (*shared)(false); });
}

DesktopPortalVideoSdk::DesktopPortalVideoSdk() : StandIn("PortalVideos") {}

void DesktopPortalVideoSdk::ShowAd() {
    Record("ShowAd");
    PauseGame.Raise();
    Later([this] { ResumeGame.Raise(); }, AnswerDelay());
}

void DesktopPortalVideoSdk::PreloadRewardedVideo() {
    if (loaded || loading) {
        Record("Preload", "already");
        return;
    }
    // Blocks a second preload while this one is pending; both outcomes clear it, or no later
    // preload could start.
    loading = true;
    Answer(
        "Preload",
        [this] {
            loading = false;
            loaded = true;
        },
        [this] { loading = false; });
}

void DesktopPortalVideoSdk::ShowRewardedVideo() {
    if (!loaded) {
        Record("ShowRewardedVideo", "none loaded");
        Later([this] { RewardedVideoFailure.Raise(); });
        return;
    }
    // Used up whatever the outcome: after a failure, too, the next show needs a new preload.
    loaded = false;
    PauseGame.Raise();
    Answer(
        "ShowRewardedVideo",
        [this] {
            RewardedVideoSuccess.Raise();
            ResumeGame.Raise();
        },
        [this] {
            RewardedVideoFailure.Raise();
            ResumeGame.Raise();
        });
}

} // namespace holdvane::platform
