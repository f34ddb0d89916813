/*
 * Turns boxes and rectangles into line segments and passes them to the engine's debug drawing. The
 * functions that build the segments draw nothing and keep no state, so their result can be used
 * without drawing; the drawing functions only loop over it with one colour.
 */
#include "app/widgets/debug_utility.h"

#include "engine/render/debug_draw.h"

namespace holdvane {

std::array<DebugUtility::Segment, 5> DebugUtility::BoundsLines(const engine::Bounds& bounds) {
    // Extents are half sizes. A box at the origin with extents (1, 2, 3) gives corners at x = ±1,
    // y = ±2, z = 0 and a diagonal from (-1, -2, -3) to (1, 2, 3), the only segment that shows its
    // depth.
    const engine::Vector3 c = bounds.center;
    const engine::Vector3 e = bounds.extents;
    const engine::Vector3 topRight(c.x + e.x, c.y + e.y, c.z);
    const engine::Vector3 topLeft(c.x - e.x, c.y + e.y, c.z);
    const engine::Vector3 bottomRight(c.x + e.x, c.y - e.y, c.z);
    const engine::Vector3 bottomLeft(c.x - e.x, c.y - e.y, c.z);
    return {{{topRight, topLeft},
             {topRight, bottomRight},
             {topLeft, bottomLeft},
             {bottomLeft, bottomRight},
             {c - e, c + e}}};
}

std::array<DebugUtility::Segment, 4> DebugUtility::RectLines(const engine::Rect& rect, float depth) {
    const engine::Vector2 low = rect.Min();
    const engine::Vector2 high = rect.Max();
    const engine::Vector3 topLeft(low.x, high.y, depth);
    const engine::Vector3 topRight(high.x, high.y, depth);
    const engine::Vector3 bottomLeft(low.x, low.y, depth);
    const engine::Vector3 bottomRight(high.x, low.y, depth);
    return {{{topLeft, topRight}, {topRight, bottomRight}, {topLeft, bottomLeft}, {bottomLeft, bottomRight}}};
}

void DebugUtility::DrawBounds(const engine::Bounds& bounds, const engine::Color& col) {
    for (const auto& [from, to] : BoundsLines(bounds))
        engine::DebugDraw::Line(from, to, col);
}

void DebugUtility::DrawRect(const engine::Rect& rect, const engine::Color& col, float depth) {
    for (const auto& [from, to] : RectLines(rect, depth))
        engine::DebugDraw::Line(from, to, col);
}

} // namespace holdvane
