/*
 * Checks the level elements that shape the bots' navigation and the movers that travel on the
 * mesh. Link and obstacle elements receive a level record and pass its values on to the engine
 * component beside them. The movers stand on a flat mesh built for each test, are shown a car
 * through Spot, and are then judged by their destination, their position and whether they still
 * have the car in sight. Their random choices are not seeded here, so the tests check bounds or
 * wait for a result instead of expecting one certain point.
 */
#include "combat/bots/navigation_elements.h"
#include "combat/bots/path_movement.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_obstacle.h"
#include "engine/navigation/off_mesh_link.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/vector_records.h"
#include "game_types.h"
#include "match/level_data.h"
#include "support/engine_test.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace holdvane {
namespace {

using engine::Vector3;

// Builds elements in code and hands them records, in place of loading a level.
class NavigationElementsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
    }

    /// A link element with its two end markers, as its template makes it.
    JumpAI& Link() {
        // JumpAI is added last, so the link component and both markers already exist when it is
        // made.
        auto& object = engine::SceneObject::Create("NavmeshJoin");
        object.AddComponent<engine::OffMeshLink>();
        for (const char* name : {"Start", "End"})
            engine::SceneObject::Create(name).GetTransform().SetParent(object.GetTransform());
        return object.AddComponent<JumpAI>();
    }

    static std::shared_ptr<LevelElementSerializable>
    Record(std::initializer_list<std::pair<std::string, engine::Boxed>> values) {
        // A new record already has an empty parameter list, which is filled here. Keys are boxed
        // strings, and a key given twice keeps its last value.
        auto record = std::make_shared<LevelElementSerializable>();
        for (const auto& [key, value] : values)
            record->ElementParameters->insert_or_assign(engine::Boxed::Of(key), value);
        return record;
    }
};

TEST_F(NavigationElementsTest, ALinkReadsItsEndsInEitherFormAndKeepsTheAreaCostWithoutOne) {
    const Vector3 a(4, 1, 2), b(4, 3, 20);
    // The same two points, once as engine vectors and once as the serializable Float3. Both must
    // give the same link.
    const auto older = engine::Boxed::Of(std::vector<Vector3>{a, b});
    const auto newer = engine::Boxed::Of(std::vector<Velmoran::Float3>{Velmoran::Float3(a), Velmoran::Float3(b)});
    for (const auto& positions : {older, newer}) {
        JumpAI& link = Link();
        link.SetElementSerializable(Record({{"positions", positions}, {"biDirectional", engine::Boxed::Of(false)}}));
        RunFrames(1);
        ASSERT_TRUE(link.points[0] && link.points[1]);
        EXPECT_EQ(link.points[0]->Position(), a);
        EXPECT_EQ(link.points[1]->Position(), b);
        const auto mesh = link.GetComponent<engine::OffMeshLink>();
        // The record names no cost, so the override stays at -1 and the cost of the area applies.
        EXPECT_FLOAT_EQ(mesh->costOverride, -1);
        EXPECT_FALSE(mesh->biDirectional);
        // The engine's link has to end at the very marker that was moved, or it would lead
        // somewhere other than the recorded point.
        EXPECT_EQ(mesh->endTransform.Get(), link.points[1].Get());
    }
}

TEST_F(NavigationElementsTest, AnObstacleTakesTheLevelsSizeOnlyFromAParameterList) {
    auto& object = engine::SceneObject::Create("AreaObstacle");
    object.AddComponent<engine::NavMeshObstacle>().size = {2, 2, 2};
    AreaObstacle& area = object.AddComponent<AreaObstacle>();
    auto bare = std::make_shared<LevelElementSerializable>();
    // Takes away the list itself, which differs from an empty list: the element has to cope with
    // null and leave the size of 2 as it was.
    bare->ElementParameters.reset();
    area.SetElementSerializable(bare);
    EXPECT_EQ(area.obstacle->size, Vector3(2));
    area.SetElementSerializable(Record({{"Size", engine::Boxed::Of(Velmoran::Float3(6, 3, 9))},
                                        {"Center", engine::Boxed::Of(Velmoran::Float3(0, 1.5f, 0))}}));
    EXPECT_EQ(area.obstacle->size, Vector3(6, 3, 9));
    EXPECT_EQ(area.obstacle->center, Vector3(0, 1.5f, 0));
}

/// A flat 200 m square of navigation mesh, and movers on it.
class PathMovementTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        engine::NavMeshBuildSource ground;
        ground.shape = engine::NavMeshBuildSource::Shape::Box;
        ground.size = Vector3(200, 1, 200);
        // The box is 1 m high, so lowering its centre by 0.5 puts the walkable top at y = 0, where
        // the movers are placed.
        ground.transform = glm::translate(engine::Matrix4(1), Vector3(0, -0.5f, 0));
        const auto data = std::make_shared<engine::NavMeshData>();
        ASSERT_TRUE(engine::NavMesh::Build(data, engine::NavMesh::GetSettings(0), {ground}));
        engine::NavMesh::AddData(data);
    }
    void TearDown() override {
        // The mesh was added through static calls and belongs to no scene object, so it is removed
        // explicitly and the next test starts without it.
        engine::NavMesh::RemoveAllData();
        EngineTest::TearDown();
    }

    // Makes a mover of the given type with a trigger sphere, which lets cars pass through it.
    // configure runs after the acceleration is set and can therefore replace it.
    template <class Mover = PathMovement>
    Mover& Make(const Vector3& at, std::function<void(Mover&)> configure = {}) {
        auto& object = engine::SceneObject::Create("Mover");
        object.GetTransform().SetPosition(at);
        object.AddComponent<engine::SphereCollider>().SetTrigger(true);
        Mover& mover = object.template AddComponent<Mover>([&](Mover& made) {
            made.acceleration = 10;
            if (configure)
                configure(made);
        });
        return mover;
    }

    // The layer decides whether a mover accepts the collider as a car; tests pass another one to
    // see it refused.
    engine::Collider& CarAt(const Vector3& at, std::string_view layer = "Vehicle") {
        auto& object = engine::SceneObject::Create("Car");
        object.SetLayer(engine::Layers::Index(layer));
        object.GetTransform().SetPosition(at);
        return object.AddComponent<engine::BoxCollider>();
    }
};

TEST_F(PathMovementTest, WithoutASpottedCarItStaysPutAndOnlyACarsLayerIsSpotted) {
    PathMovement& mover = Make({0, 0, 0});
    // A destination set by hand is not enough: with no car spotted, no path is made towards it.
    mover.destination = {40, 0, 40};
    RunSeconds(3);
    EXPECT_TRUE(mover.pathPoints.empty());
    EXPECT_EQ(mover.GetTransform().Position(), Vector3(0, 0, 0));
    // Until its search for a random place of its own has hit the mesh, a mover stands still, even with a car spotted;
    // the search's samples fall at random, so the test waits for it (a wide square holds every sample in the end).
    ASSERT_TRUE(RunUntil([&] { return !mover.waitForDestination; }, 120));
    EXPECT_TRUE(mover.pathPoints.empty());
    EXPECT_EQ(mover.GetTransform().Position(), Vector3(0, 0, 0));

    mover.Spot(CarAt({30, 0, 0}, "Default"));
    EXPECT_FALSE(mover.spot);
    mover.Spot(CarAt({30, 0, 0}));
    EXPECT_TRUE(mover.spot);
    // The car is 30 m away, so ending nearer than 25 m means that the mover has covered more than
    // 5 m in these four seconds.
    RunSeconds(4);
    // It has set off towards the car and is closing in.
    EXPECT_LT(engine::Distance(mover.GetTransform().Position(), Vector3(30, 0, 0)), 25.f);
    EXPECT_GT(mover.curSpeed, 0.f);
}

TEST_F(PathMovementTest, AChaserLosesSightOnlyBeyondOneAndAHalfTimesItsRadius) {
    struct Case {
        float distance;
        bool keeps;
    };
    // The two distances lie on either side of the limit. One and a half times the radius falls
    // between 70 and 80, which puts the default radius between about 47 and 53 m.
    for (const Case c : {Case{70, true}, Case{80, false}}) {
        PathMovement& mover = Make<PathMovement>({0, 0, 0}, [](PathMovement& made) {
            made.canLoseSight = true;
            made.idle = true;
            // At speed 0 the mover can't follow the car, so the distance under test stays as set.
            made.speed = 0;
        });
        RunFrames(1);
        engine::Collider& car = CarAt({10, 0, 0});
        mover.Spot(car);
        car.GetTransform().SetPosition({c.distance, 0, 0});
        RunSeconds(1);
        EXPECT_EQ(mover.spot, c.keeps) << c.distance;
        // Spotting the car ends the idling that was switched on above, and losing it brings the
        // idling back.
        EXPECT_EQ(mover.idle, !c.keeps) << c.distance;
    }
}

TEST_F(PathMovementTest, AGuardPicksDestinationsInItsSquareAndACoinFleesTheCar) {
    PathMovement& guard = Make<PathMovement>({10, 0, -10}, [](PathMovement& made) {
        made.guardPosition = true;
        made.guardAreaRadius = 4;
    });
    RunFrames(1);
    // Each call picks a new random place, so twenty rounds sample the area. The radius is half the
    // side of a square around the guard's post: x from 6 to 14 and z from -14 to -6. A corner more
    // than 4 m from the post is therefore still allowed.
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(guard.CheckDestination());
        EXPECT_LE(std::abs(guard.destination.x - 10), 4.f);
        EXPECT_LE(std::abs(guard.destination.z + 10), 4.f);
        EXPECT_EQ(guard.destination.y, 0);
    }
    CoinMovement& coin = Make<CoinMovement>({0, 0, 0});
    RunFrames(1);
    // With no car spotted, the coin's answer is the place where it already stands.
    EXPECT_EQ(coin.OnSpotDestination(), Vector3(0, 0, 0));
    coin.Spot(CarAt({0, 0, 3}));
    // The car is 3 m away towards positive z, so the coin heads the opposite way. It goes 5 m, so
    // the car's position is not simply mirrored.
    EXPECT_EQ(coin.OnSpotDestination(), Vector3(0, 0, -5));
}

} // namespace
} // namespace holdvane
