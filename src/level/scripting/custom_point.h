#pragma once

#include "foundation/util/vector_records.h"

namespace holdvane {

/// A local pose that level data stores: a position and Euler angles in degrees.
struct CustomPoint {
    Velmoran::Float3 position;
    Velmoran::Float3 rotation; ///< degrees

    static void Describe(engine::TypeBuilder<CustomPoint>& type);
};

/// A point that also keeps a scale for the authors; placing reads only its position and rotation.
struct CustomPointWithScale : CustomPoint {
    Velmoran::Float3 scale;

    static void Describe(engine::TypeBuilder<CustomPointWithScale>& type);
};

} // namespace holdvane
