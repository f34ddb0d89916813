/*
 * Edits a mesh in place by reading an attribute out, changing the copy and setting it back, so a
 * change reaches the mesh only at the setter call. Other helpers weld near-duplicate vertices,
 * draw sampled surface points for debugging and build a convex hull from loose points. The
 * in-place editors do nothing when given a null mesh, and no state is kept here between calls.
 * Bounds are recomputed before they are used as input, since positions may have changed since they
 * were last worked out.
 */
#include "voxel/meshing/mesh_utils.h"

#include "engine/core/log.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "engine/physics/collision_mesh.h"
#include "engine/render/debug_draw.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/transform.h"
#include "foundation/util/math_utils.h"
#include "voxel/objects/general/general.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace holdvane {

using engine::Color;
using engine::Vector3;

// Snaps a position to an integer grid so that nearby points can share a key. The tolerance
// multiplies, so a larger value means a finer grid: at 100, an x of 1.234 becomes 123. Two close
// points on either side of a rounding border still get different keys.
VertexKey::VertexKey(const Vector3& position)
    : x(engine::ToInt<std::int64_t>(engine::Round(position.x * tolerance))),
      y(engine::ToInt<std::int64_t>(engine::Round(position.y * tolerance))),
      z(engine::ToInt<std::int64_t>(engine::Round(position.z * tolerance))) {}

// Mixes the axes one after another, so swapping coordinates normally changes the hash. The
// arithmetic is unsigned, so negative coordinates and overflow wrap in a defined way.
std::uint32_t VertexKey::HashCode() const {
    constexpr std::uint64_t init = 2166136261u, prime = 16777619u;
    std::uint64_t h = (static_cast<std::uint64_t>(x) ^ init) * prime;
    h = (h ^ static_cast<std::uint64_t>(y)) * prime;
    h = (h ^ static_cast<std::uint64_t>(z)) * prime;
    // Folds the high half into the low one, so the upper bits also count in the 32-bit result.
    return static_cast<std::uint32_t>(h) ^ static_cast<std::uint32_t>(h >> 32);
}

namespace MeshUtils {

void Rescale(engine::Mesh* mesh, const Vector3& scale) {
    if (mesh == nullptr)
        return;
    std::vector<Vector3> vertices(mesh->Vertices().begin(), mesh->Vertices().end());
    for (auto& v : vertices)
        v *= scale;
    mesh->SetVertices(vertices);
}

// The offset is a fraction of the bounds on each axis: 0 moves the minimum corner to the origin,
// 0.5 the centre. With x running from -1 to 3 and an offset of 0.5, the shift is -1 + 0.5 * 4 = 1,
// leaving -2 to 2.
void MovePivot(engine::Mesh* mesh, const Vector3& offset) {
    if (mesh == nullptr)
        return;
    mesh->RecalculateBounds();
    const Vector3 shift = mesh->BoundsMin() + offset * (mesh->BoundsMax() - mesh->BoundsMin());
    std::vector<Vector3> vertices(mesh->Vertices().begin(), mesh->Vertices().end());
    for (auto& v : vertices)
        v -= shift;
    mesh->SetVertices(vertices);
}

void SetAlpha(engine::Mesh* mesh, float alpha) {
    if (mesh == nullptr)
        return;
    std::vector<engine::Color32> colors(mesh->Colors().begin(), mesh->Colors().end());
    // Converting through Color32 gives the alpha the same encoding as the stored colours.
    const auto byte = engine::Color32(Color(0, 0, 0, alpha)).a;
    for (auto& c : colors)
        c.a = byte;
    mesh->SetColors(colors);
}

void DebugColors(engine::Mesh* mesh) {
    if (mesh == nullptr)
        return;
    std::vector<engine::Color32> colors(mesh->Colors().begin(), mesh->Colors().end());
    for (const auto& c : colors)
        engine::LogError("{}", static_cast<Color>(c).ToHex(true));
    mesh->SetColors(colors);
}

void ReplaceColor(engine::Mesh* mesh, const Color& from, const Color& to, float lerp, float tolerance) {
    if (mesh == nullptr)
        return;
    const float t = std::clamp(lerp, 0.f, 1.f);
    std::vector<Color> colors;
    for (const auto& stored : mesh->Colors()) {
        Color c = static_cast<Color>(stored);
        // The blend starts from the vertex's own colour, not from the searched one, so near
        // matches keep some of their variation unless t is 1. A channel at 0.2 with a target of
        // 1.0 and t of 0.25 becomes 0.4.
        if (General::CompareTwoColors(c, from) < tolerance)
            c = c + (to - c) * t;
        // Unmatched colours are stored too, keeping the list aligned with the vertices.
        colors.push_back(c);
    }
    mesh->SetColors(colors);
}

void RotateMesh(engine::Mesh* mesh, const Vector3& angles) {
    if (mesh == nullptr)
        return;
    const auto rotation = engine::FromEuler(angles);
    std::vector<Vector3> vertices(mesh->Vertices().begin(), mesh->Vertices().end());
    for (auto& v : vertices)
        v = rotation * v;
    mesh->SetVertices(vertices);
    // The old normals still point in the directions from before the rotation.
    mesh->RecalculateNormals();
}

void RescaleBounds(engine::Mesh* mesh, const Vector3& scale) {
    if (mesh == nullptr)
        return;
    // Starting from fresh bounds keeps repeated calls from compounding: extents of 2 scaled by 1.5
    // give 3 each time. The vertices stay as they are, so a later recalculation drops the scaling.
    mesh->RecalculateBounds();
    mesh->SetBounds(mesh->BoundsCenter(), mesh->BoundsExtents() * scale);
}

// Merges vertices that agree in position, colour and, unless ignored, normal, using a grid to
// limit the comparisons. The threshold is compared with a squared distance, so 0.01 merges points
// less than 0.1 apart. The bucketStep must be positive because sizes are divided by it.
void AutoWeld(engine::Mesh* mesh, float threshold, float bucketStep, bool recalculateNormals, bool ignoreNormals,
              bool printResults) {
    if (mesh == nullptr || mesh->VertexCount() == 0)
        return;
    if (recalculateNormals)
        mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    const auto vertices = mesh->Vertices();
    const auto colors = mesh->Colors();
    const auto normals = mesh->Normals();
    const std::vector<std::uint32_t> triangles = mesh->AllTriangles();
    const int oldCount = mesh->VertexCount();
    // Vertices are told apart by their colours, and by their normals unless those are ignored.
    if (colors.size() < static_cast<std::size_t>(oldCount) ||
        (!ignoreNormals && normals.size() < static_cast<std::size_t>(oldCount))) {
        engine::LogError("{} not welded: it has {} colours and {} normals for {} vertices", mesh->Name(), colors.size(),
                         normals.size(), oldCount);
        // Vertices and triangles are untouched here, though the bounds, and the normals if
        // requested, have already been recomputed.
        return;
    }

    const Vector3 minimum = mesh->BoundsMin();
    const Vector3 size = mesh->BoundsMax() - mesh->BoundsMin();
    const int nx = engine::FloorToInt(size.x / bucketStep), ny = engine::FloorToInt(size.y / bucketStep),
              nz = engine::FloorToInt(size.z / bucketStep);
    // The extra cell per axis holds vertices on the maximum face: a size of 10 with a step of 0.5
    // gives nx = 20, and local 20 needs index 20. Memory grows with the product of all three axes.
    std::vector<std::vector<int>> cells(static_cast<std::size_t>(nx + 1) * (ny + 1) * (nz + 1));

    std::vector<Vector3> newVertices, newNormals;
    std::vector<engine::Color32> newColors;
    newVertices.reserve(8192);
    std::vector<std::uint32_t> remap;
    for (int i = 0; i < oldCount; ++i) {
        const Vector3 local = (vertices[i] - minimum) / bucketStep;
        const int cx = std::clamp(engine::FloorToInt(local.x), 0, nx);
        const int cy = std::clamp(engine::FloorToInt(local.y), 0, ny);
        const int cz = std::clamp(engine::FloorToInt(local.z), 0, nz);
        auto& cell = cells[cz + (nz + 1) * (cy + (ny + 1) * cx)];
        int match = -1;
        // Comparison is with the first vertex kept, not with those merged into it. At threshold
        // 0.01, points at 0, 0.08 and 0.16 in one cell leave two vertices, 0 and 0.16.
        for (const int k : cell) {
            if (engine::SquaredLength(vertices[i] - newVertices[k]) >= threshold)
                continue;
            const Color a = static_cast<Color>(colors[i]), b = static_cast<Color>(newColors[k]);
            const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
            if (dr * dr + dg * dg + db * db + da * da >= 1e-10f)
                continue;
            if (!ignoreNormals && engine::SquaredLength(normals[i] - newNormals[k]) >= 1e-10f)
                continue;
            match = k;
            break;
        }
        if (match < 0) {
            match = static_cast<int>(newVertices.size());
            newVertices.push_back(vertices[i]);
            newColors.push_back(colors[i]);
            if (!ignoreNormals)
                newNormals.push_back(normals[i]);
            cell.push_back(match);
        }
        // One entry is added per old vertex, in order, so an old index looks up its new one
        // directly.
        remap.push_back(static_cast<std::uint32_t>(match));
    }
    std::vector<std::uint32_t> newTriangles;
    newTriangles.reserve(triangles.size());
    for (const auto index : triangles)
        newTriangles.push_back(remap[index]);

    // All old vertex data needed has been copied by now. Only positions, colours, normals and
    // triangles are put back, with every triangle in submesh 0.
    mesh->Clear();
    mesh->SetVertices(newVertices);
    mesh->SetColors(newColors);
    mesh->SetTriangles(newTriangles, 0);
    if (ignoreNormals)
        mesh->RecalculateNormals();
    else
        mesh->SetNormals(newNormals);
    if (printResults)
        engine::LogInfo("Reduced {} from {} to {}", mesh->Name(), oldCount, newVertices.size());
}

std::vector<std::shared_ptr<engine::Mesh>> GetMeshesFromSelection() {
    return {};
}

void IterateOverMesh(const engine::MeshRenderer* filter, float precision) {
    if (!filter || !filter->GetMesh())
        return;
    const engine::Mesh& mesh = *filter->GetMesh();
    const std::span<const Vector3> vertices = mesh.Vertices();
    const std::span<const engine::Vector2> uvs = mesh.Uvs();
    const std::span<const std::shared_ptr<engine::Material>> materials = filter->SharedMaterials();
    const engine::Transform& transform = filter->GetTransform();
    for (int submesh = 0; submesh < mesh.SubmeshCount(); ++submesh) {
        const auto index = static_cast<std::size_t>(submesh);
        const std::shared_ptr<engine::Material> material = index < materials.size() ? materials[index] : nullptr;
        // Stays null without a material or when the main texture is not a Texture2D; the points
        // are then drawn white.
        const auto texture = material ? std::dynamic_pointer_cast<engine::Texture2D>(material->MainTexture()) : nullptr;
        const std::span<const std::uint32_t> triangles = mesh.Triangles(submesh);
        // Testing t + 2 skips an incomplete last triple and avoids subtracting from an unsigned
        // size.
        for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
            const std::uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
            if (std::max({a, b, c}) >= vertices.size())
                continue;
            const auto uv = [&](std::uint32_t i) { return i < uvs.size() ? uvs[i] : engine::Vector2(0); };
            for (auto [u, v] :
                 Velmoran::MathUtils::IterateOverTriangle(vertices[a], vertices[b], vertices[c], precision)) {
                u = engine::Clamp01(u);
                v = engine::Clamp01(v);
                // The corner weights are (1-u)(1-v), u(1-v) and v, so u = v = 0.5 gives 0.25, 0.25
                // and 0.5. The texture coordinates below use the same weights, to match colour to
                // point.
                const Vector3 point = engine::Lerp(engine::Lerp(vertices[a], vertices[b], u), vertices[c], v);
                Color color = Color::white;
                if (texture) {
                    const engine::Vector2 at = engine::Lerp(engine::Lerp(uv(a), uv(b), u), uv(c), v);
                    color = texture->GetPixel(static_cast<int>(at.x * static_cast<float>(texture->Width())),
                                              static_cast<int>(at.y * static_cast<float>(texture->Height())));
                }
                engine::DebugDraw::Sphere(transform.TransformPoint(point), 0.1f, color);
            }
        }
    }
}

} // namespace MeshUtils

// The result is never null: when no hull can be built, the caller gets an empty mesh.
std::shared_ptr<engine::Mesh> ConvexGenerator::Generate(std::span<const Vector3> points) {
    auto mesh = std::make_shared<engine::Mesh>();
    auto hull = engine::CollisionMesh::Hull(points);
    if (!hull)
        return mesh;
    mesh->SetVertices(hull.mesh->Vertices());
    mesh->SetTriangles(std::span<const std::uint32_t>(hull.mesh->Indices()), 0);
    mesh->RecalculateNormals();
    return mesh;
}

} // namespace holdvane
