#pragma once

// Camera-facing ribbons through a list of points, for trails and lines.

#include "engine/math/color.h"
#include "engine/math/vector.h"

#include <memory>
#include <span>

namespace engine {
class Mesh;
class Renderer;
} // namespace engine

namespace engine::detail {

struct StripPoint {
    Vector3 position;
    float width = 1;
    Color color;
};

/// Fills `mesh` (made when null) with a ribbon through the points, widened across the view from `eye`.
void BuildStrip(std::shared_ptr<Mesh>& mesh, std::span<const StripPoint> points, const Vector3& eye, bool loop);

struct DrawItem;
/// The see-through draw of a renderer's strip: its material and properties, unlit by shadows.
DrawItem StripDrawItem(const Renderer& renderer, Mesh& strip);

} // namespace engine::detail
