/*
 * Puts the advertisement types within reach of the type registry and fills the catalogue of ad
 * units. The Describe functions pair a text name with a member pointer for the fields of the
 * banner settings and of their config node. RegisterAdsTypes is the entry point: it runs the
 * selector and mediation registrations, adds this module's own types, then enters one controller
 * per kind of ad. AdvertisementsConfigNode::InitializeTypes later walks that catalogue, so
 * registration has to come before it.
 */
#include "ads/ads_types.h"

#include "ads/core/ad_unit_contracts.h"
#include "ads/core/advertisements_config_node.h"
#include "ads/mediation/mediation_types.h"
#include "ads/policy/advert_icon_placement.h"
#include "ads/policy/adverts_config_node.h"
#include "ads/policy/banner_behaviour.h"
#include "ads/policy/interstitial_behaviour.h"
#include "ads/policy/video_behaviour.h"
#include "ads/selectors/selectors_types.h"
#include "ads/service/ad_type_catalogue.h"
#include "ads/service/advertisements_service.h"
#include "ads/service/stand_in_ad_windows.h"
#include "ads/service/user_journey_service.h"
#include "ads/units/banner_controller.h"
#include "ads/units/fullscreen_controllers.h"
#include "ads/units/more_games_unit.h"
#include "engine/reflect/type_builder.h"

namespace Velmoran::Advertisements {

// The text names are independent of the C++ members: renaming a member leaves the name given to
// the builder as it was, and changing the text changes that name.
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
    // Capitalised unlike its neighbours; the text follows the member's own spelling.
    type.Field("NoAdsInEditor", &AdvertsConfigNode::NoAdsInEditor);
    type.Field("banners", &AdvertsConfigNode::banners);
}

} // namespace Velmoran::Advertisements

namespace holdvane {

void RegisterAdsTypes() {
    using namespace Velmoran::Advertisements;
    using Velmoran::CrossPromo::AdvertisementsProvider::CrossPromoMoreGamesProvider;
    using Velmoran::CrossPromo::AdvertisementsProvider::MoreGames::MoreGamesController;
    RegisterSelectorTypes();
    RegisterMediationTypes();
    // The pack takes enums, interfaces and concrete classes alike. The four types described above
    // are all in it.
    engine::TypeRegistry::Add<AdState, IAdvertisementsService, AdvertisementsAdUnitConfiguration,
                              AdvertisementsConfigNode, BannerPlacement, WindowContext, BannerContext, BannerConfig,
                              BannersConfig, AdvertsConfigNode, VideoBehaviour, InterstitialBehaviour, BannerBehaviour,
                              IconPlacementVariant, AdIconScreenVariant, AdvertIconPlacement, AdvertisementsService,
                              IUserJourneyService, LevelPlayUserJourneyService, StandInFullscreenAdWindow,
                              StandInBannerWindow, CrossPromoMoreGamesProvider>();
    // The units in this order: it is the order of their start, of their stop and of the fullscreen events.
    AdTypeCatalogue::AddController<IBannerAdResult, BannerController>("BannerController");
    // The first template argument is the result interface that identifies the kind, the second the
    // controller that serves it.
    AdTypeCatalogue::AddController<IInterstitialAdResult, InterstitialController>("InterstitialController");
    AdTypeCatalogue::AddController<IRewardedAdResult, RewardedController>("RewardedController");
    // This kind gets DefaultFallbackSelector when InitializeTypes has to create its entry.
    AdTypeCatalogue::AddController<IMoreGamesAdResult, MoreGamesController>("MoreGamesController");
}

} // namespace holdvane
