#pragma once

#include "engine/scene/component.h"

#include <cstdint>

namespace holdvane::VoxelLevel {

/// A marker on one of the world map's two paths, for the map car or for its camera.
class WorldAnchor : public engine::Component {
public:
    enum class Type : std::int32_t { Car = 0, Camera = 1, Type3 = 2, Type4 = 3, Type5 = 4, Type6 = 5 };

    int index = 0; ///< position along its path
    Type type = Type::Car;

    static void Describe(engine::TypeBuilder<WorldAnchor>& type);
};

void Describe(engine::TypeBuilder<WorldAnchor::Type>& type);

} // namespace holdvane::VoxelLevel
