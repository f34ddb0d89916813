/*
 * Checks the geometry of hexagonal prism meshes: counts, positions, winding, merging, and the
 * hiding of faces across rows and chunk borders. A test either fills the voxels of a Hex and
 * meshes them, or calls the builder's face functions with its own coordinates, then reads the
 * vertex, normal and index arrays back. The expected counts build on a side quad of four vertices
 * and a single-cell cap of six. Side quads are written ahead of the caps, and some tests index the
 * arrays on that basis.
 */
#include "voxel/meshing/chunk_mesher.h"
#include "voxel/meshing/chunk_voxels.h"
#include "voxel/meshing/hexagonal_mesh.h"
#include "voxel/meshing/mesh_builder.h"
#include "voxel/storage/chunk.h"

#include <gtest/gtest.h>

#include <cmath>

namespace holdvane {
namespace {

using engine::Color;
using engine::Vector3;

// A voxel's colour is an index into this list, so a cell set with colour 2 comes out green.
const std::vector<Color> palette = {Color::white, Color::red, Color::green, Color::blue};

struct Hex {
    ChunkVoxels voxels;
    ChunkMeshSettings settings;
    MeshBuilder builder;

    explicit Hex(int size = 8) {
        voxels.Resize(size, size, size);
        settings.palette = palette;
        // Begin already runs here so that a test can call the builder's Create functions without
        // meshing any voxels.
        builder.Begin(voxels, settings);
    }
    void Mesh() {
        // Begin also drops the previous mesh, which lets a test change voxels or settings and mesh
        // the same Hex again.
        builder.Begin(voxels, settings);
        HexagonalMesh::PrepareGreedyMesh(builder);
    }
    int Vertices() const { return static_cast<int>(builder.vertices.size()); }
    int Triangles() const { return static_cast<int>(builder.trianglesLists[0].size() / 3); }
    /// Side quads are the only four-vertex pieces whose normals are horizontal.
    int SideQuads() const {
        int count = 0;
        for (std::size_t i = 0; i < builder.normals.size(); i += 1)
            if (builder.normals[i].y == 0)
                ++count;
        return count / 4;
    }
    // The four corners of a quad carry the same normal, hence the division. A run merged over
    // several stacked cells still counts as one quad.
    int SideQuadsFacing(const Vector3& normal) const {
        int count = 0;
        for (const Vector3& n : builder.normals)
            if (n == normal)
                ++count;
        return count / 4;
    }
};

void ExpectNear(const Vector3& expected, const Vector3& actual) {
    EXPECT_NEAR(expected.x, actual.x, 1e-4f);
    EXPECT_NEAR(expected.y, actual.y, 1e-4f);
    EXPECT_NEAR(expected.z, actual.z, 1e-4f);
}

TEST(HexagonalMesh, LoneCellIsAPrismOfSixSidesATopAndABottom) {
    Hex hex;
    hex.voxels.Set(3, 3, 3, 1, 2);
    hex.Mesh();
    // Two caps of 6 corners and six sides of 4 give 36 vertices. A cap splits into 4 triangles and
    // a side into 2, so 4 + 4 + 12 = 20.
    EXPECT_EQ(36, hex.Vertices());
    EXPECT_EQ(20, hex.Triangles());
    EXPECT_EQ(6, hex.SideQuads());
    for (const engine::Color32& c : hex.builder.colors)
        EXPECT_EQ(engine::Color32(Color::green), c);
}

TEST(HexagonalMesh, TheHexagonalOverrideMeshesPrismsInPlay) {
    Hex hex;
    hex.voxels.Set(3, 3, 3, 1, 2);
    // The override is static and would leak into other tests, so it is put back as soon as the
    // type has been worked out.
    Chunk::meshTypeOverride = MeshTypeOverride::Hexagonal;
    const int type = EffectiveMeshType(static_cast<int>(MeshGenerationType::GreedyMesh), true);
    Chunk::meshTypeOverride = MeshTypeOverride::None;
    EXPECT_EQ(static_cast<int>(MeshGenerationType::Hexagonal), type);
    hex.builder.Begin(hex.voxels, hex.settings);
    ChunkMesher().Mesh(hex.builder, type);
    EXPECT_EQ(36, hex.Vertices());
    EXPECT_EQ(20, hex.Triangles());

    hex.builder.Begin(hex.voxels, hex.settings); // a lone cube, for comparison
    ChunkMesher().Mesh(hex.builder, static_cast<int>(MeshGenerationType::GreedyMesh));
    // Six square faces of four vertices: the same voxel gives 24 instead of 36 when meshed as a
    // cube.
    EXPECT_EQ(24, hex.Vertices());
}

TEST(HexagonalMesh, SingleFaceAndSideQuadSitOnTheirRow) {
    Hex hex;
    hex.builder.CreateHexFace(4, 5, 2, 1, true);
    // The straight sides run from z + 0.2113 to z + 0.7887, and the tips reach 0.2113 beyond the
    // cell at both ends. Row 2 thus ends at 3.2113, exactly where the straight sides of row 3
    // begin, so rows interlock at a spacing of 1.
    const Vector3 even[6] = {{4, 5, 2.2113f}, {4, 5, 2.7887f}, {4.5f, 5, 3.2113f},
                             {5, 5, 2.7887f}, {5, 5, 2.2113f}, {4.5f, 5, 1.7887f}};
    hex.builder.CreateHexFace(4, 5, 3, 1, false);
    ASSERT_EQ(12, hex.Vertices());
    for (int k = 0; k < 6; ++k) {
        ExpectNear(even[k], hex.builder.vertices[k]);
        // Row 3 is odd and therefore sits half a cell further along x. The bottom face lists its
        // corners in the same order as the top.
        ExpectNear(even[k] + Vector3(0.5f, 0, 1), hex.builder.vertices[6 + k]);
    }
    EXPECT_EQ(Vector3(0, -1, 0), hex.builder.normals[6]);

    Hex quads;
    quads.builder.CreateHexQuad(4, 5, 2, 1, 0, 3);
    // Side 0 is the straight side at the cell's lower x. The last argument is the height of the
    // run, here from y 5 to y 8.
    const Vector3 side[4] = {{4, 5, 2.2113f}, {4, 8, 2.2113f}, {4, 8, 2.7887f}, {4, 5, 2.7887f}};
    for (int k = 0; k < 4; ++k)
        ExpectNear(side[k], quads.builder.vertices[k]);
    // The v coordinate counts cells along the run, so it ends at 3 and not at 1.
    EXPECT_EQ(engine::Vector2(1, 3), quads.builder.uvs[2]);
    // A side number outside 0 to 5 is treated as side 5. Each pass adds a real side 5 quad and
    // then the odd one, and compares the last two groups of four vertices.
    for (const int wrong : {6, -1}) {
        quads.builder.CreateHexQuad(4, 5, 2, 1, 5, 1);
        quads.builder.CreateHexQuad(4, 5, 2, 1, wrong, 1);
        const std::size_t n = quads.builder.vertices.size();
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_EQ(quads.builder.vertices[n - 8 + k], quads.builder.vertices[n - 4 + k]);
        EXPECT_EQ(HexagonalMesh::normalLeftFront, quads.builder.normals[n - 1]);
    }
}

TEST(HexagonalMesh, EveryTriangleFacesOutwardFromItsPrism) {
    Hex hex;
    hex.voxels.Set(2, 2, 2, 1, 1);
    hex.voxels.Set(2, 2, 3, 1, 1);
    hex.Mesh();
    const auto& tris = hex.builder.trianglesLists[0];
    for (std::size_t t = 0; t < tris.size(); t += 3) {
        const Vector3 a = hex.builder.vertices[tris[t]], b = hex.builder.vertices[tris[t + 1]],
                      c = hex.builder.vertices[tris[t + 2]];
        // The winding must agree with the stored normal. Demanding more than zero also rejects
        // triangles without area.
        EXPECT_GT(engine::Dot(engine::Cross(b - a, c - a), hex.builder.normals[tris[t]]), 0) << "triangle " << t / 3;
    }
}

// Merged faces: vertex and triangle counts, exact area and one facing, over row parities and both sides.
TEST(HexagonalMesh, MergedFaceCoversExactlyItsCells) {
    struct Case {
        int z0, rows, cells;
        bool bottom;
    };
    for (const Case c : {Case{0, 2, 2, false}, Case{1, 2, 2, false}, Case{0, 1, 3, false}, Case{1, 3, 4, true},
                         Case{2, 4, 1, true}, Case{3, 1, 1, false}}) {
        Hex hex;
        const float y = 3, x0 = 1, z0 = static_cast<float>(c.z0);
        const float W = static_cast<float>(c.rows), H = static_cast<float>(c.cells);
        // Rows run along z and cells along x, so the corners go round a rectangle of c.rows by
        // c.cells. The builder adds the zigzag edges itself.
        hex.builder.CreateGreedyHexFace({x0, y, z0}, {x0, y, z0 + W}, {x0 + H, y, z0 + W}, {x0 + H, y, z0},
                                        QuadFace{1, 3, 0}, c.rows, c.cells, c.bottom, c.bottom ? 1 : 0);
        SCOPED_TRACE(testing::Message() << "z0 " << c.z0 << " rows " << c.rows << " cells " << c.cells);
        // Two rows of two cells give 4 + 12 + 8 = 24 vertices and 2 + 4 + 4 = 10 triangles.
        EXPECT_EQ(4 + 6 * c.cells + 4 * c.rows, hex.Vertices());
        EXPECT_EQ(2 + 2 * c.cells + 2 * c.rows, hex.Triangles());
        float area = 0;
        const auto& tris = hex.builder.trianglesLists[0];
        for (std::size_t t = 0; t < tris.size(); t += 3) {
            const Vector3 a = hex.builder.vertices[tris[t]], b = hex.builder.vertices[tris[t + 1]],
                          d = hex.builder.vertices[tris[t + 2]];
            // Half the y of the cross product is the triangle's signed area seen from above:
            // positive for a top face, negative for a bottom one.
            const float up = engine::Cross(b - a, d - a).y / 2;
            EXPECT_GT(c.bottom ? -up : up, 0);
            area += std::abs(up);
        }
        // One hexagon covers an area of 1: a middle band of 0.5774 and two tips of 0.2113 each.
        // The merged face must therefore add up to rows * cells.
        EXPECT_NEAR(W * H, area, 1e-3f);
    }
}

TEST(HexagonalMesh, FlatPatchesMergeIntoOneFace) {
    Hex hex;
    hex.settings.showBottom = false;
    for (int x = 0; x < 2; ++x)
        for (int z = 0; z < 2; ++z)
            hex.voxels.Set(x + 1, 2, z, 1, 1);
    hex.Mesh();
    // The outer sides of the four cells (each hides two or three), and one merged top face of 24 vertices.
    EXPECT_EQ(hex.SideQuads() * 4 + 24, hex.Vertices());
    // The side vertices come first, so the merged face starts right behind them. Its y is 3
    // because the top of layer 2 lies one cell up.
    ExpectNear({1.5f, 3, 0.211f}, hex.builder.vertices[hex.SideQuads() * 4]);

    Hex strip;
    strip.settings.showBottom = false;
    // The four switches together remove all six sides of a hexagon, which leaves just the top face
    // to count.
    strip.settings.showSouth = strip.settings.showNorth = strip.settings.showEast = strip.settings.showWest = false;
    for (int x = 0; x < 3; ++x)
        strip.voxels.Set(x, 0, 4, 1, 1);
    strip.Mesh();
    EXPECT_EQ(4 + 6 * 3 + 4, strip.Vertices());

    Hex mixed;
    mixed.settings.showBottom = false;
    mixed.voxels.Set(0, 0, 4, 1, 1);
    mixed.voxels.Set(1, 0, 4, 3, 1); // same colour, another brick: faces stay apart
    mixed.Mesh();
    // The touching cells show five sides each, 10 * 4 = 40, and two unmerged tops add 2 * 6 = 12.
    EXPECT_EQ(10 * 4 + 12, mixed.Vertices());
}

// Stacked cells: sides merge along y by colour alone, and break at a gap, a new colour or a hidden face.
TEST(HexagonalMesh, SideRunsFollowTheColumn) {
    struct Case {
        const char* name;
        int middleBrick, middleColor;
        bool leftNeighbourAtMiddle;
        int quads;
    };
    // A side that merges fully is one quad of height 3. A middle cell of another colour breaks all
    // six sides twice, giving 18, and an empty one leaves two lone cells, giving 12. The left
    // neighbour splits one side only: 5 + 2 = 7. Brick 2 lacks the lowest bit and counts as empty,
    // while 3 has it and merges with 1.
    for (const Case c :
         {Case{"one colour", 1, 1, false, 6}, Case{"another material bit", 3, 1, false, 6},
          Case{"middle of another colour", 1, 2, false, 18}, Case{"middle empty", 0, 0, false, 12},
          Case{"type bits without solid bit", 2, 1, false, 12}, Case{"left neighbour at the middle", 1, 1, true, 7}}) {
        Hex hex;
        hex.voxels.Set(3, 1, 3, 1, 1);
        hex.voxels.Set(3, 2, 3, static_cast<std::uint8_t>(c.middleBrick), static_cast<std::uint8_t>(c.middleColor));
        hex.voxels.Set(3, 3, 3, 1, 1);
        if (c.leftNeighbourAtMiddle)
            hex.voxels.Set(2, 2, 3, 1, 1);
        hex.Mesh();
        int own = 0; // quads of the column itself (its footprint starts at x = 3.5), not of its neighbour
        const auto& v = hex.builder.vertices;
        // Stepping by four works because the quads precede the caps. The column's leftmost side
        // has x 3.5 at all corners, a sum of 14 against the limit of 13.8; the neighbour's slanted
        // right sides run from 3 to 3.5 and reach only 13.
        for (std::size_t i = 0; i + 3 < v.size(); i += 4)
            if (hex.builder.normals[i].y == 0 && v[i].x + v[i + 1].x + v[i + 2].x + v[i + 3].x >= 4 * 3.45f)
                ++own;
        EXPECT_EQ(c.quads, own) << c.name;
    }
}

TEST(HexagonalMesh, NeighboursAcrossRowsHideEachOther) {
    // (x, z) in an even row touches (x - 1, z - 1) and (x, z - 1); in an odd row (x, z - 1) and (x + 1, z - 1).
    // Either way the upper cell loses both front faces, and each front cell a rear face and the one it shares.
    for (const int z : {4, 5}) {
        Hex hex;
        // For z 4 the front pair is x 2 and 3 in row 3; for z 5 it is x 3 and 4 in row 4.
        const int odd = z & 1;
        hex.voxels.Set(3, 3, z, 1, 1);
        hex.voxels.Set(3 - 1 + odd, 3, z - 1, 1, 1);
        hex.voxels.Set(3 + odd, 3, z - 1, 1, 1);
        hex.Mesh();
        // Three cells that all touch each other share three sides, so 6 of 18 quads vanish.
        EXPECT_EQ(12, hex.SideQuads()) << "z " << z;
        EXPECT_EQ(4, hex.SideQuadsFacing(HexagonalMesh::normalLeftFront) +
                         hex.SideQuadsFacing(HexagonalMesh::normalRightFront))
            << "z " << z;
    }
}

TEST(HexagonalMesh, ChunkEdgesReadTheNeighbouringChunks) {
    Hex hex(4);
    // Row 3 is odd, so the rear neighbours are x 3 and 4 in row 4, beyond the last index of a
    // chunk of size 4.
    hex.voxels.Set(3, 1, 3, 1, 1);
    hex.Mesh();
    EXPECT_EQ(1, hex.SideQuadsFacing(HexagonalMesh::normalRightBack));
    // The cell's rear-right neighbour is the first cell of the chunk one step along x and z.
    hex.voxels.Set(4, 1, 4, 1, 1);
    hex.Mesh();
    // The outside cell hides a side but is not meshed itself, otherwise its own right-back side
    // would be counted here.
    EXPECT_EQ(0, hex.SideQuadsFacing(HexagonalMesh::normalRightBack));
    EXPECT_EQ(1, hex.SideQuadsFacing(HexagonalMesh::normalLeftBack));
}

TEST(HexagonalMesh, SwitchesAndTheLowestLayer) {
    Hex hex;
    hex.settings.showEast = false;
    hex.voxels.Set(3, 0, 3, 1, 1);
    hex.settings.showBottomOfFirstLayer = false;
    hex.Mesh();
    // showEast governs the sides with normalLeft; those with normalRight stay.
    EXPECT_EQ(0, hex.SideQuadsFacing(HexagonalMesh::normalLeft));
    EXPECT_EQ(1, hex.SideQuadsFacing(HexagonalMesh::normalRight));
    EXPECT_EQ(5 * 4 + 6, hex.Vertices()); // and no bottom face in the volume's lowest layer

    hex.settings.gridYIndex = 1; // a chunk higher up shows the bottom of its first layer
    hex.Mesh();
    EXPECT_EQ(5 * 4 + 12, hex.Vertices());

    Hex empty;
    empty.Mesh();
    EXPECT_EQ(0, empty.Vertices());
}

} // namespace
} // namespace holdvane
