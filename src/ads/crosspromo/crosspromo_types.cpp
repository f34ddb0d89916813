/*
 * Tells the engine's reflection which fields and base types the cross-promotion data has, and
 * enters those types in the type registry. Each Describe ties a text key to a member, and
 * RegisterCrossPromoTypes then adds the types in a fixed sequence, together with others whose
 * descriptions are elsewhere. The keys are plain strings, independent of the C++ names: renaming a
 * member leaves its key as it was, while editing a key changes what the data must contain. A new
 * type needs both halves, its Describe and a place in the registration lists. The two signing
 * messages also turn themselves into JSON text here.
 */
#include "ads/crosspromo/crosspromo_types.h"

#include "ads/crosspromo/ad_filter.h"
#include "ads/crosspromo/android_bridges.h"
#include "ads/crosspromo/click_targets.h"
#include "ads/crosspromo/content.h"
#include "ads/crosspromo/crosspromo_contracts.h"
#include "ads/crosspromo/crosspromo_service.h"
#include "ads/crosspromo/crosspromo_stand_ins.h"
#include "ads/crosspromo/icons/icons_ui.h"
#include "ads/crosspromo/more_games.h"
#include "ads/crosspromo/providers.h"
#include "ads/crosspromo/square/embedded_square.h"
#include "ads/crosspromo/waterfall_protocol.h"
#include "ads/crosspromo/waterfall_source.h"
#include "ads/crosspromo/waterfall_source_config.h"
#include "ads/crosspromo/web_view_ads.h"
#include "engine/reflect/type_builder.h"
#include "framework/serialization/json.h"
#include "platform/video_player.h"

namespace Velmoran::CrossPromo {

// These five keys come back in QueueAsset, which adds "url" to them. The two types are described
// separately, so a key added to one does not appear in the other.
void AssetInfo::Describe(engine::TypeBuilder<AssetInfo>& type) {
    type.Field("adUnitFormat", &AssetInfo::adUnitFormat);
    type.Field("assetId", &AssetInfo::assetId);
    type.Field("originalName", &AssetInfo::originalName);
    type.Field("size", &AssetInfo::size);
    type.Field("isSplitScreen", &AssetInfo::isSplitScreen);
}

void Asset::Describe(engine::TypeBuilder<Asset>& type) {
    type.Field("LocalUri", &Asset::LocalUri);
    type.Field("RemoteUri", &Asset::RemoteUri);
    // The key is "AssetInfo" although the member is called Info. The keys of Asset and Content
    // start with a capital letter, unlike the other keys in these descriptions, so do not bring
    // them into line with the rest without changing the data too.
    type.Field("AssetInfo", &Asset::Info);
}

void Content::Describe(engine::TypeBuilder<Content>& type) {
    type.Field("Assets", &Content::assets);
}

// The App Store variant names the game by "appleId" and a page by "productPageId", where the
// Android variant has "bundleId" and "utmSource". The keys "url" and "ignoreWhitelist" are common
// to the App Store, web and Android variants, but "useDefaultPage" is missing from the web one.
// There is no common base for them in these descriptions, so a shared key has to be edited in
// each.
void CrossPromoAppStoreClickTarget::Describe(engine::TypeBuilder<CrossPromoAppStoreClickTarget>& type) {
    type.Field("url", &CrossPromoAppStoreClickTarget::url);
    type.Field("useDefaultPage", &CrossPromoAppStoreClickTarget::useDefaultPage);
    type.Field("appleId", &CrossPromoAppStoreClickTarget::appleId);
    type.Field("productPageId", &CrossPromoAppStoreClickTarget::productPageId);
    type.Field("ignoreWhitelist", &CrossPromoAppStoreClickTarget::ignoreWhitelist);
}

void CrossPromoWebTarget::Describe(engine::TypeBuilder<CrossPromoWebTarget>& type) {
    type.Field("url", &CrossPromoWebTarget::url);
    type.Field("ignoreWhitelist", &CrossPromoWebTarget::ignoreWhitelist);
}

void CrossPromoAndroidTarget::Describe(engine::TypeBuilder<CrossPromoAndroidTarget>& type) {
    type.Field("url", &CrossPromoAndroidTarget::url);
    type.Field("useDefaultPage", &CrossPromoAndroidTarget::useDefaultPage);
    type.Field("bundleId", &CrossPromoAndroidTarget::bundleId);
    type.Field("utmSource", &CrossPromoAndroidTarget::utmSource);
    type.Field("ignoreWhitelist", &CrossPromoAndroidTarget::ignoreWhitelist);
}

// One key per destination, so a single object can carry several destinations side by side.
// Supporting another store takes a new member and a new key here.
void CrossPromoClickTarget::Describe(engine::TypeBuilder<CrossPromoClickTarget>& type) {
    type.Field("appStore", &CrossPromoClickTarget::appStore);
    type.Field("web", &CrossPromoClickTarget::web);
    type.Field("googlePlay", &CrossPromoClickTarget::googlePlay);
    type.Field("amazonStore", &CrossPromoClickTarget::amazonStore);
    type.Field("samsungStore", &CrossPromoClickTarget::samsungStore);
}

void CrossPromoAnalyticsItem::Describe(engine::TypeBuilder<CrossPromoAnalyticsItem>& type) {
    type.Field("uri", &CrossPromoAnalyticsItem::uri);
    type.Field("method", &CrossPromoAnalyticsItem::method);
}

// Clicks and impressions are kept under separate keys, so one can be filled without the other.
// WaterfallEntry keeps the same split in "clickUrls" and "impressionUrls".
void CrossPromoAnalytics::Describe(engine::TypeBuilder<CrossPromoAnalytics>& type) {
    type.Field("onClick", &CrossPromoAnalytics::onClick);
    type.Field("onImpression", &CrossPromoAnalytics::onImpression);
}

void MoreGamesResponse::Describe(engine::TypeBuilder<MoreGamesResponse>& type) {
    type.Field("htmlUrl", &MoreGamesResponse::htmlUrl);
    type.Field("clickTargets", &MoreGamesResponse::clickTargets);
    type.Field("analytics", &MoreGamesResponse::analytics);
}

// A flat record: store, page, tracking and campaign values sit next to each other instead of in
// nested objects. Some keys match those of the click target types, such as "bundleId",
// "utmSource", "useDefaultPage" and "ignoreWhitelist", but others differ: the page that is
// "productPageId" in the App Store target is "appStoreProductPageId" here. Check the spelling
// against this list and not against the nested types.
void WaterfallEntry::Describe(engine::TypeBuilder<WaterfallEntry>& type) {
    type.Field("internalId", &WaterfallEntry::internalId);
    type.Field("targetPlacement", &WaterfallEntry::targetPlacement);
    type.Field("hostAssetUrl", &WaterfallEntry::hostAssetUrl);
    type.Field("contentAssetsUrl", &WaterfallEntry::contentAssetsUrl);
    type.Field("contents", &WaterfallEntry::contents);
    type.Field("displayName", &WaterfallEntry::displayName);
    type.Field("creationId", &WaterfallEntry::creationId);
    type.Field("mediaType", &WaterfallEntry::mediaType);
    type.Field("appStoreProductPageId", &WaterfallEntry::appStoreProductPageId);
    type.Field("appStoreId", &WaterfallEntry::appStoreId);
    type.Field("alternativeClickUrl", &WaterfallEntry::alternativeClickUrl);
    type.Field("bundleId", &WaterfallEntry::bundleId);
    type.Field("vendorBundleId", &WaterfallEntry::vendorBundleId);
    type.Field("useDefaultPage", &WaterfallEntry::useDefaultPage);
    type.Field("storeUrl", &WaterfallEntry::storeUrl);
    type.Field("webUrl", &WaterfallEntry::webUrl);
    type.Field("utmSource", &WaterfallEntry::utmSource);
    type.Field("impressionUrls", &WaterfallEntry::impressionUrls);
    type.Field("clickUrls", &WaterfallEntry::clickUrls);
    type.Field("adUnit", &WaterfallEntry::adUnit);
    type.Field("campaignId", &WaterfallEntry::campaignId);
    type.Field("creativeId", &WaterfallEntry::creativeId);
    type.Field("creativeName", &WaterfallEntry::creativeName);
    type.Field("ignoreWhitelist", &WaterfallEntry::ignoreWhitelist);
}

// The four interfaces have no fields to describe, yet each needs a Describe because it is
// registered and named as a base by the concrete types below. The builder parameter stays unnamed
// since nothing uses it.
void IWaterfallsSource::Describe(engine::TypeBuilder<IWaterfallsSource>&) {}
void IMoreGamesWaterfallSource::Describe(engine::TypeBuilder<IMoreGamesWaterfallSource>&) {}
void IClickTarget::Describe(engine::TypeBuilder<IClickTarget>&) {}
void IImpressionTarget::Describe(engine::TypeBuilder<IImpressionTarget>&) {}

void ClickTarget::Describe(engine::TypeBuilder<ClickTarget>& type) {
    type.Base<IClickTarget>();
}

// Names its direct base only. The link to IClickTarget comes through ClickTarget, which gives the
// chain ClickTargetWeb, ClickTarget, IClickTarget.
void ClickTargetWeb::Describe(engine::TypeBuilder<ClickTargetWeb>& type) {
    type.Base<ClickTarget>();
}

void DefaultImpressionTarget::Describe(engine::TypeBuilder<DefaultImpressionTarget>& type) {
    type.Base<IImpressionTarget>();
}

} // namespace Velmoran::CrossPromo

namespace Velmoran::CrossPromo::WaterfallSource {

// There is one "queryFor" key for each of the six ad units that CrossPromoConfigNode configures,
// so a seventh unit would need a key here as well. Take care with "emulateTargetStore" and
// "emulatedTargetStore": they are two different settings whose keys differ by a single letter.
void CrossPromoWaterfallSourceConfigNode::Describe(engine::TypeBuilder<CrossPromoWaterfallSourceConfigNode>& type) {
    using Node = CrossPromoWaterfallSourceConfigNode;
    type.Base<Config::ConfigNode>();
    type.Field("useProductionServer", &Node::useProductionServer);
    type.Field("customServerUrl", &Node::customServerUrl);
    type.Field("queryForBanners", &Node::queryForBanners);
    type.Field("queryForEmbeddedSquare", &Node::queryForEmbeddedSquare);
    type.Field("queryForInterstitials", &Node::queryForInterstitials);
    type.Field("queryForRewarded", &Node::queryForRewarded);
    type.Field("queryForMoreGames", &Node::queryForMoreGames);
    type.Field("queryForInteractiveIcons", &Node::queryForInteractiveIcons);
    type.Field("useDifferentAppIdInEditor", &Node::useDifferentAppIdInEditor);
    type.Field("applicationIdentifier", &Node::applicationIdentifier);
    type.Field("editorIdfa", &Node::editorIdfa);
    type.Field("bannerHtmlContainer", &Node::bannerHtmlContainer);
    type.Field("emulateTargetStore", &Node::emulateTargetStore);
    type.Field("emulatedTargetStore", &Node::emulatedTargetStore);
    type.Field("trustedAuthorityFile", &Node::trustedAuthorityFile);
}

void CrossPromoScreenResolution::Describe(engine::TypeBuilder<CrossPromoScreenResolution>& type) {
    type.Field("width", &CrossPromoScreenResolution::width);
    type.Field("height", &CrossPromoScreenResolution::height);
}

// The keys are the vocabulary of the request, so a changed spelling changes what is sent.
// "queueName" and "productId" also appear in CrossPromoWaterfallResponse and must be kept in step
// by hand, as the two types share no base.
void CrossPromoWaterfallQuery::Describe(engine::TypeBuilder<CrossPromoWaterfallQuery>& type) {
    using Query = CrossPromoWaterfallQuery;
    type.Field("productId", &Query::productId);
    type.Field("queueName", &Query::queueName);
    type.Field("idfa", &Query::idfa);
    type.Field("idfv", &Query::idfv);
    type.Field("gaid", &Query::gaid);
    type.Field("userCountry", &Query::userCountry);
    type.Field("userRegion", &Query::userRegion);
    type.Field("resolution", &Query::resolution);
    type.Field("osType", &Query::osType);
    type.Field("osVersion", &Query::osVersion);
    type.Field("deviceMemory", &Query::deviceMemory);
    type.Field("userAgent", &Query::userAgent);
    type.Field("supportedClickTargets", &Query::supportedClickTargets);
    type.Field("adUnits", &Query::adUnits);
    type.Field("deviceModel", &Query::deviceModel);
}

void QueueAsset::Describe(engine::TypeBuilder<QueueAsset>& type) {
    type.Field("url", &QueueAsset::url);
    type.Field("adUnitFormat", &QueueAsset::adUnitFormat);
    type.Field("assetId", &QueueAsset::assetId);
    type.Field("originalName", &QueueAsset::originalName);
    type.Field("size", &QueueAsset::size);
    type.Field("isSplitScreen", &QueueAsset::isSplitScreen);
}

// "clickTargets" and "clickTarget" are two separate keys for two separate members. Neither stands
// in for the other in this description, so code that fills or reads an item has to pick the right
// one.
void QueueItem::Describe(engine::TypeBuilder<QueueItem>& type) {
    type.Field("productName", &QueueItem::productName);
    type.Field("productId", &QueueItem::productId);
    type.Field("assets", &QueueItem::assets);
    type.Field("clickTargets", &QueueItem::clickTargets);
    type.Field("analytics", &QueueItem::analytics);
    type.Field("creativeId", &QueueItem::creativeId);
    type.Field("creativeName", &QueueItem::creativeName);
    type.Field("clickTarget", &QueueItem::clickTarget);
}

void CrossPromoQueue::Describe(engine::TypeBuilder<CrossPromoQueue>& type) {
    type.Field("adUnit", &CrossPromoQueue::adUnit);
    type.Field("queue", &CrossPromoQueue::queue);
}

void CrossPromoWaterfallResponse::Describe(engine::TypeBuilder<CrossPromoWaterfallResponse>& type) {
    type.Field("productId", &CrossPromoWaterfallResponse::productId);
    type.Field("productName", &CrossPromoWaterfallResponse::productName);
    type.Field("waterfallId", &CrossPromoWaterfallResponse::waterfallId);
    type.Field("queueName", &CrossPromoWaterfallResponse::queueName);
    type.Field("queues", &CrossPromoWaterfallResponse::queues);
}

// Serializes the whole object instead of building the text field by field, so this method does not
// have to change when the message gains a field. SignResponse does the same.
std::string SignRequest::ToString() const {
    return Json::SerializeToString(*this);
}

std::string SignResponse::ToString() const {
    return Json::SerializeToString(*this);
}

void SignRequest::Describe(engine::TypeBuilder<SignRequest>& type) {
    type.Field("promotedAppId", &SignRequest::promotedAppId);
    type.Field("sourceAppId", &SignRequest::sourceAppId);
    type.Field("adUnit", &SignRequest::adUnit);
    type.Field("apiVersion", &SignRequest::apiVersion);
    type.Field("fidelityType", &SignRequest::fidelityType);
}

void PayloadBase::Describe(engine::TypeBuilder<PayloadBase>& type) {
    type.Field("idfa", &PayloadBase::idfa);
    type.Field("idfv", &PayloadBase::idfv);
    type.Field("appId", &PayloadBase::appId);
}

// Lists only the seven fields of its own. "idfa", "idfv" and "appId" belong to PayloadBase and
// come in through the base, which makes ten in all; repeating one here would describe it twice.
void EventPayload::Describe(engine::TypeBuilder<EventPayload>& type) {
    type.Base<PayloadBase>();
    type.Field("eventType", &EventPayload::eventType);
    type.Field("adUnitType", &EventPayload::adUnitType);
    type.Field("promotedAppName", &EventPayload::promotedAppName);
    type.Field("promotedAppId", &EventPayload::promotedAppId);
    type.Field("promotedAppType", &EventPayload::promotedAppType);
    type.Field("clickTrackingUrl", &EventPayload::clickTrackingUrl);
    type.Field("assetUrl", &EventPayload::assetUrl);
}

// "promotedAppId" and "sourceAppId" are spelled as in SignRequest, so a response can be matched
// with the request it answers. The remaining keys exist only on this side.
void SignResponse::Describe(engine::TypeBuilder<SignResponse>& type) {
    type.Field("promotedAppId", &SignResponse::promotedAppId);
    type.Field("sourceAppId", &SignResponse::sourceAppId);
    type.Field("nonce", &SignResponse::nonce);
    type.Field("signature", &SignResponse::signature);
    type.Field("campaignId", &SignResponse::campaignId);
    type.Field("timestamp", &SignResponse::timestamp);
    type.Field("adNetworkSourceIdentifier", &SignResponse::adNetworkSourceIdentifier);
}

// Both interfaces are named, so the one class can be seen through reflection as a source of
// waterfalls and as a source of more games. CrossPromoConfigNode spells this class's namespaces
// and name, joined by dots, in its default source string; a rename here has to be repeated there.
void CrossPromoWaterfallSource::Describe(engine::TypeBuilder<CrossPromoWaterfallSource>& type) {
    type.Base<IWaterfallsSource, IMoreGamesWaterfallSource>();
}

} // namespace Velmoran::CrossPromo::WaterfallSource

namespace holdvane {

void RegisterCrossPromoTypes() {
    using namespace Velmoran::CrossPromo;
    using namespace Velmoran::CrossPromo::WaterfallSource;
    // Covers every type described above, plus AdUnit and EmulatedStore. Bases stand before the
    // types that name them, for example IClickTarget, then ClickTarget, then ClickTargetWeb, and
    // PayloadBase before EventPayload. Keep that order when adding a type.
    engine::TypeRegistry::Add<
        AdUnit, AssetInfo, Asset, Content, CrossPromoAppStoreClickTarget, CrossPromoWebTarget, CrossPromoAndroidTarget,
        CrossPromoClickTarget, CrossPromoAnalyticsItem, CrossPromoAnalytics, MoreGamesResponse, WaterfallEntry,
        IWaterfallsSource, IMoreGamesWaterfallSource, IClickTarget, IImpressionTarget, ClickTarget, ClickTargetWeb,
        DefaultImpressionTarget, EmulatedStore, CrossPromoWaterfallSourceConfigNode, CrossPromoScreenResolution,
        CrossPromoWaterfallQuery, QueueAsset, QueueItem, CrossPromoQueue, CrossPromoWaterfallResponse, SignRequest,
        PayloadBase, EventPayload, SignResponse, CrossPromoWaterfallSource>();
    // The Android classes are listed without a platform condition, so their declarations must be
    // available in every build that compiles this function.
    engine::TypeRegistry::Add<AdFilterArgs, IAdFilter, LocalAdFilter, AdFilterAndroid, ClickTargetAndroid,
                              MoreGamesClickCallbackData, MoreGamesImpressionCallbackData,
                              CrossPromoStandInsConfigNode>();
    // The providers after the mediation ones, which the advertisements registered first: each unit lists them last.
    using namespace Velmoran::CrossPromo::AdvertisementsProvider;
    // Banner, interstitial and rewarded are the units with a provider in this list. Because
    // registration order decides the place in a unit's list, a further provider added ahead of
    // these would also come ahead of them there.
    engine::TypeRegistry::Add<EmbeddedSquareBehaviourOnClick, EditorEventBehaviour, AdUnitConfiguration,
                              EmbeddedSquareAdUnitConfiguration, CrossPromoConfigNode, WebEventData, WebAppImpressEvent,
                              CrossPromoService, CrossPromoBannerProvider, CrossPromoInterstitialProvider,
                              CrossPromoRewardedProvider>();
    // The components that show icons and embedded squares in the game's own screens, and the video player they use.
    engine::TypeRegistry::Add<InteractiveIconsUI::InteractiveIconsUiSingleDisplay, InteractiveIconsUI::IconContainer,
                              InteractiveIconsUI::OverlayIconElement, InteractiveIconsUI::InteractiveIconsUiOverlay,
                              MockUI::FullScreenHideMoreGamesMock, OmbrelNativeAdVideoPlayer,
                              holdvane::platform::VideoPlayer>();
}

} // namespace holdvane
