#pragma once

#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/matrix.h"
#include "engine/math/vector.h"
#include "engine/render/voxel_vertex.h"
#include "engine/resources/asset.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

namespace detail {
struct GpuMesh;
}

/// Up to four bones that move one vertex of a skinned mesh, each by its weight. A skinned renderer shares the weights
/// out over their sum, so they need not add up to 1; unused bones have weight 0.
struct BoneWeight {
    int boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;
    float weight0 = 0, weight1 = 0, weight2 = 0, weight3 = 0;
    bool operator==(const BoneWeight&) const = default;
};

/// Geometry for drawing and for colliders: vertex positions with optional normals, colours and texture coordinates,
/// and one triangle list per submesh (a renderer draws submesh i with its material i). The CPU copy is always kept, so
/// colliders and tools can read it; the device copy is refreshed before the next draw after any change.
/// Renderers, colliders and copies of an object share one mesh through `shared_ptr`. Main thread only.
///
/// In content a mesh is a built-in ("Builtin/Cube", "Builtin/Quad", "Builtin/Sphere") or a ".asset" with its fields.
class Mesh : public Asset {
public:
    Mesh();
    /// A copy of the data, under the same name, with a device copy of its own.
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);
    ~Mesh() override;

    /// The shared built-ins. Change a copy, never these.
    static std::shared_ptr<Mesh> Cube(); ///< Edges of 1 m, centred on the origin, 24 vertices with UVs per face.
    static std::shared_ptr<Mesh>
    Quad(); ///< 1 m square in the x-y plane facing -z, towards a camera that looks along +z.
    static std::shared_ptr<Mesh> Sphere(); ///< Diameter 1 m, centred on the origin.
    /// A new mesh; `segments` around the equator, at least 3.
    static std::shared_ptr<Mesh> MakeSphere(float radius, int segments);
    static std::shared_ptr<Mesh> MakeBox(const Vector3& size);

    /// Removes every vertex and triangle, and leaves one empty submesh.
    void Clear();

    int VertexCount() const {
        return static_cast<int>(packedVertices.empty() ? vertices.size() : packedVertices.size());
    }
    /// Of a packed mesh, the floats are worked out through `Unpack` when first asked for, and kept.
    std::span<const Vector3> Vertices() const {
        UnpackFloats();
        return vertices;
    }
    /// Triangles that name vertices beyond the new count are removed, with an error logged.
    void SetVertices(std::span<const Vector3> positions);
    /// Each of these is either empty or as long as the vertices; another length is refused with an error.
    std::span<const Vector3> Normals() const {
        UnpackFloats();
        return normals;
    }
    void SetNormals(std::span<const Vector3> values);
    std::span<const Color32> Colors() const {
        UnpackFloats();
        return colors;
    }
    void SetColors(std::span<const Color32> values);
    void SetColors(std::span<const Color> values);
    /// Texture coordinates of channel 0.
    std::span<const Vector2> Uvs() const {
        UnpackFloats();
        return uvs;
    }
    void SetUvs(std::span<const Vector2> values);

    /// For skinning: the bones of each vertex (empty or as long as the vertices, as above), and for each bone the
    /// matrix from the mesh's space into that bone's space as the mesh was bound to it.
    std::span<const BoneWeight> BoneWeights() const { return boneWeights; }
    void SetBoneWeights(std::span<const BoneWeight> values);
    std::span<const Matrix4> BindPoses() const { return bindPoses; }
    void SetBindPoses(std::span<const Matrix4> values);

    int SubmeshCount() const {
        return static_cast<int>(packedVertices.empty() ? submeshes.size() : packedSubmeshes.size());
    }
    /// At least 1. New submeshes are empty; dropped ones lose their triangles.
    void SetSubmeshCount(int count);
    /// Three indices per triangle; a triangle faces along (b - a) x (c - a). Throws `std::out_of_range` for a submesh
    /// that does not exist.
    std::span<const std::uint32_t> Triangles(int submesh = 0) const;
    /// Refuses, with an error and the old list kept, a count that is no multiple of 3 or an index without a vertex.
    /// Returns whether it was taken.
    bool SetTriangles(std::span<const int> indices, int submesh = 0);
    bool SetTriangles(std::span<const std::uint32_t> indices, int submesh = 0);
    /// Every submesh's triangles in submesh order, as a mesh collider wants them.
    std::vector<std::uint32_t> AllTriangles() const;
    int TriangleCount() const;

    /// The box that holds every vertex, in the mesh's own space. Setting vertices recomputes it; `SetBounds` overrides
    /// it until the vertices change again.
    Vector3 BoundsCenter() const { return (boundsMin + boundsMax) * 0.5f; }
    Vector3 BoundsExtents() const { return (boundsMax - boundsMin) * 0.5f; }
    Vector3 BoundsMin() const { return boundsMin; }
    Vector3 BoundsMax() const { return boundsMax; }
    void SetBounds(const Vector3& center, const Vector3& extents);
    Bounds GetBounds() const { return Bounds::FromMinMax(boundsMin, boundsMax); }
    void SetBounds(const Bounds& bounds) { SetBounds(bounds.center, bounds.extents); }
    void RecalculateBounds();
    /// Area-weighted normals of the triangles that share each vertex.
    void RecalculateNormals();

    /// The largest number of textures that a packed mesh's quads may name and still be drawn packed.
    static constexpr std::size_t maxPackedTextures = 64;
    /// Makes this a voxel chunk's mesh in the compact form that the mesher writes, drawn as it is: the vertices, one
    /// triangle list of 16-bit indices per submesh, and what the vertices share (the frame's textures are copied).
    /// Every float reader and setter still works: the floats are unpacked when asked for, and any change turns the
    /// mesh back into floats. With more than `maxPackedTextures` textures the mesh takes the floats alone. Refuses,
    /// with an error and the mesh left as it was, more than 65,535 vertices, or triangles that are no whole number or
    /// name a missing vertex.
    bool SetPackedVoxels(std::span<const PackedVoxelVertex> values,
                         std::span<const std::span<const std::uint16_t>> triangles, const PackedChunkFrame& frame);
    /// Whether the mesh holds the compact form.
    bool IsPacked() const { return !packedVertices.empty(); }
    std::span<const PackedVoxelVertex> PackedVertices() const { return packedVertices; }
    /// Throws `std::out_of_range` for a submesh that does not exist.
    std::span<const std::uint16_t> PackedTriangles(int submesh) const {
        return packedSubmeshes.at(static_cast<std::size_t>(submesh));
    }
    /// What the packed vertices share; its textures are the mesh's own.
    const PackedChunkFrame& PackedFrame() const { return packedFrame; }

    /// Differs from every earlier value after any change of the data, so that holders notice edits cheaply.
    std::uint64_t Version() const { return version; }

    static void Describe(TypeBuilder<Mesh>& type);

private:
    friend struct detail::GpuMesh;

    void Changed();
    void AfterRead();
    /// Of a packed mesh, fills the float arrays from the packed form when they are not yet.
    void UnpackFloats() const {
        if (!packedVertices.empty() && !floatsUnpacked)
            FillFloats();
    }
    void FillFloats() const;
    /// Before a change: the floats become the mesh's data, and the packed form goes.
    void DropPacked();

    // Of a packed mesh, these are filled from the packed form on demand.
    mutable std::vector<Vector3> vertices;
    mutable std::vector<Vector3> normals;
    mutable std::vector<Color32> colors;
    mutable std::vector<Vector2> uvs;
    std::vector<BoneWeight> boneWeights;
    std::vector<Matrix4> bindPoses;
    mutable std::vector<std::vector<std::uint32_t>> submeshes{1};
    std::vector<PackedVoxelVertex> packedVertices;
    std::vector<std::vector<std::uint16_t>> packedSubmeshes;
    std::vector<VoxelTexture> packedTextures;
    PackedChunkFrame packedFrame;
    mutable bool floatsUnpacked = false;
    Vector3 boundsMin{0};
    Vector3 boundsMax{0};
    std::uint64_t version = 0;
    std::unique_ptr<detail::GpuMesh> gpu;
};

} // namespace engine
