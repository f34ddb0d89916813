#pragma once

#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <array>
#include <cstdint>
#include <vector>

namespace holdvane {

class Volume;

/// A demonstration of smooth surfaces: five moving balls drawn as one metaball surface with marching cubes on a grid
/// of its own that fills the unit cube about the object, while the object turns. On start it also fills its volume,
/// if it has one, with 3D noise. Only the cubes connected to the surface below a ball's centre are visited, each
/// field value and edge vertex is worked out once a frame, and the mesh is refilled in place in fixed-size arrays.
/// Needs a `MeshRenderer` on its object. Main thread.
class MetaballBlob : public engine::Component {
public:
    MetaballBlob();

    /// Filled with noise on start; may be none.
    engine::Ref<Volume> volume;
    /// x, y, z in the grid's space (the unit cube about the object) and strength.
    std::array<std::array<float, 4>, 5> blobs{};
    /// The field value of the surface.
    float isoLevel = 0.5f;

    /// Cubes per axis; setting one rebuilds the grid and the mesh.
    int DimX() const { return dimX; }
    int DimY() const { return dimY; }
    int DimZ() const { return dimZ; }
    void SetDimX(int cubes);
    void SetDimY(int cubes);
    void SetDimZ(int cubes);
    /// Rebuilds the grid and gives the object a new empty mesh.
    void Regen();

    /// One frame of the surface, for the balls as they stand.
    void DoFrame();
    /// Vertices and triangle indices made by the last frame, before they were cut to the mesh's room.
    int VertexCount() const { return vertP; }
    int IndexCount() const { return triP; }

    static void Describe(engine::TypeBuilder<MetaballBlob>& type);

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    struct BlobPoint {
        float value = 0; ///< the field here, as of frame `cntr`
        int px = 0, py = 0, pz = 0;
        int cntr = 0;
        engine::Vector3 index{0}; ///< position in the object's space
    };
    struct BlobEdge {
        engine::Vector3 v3{0};
        int vi = 0;
        int cntr = 0;
        int axisI = -1; ///< the axis it runs along
    };
    struct BlobCube {
        std::array<int, 12> edges{}; ///< into `edgesPool`, numbered as the marching tables number them
        std::array<int, 8> points{}; ///< into `pointsGrid`
        int cntr = 0;
        int px = 0, py = 0, pz = 0;
    };

    void StartObjs();
    void StartEngine();
    void MoveBalls(float time);
    float Value(BlobPoint& point);
    engine::Vector3 MPos(BlobPoint& a, BlobPoint& b, int axis);
    engine::Vector3 CalcNormal(const engine::Vector3& position) const;
    void GenEdge(BlobCube& cube, int edge);
    bool DoCube(BlobCube& cube);
    void RecurseCube(BlobCube& start);
    void March();
    void RenderMesh();
    BlobPoint* GetPoint(int x, int y, int z);
    BlobCube* GetCube(int x, int y, int z);

    int dimX = 16, dimY = 16, dimZ = 16;
    std::vector<BlobPoint> pointsGrid;
    std::vector<BlobEdge> edgesPool;
    std::vector<BlobCube> cubes;
    std::vector<engine::Vector3> newVertex, newNormal;
    std::vector<int> newTri;
    int vertP = 0, triP = 0;
    std::vector<engine::Vector3> fv, fn;
    std::vector<engine::Vector2> fuv;
    std::vector<int> ft;
    int pctr = 0;
    std::vector<BlobCube*> stack;
};

} // namespace holdvane
