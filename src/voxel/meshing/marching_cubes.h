#pragma once

#include "engine/math/vector.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace holdvane {

class MeshBuilder;
struct ChunkVoxels;
class MarchingCubesSettings;

/// Meshes a chunk as a faceted surface by corner configurations of cubes of eight voxels: cube by cube (marching
/// cubes), cube by cube split into six tetrahedra, or by merging runs of equal cubes in a plane and stretching one
/// template over each run (greedy marching, the bevelled look). Vertices sit on voxel corners, on the empty end of
/// each crossed edge. Each worker keeps one and reuses it for every chunk.
class MarchingCubes {
public:
    enum class Mode { Cubes, Tetrahedrons };

    /// Every cube of the chunk, including those that reach one voxel below its low x and z faces and those that
    /// reach one beyond its high faces, so a cube on an x or z border is drawn by both chunks. Any non-zero brick is
    /// solid. Triangles are flat-coloured by the corner that their normal faces away from.
    void PrepareMesh(MeshBuilder& builder, Mode mode);

    /// Greedy marching: opaque and see-through voxels each make their own surface; flat runs of one configuration,
    /// colour and material become one stretched template, with texture coordinates from `settings`.
    void PrepareGreedyMesh(MeshBuilder& builder, const MarchingCubesSettings& settings);

    /// The iso value shared by every mesher: a corner whose value is at or below it counts as outside. Corners read
    /// 2 when solid and 0 when empty, so 0 draws the surface of the solid voxels.
    static void SetTarget(float value);
    static float Target() { return target.load(std::memory_order_relaxed); }
    /// The order in which a triangle's three vertices are indexed, shared by every mesher; (2, 1, 0) flips the facing
    /// of every triangle while its normal and colour stay. Meant for set-up before meshing: chunks being meshed at
    /// the time pick up the change part-way, and greedy templates already built keep the order they were built with.
    static void SetWindingOrder(int v0, int v1, int v2);
    static std::array<int, 3> WindingOrder();

    /// Configurations in which a cube's triangles are merged along x (0), y (1) or z (2); -1 for none.
    static int SweepAxisOf(int configuration);
    /// Called when a match's data is cleared. The mesher keeps nothing from one match to the next, so there is
    /// nothing to clear.
    static void ClearStatics() {}

private:
    void MarchCube(const engine::Vector3& position, const float cube[8], const std::uint8_t colors[8]);
    void MarchCubeTetrahedron(const engine::Vector3& position, const float cube[8], const std::uint8_t colors[8]);
    void MarchTetrahedron(const engine::Vector3 points[4], const float values[4], const std::uint8_t colors[8]);
    void EmitTriangle(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c,
                      const std::uint8_t colors[8]);

    struct Template {
        std::vector<engine::Vector3> vertices;
        std::vector<int> triangles;
        std::vector<engine::Vector3> normals; ///< one a triangle
    };
    void InitTemplates();

    struct Face {
        std::uint8_t type = 0;
        std::uint8_t material = 0, materialUv = 0, color = 0;
        int padded = 0; ///< the voxel that colours it
        std::uint8_t def = 0;
        bool Equals(const Face& other) const {
            return type == other.type && color == other.color && material == other.material &&
                   materialUv == other.materialUv;
        }
    };

    static inline std::atomic<float> target{0};
    static inline std::array<std::atomic<int>, 3> windingOrder{0, 1, 2};

    MeshBuilder* builder = nullptr;
    float volScale = 1;
    std::vector<Template> templates;
    std::vector<Face> opaqueFaces, clearFaces, mask;
};

} // namespace holdvane
