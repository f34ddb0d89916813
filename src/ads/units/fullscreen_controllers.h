#pragma once

#include "ads/units/ad_unit_controller.h"

namespace Velmoran::Advertisements {

/// The interstitial unit. It tells the rest of advertising when its ad starts and ends, so that banners give way.
class InterstitialController : public AdUnitController<IInterstitialAdResult>, public IInterstitialController {
public:
    InterstitialController();
    std::string TypeName() const override { return "InterstitialController"; }

protected:
    std::shared_ptr<IInterstitialAdResult> GetDefaultResult() override;
};

/// The rewarded video unit, announcing its ads as the interstitial unit does.
class RewardedController : public AdUnitController<IRewardedAdResult>, public IRewardedController {
public:
    RewardedController();
    std::string TypeName() const override { return "RewardedController"; }

protected:
    std::shared_ptr<IRewardedAdResult> GetDefaultResult() override;
};

/// Raises the fullscreen events through the running service.
void AnnounceFullscreenAd(bool shown);

} // namespace Velmoran::Advertisements
