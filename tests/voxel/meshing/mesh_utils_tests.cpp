/*
 * Checks the mesh helpers on small shapes whose results can be worked out by hand: a coloured
 * cube, a square of two triangles and a few loose points. Most expectations are vertex, triangle
 * or line counts, taken before and after a call on the same mesh. Several tests also pass null,
 * which the helpers have to accept.
 */
#include "engine/render/debug_draw.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/math_utils.h"
#include "support/engine_test.h"
#include "voxel/meshing/mesh_utils.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

using engine::Color;
using engine::Vector3;

class MeshUtilsTest : public engine::EngineTest {
protected:
    // Works on a copy, so welding or moving it leaves the mesh behind Mesh::Cube() alone. The
    // colours are there because AutoWeld leaves a mesh without them unwelded.
    std::shared_ptr<engine::Mesh> ColouredCube() {
        auto mesh = std::make_shared<engine::Mesh>(*engine::Mesh::Cube());
        std::vector<Color> colors(mesh->VertexCount(), Color::red);
        mesh->SetColors(colors);
        return mesh;
    }
};

TEST_F(MeshUtilsTest, WeldsACubeByNormalsOrByPlaceAlone) {
    auto cube = ColouredCube();
    // A cube has 6 faces of 4 corners, 24 vertices in all. The three that meet at a corner have
    // different normals, so this call merges none of them.
    MeshUtils::AutoWeld(cube.get(), 0.001f, 0.5f, false, false, false);
    EXPECT_EQ(cube->VertexCount(), 24);
    // Going by place alone, the three vertices at a corner become one, which leaves 8. The 12
    // triangles remain and are merely pointed at the shared vertices.
    MeshUtils::AutoWeld(cube.get(), 0.001f, 0.5f, false, true, false);
    EXPECT_EQ(cube->VertexCount(), 8);
    EXPECT_EQ(cube->Normals().size(), 8u);
    EXPECT_EQ(cube->TriangleCount(), 12);
    MeshUtils::AutoWeld(nullptr, 0.001f, 0.5f, false, true, true);

    // Without a colour per vertex there is nothing to tell the vertices apart by: the mesh stays as it was.
    auto bare = std::make_shared<engine::Mesh>(*engine::Mesh::Cube());
    MeshUtils::AutoWeld(bare.get(), 0.001f, 0.5f, false, true, false);
    EXPECT_EQ(bare->VertexCount(), 24);
    EXPECT_EQ(bare->TriangleCount(), 12);
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 1u);
}

TEST_F(MeshUtilsTest, MovesThePivotAndRecoloursWithinATolerance) {
    auto cube = ColouredCube();
    // The pivot acts as a fraction of the bounds: 0.5 is the middle and 0 the low end. The unit
    // cube therefore stays centred on x and z, but now stands on y = 0.
    MeshUtils::MovePivot(cube.get(), {0.5f, 0, 0.5f});
    EXPECT_EQ(cube->BoundsMin(), Vector3(-0.5f, 0, -0.5f));
    EXPECT_EQ(cube->BoundsMax(), Vector3(0.5f, 1, 0.5f));

    // With 0.5 and 0 as the last arguments the red channel stays full; with 2 and 1 the same red
    // turns to blue.
    MeshUtils::ReplaceColor(cube.get(), Color::red, Color::blue, 0.5f, 0);
    EXPECT_EQ(static_cast<Color>(cube->Colors()[0]).r, 1);
    MeshUtils::ReplaceColor(cube.get(), Color::red, Color::blue, 2, 1);
    EXPECT_EQ(cube->Colors()[0], engine::Color32(Color::blue));
}

TEST_F(MeshUtilsTest, DebugColorsLogsEachVertexColourAndKeepsThem) {
    auto cube = ColouredCube();
    MeshUtils::DebugColors(cube.get());
    // The colours are logged at error level, one line per vertex, so the lines are collected from
    // there.
    const std::vector<std::string> lines = log.Take(engine::LogLevel::Error);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(cube->VertexCount()));
    EXPECT_NE(lines[0].find(Color::red.ToHex(true)), std::string::npos) << lines[0];
    EXPECT_EQ(cube->Colors()[0], engine::Color32(Color::red));
    MeshUtils::DebugColors(nullptr);
}

TEST_F(MeshUtilsTest, IteratingOverATexturedMeshMarksEverySampleOfEachTriangle) {
    engine::SceneObject& object = engine::SceneObject::Create("Sampled");
    object.GetTransform().SetPosition({10, 0, 0});
    engine::MeshRenderer& renderer = object.AddComponent<engine::MeshRenderer>();
    const int before = engine::DebugDraw::LineCount();
    // The renderer has no mesh yet, so this call and the null one must both add no lines.
    MeshUtils::IterateOverMesh(&renderer, 2);
    MeshUtils::IterateOverMesh(nullptr, 2);
    EXPECT_EQ(engine::DebugDraw::LineCount(), before) << "no mesh, nothing to show";

    // One sphere is drawn by hand to learn how many debug lines it takes, so the expected total
    // does not depend on how spheres are drawn.
    engine::DebugDraw::Sphere({0, 0, 0}, 0.1f);
    const int perSphere = engine::DebugDraw::LineCount() - before;
    auto mesh = std::make_shared<engine::Mesh>();
    const std::vector<Vector3> corners{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    mesh->SetVertices(corners);
    const std::vector<engine::Vector2> uvs{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    mesh->SetUvs(uvs);
    // Two submeshes share the square, but a single material is given below, so the second one has
    // none at its own index.
    mesh->SetSubmeshCount(2);
    mesh->SetTriangles(std::vector<int>{0, 1, 2}, 0);
    mesh->SetTriangles(std::vector<int>{1, 3, 2}, 1);
    renderer.SetMesh(mesh);
    auto picture = std::make_shared<engine::Texture2D>(2, 2);
    auto material = std::make_shared<engine::Material>();
    material->SetMainTexture(picture);
    renderer.SetSharedMaterials({material});

    // Counted afresh, so that the hand-drawn sphere is left out of the difference.
    const int start = engine::DebugDraw::LineCount();
    MeshUtils::IterateOverMesh(&renderer, 2);
    const std::size_t samples = Velmoran::MathUtils::IterateOverTriangle(corners[0], corners[1], corners[2], 2).size() +
                                Velmoran::MathUtils::IterateOverTriangle(corners[1], corners[3], corners[2], 2).size();
    // Guards the comparison below against passing on next to no samples.
    ASSERT_GT(samples, 2u);
    EXPECT_EQ(engine::DebugDraw::LineCount() - start, static_cast<int>(samples) * perSphere)
        << "the second submesh, without a material of its own, is sampled too";
    EXPECT_TRUE(MeshUtils::GetMeshesFromSelection().empty());
}

TEST(VertexKey, RoundsToATolerancePerAxis) {
    // With steps of 0.00001, 0.000004 rounds to 0 and 0.000006 to 1, so they differ although they
    // are close. The next pair lies further apart, yet both round to 0.
    EXPECT_FALSE(VertexKey({0.000004f, 0, 0}) == VertexKey({0.000006f, 0, 0}));
    EXPECT_TRUE(VertexKey({0.000004f, 0, 0}) == VertexKey({-0.000004f, 0, 0}));
    EXPECT_EQ(VertexKey({1, 2, 3}).HashCode(), VertexKey({1, 2, 3}).HashCode());
    EXPECT_NE(VertexKey({1, 2, 3}).HashCode(), VertexKey({3, 2, 1}).HashCode());
}

TEST_F(MeshUtilsTest, GeneratesAConvexMeshOfACloud) {
    // The last point lies inside the tetrahedron of the other four, since its coordinates add up
    // to 0.3, less than 1. The hull drops it and keeps 4 corners and 4 faces.
    const std::vector<Vector3> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.1f, 0.1f, 0.1f}};
    auto hull = ConvexGenerator::Generate(points);
    EXPECT_EQ(hull->VertexCount(), 4);
    EXPECT_EQ(hull->TriangleCount(), 4);
    // All four points have y = 0 and enclose no volume. The result is then an empty mesh, not a
    // null pointer.
    const std::vector<Vector3> flat = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    EXPECT_EQ(ConvexGenerator::Generate(flat)->VertexCount(), 0);
}

} // namespace
} // namespace holdvane
