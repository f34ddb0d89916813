/*
 * Follows click-tracking links by hand, sends impression links and raises one shared click event.
 * The execute methods hand their work to coroutines in the unnamed namespace: a web click runs
 * each tracking link through `Follow`, then opens the page and raises the event, while impressions
 * go out one at a time. `Follow` asks the target whether an address is a store page and leaves
 * relative redirects to `ResolveLocation`. The boolean a target returns tells the service whether
 * to go on to the next one.
 */
#include "ads/crosspromo/click_targets.h"

#include "ads/crosspromo/ad_data.h"
#include "ads/crosspromo/network_handler.h"
#include "engine/net/http.h"
#include "framework/logging/log.h"
#include "platform/crosspromo_web_view.h"

#include <fmt/format.h>

namespace Velmoran::CrossPromo {

namespace {

/// The scheme and host of an address, "https://example.org", or empty when it has none.
std::string Origin(const std::string& url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return {};
    const std::size_t path = url.find_first_of("/?#", scheme + 3);
    return path == std::string::npos ? url : url.substr(0, path);
}

engine::Task<bool> WebClick(ClickTargetWeb& target, std::shared_ptr<IAdInfo> info) {
    // A promotion clicked before sends no tracking again, but its page still opens and the event
    // is still raised.
    if (!info->AlreadyClicked()) {
        for (const auto& url : info->Clicks()) {
            const std::optional<std::string> store = co_await target.HandleRedirectClickEvent(url);
            (void)store;
        }
    }
    if (!info->WebUrl().empty())
        holdvane::platform::ICrossPromoWebView::Shared().OpenWebPage(info->WebUrl());
    ClickTarget::Click().Raise(info);
    co_return true;
}

// Takes the list by value, because the coroutine may outlive the caller's own copy. An empty list
// gives false.
engine::Task<bool> SendImpressions(std::vector<std::string> urls, bool logEach) {
    bool delivered = false;
    for (const auto& url : urls) {
        if (logEach)
            Log::Info(fmt::format("[CP] impression {0}.", url));
        else
            Log::Info(fmt::format("[CP] Sent impression at {0}.", url));
        if (url.empty())
            continue;
        const bool sent = co_await std::make_shared<NetworkHandler>()->SendGetAsync(url, "[CP]");
        Log::Info(fmt::format("[CP] Impression tracking request was {0}.", sent ? "success" : "failure"));
        delivered = delivered || sent;
    }
    co_return delivered;
}

engine::Task<std::optional<std::string>> Follow(const ClickTarget& target, std::string url) {
    for (int redirects = 0;; ++redirects) {
        engine::HttpRequest request = engine::HttpRequest::Get(url);
        // With automatic following off, each `Location` comes back here and can be matched as a
        // store page before it is requested.
        request.followRedirects = false;
        request.extraAuthority = NetworkHandler::TrustedAuthority();
        const engine::HttpResponse response = co_await engine::Http::Shared().Send(std::move(request));
        // A transport failure throws, while an unwanted status code further down ends in an empty
        // result.
        if (response.error != engine::HttpResponse::Error::None)
            throw std::runtime_error(fmt::format("[CP] Click tracking request failed: {}", response.errorMessage));
        if (response.status == 301 || response.status == 302) {
            const auto location = response.Header("Location");
            if (!location || location->empty()) {
                Log::Warning(
                    fmt::format("[CP] Click tracking failed with response code {0}. Url: {1}", response.status, url));
                co_return std::nullopt;
            }
            std::string next = ResolveLocation(url, std::string(*location));
            if (target.MatchStoreUrl(next))
                co_return next;
            // The tenth redirect arrives with `redirects` at 9, and 9 + 1 reaches the limit of 10.
            // Its address has already been matched by then, so a store page at the last step still
            // counts.
            if (redirects + 1 >= ClickTarget::MaxRedirects) {
                Log::Warning(fmt::format("[CP] Click tracking gave up after {0} redirects. Url: {1}",
                                         ClickTarget::MaxRedirects, url));
                co_return std::nullopt;
            }
            url = std::move(next);
            continue;
        }
        if (response.status == 200)
            Log::Info(
                fmt::format("[CP] Click tracking succeeded with response code {0}. Url: {1}", response.status, url));
        else
            Log::Warning(
                fmt::format("[CP] Click tracking failed with response code {0}. Url: {1}", response.status, url));
        co_return std::nullopt;
    }
}

} // namespace

std::string ResolveLocation(const std::string& base, const std::string& location) {
    if (location.find("://") != std::string::npos)
        return location;
    if (location.starts_with("//")) {
        const std::size_t scheme = base.find("://");
        return (scheme == std::string::npos ? std::string("https:") : base.substr(0, scheme + 1)) + location;
    }
    const std::string origin = Origin(base);
    if (location.starts_with('/'))
        return origin + location;
    // The query goes first, so that a slash inside it is not taken for the end of a folder.
    std::string folder = base.substr(0, base.find_first_of("?#"));
    const std::size_t slash = folder.rfind('/');
    folder = slash == std::string::npos || slash < origin.size() ? origin + "/" : folder.substr(0, slash + 1);
    if (location.starts_with('?'))
        return base.substr(0, base.find_first_of("?#")) + location;
    return folder + location;
}

engine::Event<std::shared_ptr<IAdInfo>>& ClickTarget::Click() {
    static engine::Event<std::shared_ptr<IAdInfo>> click;
    return click;
}

engine::Task<bool> ClickTarget::ExecuteClick(AdUnit, std::shared_ptr<IAdInfo> info) {
    Click().Raise(info);
    engine::TaskSource<bool> done;
    done.Succeed(true);
    return done.GetTask();
}

engine::Task<bool> ClickTarget::ExecuteClick(AdUnit adUnit, std::shared_ptr<IAdInfo> info, std::string,
                                             std::vector<std::string>) {
    // The qualified name bypasses virtual dispatch, so a subclass's own two-argument version does
    // not run from here.
    return ClickTarget::ExecuteClick(adUnit, std::move(info));
}

engine::Task<std::optional<std::string>> ClickTarget::HandleRedirectClickEvent(std::string url) {
    return Follow(*this, std::move(url));
}

engine::Task<bool> ClickTargetWeb::ExecuteClick(AdUnit, std::shared_ptr<IAdInfo> info) {
    return WebClick(*this, std::move(info));
}

engine::Task<bool> DefaultImpressionTarget::ExecuteImpression(AdUnit, std::shared_ptr<IAdInfo> info) {
    return SendImpressions(info ? info->Impressions() : std::vector<std::string>{}, true);
}

engine::Task<bool> DefaultImpressionTarget::ExecuteImpression(std::shared_ptr<IAdInfo> info,
                                                              std::vector<std::string> trackingUrls, bool processUrls) {
    // Without an info or its tracking events, the links are sent as they were given.
    if (processUrls && info && info->GetTrackingEvents())
        trackingUrls = info->GetTrackingEvents()->ProcessUrls(trackingUrls);
    return SendImpressions(std::move(trackingUrls), false);
}

} // namespace Velmoran::CrossPromo
