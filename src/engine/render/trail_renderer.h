#pragma once

#include "engine/math/color.h"
#include "engine/render/renderer.h"

#include <deque>

namespace engine {

class Mesh;

/// A ribbon left behind its object as it moves, facing the camera, that fades over `time`: skid marks in the air,
/// rocket smoke, the glow behind a fast car.
class TrailRenderer : public Renderer {
public:
    /// Forgets every point, so that a teleported object leaves no streak.
    void Clear() { points.clear(); }
    int PointCount() const { return static_cast<int>(points.size()); }
    Vector3 PointPosition(int index) const { return points.at(static_cast<std::size_t>(index)).position; }

    Vector3 WorldBoundsCenter() const override;
    Vector3 WorldBoundsExtents() const override;

    float time = 1;       ///< s a point lives.
    float startWidth = 1; ///< m at the object.
    float endWidth = 0;   ///< m at the oldest point.
    Color startColor = Color::white;
    Color endColor = Color::white.WithAlpha(0);
    float minVertexDistance = 0.1f; ///< m the object moves before a new point.
    /// While false, no points are added and the old ones fade away.
    bool emitting = true;

    static void Describe(TypeBuilder<TrailRenderer>& type);

private:
    void Gather(detail::DrawList& list, const detail::View& view) override;
    std::shared_ptr<Mesh> strip; ///< Rebuilt for each camera that sees it.
    friend class RenderSystem;

    struct Point {
        Vector3 position;
        float born = 0; ///< s of game time.
    };
    void Update(float now);

    std::deque<Point> points;
};

} // namespace engine
