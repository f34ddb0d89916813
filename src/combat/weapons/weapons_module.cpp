/*
 * Looks up the weapons configuration and layer numbers, turns each configured projectile into a
 * pool, and provides static commands for the local player's power-ups. CreateProjectileSpawners
 * works from the config that Initialize sets, so it does nothing before then. The commands find
 * the local car by its view id in the state PowerUpSync holds and need no module instance.
 */
#include "combat/weapons/weapons_module.h"

#include "combat/powerups/power_up.h"
#include "combat/powerups/power_up_data.h"
#include "combat/powerups/power_up_sync.h"
#include "combat/weapons/weapon_power_up.h"
#include "combat/weapons/weapons_config_node.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "level/spawn_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"

namespace holdvane {

WeaponsModule::~WeaponsModule() {
    // Another module may have taken Instance since; only the one it points to clears it.
    if (Instance == this)
        Instance = nullptr;
}

void WeaponsModule::Initialize() {
    // While DelayInit answers true, neither Instance nor the layer numbers are set.
    if (DelayInit())
        return;
    Instance = this;
    if (Velmoran::Core::Config)
        config = Velmoran::Core::Config->GetConfigNode<WeaponsConfigNode>(WeaponsConfigNode::ConfigKey);
    // From here config is not null; without a configured node the pools are built from a default
    // node's tables.
    if (!config)
        config = std::make_shared<WeaponsConfigNode>();
    DestructibleLayer = engine::Layers::Index("Destructible");
    Destructible2Layer = engine::Layers::Index("DestructibleDynamic");
    CarLayer = engine::Layers::Index("Vehicle");
    ProjectileLayer = engine::Layers::Index("Projectile");
    SetIsInitialized(true);
}

void WeaponsModule::CreateProjectileSpawners() {
    if (!config)
        return;
    auto& table = config->projectilsReferences;
    for (const std::string& id : table.GetObjectIDs()) {
        auto* entry = table.GetReferenceObject(id);
        if (!entry)
            continue;
        const engine::Ref<engine::SceneObject> copy = entry->GetInstance(false);
        if (!copy)
            continue;
        // The copy only stands for the template: it must not fly about in the arena.
        copy->SetActive(false);
        engine::Ref<SpawnManager> pool;
        if (SpawnManager::GetSpawnManager(pool, entry->path, copy, ProjectilePoolSize) && pool)
            pool->staticSpawner = true;
        // Reached even when no pool was made, so the entry receives its inactive copy either way.
        entry->StoreInstanceCopy(copy);
    }
}

std::shared_ptr<WeaponPowerUp> WeaponsModule::LocalPlayersWeapon() {
    const auto& all = PowerUpSync::CarPowerUps();
    const auto held = all.find(MultiplayerInitVoxel::GetLocalCarViewID());
    if (held == all.end())
        return nullptr;
    for (const auto& [group, tracker] : held->second) {
        // Within one tracker the nonstackable power-up is tried before the stackable ones; the
        // first gun met is returned.
        if (auto weapon = std::dynamic_pointer_cast<WeaponPowerUp>(tracker.nonstackablePowerUp))
            return weapon;
        for (const auto& entry : tracker.stackablePowerUps)
            if (auto weapon = std::dynamic_pointer_cast<WeaponPowerUp>(entry))
                return weapon;
    }
    return nullptr;
}

bool WeaponsModule::FireLocalPlayersWeapon() {
    const auto weapon = LocalPlayersWeapon();
    if (!weapon)
        return false;
    // Read before the use, because offline the drop in charges is the only sign of a shot: 3
    // before and 2 after gives true, 3 and 3 gives false.
    const float before = weapon->amount;
    weapon->BroadcastPowerUpUse();
    return MultiplayerInitVoxel::UseMultiplayer() || weapon->amount < before;
}

float WeaponsModule::LocalPlayersWeaponCharges() {
    const auto weapon = LocalPlayersWeapon();
    // A gun that has run out gives 0, so -1 stays distinct as "no gun".
    return weapon ? weapon->amount : -1.f;
}

bool WeaponsModule::GiveLocalPlayerPowerUp(std::string id) {
    const int car = MultiplayerInitVoxel::GetLocalCarViewID();
    const auto controller = MultiplayerInitVoxel::GetCar(car);
    // Without a car no instance is requested. The null test below therefore covers both failures,
    // and controller is valid where its object is passed on.
    auto powerUp = controller ? PowerUpDataHandler::GetPowerUpInstance(id, car) : nullptr;
    if (!powerUp)
        return false;
    powerUp->BroadcastPowerUp(controller->Object(), true, car);
    return true;
}

bool WeaponsModule::UseLocalPlayerPowerUp(std::string id) {
    const auto powerUp = PowerUpSync::IsPowerUpActive(MultiplayerInitVoxel::GetLocalCarViewID(), id, false);
    if (!powerUp)
        return false;
    powerUp->BroadcastPowerUpUse();
    return true;
}

void WeaponsModule::Describe(engine::TypeBuilder<WeaponsModule>& type) {
    type.Base<Velmoran::DelayedCoreModule>();
    type.Command("FireLocalPlayersWeapon", &WeaponsModule::FireLocalPlayersWeapon);
    type.Command("LocalPlayersWeaponCharges", &WeaponsModule::LocalPlayersWeaponCharges);
    type.Command("GiveLocalPlayerPowerUp", &WeaponsModule::GiveLocalPlayerPowerUp);
    type.Command("UseLocalPlayerPowerUp", &WeaponsModule::UseLocalPlayerPowerUp);
}

} // namespace holdvane
