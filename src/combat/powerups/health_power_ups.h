#pragma once

#include "combat/powerups/power_up.h"
#include "engine/math/curve.h"

#include <array>
#include <string>

namespace holdvane {

class PlayerGameplayProperties;
class SceneObjectReference;

struct ShockwavePowerUpData : PowerUpData {
    std::string particle = "EMP"; ///< played at the user's car
    float distance = 30;          ///< m: the wave's radius
    float force = 50;             ///< m/s of velocity change at full strength
    /// Strength over the distance relative to the radius, 0 to 1; without keys the wave pushes nothing.
    engine::Curve curve;
    static void Describe(engine::TypeBuilder<ShockwavePowerUpData>& type);
};
struct DamagePowerUpData : PowerUpData {
    int damageDone = 2;  ///< tenths added to the car's damage
    int damageTaken = 0; ///< tenths added to the car's armour
    std::string carParticle = "CarAura";
    static void Describe(engine::TypeBuilder<DamagePowerUpData>& type);
};
struct HealPowerUpData : PowerUpData {
    int healAmount = 100; ///< voxels per heal
    int healTimes = 5;
    float healInterval = 1; ///< s
    static void Describe(engine::TypeBuilder<HealPowerUpData>& type);
};

/// Each use throws the nearby cars that this peer simulates up and away from the user's car, weaker with distance
/// and with each target's shockwave resistance.
class ShockwavePowerUp : public PowerUp {
public:
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;
    bool UsePowerUp() override;
    /// The wave itself; also what a bot triggers when a car comes within `Distance`.
    void UseShockwave();
    float Distance() const;
};

/// While held the car deals more collision damage and takes less, and glows with an aura around its body.
class DamagePowerUp : public PowerUp {
public:
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;
    void ClearPowerUp() override;

private:
    void SetupCarAuraParticles();
    void ClearCarAuraParticles();
    engine::Routine StoreParticles(std::array<engine::Ref<engine::SceneObject>, 2> copies, SceneObjectReference* from);

    std::string doneID, takenID;
    PlayerGameplayProperties* properties = nullptr;
    std::array<engine::Ref<engine::SceneObject>, 2> particles;
    SceneObjectReference* reference = nullptr;
};

/// Heals the car a number of times at a fixed interval; on every peer that applies it, each healing its own copy.
/// A clear cancels the heals still to come.
class HealPowerUp : public PowerUp {
public:
    ~HealPowerUp() override;
    void Initialize() override {}
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;
    void ClearPowerUp() override;

    /// Heals given since it was applied, for tests.
    int healsGiven = 0;

private:
    engine::Routine HealSequence(int id);

    engine::Routine instance;
};

} // namespace holdvane
