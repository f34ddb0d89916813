#include "engine/render/mesh.h"
#include "engine/resources/resources.h"
#include "physics_test.h"

namespace engine {
namespace {

class QueryTest : public PhysicsTest {
protected:
    /// One quad of 2 m facing up at y = 0 whose corners carry UVs of 0 and 1.
    static MeshCollider& UvQuad() {
        const std::vector<Vector3> vertices{{0, 0, 0}, {0, 0, 2}, {2, 0, 2}, {2, 0, 0}};
        const std::vector<std::uint32_t> indices{0, 1, 2, 0, 2, 3};
        const std::vector<Vector2> uvs{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        CollisionMeshBuild built = CollisionMesh::Triangles(vertices, indices, uvs);
        EXPECT_TRUE(built) << built.error;
        return Chunk(built.mesh, {0, 0, 0});
    }
};

TEST_F(QueryTest, ARayReportsTheTriangleAndItsTextureCoordinate) {
    MeshCollider& quad = UvQuad();
    const std::optional<RaycastHit> hit = World().Raycast({1.5f, 5, 0.5f}, Axis::down);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, Ref<Collider>(&quad));
    EXPECT_NEAR(hit->distance, 5, 1e-3f);
    EXPECT_TRUE(Approximately(hit->normal, Axis::up));
    EXPECT_EQ(hit->triangleIndex, 1);
    EXPECT_NEAR(hit->textureCoord.x, 0.75f, 1e-3f);
    EXPECT_NEAR(hit->textureCoord.y, 0.25f, 1e-3f);
    // A triangle is hit from its front only.
    EXPECT_FALSE(World().Raycast({1.5f, -5, 0.5f}, Axis::up));
}

TEST_F(QueryTest, CastsPassOverWhatTheyStartInsideAndWhatTheirMaskLeavesOut) {
    Box("Near", {0, 0, 0}, Vector3(2)).SetLayer(3);
    Box("Unseen", {0, 0, 15}, Vector3(2)).SetLayer(1);
    Box("Far", {0, 0, 10}, Vector3(2)).SetLayer(4);
    Box("Farther", {0, 0, 20}, Vector3(2)).SetLayer(5);
    const std::optional<RaycastHit> ray = World().Raycast({0, 0, 0}, Axis::forward);
    ASSERT_TRUE(ray);
    EXPECT_EQ(ray->collider->Object().Name(), "Far");
    EXPECT_NEAR(ray->distance, 9, 1e-3f);
    const std::optional<RaycastHit> masked =
        World().Raycast({0, 0, -5}, Axis::forward, infiniteDistance, LayerMask::Only(5));
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->collider->Object().Name(), "Farther");
    EXPECT_FALSE(World().Raycast({0, 0, 0}, Axis::forward, 8.5f));

    const std::optional<RaycastHit> sphere = World().SphereCast({{0, 0, 0}, 0.5f, Axis::forward});
    ASSERT_TRUE(sphere);
    EXPECT_EQ(sphere->collider->Object().Name(), "Far");
    EXPECT_NEAR(sphere->distance, 8.5f, 0.02f);
    EXPECT_NEAR(sphere->point.z, 9, 0.02f);

    const std::vector<RaycastHit> all = World().RaycastAll({{0, 0, -5}, Axis::forward});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider->Object().Name(), "Near");
    EXPECT_EQ(all[2].collider->Object().Name(), "Farther");
    EXPECT_EQ(World().SphereCastAll({{0, 0, -5}, 0.3f, Axis::forward}).size(), 3u);
}

TEST_F(QueryTest, TriggersAreSeenOnlyWhenTheQueryAsks) {
    Box("Zone", {0, 0, 5}, Vector3(2)).GetComponent<Collider>()->SetTrigger(true);
    Box("Wall", {0, 0, 10}, Vector3(2));
    const auto first = [&](QueryTriggers triggers) {
        return World()
            .Raycast({0, 0, 0}, Axis::forward, infiniteDistance, defaultQueryLayers, triggers)
            ->collider->Object()
            .Name();
    };
    EXPECT_EQ(first(QueryTriggers::Collide), "Zone");
    EXPECT_EQ(first(QueryTriggers::Ignore), "Wall");
    EXPECT_EQ(first(QueryTriggers::UseGlobal), "Zone");
    World().SetQueriesHitTriggers(false);
    EXPECT_EQ(first(QueryTriggers::UseGlobal), "Wall");
    EXPECT_EQ(World().OverlapSphere({0, 0, 5}, 0.5f, LayerMask::All(), QueryTriggers::Ignore).size(), 0u);
    EXPECT_EQ(World().OverlapSphere({0, 0, 5}, 0.5f, LayerMask::All(), QueryTriggers::Collide).size(), 1u);
}

TEST_F(QueryTest, OverlapsFindEachColliderOnceIncludingChildrenOfBodies) {
    SceneObject& car = Box("Car", {0, 0, 0}, {2, 1, 4});
    Body(car).SetUseGravity(false);
    SceneObject& roof = Box("Roof", {0, 1, 0}, {2, 1, 2});
    roof.GetTransform().SetParent(&car.GetTransform());
    roof.SetLayer(6);
    Box("Post", {5, 0, 0});
    RunFrames(1);
    std::vector<std::string> names;
    for (const Ref<Collider>& found : World().OverlapBox({0, 0.5f, 0}, {3, 1, 3}))
        names.push_back(found->Object().Name());
    EXPECT_THAT(names, ::testing::UnorderedElementsAre("Car", "Roof"));
    EXPECT_EQ(World().OverlapSphere({0, 1, 0}, 0.2f, LayerMask::Only(6)).size(), 1u);
    EXPECT_EQ(roof.GetComponent<Collider>()->AttachedRigidbody(), car.GetComponent<Rigidbody>());
    const std::optional<RaycastHit> down = World().Raycast({0, 5, 0}, Axis::down);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->collider->Object().Name(), "Roof");
    EXPECT_EQ(down->GetRigidbody(), car.GetComponent<Rigidbody>());
}

TEST_F(QueryTest, ABatchAnswersEachCommandInOrder) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    const std::vector<SpherecastCommand> probes{
        {{0, 2, 0}, 0.3f, Axis::down, 5}, {{20, 2, 0}, 0.3f, Axis::down, 5}, {{0, 2, 0}, 0.3f, Axis::down, 1}};
    std::vector<std::optional<RaycastHit>> results(probes.size());
    World().SphereCastBatch(probes, results);
    ASSERT_TRUE(results[0]);
    EXPECT_NEAR(results[0]->distance, 1.7f, 0.01f);
    EXPECT_FALSE(results[1]);
    EXPECT_FALSE(results[2]);
}

struct BadHull {
    const char* name;
    std::vector<Vector3> points;
};

class HullTest : public ::testing::TestWithParam<BadHull> {};

TEST_P(HullTest, RefusesPointsWithoutVolume) {
    const CollisionMeshBuild built = CollisionMesh::Hull(GetParam().points);
    EXPECT_FALSE(built);
    EXPECT_FALSE(built.error.empty());
}

const float nan = std::numeric_limits<float>::quiet_NaN();
INSTANTIATE_TEST_SUITE_P(
    Degenerate, HullTest,
    ::testing::Values(BadHull{"TooFew", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
                      BadHull{"Flat", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5f, 0.5f, 0.00001f}}},
                      BadHull{"Line", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}},
                      BadHull{"Point", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
                      BadHull{"NotFinite", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, nan}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CollisionMeshTest, AHullOnAWorkerKeepsOnlyItsCorners) {
    std::vector<Vector3> points;
    for (int i = 0; i < 8; ++i)
        points.emplace_back(i & 1, i >> 1 & 1, i >> 2 & 1);
    points.emplace_back(0.5f, 0.5f, 0.5f);
    CollisionMeshBuild built;
    JobPool pool("hull", 1);
    pool.Submit([&] { built = CollisionMesh::Hull(points); });
    pool.WaitUntilIdle();
    ASSERT_TRUE(built) << built.error;
    EXPECT_TRUE(built.mesh->IsConvex());
    EXPECT_EQ(built.mesh->Vertices().size(), 8u);
    EXPECT_EQ(built.mesh->TriangleCount(), 12);
}

TEST(CollisionMeshTest, RefusesBadTrianglesAndKeepsTheCallersNumbering) {
    const std::vector<Vector3> vertices{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 2}};
    EXPECT_FALSE(CollisionMesh::Triangles(vertices, std::vector<std::uint32_t>{0, 1}));
    EXPECT_FALSE(CollisionMesh::Triangles(vertices, std::vector<std::uint32_t>{0, 1, 7}));
    EXPECT_FALSE(CollisionMesh::Triangles(vertices, std::vector<std::uint32_t>{0, 0, 1}));
    EXPECT_FALSE(CollisionMesh::Triangles(vertices, std::vector<std::uint32_t>{0, 1, 2}, std::vector<Vector2>(2)));
    // The first triangle has no area and is left out; the second keeps its number.
    const CollisionMeshBuild built = CollisionMesh::Triangles(vertices, std::vector<std::uint32_t>{0, 2, 3, 0, 1, 2});
    ASSERT_TRUE(built) << built.error;
    EXPECT_EQ(built.mesh->TriangleCount(), 1);
    EXPECT_EQ(built.mesh->SourceTriangle(0), 1);
    EXPECT_EQ(built.mesh->OpenEdges(0), 0b111);
}

TEST_F(QueryTest, AMeshColliderTakesADrawnMeshAsTrianglesOrAsAHull) {
    WriteContent("Prefabs/Dice.template", R"({
        "components": {"Rigidbody": {}, "MeshCollider": {"mesh": "Builtin/Cube", "convex": true}}
    })");
    WriteContent("Prefabs/Block.template",
                 R"({"scale": [10, 1, 10], "components": {"MeshCollider": {"mesh": "Builtin/Cube"}}})");
    Instantiate(Resources::RequireTemplate("Prefabs/Block"), {.position = Vector3(0, -0.5f, 0)});
    SceneObject& dice = Instantiate(Resources::RequireTemplate("Prefabs/Dice"), {.position = Vector3(0, 2, 0)});
    RunSeconds(2);
    EXPECT_NEAR(dice.GetTransform().Position().y, 0.5f, 0.03f);

    const std::optional<RaycastHit> top = World().Raycast({3, 5, 3}, Axis::down);
    ASSERT_TRUE(top);
    EXPECT_NEAR(top->point.y, 0, 1e-3f);
    EXPECT_GE(top->triangleIndex, 0);

    // A mesh that cannot be a hull is refused and the old shape kept.
    MeshCollider& collider = *dice.GetComponent<MeshCollider>();
    const auto old = collider.SharedMesh();
    collider.SetMesh(Mesh());
    EXPECT_EQ(collider.SharedMesh(), old);
    EXPECT_EQ(log.Take(LogLevel::Error).size(), 1u);
}

} // namespace
} // namespace engine
