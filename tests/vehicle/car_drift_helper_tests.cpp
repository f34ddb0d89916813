/*
 * Checks how a car's grip is made up and how CarDriftHelper changes it on the move. Wheel data
 * gives each axle its factors, the driver's modifiers scale them, and SwapWheels puts the result
 * on the wheels and initializes the helper. From then on ChangeSideWheelGrip, or the hand brake
 * for a moment, scales the sideways grip. The last test judges the whole car by its motion.
 */
#include "car_test.h"
#include "garage/widgets/wheel_data.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "progression/items/player_gameplay_properties.h"
#include "vehicle/aids/car_drift_helper.h"
#include "vehicle/damage/car_voxel_collision.h"

#include <memory>

namespace holdvane {
namespace {

using CarDriftHelperTest = CarTest;

/// A wheel kind with a grip of its own on each axle.
std::shared_ptr<WheelData> GrippyWheels() {
    auto data = std::make_shared<WheelData>();
    data->modelData = std::make_shared<WheelResourceData>();
    data->modelData->radius = 0.36f;
    data->modelData->rimRadius = 0.22f;
    data->modelData->width = 0.26f;
    data->mass = 50;
    data->suspensionTravel = 0.25f;
    // All four factors differ, so a mix-up of axles or directions shows in the checked numbers.
    data->forwardGripFactor = 1.1f;
    data->sidewaysGripFactor = 1.2f;
    data->rearForwardGripFactor = 0.9f;
    data->rearSidewaysGripFactor = 0.8f;
    return data;
}

TEST_F(CarDriftHelperTest, FittedWheelsGiveEachAxleItsGripThroughTheDriversModifiers) {
    engine::SceneObject& car = SpawnCar();
    CarDriftHelper& helper = *car.GetComponent<CarDriftHelper>();
    EXPECT_FALSE(helper.Initialized()) << "the aid waits for the wheels";
    // The modifier is in place before the wheels are fitted, since fitting works out the grip.
    // Doubled, the front gets 1.1 x 2 = 2.2 and 1.2 x 2 = 2.4, the rear 1.8 and 1.6.
    car.GetComponent<MultiplayerCarControllerVoxel>()->GetPlayerProperties().WheelGrip.ApplyModifier(
        "test", PropertyModifierApproach::Multiplicative, 2);
    car.GetComponent<CarVoxelCollision>()->SwapWheels(GrippyWheels());
    EXPECT_TRUE(helper.Initialized());
    const Axles& axles = *car.GetComponent<Axles>();
    for (const Wheel* wheel : axles.frontAxle.wheels) {
        EXPECT_FLOAT_EQ(wheel->forwardGripFactor, 2.2f);
        EXPECT_FLOAT_EQ(wheel->defaultSidewaysGripFactor, 2.4f);
    }
    for (const Wheel* wheel : axles.rearAxle.wheels) {
        EXPECT_FLOAT_EQ(wheel->forwardGripFactor, 1.8f);
        EXPECT_FLOAT_EQ(wheel->defaultSidewaysGripFactor, 1.6f);
    }
    // The share is taken of the default sideways grip: 2.4 x 0.5 = 1.2 in front and 1.6 x 0.5 =
    // 0.8 at the rear.
    helper.ChangeSideWheelGrip(0.5f);
    EXPECT_FLOAT_EQ(axles.frontAxle.wheels[0]->targetSidewaysGripFactor, 1.2f);
    EXPECT_FLOAT_EQ(axles.rearAxle.wheels[0]->sidewaysGripFactor, 0.8f);
}

TEST_F(CarDriftHelperTest, TheHandBrakeAtSpeedLoosensTheRearGripForAMoment) {
    engine::SceneObject& car = SpawnCar();
    CarDriftHelper& helper = *car.GetComponent<CarDriftHelper>();
    car.GetComponent<CarVoxelCollision>()->SwapWheels(GrippyWheels());
    RunSeconds(1);
    Drive(1, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return ForwardSpeed(car) > 22; }, 10));
    const Wheel& rear = *car.GetComponent<Axles>()->rearAxle.wheels[0];
    EXPECT_FLOAT_EQ(helper.HandBrakeGrip(), 1);
    EXPECT_FLOAT_EQ(rear.sidewaysGripFactor, rear.targetSidewaysGripFactor);

    Velmoran::PlayerInput::Instance().SetHandBrake(1);
    ASSERT_TRUE(RunUntil([&] { return helper.HandBrakeGrip() < 1; }, 1));
    // The wait ends at the first frame seen with less than full grip; the tolerance leaves room
    // for grip already climbing back.
    EXPECT_NEAR(helper.HandBrakeGrip(), helper.handBrakeGripFactor, 0.05f);
    EXPECT_NEAR(rear.sidewaysGripFactor, helper.HandBrakeGrip() * rear.targetSidewaysGripFactor, 1e-5f);
    // Held, the hand brake does not loosen the grip again: it only climbs back, and is whole again soon.
    float previous = helper.HandBrakeGrip();
    bool fell = false;
    EXPECT_TRUE(RunUntil(
        [&] {
            fell = fell || helper.HandBrakeGrip() < previous;
            // The climb has to end at exactly 1, or the comparison below would never stop the
            // wait.
            previous = helper.HandBrakeGrip();
            return previous == 1;
        },
        3));
    EXPECT_FALSE(fell);
    // The hand brake belongs to the shared PlayerInput, not to the car, so the test lets go of it
    // itself.
    Velmoran::PlayerInput::Instance().SetHandBrake(0);
}

TEST_F(CarDriftHelperTest, WithTheAidOnFullLockAtSpeedStillTurnsWithoutRollingOver) {
    engine::SceneObject& car = SpawnCar();
    car.GetComponent<CarVoxelCollision>()->SwapWheels(GrippyWheels());
    RunSeconds(1);
    Drive(1, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return ForwardSpeed(car) >= 25; }, 10));
    // Straight at speed, the aid neither pushes the car off its line nor makes it heavier to turn.
    EXPECT_NEAR(Body(car).AngularVelocity().y, 0, 0.05f);
    Drive(0.3f, 0, 1);
    float lowestUp = 1, yaw = 0;
    for (int i = 0; i < 120; ++i) {
        RunFrames(1);
        lowestUp = std::min(lowestUp, car.GetTransform().Up().y);
        // At 60 frames a second this adds the angle turned in each frame. After 120 frames it must
        // pass 0.8 rad, about 46 degrees in two seconds, with the car leaning no more than about
        // 45.
        yaw += Body(car).AngularVelocity().y / 60;
        ASSERT_TRUE(engine::IsFinite(Body(car).Velocity()));
    }
    EXPECT_GT(lowestUp, 0.7f);
    EXPECT_GT(yaw, 0.8f);
    // Let go of the wheel: the stabiliser straightens the slide instead of letting it spin on.
    Drive(0.3f, 0, 0);
    RunSeconds(2);
    EXPECT_LT(std::abs(Body(car).AngularVelocity().y), 0.5f);
    EXPECT_GT(car.GetTransform().Up().y, 0.7f);
}

} // namespace
} // namespace holdvane
