/*
 * Common ground of the web view's ads: it passes a click-ready snapshot to the service for one
 * impression per ad and hands callers a copy of it.
 */
#include "ads/crosspromo/web_view_ad.h"

#include "ads/crosspromo/crosspromo_service.h"

namespace Velmoran::CrossPromo {

WebViewAd::WebViewAd(std::string id, std::string host, std::string content,
                     std::shared_ptr<CrossPromo::DisplayedAdInfo> snapshot)
    : identifier(std::move(id)), localHostAssetUrl(std::move(host)), localContentAssetUrl(std::move(content)),
      info(std::move(snapshot)) {}

std::shared_ptr<IAdInfo> WebViewAd::DisplayedAdInfo() const {
    // Copies the record, so assigning to a field of the result does not reach `info`.
    return std::make_shared<CrossPromo::DisplayedAdInfo>(*info);
}

void WebViewAd::Impress() {
    if (impressionTracked)
        return;
    // Set before the service is looked up, so a call that finds no service counts as well.
    impressionTracked = true;
    if (CrossPromoService* service = CrossPromoService::Current())
        service->ExecuteImpression(Unit(), info, true);
}

void WebViewAd::AddTrackingParam(const std::string& key, const std::string& value) {
    if (info->trackingEvents)
        info->trackingEvents->AddParameter(key, value);
}

} // namespace Velmoran::CrossPromo
