#pragma once

// The six planes of a camera's view, as culling tests boxes against them.

#include "engine/math/vector.h"

#include <array>

namespace engine::detail {

/// Each plane is (normal, distance), with the inside where n . p + d >= 0.
using Frustum = std::array<Vector4, 6>;

inline Frustum PlanesOf(const Matrix4& viewProjection) {
    const auto row = [&](int i) {
        return Vector4(viewProjection[0][i], viewProjection[1][i], viewProjection[2][i], viewProjection[3][i]);
    };
    const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    return {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
}

/// Whether any part of the box (world centre and half size) may lie inside: a box across a corner of the view can
/// pass without touching it, as culling accepts.
inline bool Inside(const Frustum& planes, const Vector3& center, const Vector3& extents) {
    for (const Vector4& plane : planes) {
        const Vector3 normal(plane);
        if (Dot(normal, center) + Dot(glm::abs(normal), extents) + plane.w < 0)
            return false;
    }
    return true;
}

} // namespace engine::detail
