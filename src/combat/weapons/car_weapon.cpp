/*
 * Turns one use of a mounted gun into a series of shots spaced over time. UseWeapon starts a
 * routine that walks the barrel list, and a barrel takes a projectile from its pool, fires it and
 * plays its effects only if one came out. Owner and parent body are read anew at each shot, so
 * they have to be set before the first use.
 */
#include "combat/weapons/car_weapon.h"

#include "combat/powerups/power_up_sync.h"
#include "combat/weapons/weapon_projectile.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "level/spawn_manager.h"
#include "multiplayer/pool_object.h"
#include "presentation/effects/custom_animation.h"
#include "presentation/visuals/gameplay_visual_settings.h"

namespace holdvane {

namespace {

// Empty entries and components that are no ICustomAnimation fail the cast and are skipped.
void PlayAll(const std::vector<engine::Ref<engine::Component>>& animations) {
    for (const auto& entry : animations)
        if (auto* animation = dynamic_cast<ICustomAnimation*>(entry.Get()))
            animation->Play();
}

} // namespace

bool CarWeapon::UseWeapon() {
    if (!Object().ActiveInHierarchy())
        return false;
    const auto registry = PowerUpSync::Existing();
    if (registry && registry->Object().ActiveInHierarchy())
        registry->StartRoutine(ShootFromAllBarrels(*this));
    else
        StartRoutine(ShootFromAllBarrels(*this));
    // Plays at once and does not wait for later barrels, just as the true result comes back before
    // they have fired.
    PlayAll(animations);
    return true;
}

// Static and given a reference, because the routine can outlive the weapon; the loop tests that
// reference again after each wait. Three barrels 0.2 s apart fire at 0, 0.2 and 0.4 s.
engine::Routine CarWeapon::ShootFromAllBarrels(engine::Ref<CarWeapon> weapon) {
    for (std::size_t i = 0; weapon && i < weapon->barrels.size(); ++i) {
        auto* barrel = dynamic_cast<IWeaponBarrel*>(weapon->barrels[i].Get());
        if (!barrel)
            continue;
        barrel->Shoot(weapon->ownerID, weapon->parentRigid, -1);
        if (weapon->intervalBetweenBarrels > 0) {
            const float wait = weapon->intervalBetweenBarrels;
            co_await engine::Seconds(wait);
        }
    }
}

void WeaponBarrel::OnCreate() {
    SpawnManager::GetSpawnManager(spawnManager, projectileID, {}, 1);
}

void WeaponBarrel::Shoot(int ownerID, engine::Ref<engine::Rigidbody> parent, int explosionSize) {
    if (!spawnManager)
        return;
    // Without a shootPosition the barrel's own transform is the muzzle.
    const engine::Transform& muzzle = shootPosition ? *shootPosition : GetTransform();
    bool fired = false;
    // The callback captures locals by reference, and fired is read right afterwards, so it has to
    // run within this call. If no copy comes, or it has no WeaponProjectile, there is no sound or
    // animation.
    spawnManager->GetSpawn([&](IPoolObject& copy) {
        if (const auto projectile = copy.PoolSceneObject().GetComponent<WeaponProjectile>()) {
            projectile->Shoot(muzzle.Position(), muzzle.Rotation(), ownerID, parent, explosionSize, -1);
            fired = true;
        }
    });
    if (!fired)
        return;
    GameplayVisualSettings::PlayAudio("GunFire2", GetTransform().Position());
    PlayAll(animations);
}

// The group's members are plain WeaponBarrels, so proxies cannot be nested; the explosion size
// goes on unchanged.
void WeaponBarrelProxy::Shoot(int ownerID, engine::Ref<engine::Rigidbody> parent, int explosionSize) {
    for (const auto& barrel : barrels)
        if (barrel)
            barrel->Shoot(ownerID, parent, explosionSize);
}

bool CarCannon::UseWeapon() {
    return Object().ActiveInHierarchy();
}

void CarCannon::OnCreate() {
    SpawnManager::GetSpawnManager(spawnManager, bulletID, {}, 1);
}

// The owner and parent body are left out, as they are set at run time through the setters.
void CarWeapon::Describe(engine::TypeBuilder<CarWeapon>& type) {
    type.Base<engine::Component>();
    type.Field("visual", &CarWeapon::visual);
    type.Field("barrels", &CarWeapon::barrels);
    type.Field("animations", &CarWeapon::animations);
    type.Field("intervalBetweenBarrels", &CarWeapon::intervalBetweenBarrels);
}

void WeaponBarrel::Describe(engine::TypeBuilder<WeaponBarrel>& type) {
    type.Base<engine::Component>();
    type.Field("shootPosition", &WeaponBarrel::shootPosition);
    type.Field("projectileID", &WeaponBarrel::projectileID);
    type.Field("animations", &WeaponBarrel::animations);
}

void WeaponBarrelProxy::Describe(engine::TypeBuilder<WeaponBarrelProxy>& type) {
    type.Base<engine::Component>();
    type.Field("barrels", &WeaponBarrelProxy::barrels);
}

void CarCannon::Describe(engine::TypeBuilder<CarCannon>& type) {
    type.Base<engine::Component>();
    type.Field("visual", &CarCannon::visual);
    type.Field("bulletID", &CarCannon::bulletID);
}

// Adds no field of its own to the cannon's.
void CarLauncher::Describe(engine::TypeBuilder<CarLauncher>& type) {
    type.Base<CarCannon>();
}

} // namespace holdvane
