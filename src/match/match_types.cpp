#include "match/match_types.h"

#include "engine/reflect/type_builder.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_mode_type.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_global_settings.h"
#include "match/gameplay_settings.h"
#include "match/vehicle_settings_manager.h"

namespace holdvane {

void RegisterMatchTypes() {
    engine::TypeRegistry::Add<GameManager, VehicleSteeringSettings, OutsideCameraSetting, CarCameraSettings,
                              VehicleSettings, GameplayType, GameModeType>();
    engine::TypeRegistry::Add<GameplayGlobalSettingsConfigNode, CollectionsManager, GameRules, GameRulesManager>();
}

} // namespace holdvane
