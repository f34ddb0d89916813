/*
 * Checks how player input reaches a car: the averaging buffer, the gear buttons, and the throttle,
 * steering and hand brake that the touch controller works out. The controller tests set input
 * through Drive or the shared PlayerInput, run frames, and read the controller's fields or the
 * drivetrain's gear. Nitro and the match controller can override what the player asks for, and the
 * tests switch these overrides on and off around unchanged or new input.
 */
#include "car_test.h"
#include "vehicle/abilities/base_car_abilities.h"
#include "vehicle/control/touch_screen_car_controller.h"
#include "vehicle/wheels/var_buffer.h"

namespace holdvane {
namespace {

TEST(VarBufferTest, ANewWindowRampsUpFromZeros) {
    VarBuffer buffer;
    // The first call returns its input but does not store it; the window then starts as three
    // zeros. The following averages are (0 + 0 + 3) / 3 = 1, (0 + 3 + 3) / 3 = 2, 3, and (3 + 3 +
    // 6) / 3 = 4.
    EXPECT_FLOAT_EQ(buffer.Average_Float(3), 3);
    EXPECT_FLOAT_EQ(buffer.Average_Float(3), 1);
    EXPECT_FLOAT_EQ(buffer.Average_Float(3), 2);
    EXPECT_FLOAT_EQ(buffer.Average_Float(3), 3);
    EXPECT_FLOAT_EQ(buffer.Average_Float(6), 4);
    // A different window starts again.
    EXPECT_FLOAT_EQ(buffer.Average_Float(5, 2), 5);
    // The new window holds two zeros after its first call, so this is (0 + 4) / 2.
    EXPECT_FLOAT_EQ(buffer.Average_Float(4, 2), 2);

    VarBuffer vectors;
    // Unlike the float version, the first vector call returns zero instead of its input. The
    // second gives 3 / 3 = 1 on the x axis.
    EXPECT_EQ(vectors.Average_Vector3({3, 0, 0}), engine::Vector3(0));
    EXPECT_EQ(vectors.Average_Vector3({3, 0, 0}), engine::Vector3(1, 0, 0));
}

using TouchControllerTest = CarTest;

TEST_F(TouchControllerTest, GearButtonsGiveReverseOrFirstAndThenTheAutomaticBox) {
    engine::SceneObject& car = SpawnCar();
    auto& controller = *car.GetComponent<TouchScreenCarController>();
    Drivetrain& train = Train(car);
    // Automatic reverse is off, so the reverse gear expected below can only come from the button.
    train.autoReverse = false;
    auto& input = Velmoran::PlayerInput::Instance();

    input.GearUp();
    EXPECT_EQ(controller.inputTargetGear, controller.targetForwardValue);
    RunSeconds(0.5f);
    EXPECT_EQ(train.gear, 2);
    // Once the gearbox has taken the gear, the request falls back to automatic by itself.
    EXPECT_EQ(controller.inputTargetGear, controller.targetAutomaticValue);

    input.GearDown();
    EXPECT_EQ(controller.inputTargetGear, 0);
    input.GearDown();
    // 0 is the lowest request, so a second press does not go below it.
    EXPECT_EQ(controller.inputTargetGear, 0);
    RunSeconds(0.5f);
    EXPECT_EQ(train.gear, 0);

    controller.canDrive = false;
    input.GearUp();
    // The request is read straight after the press, with no frame in between for the gearbox to
    // act on it.
    EXPECT_EQ(controller.inputTargetGear, 1);
}

TEST_F(TouchControllerTest, AnActiveNitroHoldsTheThrottleDownWithoutInput) {
    engine::SceneObject& car = SpawnCar();
    auto& controller = *car.GetComponent<TouchScreenCarController>();
    const auto nitro = car.GetComponent<BaseCarNitro>();
    ASSERT_TRUE(nitro);
    controller.nitro = nitro;
    Drive(0, 0, 0);
    RunFrames(2);
    EXPECT_EQ(controller.throttleInput, 0);
    nitro->Active = true;
    RunFrames(2);
    EXPECT_EQ(controller.throttleInput, 1);
    // New input and the end of the nitro arrive together, so the throttle must drop from 1 to the
    // player's 0.5.
    Drive(0.5f, 0, 0);
    nitro->Active = false;
    RunFrames(2);
    EXPECT_FLOAT_EQ(controller.throttleInput, 0.5f);
}

TEST_F(TouchControllerTest, TheMatchTakesTheWheelAwayAndInvertsTheSteering) {
    engine::SceneObject& car = SpawnCar();
    auto& controller = *car.GetComponent<TouchScreenCarController>();
    auto& match = *car.GetComponent<MultiplayerCarControllerVoxel>();
    Drive(0.5f, 0, 0.5f);
    RunFrames(2);
    EXPECT_FLOAT_EQ(controller.throttleInput, 0.5f);
    EXPECT_GT(controller.steerInput, 0);

    match.steeringInverted = true;
    RunFrames(2);
    EXPECT_LT(controller.steerInput, 0);

    // Without control the car stands on its hand brake, whatever the player does.
    match.DisablePlayerControl();
    RunFrames(2);
    EXPECT_EQ(controller.throttleInput, 0);
    EXPECT_EQ(controller.steerInput, 0);
    EXPECT_EQ(controller.handbrakeInput, 1);
    match.EnablePlayerControl();
    RunFrames(2);
    // Drive was not called again: the input of 0.5 was held back during the loss of control, not
    // erased.
    EXPECT_FLOAT_EQ(controller.throttleInput, 0.5f);
}

} // namespace
} // namespace holdvane
