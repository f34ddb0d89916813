#include "combat/combat_types.h"

#include "combat/collectibles/gameplay_collectibles_config.h"
#include "combat/powerups/power_up.h"
#include "combat/powerups/power_up_data.h"
#include "engine/reflect/type_builder.h"

namespace holdvane {

void RegisterCombatTypes() {
    engine::TypeRegistry::Add<PowerUpData, JumpPowerUpData, DrivetrainPowerUpData, PowerUpDataConfig>();
    engine::TypeRegistry::Add<GameplayCollectibleType, GameplayCollectiblesConfig>();
}

} // namespace holdvane
