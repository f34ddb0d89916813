#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"

#include <memory>
#include <string>

namespace engine {
class Rigidbody;
class SceneObject;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class CarVoxelCollision;

/// The configuration record of one power-up: its charges, their use and their refill.
class PowerUpData {
public:
    virtual ~PowerUpData() = default;

    /// Unique; also the key under which applications are counted.
    std::string id;
    /// Which behaviour runs it ("Jumping", "Nitro").
    std::string baseType;
    /// Charges when applied; -1 never runs out.
    float maxCharges = 0;
    /// Charges one use spends (per frame of use, for power-ups that are held).
    float useAmount = 1;
    float useCooldown = 0;       ///< s after a use before the next is taken
    float replenishRate = 0;     ///< charges per refill step
    float replenishInterval = 1; ///< s between refill steps
    float replenishDelay = 0;    ///< s before refilling starts

    static void Describe(engine::TypeBuilder<PowerUpData>& type);
};

/// The car's jump: how hard it throws the car off the ground.
class JumpPowerUpData : public PowerUpData {
public:
    float jumpStrength = 2; ///< times the global jump multiplier, m/s² for one physics step

    static void Describe(engine::TypeBuilder<JumpPowerUpData>& type);
};

/// The car's nitro: how hard and how long it pushes.
class DrivetrainPowerUpData : public PowerUpData {
public:
    float nitroAmount = 200;
    float nitroStrength = 20;
    /// The share of the push that the car's nitro upgrades do not change.
    float baseUpgradeValue = 0.5f;

    static void Describe(engine::TypeBuilder<DrivetrainPowerUpData>& type);
};

/// One application of a power-up to one car, sharing its record. The base keeps the charges: a use spends them,
/// a refill brings them back, and a cooldown blocks uses for a while. Behaviours add their effect. Its routines run
/// on the car, and end with the power-up or the car.
class PowerUp {
public:
    virtual ~PowerUp();

    /// Charges from the record; also runs for power-ups made in advance.
    virtual void Initialize();
    /// Binds the power-up to the car of `target`; false when it has none.
    virtual bool ApplyPowerUp(engine::SceneObject& target, int viewID);
    virtual void ClearPowerUp();
    /// The use starts; false when it was refused (no charges, paused, cooling down).
    virtual bool UsePowerUp();
    /// A held use ends.
    virtual void UsePowerUpStopped() {}
    /// Spends one use's charges and starts refilling.
    void UsePowerUpCharge();

    /// Applies or clears the power-up on the car. Online this also reaches the other peers.
    void BroadcastPowerUp(engine::SceneObject& target, bool apply, int viewID);
    /// Uses it unless it is cooling down or the car is dead.
    void BroadcastPowerUpUse();
    void BroadcastPowerUpUseStopped();

    /// Charges left over the record's maximum, 0..1; 1 for a power-up that never runs out.
    float GetFill() const;
    bool IsApplied() const { return static_cast<bool>(car); }

    std::shared_ptr<const PowerUpData> data;
    int viewID = -1;
    float amount = 0;
    bool limitless = false;
    bool isOnCooldown = false;

protected:
    void StartBaseReplenish();
    engine::Routine Replenish(float interval, float rate, float delay);
    engine::Routine Cooldown(float seconds);
    /// Runs `routine` on the car; stopped when the power-up is cleared or destroyed.
    engine::Routine Host(engine::Routine routine);

    engine::Ref<CarVoxelCollision> car;
    engine::Ref<engine::Rigidbody> rb;
    engine::Routine baseReplenish, myCooldown;
};

/// The car's own jump: each use throws the car away from the ground, against its gravity.
class JumpPowerUp : public PowerUp {
public:
    void Initialize() override;
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;
    bool UsePowerUp() override;

    /// The record's strength times the global jump multiplier.
    float jumpStrength = 0;
};

/// The car's own nitro: while held, the car is pushed forward every frame and charges drain; the push fades with
/// speed and steering turns the car a little.
class DrivetrainPowerUp : public PowerUp {
public:
    bool UsePowerUp() override;
    void UsePowerUpStopped() override;
    void ClearPowerUp() override;
    /// One frame of boost.
    void AddBoost();
    /// The strength of one frame of push at `speed` m/s, as an acceleration (m/s²).
    float PushStrength(float speed) const;

    /// m/s at which the push has faded to its floor of 5 percent.
    float maxSpeed = 130;
    bool pressed = false;
    /// Boosted frames since the last press, for the pedal's fire and for tests.
    int boostedFrames = 0;

private:
    engine::Routine NitroRoutine();

    engine::Routine nitroInstance;
    bool wasCleared = false;
};

} // namespace holdvane
