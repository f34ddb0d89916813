#pragma once

#include "engine/math/vector.h"
#include "engine/resources/asset.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

namespace physics_detail {
struct MeshShapes;
}

class CollisionMesh;

/// What a build gives: the mesh, or why there is none.
struct CollisionMeshBuild {
    std::shared_ptr<const CollisionMesh> mesh;
    std::string error; ///< Empty when `mesh` is set.

    explicit operator bool() const { return mesh != nullptr; }
};

/// Collision geometry that is prepared off the main thread and shared by every `MeshCollider` that uses it: either a
/// triangle mesh with its search tree and edge data, or a convex hull. Both builders may run on any thread, and
/// neither throws; a mesh never changes once built, so swapping a collider to a newer one is safe at any time.
class CollisionMesh : public Asset {
public:
    /// Triangles as index triples; a triangle faces along (b - a) x (c - a). `uvs` is empty or one per vertex, for
    /// the texture coordinates of ray hits. Triangles of no area are left out, but hits keep the input's numbering.
    /// Fails on indices out of range, a count that is no multiple of 3, non-finite points, or no triangle left.
    static CollisionMeshBuild Triangles(std::span<const Vector3> vertices, std::span<const std::uint32_t> indices,
                                        std::span<const Vector2> uvs = {});

    /// The convex hull of the points. Fails when they are fewer than 4, not finite, or hold no volume (all on one
    /// plane, a line or a point, within a tenth of a millimetre).
    static CollisionMeshBuild Hull(std::span<const Vector3> points);

    ~CollisionMesh() override;

    bool IsConvex() const { return convex; }
    /// For a hull, its corners.
    const std::vector<Vector3>& Vertices() const { return vertices; }
    /// For a triangle mesh, the kept triangles; for a hull, its faces cut into triangles.
    const std::vector<std::uint32_t>& Indices() const { return indices; }
    const std::vector<Vector2>& Uvs() const { return uvs; }
    int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
    /// The caller's number of a kept triangle.
    int SourceTriangle(int kept) const { return sourceTriangles.empty() ? kept : sourceTriangles[kept]; }
    Vector3 BoundsMin() const { return boundsMin; }
    Vector3 BoundsMax() const { return boundsMax; }

    /// Which edges of a kept triangle have no neighbour in this mesh: bit 0 for a-b, 1 for b-c, 2 for c-a. On a chunk
    /// of a larger surface these lie on its seams, where contacts take the face's normal.
    std::uint8_t OpenEdges(int kept) const { return openEdges.empty() ? 0 : openEdges[kept]; }

    const physics_detail::MeshShapes& Shapes() const { return *shapes; }

private:
    CollisionMesh() = default;

    bool convex = false;
    std::vector<Vector3> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<Vector2> uvs;
    std::vector<int> sourceTriangles;
    std::vector<std::uint8_t> openEdges;
    Vector3 boundsMin, boundsMax;
    std::unique_ptr<physics_detail::MeshShapes> shapes;
};

} // namespace engine
