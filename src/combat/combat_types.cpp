#include "combat/combat_types.h"

#include "combat/bots/ai_builder.h"
#include "combat/bots/ai_collision.h"
#include "combat/bots/ai_config.h"
#include "combat/bots/ai_manager_handler.h"
#include "combat/bots/ai_spawner.h"
#include "combat/bots/car_controller_ai.h"
#include "combat/bots/follow_car_ai.h"
#include "combat/bots/follow_path_ai.h"
#include "combat/bots/path_ai.h"
#include "combat/bots/remote_car_ai.h"
#include "combat/collectibles/gameplay_collectibles_config.h"
#include "combat/powerups/power_up.h"
#include "combat/powerups/power_up_data.h"
#include "combat/powerups/power_up_sync.h"
#include "combat/powerups/power_ups_container.h"
#include "combat/powerups/simple_power_ups.h"
#include "engine/reflect/type_builder.h"

namespace holdvane {

void RegisterCombatTypes() {
    engine::TypeRegistry::Add<PowerUpScope, PowerUpsApplyType, PowerUpAnchor, PowerUpData, JumpPowerUpData,
                              DrivetrainPowerUpData, PowerUpBase, PowerUpVisualColor, PowerUpVisualSettings,
                              PowerUpDataConfig, PowerUpSync, PowerUpsContainer, CollectionPowerUpData,
                              ExtraLifePowerUpData, TimeBonusPowerUpData, ReplenishPowerUpData, GravityPowerUpData,
                              InverseSteeringPowerUpData, LoseWheelPowerUpData, LifeStealPowerUpData>();
    engine::TypeRegistry::Add<GameplayCollectibleType, GameplayCollectiblesConfig>();
    engine::TypeRegistry::Add<AIDifficulty, AICarControllerSettings, AISettings, AIConfig, AIWheelsSet, AICarID,
                              AICarsSet, AIVehiclesSetConfig, AIManagerHandler, AIType, PathAI::AIType, PathAI,
                              CarControllerAI, RemoteCarAI, AICollision, FollowCarAI, FollowPathAI, AIBuilder,
                              AISpawner>();
}

} // namespace holdvane
