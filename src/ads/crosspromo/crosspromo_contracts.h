#pragma once

#include "ads/crosspromo/content.h"
#include "engine/core/event.h"
#include "engine/core/task.h"
#include "engine/reflect/type_builder.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Velmoran::CrossPromo {

/// The cross-promotion units. The numbers are those of the waterfall protocol and of stored settings.
enum class AdUnit : std::int32_t {
    EmbeddedSquare = 0,
    Banner = 1,
    Interstitial = 2,
    Rewarded = 3,
    MoreGames = 4,
    InteractiveIcon = 5,
};

struct CrossPromoAppStoreClickTarget {
    std::string url;
    bool useDefaultPage = false;
    std::string appleId;
    std::string productPageId;
    bool ignoreWhitelist = false;
    static void Describe(engine::TypeBuilder<CrossPromoAppStoreClickTarget>& type);
};

struct CrossPromoWebTarget {
    std::string url;
    bool ignoreWhitelist = false;
    static void Describe(engine::TypeBuilder<CrossPromoWebTarget>& type);
};

/// A store of the Android family: its page of the promoted game.
struct CrossPromoAndroidTarget {
    std::string url;
    bool useDefaultPage = false;
    std::string bundleId; ///< the promoted game's package
    std::string utmSource;
    bool ignoreWhitelist = false;
    static void Describe(engine::TypeBuilder<CrossPromoAndroidTarget>& type);
};

/// Where a click on a promotion leads, per store; a store the server left out is empty.
struct CrossPromoClickTarget {
    std::shared_ptr<CrossPromoAppStoreClickTarget> appStore;
    std::shared_ptr<CrossPromoWebTarget> web;
    std::shared_ptr<CrossPromoAndroidTarget> googlePlay;
    std::shared_ptr<CrossPromoAndroidTarget> amazonStore;
    std::shared_ptr<CrossPromoAndroidTarget> samsungStore;
    static void Describe(engine::TypeBuilder<CrossPromoClickTarget>& type);
};

struct CrossPromoAnalyticsItem {
    std::string uri;
    std::string method;
    static void Describe(engine::TypeBuilder<CrossPromoAnalyticsItem>& type);
};

/// The tracking links of a promotion.
struct CrossPromoAnalytics {
    std::vector<CrossPromoAnalyticsItem> onClick;
    std::vector<CrossPromoAnalyticsItem> onImpression;
    static void Describe(engine::TypeBuilder<CrossPromoAnalytics>& type);
};

/// The more-games page and the games it lists, keyed by platform id.
struct MoreGamesResponse {
    std::string htmlUrl;
    std::map<std::string, CrossPromoClickTarget> clickTargets;
    std::map<std::string, CrossPromoAnalytics> analytics;
    static void Describe(engine::TypeBuilder<MoreGamesResponse>& type);
};

/// One promotion of a queue answer as the unit controllers take it.
struct WaterfallEntry {
    std::string internalId;
    std::string targetPlacement; ///< the queue it came from
    std::string hostAssetUrl;
    std::map<std::string, std::string> contentAssetsUrl;
    std::vector<Content> contents;
    std::string displayName;
    std::string creationId;
    std::string mediaType;
    std::string appStoreProductPageId;
    std::string appStoreId;
    std::string alternativeClickUrl;
    std::string bundleId;
    std::string vendorBundleId;
    bool useDefaultPage = false;
    std::string storeUrl;
    std::string webUrl;
    std::string utmSource;
    std::optional<std::vector<std::string>> impressionUrls;
    std::optional<std::vector<std::string>> clickUrls;
    AdUnit adUnit = AdUnit::EmbeddedSquare;
    std::string campaignId;
    std::string creativeId;
    std::string creativeName;
    bool ignoreWhitelist = false;

    static void Describe(engine::TypeBuilder<WaterfallEntry>& type);
};

class TrackingEvents;

/// What a shown promotion tells the click and impression targets.
class IAdInfo {
public:
    virtual ~IAdInfo() = default;
    virtual std::set<std::string>& AlreadyClickedSplit() = 0;
    virtual bool IsInstalled() const = 0;
    virtual void SetIsInstalled(bool value) = 0;
    virtual const std::string& WebUrl() const = 0;
    virtual const std::string& StoreUrl() const = 0;
    /// The click tracking links with their macros filled.
    virtual std::vector<std::string> Clicks() const = 0;
    /// The impression tracking links with their macros filled.
    virtual std::vector<std::string> Impressions() const = 0;
    virtual bool AlreadyClicked() const = 0;
    virtual void SetAlreadyClicked(bool value) = 0;
    virtual std::shared_ptr<TrackingEvents> GetTrackingEvents() const = 0;
    virtual const std::string& PlacementIdentifier() const = 0;
    virtual const std::string& AppStoreId() const = 0;
    virtual const std::string& SchemaUri() const = 0;
    virtual void SetSchemaUri(std::string value) = 0;
    virtual bool AlreadyImpressed() const = 0;
    virtual void SetAlreadyImpressed(bool value) = 0;
    virtual const std::string& PromotedAppId() const = 0;
    virtual const std::string& BundleId() const = 0;
    virtual const std::string& VendorBundleId() const = 0;
    virtual const std::string& UtmSource() const = 0;
    virtual const std::string& AppStoreProductPageId() const = 0;
};

/// The store-attribution signature of a promotion.
class IAdSignature {
public:
    virtual ~IAdSignature() = default;
    virtual std::string Signature() const = 0;
    virtual std::string Nonce() const = 0;
    virtual std::int64_t Timestamp() const = 0;
    virtual std::uint16_t CampaignId() const = 0;
    virtual std::string PromotedAppId() const = 0;
    virtual std::string PromotingAppId() const = 0;
};

/// A promotion taken from a unit to be shown. Its events come on the main thread, after `Show` returns.
class IAd {
public:
    virtual ~IAd() = default;
    engine::Event<> Shown;
    engine::Event<> Hidden;
    engine::Event<> ShowFailed;
    engine::Event<> Clicked;
    /// A copy of the snapshot of the promotion shown.
    virtual std::shared_ptr<IAdInfo> DisplayedAdInfo() const = 0;
    virtual void Show() = 0;
    virtual void Click() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
    virtual void Impress() = 0;
    virtual void AddTrackingParam(const std::string& key, const std::string& value) = 0;
};

/// A creative that shows several promoted games at once and reports each on its own.
class ISplitAd {
public:
    virtual ~ISplitAd() = default;
    virtual void Click(const std::string& appId, std::vector<std::string> clickEndpoints) = 0;
    virtual void Impress(const std::string& appId, std::vector<std::string> impressionEndpoints) = 0;
};

/// One cross-promotion unit's controller, which the waterfall source fills.
class IAdUnitController {
public:
    virtual ~IAdUnitController() = default;
    /// False until the first waterfall data arrived.
    virtual bool IsAvailable() const = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    /// A new ad of the placement's queue (or of the default placement's), or null when none is ready.
    virtual std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) = 0;
    /// The entries of one queue answer, in waterfall order; each names its queue in `targetPlacement`.
    virtual void SetWaterfallsData(std::vector<WaterfallEntry> entries) = 0;
    virtual bool IsAdAvailableForPlacement(const std::string& placement) = 0;
    virtual void AdvanceQueue(const std::string& placement) = 0;
};

/// A unit whose ads cover the whole screen.
class IFullscreenAdController {
public:
    virtual ~IFullscreenAdController() = default;
    virtual bool IsCurrentlyDisplayingFullscreenAd() const = 0;
};

class IMoreGamesController {
public:
    virtual ~IMoreGamesController() = default;
    virtual void SetMoreGamesData(std::string contentUrl, std::map<std::string, std::shared_ptr<IAdInfo>> adInfos) = 0;
};

using AdControllerGetter = std::function<std::shared_ptr<IAdUnitController>(AdUnit)>;

/// Where the units' waterfalls come from.
class IWaterfallsSource {
public:
    virtual ~IWaterfallsSource() = default;
    virtual bool IsInitialized() const = 0;
    virtual void Initialize(AdControllerGetter getAdController) = 0;
    virtual void PrepareQueueByName(const std::string& queueName, bool cache) = 0;
    virtual void Deinitialize() = 0;
    virtual engine::Task<std::shared_ptr<IAdSignature>>
    GetSkAdNetworkSignatureAsync(const std::string& promotedAppId, AdUnit adUnit, std::uint16_t fidelityType) = 0;
    static void Describe(engine::TypeBuilder<IWaterfallsSource>& type);
};

class IMoreGamesWaterfallSource {
public:
    virtual ~IMoreGamesWaterfallSource() = default;
    virtual void AttachMoreGamesController(std::shared_ptr<IMoreGamesController> controller) = 0;
    static void Describe(engine::TypeBuilder<IMoreGamesWaterfallSource>& type);
};

/// Carries out a click on a promotion; the service tries the targets by falling priority until one succeeds.
class IClickTarget {
public:
    virtual ~IClickTarget() = default;
    virtual int Priority() const = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    virtual engine::Task<bool> ExecuteClick(AdUnit adUnit, std::shared_ptr<IAdInfo> info) = 0;
    virtual engine::Task<bool> ExecuteClick(AdUnit adUnit, std::shared_ptr<IAdInfo> info, std::string appId,
                                            std::vector<std::string> trackingEndpoints) = 0;
    static void Describe(engine::TypeBuilder<IClickTarget>& type);
};

/// Reports that a promotion was seen.
class IImpressionTarget {
public:
    virtual ~IImpressionTarget() = default;
    virtual int Priority() const = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    virtual engine::Task<bool> ExecuteImpression(AdUnit adUnit, std::shared_ptr<IAdInfo> info) = 0;
    virtual engine::Task<bool> ExecuteImpression(std::shared_ptr<IAdInfo> info, std::vector<std::string> trackingUrls,
                                                 bool processUrls) = 0;
    engine::Task<bool> ExecuteImpression(std::shared_ptr<IAdInfo> info, std::vector<std::string> trackingUrls) {
        return ExecuteImpression(std::move(info), std::move(trackingUrls), true);
    }
    static void Describe(engine::TypeBuilder<IImpressionTarget>& type);
};

} // namespace Velmoran::CrossPromo
