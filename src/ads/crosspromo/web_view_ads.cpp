/*
 * Makes the full-screen interstitial and rewarded ads of the cross-promotion web view and turns
 * the web view's events back into calls on them. GetAdForPlacement builds an ad from the
 * placement's queue and files it in `activeAds`; Show then gives the web view the page, its
 * content map and a static listener. Events come back through HandleAdEvent to the registered
 * controller, whose HandleEvent picks the handler that looks the ad up by identifier. Initialize
 * has to run before events arrive, since the listeners reach a controller only through the
 * file-level pointers.
 */
#include "ads/crosspromo/web_view_ads.h"

#include "ads/crosspromo/crosspromo_service.h"
#include "framework/core/exceptions.h"
#include "framework/logging/log.h"
#include "framework/serialization/json.h"
#include "framework/util/text_utility.h"
#include "platform/crosspromo_web_view.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace Velmoran::CrossPromo {

namespace {

using holdvane::platform::ICrossPromoWebView;
using holdvane::platform::WebViewKind;

// Neither pointer owns its controller. They exist because the web view's listeners are static
// functions, which carry no object of their own.
InterstitialController* interstitialController = nullptr;
RewardedController* rewardedController = nullptr;

std::string FileUri(const std::string& path) {
    std::string normal = path;
    std::replace(normal.begin(), normal.end(), '\\', '/');
    return "file://" + normal;
}

/// A parsed event record, or none with the error logged: a web view's data is outside input.
template <class T>
std::shared_ptr<T> ReadEvent(const std::string& raw, std::string_view what) {
    try {
        if (auto record = Json::DeserializeFromString<T>(raw))
            return record;
    } catch (const std::exception& error) {
        Log::Error(fmt::format("[CP] The {0} event's data cannot be read ({1}): {2}", what, error.what(), raw));
        return nullptr;
    }
    // Reached when the reader gives back no record without throwing; it is logged just like a
    // parse error, so callers need only test for null.
    Log::Error(fmt::format("[CP] The {0} event's data cannot be read: {1}", what, raw));
    return nullptr;
}

// Null while there is no current service. Impressions are then dropped, and a click counts as not
// carried out.
CrossPromoService* Service() {
    return CrossPromoService::Current();
}

} // namespace

void WebEventData::Describe(engine::TypeBuilder<WebEventData>& type) {
    type.Field("links", &WebEventData::links);
    type.Field("platformId", &WebEventData::platformId);
}

void WebAppImpressEvent::Describe(engine::TypeBuilder<WebAppImpressEvent>& type) {
    type.Field("data", &WebAppImpressEvent::data);
}

std::optional<bool> ParseEventBool(std::string_view data) {
    // The cast matters: std::isspace is undefined for negative values, which a plain char can hold
    // for bytes outside ASCII.
    while (!data.empty() && std::isspace(static_cast<unsigned char>(data.front())))
        data.remove_prefix(1);
    while (!data.empty() && std::isspace(static_cast<unsigned char>(data.back())))
        data.remove_suffix(1);
    // After trimming and lowering, " True " gives true and "FALSE" gives false, while "1", "yes"
    // and an empty text give no value.
    std::string lower(data);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "true")
        return true;
    if (lower == "false")
        return false;
    return std::nullopt;
}

bool ReadEventBool(std::string_view data) {
    return ParseEventBool(data).value_or(false);
}

// The object is put together by hand. The optional entries come first and each brings its own
// comma; the platform entry is always written last and closes the brace, so no combination of
// empty arguments leaves a stray comma.
std::string FullscreenContentMap(const std::string& localContentAssetUrl, const std::string& appName) {
    std::string json = "{";
    // The promoted game's name, for a page that shows it; the desktop's stand-in titles its window with it.
    if (!appName.empty())
        json += Json::Enquote("$app_name$") + ":" + Json::Enquote(Json::Escape(appName)) + ",";
    if (!localContentAssetUrl.empty())
        json +=
            Json::Enquote("$asset_path_0$") + ":" + Json::Enquote(Json::Escape(FileUri(localContentAssetUrl))) + ",";
    // The replacement is a backslash and an n, already the JSON escape for a line break, so unlike
    // the name and the path it does not go through Json::Escape.
    json +=
        Json::Enquote(Json::Escape(CrossPromoConfigNode::VideoPauseJsCallString)) + ":" + Json::Enquote("\\n") + ",";
    json += Json::Enquote("$platform_name$") + ":" + Json::Enquote("not-supported") + "}";
    return json;
}

// Should Throw return, the false result still keeps Show from going on.
bool Interstitial::CanBeUsed() const {
    if (!isDestroyed)
        return true;
    Exceptions::Throw(
        std::logic_error("This ad is disposed and should no longer be used. Request new ad through the service."));
    return false;
}

void Interstitial::Show() {
    if (!CanBeUsed())
        return;
    const std::string contents = FullscreenContentMap(localContentAssetUrl, info ? info->promotedAppName : "");
    Log::Info(fmt::format("[CP] Show {0} with id {1}. Host asset {2}. Contents:{3}.", Kind(), identifier,
                          localHostAssetUrl, contents));
    const bool rewarded = Unit() == AdUnit::Rewarded;
    const WebViewKind kind = rewarded ? WebViewKind::Rewarded : WebViewKind::Interstitial;
    ICrossPromoWebView& webView = ICrossPromoWebView::Shared();
    // The identifier given here is the key the ad has in `activeAds`. The listener knows no ad, so
    // an event finds its way back only by that identifier.
    webView.Show(kind, identifier, localHostAssetUrl, contents);
    webView.SetAdEventListener(kind,
                               rewarded ? &RewardedController::HandleAdEvent : &InterstitialController::HandleAdEvent);
}

void Interstitial::OnAdExecuted(bool success) {
    if (success) {
        // Comes before Shown, so its handlers run after the impression was handed on. A second
        // success raises Shown again but reports no second impression.
        Impress();
        Shown.Raise();
    } else {
        ShowFailed.Raise();
    }
}

// Reports one promoted game by its own links; the game's identifier is not used. It neither reads
// nor sets `impressionTracked`, so each call reports, whatever Impress() has done before.
void Interstitial::Impress(const std::string&, std::vector<std::string> impressionEndpoints) {
    if (CrossPromoService* service = Service())
        service->ExecuteImpression(info, std::move(impressionEndpoints), true);
}

namespace {

// The parameters are taken by value so that the coroutine itself keeps the ad and the snapshot
// alive while it waits for the service. Click drops the returned task, so exceptions are logged
// here rather than left to a caller.
engine::Task<> PlainClick(std::shared_ptr<Interstitial> ad, AdUnit unit, std::shared_ptr<DisplayedAdInfo> info) {
    try {
        CrossPromoService* service = Service();
        const bool clicked = service ? co_await service->ExecuteClickAsync(unit, info) : false;
        // The two units differ in order: a Clicked handler of a rewarded ad already sees the new
        // `alreadyClicked`, one of an interstitial still sees the old value. The event is raised
        // even when the click was not carried out.
        if (unit == AdUnit::Rewarded) {
            info->alreadyClicked = clicked;
            ad->Clicked.Raise();
        } else {
            ad->Clicked.Raise();
            info->alreadyClicked = clicked;
        }
    } catch (const std::exception& error) {
        if (unit == AdUnit::Rewarded)
            Log::Error(fmt::format("[CP] Exception during click: {0}", error.what()));
        else
            Log::Error(fmt::format("[CP] Exception during click: {0}.", error.what()));
    }
}

engine::Task<> SplitClick(std::shared_ptr<Interstitial> ad, AdUnit unit, std::shared_ptr<DisplayedAdInfo> info,
                          std::string appId, std::vector<std::string> endpoints) {
    try {
        CrossPromoService* service = Service();
        const bool clicked =
            service ? co_await service->ExecuteClickAsync(unit, info, appId, std::move(endpoints)) : false;
        ad->Clicked.Raise();
        info->alreadyClicked = clicked;
        // The game is marked whatever `clicked` says, but only after the Clicked handlers have
        // run. If the service or a handler throws, the mark is not made.
        info->alreadyClickedSplit.insert(appId);
    } catch (const std::exception& error) {
        if (unit == AdUnit::Rewarded)
            Log::Error(fmt::format("[CP] Exception during click: {0}.", error.what()));
        else
            Log::Warning(fmt::format("[CP] Exception during click: {0}", error.what()));
    }
}

} // namespace

// shared_from_this needs an ad owned by a shared pointer, as GetAdForPlacement makes it; on any
// other ad it throws std::bad_weak_ptr.
void Interstitial::Click() {
    PlainClick(shared_from_this(), Unit(), info);
}

void Interstitial::Click(const std::string& appId, std::vector<std::string> clickEndpoints) {
    SplitClick(shared_from_this(), Unit(), info, appId, std::move(clickEndpoints));
}

void Interstitial::Hide() {
    // The continuation holds the ad itself, because OnAdHidden drops the entry from `activeAds`
    // right after this call. Hidden handlers still see the ad as not destroyed.
    engine::Delay(0).Then([self = shared_from_this()] {
        self->Hidden.Raise();
        self->isDestroyed = true;
    });
}

void Rewarded::HideWithResult(bool grant) {
    auto self = std::static_pointer_cast<Rewarded>(shared_from_this());
    engine::Delay(0).Then([self, grant] {
        // State is set before the events, the reverse of Interstitial::Hide, so handlers can read
        // GrantReward and find the ad destroyed. HiddenWithResult goes first, then Hidden, so a
        // listener to both is called twice.
        self->isDestroyed = true;
        self->grantReward = grant;
        self->HiddenWithResult.Raise(grant);
        self->Hidden.Raise();
    });
}

void FullscreenWebViewController::Initialize() {}

void FullscreenWebViewController::Deinitialize() {
    // Once the controller is unregistered, a late hidden event no longer reaches it, so the flag
    // has to be cleared here.
    displaying = false;
}

std::shared_ptr<IAd> FullscreenWebViewController::GetAdForPlacement(const std::string& placement) {
    if (!isAvailable)
        return nullptr;
    AdQueue* queue = FindQueue(placement);
    if (!queue) {
        if (IsRewarded())
            Log::Info(fmt::format("[CP] No waterfall queue for {0}.", placement));
        return nullptr;
    }
    if (IsRewarded())
        Log::Info(fmt::format("[CP] Queue size for {0} is {1}.", placement, queue->Size()));
    const std::shared_ptr<AdData> ad = queue->GetNextReadyQueueElement(true, false);
    if (!ad) {
        if (IsRewarded())
            Log::Info(fmt::format("[CP] GetNextReadyQueueElement returned null, placement = {0}.", placement));
        return nullptr;
    }
    std::string id = SimpleGuid::NewGuid(32);
    auto snapshot = DisplayedAdInfo::FromAdData(ad, placement);
    std::shared_ptr<Interstitial> made =
        IsRewarded()
            ? std::make_shared<Rewarded>(id, ad->localHostAssetUrl(), ad->localContentAssetUrl(), std::move(snapshot))
            : std::make_shared<Interstitial>(id, ad->localHostAssetUrl(), ad->localContentAssetUrl(),
                                             std::move(snapshot));
    // Filed at creation, before Show, so that the first event already finds the ad. The entry
    // stays until OnAdHidden removes it.
    activeAds[id] = made;
    // The index counts from 0 and the log from 1: index 0 of three contents reads "1 out of 3".
    Log::Info(fmt::format("[CP] Created {0} ad with content at index {1} out of {2}.", Kind(), ad->ContentIndex + 1,
                          ad->contents.size()));
    return made;
}

void FullscreenWebViewController::HandleEvent(const std::string& adId, const std::string& eventId,
                                              const std::string& data) {
    // Data that is not a readable bool counts as false: a rewarded page closes without its reward,
    // and a "shown" event becomes a failed show. Only the rewarded unit accepts "OnAdHidden" as a
    // second name for "hidden"; for an interstitial it ends in the error log.
    if (eventId == "click")
        OnAdClicked(adId, data);
    else if (eventId == "hidden" || (IsRewarded() && eventId == "OnAdHidden"))
        OnAdHidden(adId, IsRewarded() && ReadEventBool(data));
    else if (eventId == "impression")
        OnAdImpress(adId, data);
    else if (eventId == "shown")
        OnAdExecuted(adId, ReadEventBool(data));
    else
        Log::Error(
            fmt::format("[CP] Unrecognised {0} event {1} for ad {2} with data {3}.", Kind(), eventId, adId, data));
}

void FullscreenWebViewController::OnAdClicked(const std::string& adId, const std::string& rawData) {
    const auto found = activeAds.find(adId);
    if (found == activeAds.end()) {
        Log::Warning(fmt::format("Received a 'clicked' event for {0} which is no longer available.", Kind()));
        return;
    }
    // Holds its own reference, so the ad outlives the call even if its entry is removed meanwhile.
    const std::shared_ptr<Interstitial> ad = found->second;
    // Empty data or the bare word "click" means the whole page was clicked. Anything else must
    // parse as a record naming one game and its links; when it does not, no click is carried out.
    if (rawData.empty() || rawData == "click") {
        ad->Click();
        return;
    }
    if (const auto event = ReadEvent<WebEventData>(rawData, "click"))
        ad->Click(event->platformId, event->links);
}

void FullscreenWebViewController::OnAdHidden(const std::string& adId, bool grantReward) {
    if (const auto found = activeAds.find(adId); found != activeAds.end()) {
        const std::shared_ptr<Interstitial> ad = found->second;
        // Hide on a rewarded ad would close it without the reward, so the result goes in through
        // HideWithResult. The cast holds because GetAdForPlacement makes only Rewarded ads for
        // this unit.
        if (IsRewarded())
            std::static_pointer_cast<Rewarded>(ad)->HideWithResult(grantReward);
        else
            ad->Hide();
        activeAds.erase(adId);
        displaying = false;
    } else {
        Log::Warning(fmt::format("Received a 'hidden' event for {0} which is no longer available.", Kind()));
    }
    // Runs for an unknown identifier too, and for all the unit's queues, not just the one the
    // closed ad came from.
    for (auto& [name, queue] : queues)
        queue->QueueNextAdForDownload();
}

void FullscreenWebViewController::OnAdImpress(const std::string& adId, const std::string& rawData) {
    const auto event = ReadEvent<WebAppImpressEvent>(rawData, "impression");
    if (!event)
        return;
    const auto found = activeAds.find(adId);
    if (found == activeAds.end()) {
        Log::Warning(fmt::format("Received a 'impress' event for {0} which is no longer available.", Kind()));
        return;
    }
    // One report for each game on the page: two entries give two reports, an empty list gives
    // none.
    for (const WebEventData& app : event->data)
        found->second->Impress(app.platformId, app.links);
}

void FullscreenWebViewController::OnAdExecuted(const std::string& adId, bool success) {
    const auto found = activeAds.find(adId);
    if (found == activeAds.end()) {
        Log::Warning(fmt::format("Received an 'executed' event for {0} which is no longer available.", Kind()));
        return;
    }
    found->second->OnAdExecuted(success);
    // Only a page that is on screen covers it: a page that failed to show must not keep banners away.
    if (success)
        displaying = true;
}

// A controller that goes without its stop takes the web view's events with it.
InterstitialController::~InterstitialController() {
    // Compares first, because another controller may have been initialized since; destroying the
    // older one must not unregister the newer.
    if (interstitialController == this)
        interstitialController = nullptr;
}

RewardedController::~RewardedController() {
    if (rewardedController == this)
        rewardedController = nullptr;
}

void InterstitialController::Initialize() {
    // The controller initialized last receives the events; an earlier one simply stops getting
    // them.
    interstitialController = this;
}

void InterstitialController::Deinitialize() {
    if (interstitialController == this)
        interstitialController = nullptr;
    FullscreenWebViewController::Deinitialize();
}

InterstitialController* InterstitialController::Current() {
    return interstitialController;
}

void InterstitialController::HandleAdEvent(const std::string& adId, const std::string& eventId,
                                           const std::string& data) {
    // The web view keeps a plain function, so an event can still come in when no controller is
    // registered. It is logged and dropped.
    if (!interstitialController) {
        Log::Error("[CP] Interstitial event received, but the controller is not set!");
        return;
    }
    interstitialController->HandleEvent(adId, eventId, data);
}

void RewardedController::Initialize() {
    rewardedController = this;
}

void RewardedController::Deinitialize() {
    // Same test as in the destructor: only the registered controller clears the pointer, while the
    // display flag is reset in either case.
    if (rewardedController == this)
        rewardedController = nullptr;
    FullscreenWebViewController::Deinitialize();
}

RewardedController* RewardedController::Current() {
    return rewardedController;
}

void RewardedController::HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data) {
    if (!rewardedController) {
        Log::Error("[CP] Rewarded event received, but the controller is not set!");
        return;
    }
    rewardedController->HandleEvent(adId, eventId, data);
}

} // namespace Velmoran::CrossPromo
