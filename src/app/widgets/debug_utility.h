#pragma once

#include "engine/canvas/rect.h"
#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"

#include <array>
#include <utility>

namespace holdvane {

/// Lines for looking at boxes and rectangles while the game runs, drawn for one frame.
class DebugUtility {
public:
    using Segment = std::pair<engine::Vector3, engine::Vector3>;

    /// The x-y rectangle of the box at its centre's depth, then one diagonal through the whole box.
    static std::array<Segment, 5> BoundsLines(const engine::Bounds& bounds);
    /// Its top, right, left and bottom edges at z = `depth`.
    static std::array<Segment, 4> RectLines(const engine::Rect& rect, float depth);

    static void DrawBounds(const engine::Bounds& bounds, const engine::Color& col);
    static void DrawRect(const engine::Rect& rect, const engine::Color& col, float depth);
};

} // namespace holdvane
