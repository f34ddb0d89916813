#pragma once

#include "engine/math/vector.h"
#include "voxel/objects/destruction/map_damage_report_operation.h"
#include "voxel/scheduling/operation.h"

#include <cstdint>
#include <memory>

namespace holdvane {

class CarDamageState;

// Car damage is worked out on the voxel workers; what it means for the match (scores, death, health shown) is
// settled on the main thread by these reports. Each runs once, on the queue its queuer names.

/// Voxels knocked off a car body (the target). `callerID` is the dealer, -1 when unknown. Main thread.
class CarDamageReportOperation : public VolumeOperation {
public:
    void Perform() override;
    const char* TypeName() const override { return "CarDamageReportOperation"; }

    std::int32_t damageValue = 0; ///< voxels destroyed
    engine::Vector3 position;     ///< hit centre, voxel units of the body
    float currentHP = 0;          ///< the car's health fraction after the hit, at least 0
};

/// Puts a car body's most recently destroyed voxels back, on the body's voxel worker, and reports what it restored.
class HealCarOperation : public VolumeOperation {
public:
    void Perform() override;
    const char* TypeName() const override { return "HealCarOperation"; }

    std::int32_t healAmount = 0; ///< voxels to restore at most
    bool awardHealingReceived = false;
    bool localPlayer = false; ///< the local player's car: its chunks are remeshed first
};

/// The healing of a car, counted and shown on the main thread.
class CarHealingReportOperation : public VolumeOperation {
public:
    void Perform() override;
    const char* TypeName() const override { return "CarHealingReportOperation"; }

    std::int32_t viewID = -1;
    std::shared_ptr<CarDamageState> carState;
    std::int32_t healingAmount = 0;
    bool awardHealingReceived = false;

private:
    /// The floating text and sound for the local car, and the sparkles on the healed car.
    void ShowHealing() const;
};

} // namespace holdvane
