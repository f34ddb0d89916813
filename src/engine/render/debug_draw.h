#pragma once

#include "engine/math/color.h"
#include "engine/math/vector.h"

namespace engine {

/// Lines for finding faults, drawn over the world by every camera with depth testing. They cost nothing without video.
class DebugDraw {
public:
    /// For `duration` seconds of game time; 0 for this frame only.
    static void Line(const Vector3& from, const Vector3& to, const Color& color = Color::white, float duration = 0);
    static void Ray(const Vector3& origin, const Vector3& direction, const Color& color = Color::white,
                    float duration = 0);
    /// The edges of a box of that centre and half size.
    static void Box(const Vector3& center, const Vector3& extents, const Color& color = Color::white,
                    float duration = 0);
    /// Three circles.
    static void Sphere(const Vector3& center, float radius, const Color& color = Color::white, float duration = 0);
    static int LineCount();
};

} // namespace engine
