/*
 * Follows a mesh builder from the raw lists to a finished mesh or collider. A fixture fills the
 * lists through the greedy mesher or by hand, and the later steps (normals, welding, hull, mesh)
 * work on what is already there, so their order matters. The expected values are worked out from
 * small shapes whose faces can be counted. The last tests turn to the pool of builders, which is
 * static and shared by the process, so they measure changes from its state at the start rather
 * than absolute numbers.
 */
#include "engine/render/mesh.h"
#include "support/engine_test.h"
#include "voxel/meshing/chunk_voxels.h"
#include "voxel/meshing/greedy_mesher.h"
#include "voxel/meshing/mesh_builder.h"
#include "voxel/meshing/mesh_utils.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

const std::vector<Color> palette = {Color::white, Color::red, Color(0.2f, 0.4f, 0.6f, 1)};

// The constructor already calls Begin, so a test may add vertices by hand at once. Greedy calls it
// again, because by then voxels and settings have changed.
struct Build {
    ChunkVoxels voxels;
    ChunkMeshSettings settings;
    MeshBuilder builder;

    Build() {
        voxels.Resize(8, 8, 8);
        settings.palette = palette;
        builder.Begin(voxels, settings);
    }
    void Greedy(bool occlusion) {
        settings.useOcclusion = occlusion;
        builder.Begin(voxels, settings);
        AmbientOcclusion ao;
        GreedyMesher().Mesh(builder, &ao);
    }
    /// A triangle of its own three vertices.
    void Triangle(Vector3 a, Vector3 b, Vector3 c, Color color = Color::white) {
        const Vector3 corners[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            // The index is taken before the vertex is added, so it has to name the vertex about to
            // be appended. Swapping the two calls would shift the triangle by one.
            builder.AddTris(builder.GetVertIndex());
            builder.AddVert(corners[i]);
            builder.AddNormal(Vector3(0, 1, 0));
            builder.AddColor(color);
        }
    }
};

TEST(MeshBuilderEmission, ShadesCornersTowardsTheOcclusionColours) {
    Build build;
    for (int x = 0; x < 3; ++x)
        build.voxels.Set(x, 0, 1, 1, 2);
    build.voxels.Set(1, 1, 0, 1, 2); // a wall behind the middle of the row
    build.settings.occlusionType = OclussionType::Inner;
    const Color face = palette[2];
    // One builder for builds of other shadings in turn: each takes its own corners, none an earlier build's.
    const struct {
        Color shade;
        float strength;
    } shadings[] = {{build.settings.occlusionShadeColor, build.settings.occlusionStrength},
                    {Color(0.9f, 0.1f, 0.1f, 1), 0.1f},
                    {build.settings.occlusionShadeColor, build.settings.occlusionStrength}};
    for (const auto& shading : shadings) {
        build.settings.occlusionShadeColor = shading.shade;
        build.settings.occlusionStrength = shading.strength;
        build.Greedy(true);
        // The crease colour lies three strengths of the way from face to shade. For the second
        // shading that is 0.3: green goes from 0.4 to 0.31, blue from 0.6 to 0.45.
        const engine::Color32 shaded(face + (shading.shade - face) * (shading.strength * 3));
        bool sawShade = false;
        for (const engine::Color32& c : build.builder.colors) {
            const bool plain = c == engine::Color32(face);
            const bool crease = c == shaded;
            // Deeper shading than the crease is allowed, but nothing between plain and crease. Red
            // is left out because the second shade raises it, from 0.2 towards 0.9.
            EXPECT_TRUE(plain || crease || (c.g < shaded.g && c.b < shaded.b)) << int(c.r) << " " << int(c.g);
            sawShade |= crease;
        }
        EXPECT_TRUE(sawShade) << shading.strength;
    }
}

TEST(MeshBuilderEmission, LaysTextureCoordinatesAcrossTheQuad) {
    Build build;
    // Comes before the write to uvSettings, which is indexed by padded position, not by plain
    // chunk coordinates.
    build.voxels.AllocateMeaning();
    for (int x = 0; x < 4; ++x) {
        build.voxels.Set(x, 2, 3, 1, 0);
        build.voxels.uvSettings[build.voxels.Padded(x, 2, 3)] = {0.5f, 0.25f, 1, 1};
    }
    build.Greedy(false);
    // The top quad runs 4 voxels along x at z = 3: u over the sweep's outer axis (x), v over its inner one (z).
    const auto& b = build.builder;
    // The greedy mesher gives each quad four vertices of its own; only quads facing up are
    // compared.
    for (std::size_t q = 0; q < b.vertices.size(); q += 4) {
        if (b.normals[q] != Vector3(0, 1, 0))
            continue;
        // One voxel covers an eighth of the texture. Four voxels along x take u from 0.5 to 1, and
        // the single voxel at z = 3 takes v from 0.625 to 0.75.
        const float step = 1.f / 8;
        EXPECT_EQ(b.uvs[q], Vector2(0.5f, 0.25f + 3 * step));
        EXPECT_EQ(b.uvs[q + 1], Vector2(0.5f, 0.25f + 4 * step));
        EXPECT_EQ(b.uvs[q + 2], Vector2(0.5f + 4 * step, 0.25f + 4 * step));
        EXPECT_EQ(b.uvs[q + 3], Vector2(0.5f + 4 * step, 0.25f + 3 * step));
    }
}

TEST(MeshBuilderPost, SmoothsNormalsOnlyAcrossShallowEdges) {
    // Two triangles meeting along the z axis at 30 degrees, each with its own vertices on the shared edge.
    const float a = 15 * 0.017453292f;
    // Both wings rise 15 degrees from the horizontal, so their normals are 30 degrees apart:
    // beyond the limit of 10, within that of 55.
    const Vector3 left(-std::cos(a), std::sin(a), 0), right(std::cos(a), std::sin(a), 0);
    for (const float angle : {10.f, 55.f}) {
        Build build;
        build.Triangle({0, 0, 0}, {0, 0, 1}, left);
        // Walks the shared edge the opposite way, so both triangles face down and their averaged
        // normal is (0, -1, 0). With the same direction the two would face opposite sides.
        build.Triangle({0, 0, 1}, {0, 0, 0}, right);
        build.builder.RecalculateNormals(angle);
        const Vector3 own = engine::Normalized(engine::Cross(Vector3(0, 0, 1), left));
        const auto& n = build.builder.normals;
        if (angle == 10.f)
            EXPECT_LT(engine::Distance(n[0], own), 1e-5f);
        else
            EXPECT_LT(engine::Distance(n[0], Vector3(0, -1, 0)), 1e-5f);
        // The corner that only one triangle uses keeps that triangle's normal either way.
        EXPECT_LT(engine::Distance(n[2], own), 1e-5f);
    }
    // A closed box keeps its flat faces at 10 degrees.
    Build box;
    box.voxels.Set(2, 2, 2, 1, 0);
    box.Greedy(false);
    // A copy, since the recalculation overwrites the builder's normals. The box's faces meet at 90
    // degrees, so none may blend.
    const auto flat = box.builder.normals;
    box.builder.RecalculateNormals(10);
    EXPECT_EQ(box.builder.normals, flat);
}

TEST(MeshBuilderPost, WeldsVerticesThatAgreeInPlaceColourNormalAndTexture) {
    struct Case {
        const char* name;
        Vector3 offset;
        Color second;
        int welded;
    };
    // Alpha doesn't keep vertices apart, but colour does. The two distances fit a squared
    // comparison with the 0.01 passed below: 0.05 squared is 0.0025, under it, and 0.2 squared is
    // 0.04, over it.
    const Case cases[] = {
        {"same place", {0, 0, 0}, Color::white, 1},
        {"other colour", {0, 0, 0}, Color::red, 2},
        {"other alpha only", {0, 0, 0}, Color::white.WithAlpha(0.5f), 1},
        {"0.05 apart", {0.05f, 0, 0}, Color::white, 1},
        {"0.2 apart", {0.2f, 0, 0}, Color::white, 2},
    };
    for (const Case& c : cases) {
        Build build;
        for (const auto& [position, color] :
             {std::pair{Vector3(1), Color::white}, std::pair{Vector3(1) + c.offset, c.second}}) {
            build.builder.AddVert(position);
            build.builder.AddNormal({0, 1, 0});
            build.builder.AddColor(color);
        }
        // Results go to separate weld lists. No texture coordinates were added, so the welded ones
        // must stay empty too.
        ASSERT_TRUE(build.builder.AutoWeld(0.01f, 5, false));
        EXPECT_EQ(build.builder.weldVertices.size(), static_cast<std::size_t>(c.welded)) << c.name;
        EXPECT_TRUE(build.builder.weldUvs.empty()) << c.name;
    }
    // With no vertices there is nothing to weld, and the call reports this by returning false.
    Build empty;
    EXPECT_FALSE(empty.builder.AutoWeld(0.01f, 5, false));
}

TEST(MeshBuilderPost, BakesAHullOnlyForShapesThatAreNotOneBox) {
    Build box;
    box.settings.convexColliders = true;
    // Two voxels side by side still form one box, so no hull is baked even though convex colliders
    // are switched on.
    box.voxels.Set(1, 1, 1, 1, 0);
    box.voxels.Set(2, 1, 1, 1, 0);
    box.Greedy(false);
    box.builder.AutoWeld(0.01f, 5, false);
    box.builder.BakeConvex();
    EXPECT_FALSE(box.builder.convexBaked);

    Build corner;
    corner.settings.convexColliders = true;
    corner.voxels.Set(1, 1, 1, 1, 0);
    corner.voxels.Set(2, 1, 1, 1, 0);
    // The third voxel turns the pair into an L, which a single box can't describe.
    corner.voxels.Set(1, 2, 1, 1, 0);
    corner.Greedy(false);
    corner.builder.AutoWeld(0.01f, 5, false);
    corner.builder.BakeConvex();
    ASSERT_TRUE(corner.builder.convexBaked);
    // The hull has its own vertex list; its indices refer to that list, not to the builder's
    // vertices.
    for (const int index : corner.builder.convexTriangles)
        EXPECT_LT(index, static_cast<int>(corner.builder.convexVertices.size()));
    // BakeConvex sets the collider itself, without a call to BuildCollider.
    ASSERT_TRUE(corner.builder.collider);
    EXPECT_TRUE(corner.builder.collider->IsConvex());
}

// The engine fixture supplies the log and RunUntilReally used below.
class MeshBuilderMesh : public engine::EngineTest {};

TEST_F(MeshBuilderMesh, GivesOneSubmeshPerMaterialInUse) {
    Build build;
    build.voxels.AllocateMeaning();
    build.voxels.Set(1, 1, 1, 1, 0);
    build.voxels.Set(5, 5, 5, 1, 0);
    // Material 1 stays unused, so three materials give two submeshes. usedMaterials maps a submesh
    // back to its material: submesh 1 is material 2.
    build.voxels.materials[build.voxels.Padded(5, 5, 5)] = 2;
    build.settings.materialCount = 3;
    build.Greedy(false);
    engine::Mesh mesh;
    build.builder.CreateMesh(mesh);
    EXPECT_EQ(mesh.SubmeshCount(), 2);
    EXPECT_EQ(build.builder.usedMaterials, (std::vector<int>{0, 2}));
    // One lone voxel has 6 faces of 2 triangles, so 36 indices. The two voxels together have 2 * 6
    // * 4 = 48 vertices and 24 triangles.
    EXPECT_EQ(mesh.Triangles(1).size(), 36u);
    EXPECT_EQ(mesh.Uvs().size(), 48u);

    build.builder.BuildCollider();
    ASSERT_TRUE(build.builder.collider);
    EXPECT_EQ(build.builder.collider->TriangleCount(), 24);
}

TEST_F(MeshBuilderMesh, RefusesMeshesBeyondSixteenBitIndices) {
    // The limit is inclusive: exactly maxVertices still makes a mesh, and one more leaves it empty
    // and logs an error.
    for (const int count : {MeshBuilder::maxVertices, MeshBuilder::maxVertices + 1}) {
        Build build;
        for (int i = 0; i < count; ++i) {
            // Lays the vertices out in rows of 100, so indices 0, 1 and 100 form a proper triangle
            // with corners (0, 0, 0), (1, 0, 0) and (0, 0, 1).
            build.builder.AddVert(Vector3(static_cast<float>(i % 100), 0, static_cast<float>(i / 100)));
            build.builder.AddNormal({0, 1, 0});
            build.builder.AddColor(Color::white);
        }
        build.builder.AddTris(0);
        build.builder.AddTris(1);
        build.builder.AddTris(100);
        engine::Mesh mesh;
        build.builder.CreateMesh(mesh);
        if (count == MeshBuilder::maxVertices) {
            EXPECT_EQ(mesh.VertexCount(), count);
        } else {
            EXPECT_EQ(mesh.VertexCount(), 0);
            EXPECT_THAT(log.Take(engine::LogLevel::Error),
                        ::testing::ElementsAre(::testing::HasSubstr("Copy size too big to generate Preview")));
        }
    }
}

TEST(MeshBuilderPool, KeepsWhatItMadeAndStoresEachBuilderOnce) {
    // The pool is the process's own and outlives the tests before this one: what they left waiting stays.
    const int waiting = MeshBuilderPool::Waiting();
    const int created = MeshBuilderPool::Created();
    // Fill takes the number that should be waiting afterwards, not the number to add, so this
    // creates exactly six.
    MeshBuilderPool::Fill(waiting + 6);
    EXPECT_EQ(MeshBuilderPool::Waiting(), waiting + 6);
    EXPECT_EQ(MeshBuilderPool::Created(), created + 6);
    auto builder = MeshBuilderPool::Take();
    EXPECT_EQ(MeshBuilderPool::Waiting(), waiting + 5);
    MeshBuilderPool::Store(builder);
    // Storing the same builder again must not add a second entry, or two later calls to Take could
    // hand out one builder twice.
    MeshBuilderPool::Store(builder);
    EXPECT_EQ(MeshBuilderPool::Waiting(), waiting + 6);
}

TEST_F(MeshBuilderMesh, TheWarmUpFillsThePoolAtOnceOrOnAWorkerAfterAStep) {
    const int waiting = MeshBuilderPool::Waiting();
    MeshBuilderPool::InitPools(waiting + 3, false);
    EXPECT_EQ(MeshBuilderPool::Waiting(), waiting + 3);

    engine::Routine warmUp = MeshBuilderPool::InitPoolsAsync(waiting + 5);
    EXPECT_TRUE(warmUp.Step()) << "the first step only lets time pass";
    EXPECT_EQ(MeshBuilderPool::Waiting(), waiting + 3);
    // False means the routine has finished, and the pool is full by the time this step returns.
    EXPECT_FALSE(warmUp.Step());
    EXPECT_EQ(MeshBuilderPool::Waiting(), waiting + 5);

    MeshBuilderPool::InitPools(waiting + 8, true);
    // With true the call returns before the pool need be full, so the test keeps the engine
    // running until the count is reached or the limit runs out.
    EXPECT_TRUE(RunUntilReally([&] { return MeshBuilderPool::Waiting() == waiting + 8; }, 10));
}

} // namespace
} // namespace holdvane
