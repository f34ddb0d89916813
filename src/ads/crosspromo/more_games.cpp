/*
 * Runs a full-screen page that lists several games: a download stores the page as a local file, a
 * web view shows it, and the view's events come back as clicks, impressions and visibility
 * changes. SetMoreGamesData takes the ad infos and starts the download; once that succeeds,
 * GetAdForPlacement can hand out an ad, whose Show leads back to ShowMoreGames. Events enter
 * through HandleAdEvent and look games up in the same adInfos map. Initialize must have run for
 * Show and the events to find the controller. The coroutines hold a shared alive flag and check it
 * after a wait before they touch members.
 */
#include "ads/crosspromo/more_games.h"

#include "ads/crosspromo/ad_data.h"
#include "ads/crosspromo/crosspromo_service.h"
#include "ads/crosspromo/network_handler.h"
#include "ads/crosspromo/web_view_ads.h"
#include "engine/net/http.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/serialization/json.h"
#include "framework/util/file_utility.h"
#include "framework/util/text_utility.h"
#include "platform/crosspromo_web_view.h"

#include <fmt/format.h>

#include <filesystem>
#include <stdexcept>
#include <typeinfo>

namespace Velmoran::CrossPromo {

namespace {

constexpr std::string_view P = MoreGamesController::LogPreamble;
// A plain pointer that owns nothing. Initialize sets it, the last caller winning; teardown clears
// it.
MoreGamesController* controller = nullptr;

/// The page's file in the data folder; each download replaces the last.
constexpr std::string_view PageFile = "CrossPromo/more-games.html";

// Callers must treat both an exception and a null result as unreadable data.
template <class T>
std::shared_ptr<T> Parse(const std::string& data) {
    return Json::DeserializeFromString<T>(data);
}

std::string ExceptionName(const std::exception& error) {
    // std::exception is polymorphic, so typeid gives the type that was really thrown and not the
    // base class. The text of name() differs between compilers and serves the log only.
    return typeid(error).name();
}

} // namespace

void MoreGamesClickCallbackData::Describe(engine::TypeBuilder<MoreGamesClickCallbackData>& type) {
    type.Field("type", &MoreGamesClickCallbackData::type);
    type.Field("platformId", &MoreGamesClickCallbackData::platformId);
}

void MoreGamesImpressionCallbackData::Describe(engine::TypeBuilder<MoreGamesImpressionCallbackData>& type) {
    type.Field("type", &MoreGamesImpressionCallbackData::type);
    type.Field("platformIds", &MoreGamesImpressionCallbackData::platformIds);
}

std::shared_ptr<IAdInfo> MoreGames::DisplayedAdInfo() const {
    Log::Warning("More Games do not support DisplayedAdInfo.");
    // The word class is needed: inside this member function the plain name DisplayedAdInfo finds
    // the function itself, which hides the type.
    return std::make_shared<class DisplayedAdInfo>();
}

// The controller shows its own currentAd, not necessarily this object. Without an initialized
// controller the call does nothing.
void MoreGames::Show() {
    if (isDestroyed)
        throw std::logic_error("Ad is already destroyed, cannot reuse");
    if (MoreGamesController* current = MoreGamesController::Current())
        current->ShowMoreGames();
}

void MoreGames::AddTrackingParam(const std::string&, const std::string&) {
    Log::Warning("More Games do not support additional parameters.");
}

MoreGamesController* MoreGamesController::Current() {
    return controller;
}

// Coroutines still waiting hold their own copy of the alive pointer, so they can read false from
// it after this object is gone. The comparison keeps a controller that was initialized later
// registered.
MoreGamesController::~MoreGamesController() {
    *alive = false;
    if (controller == this)
        controller = nullptr;
}

void MoreGamesController::Initialize() {
    controller = this;
    // The pointer is borrowed and does not keep the service alive. It can stay null when neither
    // source has one, so each use tests it.
    service = Core::GetService<CrossPromoService>().get();
    if (!service)
        service = CrossPromoService::Current();
}

void MoreGamesController::Deinitialize() {
    if (controller == this)
        controller = nullptr;
    isCurrentlyDisplayingFullscreenAd = false;
}

// The placement is ignored, as there is one page for all of them. The same ad is returned until it
// is destroyed, so two callers asking before the page is hidden share one object and its events.
std::shared_ptr<IAd> MoreGamesController::GetAdForPlacement(const std::string&) {
    if (hostHtmlLocalPath.empty()) {
        Log::Info(fmt::format("{0} Field hostHtmlLocalPath is null, MoreGames is not available, this can happen if "
                              "MoreGames queue failed to download, or if MoreGames are disabled in the waterfall "
                              "source (check if UseMoreGames is true).",
                              P));
        return nullptr;
    }
    if (currentAd && !currentAd->isDestroyed)
        return currentAd;
    currentAd = std::make_shared<MoreGames>(SimpleGuid::NewGuid(32));
    return currentAd;
}

// An empty address leaves the earlier infos and page in place. Otherwise the infos are replaced at
// once, before the new page has arrived, and stay replaced even if the download fails or no engine
// exists to run it.
void MoreGamesController::SetMoreGamesData(std::string contentUrl,
                                           std::map<std::string, std::shared_ptr<IAdInfo>> infos) {
    if (contentUrl.empty()) {
        Log::Error(fmt::format("{0} Empty content url!", P));
        return;
    }
    adInfos = std::move(infos);
    if (!engine::Engine::Exists())
        return;
    // The page is always fetched over TLS: the web view that shows it opens store pages and counts clicks for what
    // it says, so a page that anyone on the way could rewrite is not shown, even from a server of plain HTTP.
    const bool plain = contentUrl.find("http://") != std::string::npos;
    for (std::size_t at = contentUrl.find("http://"); at != std::string::npos; at = contentUrl.find("http://", at))
        contentUrl.replace(at, 7, "https://");
    DownloadPage(std::move(contentUrl), plain);
}

// The strings are taken by value because the coroutine frame must own them across the wait.
engine::Task<> MoreGamesController::DownloadPage(std::string url, bool plain) {
    const std::shared_ptr<bool> living = alive;
    const std::string destination =
        FileUtility::GetGlobalPathToFile(std::string(PageFile), TargetDirectory::PersistentDataPath);
    std::error_code ignored;
    // The error_code overload reports a failed creation through its argument instead of throwing,
    // so the download is tried regardless.
    std::filesystem::create_directories(std::filesystem::path(destination).parent_path(), ignored);
    engine::HttpRequest request = engine::HttpRequest::Download(url, destination);
    request.extraAuthority = NetworkHandler::TrustedAuthority();
    // 4 << 20 is 4,194,304 bytes, or 4 MiB.
    request.maxBodySize = 4 << 20;
    ++pending;
    const engine::HttpResponse response = co_await engine::Http::Shared().Send(std::move(request));
    // The controller may have been destroyed during the wait, so not even the counter may be
    // touched before this test.
    if (!*living)
        co_return;
    --pending;
    if (response.Succeeded()) {
        // Setting the path is what makes the unit available. On failure it is left alone, so a
        // path from an earlier success still counts.
        hostHtmlLocalPath = destination;
        Log::Info(fmt::format("{0} Successfully downloaded html {1}.", P, destination));
    } else {
        Log::Error(fmt::format("{0} Could not download asset {1} with error {2} status code {3}.", P, url,
                               response.errorMessage.empty() ? "HTTP error" : response.errorMessage, response.status));
        // Zero is not an HTTP status, so the hint is kept for failures without a server's answer,
        // and for addresses that were rewritten to TLS.
        if (plain && response.status == 0)
            Log::Warning(fmt::format("{0} The server named the page with plain HTTP; the page is fetched over TLS "
                                     "only, as the web view acts on what it says, so its server must serve TLS too.",
                                     P));
    }
}

// A game counts as installed when the service refuses to show an ad for it. With games a, b and c,
// where b and c are refused, the result is "b, c", in the map's key order. Without a service the
// result is empty.
std::string MoreGamesController::CheckLocalFilter() const {
    std::string installed;
    for (const auto& [platformId, info] : adInfos) {
        if (service && !service->CanShowAd(AdFilterArgs(platformId, platformId))) {
            if (!installed.empty())
                installed += ", ";
            installed += platformId;
        }
    }
    return installed;
}

void MoreGamesController::ShowMoreGames() {
    if (isDisplaying) {
        Log::Warning(fmt::format("{0} The More Games ad is already being displayed. Calling {1} method while it is "
                                 "displayed won't do anything.",
                                 P, "ShowMoreGames"));
        return;
    }
    if (!currentAd) {
        Log::Error(fmt::format("{0} currentAd==null", P));
        return;
    }
    if (hostHtmlLocalPath.empty()) {
        Log::Error(fmt::format("{0} Asset not downloaded, aborting", P));
        return;
    }
    // Set before the native call so that a second call meanwhile is turned away. It stays set
    // until the view reports a failed show or a hide, or until the call below throws.
    isDisplaying = true;
    const std::map<std::string, std::string> content{{std::string(WhitelistKey), CheckLocalFilter()}};
    const std::string json = Json::SerializeToString(content);
    Log::Info(fmt::format("{0} Opening MoreGames, about to Call native, path={1}.", P, hostHtmlLocalPath));
    Log::Info(fmt::format("{0} Transfer content {1}.", P, json));
    auto& webView = holdvane::platform::ICrossPromoWebView::Shared();
    try {
        webView.Show(holdvane::platform::WebViewKind::MoreGames, currentAd->uid, hostHtmlLocalPath, json);
        webView.SetAdEventListener(holdvane::platform::WebViewKind::MoreGames,
                                   [](const std::string& adId, const std::string& eventId, const std::string& data) {
                                       // The listener captures nothing and looks the controller up
                                       // for each event, so an event that arrives after teardown
                                       // is dropped instead of reaching a dead object.
                                       if (MoreGamesController* current = MoreGamesController::Current())
                                           current->HandleAdEvent(adId, eventId, data);
                                   });
    } catch (...) {
        isDisplaying = false;
        // The flag is released above so that a later show is possible, and the caller still gets
        // the exception.
        throw;
    }
    currentAd->isHiddenTemporarily = false;
}

void MoreGamesController::HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data) {
    Log::Info(fmt::format("{0} More Games callback eventId:{1} data:{2}  adId:{3}.", P, eventId, data, adId));
    if (eventId == "click") {
        OnClick(data);
    } else if (eventId == "hidden") {
        OnHidden();
    } else if (eventId == "impression") {
        OnImpression(data);
    } else if (eventId == "shown") {
        // Data that cannot be read as a bool changes no state: neither Shown nor ShowFailed is
        // raised.
        if (const std::optional<bool> success = ParseEventBool(data))
            OnShown(*success);
        else
            Log::Error(fmt::format("{0} Shown error parsing parameter {1}.", P, data));
    } else {
        Log::Error(fmt::format("{0} Unrecognized ad event {1} for interstitial with id {2} and data: {3}", P, eventId,
                               adId, data));
    }
}

void MoreGamesController::OnShown(bool success) {
    Log::Info(fmt::format("{0} More Games shown with result of {1}.", P, success ? "True" : "False"));
    // The local copy keeps the ad alive while its handlers run, even if one of them leads to
    // currentAd being replaced.
    const std::shared_ptr<MoreGames> ad = currentAd;
    if (success) {
        if (ad) {
            Log::Info(fmt::format("MoreGames invoking shown {0}", ad->uid));
            ad->Shown.Raise();
        }
        // Set after Shown was raised, so handlers of that event still see the old value.
        isCurrentlyDisplayingFullscreenAd = true;
        return;
    }
    if (ad) {
        Log::Info(fmt::format("MoreGames invoking show failed {0}", ad->uid));
        ad->ShowFailed.Raise();
    }
    // After a failed show currentAd is kept and not destroyed, so the same ad can be shown again.
    isDisplaying = false;
    isCurrentlyDisplayingFullscreenAd = false;
}

void MoreGamesController::OnHidden() {
    // Cleared before Hidden is raised, so a handler does not find the page still marked as
    // displayed.
    isDisplaying = false;
    Log::Info(fmt::format("{0} OnHidden isTemporaryHide={1}.", P, "False"));
    const std::shared_ptr<MoreGames> ad = currentAd;
    if (ad) {
        Log::Info(fmt::format("MoreGames invoking hidden {0}", ad->uid));
        ad->Hidden.Raise();
        // Destroying the ad makes a caller's kept pointer throw on Show, and dropping it makes the
        // next GetAdForPlacement create a fresh one.
        ad->Destroy();
    }
    currentAd.reset();
    isCurrentlyDisplayingFullscreenAd = false;
}

void MoreGamesController::OnClick(const std::string& data) {
    Log::Info(fmt::format("{0} Registered click {1}.", P, data));
    std::shared_ptr<MoreGamesClickCallbackData> click;
    try {
        click = Parse<MoreGamesClickCallbackData>(data);
    } catch (const std::exception&) {
        click = nullptr;
    }
    if (!click) {
        Log::Error(fmt::format("{0} error deserializing callback data {1}.", P, data));
        return;
    }
    // The returned task is not awaited, so Clicked can be raised before the click target has
    // answered. It is raised even when the id is unknown.
    HandleClick(click->platformId);
    if (const std::shared_ptr<MoreGames> ad = currentAd)
        ad->Clicked.Raise();
}

// The id is taken by value since the caller's parsed data can be gone before the click target
// answers.
engine::Task<> MoreGamesController::HandleClick(std::string productId) {
    const auto found = adInfos.find(productId);
    if (found == adInfos.end() || !found->second) {
        Log::Error(fmt::format("{0} Could not find click target for {1}.", P, productId));
        co_return;
    }
    const std::shared_ptr<bool> living = alive;
    // This copy keeps the info alive if SetMoreGamesData replaces the map during the wait.
    const std::shared_ptr<IAdInfo> info = found->second;
    try {
        const std::shared_ptr<IAdFilter> filter = service ? service->AdFilter() : nullptr;
        // The filter answers the negative question, hence the inversion. Without a filter the game
        // is taken as not installed.
        info->SetIsInstalled(filter && !filter->IsTargetAppNotInstalled(AdFilterArgs(productId, productId)));
        Log::Info(fmt::format("{0} Will await HandleClick {1}.", P, productId));
        if (!clickTarget)
            throw std::logic_error("no click target");
        ++pending;
        const bool clicked = co_await clickTarget->ExecuteClick(AdUnit::MoreGames, info);
        if (!*living)
            co_return;
        --pending;
        if (clicked)
            info->SetAlreadyClicked(true);
        // The map may have been replaced during the wait; this puts the clicked info, with its
        // flags, back under the id.
        adInfos[productId] = info;
    } catch (const std::exception& error) {
        // A throw from the awaited click can also come after the controller is gone.
        if (!*living)
            co_return;
        Log::Error(fmt::format("{0} Exception of type {1} message {2} when calling HandleClickTracking for product "
                               "{3}.",
                               P, ExceptionName(error), error.what(), productId));
    }
}

void MoreGamesController::OnImpression(const std::string& data) {
    Log::Info(fmt::format("{0} Registered impression {1}.", P, data));
    std::shared_ptr<MoreGamesImpressionCallbackData> impression;
    try {
        impression = Parse<MoreGamesImpressionCallbackData>(data);
    } catch (const std::exception&) {
        impression = nullptr;
    }
    if (!impression) {
        Log::Error(fmt::format("{0} Encountered error deserializing callback data {1}.", P, data));
        return;
    }
    const std::vector<std::string>& ids = impression->platformIds;
    Log::Info(fmt::format("{0} Impression data count = {1} first item {2}.", P, ids.size(),
                          ids.empty() ? std::string() : ids.front()));
    for (const std::string& id : ids) {
        // The try block sits inside the loop so that one game's failure does not cost the
        // remaining ids their impressions.
        try {
            const auto found = adInfos.find(id);
            if (found == adInfos.end() || !found->second) {
                Log::Error(fmt::format("{0} Could not find analytics data for {1}.", P, id));
                continue;
            }
            const std::shared_ptr<IAdInfo> info = found->second;
            // Each info is counted once, however often the page reports it: for ids a, a, b the
            // second a is skipped.
            if (info->AlreadyImpressed())
                continue;
            if (service)
                service->ExecuteImpression(info, info->Impressions(), false);
            // Marked after the service call, so if that throws, the next report of this game tries
            // again.
            info->SetAlreadyImpressed(true);
            adInfos[id] = info;
        } catch (const std::exception& error) {
            Log::Error(fmt::format("{0} Exception of type {1} message {2} when calling HandleImpressionTracking {3}.",
                                   P, ExceptionName(error), error.what(), id));
        }
    }
}

} // namespace Velmoran::CrossPromo
