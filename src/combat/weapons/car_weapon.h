#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include <string>
#include <vector>

namespace engine {
class Rigidbody;
class SceneObject;
class Transform;
} // namespace engine

namespace holdvane {

class SpawnManager;

/// A gun that a weapon power-up mounts on a car. The owner and the car's body travel with every shot, so that shots
/// pass through their own car and inherit its forward speed.
class ICarWeapon {
public:
    virtual ~ICarWeapon() = default;
    /// Whether it fired, which costs a charge; an inactive weapon never fires.
    virtual bool UseWeapon() = 0;
    virtual engine::SceneObject& WeaponObject() = 0;
    /// What the power-up scales as it shows and hides the weapon.
    virtual engine::Ref<engine::Transform> Visual() = 0;
    virtual int OwnerID() const = 0;
    virtual void SetOwnerID(int id) = 0;
    virtual engine::Ref<engine::Rigidbody> ParentRigid() const = 0;
    virtual void SetParentRigid(engine::Ref<engine::Rigidbody> body) = 0;
};

/// A muzzle, or a group of them, that fires one projectile per shot.
class IWeaponBarrel {
public:
    virtual ~IWeaponBarrel() = default;
    /// `explosionSize` becomes the shot's damage; -1 keeps the projectile's own.
    virtual void Shoot(int ownerID, engine::Ref<engine::Rigidbody> parent, int explosionSize) = 0;
};

/// The usual car gun: a use fires its barrels in list order, `intervalBetweenBarrels` apart, and plays its
/// animations. The shots run on the power-up registry's host and finish even when the power-up is cleared.
class CarWeapon : public engine::Component, public ICarWeapon {
public:
    bool UseWeapon() override;
    engine::SceneObject& WeaponObject() override { return Object(); }
    engine::Ref<engine::Transform> Visual() override { return visual; }
    int OwnerID() const override { return ownerID; }
    void SetOwnerID(int id) override { ownerID = id; }
    engine::Ref<engine::Rigidbody> ParentRigid() const override { return parentRigid; }
    void SetParentRigid(engine::Ref<engine::Rigidbody> body) override { parentRigid = body; }

    engine::Ref<engine::Transform> visual;
    /// Each an `IWeaponBarrel`; other and empty entries are passed over without a pause.
    std::vector<engine::Ref<engine::Component>> barrels;
    /// Each an `ICustomAnimation`.
    std::vector<engine::Ref<engine::Component>> animations;
    float intervalBetweenBarrels = 0; ///< s between two barrels' shots

    static void Describe(engine::TypeBuilder<CarWeapon>& type);

private:
    static engine::Routine ShootFromAllBarrels(engine::Ref<CarWeapon> weapon);

    int ownerID = -2;
    engine::Ref<engine::Rigidbody> parentRigid;
};

/// One muzzle: it takes a projectile from the pool of `projectileID` and fires it from `shootPosition`, then plays
/// "GunFire2" and its animations.
class WeaponBarrel : public engine::Component, public IWeaponBarrel {
public:
    void Shoot(int ownerID, engine::Ref<engine::Rigidbody> parent, int explosionSize) override;

    engine::Ref<engine::Transform> shootPosition;
    std::string projectileID = "Bullet"; ///< the projectile template's file name, which names its pool
    std::vector<engine::Ref<engine::Component>> animations;
    engine::Ref<SpawnManager> spawnManager;

    static void Describe(engine::TypeBuilder<WeaponBarrel>& type);

protected:
    void OnCreate() override;
};

/// Lets one entry of a weapon's barrel list fire a group of barrels in the same frame.
class WeaponBarrelProxy : public engine::Component, public IWeaponBarrel {
public:
    void Shoot(int ownerID, engine::Ref<engine::Rigidbody> parent, int explosionSize) override;

    std::vector<engine::Ref<WeaponBarrel>> barrels;

    static void Describe(engine::TypeBuilder<WeaponBarrelProxy>& type);
};

/// A mounted gun that fires nothing itself: a use only answers whether it is active. It registers as a user of its
/// bullet's pool.
class CarCannon : public engine::Component, public ICarWeapon {
public:
    bool UseWeapon() override;
    engine::SceneObject& WeaponObject() override { return Object(); }
    engine::Ref<engine::Transform> Visual() override { return visual; }
    int OwnerID() const override { return ownerID; }
    void SetOwnerID(int id) override { ownerID = id; }
    engine::Ref<engine::Rigidbody> ParentRigid() const override { return parentRigid; }
    void SetParentRigid(engine::Ref<engine::Rigidbody> body) override { parentRigid = body; }

    engine::Ref<engine::Transform> visual;
    std::string bulletID = "Bullet";
    engine::Ref<SpawnManager> spawnManager;

    static void Describe(engine::TypeBuilder<CarCannon>& type);

protected:
    void OnCreate() override;

private:
    int ownerID = -2;
    engine::Ref<engine::Rigidbody> parentRigid;
};

/// The launcher form of the cannon; it behaves the same.
class CarLauncher : public CarCannon {
public:
    static void Describe(engine::TypeBuilder<CarLauncher>& type);
};

} // namespace holdvane
