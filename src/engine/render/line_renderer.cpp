/*
 * Turns a list of points into a camera-facing strip and reports the box around it. The bounds and
 * the gathering read the points through one helper, so both agree on which space they are in. The
 * strip's mesh is filled anew at each gathering, because its shape depends on the view's position.
 */
#include "engine/render/line_renderer.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/internal/draw_list.h"
#include "engine/render/internal/strip.h"
#include "engine/render/mesh.h"
#include "engine/scene/transform.h"

namespace engine {

void LineRenderer::SetPosition(int index, const Vector3& position) {
    // An index outside the list is ignored; the list does not grow here.
    if (index >= 0 && index < PositionCount())
        positions[static_cast<std::size_t>(index)] = position;
}

void LineRenderer::SetPositionCount(int count) {
    // A negative count empties the list; a smaller one drops points from the end and leaves the
    // others as they were.
    positions.resize(static_cast<std::size_t>(std::max(count, 0)), Vector3(0));
}

namespace {

// Visits in list order, which `Gather` relies on to work out how far along the line each point is.
template <class Visit>
void ForWorldPoints(const LineRenderer& line, std::span<const Vector3> positions, Visit visit) {
    const Matrix4& toWorld = line.GetTransform().LocalToWorld();
    for (const Vector3& position : positions)
        visit(line.useWorldSpace ? position : MultiplyPoint(toWorld, position));
}

} // namespace

Vector3 LineRenderer::WorldBoundsCenter() const {
    if (positions.empty())
        return GetTransform().Position();
    // The corners start inside out so that the first point sets both; with no points they would
    // stay so, hence the early return.
    Vector3 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
    ForWorldPoints(*this, positions, [&](const Vector3& point) {
        low = glm::min(low, point);
        high = glm::max(high, point);
    });
    return (low + high) * 0.5f;
}

Vector3 LineRenderer::WorldBoundsExtents() const {
    if (positions.empty())
        return Vector3(0);
    Vector3 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
    ForWorldPoints(*this, positions, [&](const Vector3& point) {
        low = glm::min(low, point);
        high = glm::max(high, point);
    });
    // Half the wider end is added on every axis, since the ribbon turns with the camera. Points
    // (0, 0, 0) and (4, 0, 0) with widths 0.1 and 0.3 give (2.15, 0.15, 0.15).
    return (high - low) * 0.5f + std::max(startWidth, endWidth) * 0.5f;
}

void LineRenderer::Gather(detail::DrawList& list, const detail::View& view) {
    if (positions.size() < 2)
        return;
    std::vector<detail::StripPoint> points;
    // At least 1 after the check above, so the division below is sound.
    const float last = static_cast<float>(positions.size() - 1);
    ForWorldPoints(*this, positions, [&](const Vector3& point) {
        // The size before the push is this point's index. Steps go by count, not by length: five
        // points get 0, 0.25, 0.5, 0.75 and 1, however far apart they lie.
        const float t = static_cast<float>(points.size()) / last;
        points.push_back({point, startWidth + (endWidth - startWidth) * t, Lerp(startColor, endColor, t)});
    });
    // Makes the mesh when there is none yet, so it must come before `*strip` is read. The item
    // refers to this one mesh, which the next gathering fills again.
    detail::BuildStrip(strip, points, view.position, loop);
    list.items.push_back(detail::StripDrawItem(*this, *strip));
}

void LineRenderer::Describe(TypeBuilder<LineRenderer>& type) {
    type.Base<Renderer>();
    type.Field("positions", &LineRenderer::positions);
    type.Field("useWorldSpace", &LineRenderer::useWorldSpace);
    type.Field("loop", &LineRenderer::loop);
    type.Field("startWidth", &LineRenderer::startWidth);
    type.Field("endWidth", &LineRenderer::endWidth);
    type.Field("startColor", &LineRenderer::startColor);
    type.Field("endColor", &LineRenderer::endColor);
}

} // namespace engine
