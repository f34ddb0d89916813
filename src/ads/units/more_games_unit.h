#pragma once

#include "ads/crosspromo/providers.h"
#include "ads/units/ad_unit_controller.h"

namespace Velmoran::CrossPromo::AdvertisementsProvider {

/// The more-games page of cross-promotion, served to the more-games unit like any other ad.
class CrossPromoMoreGamesProvider : public CrossPromoProviderBase<Advertisements::IMoreGamesAdResult> {
public:
    AdUnit Unit() const override { return AdUnit::MoreGames; }
    std::string TypeName() const override { return "CrossPromoMoreGamesProvider"; }
    static void Describe(engine::TypeBuilder<CrossPromoMoreGamesProvider>& type);

protected:
    std::shared_ptr<Advertisements::IMoreGamesAdResult> CreateResult(const std::string& placement) const override;
};

} // namespace Velmoran::CrossPromo::AdvertisementsProvider

namespace Velmoran::CrossPromo::AdvertisementsProvider::MoreGames {

/// The more-games unit as game code sees it.
class ICrossPromoMoreGamesController
    : public virtual Advertisements::IAdUnitController<Advertisements::IMoreGamesAdResult> {};

/// The more-games unit of the advertisements service. The page gives way to an interstitial or a rewarded video that
/// starts while it is up, and comes back once that ad is over.
class MoreGamesController : public Advertisements::AdUnitController<Advertisements::IMoreGamesAdResult>,
                            public ICrossPromoMoreGamesController,
                            public Advertisements::IAdEventHandler<Advertisements::Events::FullscreenAdShownEvent>,
                            public Advertisements::IAdEventHandler<Advertisements::Events::FullscreenAdHiddenEvent> {
public:
    std::string TypeName() const override { return "MoreGamesController"; }

    void OnAdEvent(const Advertisements::Events::FullscreenAdShownEvent& adEvent) override;
    void OnAdEvent(const Advertisements::Events::FullscreenAdHiddenEvent& adEvent) override;
    /// The page was up when the last full-screen ad began.
    bool WasShown() const { return wasShown; }

protected:
    std::shared_ptr<Advertisements::IMoreGamesAdResult> GetDefaultResult() override;

private:
    bool wasShown = false;
};

/// The service's more-games unit; null when the service has none or it is of another kind.
std::shared_ptr<ICrossPromoMoreGamesController>
GetCrossPromoMoreGamesController(Advertisements::IAdvertisementsService* service);

} // namespace Velmoran::CrossPromo::AdvertisementsProvider::MoreGames
