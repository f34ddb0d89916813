/*
 * Checks ray, sphere and overlap queries against scenes whose distances can be worked out by hand,
 * and checks how collision meshes are built from triangles and point sets. Where no hand-made
 * answer exists, random meshes are drawn from seeded generators, and Bullet's own sweep, edge
 * routine and contact adjustment give the expected values. Those comparisons also count the cases
 * they met, so that they cannot pass on meshes or casts that exercise nothing. Tests of the mesh
 * builder alone run without the engine fixture; the others place colliders in the world first.
 */
#include "engine/physics/internal/world.h"
#include "engine/render/mesh.h"
#include "engine/resources/resources.h"
#include "physics_test.h"

#include <algorithm>
#include <random>
#include <set>

namespace engine {
namespace {

class QueryTest : public PhysicsTest {
protected:
    /// One quad of 2 m facing up at y = 0 whose corners carry UVs of 0 and 1.
    static MeshCollider& UvQuad() {
        // The corners run so that both triangles face up, and each UV is the corner's x and z
        // halved, which lets a test read the expected coordinate off the hit point.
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
    // The quad is split along x = z. The hit at x = 1.5, z = 0.5 lies on the side of corner 3, in
    // the second triangle, and its UV is 1.5 / 2 and 0.5 / 2.
    EXPECT_EQ(hit->triangleIndex, 1);
    EXPECT_NEAR(hit->textureCoord.x, 0.75f, 1e-3f);
    EXPECT_NEAR(hit->textureCoord.y, 0.25f, 1e-3f);
    // A triangle is hit from its front only.
    EXPECT_FALSE(World().Raycast({1.5f, -5, 0.5f}, Axis::up));
}

TEST_F(QueryTest, CastsPassOverWhatTheyStartInsideAndWhatTheirMaskLeavesOut) {
    Box("Near", {0, 0, 0}, Vector3(2)).SetLayer(3);
    // Layer 1 is not in the default query mask: the box lies on the line of the casts below yet is
    // missing from the three hits of RaycastAll.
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
    // The distance is how far the centre travels: 9 less the radius of 0.5. The point lies on the
    // face itself, at 9.
    EXPECT_NEAR(sphere->distance, 8.5f, 0.02f);
    EXPECT_NEAR(sphere->point.z, 9, 0.02f);

    // Starting at z = -5 puts Near ahead of the cast, so it counts here; the hits come nearest
    // first.
    const std::vector<RaycastHit> all = World().RaycastAll({{0, 0, -5}, Axis::forward});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider->Object().Name(), "Near");
    EXPECT_EQ(all[2].collider->Object().Name(), "Farther");
    EXPECT_EQ(World().SphereCastAll({{0, 0, -5}, 0.3f, Axis::forward}).size(), 3u);
}

TEST_F(QueryTest, WhatStandsStillOrSleepsIsFoundWhereItWasLastPut) {
    // Still colliders and sleeping bodies have their boxes worked out only when they are put somewhere, not every
    // step: casts must find them at their new place all the same.
    SceneObject& wall = Box("Wall", {0, 0, 10}, Vector3(2));
    SceneObject& car = SceneObject::Create("Car");
    car.GetTransform().SetPosition({10, 0, 0});
    Body(car).SetUseGravity(false);
    SceneObject& part = Box("Part", {10, 0, 0});
    part.GetTransform().SetParent(&car.GetTransform());
    Box("Other part", {10, 0, 2}).GetTransform().SetParent(&car.GetTransform());
    RunFrames(3);
    car.GetComponent<Rigidbody>()->Sleep();
    RunFrames(3);
    ASSERT_TRUE(car.GetComponent<Rigidbody>()->IsSleeping());

    wall.GetTransform().SetPosition({0, 0, 20});
    // Only the child is moved. The car's own pose does not change, so the cast finds the part only
    // if a child's move also brings the body's box up to date.
    part.GetTransform().SetPosition({14, 0, 0});
    RunFrames(2);
    const std::optional<RaycastHit> toWall = World().Raycast({0, 0, 0}, Axis::forward);
    ASSERT_TRUE(toWall);
    EXPECT_EQ(toWall->collider->Object().Name(), "Wall");
    EXPECT_NEAR(toWall->distance, 19, 1e-3f);
    // Well clear of where the body's box was.
    const std::optional<RaycastHit> toPart = World().Raycast({14, 0, -10}, Axis::forward);
    ASSERT_TRUE(toPart);
    EXPECT_EQ(toPart->collider->Object().Name(), "Part");
    EXPECT_NEAR(toPart->distance, 9.5f, 1e-3f);
}

TEST_F(QueryTest, TriggersAreSeenOnlyWhenTheQueryAsks) {
    Box("Zone", {0, 0, 5}, Vector3(2)).GetComponent<Collider>()->SetTrigger(true);
    Box("Wall", {0, 0, 10}, Vector3(2));
    // Uses the hit without testing it, which needs something on the line in each mode: the wall
    // behind the zone is hit when the zone is not.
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
    // The mask is compared with the child's own layer 6, not with the car's.
    EXPECT_EQ(World().OverlapSphere({0, 1, 0}, 0.2f, LayerMask::Only(6)).size(), 1u);
    EXPECT_EQ(roof.GetComponent<Collider>()->AttachedRigidbody(), car.GetComponent<Rigidbody>());
    const std::optional<RaycastHit> down = World().Raycast({0, 5, 0}, Axis::down);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->collider->Object().Name(), "Roof");
    EXPECT_EQ(down->GetRigidbody(), car.GetComponent<Rigidbody>());
}

TEST_F(QueryTest, ABatchAnswersEachCommandInOrder) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    // The first probe meets the floor after 2 - 0.3 = 1.7 m. The second is at x = 20, beyond the
    // floor's edge at 5, and the third has a range of only 1. results[i] answers probes[i], and a
    // miss leaves it empty.
    const std::vector<SpherecastCommand> probes{
        {{0, 2, 0}, 0.3f, Axis::down, 5}, {{20, 2, 0}, 0.3f, Axis::down, 5}, {{0, 2, 0}, 0.3f, Axis::down, 1}};
    std::vector<std::optional<RaycastHit>> results(probes.size());
    World().SphereCastBatch(probes, results);
    ASSERT_TRUE(results[0]);
    EXPECT_NEAR(results[0]->distance, 1.7f, 0.01f);
    EXPECT_FALSE(results[1]);
    EXPECT_FALSE(results[2]);
}

/// The nearest hit of a sphere swept by the physics library's own sweep, kept as the engine's casts keep theirs:
/// neither a hit at the very start nor a face that the sphere moves away from counts.
struct LibrarySweep : btCollisionWorld::ConvexResultCallback {
    explicit LibrarySweep(const btVector3& direction) : direction(direction) {}

    // Returning m_closestHitFraction keeps the sweep clipped to the nearest hit accepted so far,
    // whether this one was taken or passed over. Bullet starts it at 1, the end of the path, so
    // the fraction times the range is the distance.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool) override {
        if (result.m_hitFraction <= 1e-6f || result.m_hitNormalLocal.dot(direction) > 0 ||
            result.m_hitFraction >= m_closestHitFraction)
            return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        triangle = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        normal = result.m_hitNormalLocal;
        return m_closestHitFraction;
    }

    btVector3 direction;
    int triangle = -1;
    btVector3 normal{0, 0, 0};
};

TEST_F(QueryTest, SphereCastsOnAScaledTurnedMeshFindWhatTheLibrarysOwnSweepFinds) {
    // Uneven ground of 12 by 12 cells, so that faces lean every way.
    std::mt19937 dice(7);
    // The generator has a fixed seed, so a cast that fails can be met again by its number.
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<Vector3> vertices;
    std::vector<std::uint32_t> indices;
    constexpr int cells = 12;
    for (int x = 0; x <= cells; ++x)
        for (int z = 0; z <= cells; ++z)
            vertices.emplace_back(float(x), 2 * unit(dice), float(z));
    for (int x = 0; x < cells; ++x)
        for (int z = 0; z < cells; ++z) {
            // Corners are numbered x * 13 + z. Cell x = 1, z = 2 starts at 15 and gives triangles
            // 15, 16, 29 and 15, 29, 28, both facing up.
            const auto at = static_cast<std::uint32_t>(x * (cells + 1) + z);
            indices.insert(indices.end(), {at, at + 1, at + cells + 2, at, at + cells + 2, at + cells + 1});
        }
    CollisionMeshBuild built = CollisionMesh::Triangles(vertices, indices);
    ASSERT_TRUE(built) << built.error;
    MeshCollider& ground = Chunk(built.mesh, {-3, 0, 2});
    ground.GetTransform().SetLocalScale({0.75f, 1.5f, 1.25f});
    ground.GetTransform().SetRotation(FromEuler({0, 30, 10}));
    // The frame runs after the last change to the ground's pose, so that the engine's cast and
    // Bullet's sweep, which reads its world directly, meet it in the same place.
    RunFrames(1);

    btCollisionWorld& library = *World().GetWorld().dynamics;
    int hits = 0;
    for (int i = 0; i < 300; ++i) {
        const Vector3 origin(unit(dice) * 16 - 6, 4 + unit(dice) * 3, unit(dice) * 16);
        const Vector3 direction = Normalized(Vector3(unit(dice) * 2 - 1, -0.2f - unit(dice), unit(dice) * 2 - 1));
        const float radius = 0.1f + unit(dice) * 0.8f, range = 3 + unit(dice) * 20;
        const std::optional<RaycastHit> hit = World().SphereCast({origin, radius, direction, range});

        btSphereShape sphere(radius);
        const btVector3 from(origin.x, origin.y, origin.z);
        const Vector3 end = origin + direction * range;
        LibrarySweep expected(btVector3(direction.x, direction.y, direction.z));
        library.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                btTransform(btQuaternion::getIdentity(), btVector3(end.x, end.y, end.z)), expected, 0);
        // Once this holds, a hit also means that expected.triangle is not -1, which corners()
        // below needs for its indexing.
        ASSERT_EQ(hit.has_value(), expected.triangle >= 0) << "cast " << i;
        if (!hit)
            continue;
        ++hits;
        // A sphere that meets an edge or a corner touches every triangle there at once: which of them a sweep
        // names first depends on the order of its arithmetic, so a neighbour that shares a corner is the same hit.
        if (hit->triangleIndex != expected.triangle) {
            // A triangle's number can index the caller's list directly, since no triangle of this
            // grid lacks area and so none was left out.
            const auto corners = [&](int triangle) {
                return std::set<std::uint32_t>(indices.begin() + 3 * triangle, indices.begin() + 3 * triangle + 3);
            };
            const std::set<std::uint32_t> ours = corners(hit->triangleIndex), theirs = corners(expected.triangle);
            EXPECT_TRUE(std::ranges::any_of(ours, [&](std::uint32_t corner) { return theirs.contains(corner); }))
                << "cast " << i << " names triangle " << hit->triangleIndex << " for " << expected.triangle;
        }
        EXPECT_NEAR(hit->distance, expected.m_closestHitFraction * range, 1e-4f) << "cast " << i;
        EXPECT_NEAR(hit->normal.y, expected.normal.y(), 1e-4f) << "cast " << i;
    }
    EXPECT_GT(hits, 100);
}

// One set of points that cannot form a hull. The name becomes the end of the test's name, so it
// has to be unique and made of letters, digits or underscores.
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
// Flat includes a point 0.00001 off the plane, so a hull that is merely almost flat is refused as
// well, and NotFinite is spoilt by a single coordinate.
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
    // The three bits of i are the x, y and z of a unit cube's corner: i = 5 gives (1, 0, 1). The
    // ninth point, at the centre, must not become a corner of the hull.
    for (int i = 0; i < 8; ++i)
        points.emplace_back(i & 1, i >> 1 & 1, i >> 2 & 1);
    points.emplace_back(0.5f, 0.5f, 0.5f);
    CollisionMeshBuild built;
    JobPool pool("hull", 1);
    pool.Submit([&] { built = CollisionMesh::Hull(points); });
    // The job writes to built and reads points by reference, so the pool must be idle before built
    // is read and before either goes out of scope.
    pool.WaitUntilIdle();
    ASSERT_TRUE(built) << built.error;
    EXPECT_TRUE(built.mesh->IsConvex());
    EXPECT_EQ(built.mesh->Vertices().size(), 8u);
    EXPECT_EQ(built.mesh->TriangleCount(), 12);
}

TEST(CollisionMeshTest, RefusesBadTrianglesAndKeepsTheCallersNumbering) {
    const std::vector<Vector3> vertices{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 2}};
    // Refused in turn: a count that is not a multiple of three, an index past the four vertices, a
    // lone triangle without area, and two UVs for four vertices.
    EXPECT_FALSE(CollisionMesh::Triangles(vertices, std::vector<std::uint32_t>{0, 1}));
    EXPECT_FALSE(CollisionMesh::Triangles(vertices, std::vector<std::uint32_t>{0, 1, 7}));
    EXPECT_FALSE(CollisionMesh::Triangles(vertices, std::vector<std::uint32_t>{0, 0, 1}));
    EXPECT_FALSE(CollisionMesh::Triangles(vertices, std::vector<std::uint32_t>{0, 1, 2}, std::vector<Vector2>(2)));
    // The first triangle has no area and is left out; the second keeps its number.
    const CollisionMeshBuild built = CollisionMesh::Triangles(vertices, std::vector<std::uint32_t>{0, 2, 3, 0, 1, 2});
    ASSERT_TRUE(built) << built.error;
    EXPECT_EQ(built.mesh->TriangleCount(), 1);
    EXPECT_EQ(built.mesh->SourceTriangle(0), 1);
    // One bit per edge. The edge from 0 to 2 was shared only with the triangle left out, so all
    // three count as open.
    EXPECT_EQ(built.mesh->OpenEdges(0), 0b111);
}

/// The surface of a small pile of unit voxels, each face with corners of its own: steps up and down, inner and outer
/// edges, and voxels that touch only along an edge, where four faces meet.
std::pair<std::vector<Vector3>, std::vector<std::uint32_t>> VoxelPile(std::mt19937& dice) {
    constexpr int size = 5;
    std::bernoulli_distribution full(0.45);
    std::vector<bool> cells(size * size * size);
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i] = full(dice);
    // Cells outside the grid count as empty, which gives the pile its outer faces; the range test
    // comes first because the lookup is valid only inside.
    const auto at = [&](glm::ivec3 c) {
        return glm::all(glm::greaterThanEqual(c, glm::ivec3(0))) && glm::all(glm::lessThan(c, glm::ivec3(size))) &&
               cells[(c.z * size + c.y) * size + c.x];
    };
    std::vector<Vector3> vertices;
    std::vector<std::uint32_t> indices;
    for (int i = 0; i < size * size * size; ++i) {
        // Undoes the numbering used in at(): i = 37 gives (2, 2, 1), and (1 * 5 + 2) * 5 + 2 is 37
        // again.
        const glm::ivec3 cell(i % size, i / size % size, i / (size * size));
        if (!at(cell))
            continue;
        for (int axis = 0; axis < 3; ++axis)
            for (int side = -1; side <= 1; side += 2) {
                glm::ivec3 step(0);
                step[axis] = side;
                if (at(cell + step))
                    continue;
                Vector3 normal(0);
                normal[axis] = static_cast<float>(side);
                const Vector3 centre = Vector3(cell) + 0.5f + 0.5f * normal;
                Vector3 u(0), v(0);
                u[(axis + 1) % 3] = 0.5f;
                v[(axis + 2) % 3] = 0.5f;
                // u and v follow the axis in cyclic order, so u cross v points along the positive
                // axis. For a negative side the swap turns the corner order round, and the face
                // looks outwards again.
                if (side < 0)
                    std::swap(u, v);
                const auto first = static_cast<std::uint32_t>(vertices.size());
                for (const Vector3& corner : {-u - v, u - v, u + v, -u + v})
                    vertices.push_back(centre + corner);
                // Either diagonal, as a mesher may choose.
                if (full(dice))
                    indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
                else
                    indices.insert(indices.end(), {first + 1, first + 2, first + 3, first + 1, first + 3, first});
            }
    }
    return {vertices, indices};
}

/// An uneven grid of shared corners, with one triangle given twice.
std::pair<std::vector<Vector3>, std::vector<std::uint32_t>> Hills(std::mt19937& dice) {
    constexpr int size = 9;
    std::uniform_real_distribution<float> height(-0.6f, 0.6f);
    std::vector<Vector3> vertices;
    std::vector<std::uint32_t> indices;
    for (int z = 0; z < size; ++z)
        for (int x = 0; x < size; ++x)
            vertices.emplace_back(x, height(dice), z);
    for (std::uint32_t z = 0; z + 1 < size; ++z)
        for (std::uint32_t x = 0; x + 1 < size; ++x) {
            // For x = 1, z = 2 these are 19, 20, 28 and 29. The two triangles share the edge from
            // b to c and both face up.
            const std::uint32_t a = z * size + x, b = a + 1, c = a + size, d = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    // Repeats triangle 10, so two of its edges are each shared by three triangles. The braces copy
    // the three values before insert can move the vector's storage.
    indices.insert(indices.end(), {indices[30], indices[31], indices[32]});
    return {vertices, indices};
}

TEST(CollisionMeshTest, EdgeDataOfATriangleMeshIsWhatTheLibrarysOwnRoutineFinds) {
    std::mt19937 dice(7);
    for (int round = 0; round < 6; ++round) {
        const auto [vertices, indices] = round % 2 ? Hills(dice) : VoxelPile(dice);
        const CollisionMeshBuild built = CollisionMesh::Triangles(vertices, indices);
        ASSERT_TRUE(built) << built.error;
        const CollisionMesh& mesh = *built.mesh;
        // Bullet's array keeps pointers and takes them as non-const, so these copies are made and
        // must outlive the tree built on them.
        std::vector<std::uint32_t> kept = mesh.Indices();
        std::vector<Vector3> corners = mesh.Vertices();
        btTriangleIndexVertexArray array(mesh.TriangleCount(), reinterpret_cast<int*>(kept.data()),
                                         3 * sizeof(std::uint32_t), static_cast<int>(corners.size()),
                                         reinterpret_cast<btScalar*>(corners.data()), sizeof(Vector3));
        btBvhTriangleMeshShape tree(&array, true, true);
        btTriangleInfoMap expected;
        // Bullet finds neighbours through the tree, so the tree must have been built first; the
        // last argument of its constructor sees to that.
        btGenerateInternalEdgeInfo(&tree, &expected);

        const btTriangleInfoMap& found = *mesh.Shapes().edges;
        // Bullet's contact adjustment takes the map from the mesh shape, so the shape has to point
        // to the mesh's own map.
        EXPECT_EQ(mesh.Shapes().tree->getTriangleInfoMap(), &found);
        EXPECT_EQ(found.size(), expected.size());
        int crossed = 0;
        for (int t = 0; t < mesh.TriangleCount(); ++t) {
            const btTriangleInfo* want = expected.find(t);
            const btTriangleInfo* got = found.find(t);
            ASSERT_EQ(got != nullptr, want != nullptr) << "round " << round << ", triangle " << t;
            if (!want)
                continue;
            EXPECT_EQ(got->m_flags, want->m_flags) << "round " << round << ", triangle " << t;
            EXPECT_NEAR(got->m_edgeV0V1Angle, want->m_edgeV0V1Angle, 1e-5f);
            EXPECT_NEAR(got->m_edgeV1V2Angle, want->m_edgeV1V2Angle, 1e-5f);
            EXPECT_NEAR(got->m_edgeV2V0Angle, want->m_edgeV2V0Angle, 1e-5f);
            crossed += want->m_flags != 0;
        }
        EXPECT_GT(crossed, 0) << "round " << round << " has no folded edge";
    }
}

TEST(CollisionMeshTest, ContactsOnInnerEdgesAreSmoothedAsTheLibrarysOwnRoutineDoes) {
    std::mt19937 dice(11);
    std::uniform_real_distribution<float> unit(0, 1), signed1(-1, 1);
    int toFace = 0, clamped = 0, kept = 0;
    for (int round = 0; round < 4; ++round) {
        const auto [vertices, indices] = round % 2 ? Hills(dice) : VoxelPile(dice);
        const CollisionMeshBuild built = CollisionMesh::Triangles(vertices, indices);
        ASSERT_TRUE(built) << built.error;
        const CollisionMesh& mesh = *built.mesh;
        const btVector3 scale = round < 2 ? btVector3(1, 1, 1) : btVector3(1.5f, 0.75f, 2);
        btScaledBvhTriangleMeshShape shape(mesh.Shapes().tree.get(), scale);
        btCollisionObject object;
        object.setCollisionShape(&shape);
        const btTransform pose(btQuaternion(btVector3(0.3f, 1, -0.2f).normalized(), 0.4f * round), {3, -2, 5});
        object.setWorldTransform(pose);
        // Bullet sees a triangle of a mesh as a wrapper of its own under the mesh's wrapper. The
        // object still carries the whole mesh shape, from which the edge data is looked up.
        const btCollisionObjectWrapper top(nullptr, &shape, &object, pose, -1, -1);
        for (int t = 0; t < mesh.TriangleCount(); ++t) {
            btVector3 c[3];
            for (int i = 0; i < 3; ++i)
                c[i] = physics_detail::ToBt(mesh.Vertices()[mesh.Indices()[3 * t + i]]) * scale;
            btTriangleShape triangle(c[0], c[1], c[2]);
            const btCollisionObjectWrapper wrapper(&top, &triangle, &object, pose, 0, t);
            btVector3 face;
            triangle.calcNormal(face);
            for (int sample = 0; sample < 40; ++sample) {
                // A point on the face, often drawn close to one of its edges, and a normal that leans off the face's.
                float u = unit(dice), v = unit(dice);
                // Two free numbers fill a parallelogram; the half beyond the far edge is folded
                // back, so 0.8 and 0.7 become 0.2 and 0.3 and the point stays on the triangle.
                if (u + v > 1)
                    u = 1 - u, v = 1 - v;
                btVector3 local = c[0] + (c[1] - c[0]) * u + (c[2] - c[0]) * v;
                // Odd samples go to the edges in turn: 1, 3 and 5 take edges 0, 1 and 2. The point
                // then moves at most 0.3 of the way from the edge towards the one drawn on the
                // face.
                if (sample % 2) {
                    const int edge = sample / 2 % 3;
                    const btVector3 on = c[edge].lerp(c[(edge + 1) % 3], unit(dice));
                    local = on.lerp(local, unit(dice) * 0.3f);
                }
                local += face * signed1(dice) * 0.02f;
                // The lean grows with sample % 5, from none at 0 to a factor of 1.2 at 4, so plain
                // face normals are among the samples.
                btVector3 leaning = face + btVector3(signed1(dice), signed1(dice), signed1(dice)) * (sample % 5) * 0.3f;
                // Samples 0, 7, 14 and so on meet the face from behind.
                if (sample % 7 == 0)
                    leaning = -leaning;
                const btVector3 worldOnB = pose * local;
                const btScalar depth = signed1(dice) * 0.05f;
                btManifoldPoint point(btVector3(0, 0, 0), local, pose.getBasis() * leaning.normalized(), depth);
                // The constructor is given local points, normal and distance, so the world
                // positions are filled in here. A negative depth puts the point on A behind the
                // one on B along the normal, which is an overlap.
                point.m_positionWorldOnB = worldOnB;
                point.m_positionWorldOnA = worldOnB + point.m_normalWorldOnB * depth;

                btManifoldPoint expected = point, got = point;
                btAdjustInternalEdgeContacts(expected, &wrapper, nullptr, 0, t);
                physics_detail::SmoothInnerEdges(got, &wrapper, nullptr, 0, t);
                for (int i = 0; i < 3; ++i) {
                    ASSERT_EQ(got.m_normalWorldOnB[i], expected.m_normalWorldOnB[i]) << "round " << round << ", " << t;
                    ASSERT_EQ(got.m_positionWorldOnB[i], expected.m_positionWorldOnB[i]) << "round " << round;
                    ASSERT_EQ(got.m_localPointB[i], expected.m_localPointB[i]) << "round " << round;
                }
                // The asserts above make got equal to expected, so sorting the expected normal
                // covers both: unchanged, turned to the face's normal, or bent to something else.
                if (expected.m_normalWorldOnB == point.m_normalWorldOnB)
                    ++kept;
                else if (expected.m_normalWorldOnB == pose.getBasis() * face)
                    ++toFace;
                else
                    ++clamped;
            }
        }
    }
    // Every way the smoothing can go was met.
    EXPECT_GT(kept, 100);
    EXPECT_GT(toFace, 100);
    EXPECT_GT(clamped, 20);
}

TEST_F(QueryTest, AMeshColliderTakesADrawnMeshAsTrianglesOrAsAHull) {
    WriteContent("Prefabs/Dice.template", R"({
        "components": {"Rigidbody": {}, "MeshCollider": {"mesh": "Builtin/Cube", "convex": true}}
    })");
    WriteContent("Prefabs/Block.template",
                 R"({"scale": [10, 1, 10], "components": {"MeshCollider": {"mesh": "Builtin/Cube"}}})");
    // The block is 1 m thick with its centre at -0.5, so its top is at 0 and a resting unit cube
    // has its centre at 0.5.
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
    // An empty mesh has no points to build a hull from; one error is logged and the collider goes
    // on with the mesh it had.
    collider.SetMesh(Mesh());
    EXPECT_EQ(collider.SharedMesh(), old);
    EXPECT_EQ(log.Take(LogLevel::Error).size(), 1u);
}

} // namespace
} // namespace engine
