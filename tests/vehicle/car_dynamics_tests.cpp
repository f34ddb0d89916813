/*
 * Checks the size and the centre of mass that CarDynamics works out for a car body. BoundingSize
 * adds up the extents of the colliders it is given. SetCenterOfMass moves the centre and a marker
 * child, and its later calls keep the offset from the body's own centre in deltaCenterOfMass,
 * which RefreshBodyPhysics subtracts. No frames are run: each result is there when the call
 * returns.
 */
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "support/engine_test.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/fuel/fuel_tank.h"

#include <optional>
#include <vector>

namespace holdvane {
namespace {

class CarDynamicsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
    }

    engine::SceneObject& Part(const char* name, engine::SceneObject& car) {
        return engine::SceneObject::Create(name, car.GetTransform());
    }
};

TEST_F(CarDynamicsTest, TheBodysSizeAddsUpItsTurnedAndScaledShapesButNotWheelsOrTank) {
    engine::SceneObject& car = engine::SceneObject::Create("Car");
    // The car stands away from the origin, so a position slipping into the size would show.
    car.GetTransform().SetPosition({10, 2, -5});
    std::vector<const engine::Collider*> colliders;

    // A 2 x 1 x 4 box turned a quarter round the vertical axis spans 4 x 1 x 2.
    engine::SceneObject& hull = Part("Hull", car);
    hull.GetTransform().SetLocalEulerAngles({0, 90, 0});
    colliders.push_back(&hull.AddComponent<engine::BoxCollider>([](auto& box) { box.SetSize({2, 1, 4}); }));
    // A sphere of radius 0.5 on an object scaled (1, 3, 1) is 3 m across on every axis.
    engine::SceneObject& dome = Part("Dome", car);
    dome.GetTransform().SetLocalScale({1, 3, 1});
    colliders.push_back(&dome.AddComponent<engine::SphereCollider>());
    // A capsule along x, 3 m long and 1 m thick.
    colliders.push_back(&Part("Bar", car).AddComponent<engine::CapsuleCollider>([](auto& capsule) {
        capsule.SetDirection(engine::CapsuleCollider::Direction::X);
        capsule.SetHeight(3);
    }));
    // Neither a wheel nor the fuel tank counts, nor a missing collider.
    engine::SceneObject& wheel = Part("Wheel", car);
    // The wheel is told by its layer, the tank by its FuelTank component. Both are far larger than
    // the rest, so counting either would throw the sums far off.
    wheel.SetLayer(engine::Layers::Index("Wheel"));
    colliders.push_back(&wheel.AddComponent<engine::BoxCollider>([](auto& box) { box.SetSize(engine::Vector3(50)); }));
    engine::SceneObject& tank = Part("Tank", car);
    tank.AddComponent<FuelTank>();
    colliders.push_back(&tank.AddComponent<engine::BoxCollider>([](auto& box) { box.SetSize(engine::Vector3(70)); }));
    colliders.push_back(nullptr);

    // Extents are summed axis by axis, not joined into one box round the car: wherever the parts
    // sit, x comes to 4 + 3 + 3 = 10 m.
    const engine::Vector3 size = CarDynamics::BoundingSize(colliders);
    EXPECT_NEAR(size.x, 4 + 3 + 3, 1e-4f);
    EXPECT_NEAR(size.y, 1 + 3 + 1, 1e-4f);
    EXPECT_NEAR(size.z, 2 + 3 + 1, 1e-4f);
    EXPECT_EQ(CarDynamics::BoundingSize({}), engine::Vector3(0));
}

TEST_F(CarDynamicsTest, RefreshingTheBodyLeavesItDiscreteWithTheCentreOfMassMovedBack) {
    engine::SceneObject& car = engine::SceneObject::Create("Car");
    auto& body = car.AddComponent<engine::Rigidbody>([](engine::Rigidbody& b) {
        b.SetCollisionDetection(engine::CollisionDetection::Continuous);
        b.SetCenterOfMass({0, 0.5f, 0.25f});
    });
    auto& dynamics = car.AddComponent<CarDynamics>();
    dynamics.deltaCenterOfMass = {0, 0.25f, -0.5f};
    // The delta is subtracted from the current centre: 0.5 - 0.25 = 0.25 in y and 0.25 - (-0.5) =
    // 0.75 in z.
    dynamics.RefreshBodyPhysics();
    EXPECT_EQ(body.GetCollisionDetection(), engine::CollisionDetection::Discrete);
    const engine::Vector3 centre = body.CenterOfMass();
    EXPECT_NEAR(centre.y, 0.25f, 1e-5f);
    EXPECT_NEAR(centre.z, 0.75f, 1e-5f);
}

TEST_F(CarDynamicsTest, TheCentreOfMassGetsAMarkerAndLaterCallsLiftItByTheCentreOfGravityHeight) {
    engine::SceneObject& car = engine::SceneObject::Create("Car");
    auto& body = car.AddComponent<engine::Rigidbody>([](engine::Rigidbody& b) { b.SetCenterOfMass({0, 0.5f, 0}); });
    auto& dynamics = car.AddComponent<CarDynamics>();
    // Set before the first call to show that this call leaves it out: the centre ends at 0.3, not
    // 0.55.
    dynamics.cgHeight = 0.25f;
    // The first call places the marker where the car's data put the centre, height and all.
    dynamics.SetCenterOfMass(engine::Vector3(0, 0.3f, 0.1f));
    const engine::Ref<engine::Transform> marker = car.GetTransform().Find("COG");
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->LocalPosition(), engine::Vector3(0, 0.3f, 0.1f));
    EXPECT_EQ(body.CenterOfMass(), engine::Vector3(0, 0.3f, 0.1f));

    // The tuning menu's height: from the body's own centre, lifted, and remembered for refreshing the body.
    struct Case {
        std::optional<engine::Vector3> position;
        engine::Vector3 expected;
    };
    // With no position, the lift starts from the 0.5 the body came with, not the 0.3 it was moved
    // to: 0.5 + 0.25 = 0.75. The second case gives 0.3 + 0.25 = 0.55, so lifts do not pile up.
    for (const Case& c : {Case{std::nullopt, {0, 0.75f, 0}}, Case{engine::Vector3(0, 0.3f, 0.1f), {0, 0.55f, 0.1f}}}) {
        dynamics.SetCenterOfMass(c.position);
        EXPECT_EQ(car.GetTransform().Find("COG").Get(), marker.Get()) << "one marker";
        EXPECT_NEAR(engine::Distance(marker->LocalPosition(), c.expected), 0, 1e-5f);
        EXPECT_NEAR(engine::Distance(body.CenterOfMass(), c.expected), 0, 1e-5f);
        // The delta is the body's own centre less the new one, (0, -0.25, 0) in the first case.
        // RefreshBodyPhysics relies on this sign: 0.5 - (-0.25) gives 0.75 again.
        EXPECT_NEAR(engine::Distance(dynamics.deltaCenterOfMass, engine::Vector3(0, 0.5f, 0) - c.expected), 0, 1e-5f);
    }
}

} // namespace
} // namespace holdvane
