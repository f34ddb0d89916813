/*
 * Checks the reset platforms and the cosmetic parts of a car without a drivable car. The platform
 * test creates bare controllers, which register with the match made in SetUp, and lets a frame
 * pass after each change so that the manager can follow. The tilt tests first call Tilt on plain
 * objects with chosen values; the last one moves a parent transform and lets the component work by
 * itself.
 */
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "level/reset/car_reset_platform.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "support/engine_test.h"
#include "vehicle/reset/reset_platform_manager.h"
#include "vehicle/visuals/car_visual_parts.h"

#include <cmath>

namespace holdvane {
namespace {

class CarVisualPartsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        // Cars register with the match once there is one.
        engine::SceneObject::Create("Match").AddComponent<GameManager>();
    }

    MultiplayerCarControllerVoxel& Car(int id) {
        return engine::SceneObject::Create("Car" + std::to_string(id))
            .AddComponent<MultiplayerCarControllerVoxel>([&](auto& car) { car.myID = id; });
    }
};

TEST_F(CarVisualPartsTest, OnePlatformPerRegisteredCarFromTheFirstManagerOnly) {
    engine::SceneObject& platform = engine::SceneObject::Create("Platform");
    platform.AddComponent<CarResetPlatform>();
    platform.SetActive(false);
    auto& first = engine::SceneObject::Create("First").AddComponent<ResetPlatformManager>(
        [&](ResetPlatformManager& m) { m.platformPrefab = &platform; });
    // This manager gets the same template but switches itself off because the first one exists, so
    // its count stays 0 even after cars register.
    auto& second = engine::SceneObject::Create("Second").AddComponent<ResetPlatformManager>(
        [&](ResetPlatformManager& m) { m.platformPrefab = &platform; });
    RunFrames(1);
    EXPECT_FALSE(second.Enabled());
    EXPECT_FALSE(first.GetPlatformByOwnerID(7)) << "before any car";

    auto& a = Car(7);
    Car(8);
    RunFrames(1);
    EXPECT_EQ(first.PlatformCount(), 2);
    EXPECT_EQ(second.PlatformCount(), 0);
    // The platform goes with its car, but only once a frame has run: the count drops from 2 to 1
    // and car 8 keeps its own.
    engine::Destroy(&a.Object());
    RunFrames(1);
    EXPECT_EQ(first.PlatformCount(), 1);
    EXPECT_FALSE(first.GetPlatformByOwnerID(7));
    ASSERT_TRUE(first.GetPlatformByOwnerID(8));
    EXPECT_EQ(first.GetPlatformByOwnerID(8)->viewID, 8);
    EXPECT_FALSE(first.GetPlatformByOwnerID(99));
}

TEST_F(CarVisualPartsTest, APartShowsWithinItsHealthSpanUntilLocked) {
    engine::SceneObject& smoke = engine::SceneObject::Create("Smoke");
    auto& part = smoke.AddComponent<SetActiveBasedOnCarHealth>([](auto& p) { p.stateIfTrue = true; });
    // The lower bound of 0.5 belongs to the span. The row of 0.75 comes last so that the part is
    // showing when it is locked; unlocked, 0.1 would hide it.
    for (const auto& [health, active] : {std::pair{0.5f, true}, {1.f, true}, {0.49f, false}, {0.75f, true}}) {
        part.CheckValue(health);
        EXPECT_EQ(smoke.ActiveSelf(), active) << health;
    }
    part.Lock(true);
    part.CheckValue(0.1f);
    EXPECT_TRUE(smoke.ActiveSelf());
}

TEST_F(CarVisualPartsTest, BodyTiltLeansAlikeForMirroredSpinsAndFadesAtSteadySpeed) {
    RotationBySlipAngle left, right;
    left.sideRotationSmoothTime = right.sideRotationSmoothTime = 1;
    // Spin and speed change sign together, so both cars must lean to the same side by the same
    // amount.
    left.Tilt(-0.5f, -3, 0); // spinning left while reversing
    right.Tilt(0.5f, 3, 0);  // spinning right while driving forward
    EXPECT_FLOAT_EQ(left.targetSideStrength, right.targetSideStrength);
    EXPECT_FLOAT_EQ(right.targetSideStrength, 2); // the root of 4

    RotationBySlipAngle braking;
    braking.Tilt(0, 1, -10);
    // Each call without acceleration leaves 0.666 of the target before it: -11.32 fades to -7.54.
    EXPECT_FLOAT_EQ(braking.targetForwardStrength, -17 * 0.666f);
    braking.Tilt(0, 1, 0);
    EXPECT_FLOAT_EQ(braking.targetForwardStrength, -17 * 0.666f * 0.666f);

    RotationByVelocity steps;
    steps.Tilt(0, -10);
    // This class divides by 1.5 where the one above multiplies by 0.666, so the figure is -11.33
    // and not -11.32.
    EXPECT_FLOAT_EQ(steps.targetForwardStrength, -17 / 1.5f);
}

TEST_F(CarVisualPartsTest, AClampedTiltStaysWithinItsLimits) {
    engine::SceneObject& car = engine::SceneObject::Create("Car");
    engine::SceneObject& body = engine::SceneObject::Create("Body", &car.GetTransform());
    auto& tilt = body.AddComponent<RotationByVelocity>([](auto& t) { t.useClamp = true; });
    RunFrames(1);
    for (int frame = 0; frame < 240; ++frame) {
        // The step grows by 0.05 with each frame, so the car keeps accelerating while it turns,
        // and neither tilt can fade.
        car.GetTransform().SetPosition(car.GetTransform().Position() + engine::Vector3(0, 0, 0.05f * frame));
        car.GetTransform().SetEulerAngles({0, 3.f * frame, 0});
        RunFrames(1);
    }
    const engine::Vector3 euler = body.GetTransform().LocalEulerAngles();
    // Angles may be read back as 0 to 360, where a tilt of -2 is 358, so they are folded around
    // zero before the comparison.
    const auto signedAngle = [](float degrees) { return degrees > 180 ? degrees - 360 : degrees; };
    EXPECT_LE(std::abs(signedAngle(euler.x)), 2.01f);
    EXPECT_LE(std::abs(signedAngle(euler.z)), 2.01f);
    // Shows that the body was really pushed to tilt, so the limits above are not met merely by a
    // body that stayed level.
    EXPECT_GT(std::abs(tilt.smoothForwardStrength) + std::abs(tilt.smoothSideStrength), 2);
}

} // namespace
} // namespace holdvane
