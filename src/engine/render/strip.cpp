/*
 * Turns a line of points into a flat ribbon facing the eye and wraps the finished mesh as a draw
 * item. BuildStrip refills the caller's mesh, made on first use, with two vertices per point and
 * two triangles per segment. StripDrawItem pairs that mesh with the renderer's material and order.
 */
#include "engine/render/internal/strip.h"

#include "engine/render/internal/draw_list.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

#include <vector>

namespace engine::detail {

void BuildStrip(std::shared_ptr<Mesh>& mesh, std::span<const StripPoint> points, const Vector3& eye, bool loop) {
    if (!mesh) {
        mesh = std::make_shared<Mesh>();
        mesh->SetName("Strip");
    }
    const std::size_t count = points.size();
    if (count < 2) {
        mesh->Clear();
        return;
    }
    std::vector<Vector3> positions;
    std::vector<Color> colors;
    std::vector<Vector2> uvs;
    std::vector<int> triangles;
    // A loop visits its first point twice, so that the seam closes while u still reaches 1: 4
    // points give 5 pairs, with u at 0, 0.25, 0.5, 0.75 and 1.
    const std::size_t ends = loop ? count + 1 : count;
    for (std::size_t i = 0; i < ends; ++i) {
        const StripPoint& point = points[i % count];
        const Vector3 previous = points[i == 0 ? (loop ? count - 1 : 0) : (i - 1) % count].position;
        const Vector3 next = points[(i + 1 >= ends && !loop) ? count - 1 : (i + 1) % count].position;
        Vector3 along = Normalized(next - previous);
        if (SquaredLength(along) == 0)
            along = Axis::forward;
        Vector3 across = Normalized(Cross(along, point.position - eye));
        // With the eye in line with the strip, no direction across it can be worked out.
        if (SquaredLength(across) == 0)
            across = Axis::up;
        const Vector3 half = across * (point.width * 0.5f);
        positions.push_back(point.position - half);
        positions.push_back(point.position + half);
        colors.push_back(point.color);
        colors.push_back(point.color);
        const float u = static_cast<float>(i) / static_cast<float>(ends - 1);
        uvs.emplace_back(u, 0);
        uvs.emplace_back(u, 1);
        if (i > 0) {
            // For i = 1 these are 0, 1, 3 and 0, 3, 2, which join the previous pair to this one.
            const int a = static_cast<int>(i - 1) * 2;
            triangles.insert(triangles.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
        }
    }
    mesh->Clear();
    mesh->SetVertices(positions);
    mesh->SetColors(colors);
    mesh->SetUvs(uvs);
    mesh->SetTriangles(triangles);
}

DrawItem StripDrawItem(const Renderer& renderer, Mesh& strip) {
    DrawItem item;
    // The item holds bare pointers, so the strip and the renderer must outlive its use.
    item.mesh = &strip;
    item.material = renderer.SharedMaterial().get();
    item.fallback = DefaultMaterial::Line;
    item.shadowCasting = ShadowCasting::Off;
    item.receiveShadows = false;
    item.order = renderer.sortingOrder;
    item.center = renderer.WorldBoundsCenter();
    item.properties = renderer.PropertyBlock().Empty() ? nullptr : &renderer.PropertyBlock();
    return item;
}

} // namespace engine::detail
