#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/curve.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "framework/util/semaphore.h"
#include "vehicle/damage/physical_car_damage_dealer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
struct Collision;
class Material;
class Rigidbody;
class SceneObject;
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class SetActiveBasedOnCarHealth;
class CarLights;
class BaseCarJump;
class BaseCarNitro;
struct CarGameplaySetup;
class PlayerGameplayProperties;
struct VehicleInfo;
class Wheel;
class WheelData;
class WheelResourceData;
class Volume;
class MultiplayerCarControllerVoxel;
class Vehicle;

/// Turns a car's collisions into destruction: what it hits loses voxels (the arena, props, falling pieces, or the
/// other car's body) and the car loses voxels of its own body. Only the local car computes this; other peers
/// receive the results.
class CarVoxelCollision : public engine::Component, public IPhysicalCarDamageDealer {
public:
    enum class HitKind : std::int32_t { None = -1, MapDamage = 0, CarDamage = 1, PropDamage = 2 };

    /// Finds the body volume, writes the car's id into it and registers the car's health, unless the car is a
    /// networked one still waiting for its owner's record.
    void InitCar(int viewID);
    /// Registers the car's health from its modified `CarHealth` (a bot's from its tier) once; nothing for a car
    /// already registered or without a body.
    void RegisterHealth();

    /// The car's modifiable stats: its match controller's, or a set of its own for a car outside a match.
    PlayerGameplayProperties& GetPlayerProperties() const;
    /// The damage bonus this car deals when it rams another: its `Damage`, truncated.
    int GetDamageSizeModification() const override;
    /// Its velocity of the previous step.
    engine::Vector3 GetVelocity() const override { return OwnVelocity(); }
    /// Zero once the car has no transform.
    engine::Vector3 GetPosition() const override;
    int CallerID() const override { return viewID; }

    /// The stat modifiers of a player's car, each named "UpgradeValue": the bought stages of `setup` against the
    /// car's upgrade lists in `info`. Health and performance are factors that reach 1 with every stage bought,
    /// armour and damage bonuses, the nitro a factor that grows with each stage bought.
    static void ApplyUpgradeStages(PlayerGameplayProperties& properties, const VehicleInfo& info,
                                   const CarGameplaySetup& setup);
    /// A bot's stat modifiers, each named "UpgradeValue", for the player's `league`: nothing below league 1, then
    /// stronger with each league.
    static void ApplyLeagueScaling(PlayerGameplayProperties& properties, int league);

    /// Hangs the worn hub on every wheel's tyre, in place of any hung before, placed and sized by the fitted wheel
    /// model (none: the defaults). Again when the owner's record of the car arrives.
    void FitHubs();
    /// Fits the wheels and the hub that the car's record names, when they are not those already fitted, as when
    /// another player's record arrives after his car was prepared with the template's wheels.
    void FitWornWheels();

    /// The record of the car's stages, wheels, hubs and modifiers: the one its owner sent; for this player's own car
    /// that came with none, as bought and worn in the garage. Empty outside a match.
    CarGameplaySetup WornSetup() const;
    /// Puts the car's stat modifiers on its match controller's properties: the upgrade stages of a player's car, the
    /// league scaling of a bot's, and the item modifiers of the car's record. Again when the owner's record of the
    /// car arrives, they replace the first.
    void ApplyStatModifiers();

    /// The hit size from a collision's relative speed (m/s): whole steps of its square root up to
    /// `maxExplosionSize`, plus a share of the car's `Damage`.
    int ExplosionSize(float relativeSpeed) const;
    /// The damage a car does to itself by hitting something at `speed` m/s: 2 to 12, less a tenth of the armour.
    int SelfDamageSize(float speed) const;
    /// The damage a ramming `dealer` does to this one: faster and more head-on rams do more, as the damage
    /// curve (0: moving straight away, 0.99: heading straight at it) weighs them, scaled by the dealer's damage
    /// against this car's armour.
    int RelativeDamageSize(const IPhysicalCarDamageDealer& dealer) const;
    /// What this car's ram of `victim` does for the local player: a head-on hit fast and hard enough is a mega slam
    /// (its cut-scene, a "MegaSlam" for this car, a hit of at least 10); any other ram buzzes the device. Returns
    /// the hit's size, unchanged for every other car.
    int RamFeedback(CarVoxelCollision& victim, const engine::Vector3& relativeVelocity, int size);
    /// Knocks `size` voxels' worth off this car's body around `position` (body voxel coordinates), credited to
    /// `dealer`; nothing for an invulnerable car or a size below 1.
    void ApplyDamageToCar(int dealer, const engine::Vector3& position, int size, const engine::Vector3& forceDir);
    /// Damage of `size`, less half the car's armour, at a world position, sent to every peer through the car's
    /// networked side (here alone for a car that takes part in no session), credited to `dealer` (-2 or -1:
    /// nobody); nothing for an invulnerable car.
    void ParseAndApplyDamageToCar(const engine::Vector3& worldPosition, int size, int dealer,
                                  const engine::Vector3& forceDir);
    /// The damage a collision does to this car, sent to every peer at the body's solid voxel nearest the first
    /// contact and credited to `dealer`: with `useRelativeForce` from how the dealer came at this car, else from
    /// this car's own speed. A ram by the local player's car gets its feedback first. Nothing for an invulnerable
    /// car.
    void ParseAndApplyDamageToCar(const engine::Collision& collision, bool useRelativeForce,
                                  IPhysicalCarDamageDealer& dealer, const engine::Vector3& forceDir);
    /// Cuts a box of `size` voxels, turned by `rotation` against the car, out of the body at the world `position`,
    /// credited to `dealer`, here and on the other peers; nothing for an invulnerable car.
    void ParseAndApplyBoxDamageToCar(const engine::Vector3& position, const engine::Vector3& size,
                                     const engine::Quaternion& rotation, int dealer);
    /// The receiving side of a box cut at `position` in the body's voxels: cuts it, counts the hit and tells the
    /// listeners; with `broadcast` the other peers cut it too. Nothing for an invulnerable car.
    void ApplyBoxDamageToCar(const engine::Vector3& position, const engine::Vector3& size,
                             const engine::Quaternion& rotation, int dealer, bool broadcast);
    /// A box cut out of the body, here or by another peer: counted in `hitsTaken` and told to the listeners.
    void CountBoxHit(const engine::Vector3& position, const engine::Vector3& size, const engine::Quaternion& rotation);
    void OnVehicleCollision(const engine::Collision* collision) { VehicleCollision.Raise(collision); }
    void OnBoxHitTaken(const engine::Vector3& position, const engine::Vector3& size,
                       const engine::Quaternion& rotation) {
        BoxHitTaken.Raise(position, size, rotation);
    }
    int HitsTaken() const { return hitsTaken; }
    /// For developers: an EMP of 10 s on this car, and the power-up named in `testPowerUp` applied to it.
    void TestEMP();
    void GrantTestPowerUp();
    /// True takes one more hold on the car's invulnerability, false gives one back; the car takes no damage while
    /// any hold is left.
    void SetInvulnerability(bool value);
    /// The wheel resting on flat ground test: a contact of a "WheelCollider" whose normal is within 5 degrees of
    /// straight up against the car's gravity does no damage. A zero normal or gravity counts as flat.
    static bool IsWheelOnFlatGround(const engine::Collision& collision, const engine::Vector3& gravity);
    /// m/s of its own motion.
    float Speed() const { return engine::Length(OwnVelocity()); }
    /// Its health fraction is at least 0.01, or it has no registered health.
    bool IsAlive() const;
    /// The local player's current car: the match's vehicle, else the car registered as the local car for damage.
    static engine::Ref<CarVoxelCollision> LocalPlayersCar();

    // Wheels: fitted when the car is prepared, detached and re-attached in play.

    /// Collects the wheels, their stand-in colliders and models, fits the wheel model `wheelData` (none keeps the
    /// template's), lifts the body by the height gained and makes each wheel's hidden loose copy.
    void PrepareWheels(const std::shared_ptr<WheelData>& wheelData);
    /// The wheel kind this car wears in the match: the level's "LevelWheels" when it names one, else for the local
    /// player's car the wheels it wears in the garage; null keeps the template's wheels.
    std::shared_ptr<WheelData> MatchWheelData() const;
    /// Switches the car's lights and this component on or off together, as the car is switched on or off.
    void SetActive(bool value);
    /// Adds the car's lights where the device's quality allows them for this kind of car.
    void InitCarLights();
    /// For each wheel, the nearest sibling "WheelCollider" of the first wheel's parent.
    void MapWheelColliders();
    void SwapWheels(const std::shared_ptr<WheelData>& wheelData);
    /// The worn wheel's bought heal and jump stages on the player's car.
    void ApplyWheelUpgrades(const WheelData& wheelData) const;
    /// The reset platform's size: 3.5 times the widest and longest wheel position, 5 high.
    void EstimatePlatformSize();
    /// Detaches a wheel (-1: a random one) and throws its loose copy; the wheel's index, or -1 when it was
    /// detached already.
    int PopAWheel(int index);
    /// Re-attaches a detached wheel and parks its loose copy; nothing for an attached wheel.
    void ResetWheel(int index);
    /// Every wheel off, and the health-driven parts shown as at full health and frozen: for a car taken out.
    void PopAllWheels();
    void ResetAllWheels();
    /// Shows or hides a detached wheel's loose copy.
    void SetWheelVisible(int index, bool visible);
    void SetAllWheelsVisible(bool visible);
    /// Destroys the loose copies of detached wheels.
    void ClearWheels();
    /// Over a few frames parks every loose copy out of the way, flicks it off and on again and then stops its body
    /// taking part in collisions.
    engine::Routine DelayedDisableWheels();
    int WheelCount() const { return static_cast<int>(wheels.size()); }
    /// Gives the body copies of its shared, brake, throttle and nitro materials, and animates the last two.
    void InitCarMaterials();
    bool WheelDetached(int index) const;

    engine::Ref<Volume> carBody;
    engine::Ref<CarLights> carLights;
    /// The car's rigid body, vehicle and match controller, found on its object when the car is made; a car that
    /// takes part in no match has no controller.
    engine::Ref<engine::Rigidbody> myRigid;
    engine::Ref<Vehicle> vehicle;
    engine::Ref<MultiplayerCarControllerVoxel> carController;
    int viewID = -1;
    bool invulnerable = false;
    /// Held by whatever makes the car invulnerable for a while; `invulnerable` follows it.
    Velmoran::Semaphore invulnerability;
    /// Shielded from outside forces: bumpers, lifts and pushers leave it be; their damage still counts.
    bool immunity = false;
    /// s of real time after a finished hit during which new collisions are not turned into damage.
    float collisionInterval = 0.05f;
    int maxExplosionSize = 7;
    /// s of real time of the last finished hit; the stabiliser of the stunt check reads and resets it.
    double lastCollisionTime = -1e9;
    float initBodyHeight = 0;
    /// 2 x (new wheel radius - template wheel radius) of the last fitted wheel, m.
    float bodyHeightDiff = 0;
    std::vector<engine::Ref<Wheel>> wheels;
    std::vector<engine::Ref<engine::Transform>> wheelColliders, wheelsTrans, wheelMeshTrans;
    std::vector<engine::Ref<engine::SceneObject>> poppedWheels;
    /// The hubs hung on the wheels, one a wheel, and the wheel model they were placed by.
    std::vector<engine::Ref<engine::SceneObject>> fittedHubs;
    std::shared_ptr<WheelResourceData> fittedWheelModel;
    /// The body's own copies of its materials; null where the body has no such material.
    std::shared_ptr<engine::Material> CarMaterial, BrakeMaterial, ThrottleMaterial, NitroMaterial;
    /// Keeps the nitro look alive.
    bool updateNitro = false;
    /// Size of the reset platform built under the car, m.
    engine::Vector3 platformSize{0};
    /// Raised when the car hits something or takes damage; the collision is null for damage from elsewhere.
    engine::Event<const engine::Collision*> VehicleCollision;
    /// A box cut out of the body: its centre in body voxels, its half sizes and its turn.
    engine::Event<const engine::Vector3&, const engine::Vector3&, const engine::Quaternion&> BoxHitTaken;
    /// The power-up that `GrantTestPowerUp` gives the car, as a pickup would; empty for none.
    std::string testPowerUp;
    /// Multiplier of the car's jump.
    float jumpStrength = 1;
    /// The car's own nitro and jump, which every car is given as it is set up.
    engine::Ref<BaseCarNitro> nitro;
    engine::Ref<BaseCarJump> jump;
    /// The number of the layer "Vehicle", which the cars' colliders are on; -1 until the first car is made.
    static inline int collisionLayer = -1;
    /// How much of a ram's speed becomes damage, by how head-on it is: the match rules' curve, shared by every car
    /// and taken by the first car set up in a match that has one.
    static inline engine::Curve damageDistribution;

    static void Describe(engine::TypeBuilder<CarVoxelCollision>& type);

    /// Collisions begin here: hits on bricks, joints and projectiles, and contacts of colliders that are not the
    /// car's body or damage proxies, are ignored.
    void OnCollisionEnter(const engine::Collision& collision) override;

protected:
    void OnCreate() override;
    void OnStart() override;
    /// The loose wheels are roots of their own: they go with the car.
    void OnDestroy() override;

private:
    void DestroyLooseWheels();
    /// Switches on the car's own parts that wait for its id and health: the drivetrain modifications.
    void InitCarParts();
    engine::Routine UpdateThrottleMaterial();
    engine::Routine UpdateNitroMaterial();
    /// The body turns metallic while the car is invulnerable, and back when it is not.
    void Invulnerability_Locked();
    void Invulnerability_Unlocked();
    /// "_Metallic" moves one unit a second towards `target`.
    engine::Routine AnimateInvulnevabilityMaterial(float target);
    void SetInvulnerabilityMaterialValue(float value);
    void KillAnimateInvulnerability();
    void OnCarHealthChange(int ownerID, float health);
    void ApplyCollision(const engine::Collision& collision);
    engine::Vector3 OwnVelocity() const;
    engine::Vector3 Gravity() const;

    bool initialised = false;
    /// The stats of a car that has no match controller to hold them.
    mutable std::shared_ptr<PlayerGameplayProperties> ownProperties;
    engine::Routine invulnerabilityAnimation;
    float invulnerabilityAnimValue = 0;
    /// Set when damage was taken while a collision is handled, which reports the collision itself.
    bool onVehicleCollisionCalled = false;
    int hitsTaken = 0;
    /// The parts that show by health, inactive ones included.
    std::vector<engine::Ref<SetActiveBasedOnCarHealth>> healthParts;
};

} // namespace holdvane
