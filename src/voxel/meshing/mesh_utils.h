#pragma once

#include "engine/math/color.h"
#include "engine/math/vector.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {
class Mesh;
class MeshRenderer;
} // namespace engine

namespace holdvane {

/// A position quantized to 0.00001 per axis (halves to even), so that vertices at one place group by exact keys.
struct VertexKey {
    static constexpr double tolerance = 100000;

    explicit VertexKey(const engine::Vector3& position);

    bool operator==(const VertexKey&) const = default;

    std::int64_t x = 0, y = 0, z = 0;

    /// FNV-1a over the three keys in 64 bits, folded to 32.
    std::uint32_t HashCode() const;
    struct Hash {
        std::size_t operator()(const VertexKey& key) const { return key.HashCode(); }
    };
};

/// One occurrence of a vertex: the mesh or submesh it came from, the triangle that names it, and the vertex itself.
struct VertexEntry {
    std::int32_t MeshIndex = 0;
    std::int32_t TriangleIndex = 0;
    std::int32_t VertexIndex = 0;
};

/// The kinds of mesh models of the older tile and pattern tools. They hold nothing; nothing in the game uses them.
class Model {
public:
    virtual ~Model() = default;
};
class PatternModel : public Model {};
class TileModel : public Model {};

/// Edits of a finished mesh in place. Each does nothing for a null mesh.
namespace MeshUtils {

/// Multiplies every vertex by `scale`; normals stay.
void Rescale(engine::Mesh* mesh, const engine::Vector3& scale);
/// Moves the vertices so that the origin lies at `offset`, in fractions of the bounds (0.5 is the centre).
void MovePivot(engine::Mesh* mesh, const engine::Vector3& offset);
void SetAlpha(engine::Mesh* mesh, float alpha);
/// Logs every vertex colour as an error line of its own, to find a mesh's stray colours; the colours stay.
void DebugColors(engine::Mesh* mesh);
/// Colours within `tolerance` (`General::CompareTwoColors`, strictly below) of `from` move towards `to` by `lerp`, 0
/// to 1.
void ReplaceColor(engine::Mesh* mesh, const engine::Color& from, const engine::Color& to, float lerp, float tolerance);
/// Euler angles in degrees, about z, then x, then y; normals are recomputed.
void RotateMesh(engine::Mesh* mesh, const engine::Vector3& angles);
/// Scales the bounds about their centre; the vertices stay.
void RescaleBounds(engine::Mesh* mesh, const engine::Vector3& scale);
/// Merges vertices within the squared `threshold` that have the same colour and, unless `ignoreNormals`, the same
/// normal. Everything ends in one submesh; texture coordinates are dropped. The mesh must have a colour per vertex,
/// and a normal per vertex unless normals are ignored.
void AutoWeld(engine::Mesh* mesh, float threshold, float bucketStep, bool recalculateNormals, bool ignoreNormals,
              bool printResults);
/// The meshes picked in an editor's selection; the game has none, so the list is always empty.
std::vector<std::shared_ptr<engine::Mesh>> GetMeshesFromSelection();
/// Shows how a textured mesh samples its pictures: over each triangle, at about `precision` samples per unit of its
/// sides, a debug sphere of radius 0.1 in the colour of the submesh's main texture at that point (white without
/// one), placed in the world by the renderer's object.
void IterateOverMesh(const engine::MeshRenderer* filter, float precision);

} // namespace MeshUtils

class ConvexGenerator {
public:
    /// The convex hull of a point cloud as a mesh with normals; an empty mesh when the points hold no volume.
    static std::shared_ptr<engine::Mesh> Generate(std::span<const engine::Vector3> points);
};

} // namespace holdvane
