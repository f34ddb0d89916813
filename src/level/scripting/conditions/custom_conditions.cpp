/*
 * Implements the tests that a trigger consults before it acts, each answering through
 * CheckCondition, and registers their settings with the engine's type builder. Some tests only
 * read outside state, such as the world's offset or the device class, while the call limit and the
 * cooldown record their own passes and the random chance takes a draw. How often and in what order
 * a list is checked can therefore change later answers.
 */
#include "level/scripting/conditions/custom_conditions.h"

#include "foundation/timing/timing_update.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/performance/device_performance.h"
#include "progression/loot/custom_random.h"
#include "voxel/moving_volume.h"

namespace holdvane {

bool RandomChanceCondition::CheckCondition() {
    // Each check takes a fresh draw, so asking twice can give two answers. With spawnChance 0.25,
    // a draw of 0.25 still passes and 0.26 does not.
    return CustomRandom::GameplayFloat() <= spawnChance;
}

bool RangeCondition::Holds(std::int32_t offset) const {
    switch (conditionType) {
    case ComparissonType::Equal: return offset == value;
    case ComparissonType::OtherThan: return offset != value;
    case ComparissonType::Greater: return offset > value;
    case ComparissonType::GreaterEqual: return offset >= value;
    case ComparissonType::Lesser: return offset < value;
    case ComparissonType::LesserEqual: return offset <= value;
    // Testing the low bit also works for negative offsets: -3 & 1 is 1, whereas -3 % 2 would be
    // -1.
    case ComparissonType::IsEven: return (offset & 1) == 0;
    case ComparissonType::IsOdd: return (offset & 1) != 0;
    // A value of 0 is handled apart because a remainder by zero is undefined. With a value of 4,
    // offsets -8, 0 and 12 pass, while 6 leaves 2 and fails.
    case ComparissonType::Interval: return value == 0 ? offset == 0 : offset % value == 0;
    }
    // Reached only by a number outside the enum; such a test fails.
    return false;
}

bool WorldSectorCondition::CheckCondition() {
    if (!rangeConditions)
        return true;
    // The first failing test ends the walk, and an empty list passes just like an absent one.
    for (const RangeCondition& range : *rangeConditions) {
        switch (range.axis) {
        case WorldAxis::xAxis: worldValue = MovingVolume::XWorldMod; break;
        case WorldAxis::yAxis: worldValue = MovingVolume::YWorldMod; break;
        case WorldAxis::zAxis: worldValue = MovingVolume::ZWorldMod; break;
        }
        if (!range.Holds(worldValue))
            return false;
    }
    return true;
}

bool DevicePerformanceCondition::CheckCondition() {
    if (!DevicePerformance::IsInitialized())
        return true;
    return DevicePerformance::Instance().PerformanceClass() >= performance;
}

bool CallLimitCondition::CheckCondition() {
    // Only passing checks are counted: with limit 2 the answers are true, true, false, false. A
    // limit of 0 or less never passes.
    if (cnt >= limit)
        return false;
    ++cnt;
    return true;
}

bool CallCooldownCondition::CheckCondition() {
    const float now = Velmoran::TimingUpdate::Now();
    // The comparison is strict: after a pass at 50 with a cooldown of 10, a check at 60 fails and
    // one at 60.5 passes. The very low initial callTime lets the first check through: at time 0
    // with the default cooldown, 0 is above -99990.
    if (now <= callTime + cooldownTime)
        return false;
    // Refused checks leave callTime alone, so asking often does not lengthen the wait.
    callTime = now;
    return true;
}

bool CollectionCondition::CheckCondition() {
    if (!compareData)
        return true;
    const int car = MultiplayerInitVoxel::GetLocalCarViewID();
    for (const CollectionComparerData& entry : *compareData)
        if (!entry.Compare(car))
            return false;
    return true;
}

void Describe(engine::TypeBuilder<WorldAxis>& type) {
    type.Name("Holdvane.WorldAxis");
    type.Value("xAxis", WorldAxis::xAxis).Value("yAxis", WorldAxis::yAxis).Value("zAxis", WorldAxis::zAxis);
}

void Describe(engine::TypeBuilder<ComparissonType>& type) {
    type.Name("Holdvane.ComparissonType");
    type.Value("Equal", ComparissonType::Equal)
        .Value("OtherThan", ComparissonType::OtherThan)
        .Value("Greater", ComparissonType::Greater)
        .Value("GreaterEqual", ComparissonType::GreaterEqual)
        .Value("Lesser", ComparissonType::Lesser)
        .Value("LesserEqual", ComparissonType::LesserEqual)
        .Value("IsEven", ComparissonType::IsEven)
        .Value("IsOdd", ComparissonType::IsOdd)
        .Value("Interval", ComparissonType::Interval);
}

void RandomChanceCondition::Describe(engine::TypeBuilder<RandomChanceCondition>& type) {
    type.Name("Holdvane.RandomChanceCondition");
    type.Base<CustomCondition>();
    type.Field("spawnChance", &RandomChanceCondition::spawnChance);
}

// There is no Base line because a range is a plain value in a WorldSectorCondition's list, not a
// condition of its own.
void RangeCondition::Describe(engine::TypeBuilder<RangeCondition>& type) {
    type.Name("Holdvane.RangeCondition");
    type.Field("axis", &RangeCondition::axis);
    type.Field("conditionType", &RangeCondition::conditionType);
    type.Field("value", &RangeCondition::value);
}

void WorldSectorCondition::Describe(engine::TypeBuilder<WorldSectorCondition>& type) {
    type.Name("Holdvane.WorldSectorCondition");
    type.Base<CustomCondition>();
    type.Field("rangeConditions", &WorldSectorCondition::rangeConditions);
}

void DevicePerformanceCondition::Describe(engine::TypeBuilder<DevicePerformanceCondition>& type) {
    type.Name("Holdvane.DevicePerformanceCondition");
    type.Base<CustomCondition>();
    type.Field("performance", &DevicePerformanceCondition::performance);
}

// Only limit is registered; cnt is running state, not a setting.
void CallLimitCondition::Describe(engine::TypeBuilder<CallLimitCondition>& type) {
    type.Name("Holdvane.CallLimitCondition");
    type.Base<CustomCondition>();
    type.Field("limit", &CallLimitCondition::limit);
}

void CallCooldownCondition::Describe(engine::TypeBuilder<CallCooldownCondition>& type) {
    type.Name("Holdvane.CallCooldownCondition");
    type.Base<CustomCondition>();
    type.Field("cooldownTime", &CallCooldownCondition::cooldownTime);
}

void CollectionCondition::Describe(engine::TypeBuilder<CollectionCondition>& type) {
    type.Name("Holdvane.CollectionCondition");
    type.Base<CustomCondition>();
    type.Field("compareData", &CollectionCondition::compareData);
}

} // namespace holdvane
