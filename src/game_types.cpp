/*
 * Calls one registration function per module in a fixed sequence that starts with the engine, goes
 * on with the framework, foundation, data and interface modules, and then reaches the game's own.
 * A new module takes part once its header is included here and its call is added to the function.
 */
#include "game_types.h"

#include "ads/ads_types.h"
#include "ads/crosspromo/crosspromo_types.h"
#include "app/app_types.h"
#include "async/async_types.h"
#include "combat/combat_types.h"
#include "data/data_types.h"
#include "devtools/devtools_types.h"
#include "engine/engine.h"
#include "foundation/foundation_types.h"
#include "framework/framework_types.h"
#include "garage/garage_types.h"
#include "hud/hud_types.h"
#include "level/level_types.h"
#include "match/match_types.h"
#include "menus/menus_types.h"
#include "multiplayer/multiplayer_types.h"
#include "presentation/presentation_types.h"
#include "progression/progression_types.h"
#include "services/services_types.h"
#include "store/store_types.h"
#include "tutorial/tutorial_types.h"
#include "ui/ui_types.h"
#include "vehicle/vehicle_types.h"
#include "voxel/voxel_types.h"
#include "worldmap/worldmap_types.h"

namespace holdvane {

void RegisterGameTypes() {
    // The sequence is plain statement order, and nothing here checks dependencies between modules,
    // so moving a call changes which types are already registered when that module's turn comes.
    engine::RegisterEngineTypes();
    Velmoran::RegisterFrameworkTypes();
    Velmoran::RegisterFoundationTypes();
    Velmoran::RegisterDataTypes();
    Velmoran::RegisterUiTypes();
    Velmoran::RegisterDevtoolsTypes();
    // From here on most names resolve inside holdvane; modules of other namespaces are called
    // qualified.
    RegisterVoxelTypes();
    RegisterVehicleTypes();
    RegisterMatchTypes();
    RegisterCombatTypes();
    RegisterLevelTypes();
    RegisterMultiplayerTypes();
    RegisterPresentationTypes();
    RegisterHudTypes();
    RegisterProgressionTypes();
    RegisterStoreTypes();
    RegisterGarageTypes();
    RegisterTutorialTypes();
    RegisterWorldmapTypes();
    RegisterMenusTypes();
    RegisterAppTypes();
    RegisterServicesTypes();
    RegisterAdsTypes();
    RegisterCrossPromoTypes();
    QORVX::RegisterAsyncTypes();
}

} // namespace holdvane
