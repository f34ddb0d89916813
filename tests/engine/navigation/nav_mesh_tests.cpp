/*
 * Checks the navigation mesh from building through path finding to an agent walking. Builds run
 * asynchronously, so the tests run frames until an operation reports that it is done, and only
 * then add its data and ask for paths. Changes to obstacles and links also need frames to pass
 * before queries see them. Most tests use flat ground at y = 0 and a walk along x from -6 to 6, so
 * that an expected path can be judged from its corners. The last test makes the same components
 * from a content file.
 */
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_obstacle.h"
#include "engine/navigation/off_mesh_link.h"
#include "engine/render/mesh.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "support/engine_test.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {
namespace {

/// A flat slab whose top lies at y = 0.
NavMeshBuildSource Slab(const Vector3& center, const Vector3& size) {
    NavMeshBuildSource source;
    source.shape = NavMeshBuildSource::Shape::Box;
    // The height is fixed at 1 whatever size.y says, so lowering the box by 0.5 puts its top at
    // center.y.
    source.size = {size.x, 1, size.z};
    source.transform = glm::translate(Matrix4(1), center - Vector3(0, 0.5f, 0));
    return source;
}

/// Whether the polyline between the corners passes through the box on the ground, seen from above.
bool Crosses(std::span<const Vector3> corners, const Vector3& center, const Vector3& half) {
    // Writing the bound as i + 1 keeps an empty list from wrapping the unsigned size. Each piece
    // is sampled at 101 points, about 0.12 apart on a 12-unit stretch, so a shorter cut across a
    // corner could go unseen. Touching the box's border doesn't count.
    for (std::size_t i = 0; i + 1 < corners.size(); ++i)
        for (int step = 0; step <= 100; ++step) {
            const Vector3 p = Lerp(corners[i], corners[i + 1], static_cast<float>(step) / 100);
            if (std::abs(p.x - center.x) < half.x && std::abs(p.z - center.z) < half.z)
                return true;
        }
    return false;
}

// Shared by the tests below: it builds ground from sources and holds the two ends of the usual
// walk.
class NavMeshTest : public EngineTest {
protected:
    std::shared_ptr<NavMeshData> BuildNow(std::vector<NavMeshBuildSource> sources) {
        auto data = std::make_shared<NavMeshData>();
        const auto operation = NavMesh::BuildAsync(data, NavMesh::GetSettings(0), std::move(sources));
        // The build finishes while frames run, so this loop must come before the data is added.
        // Calling this function again adds another set of data and doesn't remove the earlier one.
        EXPECT_TRUE(RunUntil([&] { return operation->isDone; }, 10));
        EXPECT_FALSE(operation->failed);
        NavMesh::AddData(data);
        return data;
    }

    Vector3 start{-6, 0, 0};
    Vector3 end{6, 0, 0};
};

TEST_F(NavMeshTest, PathGoesRoundACarvingObstacle) {
    BuildNow({Slab({}, {20, 1, 20})});
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(start, end, {}, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::Complete);
    EXPECT_EQ(path.Corners().size(), 2u) << "open ground is crossed in a straight line";

    SceneObject& wall = SceneObject::Create("Wall");
    auto& obstacle = wall.AddComponent<NavMeshObstacle>();
    // Centred on the origin, the wall covers x from -1 to 1 and z from -5 to 5, right across the
    // straight way. The box given to Crosses below has the same half sizes.
    obstacle.size = {2, 2, 10};
    // Carving is not immediate; frames must run before the hole shows up in queries.
    RunFrames(2);
    ASSERT_TRUE(obstacle.IsCarved());

    ASSERT_TRUE(NavMesh::CalculatePath(start, end, {}, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::Complete);
    EXPECT_GT(path.Corners().size(), 2u);
    EXPECT_FALSE(Crosses(path.Corners(), {}, {1, 1, 5}));
    EXPECT_NEAR(path.Corners().back().x, end.x, 0.1f);

    // Moving it away opens the straight way again.
    wall.GetTransform().SetPosition({0, 0, 30});
    // At z = 30 the wall is off the slab, whose edge is at 10, and the hole it left has to be
    // filled again.
    RunFrames(2);
    ASSERT_TRUE(NavMesh::CalculatePath(start, end, {}, path));
    EXPECT_EQ(path.Corners().size(), 2u);
}

TEST_F(NavMeshTest, PathCrossesAGapOnlyByALinkAndWeighsItsCost) {
    // The slabs end at x = -2 and x = 2, which leaves a gap four units wide.
    BuildNow({Slab({-7, 0, 0}, {10, 1, 30}), Slab({7, 0, 0}, {10, 1, 30})});
    NavMeshPath path;
    // The call succeeds even though the end can't be reached; the status tells that the path stops
    // short.
    ASSERT_TRUE(NavMesh::CalculatePath(start, end, {}, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::Partial);
    EXPECT_LT(path.Corners().back().x, -1.5f) << "it ends at the near edge of the gap";

    SceneObject& jump = SceneObject::Create("Jump");
    SceneObject& from = SceneObject::Create("From", jump.GetTransform());
    SceneObject& to = SceneObject::Create("To", jump.GetTransform());
    // The ends stand half a unit in from each slab's edge, so that they still meet the walkable
    // area after it is drawn in by the agent radius.
    from.GetTransform().SetPosition({-2.5f, 0, 0});
    to.GetTransform().SetPosition({2.5f, 0, 0});
    auto& link = jump.AddComponent<OffMeshLink>([&](OffMeshLink& made) {
        made.startTransform = from.GetTransform();
        made.endTransform = to.GetTransform();
    });
    RunFrames();
    ASSERT_TRUE(NavMesh::CalculatePath(start, end, {}, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::Complete);
    // This captures the path by reference, so each call looks at the corners of the latest
    // calculation.
    const auto near = [&](const Vector3& point) {
        return std::any_of(path.Corners().begin(), path.Corners().end(),
                           [&](const Vector3& corner) { return Distance(corner, point) < 0.6f; });
    };
    EXPECT_TRUE(near({-2.5f, 0, 0}));
    EXPECT_TRUE(near({2.5f, 0, 0}));
    ASSERT_TRUE(NavMesh::CalculatePath(end, start, {}, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::Complete) << "two ways by default";

    link.biDirectional = false;
    // The link's changed fields take effect once a frame has run.
    RunFrames();
    ASSERT_TRUE(NavMesh::CalculatePath(end, start, {}, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::Partial);

    // With a bridge far to the side as well, a costly link is walked round; a cheap one is taken.
    link.biDirectional = true;
    BuildNow({Slab({-7, 0, 0}, {10, 1, 30}), Slab({7, 0, 0}, {10, 1, 30}), Slab({0, 0, 13}, {6, 1, 4})});
    // The bridge makes a detour of roughly 28 units against 12 straight across. A cost of 100
    // makes the link the dearer choice, and a cost of 1 makes it the cheaper one.
    link.costOverride = 100;
    RunFrames();
    ASSERT_TRUE(NavMesh::CalculatePath(start, end, {}, path));
    EXPECT_FALSE(near({-2.5f, 0, 0}));
    link.costOverride = 1;
    RunFrames();
    ASSERT_TRUE(NavMesh::CalculatePath(start, end, {}, path));
    EXPECT_TRUE(near({-2.5f, 0, 0}));
}

TEST_F(NavMeshTest, QueriesFindTheGround) {
    // The ground as a mesh would give it: a box whose top lies at y = 0.
    NavMeshBuildSource ground;
    ground.geometry = NavMeshGeometry::FromMesh(*Mesh::MakeBox({20, 1, 20}));
    ground.transform = glm::translate(Matrix4(1), Vector3(0, -0.5f, 0));
    BuildNow({ground});
    NavMeshHit hit;
    // The point is 1.5 above the ground and the search reaches 2, so the ground is found; at a
    // height of 8 it is out of reach.
    ASSERT_TRUE(NavMesh::SamplePosition({3, 1.5f, 2}, hit, 2));
    EXPECT_NEAR(hit.position.y, 0, 0.2f);
    EXPECT_NEAR(hit.position.x, 3, 0.01f);
    EXPECT_FALSE(NavMesh::SamplePosition({3, 8, 2}, hit, 2)) << "too far above";
    EXPECT_FALSE(NavMesh::SamplePosition({30, 0, 0}, hit, 2)) << "off the edge";
    // True means that the way is clear. When it returns false, the hit holds the place where the
    // edge stopped the ray and a normal pointing back inwards.
    EXPECT_TRUE(NavMesh::Raycast({}, {5, 0, 0}, hit));
    EXPECT_FALSE(NavMesh::Raycast({}, {30, 0, 0}, hit));
    EXPECT_NEAR(hit.position.x, 9.5f, 0.3f) << "stops at the edge, drawn in by the radius";
    EXPECT_NEAR(hit.normal.x, -1, 0.01f);

    const NavMeshTriangulation triangulation = NavMesh::CalculateTriangulation();
    ASSERT_FALSE(triangulation.indices.empty());
    float area = 0;
    for (std::size_t i = 0; i < triangulation.indices.size(); i += 3) {
        const Vector3 a = triangulation.vertices[triangulation.indices[i]];
        const Vector3 b = triangulation.vertices[triangulation.indices[i + 1]];
        const Vector3 c = triangulation.vertices[triangulation.indices[i + 2]];
        // The cross product points up when the corners are wound the expected way, and its length
        // is twice the triangle's area.
        const Vector3 facing = Cross(b - a, c - a);
        EXPECT_GT(facing.y, 0) << "triangles face up";
        area += Length(facing) / 2;
    }
    // The edges are drawn in by the agents' radius.
    EXPECT_NEAR(area, 19 * 19, 20);
}

TEST_F(NavMeshTest, BuildCanBeCancelledAndRefusesBadSources) {
    auto data = std::make_shared<NavMeshData>();
    // The large slab gives the build plenty of work, and the cancel comes before a frame has run.
    // A cancelled operation still becomes done, so waiting on it ends, and the data stays empty.
    auto operation = NavMesh::BuildAsync(data, NavMesh::GetSettings(0), {Slab({}, {200, 1, 200})});
    operation->Cancel();
    ASSERT_TRUE(RunUntil([&] { return operation->isDone; }, 10));
    EXPECT_TRUE(operation->cancelled);
    EXPECT_TRUE(data->IsEmpty());

    auto geometry = std::make_shared<NavMeshGeometry>();
    geometry->vertices = {{0, 0, 0}, {1, 0, 0}};
    // Index 7 points past the two vertices. The build must report this as a failure with one
    // logged error and leave the data empty, rather than read outside the array.
    geometry->indices = {0, 1, 7};
    NavMeshBuildSource broken;
    broken.geometry = geometry;
    operation = NavMesh::BuildAsync(data, NavMesh::GetSettings(0), {broken});
    ASSERT_TRUE(RunUntil([&] { return operation->isDone; }, 10));
    EXPECT_TRUE(operation->failed);
    EXPECT_EQ(log.Take(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(data->IsEmpty());
}

TEST_F(NavMeshTest, AgentWalksToItsDestination) {
    BuildNow({Slab({}, {20, 1, 20})});
    SceneObject& walker = SceneObject::Create("Walker");
    walker.GetTransform().SetPosition(start);
    auto& agent = walker.AddComponent<NavMeshAgent>();
    ASSERT_TRUE(agent.SetDestination(end));
    // The distance left is measured along the agent's path; the next check compares real
    // positions, so the object itself must have moved.
    ASSERT_TRUE(RunUntil([&] { return agent.RemainingDistance() < 0.05f; }, 10));
    EXPECT_LT(Distance(walker.GetTransform().Position(), end), 0.1f);
    EXPECT_GT(walker.GetTransform().Forward().x, 0.9f) << "it faces the way it walked";
}

TEST_F(NavMeshTest, TemplatesAuthorLinksObstaclesAndAgents) {
    // A name after @ refers to a child of the template, and enum values are written by name.
    WriteContent("Level/Jump.template", R"({
        "components": {
            "OffMeshLink": {"startTransform": "@From", "endTransform": "@To", "biDirectional": false, "costOverride": 3},
            "NavMeshObstacle": {"shape": "Capsule", "size": [2, 3, 2], "carveOnlyStationary": true},
            "NavMeshAgent": {"speed": 7, "stoppingDistance": 1}
        },
        "children": [{"name": "From", "position": [-1, 0, 0]}, {"name": "To", "position": [1, 0, 0]}]
    })");
    const Ref<SceneObject> jump = Resources::LoadTemplate("Level/Jump");
    ASSERT_TRUE(jump);
    SceneObject& copy = Instantiate(*jump);
    const auto link = copy.GetComponent<OffMeshLink>();
    // The copy's link must point at the copy's own child; a reference still aimed at the
    // template's child would join the wrong places.
    EXPECT_EQ(link->endTransform.Get(), copy.GetTransform().Find("To").Get());
    EXPECT_FALSE(link->biDirectional);
    EXPECT_EQ(link->costOverride, 3);
    EXPECT_EQ(copy.GetComponent<NavMeshObstacle>()->shape, NavMeshObstacle::Shape::Capsule);
    EXPECT_TRUE(copy.GetComponent<NavMeshObstacle>()->carveOnlyStationary);
    EXPECT_EQ(copy.GetComponent<NavMeshAgent>()->speed, 7);
}

} // namespace
} // namespace engine
