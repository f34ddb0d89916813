/*
 * Turns the start and finish of interstitial and rewarded ads into service-wide events, which the
 * banner and more-games units answer by hiding and coming back. The two events work as a pair: the
 * banner stays down from the first until the second arrives.
 */
#include "ads/units/fullscreen_controllers.h"

#include "ads/service/advertisements_service.h"

namespace Velmoran::Advertisements {

void AnnounceFullscreenAd(bool shown) {
    // With no running service there is nobody to tell, and the announcement is dropped rather than
    // kept for later.
    auto* service = AdvertisementsService::Current();
    if (!service)
        return;
    if (shown)
        service->RaiseEvent<Events::FullscreenAdShownEvent>();
    else
        service->RaiseEvent<Events::FullscreenAdHiddenEvent>();
}

// Subscribed before any caller can subscribe, so the banner gives way before anyone else hears of the ad.
InterstitialController::InterstitialController() {
    WillShow.Add(this, [] { AnnounceFullscreenAd(true); });
    Finished.Add(this, [](const std::shared_ptr<IInterstitialAdResult>&) { AnnounceFullscreenAd(false); });
}

std::shared_ptr<IInterstitialAdResult> InterstitialController::GetDefaultResult() {
    return std::make_shared<InterstitialAdResult>(currentPlacement);
}

RewardedController::RewardedController() {
    WillShow.Add(this, [] { AnnounceFullscreenAd(true); });
    Finished.Add(this, [](const std::shared_ptr<IRewardedAdResult>&) { AnnounceFullscreenAd(false); });
}

std::shared_ptr<IRewardedAdResult> RewardedController::GetDefaultResult() {
    return std::make_shared<RewardedAdResult>(currentPlacement);
}

} // namespace Velmoran::Advertisements
