#pragma once

#include "ads/core/ad_unit_contracts.h"

namespace Velmoran::Advertisements {

/// The three ad units that game code uses, each by its own contract. Each call asks the service anew; null when
/// there is no service, no unit of that kind, or a unit of another contract.
class AdvertisementsServiceExtensions {
public:
    static std::shared_ptr<IInterstitialController> GetInterstitialController(IAdvertisementsService* service);
    static std::shared_ptr<IRewardedController> GetRewardedController(IAdvertisementsService* service);
    static std::shared_ptr<IBannerController> GetBannerController(IAdvertisementsService* service);

    /// The running service of the facade, or null.
    static std::shared_ptr<IAdvertisementsService> Service();
};

} // namespace Velmoran::Advertisements
