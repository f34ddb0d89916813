#include "ads/ads_types.h"

#include "ads/core/ad_unit_contracts.h"
#include "ads/core/advertisements_config_node.h"
#include "ads/policy/advert_icon_placement.h"
#include "ads/policy/adverts_config_node.h"
#include "ads/policy/banner_behaviour.h"
#include "ads/policy/interstitial_behaviour.h"
#include "ads/policy/video_behaviour.h"
#include "engine/reflect/type_builder.h"

namespace Velmoran::Advertisements {

void BannerContext::Describe(engine::TypeBuilder<BannerContext>& type) {
    type.Field("isEnabled", &BannerContext::isEnabled);
    type.Field("stateKey", &BannerContext::stateKey);
    type.Field("uiWindowContext", &BannerContext::uiWindowContext);
    type.Field("excludedWindows", &BannerContext::excludedWindows);
    type.Field("specifiedWindows", &BannerContext::specifiedWindows);
}

void BannerConfig::Describe(engine::TypeBuilder<BannerConfig>& type) {
    type.Field("bannerPlacement", &BannerConfig::bannerPlacement);
    type.Field("contexts", &BannerConfig::contexts);
}

void BannersConfig::Describe(engine::TypeBuilder<BannersConfig>& type) {
    type.Field("configs", &BannersConfig::configs);
}

void AdvertsConfigNode::Describe(engine::TypeBuilder<AdvertsConfigNode>& type) {
    type.Base<Config::ConfigNode>();
    type.Field("noAdsStoreItem", &AdvertsConfigNode::noAdsStoreItem);
    type.Field("NoAdsInEditor", &AdvertsConfigNode::NoAdsInEditor);
    type.Field("banners", &AdvertsConfigNode::banners);
}

} // namespace Velmoran::Advertisements

namespace holdvane {

void RegisterAdsTypes() {
    using namespace Velmoran::Advertisements;
    engine::TypeRegistry::Add<AdState, IAdvertisementsService, AdvertisementsAdUnitConfiguration,
                              AdvertisementsConfigNode, BannerPlacement, WindowContext, BannerContext, BannerConfig,
                              BannersConfig, AdvertsConfigNode, VideoBehaviour, InterstitialBehaviour, BannerBehaviour,
                              IconPlacementVariant, AdIconScreenVariant, AdvertIconPlacement>();
}

} // namespace holdvane
