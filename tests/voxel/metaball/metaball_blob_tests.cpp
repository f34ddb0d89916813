#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "support/engine_test.h"
#include "voxel/meshing/metaball_blob.h"

#include <set>
#include <tuple>

namespace holdvane {
namespace {

using engine::Vector3;

class MetaballBlobTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        auto& object = engine::SceneObject::Create("Blob");
        object.AddComponent<engine::MeshRenderer>();
        blob = &object.AddComponent<MetaballBlob>();
        RunFrames(1);
    }
    const engine::Mesh& Mesh() const { return *blob->GetComponent<engine::MeshRenderer>()->GetMesh(); }
    /// Puts every ball far outside the grid, then the ones given.
    void Balls(std::initializer_list<std::array<float, 4>> balls) {
        for (auto& ball : blob->blobs)
            ball = {5, 5, 5, 0.0001f};
        int i = 0;
        for (const auto& ball : balls)
            blob->blobs[i++] = ball;
        blob->DoFrame();
    }

    MetaballBlob* blob = nullptr;
};

TEST_F(MetaballBlobTest, DrawsOneClosedSurfaceWithEachEdgeVertexOnce) {
    EXPECT_EQ(1.95f, blob->isoLevel);
    Balls({{{0, 0, 0, 0.3f}}});
    // One ball of strength 0.3 at the centre: the surface is the sphere where 0.3 / r = 1.95.
    ASSERT_GT(blob->VertexCount(), 50);
    ASSERT_EQ(585, Mesh().VertexCount()); // room for 16^3 / 7 vertices
    std::set<std::tuple<float, float, float>> seen;
    for (int k = 0; k < blob->VertexCount(); ++k) {
        const Vector3 v = Mesh().Vertices()[k];
        EXPECT_NEAR(0.3f / 1.95f, engine::Length(v), 0.01f) << k;
        EXPECT_TRUE(seen.insert({v.x, v.y, v.z}).second) << "an edge shared by cubes has one vertex: " << k;
        // Normals point away from the ball.
        EXPECT_GT(engine::Dot(Mesh().Normals()[k], v), 0.f);
    }
    const auto triangles = Mesh().Triangles();
    EXPECT_EQ(3072u, triangles.size());
    EXPECT_EQ(static_cast<std::size_t>(blob->IndexCount()),
              std::count_if(triangles.begin(), triangles.end(), [](std::uint32_t i) { return i != 0; }) +
                  std::count(triangles.begin(), triangles.begin() + blob->IndexCount(), 0u));
    // Each triangle faces out, away from the ball.
    for (int i = 0; i < blob->IndexCount(); i += 3) {
        const Vector3 a = Mesh().Vertices()[triangles[i]], b = Mesh().Vertices()[triangles[i + 1]],
                      c = Mesh().Vertices()[triangles[i + 2]];
        EXPECT_GT(engine::Dot(engine::Cross(b - a, c - a), a + b + c), 0.f) << i;
    }
}

TEST_F(MetaballBlobTest, OnlySurfacesReachedFromABallInsideTheGridAreDrawnAndOldFramesLeaveNothing) {
    Balls({{{0, 0, 0, 0.3f}}});
    const int one = blob->VertexCount();

    // A second ball outside the grid whose blob reaches in apart from the first: nothing seeds it.
    Balls({{{0, 0, 0, 0.3f}}, {{0.55f, 0.35f, 0.35f, 0.15f}}});
    ASSERT_GT(blob->VertexCount(), 0);
    for (int k = 0; k < blob->VertexCount(); ++k)
        ASSERT_LT(engine::Length(Mesh().Vertices()[k]), 0.25f) << "only the first ball's surface: " << k;
    // Close enough to merge with the first, it is drawn through the flood fill.
    Balls({{{0, 0, 0, 0.3f}}, {{0.55f, 0, 0, 0.6f}}});
    EXPECT_GT(blob->VertexCount(), one);

    // A smaller surface after a larger one: the spare slots are zero and the spare indices 0.
    Balls({{{0, 0, 0, 0.2f}}});
    const int fewer = blob->VertexCount();
    ASSERT_LT(fewer, one);
    for (int k = fewer; k < Mesh().VertexCount(); ++k)
        ASSERT_EQ(Vector3(0), Mesh().Vertices()[k]) << k;
    const auto triangles = Mesh().Triangles();
    for (std::size_t i = blob->IndexCount(); i < triangles.size(); ++i)
        ASSERT_EQ(0u, triangles[i]) << i;

    Balls({{{0.7f, 0, 0, 0.2f}}});
    EXPECT_EQ(0, blob->VertexCount()) << "a ball outside the grid seeds nothing";
}

TEST_F(MetaballBlobTest, SettingASizeRebuildsTheGridAndTheRunningBlobKeepsMoving) {
    blob->SetDimX(8);
    RunFrames(1);
    EXPECT_EQ(8 * 16 * 16 / 7, Mesh().VertexCount());
    const Vector3 before = Mesh().Vertices()[0];
    RunFrames(30);
    EXPECT_GT(blob->VertexCount(), 0);
    EXPECT_NE(before, Mesh().Vertices()[0]) << "the balls move and the object turns";
}

} // namespace
} // namespace holdvane
