#pragma once

#include "engine/reflect/type_builder.h"
#include "level/scripting/custom_point.h"

#include <optional>
#include <string>
#include <vector>

namespace holdvane {

/// The record of one kind of spawn pattern: where that kind puts its points. Each kind derives from it.
struct SpawnPatternData {
    SpawnPatternData() = default;
    SpawnPatternData(const SpawnPatternData&) = default;
    SpawnPatternData& operator=(const SpawnPatternData&) = default;
    virtual ~SpawnPatternData() = default;

    static void Describe(engine::TypeBuilder<SpawnPatternData>& type);
};

/// Poses authored by hand, in the owning object's space.
struct CustomSpawnPatternData : SpawnPatternData {
    std::optional<std::vector<CustomPoint>> points;

    static void Describe(engine::TypeBuilder<CustomSpawnPatternData>& type);
};

/// An authored point that a pointer aims at: its id, and the distance at which reaching it removes the pointer
/// (below 0: never).
struct CustomPointID : CustomPoint {
    std::string ID;
    float autoRemove = -1; ///< m

    static void Describe(engine::TypeBuilder<CustomPointID>& type);
};

struct CustomSPawnPatternDataID {
    std::optional<std::vector<CustomPointID>> points;

    static void Describe(engine::TypeBuilder<CustomSPawnPatternDataID>& type);
};

} // namespace holdvane
