#pragma once

#include "ads/crosspromo/ad_data.h"
#include "ads/crosspromo/ad_queue.h"
#include "ads/crosspromo/web_view_ad.h"

#include <map>
#include <memory>
#include <string>

namespace Velmoran::CrossPromo {

/// A strip drawn by the web view's banner inside the game's screens; never over a full-screen promotion.
class Banner : public WebViewAd, public std::enable_shared_from_this<Banner> {
public:
    using WebViewAd::WebViewAd;

    void Show() override;
    void Click() override;
    /// Takes the strip away; it may be shown again.
    void Hide() override;
    void Destroy() override;
    void OnBannerExecuted(bool success);
    /// Replaced by a newer banner in the web view, which unloaded this one already.
    void MarkDestroyed() { isDestroyed = true; }

protected:
    AdUnit Unit() const override { return AdUnit::Banner; }
};

class BannerController : public AdUnitControllerBase {
public:
    struct Size {
        float x = 0, y = 0;
    };

    ~BannerController() override;
    void Initialize() override;
    void Deinitialize() override;
    AdUnit SupportedAdUnit() const override { return AdUnit::Banner; }
    std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override;
    /// Drops the video creatives, which a banner cannot play, before queueing.
    void SetWaterfallsData(std::vector<WaterfallEntry> entries) override;

    static void HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data);
    static Size GetSupportedBannerSize() { return {320, 50}; }
    static BannerController* Current();
    const std::map<std::string, std::shared_ptr<Banner>>& Banners() const { return banners; }

private:
    void HandleEvent(const std::string& adId, const std::string& eventId, const std::string& data);
    std::map<std::string, std::shared_ptr<Banner>> banners;
};

/// Whether an address's file has the extension ".mp4", compared exactly.
bool HasMp4Extension(std::string_view url);

} // namespace Velmoran::CrossPromo
