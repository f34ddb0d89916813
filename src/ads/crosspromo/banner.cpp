/*
 * Creates banners from queued ads, shows them in the shared web view and applies the events that
 * the web view reports back. GetAdForPlacement registers each banner under a fresh id, Show passes
 * that id to the web view, and HandleEvent uses it to find the banner again. The web view reports
 * through a static function, so a file-wide pointer to the current controller, set by Initialize,
 * links events to the object. A banner stays registered until its "unloaded" event arrives.
 */
#include "ads/crosspromo/banner.h"

#include "ads/crosspromo/crosspromo_service.h"
#include "ads/crosspromo/web_view_ads.h"
#include "framework/core/exceptions.h"
#include "framework/logging/log.h"
#include "framework/serialization/json.h"
#include "framework/util/text_utility.h"
#include "platform/crosspromo_web_view.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace Velmoran::CrossPromo {

namespace {

using holdvane::platform::ICrossPromoWebView;
using holdvane::platform::WebViewKind;

BannerController* bannerController = nullptr;

// Prepares the banner view on first use, once per process, so whichever of Show, Hide or Destroy
// comes first triggers it.
ICrossPromoWebView& WebView() {
    static bool initialized = false;
    ICrossPromoWebView& view = ICrossPromoWebView::Shared();
    if (!initialized) {
        initialized = true;
        view.InitializeBanner();
    }
    return view;
}

bool IsMp4Content(const Content& content) {
    const auto video = content.VideoAsset();
    return video && HasMp4Extension(video->RemoteUri);
}

} // namespace

// Looks only at what follows the last dot, and only if that dot is in the last path segment:
// "a/clip.mp4" passes, "a.mp4/page" does not. The comparison is exact, so ".MP4" fails.
bool HasMp4Extension(std::string_view url) {
    const std::size_t separator = url.find_last_of("/\\");
    const std::size_t dot = url.rfind('.');
    if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator))
        return false;
    return url.substr(dot) == ".mp4";
}

void Banner::Show() {
    if (isDestroyed) {
        Exceptions::Throw(
            std::logic_error("This ad is disposed and should no longer be used. Request new ad through the service."));
        return;
    }
    // Without a service there is nothing to ask and the banner is shown. A refusal here raises
    // ShowFailed but does not destroy the banner, so Show may be called again later.
    if (const CrossPromoService* service = CrossPromoService::Current();
        service && service->IsFullscreenAdCurrentlyDisplayed()) {
        Log::Warning("[CP] Attempted to show a banner on top of a fullscreen ad. Cannot show a banner over the "
                     "fullscreen ad.");
        ShowFailed.Raise();
        return;
    }
    const std::string contents = "{" + Json::Enquote("$asset_path_0$") + ":" +
                                 Json::Enquote(Json::Escape("file://" + localContentAssetUrl)) + "}";
    Log::Info(fmt::format("[CP] Show banner with id {0}. Host asset {1}. Contents:{2}.", identifier, localHostAssetUrl,
                          contents));
    ICrossPromoWebView& view = WebView();
    // The listener is set before Show, so that events caused by showing already have a receiver.
    view.SetAdEventListener(WebViewKind::Banner, &BannerController::HandleAdEvent);
    view.Show(WebViewKind::Banner, identifier, localHostAssetUrl, contents);
}

void Banner::Hide() {
    Log::Info("[CP] Hide banner");
    WebView().HideBanner();
}

// Marks the banner first, so a later Show is refused at once. The controller's entry is removed
// only by the "unloaded" event.
void Banner::Destroy() {
    isDestroyed = true;
    WebView().UnloadBanner();
}

// The outcome of Show as the web view reports it. Unlike the refusal in Show, a failure here is
// final: listeners hear ShowFailed, then the banner is destroyed and a new ad is needed.
void Banner::OnBannerExecuted(bool success) {
    if (success) {
        Impress();
        Shown.Raise();
    } else {
        ShowFailed.Raise();
        Destroy();
    }
}

namespace {

// Both pointers are taken by value, so the coroutine keeps banner and info alive while it waits
// for the service. Click discards the task, so exceptions are caught and logged here.
engine::Task<> BannerClick(std::shared_ptr<Banner> banner, std::shared_ptr<DisplayedAdInfo> info) {
    try {
        Log::Info("CP Banner has been clicked.");
        CrossPromoService* service = CrossPromoService::Current();
        info->alreadyClicked = service ? co_await service->ExecuteClickAsync(AdUnit::Banner, info) : false;
        // Raised only after the service has finished with the click, whatever it returned; an
        // exception skips it.
        banner->Clicked.Raise();
    } catch (const std::exception& error) {
        Log::Error(fmt::format("[CP] Exception during click: {0}.", error.what()));
    }
}

} // namespace

// Requires a banner owned by a shared_ptr, as GetAdForPlacement creates it.
void Banner::Click() {
    BannerClick(shared_from_this(), info);
}

BannerController::~BannerController() {
    // Clears the pointer only if it is still this controller's, so destroying an old one does not
    // disconnect a newer one.
    if (bannerController == this)
        bannerController = nullptr;
}

void BannerController::Initialize() {
    bannerController = this;
}

void BannerController::Deinitialize() {
    if (bannerController == this)
        bannerController = nullptr;
}

BannerController* BannerController::Current() {
    return bannerController;
}

// Returns null when the controller is unavailable, the placement has no queue or no ad is ready,
// so callers must check.
std::shared_ptr<IAd> BannerController::GetAdForPlacement(const std::string& placement) {
    if (!isAvailable)
        return nullptr;
    AdQueue* queue = FindQueue(placement);
    if (!queue)
        return nullptr;
    const std::shared_ptr<AdData> ad = queue->GetNextReadyQueueElement(true, true);
    if (!ad)
        return nullptr;
    std::string id = SimpleGuid::NewGuid(32);
    auto banner = std::make_shared<Banner>(id, ad->localHostAssetUrl(), ad->localContentAssetUrl(),
                                           DisplayedAdInfo::FromAdData(ad, placement));
    Log::Info(fmt::format("[CP] Add banner id to banners. Id: {0}.", id));
    // The map shares ownership, so events still find the banner if the caller has let go of it.
    banners[id] = banner;
    // ContentIndex counts from zero; index 0 of three contents is logged as 1 out of 3.
    Log::Info(fmt::format("[CP] Created banner ad with content at index {0} out of {1}.", ad->ContentIndex + 1,
                          ad->contents.size()));
    return banner;
}

void BannerController::SetWaterfallsData(std::vector<WaterfallEntry> entries) {
    std::vector<WaterfallEntry> kept;
    for (WaterfallEntry& entry : entries) {
        // An entry that lists contents loses its MP4 ones and is dropped if none remain: of three
        // with one MP4, two stay. The "video" address is consulted only for an entry that came
        // without contents.
        if (!entry.contents.empty()) {
            std::erase_if(entry.contents, IsMp4Content);
            if (entry.contents.empty())
                continue;
        } else if (const auto video = entry.contentAssetsUrl.find("video");
                   video != entry.contentAssetsUrl.end() && HasMp4Extension(video->second)) {
            continue;
        }
        kept.push_back(std::move(entry));
    }
    AdUnitControllerBase::SetWaterfallsData(std::move(kept));
}

void BannerController::HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data) {
    if (!bannerController) {
        Log::Error("[CP] Banner event received, but the controller is not set!");
        return;
    }
    bannerController->HandleEvent(adId, eventId, data);
}

void BannerController::HandleEvent(const std::string& adId, const std::string& eventId, const std::string& data) {
    Log::Info(
        fmt::format("[CP] Native callback from banner ad. adId: {0}, eventId: {1}, data: {2}.", adId, eventId, data));
    // The copied pointer keeps the banner alive until the handler ends, even if its entry is
    // erased on the way.
    const auto found = banners.find(adId);
    const std::shared_ptr<Banner> banner = found == banners.end() ? nullptr : found->second;
    if (eventId == "click") {
        if (banner)
            banner->Click();
        else
            Log::Error(fmt::format("[CP] Couldn't match banner on click event! Id: {0}.", adId));
    } else if (eventId == "hidden") {
        Log::Info(fmt::format("[CP] Banner with id {0} hidden.", adId));
    } else if (eventId == "override") {
        Log::Warning("[CP] You've shown another banner w/o properly destroying previous banner.");
        if (banner)
            banner->MarkDestroyed();
        else
            Log::Warning(fmt::format("[CP] Couldn't match banner on overriden event! Id: {0}.", adId));
    } else if (eventId == "unloaded") {
        Log::Info(fmt::format("[CP] Remove banner from banners. Id: {0}.", adId));
        if (banner)
            banners.erase(adId);
        else
            Log::Warning(fmt::format("[CP] Couldn't match banner on unload event! Id: {0}.", adId));
    } else if (eventId == "shown") {
        if (banner)
            banner->OnBannerExecuted(ReadEventBool(data));
        else
            Log::Error(fmt::format("[CP] Couldn't match banner on shown event! Id: {0}.", adId));
    } else {
        Log::Error(
            fmt::format("[CP] Unrecognised banner event {0} for banner {1} with data {2}.", eventId, adId, data));
    }
}

} // namespace Velmoran::CrossPromo
