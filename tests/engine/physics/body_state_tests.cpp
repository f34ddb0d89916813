/*
 * Checks how a rigid body's settings and the colliders below it shape its motion. Gravity is off
 * at the start of each test, so speeds follow from the forces given, and tests that need weight
 * switch it on themselves. Frames last 1/60 s and physics steps 1/50 s, so the two drift against
 * each other; the interpolation tests rely on it. Most expected heights and speeds can be worked
 * out by hand from the sizes and masses used.
 */
#include "engine/core/time.h"
#include "engine/resources/resources.h"
#include "physics_test.h"

namespace engine {
namespace {

class BodyStateTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        World().SetGravity(Vector3(0));
    }
};

struct ForceCase {
    const char* name;
    ForceMode mode;
    float expectedSpeed; ///< m/s after one step, pushing 2 kg with 10
};

class ForceModeTest : public BodyStateTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, EachModeScalesByMassAndTimeAsItSays) {
    Rigidbody& body = Body(Box("Crate", {0, 0, 0}), 2);
    RunFrames(1);
    // Two equal pushes before the next step must add up. As a force that is 2 * 10 / 2 * 0.02 =
    // 0.2 m/s; as an impulse, 2 * 10 / 2 = 10 m/s.
    body.AddForce({10, 0, 0}, GetParam().mode);
    body.AddForce({10, 0, 0}, GetParam().mode); // forces of a frame add up
    // A frame is shorter than a step, so one frame may pass without a step. Waiting for the first
    // movement reads the speed after the first step that applied the forces.
    ASSERT_TRUE(RunUntil([&] { return body.Velocity().x != 0; }, 1));
    EXPECT_NEAR(body.Velocity().x, 2 * GetParam().expectedSpeed, 1e-4f);
}

// Force depends on mass and time, Acceleration on time only, Impulse on mass only and
// VelocityChange on neither. The expected speeds are 0.1, 0.2, 5 and 10 m/s for a single push.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, 10.f / 2 * 0.02f},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, 10 * 0.02f},
                                           ForceCase{"Impulse", ForceMode::Impulse, 10.f / 2},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodyStateTest, AForceOffTheCentreOfMassAlsoTurnsTheBody) {
    SceneObject& bar = Box("Bar", {0, 0, 0}, {4, 0.2f, 0.2f});
    Rigidbody& body = Body(bar);
    // Raised so that the cap on spin can't cut the turn that the push causes.
    body.SetMaxAngularVelocity(100);
    RunFrames(1);
    // An impulse shows in the velocity at once, without a step in between. For a uniform bar of 1
    // kg and 4 m the inertia is about 1.34, so a push at 2 m gives about 1.5 rad/s, and its end
    // moves at about 1 + 2 * 1.5 = 4 m/s.
    body.AddForceAtPosition({0, 1, 0}, {2, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(body.Velocity().y, 1, 1e-4f);
    EXPECT_GT(body.AngularVelocity().z, 0);
    // The material at the pushed end moves faster than the middle.
    EXPECT_GT(body.PointVelocity({2, 0, 0}).y, 2);
    EXPECT_NEAR(body.PointVelocity(body.WorldCenterOfMass()).y, 1, 1e-4f);
}

TEST_F(BodyStateTest, TheCentreOfMassFollowsTheCollidersUntilItIsSet) {
    SceneObject& hammer = Box("Hammer", {0, 0, 0}, Vector3(1));
    SceneObject& head = Box("Head", {2, 0, 0}, Vector3(1));
    head.GetTransform().SetParent(&hammer.GetTransform());
    Rigidbody& body = Body(hammer);
    // Two equal cubes at x = 0 and x = 2 balance at x = 1.
    EXPECT_NEAR(body.CenterOfMass().x, 1, 1e-3f);
    // The cubes lie apart along x, so their distance counts when the body turns about y but not
    // when it turns about x.
    EXPECT_GT(body.InertiaTensor().y, body.InertiaTensor().x);
    body.SetCenterOfMass({0.5f, -1, 0});
    // The hammer stands unrotated at the origin, so the local and the world point are the same.
    EXPECT_TRUE(Approximately(body.WorldCenterOfMass(), Vector3(0.5f, -1, 0)));
    body.SetInertiaTensor({1, 2, 3});
    EXPECT_EQ(body.InertiaTensor(), Vector3(1, 2, 3));
    // The transform stays where it was: only the point the body turns about moved.
    RunFrames(3);
    EXPECT_TRUE(Approximately(hammer.GetTransform().Position(), Vector3(0)));
    body.ResetCenterOfMass();
    // Resetting goes back to the point worked out from the colliders, not to the last one that was
    // set.
    EXPECT_NEAR(body.CenterOfMass().x, 1, 1e-3f);
}

TEST_F(BodyStateTest, DragIsARatePerSecondAndSpinIsCapped) {
    Rigidbody& body = Body(Box("Crate", {0, 0, 0}));
    body.SetDrag(1);
    body.SetVelocity({10, 0, 0});
    body.SetAngularVelocity({0, 50, 0});
    // A second holds fifty steps of 0.02 s, and a drag of 1 takes 1 * 0.02 of the speed in each.
    // That leaves about 3.64 m/s. One step more or less would change it by about 0.07, which is
    // more than the tolerance.
    RunSeconds(1);
    // Fifty steps that each keep 98 %.
    EXPECT_NEAR(body.Velocity().x, 10 * std::pow(0.98f, 50.f), 0.05f);
    EXPECT_LE(Length(body.AngularVelocity()), body.MaxAngularVelocity() + 1e-3f);
}

TEST_F(BodyStateTest, SwitchesForGravityKinematicAndCollisions) {
    World().SetGravity({0, -9.81f, 0});
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    Rigidbody& floating = Body(Box("Floating", {-3, 2, 0}));
    floating.SetUseGravity(false);
    Rigidbody& held = Body(Box("Held", {0, 2, 0}));
    held.SetKinematic(true);
    // A kinematic body ignores the push, and must not store it either: the check after the switch
    // back would find the body far above the floor.
    held.AddForce({0, 100, 0}, ForceMode::VelocityChange);
    Rigidbody& ghost = Body(Box("Ghost", {3, 2, 0}));
    ghost.SetDetectCollisions(false);
    RunSeconds(1);
    EXPECT_NEAR(floating.Position().y, 2, 1e-4f);
    EXPECT_NEAR(held.Position().y, 2, 1e-4f);
    // With collisions off gravity still pulls, so the body passes the floor's top at y = 0 and is
    // about 4.9 m lower after a second.
    EXPECT_LT(ghost.Position().y, -1);
    EXPECT_FALSE(World().Raycast({3, 10, 0}, Axis::down, 8));

    held.SetKinematic(false);
    RunSeconds(1.5f);
    // From 2 m the cube needs about 0.55 s to land, and then rests with its middle half a metre
    // above the floor.
    EXPECT_NEAR(held.Position().y, 0.5f, 0.02f);
}

TEST_F(BodyStateTest, ChildCollidersChangeWhileTheBodyRuns) {
    World().SetGravity({0, -9.81f, 0});
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject& car = Box("Car", {0, 0.5f, 0});
    Rigidbody& body = Body(car);
    // The leg's middle is 0.75 m below the car's and it reaches 0.25 m further down, so the body
    // has to stand at y = 1 although it starts at 0.5 with the leg in the floor.
    SceneObject& leg = Box("Leg", {0, -0.25f, 0}, {0.5f, 0.5f, 0.5f});
    leg.GetTransform().SetParent(&car.GetTransform());
    RunSeconds(1);
    EXPECT_NEAR(body.Position().y, 1, 0.02f) << "stands on its leg";

    // The leg hangs 0.75 m below the body's middle.
    leg.GetComponent<BoxCollider>()->SetSize({0.5f, 2.5f, 0.5f});
    // The longer leg reaches 1.25 m below its own middle, so the body rises to 0.75 + 1.25 = 2.
    RunSeconds(1);
    EXPECT_NEAR(body.Position().y, 2, 0.03f);

    // A disabled collider no longer holds the body up, so the car comes down onto its own cube.
    leg.GetComponent<BoxCollider>()->SetEnabled(false);
    RunSeconds(1);
    EXPECT_NEAR(body.Position().y, 0.5f, 0.02f);

    // Swapped for a sphere, and then taken away from the body altogether.
    leg.GetComponent<BoxCollider>()->SetEnabled(true);
    // Enabled again first, so that a collider in use is destroyed and has to leave the body's
    // shape.
    DestroyImmediately(Ref<Component>(leg.GetComponent<BoxCollider>()));
    leg.AddComponent<SphereCollider>([](SphereCollider& sphere) { sphere.SetRadius(1); });
    RunSeconds(1);
    // The leg's offset of 0.75 plus the radius of 1.
    EXPECT_NEAR(body.Position().y, 1.75f, 0.03f);
    // Without a parent the sphere keeps its place in the world, at 1.75 - 0.75 = 1. Its top is
    // then at 2, and the cube rests on it with its middle at 2.5.
    leg.GetTransform().SetParent(nullptr);
    EXPECT_FALSE(leg.GetComponent<Collider>()->AttachedRigidbody());
    RunSeconds(1);
    EXPECT_NEAR(leg.GetTransform().Position().y, 1, 0.01f) << "stays put without a body";
    EXPECT_NEAR(body.Position().y, 2.5f, 0.05f) << "and the body comes to rest on it";
}

TEST_F(BodyStateTest, InterpolationBlendsTheLastTwoStepsWithinAFrame) {
    Rigidbody& body = Body(Box("Crate", {0, 0, 0}));
    body.SetInterpolation(RigidbodyInterpolation::Interpolate);
    body.SetVelocity({6, 0, 0});
    RunFrames(10);
    // With frames of 1/60 s and steps of 1/50 s the transform trails the body by part of a step.
    const float behind = body.Position().x - body.GetTransform().Position().x;
    EXPECT_GE(behind, -1e-4f);
    // At 6 m/s a step covers 6 * 0.02 = 0.12 m, the furthest the transform may lag.
    EXPECT_LE(behind, 6 * 0.02f + 1e-4f);
    body.SetInterpolation(RigidbodyInterpolation::Extrapolate);
    RunFrames(1);
    // Extrapolation turns the order round: the transform now runs ahead of the body, again by one
    // step at most.
    const float ahead = body.GetTransform().Position().x - body.Position().x;
    EXPECT_GE(ahead, -1e-4f);
    EXPECT_LE(ahead, 6 * 0.02f + 1e-4f);
}

TEST_F(BodyStateTest, AKinematicBodyMovedEachStepIsInterpolatedToo) {
    SceneObject& lift = Box("Lift", {0, 0, 0});
    Rigidbody& body = Body(lift);
    body.SetKinematic(true);
    body.SetInterpolation(RigidbodyInterpolation::Interpolate);
    float target = 0;
    // The probe moves the lift by 0.1 in each step, so the heights reached by steps are multiples
    // of 0.1.
    lift.AddComponent<StepProbe>().onStep = [&] { body.MovePosition({0, target += 0.1f, 0}); };
    std::set<float> seen;
    for (int frame = 0; frame < 12; ++frame) {
        RunFrames(1);
        // Twelve frames of 1/60 s cover 0.2 s, or about ten steps. A height such as 0.33 gives 3.3
        // after scaling by ten, 0.3 away from a whole number, and so lies between two steps.
        seen.insert(lift.GetTransform().Position().y);
        EXPECT_LE(lift.GetTransform().Position().y, target + 1e-4f);
    }
    // Frames fall between steps, so the lift shows heights that no step had.
    EXPECT_TRUE(
        std::any_of(seen.begin(), seen.end(), [](float y) { return std::abs(y * 10 - std::round(y * 10)) > 0.05f; }));
}

TEST_F(BodyStateTest, ATemplateAuthorsABodyItsCollidersAndTheirMaterial) {
    WriteContent("Materials/Rubber.asset",
                 R"({"$type": "PhysicsMaterial", "bounciness": 0.9, "bounceCombine": "Maximum"})");
    WriteContent("Prefabs/Ball.template", R"({
        "components": {
            "Rigidbody": {"mass": 3, "drag": 0.5, "interpolation": "Interpolate", "collisionDetection": "Continuous"},
            "SphereCollider": {"radius": 0.25, "material": "Materials/Rubber"}
        }
    })");
    // The material takes the larger bounciness of the two surfaces, so the floor's own value can't
    // dampen the bounce below 0.9.
    World().SetGravity({0, -9.81f, 0});
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    const Ref<SceneObject> ball = Resources::LoadTemplate("Prefabs/Ball");
    ASSERT_TRUE(ball);
    SceneObject& copy = Instantiate(*ball, {.position = Vector3(0, 3, 0)});
    const Ref<Rigidbody> body = copy.GetComponent<Rigidbody>();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->Mass(), 3);
    EXPECT_EQ(body->Interpolation(), RigidbodyInterpolation::Interpolate);
    EXPECT_FLOAT_EQ(copy.GetComponent<SphereCollider>()->Radius(), 0.25f);
    // It bounces back up from the floor.
    ASSERT_TRUE(RunUntil([&] { return body->Velocity().y > 3; }, 2));
}

TEST_F(BodyStateTest, BadValuesAreRefusedAndTheOldOnesKept) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    SceneObject& crate = Box("Crate", {0, 0, 0});
    Rigidbody& body = Body(crate, 5);
    BoxCollider& box = *crate.GetComponent<BoxCollider>();
    // Each entry makes one bad call: a negative or undefined number, an infinite one, or a zero
    // where inertia must be positive. One bad axis is enough to refuse a whole vector.
    const std::vector<std::function<void()>> refusals{
        [&] { body.SetMass(-1); },
        [&] { body.SetMass(nan); },
        [&] {
            body.SetVelocity({nan, 0, 0});
        },
        [&] {
            body.AddForce({inf, 0, 0});
        },
        [&] {
            body.SetCenterOfMass({0, inf, 0});
        },
        [&] {
            body.SetInertiaTensor({1, 0, 1});
        },
        [&] {
            box.SetSize({1, -1, 1});
        },
        [&] {
            box.SetCenter({nan, 0, 0});
        },
        [&] {
            World().SetGravity({0, nan, 0});
        },
    };
    for (std::size_t i = 0; i < refusals.size(); ++i) {
        refusals[i]();
        // Exactly one error for each call. Taking the errors out each time keeps the counts apart.
        EXPECT_EQ(log.Take(LogLevel::Error).size(), 1u) << "refusal " << i;
    }
    // Steps have to run here, because a bad number that slipped through would spread into the
    // position only when the body is simulated.
    RunSeconds(0.5f);
    EXPECT_EQ(body.Mass(), 5);
    EXPECT_EQ(box.Size(), Vector3(1));
    EXPECT_TRUE(IsFinite(body.Position()));
    // Exact equality holds because neither a force nor the refused gravity ever reached the body.
    EXPECT_EQ(body.Velocity(), Vector3(0));
}

} // namespace
} // namespace engine
