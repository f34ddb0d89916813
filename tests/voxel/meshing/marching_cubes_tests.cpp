/*
 * Checks the lookup tables behind marching cubes and then the surfaces built from them. The table
 * tests work on the raw arrays alone, rebuilding a surface from random grids to prove that it
 * closes. The surface tests go through one fixture: voxels are set, Begin hands them to the
 * builder, a marcher fills the builder's lists, and the assertions read those lists. Winding order
 * and iso value are static state shared by all marchers, so the test that changes them must put
 * them back. Greedy results are judged by areas, normals and colours, because the way runs merge
 * may vary.
 */
#include "voxel/meshing/chunk_voxels.h"
#include "voxel/meshing/marching_cubes.h"
#include "voxel/meshing/marching_cubes_settings.h"
#include "voxel/meshing/marching_tables.h"
#include "voxel/meshing/mesh_builder.h"
#include "voxel/objects/palette/asset_util.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

namespace holdvane {
namespace {

using engine::Color;
using engine::Vector3;
using namespace MarchingTables;

const std::vector<Color> palette = {Color::white, Color::red, Color::green};

/// Twice the midpoint of a cube edge, so that the points of neighbouring cubes compare exactly.
std::array<int, 3> EdgePoint(int x, int y, int z, int edge) {
    // Adding both ends instead of halving keeps the sum in integers. For cube (3, 3, 3) an edge
    // from corner offset (0, 0, 0) to (1, 0, 0) gives (7, 6, 6), and a neighbour sharing that edge
    // arrives at the same three numbers.
    const int a = edgeConnection[edge][0], b = edgeConnection[edge][1];
    return {2 * x + vertexOffset[a][0] + vertexOffset[b][0], 2 * y + vertexOffset[a][1] + vertexOffset[b][1],
            2 * z + vertexOffset[a][2] + vertexOffset[b][2]};
}

TEST(MarchingTables, EveryRowCutsItsOwnEdgesAndTheWholeTableMakesClosedSurfaces) {
    for (int configuration = 0; configuration < 256; ++configuration) {
        // A row ends at its first negative entry or after 16 entries, and the bound is tested
        // before the entry is read. The bits gathered in used must equal the edge mask, so a row
        // can neither use an unflagged edge nor leave a flagged one out.
        int used = 0, count = 0;
        for (; count < 16 && standardTriangles[configuration][count] >= 0; ++count)
            used |= 1 << standardTriangles[configuration][count];
        EXPECT_EQ(count % 3, 0) << configuration;
        EXPECT_EQ(used, cubeEdgeFlags[configuration]) << configuration;
    }

    // Random grids cover every configuration and every pairing of neighbouring cubes: each directed edge of the
    // surface must meet its reverse exactly once, so the surface has no hole and one facing throughout.
    std::mt19937 random(7);
    // Collects the configurations that really occurred. The fixed seed makes the grids, and so
    // this coverage, the same on each run.
    std::set<int> seen;
    for (int trial = 0; trial < 40; ++trial) {
        constexpr int n = 6;
        std::vector<bool> solid(n * n * n);
        for (auto&& s : solid)
            s = random() % 2 == 0;
        // Points beyond the grid count as empty. Together with cubes starting at -1 and ending at
        // n - 1, this wraps the solid in an empty layer, so the surface closes at the border too;
        // without it the outermost edges would have no partner.
        const auto inside = [&](int x, int y, int z) {
            return x >= 0 && y >= 0 && z >= 0 && x < n && y < n && z < n && solid[(x * n + y) * n + z];
        };
        std::map<std::array<int, 6>, int> edges;
        for (int x = -1; x < n; ++x)
            for (int y = -1; y < n; ++y)
                for (int z = -1; z < n; ++z) {
                    // A set bit means that the corner is outside. A cube wholly in empty space is
                    // therefore configuration 255 and one wholly in the solid is 0, and neither
                    // yields a triangle.
                    int configuration = 0;
                    for (int c = 0; c < 8; ++c)
                        if (!inside(x + vertexOffset[c][0], y + vertexOffset[c][1], z + vertexOffset[c][2]))
                            configuration |= 1 << c;
                    seen.insert(configuration);
                    const auto* row = standardTriangles[configuration];
                    // Steps by whole triangles, at most five. The last of the 16 entries can't
                    // begin one, hence the bound of 15.
                    for (int i = 0; i < 15 && row[i] >= 0; i += 3)
                        for (int k = 0; k < 3; ++k) {
                            // The remainder closes the loop: for k = 2 the edge runs from the
                            // third corner back to the first.
                            const auto p = EdgePoint(x, y, z, row[i + k]), q = EdgePoint(x, y, z, row[i + (k + 1) % 3]);
                            // The key holds start and end in that order, so the two directions of
                            // an edge are counted apart. A missing key starts at zero.
                            ++edges[{p[0], p[1], p[2], q[0], q[1], q[2]}];
                        }
                }
        for (const auto& [edge, uses] : edges) {
            ASSERT_EQ(uses, 1);
            // Swapping the two halves of the key gives the same edge walked the other way, which
            // the adjoining triangle must supply.
            const auto reverse = edges.find({edge[3], edge[4], edge[5], edge[0], edge[1], edge[2]});
            ASSERT_TRUE(reverse != edges.end() && reverse->second == 1) << "trial " << trial;
        }
    }
    // Without full coverage the checks above would say nothing about the configurations that never
    // came up.
    EXPECT_EQ(seen.size(), 256u);
}

TEST(MarchingTables, KeepsTheListedTrianglesOfThinnedRows) {
    // Reads a row of the thinned table up to its terminator, so rows compare as plain lists.
    const auto triangles = [](int row) {
        std::vector<int> values;
        for (int i = 0; i < 16 && triangleConnectionTable[row][i] >= 0; ++i)
            values.push_back(triangleConnectionTable[row][i]);
        return values;
    };
    // 0x109 has bits 0, 3 and 8 set. The mask follows the standard table, not the thinned one:
    // configuration 1 still flags three edges although its thinned row is empty.
    EXPECT_EQ(cubeEdgeFlags[1], 0x109);
    EXPECT_EQ(cubeEdgeFlags[255], 0);
    EXPECT_EQ(triangles(2), (std::vector<int>{0, 1, 9}));
    EXPECT_TRUE(triangles(1).empty());
    EXPECT_EQ(triangles(254), (std::vector<int>{0, 3, 8}));
    EXPECT_EQ(triangles(15), (std::vector<int>{9, 8, 10, 10, 8, 11}));
    EXPECT_EQ(triangles(5), (std::vector<int>{1, 2, 10}));
    // Three rows list their third triangle before the second.
    const auto* full = standardTriangles[57];
    // The first triangle of the standard row is dropped here, and entries 6 to 8 come ahead of 3
    // to 5. Sorting the row into standard order would break this.
    EXPECT_EQ(triangles(57), (std::vector<int>{full[6], full[7], full[8], full[3], full[4], full[5]}));
    const auto* fifth = standardTriangles[61];
    EXPECT_EQ(triangles(61), (std::vector<int>{fifth[0], fifth[1], fifth[2], fifth[6], fifth[7], fifth[8], fifth[12],
                                               fifth[13], fifth[14]}));
    // Counts rows whose length differs from the standard row. If a standard row had no -1, find
    // would return the end and the length would be 16.
    int thinned = 0;
    for (int row = 0; row < 256; ++row)
        thinned += triangles(row).size() !=
                   static_cast<std::size_t>(std::find(standardTriangles[row], standardTriangles[row] + 16, -1) -
                                            standardTriangles[row]);
    EXPECT_EQ(thinned, 156);

    // Swapping inside and outside at all four corners cuts the same edges, so entry i equals entry
    // 15 - i: entries 1 and 14 both hold 13.
    const std::int32_t tetrahedra[16] = {0, 13, 19, 30, 38, 43, 53, 56, 56, 53, 43, 38, 30, 19, 13, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(tetrahedronEdgeFlags[i], tetrahedra[i]) << i;
}

// An 8 by 8 by 8 chunk with the test palette. Voxels and settings are to be changed between
// construction and a run, since both run methods start by passing them to Begin.
struct Marched {
    ChunkVoxels voxels;
    ChunkMeshSettings settings;
    MeshBuilder builder;

    Marched() {
        voxels.Resize(8, 8, 8);
        settings.palette = palette;
    }
    void Run(MarchingCubes::Mode mode) {
        builder.Begin(voxels, settings);
        MarchingCubes().PrepareMesh(builder, mode);
    }
    // Unlike Run, this takes its triangle templates from the shared current settings.
    void RunGreedy() {
        builder.Begin(voxels, settings);
        MarchingCubes().PrepareGreedyMesh(builder, *MarchingCubesSettings::Current());
    }
    // Folds vertices that coincide into one entry. Floats are compared exactly, which suits
    // surfaces whose points land on whole coordinates.
    std::set<std::array<float, 3>> Positions() const {
        std::set<std::array<float, 3>> positions;
        for (const auto& v : builder.vertices)
            positions.insert({v.x, v.y, v.z});
        return positions;
    }
};

// The points lie a full voxel from (3, 3, 3), on the neighbouring grid points, not halfway to
// them.
const std::set<std::array<float, 3>> octahedron = {{2, 3, 3}, {4, 3, 3}, {3, 2, 3}, {3, 4, 3}, {3, 3, 2}, {3, 3, 4}};

TEST(MarchingCubes, TurnsALoneVoxelIntoAnOctahedronOfItsColour) {
    Marched marched;
    marched.voxels.Set(3, 3, 3, 5, 2);
    marched.Run(MarchingCubes::Mode::Cubes);
    // Eight cubes have the voxel as a corner and each makes one triangle with its own three
    // vertices: 8 * 3 = 24, folding to six positions.
    EXPECT_EQ(marched.builder.vertices.size(), 24u);
    EXPECT_EQ(marched.Positions(), octahedron);
    for (const auto& color : marched.builder.colors)
        EXPECT_EQ(color, engine::Color32(Color::green));
    // Each triangle faces away from the voxel.
    const auto& v = marched.builder.vertices;
    // The normal of a triangle's first vertex is compared with the direction from the voxel to the
    // triangle's centre; a positive product means it points outward.
    for (std::size_t i = 0; i < v.size(); i += 3) {
        const Vector3 centre = (v[i] + v[i + 1] + v[i + 2]) / 3.f;
        EXPECT_GT(engine::Dot(marched.builder.normals[i], centre - Vector3(3)), 0);
    }

    Marched greedy;
    greedy.voxels.Set(3, 3, 3, 1, 2);
    greedy.RunGreedy();
    EXPECT_EQ(greedy.Positions(), octahedron);
    EXPECT_EQ(greedy.builder.uvs.size(), greedy.builder.vertices.size());
}

TEST(MarchingCubes, TheSharedWindingFlipsFacingAndTheSharedIsoValueMovesTheSurface) {
    // The destructor runs even when a failed ASSERT leaves the test early, so later tests don't
    // inherit the changed statics.
    struct Restore {
        ~Restore() {
            MarchingCubes::SetWindingOrder(0, 1, 2);
            MarchingCubes::SetTarget(0);
        }
    } restore;
    for (const auto mode : {MarchingCubes::Mode::Cubes, MarchingCubes::Mode::Tetrahedrons}) {
        Marched usual, flipped;
        usual.voxels.Set(3, 3, 3, 1, 2);
        flipped.voxels.Set(3, 3, 3, 1, 2);
        usual.Run(mode);
        MarchingCubes::SetWindingOrder(2, 1, 0);
        flipped.Run(mode);
        // Reset within the loop as well, because the next mode's usual run must start from the
        // default winding.
        MarchingCubes::SetWindingOrder(0, 1, 2);
        ASSERT_FALSE(usual.builder.vertices.empty());
        EXPECT_EQ(flipped.builder.vertices, usual.builder.vertices);
        EXPECT_EQ(flipped.builder.normals, usual.builder.normals) << "normals follow the table, not the winding";
        EXPECT_EQ(flipped.builder.colors, usual.builder.colors);
        const auto& a = usual.builder.Triangles();
        const auto& b = flipped.builder.Triangles();
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); i += 3) {
            // Only the index order may differ: a triangle listed as 0, 1, 2 comes back as 2, 1, 0.
            EXPECT_EQ(b[i], a[i + 2]);
            EXPECT_EQ(b[i + 1], a[i + 1]);
            EXPECT_EQ(b[i + 2], a[i]);
        }
    }

    // Solid corners read 2: at an iso value of 2 every corner counts as outside, so there is no surface at all.
    MarchingCubes::SetTarget(2);
    Marched none;
    none.voxels.Set(3, 3, 3, 1, 2);
    none.Run(MarchingCubes::Mode::Cubes);
    EXPECT_TRUE(none.builder.vertices.empty());
}

TEST(MarchingCubes, SplitsCubesIntoTetrahedraWithinTheSameCorners) {
    Marched marched;
    marched.voxels.Set(3, 3, 3, 1, 1);
    marched.Run(MarchingCubes::Mode::Tetrahedrons);
    ASSERT_FALSE(marched.builder.vertices.empty());
    // The cubes touching the voxel reach one unit along each axis, so their farthest corner is the
    // square root of 3 away. The small extra allows for rounding.
    for (const auto& p : marched.builder.vertices)
        EXPECT_LE(engine::Distance(p, Vector3(3)), std::sqrt(3.f) + 1e-4f);
    EXPECT_TRUE(marched.builder.uvs.empty());
}

TEST(MarchingCubes, MarchesThePlaneBeyondTheLowXAndZFacesButNotBelow) {
    Marched marched;
    // Index -1 addresses the padding around the chunk, which holds the neighbours' border voxels.
    // A surface reaches one voxel beyond its solid, so this one ends at x = 0, whereas the voxel
    // below would put points at x from 2 to 4.
    marched.voxels.Set(-1, 0, 3, 1, 0); // in the left neighbour
    marched.voxels.Set(3, -1, 3, 1, 0); // in the bottom neighbour
    marched.Run(MarchingCubes::Mode::Cubes);
    for (const auto& p : marched.builder.vertices)
        EXPECT_LT(p.x, 1) << "only the left neighbour's voxel reaches this chunk's cubes";
}

TEST(GreedyMarching, MergesAFlatTopIntoOneRectangleWithBevelledRims) {
    Marched marched;
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y <= 4; ++y)
            for (int z = 0; z < 8; ++z)
                marched.voxels.Set(x, y, z, 1, 0);
    // 27 set bits, one for each chunk of the 3 by 3 by 3 block with this one in the middle.
    marched.voxels.presentChunks = 0x7ffffff; // every neighbour exists, and is empty
    marched.RunGreedy();
    int flatTop = 0, bevels = 0;
    const auto& b = marched.builder;
    for (std::size_t i = 0; i < b.vertices.size(); i += 3) {
        // The solid ends at y = 4 and its surface lies one voxel higher, at 5. One merged
        // rectangle is two triangles; an unmerged top would give more.
        if (b.normals[i] == Vector3(0, 1, 0) && b.vertices[i].y == 5)
            ++flatTop;
        else if (b.normals[i].y > 0.5f && b.normals[i].y < 0.9f)
            ++bevels;
    }
    EXPECT_EQ(flatTop, 2);
    EXPECT_GT(bevels, 0);
}

TEST(GreedyMarching, DrawsEachCubeOnceAcrossAChunkSeam) {
    // A box across the x seam of two 16-wide chunks, against the same box in one 32-wide chunk: areas add up the
    // same way however the runs merge, so a cube drawn twice or not at all shows.
    const auto fill = [](ChunkVoxels& voxels, int offsetX) {
        // Fills the padding too, so that both chunks know the voxels across the seam. With an
        // offset of 16, the right chunk's x = -1 is box column 15. The sizes are read here, so
        // Resize has to come first.
        for (int x = -1; x <= voxels.sizeX; ++x)
            for (int y = -1; y <= voxels.sizeY; ++y)
                for (int z = -1; z <= voxels.sizeZ; ++z) {
                    const int vx = x + offsetX;
                    if (vx >= 10 && vx < 22 && y >= 0 && y < 5 && z >= 4 && z < 12)
                        voxels.Set(x, y, z, 1, 0);
                }
    };
    // The cross product's length is twice a triangle's area, which does no harm as both sides of
    // the comparison are doubled. The vector sum adds facing: a flipped triangle leaves the total
    // alone but changes the sum. Neither depends on position, so the two chunks add up without
    // being shifted.
    const auto area = [](const MeshBuilder& b) {
        Vector3 weighted(0);
        float total = 0;
        for (std::size_t i = 0; i + 2 < b.vertices.size(); i += 3) {
            const Vector3 n = engine::Cross(b.vertices[i + 1] - b.vertices[i], b.vertices[i + 2] - b.vertices[i]);
            total += engine::Length(n);
            weighted += n;
        }
        return std::pair{total, weighted};
    };
    Marched whole;
    whole.voxels.Resize(32, 16, 16);
    fill(whole.voxels, 0);
    whole.RunGreedy();

    Marched left, right;
    left.voxels.Resize(16, 16, 16);
    fill(left.voxels, 0);
    right.voxels.Resize(16, 16, 16);
    fill(right.voxels, 16);
    // The bit index is (dx + 1) * 9 + (dy + 1) * 3 + (dz + 1): bit 22 for the chunk to the right,
    // bit 4 for the one to the left.
    left.voxels.presentChunks |= 1u << (2 * 9 + 1 * 3 + 1);  // the right neighbour
    right.voxels.presentChunks |= 1u << (0 * 9 + 1 * 3 + 1); // the left neighbour
    right.settings.xOffset = 16;
    left.RunGreedy();
    right.RunGreedy();

    const auto [wholeArea, wholeNormal] = area(whole.builder);
    const auto [leftArea, leftNormal] = area(left.builder);
    const auto [rightArea, rightNormal] = area(right.builder);
    EXPECT_NEAR(leftArea + rightArea, wholeArea, 1e-3f);
    EXPECT_LT(engine::Distance(leftNormal + rightNormal, wholeNormal), 1e-3f);
    // Both parts must be drawn; one chunk drawing the whole box would also satisfy the sums.
    EXPECT_GT(leftArea, 0);
    EXPECT_GT(rightArea, 0);
}

TEST(GreedyMarching, KeepsGlassApartFromStone) {
    Marched marched;
    for (int x = 2; x < 5; ++x)
        for (int y = 2; y < 5; ++y)
            for (int z = 2; z < 5; ++z)
                marched.voxels.Set(x, y, z, 1, 0);
    // The glass voxel is the centre of the stone block and has stone on all sides, so red can
    // appear only if the border between the two kinds gets a surface.
    marched.voxels.Set(3, 3, 3, 1, 1, true);
    marched.RunGreedy();
    bool glass = false;
    for (const auto& c : marched.builder.colors)
        glass |= c == engine::Color32(Color::red);
    EXPECT_TRUE(glass);
}

TEST(GreedyMarching, MakesNoDownwardSurfaceUnderTheVolumesFloor) {
    Marched marched;
    for (int x = 0; x < 8; ++x)
        for (int z = 0; z < 8; ++z)
            marched.voxels.Set(x, 0, z, 1, 0);
    marched.settings.showBottomOfFirstLayer = false;
    marched.RunGreedy();
    // Sides and bevels may be level or tilt upward; the tolerance covers rounding in level
    // normals.
    for (const auto& n : marched.builder.normals)
        EXPECT_GE(n.y, -0.01f);
}

TEST(GreedyMarching, TheAuthoringOperationsGiveEveryTemplateItsCoordinatesAndAxes) {
    MarchingCubesSettings settings;
    settings.CorrectUvs();
    EXPECT_TRUE(settings.uvs.empty()) << "no coordinates, nothing to correct";

    // Configuration 2 keeps one triangle of its row, 15 two, and the thinned configuration 1 none.
    settings.CreateUVsArray();
    ASSERT_EQ(settings.uvs.size(), 256u);
    EXPECT_EQ(settings.uvs[2].size(), 3u);
    EXPECT_EQ(settings.uvs[15].size(), 6u);
    EXPECT_TRUE(settings.uvs[1].empty());
    EXPECT_EQ(settings.ambient[15].size(), 6u);
    settings.AddUVDimentions();
    // One entry per triangle, not per vertex: configuration 15 has six coordinates but two axes,
    // both starting at -1.
    EXPECT_EQ(settings.uvDimensions[15], (std::vector<int>{-1, -1}));

    const std::vector<engine::Vector2> authored(6, engine::Vector2(0.5f, 0.25f));
    settings.uvs[15] = authored;
    settings.uvDimensions[15] = {1, 2};
    // The length decides what CorrectUvs does. Six coordinates for two triangles stay as authored,
    // while one coordinate for a single triangle is replaced by three zeros and its axis goes back
    // to -1.
    settings.uvs[2] = {engine::Vector2(1)}; // one coordinate where the template has three
    settings.uvDimensions[2] = {0};
    settings.CorrectUvs();
    EXPECT_EQ(settings.uvs[15], authored) << "a table of the right length is kept";
    EXPECT_EQ(settings.uvDimensions[15], (std::vector<int>{1, 2}));
    EXPECT_EQ(settings.uvs[2], std::vector<engine::Vector2>(3, engine::Vector2(0)));
    EXPECT_EQ(settings.uvDimensions[2], std::vector<int>{-1});

    // Ties the path constants together: default folder, name and extension must convert to the
    // resource path, so changing one alone fails here.
    EXPECT_EQ(AssetUtil::GetResourceRelativePath(std::string(MarchingCubesSettings::defaultPath) +
                                                     MarchingCubesSettings::defaultName + ".asset",
                                                 true, true),
              MarchingCubesSettings::resourcePath);
}

} // namespace
} // namespace holdvane
