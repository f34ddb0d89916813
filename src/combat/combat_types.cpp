/*
 * Hands the combat types to the engine's type registry in one function, grouped into several calls
 * by area: power-ups, weapons, boosts, collectibles, navigation links and bots. It holds no state
 * and only names types; what each one exposes is set out in its own Describe, as with the bots and
 * boost records.
 */
#include "combat/combat_types.h"

#include "combat/bots/ai_builder.h"
#include "combat/bots/ai_collision.h"
#include "combat/bots/ai_config.h"
#include "combat/bots/ai_manager_handler.h"
#include "combat/bots/ai_spawner.h"
#include "combat/bots/ai_waypoint.h"
#include "combat/bots/car_controller_ai.h"
#include "combat/bots/follow_car_ai.h"
#include "combat/bots/follow_path_ai.h"
#include "combat/bots/navigation_elements.h"
#include "combat/bots/path_ai.h"
#include "combat/bots/path_movement.h"
#include "combat/bots/power_up_ai.h"
#include "combat/bots/remote_car_ai.h"
#include "combat/bots/score_ai.h"
#include "combat/collectibles/gameplay_collectibles_config.h"
#include "combat/powerups/boost_power_ups.h"
#include "combat/powerups/coin_power_ups.h"
#include "combat/powerups/health_power_ups.h"
#include "combat/powerups/power_up.h"
#include "combat/powerups/power_up_data.h"
#include "combat/powerups/power_up_sync.h"
#include "combat/powerups/power_ups_container.h"
#include "combat/powerups/simple_power_ups.h"
#include "combat/powerups/start_power_ups.h"
#include "combat/powerups/wrecking_ball_controller.h"
#include "combat/powerups/wrecking_ball_power_up.h"
#include "combat/weapons/arena_power_ups.h"
#include "combat/weapons/car_weapon.h"
#include "combat/weapons/weapon_power_up.h"
#include "combat/weapons/weapon_projectile.h"
#include "combat/weapons/weapons_config_node.h"
#include "combat/weapons/weapons_module.h"
#include "engine/reflect/type_builder.h"
#include "foundation/util/vector_records.h"

namespace holdvane {

void RegisterCombatTypes() {
    // PowerUpData goes in with this first call, ahead of the boost records in the third call that
    // name it as their base in Describe.
    engine::TypeRegistry::Add<PowerUpScope, PowerUpsApplyType, PowerUpAnchor, PowerUpData, JumpPowerUpData,
                              DrivetrainPowerUpData, PowerUpBase, PowerUpVisualColor, PowerUpVisualSettings,
                              PowerUpDataConfig, PowerUpSync, PowerUpsContainer, CollectionPowerUpData,
                              ExtraLifePowerUpData, TimeBonusPowerUpData, ReplenishPowerUpData, GravityPowerUpData,
                              InverseSteeringPowerUpData, LoseWheelPowerUpData, LifeStealPowerUpData>();
    // The weapon classes and the power-up records that belong to weapons are kept together here,
    // so a new weapon usually means adding both its runtime class and its data type to this list.
    engine::TypeRegistry::Add<WeaponsConfigNode, WeaponsModule, WeaponProjectile, ClusterBombProjectile, EmpProjectile,
                              ShurikenProjectile, CarWeapon, WeaponBarrel, WeaponBarrelProxy, CarCannon, CarLauncher,
                              WeaponPowerUpData, CannonPowerUpData, LauncherPowerUpData, RamPowerUpData,
                              MinePowerUpData, EMPPowerUpData, MeteorShowerPowerUpData, MeteorShower>();
    // Mixes data records with runtime classes such as CoinMagnetController and StartPowerUps.
    engine::TypeRegistry::Add<InvulnerabilityPowerUpData, ForceImmunityPowerUpData, ShockwavePowerUpData,
                              DamagePowerUpData, HealPowerUpData, NitroBoostPowerUpData, JumpBoostPowerUpData,
                              BouncingPowerUpData, PhysicMaterialPowerUpData, CoinMagnetPowerUpData,
                              CoinTrailPowerUpData, CoinMagnetController, WreckingBallPowerUpData,
                              WreckingBallController, WreckingBallVoxelCollision, BreakJointBroadcast,
                              MultiplayerPowerUpsContainer, StartPowerUps>();
    // The config's described field "items" holds elements of the other type in this call, so the
    // two belong together.
    engine::TypeRegistry::Add<GameplayCollectibleType, GameplayCollectiblesConfig>();
    // The ends of a navigation link, in either of the forms that level files hold them.
    engine::TypeRegistry::Add<std::vector<Velmoran::Float3>, std::vector<engine::Vector3>>();
    // AIType and PathAI::AIType are listed separately. Inside classes derived from PathAI the
    // plain name finds the member of PathAI first, so code there that says AIType means the second
    // entry. PathAI itself is in this call too, as the base that RemoteCarAI and ScoreAI name in
    // their Describe.
    engine::TypeRegistry::Add<AIDifficulty, AICarControllerSettings, AISettings, AIConfig, AIWheelsSet, AICarID,
                              AICarsSet, AIVehiclesSetConfig, AIManagerHandler, AIType, PathAI::AIType, PathAI,
                              CarControllerAI, RemoteCarAI, AICollision, FollowCarAI, FollowPathAI, AIWaypoint,
                              DrawAIWaypoint, AIBuilder, AISpawner, PowerUpAI, ScoreAI, JumpAI, AreaObstacle,
                              PathMovement, CoinMovement>();
}

} // namespace holdvane
