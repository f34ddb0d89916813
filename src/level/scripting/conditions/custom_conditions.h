#pragma once

#include "foundation/util/object_reference.h"
#include "level/scripting/custom_element.h"
#include "match/rules/collection_callback.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace holdvane {

/// Passes when a draw from the match's gameplay stream is at most `spawnChance`.
class RandomChanceCondition : public CustomCondition {
public:
    bool CheckCondition() override;

    float spawnChance = 1;

    static void Describe(engine::TypeBuilder<RandomChanceCondition>& type);
};

enum class WorldAxis : std::int32_t { xAxis = 0, yAxis = 1, zAxis = 2 };
enum class ComparissonType : std::int32_t {
    Equal = 0,
    OtherThan = 1,
    Greater = 2,
    GreaterEqual = 3,
    Lesser = 4,
    LesserEqual = 5,
    IsEven = 6,
    IsOdd = 7,
    Interval = 8,
};

/// One test of the moving world's offset along an axis.
struct RangeCondition {
    WorldAxis axis = WorldAxis::xAxis;
    ComparissonType conditionType = ComparissonType::Equal;
    std::int32_t value = 0;

    /// Whether `offset` passes. Interval: a whole multiple of `value`, and only 0 for a `value` of 0.
    bool Holds(std::int32_t offset) const;

    static void Describe(engine::TypeBuilder<RangeCondition>& type);
};

/// Passes when the moving voxel world's offset passes every range test, in order.
class WorldSectorCondition : public CustomCondition {
public:
    bool CheckCondition() override;

    std::optional<std::vector<RangeCondition>> rangeConditions;

    static void Describe(engine::TypeBuilder<WorldSectorCondition>& type);

private:
    /// Kept for an axis that is none of the three.
    std::int32_t worldValue = 0;
};

/// Passes on devices of at least this class, and wherever the device was never classified.
class DevicePerformanceCondition : public CustomCondition {
public:
    bool CheckCondition() override;

    DevicePerformanceClass performance = DevicePerformanceClass::Slow;

    static void Describe(engine::TypeBuilder<DevicePerformanceCondition>& type);
};

/// Passes `limit` times per level load.
class CallLimitCondition : public CustomCondition {
public:
    bool CheckCondition() override;
    int Count() const { return cnt; }

    std::int32_t limit = 1;

    static void Describe(engine::TypeBuilder<CallLimitCondition>& type);

private:
    std::int32_t cnt = 0;
};

/// Passes when more than `cooldownTime` seconds of game time have gone since it last passed.
class CallCooldownCondition : public CustomCondition {
public:
    bool CheckCondition() override;

    float cooldownTime = 10; ///< s

    static void Describe(engine::TypeBuilder<CallCooldownCondition>& type);

private:
    float callTime = -100000;
};

/// Passes when the local player's car's counts pass every comparison, in order.
class CollectionCondition : public CustomCondition {
public:
    bool CheckCondition() override;

    std::optional<std::vector<CollectionComparerData>> compareData;

    static void Describe(engine::TypeBuilder<CollectionCondition>& type);
};

void Describe(engine::TypeBuilder<WorldAxis>& type);
void Describe(engine::TypeBuilder<ComparissonType>& type);

} // namespace holdvane
