#pragma once

#include "combat/powerups/power_up.h"

#include <string>

namespace holdvane {

// Small power-ups: each does one thing to the car, the match or the physics world when applied, and undoes exactly
// what it did when cleared. Those that act at once either clear themselves in the same call or never apply.

struct CollectionPowerUpData : PowerUpData {
    std::string collectionType = "Coins";
    int collectionAmount = 1000;
    static void Describe(engine::TypeBuilder<CollectionPowerUpData>& type);
};
struct ExtraLifePowerUpData : PowerUpData {
    static void Describe(engine::TypeBuilder<ExtraLifePowerUpData>& type);
};
struct TimeBonusPowerUpData : PowerUpData {
    float timeBonus = 10; ///< s taken off the match's penalty time
    static void Describe(engine::TypeBuilder<TimeBonusPowerUpData>& type);
};
struct ReplenishPowerUpData : PowerUpData {
    /// True refills whatever the car holds in the group of `powerUpID`; false only a group opened by that id.
    bool targetType = false;
    std::string powerUpID;
    float _replenishAmount = 0.5f; ///< charges
    static void Describe(engine::TypeBuilder<ReplenishPowerUpData>& type);
};
struct GravityPowerUpData : PowerUpData {
    engine::Vector3 targetGravity{0, -5, 0}; ///< m/s²
    static void Describe(engine::TypeBuilder<GravityPowerUpData>& type);
};
struct InverseSteeringPowerUpData : PowerUpData {
    static void Describe(engine::TypeBuilder<InverseSteeringPowerUpData>& type);
};
struct LoseWheelPowerUpData : PowerUpData {
    static void Describe(engine::TypeBuilder<LoseWheelPowerUpData>& type);
};
struct InvulnerabilityPowerUpData : PowerUpData {
    static void Describe(engine::TypeBuilder<InvulnerabilityPowerUpData>& type);
};
struct ForceImmunityPowerUpData : PowerUpData {
    static void Describe(engine::TypeBuilder<ForceImmunityPowerUpData>& type);
};
struct LifeStealPowerUpData : PowerUpData {
    int lifeStealValue = 65; ///< percent of damage dealt
    static void Describe(engine::TypeBuilder<LifeStealPowerUpData>& type);
};

/// Adds its amount to one of the car's collections, then ends.
class CollectionPowerUp : public PowerUp {
public:
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;
};

/// One more life for the car's participant, then ends.
class ExtraLifePowerUp : public PowerUp {
public:
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;
};

/// Takes time off the match's penalty time. Not registered with the HUD and never times out: it stays held in its
/// group until displaced or cleared.
class TimeBonusPowerUp : public PowerUp {
public:
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;
};

/// Refills the charges of a power-up the car holds. Like the time bonus, it stays held but does nothing more.
class ReplenishPowerUp : public PowerUp {
public:
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;
};

/// Changes the physics world's gravity while it is held; its end always brings back the game's normal gravity,
/// whatever was in force when it came.
class GravityPowerUp : public PowerUp {
public:
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;
    void ClearPowerUp() override;

    engine::Vector3 defaultGravity{0, -20, 0};
};

/// Steering works the other way round while it is held.
class InverseSteeringPowerUp : public PowerUp {
public:
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;
    void ClearPowerUp() override;

private:
    bool inverted = false;
};

/// A wheel comes off, and goes back on when it is cleared. When the picked wheel was off already nothing applies.
class LoseWheelPowerUp : public PowerUp {
public:
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;
    void ClearPowerUp() override;

    int wheelIndex = -1;
};

/// The car takes no damage while it is held. Holds count, so overlapping ones keep the car safe until the last
/// is cleared.
class InvulnerabilityPowerUp : public PowerUp {
public:
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;
    void ClearPowerUp() override;

private:
    bool held = false;
};

/// Bombs, bumpers and pushers do not move the car while it is held.
class OutsideForceImmunityPowerUp : public PowerUp {
public:
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;
    void ClearPowerUp() override;

private:
    bool immune = false;
};

/// The car heals by a share of the damage it deals while it is held. Each application adds a modifier of its own.
class LifeStealPowerUp : public PowerUp {
public:
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;
    void ClearPowerUp() override;

private:
    std::string modifierID;
};

} // namespace holdvane
