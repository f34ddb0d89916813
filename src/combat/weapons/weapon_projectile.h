#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "presentation/visuals/particle_effect.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class Collider;
class Rigidbody;
class Transform;
} // namespace engine

namespace holdvane {

class CarVoxelCollision;
class Chunk;
class IDisableController;
class IPoolObject;
class SpawnManager;
class Volume;

/// What every shot of a weapon is, whatever flies.
class IWeaponProjectile {
public:
    virtual ~IWeaponProjectile() = default;
    virtual void OnWasFired() = 0;
    virtual void OnWasEnabled() = 0;
    virtual void OnWasDisabled() = 0;
    virtual void OnCollided() = 0;
    virtual int Speed() const = 0;
    virtual int Damage() const = 0;
    virtual float LifeTime() const = 0;
    virtual engine::Ref<engine::Rigidbody> ProjectileRigid() = 0;
};

/// A pooled shot that flies as a rigid body: it takes the firing car's forward speed, may home on the nearest car in
/// front, never hits the car that fired it, and at a car or voxel hit damages it, counts the hit and, at its hit
/// limit, goes back to its pool (or hands itself to its disable controller). It exists only on the device that fired
/// it; what a hit does reaches the other peers through the car damage, the voxel destruction and the counters.
class WeaponProjectile : public engine::Component, public IWeaponProjectile {
public:
    /// Fires it from `position` along `rotation`'s forward axis for `ownerID` (-2: nobody). A damage or speed of -1
    /// keeps the projectile's own; `parent` is the firing car's body, whose velocity along the aim is added.
    void Shoot(const engine::Vector3& position, const engine::Quaternion& rotation, int ownerID,
               engine::Ref<engine::Rigidbody> parent, int damageOverride, int speedOverride);

    int Speed() const override { return speed; }
    int Damage() const override { return damage; }
    float LifeTime() const override { return lifeTime; }
    engine::Ref<engine::Rigidbody> ProjectileRigid() override;
    void OnWasFired() override;
    void OnWasEnabled() override;
    void OnWasDisabled() override;
    void OnCollided() override;

    /// Each effect of the list at the projectile's position plus `offset`, with its rotation, unparented.
    void PlayParticles(const std::vector<ParticleEffect>& particles, const engine::Vector3& offset);
    /// The collider of the current hit: the trigger's, else the collision's.
    engine::Ref<engine::Collider> OtherCollider() const;
    /// Chooses the nearest car inside the seeking cone, at most once per `targetCheckInterval`.
    void RefreshTarget();
    void StartHoming();
    void KillHoming();
    /// The arena damage of a hit: the shot's damage times 1.5, halves to even.
    static int EnvironmentBlastSize(int damage);

    int CollisionLimit = 1;                           ///< hits one flight processes
    int collisionLimit = 1;                           ///< hits left in this flight
    engine::Ref<engine::Component> disableController; ///< an `IDisableController` that ends the flight instead
    std::vector<ParticleEffect> onFiredParticles;
    std::vector<ParticleEffect> onCollisionParticles;
    std::string onCollisionAudio; ///< a gameplay sound key
    std::vector<ParticleEffect> onDisableParticles;
    int speed = 50;                      ///< m/s
    float parentVelocityCoefficient = 1; ///< share of the car's speed along the aim that is added
    int damage = 4;                      ///< voxel damage size of a hit
    float lifeTime = 10;                 ///< s
    float delayDetectCollisions = 0.15f; ///< s after firing before contacts count
    int projectileOwnerID = -2;

    bool IsHoming = false;
    float seekingFoVangle = 30;    ///< degrees either side of the projectile's forward axis
    float maxTurnAngle = 1;        ///< degrees per frame
    float targetCheckInterval = 1; ///< s
    engine::Ref<engine::Transform> target;
    float lastTargetCheckTime = 0;

    static void Describe(engine::TypeBuilder<WeaponProjectile>& type);

protected:
    /// What was hit: a trigger's collider, or a collision's collider with its first contact.
    struct Hit {
        engine::Ref<engine::Collider> collider;
        bool isCollision = false;
        engine::Vector3 point{0};
        engine::Vector3 normal{0};
    };

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    /// The creation step; runs again at the first shot when a subclass replaced it.
    void SetUp();
    void HandleContact();
    virtual bool CollisionDisabled() const { return collisionLimit < 1; }
    virtual void CheckDisable();
    virtual bool ProcessCollision();
    virtual bool IsCarCollision();
    virtual void ProcessCarCollision();
    virtual bool IsEnvironmentCollision();
    virtual void ProcessEnvironmentCollision();

    engine::Routine DelayDetectCollisions(float delay);
    engine::Routine HomingDirectionAdjustment();

    engine::Ref<engine::Rigidbody> rigid;
    engine::Ref<IPoolObject> poolObject;
    bool setUp = false;
    Hit hit;
    engine::Ref<Chunk> chunkHit;
    engine::Ref<Volume> volumeHit;
    engine::Ref<CarVoxelCollision> voxelCar;
    engine::Routine homing;
};

/// Bursts into sub-projectiles where it strikes a surface: `ClusterCount` of them over as many frames, one unit off
/// the surface, spread about its normal, with one damage less and speed 20.
class ClusterBombProjectile : public WeaponProjectile {
public:
    void OnCollided() override;

    int ClusterCount = 5;
    std::string ClusterProjectileID; ///< the sub-projectile template's file name
    engine::Ref<SpawnManager> clusterSpawner;

    static void Describe(engine::TypeBuilder<ClusterBombProjectile>& type);

protected:
    void OnCreate() override;

private:
    static engine::Routine SpawnClusters(engine::Ref<ClusterBombProjectile> bomb, engine::Vector3 normal);
};

/// Stuns the car it hits for `EmpDuration` instead of damaging it; a voxel hit only ends its flight.
class EmpProjectile : public WeaponProjectile {
public:
    std::string particleID; ///< played on the stunned car
    float EmpDuration = 5;  ///< s

    static void Describe(engine::TypeBuilder<EmpProjectile>& type);

protected:
    void ProcessCarCollision() override;
    void ProcessEnvironmentCollision() override {}
};

/// Bounces off what it strikes and ignores every contact for `SleepAfterCollision` steps after each bounce.
class ShurikenProjectile : public WeaponProjectile {
public:
    void OnWasEnabled() override;
    void OnWasDisabled() override;
    void OnCollided() override;
    void ApplySleep();

    int SleepAfterCollision = 10; ///< physics steps
    bool sleeping = false;

    static void Describe(engine::TypeBuilder<ShurikenProjectile>& type);

protected:
    bool CollisionDisabled() const override { return collisionLimit < 1 || sleeping; }

private:
    engine::Routine SleepTimeOut(int steps);

    engine::Routine sleepRoutine;
};

} // namespace holdvane
