/*
 * Checks the greedy mesher in two ways: against a plain sweep that serves as the reference, and
 * against quad counts worked out by hand for small shapes. A test fills a voxel grid with its
 * one-voxel shell, sets the mesh settings, runs a mesher into a builder and compares the builder's
 * buffers. The comparisons are exact, order included, so a mesher that gives the same surface with
 * its quads in another order fails. Packed builds are unpacked and held against the float build of
 * the same voxels. The last tests stop builds with a bad colour or material and check what the
 * buffers keep.
 */
#include "engine/math/random.h"
#include "voxel/meshing/ambient_occlusion.h"
#include "voxel/meshing/chunk_mesher.h"
#include "voxel/meshing/chunk_voxels.h"
#include "voxel/meshing/greedy_mesher.h"
#include "voxel/meshing/mesh_builder.h"
#include "voxel/meshing/plain_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace holdvane {
namespace {

using engine::Color;
using engine::Vector3;

// Voxel colours are indices into these five entries. The random and banded fills stay within 0 to
// 3, while the failure tests use 200 to run past the end.
const std::vector<Color> palette = {Color::white, Color::red, Color::green, Color::blue, Color(0.5f, 0.4f, 0.3f)};

struct Built {
    ChunkVoxels voxels;
    ChunkMeshSettings settings;
    MeshBuilder builder;

    explicit Built(int size = 8) {
        voxels.Resize(size, size, size);
        settings.palette = palette;
    }

    // Each quad has four vertices of its own. This reads the float vertices, which a packed build
    // leaves empty, so it gives zero for one.
    int Quads() const { return static_cast<int>(builder.vertices.size() / 4); }

    // The occlusion flag has to be set before Begin takes the settings. Some tests mesh the same
    // object twice and expect the second count alone, so they rely on Begin dropping the earlier
    // build's quads.
    void Mesh(bool occlusion) {
        settings.useOcclusion = occlusion;
        builder.Begin(voxels, settings);
        AmbientOcclusion ao;
        GreedyMesher().Mesh(builder, &ao);
    }
    void MeshPlain(bool occlusion) {
        settings.useOcclusion = occlusion;
        builder.Begin(voxels, settings);
        AmbientOcclusion ao;
        testing::PlainSweep().Mesh(builder, &ao);
    }
};

void ExpectSameBuffers(const MeshBuilder& expected, const MeshBuilder& actual) {
    // Stops here when the vertices differ, since the other buffers would then differ too and only
    // add noise. A fatal failure leaves just this helper, not the test that called it.
    ASSERT_EQ(expected.vertices, actual.vertices);
    EXPECT_EQ(expected.normals, actual.normals);
    EXPECT_EQ(expected.uvs, actual.uvs);
    EXPECT_EQ(expected.colors, actual.colors);
    EXPECT_EQ(expected.trianglesLists, actual.trianglesLists);
    EXPECT_EQ(expected.convexPossible, actual.convexPossible);
    ASSERT_EQ(expected.decorationSurfaces.size(), actual.decorationSurfaces.size());
}

/// Random voxels in a chunk and its shell: several colours, bricks, materials and see-through voxels, dense enough
/// for long merges and sparse enough for holes.
void FillRandomly(Built& built, std::mt19937& random, int sizeX, int sizeY, int sizeZ) {
    built.voxels.Resize(sizeX, sizeY, sizeZ);
    std::uniform_int_distribution<int> percent(0, 99);
    // Gives a fill of 20 to 89 percent: a draw of 0 adds nothing and a draw of 99 adds 693 / 10 =
    // 69. The draws come from one generator in a fixed order, so a new draw anywhere changes the
    // chunks that follow.
    const int density = 20 + percent(random) * 7 / 10;
    const int colorCount = 1 + percent(random) % 3;
    const bool withMaterials = percent(random) < 50;
    // Runs from -1 to the size inclusive, so the shell that stands for the neighbours is filled as
    // well.
    for (int x = -1; x <= sizeX; ++x)
        for (int y = -1; y <= sizeY; ++y)
            for (int z = -1; z <= sizeZ; ++z) {
                if (percent(random) >= density)
                    continue;
                const auto brick = static_cast<std::uint8_t>(1 | (percent(random) < 15 ? 2 : 0));
                const auto color = static_cast<std::uint8_t>(percent(random) % colorCount);
                built.voxels.Set(x, y, z, brick, color, percent(random) < 10);
            }
    if (withMaterials) {
        // The material arrays must be allocated before they are indexed. The loop covers the
        // shell's entries too.
        built.voxels.AllocateMeaning();
        for (std::size_t i = 0; i < built.voxels.materials.size(); ++i) {
            built.voxels.materials[i] = static_cast<std::uint8_t>(percent(random) < 80 ? 0 : 1 + percent(random) % 2);
            built.voxels.simpleUvs[i] = built.voxels.materials[i] == 2;
            built.voxels.uvSettings[i] = {0.25f * built.voxels.materials[i], 0.5f, 0.25f, 0.5f};
        }
        // Materials 0 to 2 were handed out above, and each needs a triangle list; an index beyond
        // the count makes the build throw.
        built.settings.materialCount = 3;
    }
    auto& s = built.settings;
    s.occlusionType = static_cast<OclussionType>(percent(random) % 3);
    // Offsets are whole multiples of the chunk's size, as for a chunk inside a volume, and the
    // grid row is derived from the y offset so that the two agree: 0 for the bottom layer, 1 for
    // the one above.
    s.xOffset = sizeX * (percent(random) % 4);
    s.yOffset = sizeY * (percent(random) % 2);
    s.zOffset = sizeZ * (percent(random) % 4);
    s.gridYIndex = s.yOffset / sizeY;
    s.showBottomOfFirstLayer = percent(random) < 50;
    s.showNorth = percent(random) < 90;
    s.showWest = percent(random) < 90;
    s.convexColliders = percent(random) < 50;
    s.decorated = percent(random) < 30;
    s.voxelSize = percent(random) < 50 ? 1.f : 0.25f;
}

TEST(GreedyMesher, GivesExactlyWhatThePlainSweepGivesOnRandomChunks) {
    std::mt19937 random(1234);
    const int shapes[][3] = {{16, 16, 16}, {16, 32, 16}, {8, 8, 8}, {4, 16, 2}, {64, 4, 64}, {13, 9, 21}, {5, 64, 62}};
    for (int round = 0; round < 70; ++round) {
        const auto& shape = shapes[round % std::size(shapes)];
        for (const bool occlusion : {false, true}) {
            Built plain, fast;
            // Filled anew for each occlusion setting, so the 70 rounds give 140 different chunks,
            // with each of the seven shapes used in ten rounds.
            FillRandomly(plain, random, shape[0], shape[1], shape[2]);
            fast.voxels = plain.voxels;
            fast.settings = plain.settings;
            plain.MeshPlain(occlusion);
            fast.Mesh(occlusion);
            SCOPED_TRACE(::testing::Message() << "round " << round << ", occlusion " << occlusion);
            ExpectSameBuffers(plain.builder, fast.builder);
            // Ends the test at the first chunk whose vertices differ, because the helper's own
            // assertion cannot.
            ASSERT_FALSE(HasFatalFailure());
        }
    }
}

/// The packed quads of random chunks read back, through the one unpacking helper, as exactly the float path's
/// positions, normals, texture coordinates and colours, with the same triangles in 16 bits, the same decorations, the
/// same convex test, the same welded vertices and the same collision shape.
TEST(GreedyMesher, PackedVerticesUnpackToExactlyTheFloatVertices) {
    std::mt19937 random(4321);
    const int shapes[][3] = {{16, 16, 16}, {16, 32, 16}, {13, 9, 21}, {5, 64, 62}, {62, 62, 62}};
    const float voxelSizes[] = {1.f, 0.1f, 0.08f};
    for (int round = 0; round < 15; ++round) {
        const auto& shape = shapes[round % std::size(shapes)];
        // Shapes turn over fastest: five rounds go through them at one voxel size before the next
        // size starts. Round 7, for example, is the 13 x 9 x 21 shape at 0.1.
        const float voxelSize = voxelSizes[round / std::size(shapes)];
        for (const bool occlusion : {false, true}) {
            Built plain, packed;
            FillRandomly(plain, random, shape[0], shape[1], shape[2]);
            // Replaces the size that the random fill chose, before the settings are copied to the
            // packed build.
            plain.settings.voxelSize = voxelSize;
            packed.voxels = plain.voxels;
            packed.settings = plain.settings;
            packed.settings.packedVertices = true;
            plain.Mesh(occlusion);
            packed.Mesh(occlusion);
            SCOPED_TRACE(::testing::Message()
                         << "round " << round << ", voxel size " << voxelSize << ", occlusion " << occlusion);
            const MeshBuilder& a = plain.builder;
            const MeshBuilder& b = packed.builder;
            ASSERT_EQ(a.vertices.size(), b.packedVertices.size());
            EXPECT_TRUE(b.vertices.empty());
            const PackedChunkFrame frame = b.Frame();
            for (std::size_t i = 0; i < a.vertices.size(); ++i) {
                const UnpackedVoxelVertex v = Unpack(b.packedVertices[i], frame);
                ASSERT_EQ(a.vertices[i], v.position) << "vertex " << i;
                ASSERT_EQ(a.normals[i], v.normal) << "vertex " << i;
                ASSERT_EQ(a.uvs[i], v.uv) << "vertex " << i;
                ASSERT_EQ(a.colors[i], v.color) << "vertex " << i;
                ASSERT_EQ(a.vertices[i], UnpackPosition(b.packedVertices[i], voxelSize)) << "vertex " << i;
            }
            ASSERT_EQ(a.trianglesLists.size(), b.packedTriangles.size());
            for (std::size_t list = 0; list < a.trianglesLists.size(); ++list) {
                const auto& wide = a.trianglesLists[list];
                ASSERT_EQ(wide.size(), b.packedTriangles[list].size()) << "list " << list;
                // The cast keeps the low 16 bits, so in a build with more than 65536 vertices both
                // sides are compared after wrapping. Such builds are still checked up to this
                // point.
                for (std::size_t i = 0; i < wide.size(); ++i)
                    ASSERT_EQ(static_cast<std::uint16_t>(wide[i]), b.packedTriangles[list][i]) << "list " << list;
            }
            EXPECT_EQ(a.convexPossible, b.convexPossible);
            ASSERT_EQ(a.decorationSurfaces.size(), b.decorationSurfaces.size());
            for (std::size_t i = 0; i < a.decorationSurfaces.size(); ++i) {
                EXPECT_EQ(a.decorationSurfaces[i].corner, b.decorationSurfaces[i].corner);
                EXPECT_EQ(a.decorationSurfaces[i].edgeX, b.decorationSurfaces[i].edgeX);
                EXPECT_EQ(a.decorationSurfaces[i].edgeY, b.decorationSurfaces[i].edgeY);
            }

            // The worker's welding and collision shape read the packed vertices as they read the floats, in the builds
            // that a mesh may hold.
            if (a.vertices.size() > MeshBuilder::maxVertices)
                continue;
            for (MeshBuilder* builder : {&plain.builder, &packed.builder}) {
                // Both distances scale with the voxel: at a voxel size of 0.1 they are 0.001 and
                // 0.5. The names a and b refer to these same builders, so the comparisons below
                // see the welded results.
                builder->AutoWeld(0.01f * voxelSize, 5 * voxelSize, false);
                builder->BuildCollider();
            }
            EXPECT_EQ(a.weldVertices, b.weldVertices);
            EXPECT_EQ(a.weldNormals, b.weldNormals);
            EXPECT_EQ(a.weldUvs, b.weldUvs);
            EXPECT_EQ(a.weldColors, b.weldColors);
            EXPECT_EQ(a.weldTriangles, b.weldTriangles);
            // Either both builds have a collision shape or neither has, which makes it enough to
            // test one pointer before reading both.
            ASSERT_EQ(a.collider == nullptr, b.collider == nullptr);
            if (a.collider) {
                EXPECT_TRUE(std::ranges::equal(a.collider->Vertices(), b.collider->Vertices()));
                EXPECT_TRUE(std::ranges::equal(a.collider->Indices(), b.collider->Indices()));
            }
            ASSERT_FALSE(HasFatalFailure());
        }
    }
}

/// Rolling ground with caves, in colour bands by height and stripes across x, so that rectangles grow long and stop
/// where a key changes in the middle of a run along a row or under one across rows.
TEST(GreedyMesher, GivesExactlyWhatThePlainSweepGivesOnBandedGround) {
    std::mt19937 random(99);
    std::uniform_int_distribution<int> percent(0, 99);
    for (const bool withMaterials : {false, true}) {
        Built plain;
        constexpr int size = 62;
        plain.voxels.Resize(size, size, size);
        for (int x = -1; x <= size; ++x)
            for (int z = -1; z <= size; ++z) {
                // At x 10 and z 5 this is 20 + 85 % 23 + 1 = 37. The remainder of a negative
                // number is negative, so the shell's corner at -1, -1 drops to 10. The highest
                // possible top is 46, well inside the chunk.
                const int top = 20 + (x * 7 + z * 3) % 23 + (x / 9 + z / 13) % 5;
                for (int y = -1; y <= std::min(top, size); ++y) {
                    if ((x * 31 + y * 17 + z * 7) % 29 == 0)
                        continue;
                    // Bands are 12 voxels high, and columns 31 to 39 are shifted by one colour. At
                    // y 40 the band is 3, and in those columns 3 + 1 wraps round to 0.
                    const auto color = static_cast<std::uint8_t>((y / 12 + (x > 30 && x < 40 ? 1 : 0)) % 4);
                    plain.voxels.Set(x, y, z, 1, color, percent(random) < 2);
                }
            }
        if (withMaterials) {
            plain.voxels.AllocateMeaning();
            for (int x = 0; x < size; ++x)
                for (int y = 0; y < size; ++y)
                    for (int z = 0; z < size; ++z)
                        plain.voxels.materials[plain.voxels.Padded(x, y, z)] = z > 40 ? 1 : 0;
            plain.settings.materialCount = 2;
        }
        Built fast;
        fast.voxels = plain.voxels;
        fast.settings = plain.settings;
        plain.MeshPlain(false);
        fast.Mesh(false);
        SCOPED_TRACE(::testing::Message() << "materials " << withMaterials);
        ExpectSameBuffers(plain.builder, fast.builder);
        // Two empty builds would also be equal, so this makes sure that there was real ground to
        // compare.
        EXPECT_GT(plain.Quads(), 1000);
    }
}

/// Blocks that are solid through whole slabs, where buried voxels and squares of bits that are all set or all clear
/// take shorter roads: a chunk solid with its shell (which shows nothing), one with an empty shell, one with a pocket
/// of air and a voxel of another colour inside, and a half-filled one.
TEST(GreedyMesher, GivesExactlyWhatThePlainSweepGivesOnSolidBlocks) {
    struct Case {
        const char* name;
        int size[3];
        bool shell;
        bool pocket;
        int fillHeight;
        bool showsFaces;
    };
    // A fill height of 99 is above each of the sizes, so it means a full block. The last column
    // guards the comparison: it says whether the reference itself should show faces.
    const Case cases[] = {
        {"solid with its shell", {16, 16, 16}, true, false, 99, false},
        {"solid in an empty shell", {16, 32, 16}, false, false, 99, true},
        {"solid with a pocket", {62, 62, 62}, true, true, 99, true},
        {"half filled", {13, 9, 21}, true, true, 4, true},
    };
    for (const Case& c : cases) {
        for (const bool occlusion : {false, true}) {
            Built plain;
            plain.voxels.Resize(c.size[0], c.size[1], c.size[2]);
            // With a shell the loops start at -1 and end before size + 1, which takes in the
            // neighbours' layer on both sides. Without one they cover 0 to size - 1.
            const int from = c.shell ? -1 : 0;
            for (int x = from; x < c.size[0] - from; ++x)
                for (int y = from; y < std::min(c.size[1] - from, c.fillHeight); ++y)
                    for (int z = from; z < c.size[2] - from; ++z)
                        plain.voxels.Set(x, y, z, 1, 0);
            if (c.pocket) {
                // The pocket is 3 x 1 x 3 voxels of air at y 2, which stays covered in the
                // half-filled block too, where the top layer is y 3. The recoloured voxel lies
                // buried, so it changes a colour without adding a face.
                for (int x = 2; x < 5; ++x)
                    for (int z = 1; z < 4; ++z)
                        plain.voxels.Set(x, 2, z, 0, 0);
                plain.voxels.Set(7, 1, 6, 1, 2);
            }
            Built fast;
            fast.voxels = plain.voxels;
            fast.settings = plain.settings;
            plain.MeshPlain(occlusion);
            fast.Mesh(occlusion);
            SCOPED_TRACE(::testing::Message() << c.name << ", occlusion " << occlusion);
            ExpectSameBuffers(plain.builder, fast.builder);
            EXPECT_EQ(plain.Quads() > 0, c.showsFaces);
        }
    }
}

TEST(GreedyMesher, MergesAndHidesFacesAsExpected) {
    struct Case {
        const char* name;
        std::vector<std::array<int, 4>> voxels; // x, y, z, colour
        bool showBottomOfFirstLayer;
        int quads;
    };
    // Two voxels have 12 faces and lose the 2 that touch. Alike, their four long sides merge in
    // pairs and 6 quads remain; coloured apart, nothing merges and 10 remain. The slab's 16 voxels
    // merge into one quad a side.
    const Case cases[] = {
        {"one voxel", {{3, 3, 3, 0}}, true, 6},
        {"one voxel on the volume's floor without its bottom", {{3, 0, 3, 0}}, false, 5},
        {"two alike along x", {{3, 3, 3, 0}, {4, 3, 3, 0}}, true, 6},
        {"two coloured apart", {{3, 3, 3, 0}, {4, 3, 3, 1}}, true, 10},
        {"a 4 x 1 x 4 slab",
         {{0, 0, 0, 0},
          {1, 0, 0, 0},
          {2, 0, 0, 0},
          {3, 0, 0, 0},
          {0, 0, 1, 0},
          {1, 0, 1, 0},
          {2, 0, 1, 0},
          {3, 0, 1, 0},
          {0, 0, 2, 0},
          {1, 0, 2, 0},
          {2, 0, 2, 0},
          {3, 0, 2, 0},
          {0, 0, 3, 0},
          {1, 0, 3, 0},
          {2, 0, 3, 0},
          {3, 0, 3, 0}},
         true,
         6},
    };
    for (const Case& c : cases) {
        Built built;
        for (const auto& v : c.voxels)
            built.voxels.Set(v[0], v[1], v[2], 1, static_cast<std::uint8_t>(v[3]));
        built.settings.showBottomOfFirstLayer = c.showBottomOfFirstLayer;
        built.Mesh(false);
        EXPECT_EQ(built.Quads(), c.quads) << c.name;
        EXPECT_EQ(built.builder.trianglesLists[0].size(), static_cast<std::size_t>(c.quads) * 6) << c.name;
    }
}

TEST(GreedyMesher, EmitsNothingForAnEmptyChunk) {
    Built built;
    built.voxels.Set(-1, 2, 2, 1, 0); // only the neighbour's voxel
    built.Mesh(true);
    EXPECT_TRUE(built.builder.vertices.empty());
}

TEST(GreedyMesher, ShowsFacesTowardsSeeThroughVoxelsButNotBetweenThem) {
    Built built;
    built.voxels.Set(3, 3, 3, 1, 0);
    built.voxels.Set(4, 3, 3, 1, 1, true);
    built.Mesh(false);
    // The opaque voxel shows its face towards the glass, the glass hides its own towards it.
    EXPECT_EQ(built.Quads(), 11);

    // Of the 12 faces the two that touch are hidden, and the four long sides merge across the
    // pair, which leaves 6.
    Built glass;
    glass.voxels.Set(3, 3, 3, 1, 1, true);
    glass.voxels.Set(4, 3, 3, 1, 1, true);
    glass.Mesh(false);
    EXPECT_EQ(glass.Quads(), 6);
}

TEST(GreedyMesher, HidesBorderFacesBehindTheNeighboursVoxels) {
    // In a chunk of size 4 the voxel at x 3 is in the last layer, so whether its high-x face shows
    // depends on the shell at x 4.
    Built built(4);
    built.voxels.Set(3, 1, 1, 1, 0);
    built.Mesh(false);
    EXPECT_EQ(built.Quads(), 6);
    built.voxels.Set(4, 1, 1, 1, 0); // the right neighbour's first layer
    built.Mesh(false);
    EXPECT_EQ(built.Quads(), 5);
}

TEST(GreedyMesher, SplitsAFloorAroundAVoxelThatShadesIt) {
    Built built;
    for (int x = 0; x < 3; ++x)
        for (int z = 0; z < 3; ++z)
            built.voxels.Set(x, 0, z, 1, 0);
    built.settings.occlusionType = OclussionType::Inner;
    built.Mesh(true);
    EXPECT_EQ(built.Quads(), 6);

    built.voxels.Set(1, 1, 1, 1, 0);
    built.Mesh(true);
    int topQuads = 0;
    // One vertex a quad is enough, as a quad that faces up has a single height. The height of 1
    // leaves out the top of the added voxel, which is at 2. Without shading the floor's visible
    // top could not tell its corners apart; the differing codes are what this test is after.
    for (std::size_t i = 0; i < built.builder.vertices.size(); i += 4)
        topQuads += built.builder.normals[i] == Vector3(0, 1, 0) && built.builder.vertices[i].y == 1;
    EXPECT_GT(topQuads, 1);
}

TEST(GreedyMesher, PutsBackFacesFirst) {
    Built built;
    built.voxels.Set(2, 2, 2, 1, 0);
    built.Mesh(false);
    // The three negative directions come first, in the order x, y, z, followed by the positive
    // ones in the same order.
    const Vector3 expected[6] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int quad = 0; quad < 6; ++quad)
        EXPECT_EQ(built.builder.normals[quad * 4], expected[quad]) << quad;
}

TEST(GreedyMesher, RefusesAColourWithoutAPaletteEntry) {
    Built built;
    built.voxels.Set(2, 2, 2, 1, 200);
    EXPECT_THROW(built.Mesh(false), std::out_of_range);
}

TEST(GreedyMesher, AChunkThatFailsMidwayKeepsOnlyWholeQuads) {
    // The quads' room is not cleared when it is made: a build that stops at a bad colour must not leave the rest of
    // it behind, nor a quad half written.
    Built built(6);
    // Alternating colours keep the row from merging along x, so it gives many small quads around
    // the failure.
    for (int x = 0; x < 6; ++x)
        built.voxels.Set(x, 0, 0, 1, static_cast<std::uint8_t>(x % 2));
    built.voxels.Set(3, 4, 3, 1, 200);
    built.builder.Begin(built.voxels, built.settings);
    EXPECT_THROW(ChunkMesher().Mesh(built.builder, 0), std::out_of_range);
    const MeshBuilder& b = built.builder;
    ASSERT_FALSE(b.vertices.empty());
    EXPECT_EQ(b.vertices.size() % 4, 0u);
    EXPECT_EQ(b.normals.size(), b.vertices.size());
    EXPECT_EQ(b.uvs.size(), b.vertices.size());
    ASSERT_EQ(b.colors.size(), b.vertices.size());
    EXPECT_EQ(b.trianglesLists[0].size(), b.vertices.size() / 4 * 6);
    for (const int i : b.trianglesLists[0])
        EXPECT_LT(i, static_cast<int>(b.vertices.size()));
    // The good voxels use colours 0 and 1 only, so any other value would come from room that was
    // made but not written.
    for (const engine::Color32& c : b.colors)
        EXPECT_TRUE(c == engine::Color32(palette[0]) || c == engine::Color32(palette[1]));
    for (const Vector3& n : b.normals)
        EXPECT_FLOAT_EQ(engine::Length(n), 1);
}

TEST(GreedyMesher, APackedChunkThatFailsMidwayKeepsOnlyWholeQuadsAndTheirIndices) {
    // A side's indices are made room for at once: those of the quads after the failing one must go with them. The
    // failing voxel's west face comes third of the four that the west side shows.
    for (const bool badMaterial : {false, true}) {
        SCOPED_TRACE(badMaterial ? "a material without a list" : "a colour without a palette entry");
        Built built(6);
        // Rows at z 0, 2 and 4 do not touch. With the bad voxel at z 3, the west side at x 0 meets
        // them in the order 0, 2, 3, 4, so two quads are finished before the failure.
        for (int x = 0; x < 6; ++x)
            for (int z = 0; z < 6; z += 2)
                built.voxels.Set(x, 0, z, 1, static_cast<std::uint8_t>(x % 2));
        built.voxels.Set(0, 4, 3, 1, badMaterial ? 0 : 200);
        if (badMaterial) {
            built.voxels.AllocateMeaning();
            // Rows at z 0 and 4 get material 0 and the row at z 2 gets material 1, so the two
            // finished quads fall into different triangle lists and both lists have to be cut
            // back.
            for (int x = 0; x < 6; ++x)
                for (int z = 0; z < 6; z += 2)
                    built.voxels.materials[built.voxels.Padded(x, 0, z)] = static_cast<std::uint8_t>(z / 2 % 2);
            built.voxels.materials[built.voxels.Padded(0, 4, 3)] = 5;
            built.settings.materialCount = 2;
        }
        built.settings.packedVertices = true;
        built.settings.useOcclusion = false;
        built.builder.Begin(built.voxels, built.settings);
        EXPECT_THROW(ChunkMesher().Mesh(built.builder, 0), std::out_of_range);
        const MeshBuilder& b = built.builder;
        // Two whole quads make 8 vertices, and their 12 indices are added up over all the lists
        // below.
        ASSERT_EQ(b.packedVertices.size(), 8u);
        std::size_t indices = 0;
        for (const auto& list : b.packedTriangles) {
            indices += list.size();
            for (const std::uint16_t i : list)
                EXPECT_LT(i, b.packedVertices.size());
        }
        EXPECT_EQ(indices, 12u);
        for (const PackedVoxelVertex& v : b.packedVertices)
            EXPECT_TRUE(v.color == engine::Color32(palette[0]) || v.color == engine::Color32(palette[1]));
    }
}

TEST(GreedyMesher, RefusesAMaterialWithoutATriangleList) {
    Built built;
    built.voxels.Set(2, 2, 2, 1, 0);
    built.voxels.AllocateMeaning();
    // The colour is valid here, so the material alone causes the throw: with a count of 2 the
    // usable indices are 0 and 1.
    built.voxels.materials[built.voxels.Padded(2, 2, 2)] = 5;
    built.settings.materialCount = 2;
    EXPECT_THROW(built.Mesh(false), std::out_of_range);
}

} // namespace
} // namespace holdvane
