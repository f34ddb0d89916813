#pragma once

#include "engine/math/vector.h"

namespace engine {

/// A half-line: `origin` plus any positive multiple of `direction`. The constructor makes the direction unit
/// length, or zero when it was given none.
struct Ray {
    Vector3 origin;
    Vector3 direction{0, 0, 1};

    Ray() = default;
    Ray(const Vector3& origin, const Vector3& direction) : origin(origin), direction(Normalized(direction)) {}

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

} // namespace engine
