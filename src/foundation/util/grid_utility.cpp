/*
 * Arranges a component's children on a regular grid and draws a two-coloured ellipse as debug
 * lines. Refresh goes by the order of the children alone: it hides them all, then shows and places
 * those that get a cell. DrawEllipse is independent of that and keeps no state; it samples the
 * curve and hands each half to DrawPath.
 */
#include "foundation/util/grid_utility.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/debug_draw.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

#include <array>

namespace Velmoran {

void GridUtility::Refresh() {
    const auto cells = [](float limit) { return std::max(engine::RoundToInt(limit), 1); };
    const int nx = cells(gridLimits.x), ny = cells(gridLimits.y), nz = cells(gridLimits.z);
    const std::vector<Ref<Transform>> children = GetTransform().Children();
    // Hiding every child first means a smaller grid leaves none visible from an earlier layout.
    for (const Ref<Transform>& child : children)
        child->Object().SetActive(false);
    for (int cx = 0; cx < nx; ++cx)
        for (int cy = 0; cy < ny; ++cy)
            for (int cz = 0; cz < nz; ++cz) {
                // The cell's place in the child list: with 2 x 3 x 4 cells, cell (1, 2, 3) gives 3
                // + 4 * (2 + 1 * 3) = 23, the last of 24. The 64-bit arithmetic keeps large limits
                // from overflowing an int.
                const long long i = cz + static_cast<long long>(nz) * (cy + static_cast<long long>(cx) * ny);
                if (i >= static_cast<long long>(children.size()))
                    continue;
                Transform& child = *children[static_cast<std::size_t>(i)];
                child.Object().SetActive(true);
                child.SetLocalPosition({gridSpacing.x * cx, gridSpacing.y * cy, gridSpacing.z * cz});
                if (resetRotation)
                    child.SetLocalRotation(Quaternion(1, 0, 0, 0));
                if (resetScale)
                    child.SetLocalScale({1, 1, 1});
            }
}

void GridUtility::Describe(TypeBuilder<GridUtility>& type) {
    type.Base<Component>();
    type.Field("gridLimits", &GridUtility::gridLimits)
        .Field("gridSpacing", &GridUtility::gridSpacing)
        .Field("resetRotation", &GridUtility::resetRotation)
        .Field("resetScale", &GridUtility::resetScale);
    type.Command("Refresh", &GridUtility::Refresh);
}

void EllipsePlotter::DrawEllipse(const Vector3& p1, const Vector3& p2, float height, const Vector3& up) {
    constexpr int pointCount = 50;
    const float half = engine::Distance(p1, p2) / 2;
    const Quaternion look = engine::LookRotation(p2 - p1, up);
    std::array<Vector3, pointCount> points;
    for (int i = 0; i < pointCount; ++i) {
        // The rotation turns local z towards p2, so i = 0 gives p1 and i = 25, half a turn, gives
        // z = 2 * half, which is p2 and the first point of the red half.
        const float angle = static_cast<float>(i) / pointCount * 2 * engine::pi;
        points[static_cast<std::size_t>(i)] =
            p1 + look * Vector3(0, std::sin(angle) * height, half - half * std::cos(angle));
    }
    DrawPath(std::span(points).first(pointCount / 2), Color(0, 1, 1, 1));
    DrawPath(std::span(points).subspan(pointCount / 2), Color(1, 0, 0, 1));
    engine::DebugDraw::Line(p1, p2, Color(0, 0, 0, 1));
}

void EllipsePlotter::DrawPath(std::span<const Vector3> points, const Color& color) {
    // Starting at 1 makes an empty or one-point span draw nothing.
    for (std::size_t i = 1; i < points.size(); ++i)
        engine::DebugDraw::Line(points[i - 1], points[i], color);
}

} // namespace Velmoran
