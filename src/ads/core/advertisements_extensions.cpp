#include "ads/core/advertisements_extensions.h"

#include "framework/core/core.h"

namespace Velmoran::Advertisements {

namespace {
template <class Contract, class Result>
std::shared_ptr<Contract> Find(IAdvertisementsService* service) {
    if (!service)
        return nullptr;
    return std::dynamic_pointer_cast<Contract>(service->GetAdUnitController<Result>());
}
} // namespace

std::shared_ptr<IInterstitialController>
AdvertisementsServiceExtensions::GetInterstitialController(IAdvertisementsService* service) {
    return Find<IInterstitialController, IInterstitialAdResult>(service);
}

std::shared_ptr<IRewardedController>
AdvertisementsServiceExtensions::GetRewardedController(IAdvertisementsService* service) {
    return Find<IRewardedController, IRewardedAdResult>(service);
}

std::shared_ptr<IBannerController>
AdvertisementsServiceExtensions::GetBannerController(IAdvertisementsService* service) {
    return Find<IBannerController, IBannerAdResult>(service);
}

std::shared_ptr<IAdvertisementsService> AdvertisementsServiceExtensions::Service() {
    return Core::GetService<IAdvertisementsService>();
}

} // namespace Velmoran::Advertisements
