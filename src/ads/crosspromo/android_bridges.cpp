/*
 * Carries a click on a promotion through to a store page or the installed game on Android, and
 * tells whether a promoted game is already on the device. A plain click runs the base target's
 * handling, follows the redirect links in search of a store page, and then falls back step by step
 * to what the ad itself names. Store links depend on the store's package name, and addresses are
 * judged by their parsed host and path. Standard exceptions become answers: false for a click, not
 * installed for the filter.
 */
#include "ads/crosspromo/android_bridges.h"

#include "ads/crosspromo/crosspromo_service.h"
#include "ads/crosspromo/waterfall_source_config.h"
#include "engine/net/browser.h"
#include "framework/core/exceptions.h"
#include "framework/logging/log.h"
#include "framework/serialization/json.h"
#include "framework/services/application_metadata_service.h"
#include "platform/store_pages.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace Velmoran::CrossPromo {

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

/// The path of an absolute address, from its first '/' after the host; empty when it has none.
std::string_view PathOf(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return {};
    // Whichever of the three marks comes first ends the host. In "host?next=/store" that is '?',
    // so the slash inside the query is not taken for a path.
    const std::size_t start = url.find_first_of("/?#", scheme + 3);
    if (start == std::string_view::npos || url[start] != '/')
        return {};
    // Without a query or fragment the count is npos minus start, which substr cuts to the rest of
    // the text.
    return url.substr(start, url.find_first_of("?#", start) - start);
}

/// The game's own package, as the store's deep link wants it.
std::string OwnPackage() {
    return std::string(ApplicationMetadata::ApplicationIdentifier);
}

// A coroutine: the target is held by reference and must outlive the task, while the shared pointer
// keeps the ad's data alive across the waits.
engine::Task<bool> AndroidClick(ClickTargetAndroid& target, AdUnit adUnit, std::shared_ptr<IAdInfo> info) {
    try {
        // The qualified name calls the base version directly. A virtual call would come back to
        // the override that started this coroutine and never end.
        co_await target.ClickTarget::ExecuteClick(adUnit, info);
        std::optional<std::string> store;
        if (!info->AlreadyClicked()) {
            for (const std::string& url : info->Clicks()) {
                // Every link is still requested once a store page was found: each one counts the click.
                std::optional<std::string> found = co_await target.HandleRedirectClickEvent(url);
                // The first link that yields a non-empty address decides the store page; later
                // finds are dropped.
                if (!store && found && !found->empty())
                    store = std::move(found);
            }
        }
        // The order is a ranking: a page found through redirects, then the ad's own store address,
        // then the store page for its package. The installed game opens only when neither address
        // exists.
        if (store)
            engine::OpenInBrowser(*store);
        else if (!info->StoreUrl().empty())
            engine::OpenInBrowser(info->StoreUrl());
        else if (!info->IsInstalled())
            AndroidStore::OpenStore(*info);
        else
            AndroidStore::OpenAppDirectly(info->BundleId());
        co_return true;
    } catch (const std::exception& error) {
        Log::Error(fmt::format("[CP] Could not execute target on Android due to exception: {0}", error.what()));
        co_return false;
    }
}

} // namespace

// Peels the address from the outside in. From "me@Host.:443" after the scheme, the user goes
// first, then the port, then the trailing dot, and lower-casing leaves "host".
std::string HostOf(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return {};
    std::string_view authority = url.substr(scheme + 3);
    // Cutting the path, query and fragment off first keeps an '@' or ':' in them from being read
    // as part of the host.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // The last '@' ends the user part, so a user name that itself holds one does not leak into the
    // host.
    if (const std::size_t user = authority.rfind('@'); user != std::string_view::npos)
        authority.remove_prefix(user + 1);
    // A bracketed IPv6 host has colons of its own, so it is taken up to its bracket before the
    // port is cut. Without a closing bracket there is no host.
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        return close == std::string_view::npos ? std::string() : Lower(authority.substr(0, close + 1));
    }
    authority = authority.substr(0, authority.find(':'));
    if (authority.ends_with('.'))
        authority.remove_suffix(1);
    return Lower(authority);
}

void AndroidStore::OpenStore(const IAdInfo& adInfo) {
    OpenStore(adInfo.BundleId(), adInfo.VendorBundleId(), adInfo.UtmSource());
}

void AndroidStore::OpenStore(const std::string& bundleId, const std::string& vendorBundleId,
                             const std::string& utmSource) {
    Log::Info(fmt::format("[CP] Opening using store details {0}", bundleId));
    const std::string link = GetStoreLink(bundleId, vendorBundleId, utmSource);
    holdvane::platform::IStorePages::Shared().Open(vendorBundleId, link);
}

// Only the third argument separates this overload from the one above. A string literal there
// converts to bool sooner than to std::string, so a source name must be passed as a std::string to
// reach the other.
void AndroidStore::OpenStore(const std::string& vendorBundleId, const std::string& deeplink, bool overlayMode) {
    Log::Info(fmt::format("[CP] Opening using deeplink {0}", deeplink));
    holdvane::platform::IStorePages::Shared().OpenDeeplinkWithIntent(vendorBundleId, deeplink, overlayMode,
                                                                     OwnPackage());
}

void AndroidStore::OpenAppDirectly(const std::string& bundleId) {
    holdvane::platform::IStorePages::Shared().OpenAppDirectly(bundleId);
}

std::string AndroidStore::GetStoreLink(const std::string& bundleId, const std::string& vendorBundleId,
                                       const std::string& utmSource) {
    // An empty source adds nothing. For Google Play, package "a.b" and source "x" give the query
    // "id=a.b&utm_source=x"; the values go in as they are, without escaping.
    const std::string suffix = utmSource.empty() ? std::string() : "&utm_source=" + utmSource;
    if (vendorBundleId == AmazonStorePackage)
        return fmt::format("https://{}/gp/mas/dl/android?p={}{}", AmazonWebHost, bundleId, suffix);
    if (vendorBundleId == GooglePlayPackage)
        return fmt::format("https://{}/store/apps/details?id={}{}", GooglePlayWebHost, bundleId, suffix);
    if (vendorBundleId == SamsungStorePackage)
        return "samsungapps://ProductDetail/" + bundleId + suffix;
    throw ArgumentError("Store no supported! Vendor bundle id: " + vendorBundleId + ".");
}

bool AdFilterAndroid::IsTargetAppNotInstalled(const IAdFilterArgs& args) {
    try {
        const bool installed = holdvane::platform::IStorePages::Shared().HasLaunchIntent(args.BundleId());
        // Carries only the two fields that equality compares, so it can be looked up in the list
        // and logged without a name.
        const AdFilterArgs record(args.BundleId(), args.NumericId());
        // Logs the launch-intent answer alone; a game held back by the added list still shows as
        // not installed here.
        Log::Info(
            fmt::format("AdFilter {0} isInstalled={1}", Json::SerializeToString(record), installed ? "True" : "False"));
        if (installed)
            return false;
        return std::find(additionalFilter.begin(), additionalFilter.end(), record) == additionalFilter.end();
    } catch (const std::exception& error) {
        Log::Warning(
            fmt::format("Caught exception in {0} while attempting to check if an app is installed! Exception {1}",
                        "AdFilterAndroid", error.what()));
        // Reached on any standard exception in the block, logging included, and the added list is
        // then not consulted.
        return true;
    }
}

void AdFilterAndroid::AddToFilter(const IAdFilterArgs& args) {
    const AdFilterArgs record(args.BundleId(), args.NumericId());
    // Adding the same package and numeric id again changes nothing, so the list holds no
    // duplicates.
    if (std::find(additionalFilter.begin(), additionalFilter.end(), record) == additionalFilter.end())
        additionalFilter.push_back(record);
}

void AdFilterAndroid::Describe(engine::TypeBuilder<AdFilterAndroid>& type) {
    type.Base<IAdFilter>();
}

engine::Task<bool> ClickTargetAndroid::ExecuteClick(AdUnit adUnit, std::shared_ptr<IAdInfo> info) {
    return AndroidClick(*this, adUnit, std::move(info));
}

// Unlike the plain click, this opens the page or game first and calls the base handling
// afterwards. It is no coroutine, so the opening happens during the call itself.
engine::Task<bool> ClickTargetAndroid::ExecuteClick(AdUnit adUnit, std::shared_ptr<IAdInfo> info, std::string appId,
                                                    std::vector<std::string> trackingEndpoints) {
    try {
        if (info->IsInstalled())
            AndroidStore::OpenAppDirectly(appId);
        else
            AndroidStore::OpenStore(appId, info->VendorBundleId(), info->UtmSource());
    } catch (const std::exception& error) {
        Log::Error(fmt::format("[CP] Could not execute target on Android due to exception: {0}", error.what()));
        // An already completed task carries the failure, so the caller awaits false instead of
        // catching an exception. The base handling is skipped in this case.
        engine::TaskSource<bool> failed;
        failed.Succeed(false);
        return failed.GetTask();
    }
    return ClickTarget::ExecuteClick(adUnit, std::move(info), std::move(appId), std::move(trackingEndpoints));
}

bool ClickTargetAndroid::MatchStoreUrl(const std::string& url) const {
    // A shorter text is no problem, as substr stops at its end. Scheme and host match in either
    // case, but the path must be lower-case: "/store/apps" passes, "/Store" does not.
    if (Lower(url.substr(0, 8)) != "https://")
        return false;
    return HostOf(url) == AndroidStore::GooglePlayWebHost && PathOf(url).starts_with("/store");
}

void ClickTargetAndroid::Describe(engine::TypeBuilder<ClickTargetAndroid>& type) {
    type.Base<ClickTarget>();
}

engine::OrderedMap<std::string, std::string> TrackingEventsAndroid::BuildReplaceMap() const {
    // Starts from the base macros and then sets two of them, replacing whatever the base put under
    // the same keys.
    engine::OrderedMap<std::string, std::string> map = TrackingEvents::BuildReplaceMap();
    const CrossPromoService* service = CrossPromoService::Current();
    // The macro gets a value even without a service: the zero id stands in for the advertising id.
    map.insert_or_assign("{GAID}", service ? service->CachedAdvertisingId() : std::string(CrossPromoService::ZeroId));
    map.insert_or_assign(std::string(OsVersionKey), WaterfallSource::CrossPromoWaterfallSourceUtils::OperatingSystem());
    return map;
}

} // namespace Velmoran::CrossPromo
