/*
 * Drives PlayerInput through scene controls and checks which value each axis returns. A control
 * serves the axis that its scene object is named after, so the tests make objects called Throttle,
 * Brakes or Steer and read the axis back. Later tests cover gear events, the settings taken from a
 * loaded car, gamepad readings and tilt steering. PlayerInput is reached through Instance and its
 * steering limits are static, so tests set the values they depend on.
 */
#include "engine/input/injected_input.h"
#include "input_test.h"
#include "match/vehicle_settings_manager.h"
#include "ui/input/controller_controls.h"
#include "vehicle/vehicle.h"

#include <gmock/gmock.h>

namespace Velmoran {
namespace {

using ::testing::ElementsAre;

/// A touch control whose value the test sets, and which registers again when touched, as the HUD's controls do.
class TouchPedal : public InputControll {
public:
    // Stores the value before registering, so the axis already reads the new level once this
    // control holds it.
    void Touch(float level) {
        value = level;
        PlayerInput::Instance().RegisterControll(*this);
    }
    void InputUp() override { released = true; }
    bool released = false;
};

} // namespace

// Gives the type registry the pedal's name and its base class; SetUp adds the type before a test
// creates one as a component.
void Describe(engine::TypeBuilder<TouchPedal>& type) {
    type.Name("Velmoran.TestTouchPedal");
    type.Base<InputControll>();
}

namespace {

class PlayerInputTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        engine::TypeRegistry::Add<TouchPedal>();
    }
    // Creates a new object on each call, even for a name already in use, so two calls with one
    // name give two rivals for the same axis.
    template <class T>
    T& Control(std::string name) {
        engine::SceneObject& object = engine::SceneObject::Create(name);
        return object.AddComponent<T>();
    }
};

TEST_F(PlayerInputTest, TheControlTouchedLastFeedsItsAxis) {
    PlayerInput& input = PlayerInput::Instance();
    auto& pad = Control<TouchPedal>("Throttle");
    pad.SetValue(0.25f);
    auto& pedal = Control<TouchPedal>("Throttle");
    EXPECT_EQ(input.Throttle(), 0) << "the pedal registered last";
    pedal.Touch(1);
    EXPECT_EQ(input.Throttle(), 1);
    // Going off and on registers the pad again without a touch, so the axis falls from the pedal's
    // 1 back to the pad's 0.25.
    pad.SetEnabled(false);
    pad.SetEnabled(true);
    EXPECT_EQ(input.Throttle(), 0.25f) << "enabling takes the axis back";

    const engine::Ref<InputControll> resolved = input.ThrottleControll();
    input.RegisterControll(pad);
    EXPECT_EQ(input.ThrottleControll(), resolved) << "registering the holder again changes nothing";

    EXPECT_EQ(input.Steer(), 0) << "no control of that name";
    EXPECT_EQ(input.GetDeviceSteerInput(), 0);
}

TEST_F(PlayerInputTest, RemoteValuesServeOnlyWhileNoControlIsResolved) {
    PlayerInput& input = PlayerInput::Instance();
    input.UseRemote = true;
    input.SetBrakes(1);
    EXPECT_EQ(input.Brakes(), 1);
    input.SetCyclicUpDown(0.5f);
    EXPECT_EQ(input.CyclicUpDown(), 0.5f);

    auto& brake = Control<TouchPedal>("Brakes");
    brake.SetValue(0.4f);
    input.UseRemote = false;
    EXPECT_EQ(input.Brakes(), 0.4f);
    // Turning remote use on does not drop a control already resolved: the axis stays at 0.4 and
    // does not return to the remote 1 stored earlier.
    input.UseRemote = true;
    EXPECT_EQ(input.Brakes(), 0.4f) << "the resolved control stays until a registration";
    input.SetSteer(0.7f);
    auto& wheel = Control<TouchPedal>("Steer");
    wheel.SetValue(-0.2f);
    input.UseRemote = false;
    EXPECT_EQ(input.Steer(), -0.2f) << "writing the axis stores the remote value only";

    brake.SetInputEnabled(false);
    EXPECT_TRUE(brake.released) << "switching a control off lets go of it";
    // The axis must cope with a registered control that is gone, and reads 0 instead of the last
    // 0.4.
    engine::DestroyImmediately(brake.Object());
    input.UseRemote = false;
    EXPECT_EQ(input.Brakes(), 0) << "a destroyed control stays registered and counts as absent";
}

TEST_F(PlayerInputTest, GearActionsReachTheirSubscribers) {
    PlayerInput& input = PlayerInput::Instance();
    // Raised before anyone subscribes, so it must not turn up later: the list below holds one
    // GearUp, not two.
    input.GearUp();
    std::vector<InputActions> actions;
    // The handler keeps a reference to the list; this owner is declared after the list and is
    // therefore destroyed before it.
    engine::Tracked watcher;
    input.ActionInputRegistered.Add(&watcher, [&](InputActions action, const std::vector<std::any>& arguments) {
        actions.push_back(action);
        EXPECT_TRUE(arguments.empty());
    });
    input.GearUp();
    input.GearDown();
    EXPECT_THAT(actions, ElementsAre(InputActions::GearUp, InputActions::GearDown));
}

TEST_F(PlayerInputTest, ALoadedCarGetsTheSteeringSettingsAndInputWaitsAfterTheLevelLoads) {
    PlayerInput& input = PlayerInput::Instance();
    engine::SceneObject& object = engine::SceneObject::Create("Match");
    auto& match = object.AddComponent<holdvane::GameManager>();
    auto& car = engine::SceneObject::Create("Car").AddComponent<holdvane::Vehicle>();
    car.steeringSensitivity = 1;

    // A reference into the shared settings, filled before SetVehicle because that call reads them
    // and writes the replaced deviation back.
    auto& settings = holdvane::VehicleSettingsManager::Instance().CurrentVehicleSettings.SteeringSettings;
    settings.SteerTimeDeviation = 0;
    settings.ManualReverse = true;
    int loaded = 0;
    engine::Tracked watcher;
    input.InputSettingsLoaded.Add(&watcher, [&] { ++loaded; });
    match.SetVehicle(car);
    EXPECT_EQ(settings.SteerTimeDeviation, 0.5f) << "a deviation of 0 is replaced in the settings";
    // With a sensitivity of 1 and a deviation of 0.5 the limits come out as 0.5 and 1.5.
    EXPECT_FLOAT_EQ(PlayerInput::minSteerSensitivity, 0.5f);
    EXPECT_FLOAT_EQ(PlayerInput::maxSteerSensitivity, 1.5f);
    EXPECT_TRUE(input.ManualReverse());
    EXPECT_EQ(loaded, 1);
    EXPECT_FLOAT_EQ(car.SteeringSensitivity(), 0.8f) << "the stored sensitivity";

    match.NotifyLevelLoaded();
    EXPECT_FALSE(input.IsEnabled());
    // The two waits bracket the delay: input is still off after 1.4 seconds and on again by 1.6.
    RunSeconds(1.4f);
    EXPECT_FALSE(input.IsEnabled());
    RunSeconds(0.2f);
    EXPECT_TRUE(input.IsEnabled());
}

TEST_F(PlayerInputTest, PadControlsReadTheActiveDevice) {
    PlayerInput& input = PlayerInput::Instance();
    auto& steer = Control<ControllerSteer>("Steer");
    Control<ControllerThrottle>("Throttle");
    Control<ControllerBrake>("Brakes");
    steer.input = 0.3f;
    RunFrames(1);
    EXPECT_EQ(input.Steer(), 0.3f) << "without a device the last input is written again";
    EXPECT_EQ(input.Throttle(), 0);

    auto pad = std::make_shared<FakeDevice>();
    InputManager::ConnectedDevices().push_back(pad);
    InputManager::SetActiveDevice(pad);
    // Filled by position, seven device readings followed by the three expected axes, so a new
    // field must keep this order.
    struct Case {
        float stick, dpad, action1, rightBumper, rightTrigger, action4, leftTrigger;
        float steer, throttle, brakes;
    };
    // The second case sets rivals against each other: the stick's 0.5 wins over the dpad's -1, and
    // the throttle follows the trigger's 0.3 although the bumper is at 1.
    for (const Case& c : {Case{0, -1, 1, 0, 0, 0, 0, -1, 1, 0}, Case{0.5f, -1, 0, 1, 0.3f, 1, 0, 0.5f, 0.3f, 1},
                          Case{0, 0, 0, 0, 0, 0, 0.6f, 0, 0, 0.6f}}) {
        pad->leftStickX = c.stick;
        pad->dpadX = c.dpad;
        pad->action1 = c.action1;
        pad->rightBumper = c.rightBumper;
        pad->rightTrigger = c.rightTrigger;
        pad->action4 = c.action4;
        pad->leftTrigger = c.leftTrigger;
        RunFrames(1);
        EXPECT_EQ(input.Steer(), c.steer);
        EXPECT_EQ(input.Throttle(), c.throttle);
        EXPECT_EQ(input.Brakes(), c.brakes);
    }
}

TEST_F(PlayerInputTest, TiltSteersOnAFourthPowerCurve) {
    struct Case {
        float reading, sensitivity, expected;
    };
    PlayerInput::minSteerSensitivity = 0.35f;
    PlayerInput::maxSteerSensitivity = 1.25f;
    // For a reading of 0.2 the fourth power is 0.0016, and 1.075 * 36 * 0.0016 gives about 0.0619.
    // The power is even, so the sign has to be put back for -0.2. A full reading gives 1, not the
    // 36 or so of the bare formula, so the result is held within -1 and 1.
    for (const Case& c :
         {Case{0, 0.8f, 0}, Case{1, 0.8f, 1}, Case{-1, 0.8f, -1}, Case{0.2f, 0, 1.075f * 36 * 0.0016f},
          Case{-0.2f, 0, -1.075f * 36 * 0.0016f}, Case{0.2f, 0.9f, (1 + 0.15f * (0.9f / 0.9f - 0.5f)) * 36 * 0.0016f}})
        EXPECT_NEAR(SteeringAccelerometer::Curve(c.reading, c.sensitivity), c.expected, 1e-5f)
            << c.reading << " at " << c.sensitivity;

    auto& tilt = Control<SteeringAccelerometer>("Steer");
    engine::InjectedInput::Acceleration({0.3f, -1, 0});
    RunFrames(2);
    EXPECT_FLOAT_EQ(tilt.input, 0.3f);
    EXPECT_FLOAT_EQ(PlayerInput::Instance().Steer(), tilt.targetValue);
    EXPECT_GT(tilt.targetValue, 0);
}

} // namespace
} // namespace Velmoran
