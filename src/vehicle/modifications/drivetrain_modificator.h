#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <vector>

namespace engine {
class Rigidbody;
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class Drivetrain;
class MultiplayerCarControllerVoxel;
class PlayerEntity;
class Wheel;

/// The car stats that modifications act on; the value is the index into `DrivetrainModificator::modifications`.
enum class DrivetrainModifications : std::int32_t {
    SuspensionRate = 0,
    BumpRate = 1,
    ReboundRate = 2,
    FwdGripFactor = 3,
    SideGripFactor = 4,
    MaxPower = 5,
    MaxTorque = 6,
    ShiftTime = 7,
    MaxRPM = 8,
    ShiftUpRPM = 9,
};

enum class ModificationsType : std::int32_t { Additive = 0, Multiplicative = 1, HealthBased = 2 };

/// The modifications of one stat. Only the share `modificationRange` of the base value is modified; the rest stays.
struct DrivetrainModification {
    /// r x base, plus every additive value, times every multiplicative value, times the health factor; plus the
    /// fixed share (1 - r) x base. With `clampNegative` never below 0.
    float GetUpdatedValue(float initValue);

    DrivetrainModifications modificationType = DrivetrainModifications::SuspensionRate;
    std::vector<float> additiveMods;
    std::vector<float> multiplicativeMods;
    float healthBasedMod = 1;
    bool clampNegative = false;
    float modificationRange = 1;
    /// The fixed share of the last evaluation.
    float baseVal = 0;
};

/// Makes a damaged car drive worse, and lets upgrades and power-ups change its handling: it recomputes suspension
/// rates and engine stats from the values the car started with, its upgrade factor, its health and stacked
/// modifications, and writes them into the wheels and the drivetrain. The car's collision set-up enables it once
/// `UpgradeModification` is in place; it then follows the car's health.
class DrivetrainModificator : public engine::Component {
public:
    static constexpr int modsCnt = 10;

    /// Reads the car's parts and base stats and applies the upgrade factor, once the car's own start-up has set
    /// its wheels and engine.
    void InitModificator();
    void AddModification(DrivetrainModifications dtType, ModificationsType modType, float value);
    /// Takes one occurrence of `value` off the additive list (`Additive`) or else the multiplicative one.
    void RemoveModifiation(DrivetrainModifications dtType, ModificationsType modType, float value);
    void AddModificationToAll(ModificationsType modType, float value);
    void RemoveModificationFromAll(ModificationsType modType, float value);
    void UpdateHealthOnAllMods(float value);
    void UpdateStat(DrivetrainModifications dtType);
    void UpdateAllStats();
    void GetBaseStats();
    bool Initialized() const { return !modifications.empty(); }

    /// Authoring: one range of 1 and one clamp flag off per stat.
    void CreateCustomRanges();
    /// Authoring: trims or pads both lists to one entry per stat.
    void RefreshCustomRanges();
    /// Authoring: drops the lists; in play every stat goes back to range 1 without clamping first.
    void RemoveCustomRanges();

    std::vector<DrivetrainModification> modifications;
    /// Per stat, authored on the car: the modified share of the stat, and whether it may not go below 0.
    std::vector<float> customModRanges;
    std::vector<bool> customClampNegative;
    /// The car's upgrade factor: 0.85 for a bot, else 1 - 2 x (1 - its performance upgrade).
    float UpgradeModification = 1;

    // The base stats, read once: rates of the first wheel (N/m, N s/m) and engine values.
    float suspensionRate = 0, bumpRate = 0, reboundRate = 0;
    float maxPower = 0, maxTorque = 0, shiftTime = 0, maxRPM = 0, shiftUpRPM = 0;
    int viewID = -1;

    static void Describe(engine::TypeBuilder<DrivetrainModificator>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Routine StartWhenCarIsSetUp();
    void OnCarHealthChange(int ownerID, float health);
    float Base(DrivetrainModifications stat) const;
    void Write(DrivetrainModifications stat, float value);

    std::vector<engine::Ref<Wheel>> wheels;
    engine::Ref<Drivetrain> drivetrain;
    engine::Ref<engine::Rigidbody> rigidbody;
    /// The latest health fraction; one that arrives before the base stats are read is applied with them.
    float pendingHealth = 1;
    bool subscribed = false;
};

/// Fits the box collider of its object around the car body, so that the body's hits reach the car as one box.
class EncapsulateVoxelCar : public engine::Component {
public:
    void EncapsulateCar();

    static void Describe(engine::TypeBuilder<EncapsulateVoxelCar>& type);
};

/// Keeps the depth of field of its camera's post-processing focused on the local player's car.
class DoFVehicleLoaded : public engine::Component {
public:
    /// From now on every depth-of-field effect of the object focuses at `target`'s distance.
    void AssignTarget(engine::Ref<engine::Transform> target);

    static void Describe(engine::TypeBuilder<DoFVehicleLoaded>& type);

protected:
    void OnStart() override;
    void OnLateFrame() override;
    void OnDestroy() override;

private:
    /// A participant was handed a car; the local player's current one takes the focus.
    void OnNewCarAssigned(PlayerEntity& entity, engine::Ref<MultiplayerCarControllerVoxel> oldCar,
                          engine::Ref<MultiplayerCarControllerVoxel> newCar);

    engine::Ref<engine::Transform> focus;
    bool subscribed = false;
};

/// Marks where a car template keeps the anchors of its modifications.
class ModificationAnchors : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ModificationAnchors>& type);
};

void Describe(engine::TypeBuilder<DrivetrainModifications>& type);
void Describe(engine::TypeBuilder<ModificationsType>& type);

} // namespace holdvane
