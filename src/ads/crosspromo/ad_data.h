#pragma once

#include "ads/crosspromo/crosspromo_contracts.h"
#include "engine/core/ordered_map.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Velmoran::CrossPromo {

/// Where a promotion leads and how its store page is opened: the same for an ad in its queue and for the snapshot of
/// it on screen, which copies these from the ad.
struct PromotedAppLinks {
    std::string creationId;
    std::string appStoreProductPageId;
    std::string alternativeClickUrl;
    std::string bundleId;
    std::string vendorBundleId;
    std::string appStoreId;
    bool useDefaultPage = false;
    std::string storeUrl;
    std::string webUrl;
    std::string utmSource;
};

/// One ad of a unit's queue, made from a waterfall entry; it knows which of its contents is shown now.
class AdData : public PromotedAppLinks {
public:
    static constexpr std::string_view AssetIdParam = "af_ad_id";
    static constexpr std::string_view AssetUnitFormatParam = "af_ad";

    static std::shared_ptr<AdData> FromWaterfallEntry(const WaterfallEntry& entry);

    std::string internalIdentifier;
    std::string name;
    std::vector<Content> contents;
    std::int32_t ContentIndex = 0;
    std::string mediaType;
    AdUnit adUnit = AdUnit::EmbeddedSquare;
    std::string campaignId;
    std::string creativeId;
    std::string creativeName;
    bool ignoreWhitelist = false;
    std::vector<std::string> impressionUrlsRaw;
    std::vector<std::string> clickUrlsRaw;

    /// None when the ad has no contents.
    const Content* CurrentContent() const;
    std::string remoteHostAssetUrl() const;
    std::string localHostAssetUrl() const;
    std::string remoteContentAssetUrl() const;
    std::string localContentAssetUrl() const;
    /// The page needs no download or has one.
    bool HostAssetReady() const;
    bool ContentAssetReady() const;
    bool IsSplit() const;
    /// "&af_ad_id=…&af_ad=…" of the current video's info; empty without one. Values are percent-encoded.
    std::string AdditionalAssetParams() const;
    std::vector<std::string> ClickUrls() const;
    std::vector<std::string> ImpressionUrls() const;
    /// Moves to the next content, round.
    void RotateContent();
};

/// Fills the tracking links of an ad: its macros, then the asset parameters. Every value that goes into an address
/// is percent-encoded, so that a name with a space or an "&" cannot break the link or add a parameter of its own.
class TrackingEvents {
public:
    static constexpr std::string_view AssetIdParam = "af_ad_id";
    static constexpr std::string_view AssetUnitFormatParam = "af_ad";
    static constexpr std::string_view placementParam = "af_placement";
    static constexpr std::string_view OsVersionKey = "{OS_VERSION}";

    explicit TrackingEvents(std::shared_ptr<AdData> adData);
    /// The tracking events of this platform for an ad. The desktop's are this table itself; a phone's platform layer
    /// derives its own with the macros of its store.
    static std::shared_ptr<TrackingEvents> GetPlatformTrackingEventsInstance(std::shared_ptr<AdData> adData);
    TrackingEvents(std::string assetId, std::string originalName);
    virtual ~TrackingEvents() = default;

    virtual std::vector<std::string> ProcessUrls(const std::vector<std::string>& urls) const;
    /// Adds a parameter, or replaces the value of one of that key.
    virtual void AddParameter(std::string key, std::string value);
    virtual std::vector<std::string> Clicks() const { return ProcessUrls(clickUrlsRaw); }
    virtual std::vector<std::string> Impressions() const { return ProcessUrls(impressionUrlsRaw); }
    /// Macro to value, in the order they are replaced.
    virtual engine::OrderedMap<std::string, std::string> BuildReplaceMap() const;

    std::string AdditionalAssetParams() const;

protected:
    std::shared_ptr<AdData> adData;
    std::vector<std::string> clickUrlsRaw;
    std::vector<std::string> impressionUrlsRaw;
    engine::OrderedMap<std::string, std::string> additionalAssetParams;
};

/// The snapshot of an ad handed to the object that shows it.
class DisplayedAdInfo : public IAdInfo, public PromotedAppLinks {
public:
    static std::shared_ptr<DisplayedAdInfo> FromAdData(const std::shared_ptr<AdData>& ad, std::string placement);

    std::string placementIdentifier;
    std::string promotedAppId;
    std::string promotedAppName;
    std::vector<std::string> clickTrackingUrls;
    std::vector<std::string> impressionTrackingUrls;
    std::shared_ptr<TrackingEvents> trackingEvents;
    std::string promotedMediaType;
    bool alreadyClicked = false;
    bool alreadyImpressed = false;
    std::set<std::string> alreadyClickedSplit;
    std::optional<std::string> additionalAssetParams;
    std::string schemaUri;
    bool isInstalled = false;
    bool isSplitAd = false;
    std::shared_ptr<AdData> adData;

    std::set<std::string>& AlreadyClickedSplit() override { return alreadyClickedSplit; }
    bool IsInstalled() const override { return isInstalled; }
    void SetIsInstalled(bool value) override { isInstalled = value; }
    const std::string& WebUrl() const override { return webUrl; }
    const std::string& StoreUrl() const override { return storeUrl; }
    std::vector<std::string> Clicks() const override;
    std::vector<std::string> Impressions() const override;
    bool AlreadyClicked() const override { return alreadyClicked; }
    void SetAlreadyClicked(bool value) override { alreadyClicked = value; }
    std::shared_ptr<TrackingEvents> GetTrackingEvents() const override { return trackingEvents; }
    const std::string& PlacementIdentifier() const override { return placementIdentifier; }
    const std::string& AppStoreId() const override { return appStoreId; }
    const std::string& SchemaUri() const override { return schemaUri; }
    void SetSchemaUri(std::string value) override { schemaUri = std::move(value); }
    bool AlreadyImpressed() const override { return alreadyImpressed; }
    void SetAlreadyImpressed(bool value) override { alreadyImpressed = value; }
    const std::string& PromotedAppId() const override { return promotedAppId; }
    const std::string& BundleId() const override { return bundleId; }
    const std::string& VendorBundleId() const override { return vendorBundleId; }
    const std::string& UtmSource() const override { return utmSource; }
    const std::string& AppStoreProductPageId() const override { return appStoreProductPageId; }

    /// Every field as "name: value, ".
    std::string ToString() const;
};

/// A text as it may stand in an address's query: all but unreserved characters percent-encoded.
std::string PercentEncode(std::string_view text);

} // namespace Velmoran::CrossPromo
