/*
 * Adds the mediation providers and their settings types to the engine's type registry in a single
 * call; a new type of this group has to join the list to be registered with them.
 */
#include "ads/mediation/mediation_types.h"

#include "ads/mediation/level_play_adapter_version_info.h"
#include "ads/mediation/level_play_config_node.h"
#include "ads/mediation/level_play_providers.h"
#include "engine/reflect/type_builder.h"

namespace Velmoran::Advertisements {

void RegisterMediationTypes() {
    engine::TypeRegistry::Add<DynamicSegment, AdapterUseChoice, LevelPlayConfigNode, MediationStandInConfigNode,
                              LevelPlayAdapterVersionInfo, LevelPlayInterstitialProvider, LevelPlayRewardedProvider,
                              LevelPlayBannerProvider>();
}

} // namespace Velmoran::Advertisements
