#pragma once

#include "ads/crosspromo/ad_data.h"

#include <memory>
#include <string>

namespace Velmoran::CrossPromo {

/// What every ad drawn by the cross-promotion web view keeps: its identifier in the web view, the downloaded page and
/// file it shows, the snapshot of the promotion, and whether it was reported as seen or thrown away.
class WebViewAd : public IAd {
public:
    WebViewAd(std::string identifier, std::string localHostAssetUrl, std::string localContentAssetUrl,
              std::shared_ptr<CrossPromo::DisplayedAdInfo> info);

    std::shared_ptr<IAdInfo> DisplayedAdInfo() const override;
    /// Reports the impression once, however often the web view says the ad was seen.
    void Impress() override;
    void AddTrackingParam(const std::string& key, const std::string& value) override;

    const std::string& Identifier() const { return identifier; }
    bool IsDestroyed() const { return isDestroyed; }
    const std::shared_ptr<CrossPromo::DisplayedAdInfo>& Snapshot() const { return info; }

protected:
    /// The unit whose impressions and clicks this ad reports.
    virtual AdUnit Unit() const = 0;

    bool isDestroyed = false;
    bool impressionTracked = false;
    std::string identifier;
    std::string localHostAssetUrl;
    std::string localContentAssetUrl;
    std::shared_ptr<CrossPromo::DisplayedAdInfo> info;
};

} // namespace Velmoran::CrossPromo
