#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "level/scripting/spawn_callback_listener.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Collider;
class SceneObject;
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class ColliderBroadcast;
class MultiplayerCarControllerVoxel;
class SpawnManager;
class TurretTrigger;

enum class BarrelSync : std::int32_t {
    Individual = 0, ///< one barrel per shot, in turn
    AllAtOnce = 1,  ///< every barrel per shot
};

/// A group of barrels with its own bullet pool and firing rhythm: series of shots, a pause after each.
struct TurretAttack {
    /// Fires when the rhythm allows; called once per frame while the turret attacks.
    void TryShooting();
    void Shoot(engine::Transform& barrel);

    std::vector<engine::Ref<engine::Transform>> barrels;
    /// The bullet template's path; its file name keys the pool.
    std::string bulletSpawner = "Bullet";
    float bulletSpeed = 20; ///< m/s
    int shotsInASeries = 5;
    float intervalBetweenShots = 0.2f; ///< s
    float intervalBetweenSeries = 1.f; ///< s
    BarrelSync barrelSync = BarrelSync::Individual;
    /// Has a pool and may fire.
    bool isActive = false;
    int currentShotInSeries = 0;
    int lastBarrelUsed = 0;
    float lastShotTime = 0;   ///< game time
    float lastSeriesTime = 0; ///< game time
    engine::Ref<SpawnManager> spawnManager;
    engine::Ref<engine::SceneObject> lastBullet;

    static void Describe(engine::TypeBuilder<TurretAttack>& type);
};

/// A fixed turret that fires its barrels while at least one car is inside its activation zones (the trigger relays
/// among its parts) or a script says one is.
class SimpleTurret : public engine::Component, public ISpawnCallbackListener {
public:
    void Apply(engine::SceneObject& object) override;
    void Clear(engine::SceneObject& object) override;
    virtual void MainBody();
    int CallbackCount() const { return callbackCount; }

    std::vector<TurretAttack> turretAttacks;

    static void Describe(engine::TypeBuilder<SimpleTurret>& type);

protected:
    void OnStart() override;
    void OnDisable() override;

    int callbackCount = 0;

private:
    void RelayEnter(engine::Collider& other);
    void RelayExit(engine::Collider& other);
    engine::Routine Firing();

    engine::Routine firing;
    std::vector<engine::Ref<ColliderBroadcast>> triggers;
};

/// A turret that rises out of the floor when a car comes near, turns toward the nearest car and fires while it is in
/// front, and when the last car has left turns back to rest and sinks again.
class VoxelTurret : public SimpleTurret {
public:
    void Apply(engine::SceneObject& object) override;
    void Clear(engine::SceneObject& object) override;
    bool IsActive() const { return isActive; }
    void SetIsActive(bool value);
    void ShowTurret();
    void HideTurret();
    /// Back to rest, sunk, at once.
    void ResetTurret();
    /// The target is less than `angle` degrees off the turret's forward direction, seen from above, and less than
    /// `maxHeight` above or below it.
    bool IsInFov(const engine::Transform& target, float angle, float maxHeight) const;
    /// The nearest car of the match, whoever drives it; the first of equally near ones.
    void FindClosestTarget();
    bool IsAttacking() const { return isAttacking; }
    engine::Ref<engine::Transform> Target() const { return target; }

    engine::Ref<engine::Transform> baseAnchor;
    engine::Ref<engine::Transform> mainAnchor;
    engine::Ref<engine::Transform> armsAnchor;
    float followSpeed = 2;
    float hiddenHeight = -15; ///< local height of `mainAnchor` when sunk
    float shownHeight = -2;   ///< and when raised
    float showAnimationSpeed = 1;
    std::vector<engine::Ref<TurretTrigger>> turretTriggers;

    static void Describe(engine::TypeBuilder<VoxelTurret>& type);

protected:
    void OnDisable() override;

private:
    void StopMotion();
    engine::Routine EnablingAnimation();
    engine::Routine ZeroOutRotations();
    engine::Routine FollowTarget();
    engine::Routine Attack();

    bool isAttacking = false;
    bool isActive = false;
    bool targetActivity = false;
    engine::Ref<engine::Transform> target;
    engine::Vector3 currentPosition{0}, targetPosition{0}, targetRotation{0}, newRotation{0};
    engine::Routine height, rest, follow, attack;
};

} // namespace holdvane
