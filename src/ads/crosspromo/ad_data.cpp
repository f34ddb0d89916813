/*
 * Builds an ad from a waterfall entry, follows which of its contents is current, and makes the
 * tracking links and the snapshot for the object that shows it. `FromWaterfallEntry` fills the ad;
 * `FromAdData` later copies it into a `DisplayedAdInfo` and attaches a `TrackingEvents`, which
 * fills macros and parameters when clicks or impressions are asked for. The asset parameters are
 * taken from the content that is current at the snapshot, so a later rotation does not change
 * them. An ad without contents is allowed: its asset addresses are empty and its assets count as
 * ready.
 */
#include "ads/crosspromo/ad_data.h"

#include "ads/crosspromo/android_bridges.h"
#include "ads/crosspromo/waterfall_source_config.h"
#include "framework/core/core.h"
#include "framework/services/application_metadata_service.h"

#include <fmt/format.h>

namespace Velmoran::CrossPromo {

namespace {

// A missing asset and an asset without that address both give an empty text, so callers cannot
// tell the two apart.
std::string UrlOf(const std::shared_ptr<Asset>& asset, bool local) {
    if (!asset)
        return {};
    return local ? asset->LocalUri : asset->RemoteUri;
}

// True when there is nothing to fetch (no asset, or no remote address) or when the local address
// is already filled in. It looks only at the addresses, not at a file on disk.
bool Ready(const std::shared_ptr<Asset>& asset) {
    return !asset || asset->RemoteUri.empty() || !asset->LocalUri.empty();
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    // An empty search text would be found at every position, and the loop below would not end.
    if (what.empty())
        return;
    // The search goes on behind the inserted text, so a value that itself contains the searched
    // text is not replaced again.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

std::string JoinList(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i ? ", " : "") + items[i];
    return text;
}

/// Joins the parameter text (each parameter led by "&") to an address, so that the query never begins with an empty
/// parameter: "a" gives "a?k=v", "a?" gives "a?k=v", "a?x=1" gives "a?x=1&k=v".
std::string AppendQuery(std::string url, std::string_view params) {
    if (params.empty())
        return url;
    if (url.find('?') == std::string::npos)
        url += '?';
    // Only one separator may stand at the joint: "a?x=1&" with "&k=v" gives "a?x=1&k=v", while
    // after "a?x=1" the leading "&" is needed and stays.
    if ((url.back() == '?' || url.back() == '&') && params.front() == '&')
        params.remove_prefix(1);
    url += params;
    return url;
}

} // namespace

// Works byte by byte, so a UTF-8 "é" becomes "%C3%A9" and "a b" becomes "a%20b". Encode a value
// only once: a second pass turns "%20" into "%2520".
std::string PercentEncode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // A plain `char` may be negative for bytes above 127; the unsigned value keeps the
        // hexadecimal form at two digits.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~')
            out += c;
        else
            out += fmt::format("%{:02X}", byte);
    }
    return out;
}

std::shared_ptr<AdData> AdData::FromWaterfallEntry(const WaterfallEntry& entry) {
    auto ad = std::make_shared<AdData>();
    ad->internalIdentifier = entry.internalId;
    ad->name = entry.displayName;
    ad->contents = entry.contents;
    // An entry that lists no contents but has asset addresses gets one content made from them: the
    // page from `hostAssetUrl`, the video from the "video" key. Without that key the video stays
    // null, which later counts as ready. An entry with neither leaves the ad without contents.
    if (ad->contents.empty() && !entry.contentAssetsUrl.empty()) {
        auto html = std::make_shared<Asset>();
        html->RemoteUri = entry.hostAssetUrl;
        std::shared_ptr<Asset> video;
        if (const auto found = entry.contentAssetsUrl.find("video"); found != entry.contentAssetsUrl.end()) {
            video = std::make_shared<Asset>();
            video->RemoteUri = found->second;
        }
        ad->contents.emplace_back(std::move(html), std::move(video));
    }
    ad->creationId = entry.creationId;
    ad->mediaType = entry.mediaType;
    ad->appStoreProductPageId = entry.appStoreProductPageId;
    ad->alternativeClickUrl = entry.alternativeClickUrl;
    ad->bundleId = entry.bundleId;
    // An entry that names no vendor is taken to lead to the Google Play store.
    ad->vendorBundleId = entry.vendorBundleId.empty()
                             ? std::string(WaterfallSource::CrossPromoWaterfallSourceUtils::GooglePlayStoreBundleId)
                             : entry.vendorBundleId;
    ad->appStoreId = entry.appStoreId;
    ad->useDefaultPage = entry.useDefaultPage;
    ad->storeUrl = entry.storeUrl;
    ad->webUrl = entry.webUrl;
    ad->utmSource = entry.utmSource;
    ad->campaignId = entry.campaignId;
    ad->creativeId = entry.creativeId;
    ad->creativeName = entry.creativeName;
    ad->ignoreWhitelist = entry.ignoreWhitelist;
    // A list absent from the entry becomes an empty one, so later code need not tell the two
    // apart.
    ad->impressionUrlsRaw = entry.impressionUrls.value_or(std::vector<std::string>{});
    ad->clickUrlsRaw = entry.clickUrls.value_or(std::vector<std::string>{});
    return ad;
}

// The pointer leads into `contents`, so it must not be kept across a change of that list.
const Content* AdData::CurrentContent() const {
    if (contents.empty())
        return nullptr;
    // The remainder keeps the index inside the list even when it was set too high: index 5 of 3
    // contents gives content 2.
    const auto index = static_cast<std::size_t>(ContentIndex) % contents.size();
    return &contents[index];
}

std::string AdData::remoteHostAssetUrl() const {
    return CurrentContent() ? UrlOf(CurrentContent()->HtmlAsset(), false) : std::string();
}
std::string AdData::localHostAssetUrl() const {
    return CurrentContent() ? UrlOf(CurrentContent()->HtmlAsset(), true) : std::string();
}
std::string AdData::remoteContentAssetUrl() const {
    return CurrentContent() ? UrlOf(CurrentContent()->VideoAsset(), false) : std::string();
}
std::string AdData::localContentAssetUrl() const {
    return CurrentContent() ? UrlOf(CurrentContent()->VideoAsset(), true) : std::string();
}
// Also true when the ad has no contents, so readiness alone does not mean that there is a page to
// show.
bool AdData::HostAssetReady() const {
    return !CurrentContent() || Ready(CurrentContent()->HtmlAsset());
}
bool AdData::ContentAssetReady() const {
    return !CurrentContent() || Ready(CurrentContent()->VideoAsset());
}
bool AdData::IsSplit() const {
    return CurrentContent() && CurrentContent()->IsSplitAd();
}

// A video without info gives no parameters at all here, whereas `TrackingEvents` adds both keys
// with empty values in that case.
std::string AdData::AdditionalAssetParams() const {
    const Content* content = CurrentContent();
    const auto video = content ? content->VideoAsset() : nullptr;
    if (!video || !video->Info)
        return {};
    return fmt::format("&{}={}&{}={}", AssetIdParam, PercentEncode(video->Info->assetId), AssetUnitFormatParam,
                       PercentEncode(video->Info->originalName));
}

// Adds the current video's parameters to copies of the raw links. Macros stay unfilled here;
// `TrackingEvents::ProcessUrls` replaces them.
std::vector<std::string> AdData::ClickUrls() const {
    const std::string params = AdditionalAssetParams();
    std::vector<std::string> urls = clickUrlsRaw;
    for (auto& url : urls)
        url = AppendQuery(std::move(url), params);
    return urls;
}

std::vector<std::string> AdData::ImpressionUrls() const {
    const std::string params = AdditionalAssetParams();
    std::vector<std::string> urls = impressionUrlsRaw;
    for (auto& url : urls)
        url = AppendQuery(std::move(url), params);
    return urls;
}

void AdData::RotateContent() {
    // With 3 contents the index runs 0, 1, 2, 0. The check for an empty list also prevents a
    // division by zero.
    if (!contents.empty())
        ContentIndex = static_cast<std::int32_t>((static_cast<std::size_t>(ContentIndex) + 1) % contents.size());
}

// Copies the raw links and fixes the asset parameters now, but keeps the ad itself for the macros,
// whose values are read from it at each use. A null ad leaves links and parameters empty.
TrackingEvents::TrackingEvents(std::shared_ptr<AdData> ad) : adData(std::move(ad)) {
    if (!adData)
        return;
    clickUrlsRaw = adData->clickUrlsRaw;
    impressionUrlsRaw = adData->impressionUrlsRaw;
    const Content* content = adData->CurrentContent();
    // A derived table is not made yet while this runs, so the asset parameters go into this one's own.
    if (const auto video = content ? content->VideoAsset() : nullptr) {
        TrackingEvents::AddParameter(std::string(AssetIdParam), video->Info ? video->Info->assetId : std::string());
        TrackingEvents::AddParameter(std::string(AssetUnitFormatParam),
                                     video->Info ? video->Info->originalName : std::string());
    }
}

std::shared_ptr<TrackingEvents> TrackingEvents::GetPlatformTrackingEventsInstance(std::shared_ptr<AdData> adData) {
    // The game presents itself to the cross-promotion server as the phone, so its links carry the phone's macros;
    // the desktop fills them with its own advertising id and system.
    return std::make_shared<TrackingEventsAndroid>(std::move(adData));
}

// For parameters without an ad: there are no raw links, so `Clicks` and `Impressions` give empty
// lists, and the macros for campaign and creative become empty texts. `ProcessUrls` still works on
// links passed to it.
TrackingEvents::TrackingEvents(std::string assetId, std::string originalName) {
    TrackingEvents::AddParameter(std::string(AssetIdParam), std::move(assetId));
    TrackingEvents::AddParameter(std::string(AssetUnitFormatParam), std::move(originalName));
}

void TrackingEvents::AddParameter(std::string key, std::string value) {
    additionalAssetParams.insert_or_assign(std::move(key), std::move(value));
}

std::string TrackingEvents::AdditionalAssetParams() const {
    std::string text;
    // Each pair is led by "&", the form that `AppendQuery` expects.
    for (const auto& [key, value] : additionalAssetParams)
        text += "&" + PercentEncode(key) + "=" + PercentEncode(value);
    return text;
}

engine::OrderedMap<std::string, std::string> TrackingEvents::BuildReplaceMap() const {
    std::string sourceAppId;
    // Without the service or an identifier the value is empty, so the macro is removed from the
    // link instead of being sent as it stands.
    if (const auto metadata = Core::GetService<ApplicationMetadata::IApplicationMetadataService>())
        sourceAppId = metadata->StoreApplicationIdentifier().value_or("");
    engine::OrderedMap<std::string, std::string> map;
    map.insert_or_assign("{SOURCE_APP_ID}", sourceAppId);
    map.insert_or_assign("{CAMPAIGN_ID}", adData ? adData->campaignId : std::string());
    map.insert_or_assign("{CREATIVE_ID}", adData ? adData->creativeId : std::string());
    map.insert_or_assign("{DEVICE_MODEL}", WaterfallSource::CrossPromoWaterfallSourceUtils::DeviceModel());
    map.insert_or_assign("{REGION}", WaterfallSource::CrossPromoWaterfallSourceUtils::RegionCode());
    map.insert_or_assign("{CREATIVE_NAME}", adData ? adData->creativeName : std::string());
    return map;
}

// Fills the macros first and appends the parameters afterwards, so text inside a parameter is not
// searched for macros. With campaign "x y", "a?c={CAMPAIGN_ID}" and "&k=v" become "a?c=x%20y&k=v".
std::vector<std::string> TrackingEvents::ProcessUrls(const std::vector<std::string>& urls) const {
    const std::string params = AdditionalAssetParams();
    std::vector<std::string> processed;
    processed.reserve(urls.size());
    for (std::string url : urls) {
        // Macros are filled only in an address that has a query: "a/{REGION}" keeps its macro and
        // just gets the parameters, as "a/{REGION}?k=v".
        if (url.find('?') != std::string::npos) {
            // The map is virtual, so a derived class can bring macros of its own. Encoding turns
            // braces into "%7B" and "%7D", so an inserted value cannot form another macro for a
            // later round.
            for (const auto& [macro, value] : BuildReplaceMap())
                ReplaceAll(url, macro, PercentEncode(value));
        }
        processed.push_back(AppendQuery(std::move(url), params));
    }
    return processed;
}

// A null ad gives a snapshot with only the placement set, not a null pointer. Otherwise texts and
// lists are copied, while `adData` and the tracking events still share the living ad.
std::shared_ptr<DisplayedAdInfo> DisplayedAdInfo::FromAdData(const std::shared_ptr<AdData>& ad, std::string placement) {
    auto info = std::make_shared<DisplayedAdInfo>();
    info->placementIdentifier = std::move(placement);
    info->adData = ad;
    if (!ad)
        return info;
    // Assigns only the shared base part, so a field added to `PromotedAppLinks` is copied here
    // without further code.
    static_cast<PromotedAppLinks&>(*info) = *ad;
    info->promotedAppId = ad->internalIdentifier;
    info->promotedAppName = ad->name;
    info->clickTrackingUrls = ad->ClickUrls();
    info->impressionTrackingUrls = ad->ImpressionUrls();
    info->trackingEvents = TrackingEvents::GetPlatformTrackingEventsInstance(ad);
    info->promotedMediaType = ad->mediaType;
    const Content* content = ad->CurrentContent();
    // Stays unset without a video; a video without info sets it to an empty text.
    if (content && content->VideoAsset())
        info->additionalAssetParams = ad->AdditionalAssetParams();
    info->isSplitAd = ad->IsSplit();
    return info;
}

// The tracking events come first because their links have the macros filled in; the stored list,
// which carries only the asset parameters, serves when there are none.
std::vector<std::string> DisplayedAdInfo::Clicks() const {
    return trackingEvents ? trackingEvents->Clicks() : clickTrackingUrls;
}

std::vector<std::string> DisplayedAdInfo::Impressions() const {
    return trackingEvents ? trackingEvents->Impressions() : impressionTrackingUrls;
}

// Text for people to read: values are not escaped, so a comma inside one looks like a separator.
// The ad and the tracking events appear only as present or "(null)", and the last field also ends
// with ", ".
std::string DisplayedAdInfo::ToString() const {
    const auto field = [](std::string_view name, std::string_view value) {
        return fmt::format("{0}: {1}, ", name, value);
    };
    const auto flag = [&](std::string_view name, bool value) { return field(name, value ? "True" : "False"); };
    const auto list = [](std::string_view name, const std::vector<std::string>& items) {
        return fmt::format("{} [ {}], ", name, JoinList(items));
    };
    return field("placementIdentifier", placementIdentifier) + field("creationId", creationId) +
           field("promotedAppId", promotedAppId) + field("promotedAppName", promotedAppName) +
           list("clickTrackingUrls", clickTrackingUrls) + list("impressionTrackingUrls", impressionTrackingUrls) +
           field("trackingEvents", trackingEvents ? "TrackingEvents" : "(null)") +
           field("promotedMediaType", promotedMediaType) + field("appStoreProductPageId", appStoreProductPageId) +
           field("alternativeClickUrl", alternativeClickUrl) + field("bundleId", bundleId) +
           field("vendorBundleId", vendorBundleId) + field("appStoreId", appStoreId) +
           flag("useDefaultPage", useDefaultPage) + field("storeUrl", storeUrl) + field("webUrl", webUrl) +
           field("utmSource", utmSource) + flag("alreadyClicked", alreadyClicked) +
           flag("alreadyImpressed", alreadyImpressed) +
           list("alreadyClickedSplit",
                std::vector<std::string>(alreadyClickedSplit.begin(), alreadyClickedSplit.end())) +
           field("additionalAssetParams", additionalAssetParams ? *additionalAssetParams : "(null)") +
           field("schemaUri", schemaUri.empty() ? "(null)" : schemaUri) + flag("isInstalled", isInstalled) +
           flag("isSplitAd", isSplitAd) + field("adData", adData ? "AdData" : "(null)");
}

} // namespace Velmoran::CrossPromo
