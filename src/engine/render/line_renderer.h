#pragma once

#include "engine/math/color.h"
#include "engine/render/renderer.h"

#include <vector>

namespace engine {

class Mesh;

/// A strip through a list of points, facing the camera: aiming lines, ropes, lasers.
class LineRenderer : public Renderer {
public:
    std::span<const Vector3> Positions() const { return positions; }
    void SetPositions(std::span<const Vector3> points) { positions.assign(points.begin(), points.end()); }
    void SetPosition(int index, const Vector3& position);
    int PositionCount() const { return static_cast<int>(positions.size()); }
    /// New points are at the origin.
    void SetPositionCount(int count);

    Vector3 WorldBoundsCenter() const override;
    Vector3 WorldBoundsExtents() const override;

    bool useWorldSpace = true; ///< Otherwise points are in the object's space.
    bool loop = false;         ///< Joins the last point to the first.
    float startWidth = 0.1f;   ///< m
    float endWidth = 0.1f;     ///< m
    Color startColor = Color::white;
    Color endColor = Color::white;

    static void Describe(TypeBuilder<LineRenderer>& type);

private:
    void Gather(detail::DrawList& list, const detail::View& view) override;
    std::shared_ptr<Mesh> strip; ///< Rebuilt for each camera that sees it.
    std::vector<Vector3> positions;
};

} // namespace engine
