/*
 * Keeps one rewarded unit in a static pointer and puts availability checks, loading and showing in
 * front of it. A show parks its callback, key and cooldown in static fields and raises the display
 * lock. The unit's completion then releases the lock, reports the outcome and asks for the next
 * video. Two feature switches stand above this: one turns videos off, the other answers as
 * finished without showing anything.
 */
#include "ads/policy/video_behaviour.h"

#include "ads/core/advertisements_extensions.h"
#include "ads/policy/ad_behaviour.h"
#include "ads/policy/interstitial_behaviour.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "garage/widgets/video_unavailable_popup.h"
#include "progression/live/features.h"
#include "services/remoteconfig/remote_parameters.h"

#include <utility>

namespace holdvane {

using Velmoran::Advertisements::AdvertisementsServiceExtensions;
using Velmoran::Advertisements::IRewardedAdResult;

namespace {
bool FeatureOn(std::string_view id) {
    return Features::State(id);
}
} // namespace

void VideoBehaviour::Initialize() {
    if (DelayInit())
        return;
    UseController(
        AdvertisementsServiceExtensions::GetRewardedController(AdvertisementsServiceExtensions::Service().get()));
    SetIsInitialized(true);
}

void VideoBehaviour::Deinitialize() {
    UseController(nullptr);
    SetIsInitialized(false);
}

void VideoBehaviour::UseController(std::shared_ptr<Velmoran::Advertisements::IRewardedController> controller) {
    // The old unit is let go before the pointer changes; otherwise its events would go on
    // reporting the readiness of its successor. Passing null only detaches.
    if (rc) {
        rc->Ready.RemoveStatic(&VideoBehaviour::NotifyAvailability);
        rc->Finished.RemoveStatic(&VideoBehaviour::NotifyAvailabilityAfterShow);
    }
    rc = std::move(controller);
    if (rc) {
        rc->Ready.AddStatic(&VideoBehaviour::NotifyAvailability);
        rc->Finished.AddStatic(&VideoBehaviour::NotifyAvailabilityAfterShow);
    }
}

void VideoBehaviour::NotifyAvailability() {
    // The flag is the unit's readiness alone, false without a unit; the feature switches count
    // only in `IsAvailable`.
    AvailabilityChanged.Raise(std::string(), rc && rc->IsReady());
}

void VideoBehaviour::NotifyAvailabilityAfterShow(std::shared_ptr<IRewardedAdResult>) {
    NotifyAvailability();
}

bool VideoBehaviour::IsAvailable(std::string_view) {
    if (!FeatureOn(Features::ADS_VideoID))
        return false;
    if (FeatureOn(Features::ADS_VideoRewardForFreeID))
        return true;
    if (rc && rc->IsReady())
        return true;
    // A false answer has a side effect: it starts a load, so a later ask may succeed.
    Cache();
    return false;
}

void VideoBehaviour::Cache(std::string_view placement) {
    if (rc && !rc->IsReady())
        rc->Prepare(std::string(placement));
}

void VideoBehaviour::Show(const std::string& key, Callback callback, std::optional<float> interstitialCooldown) {
    // Serves the paths that end without a video. The show path moves `callback` away and returns
    // without using it.
    const auto answer = [&](Result result) {
        if (callback)
            callback(key, result);
    };
    if (FeatureOn(Features::ADS_VideoRewardForFreeID)) {
        answer(Result::Finished);
        return;
    }
    // Without a rewarded unit the caller hears `Failed` at once rather than waiting for a video that never comes.
    if (FeatureOn(Features::ADS_VideoID) && rc) {
        if (rc->IsReady()) {
            auto& lock = AdBehaviour::DisplayRestrictions();
            // Tested before the pending fields are written, since they may still belong to the
            // video on screen.
            if (lock.IsLocked())
                return;
            // The lock and the pending fields are set before the unit is called, so a completion
            // that arrives inside `rc->Show` already finds them.
            lock.Raise();
            pendingCooldown = interstitialCooldown;
            pendingKey = key;
            pendingCallback = std::move(callback);
            rc->Show([](std::shared_ptr<IRewardedAdResult> result) { Completed(result); },
                     std::string(DefaultPlacement));
            return;
        }
        Cache();
    }
    answer(Result::Failed);
}

void VideoBehaviour::Show(Callback callback, std::optional<float> interstitialCooldown) {
    Show(std::string(DefaultPlacement), std::move(callback), interstitialCooldown);
}

void VideoBehaviour::Completed(const std::shared_ptr<IRewardedAdResult>& result) {
    auto& lock = AdBehaviour::DisplayRestrictions();
    // Released before the callback runs: a `Show` made from inside it would otherwise meet the
    // held lock and be dropped.
    if (lock.IsLocked())
        lock.Release();
    const bool shown = result && result->WasSuccess();
    // Being shown is enough for the cooldown, so a video closed early also pushes interstitials
    // back. With a `pendingCooldown` of 30 they stay away for at least 30 seconds; with none, the
    // remote value applies.
    if (shown)
        InterstitialBehaviour::AddInterstitialCooldown(
            pendingCooldown ? *pendingCooldown : static_cast<float>(RemoteParametersUtility::RVInterstitialCooldown()));
    // Only an earned reward pays: a video closed before its end was shown, yet the player skipped it.
    const Result outcome = !shown ? Result::Failed : result->WasRewarded() ? Result::Finished : Result::Canceled;
    // Taken out first: the callback may ask for the next video.
    if (auto callback = std::exchange(pendingCallback, nullptr))
        callback(pendingKey, outcome);
    Cache();
}

void VideoBehaviour::ShowWithFailInfo(const std::string& key, Callback callback, std::optional<float>) {
    // The requester's callback is wrapped, so the outcome passes through here first. Once the
    // countdown popup has taken over, neither the window nor the callback is used here. A
    // `Canceled` result skips the popup.
    Show(
        key,
        [callback = std::move(callback)](const std::string& shownKey, Result result) {
            // The countdown popup answers the requester itself: as watched when the player waits it out.
            if (result == Result::Failed && RemoteParametersUtility::RVUnavailableCountdownEnabled() &&
                VideoUnavailablePopup::TryShow(shownKey, callback))
                return;
            TellPlayer(result);
            if (callback)
                callback(shownKey, result);
        },
        std::nullopt);
}

void VideoBehaviour::TellPlayer(Result result) {
    if (result == Result::Finished)
        return;
    const std::string_view window = result == Result::Canceled ? "VideoAdCanceled" : "VideoAdNotAvailableMenu";
    // Without a UI, or without that window, the player is told nothing, but `ShowWithFailInfo`
    // still passes the outcome on.
    const auto& ui = Velmoran::Core::UI;
    if (ui && ui->GetWindow(window))
        ui->ShowWindow(window);
}

void VideoBehaviour::Reset() {
    // A callback still pending is dropped unheard, and the display lock is left as it is.
    UseController(nullptr);
    pendingCooldown.reset();
    pendingKey.clear();
    pendingCallback = nullptr;
}

void VideoBehaviour::Describe(engine::TypeBuilder<VideoBehaviour>& type) {
    type.Base<Velmoran::DelayedCoreModule>();
}

} // namespace holdvane
