/*
 * Turns the shared PlayerInput into the inputs of CarController. Gear presses arrive as events
 * through OnActionInput and are only remembered in inputTargetGear; GetInput turns that wish into
 * targetGear. OnStart subscribes to the input layer and the match and caches the car's parts, and
 * OnDestroy undoes both. The tilt controller at the end shares nothing with this path.
 */
#include "vehicle/control/touch_screen_car_controller.h"

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_device.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "tutorial/tutorial_v2.h"
#include "vehicle/abilities/base_car_abilities.h"
#include "vehicle/aids/pedals.h"
#include "vehicle/drivetrain/drivetrain.h"
#include "vehicle/wheels/wheel.h"

#include <algorithm>

namespace holdvane {

void TouchScreenCarController::OnStart() {
    CarController::OnStart();
    Velmoran::PlayerInput::Instance().ActionInputRegistered.Add(this, &TouchScreenCarController::OnActionInput);
    // The match is kept, so that OnDestroy unsubscribes from the same object.
    match = GameManager::Instance();
    if (match)
        match->GameStateChanged.Add(this, &TouchScreenCarController::OnGameStateChanged);
    carControllerVoxel = GetComponent<MultiplayerCarControllerVoxel>();
    gearbox = GetComponent<Drivetrain>();
    // Starts from the gear the car is in, so that the first GetInput asks for no shift.
    if (gearbox)
        inputTargetGear = gearbox->gear;
    // Cleared first, so a repeated start does not append a second set. Both lists follow the order
    // of the wheel search, inactive wheels included.
    forwardGripFactors.clear();
    sidewaysGripFactors.clear();
    for (const auto& wheel : GetComponentsInChildren<Wheel>(engine::Inactive::Include)) {
        forwardGripFactors.push_back(wheel->forwardGripFactor);
        sidewaysGripFactors.push_back(wheel->sidewaysGripFactor);
    }
}

void TouchScreenCarController::OnDestroy() {
    Velmoran::PlayerInput::Instance().ActionInputRegistered.Remove(this, &TouchScreenCarController::OnActionInput);
    if (match)
        match->GameStateChanged.Remove(this, &TouchScreenCarController::OnGameStateChanged);
    match = {};
    carControllerVoxel = {};
    gearbox = {};
    nitro = {};
    driftPedal = {};
}

void TouchScreenCarController::OnGameStateChanged(GameState state) {
    if (state == GameState::Playing)
        initialized = true;
}

bool TouchScreenCarController::Blocked() const {
    return (carControllerVoxel && !carControllerVoxel->playerControlEnabled) || TutorialV2::RunningAwaitsConfirm();
}

void TouchScreenCarController::GetInput() {
    // Without a drivetrain the last target stands in, so the target stays where it is.
    const int currentGear = gearbox ? gearbox->gear : targetGear;
    // A blocked car is held by the hand brake in its present gear. inputTargetGear is left alone,
    // so a gear button pressed meanwhile takes effect when the block ends.
    if (Blocked()) {
        throttleInput = brakeInput = steerInput = clutchInput = 0;
        handbrakeInput = 1;
        startEngineInput = false;
        targetGear = currentGear;
        return;
    }
    Velmoran::PlayerInput& input = Velmoran::PlayerInput::Instance();
    const bool boosting = (nitro && nitro->Active) || (driftPedal && driftPedal->Active());
    // Throttle is scaled by game time: at a time scale of 0.5 a full pedal gives 0.5. A boost
    // gives the same as a full pedal, whatever the player presses.
    throttleInput = boosting ? engine::Time::Scale() : std::clamp(input.Throttle(), 0.f, 1.f) * engine::Time::Scale();
    brakeInput = std::clamp(input.Brakes(), 0.f, 1.f);
    steerInput = std::clamp(input.Steer(), -1.f, 1.f);
    if (carControllerVoxel && carControllerVoxel->steeringInverted)
        steerInput = -steerInput;
    handbrakeInput = canDrive ? std::clamp(input.HandBrake(), 0.f, 1.f) : 0.f;
    startEngineInput = true;
    clutchInput = 0;
    const bool autoReverse = gearbox && gearbox->autoReverse;
    // A wish of reverse, neutral or first is passed on as it is. From reverse, gear up sets 2, and
    // targetGear stays 2 until the gearbox reports gear 2 with no shift running; then the wish
    // becomes 3 and the other branch takes over.
    if (inputTargetGear <= targetForwardValue && !autoReverse) {
        targetGear = inputTargetGear;
        // Once first gear is in, the gearbox takes over the forward gears.
        if (gearbox && gearbox->gear == inputTargetGear && inputTargetGear == targetForwardValue &&
            !gearbox->changingGear)
            inputTargetGear = targetAutomaticValue;
    } else {
        // Asking for the gear already engaged requests no shift, which leaves the choice to the
        // drivetrain.
        targetGear = currentGear;
    }
}

void TouchScreenCarController::OnActionInput(Velmoran::InputActions action, const std::vector<std::any>&) {
    // Tested before the action is looked at, so while driving is off any registered action resets
    // the wish to neutral.
    if (!canDrive) {
        inputTargetGear = 1;
        return;
    }
    int wanted;
    if (action == Velmoran::InputActions::GearDown)
        wanted = targetReverseValue;
    else if (action == Velmoran::InputActions::GearUp)
        wanted = targetForwardValue;
    else
        return;
    if (wanted != inputTargetGear)
        inputTargetGear = wanted;
}

void TouchScreenCarController::Describe(engine::TypeBuilder<TouchScreenCarController>& type) {
    type.Base<CarController>();
    type.Field("inputTargetGear", &TouchScreenCarController::inputTargetGear);
    type.Field("targetAutomaticValue", &TouchScreenCarController::targetAutomaticValue);
    type.Field("targetForwardValue", &TouchScreenCarController::targetForwardValue);
    type.Field("targetReverseValue", &TouchScreenCarController::targetReverseValue);
    type.Field("initialized", &TouchScreenCarController::initialized);
    type.Field("canDrive", &TouchScreenCarController::canDrive);
}

void MobileCarController::GetInput() {
    const float tilt = engine::Input::Accelerometer().Acceleration().y;
    // The sign is flipped: an acceleration of -0.3 along y steers by 0.3. Stronger tilts stop at
    // full lock.
    steerInput = std::clamp(-tilt, -1.f, 1.f);
    throttleInput = brakeInput = handbrakeInput = clutchInput = 0;
    startEngineInput = false;
    // The base controller already holds the current gear as the target.
}

void MobileCarController::TouchButton::Describe(engine::TypeBuilder<TouchButton>& type) {
    type.Field("alphaButtonDown", &TouchButton::alphaButtonDown);
    type.Field("alphaButtonReleased", &TouchButton::alphaButtonReleased);
}

void MobileCarController::Describe(engine::TypeBuilder<MobileCarController>& type) {
    type.Base<CarController>();
    type.Field("throttleButton", &MobileCarController::throttleButton);
    type.Field("brakeButton", &MobileCarController::brakeButton);
    type.Field("handbrakeButton", &MobileCarController::handbrakeButton);
    type.Field("gearUpButton", &MobileCarController::gearUpButton);
    type.Field("gearDownButton", &MobileCarController::gearDownButton);
}

} // namespace holdvane
