#pragma once

#include "ads/crosspromo/ad_data.h"
#include "ads/crosspromo/ad_filter.h"
#include "ads/crosspromo/click_targets.h"

#include <string>
#include <vector>

namespace Velmoran::CrossPromo {

/// Opens a promoted game's page in its store, a deep link or the installed game itself, through the phone's store
/// class. A store link that is a web address opens only through the engine's browser opener.
class AndroidStore {
public:
    static constexpr std::string_view AmazonStorePackage = "com.amazon.venezia";
    static constexpr std::string_view GooglePlayPackage = "com.android.vending";
    static constexpr std::string_view SamsungStorePackage = "com.sec.android.app.samsungapps";
    /// The public web hosts of the stores' pages.
    static constexpr std::string_view AmazonWebHost = "www.amazon.com";
    static constexpr std::string_view GooglePlayWebHost = "play.google.com";

    static void OpenStore(const IAdInfo& adInfo);
    static void OpenStore(const std::string& bundleId, const std::string& vendorBundleId, const std::string& utmSource);
    static void OpenStore(const std::string& vendorBundleId, const std::string& deeplink, bool overlayMode);
    static void OpenAppDirectly(const std::string& bundleId);
    /// Throws `ArgumentError` for a store it does not know.
    static std::string GetStoreLink(const std::string& bundleId, const std::string& vendorBundleId,
                                    const std::string& utmSource);
};

/// The platform's installed-game filter, which the service takes as its ad filter.
class AdFilterAndroid : public IAdFilter {
public:
    void Initialize() override {}
    void Deinitialize() override {}
    bool CanShowAd(const IAdFilterArgs&) override { return false; }
    std::string GetIosSchema(const IAdFilterArgs&) override { return {}; }
    /// True unless the game has a launch intent or was added to the filter; a failing bridge answers true.
    bool IsTargetAppNotInstalled(const IAdFilterArgs& args) override;
    void AddToFilter(const IAdFilterArgs& args) override;

    const std::vector<AdFilterArgs>& AdditionalFilter() const { return additionalFilter; }

    static void Describe(engine::TypeBuilder<AdFilterAndroid>& type);

private:
    std::vector<AdFilterArgs> additionalFilter;
};

/// The phone's click executor: tracks the click, stops a redirect chain at a store page and opens it, else the
/// game's store address, its store page or the installed game.
class ClickTargetAndroid : public ClickTarget {
public:
    int Priority() const override { return 100; }
    engine::Task<bool> ExecuteClick(AdUnit adUnit, std::shared_ptr<IAdInfo> info) override;
    engine::Task<bool> ExecuteClick(AdUnit adUnit, std::shared_ptr<IAdInfo> info, std::string appId,
                                    std::vector<std::string> trackingEndpoints) override;
    /// An https address on the store's own web host, exactly, whose path begins with "/store". A host that only
    /// contains the store's name, or a path or query that names it, is no store page.
    bool MatchStoreUrl(const std::string& url) const override;

    static void Describe(engine::TypeBuilder<ClickTargetAndroid>& type);
};

/// The macros of the phone: the advertising id the service holds and the operating system's description.
class TrackingEventsAndroid : public TrackingEvents {
public:
    explicit TrackingEventsAndroid(std::shared_ptr<AdData> adData) : TrackingEvents(std::move(adData)) {}
    engine::OrderedMap<std::string, std::string> BuildReplaceMap() const override;
};

/// The host of an absolute address, lower-case and without user, port or trailing dot; empty when there is none.
std::string HostOf(std::string_view url);

} // namespace Velmoran::CrossPromo
