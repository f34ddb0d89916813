#pragma once

#include "ads/units/ad_unit_controller.h"

namespace Velmoran::Advertisements {

/// The banner unit. A shown banner stays up through a refresh loop: each cycle selects a provider, prepares it if
/// needed, shows it and hides the other banners, reports the cycle finished and waits `bannerRefreshTimeMs`. It
/// gives way to fullscreen ads and comes back after them when it was wanted, and with `destroyBannersOnFocusLost`
/// it goes with the focus and comes back with it when it was up.
class BannerController : public AdUnitController<IBannerAdResult>,
                         public IBannerController,
                         public IAdEventHandler<Events::FullscreenAdShownEvent>,
                         public IAdEventHandler<Events::FullscreenAdHiddenEvent> {
public:
    BannerController();
    ~BannerController() override;

    std::string TypeName() const override { return "BannerController"; }

    /// Only keeps the placement: banners are fetched by their refresh loop.
    void Prepare(const std::string& placement) override;
    using AdUnitController<IBannerAdResult>::Prepare;
    void Hide() override;
    void Destroy() override;
    void OnAdEvent(const Events::FullscreenAdShownEvent& adEvent) override;
    void OnAdEvent(const Events::FullscreenAdHiddenEvent& adEvent) override;

    /// The banner is wanted on screen.
    bool WasBannerShown() const { return wasBannerShown; }
    bool IsFullscreenAdShown() const { return isFullscreenAdShown; }
    std::int32_t RefreshTime() const { return refreshTime; }
    /// The application's focus, as the engine host tells it.
    void OnApplicationFocus(bool focused);

protected:
    std::shared_ptr<IBannerAdResult> GetDefaultResult() override;
    void ShowInternal(std::string placement) override;
    void HandleFinish(std::shared_ptr<IBannerAdResult> result) override;

private:
    void OnCoreInitialized();
    void CancelAndUnsubscribe();
    engine::Task<> SwapTimer(std::string placement, engine::Cancellation token);
    engine::Task<> ShowBannerAsync(std::string placement, engine::Cancellation token);
    void ProviderEvent(AdState state);
    void HideExcluding(const Provider& provider);

    std::int32_t refreshTime = 25000;
    bool wasBannerShown = false;
    bool destroyBannersOnFocusLost = false;
    bool isFullscreenAdShown = false;
    /// Whether the banner was up when the focus went, so that only such a banner comes back with it.
    bool shownWhenFocusLost = false;
    std::optional<engine::Cancellation> cts;
    std::unique_ptr<engine::Tracked> providerEvents = std::make_unique<engine::Tracked>();
    std::unique_ptr<engine::Tracked> hostEvents = std::make_unique<engine::Tracked>();
};

} // namespace Velmoran::Advertisements
