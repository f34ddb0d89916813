#pragma once

#include "level/scripting/custom_point.h"

#include <optional>
#include <string>
#include <vector>

namespace holdvane {

/// Poses authored by hand, in the owning object's space.
struct CustomSpawnPatternData {
    std::optional<std::vector<CustomPoint>> points;

    static void Describe(engine::TypeBuilder<CustomSpawnPatternData>& type);
};

/// An authored point that a pointer aims at: its id, and the distance at which reaching it removes the pointer
/// (below 0: never).
struct CustomPointID {
    Velmoran::Float3 position;
    Velmoran::Float3 rotation; ///< degrees
    std::string ID;
    float autoRemove = -1; ///< m

    static void Describe(engine::TypeBuilder<CustomPointID>& type);
};

struct CustomSPawnPatternDataID {
    std::optional<std::vector<CustomPointID>> points;

    static void Describe(engine::TypeBuilder<CustomSPawnPatternDataID>& type);
};

} // namespace holdvane
