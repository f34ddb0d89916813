/*
 * Turns controller state and the phone's tilt into driving input and HUD actions, polled in
 * OnFrame. The steer, throttle, brake and tilt classes each work out one number and pass it to
 * Write. The button wrappers watch for a press or a moved stick and call the window service, the
 * gear stick or the camera, while their shared base switches them on and off as controllers come
 * and go. SteeringIndicator runs the other way: it reads the steering back from PlayerInput and
 * turns its own transform.
 */
#include "ui/input/controller_controls.h"

#include "engine/input/input.h"
#include "engine/math/quaternion.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "hud/controls/gear_stick.h"
#include "presentation/cameras/camera_free_move.h"
#include "ui/core/window.h"
#include "ui/input/input_manager.h"
#include "ui/input/player_input.h"
#include "ui/service/ui_service.h"

#include <cmath>

namespace Velmoran {

namespace {

/// The pointer id of the stick's drag.
constexpr int stickPointerId = 7;

} // namespace

// Write runs even with no device, so the last value is sent again on those frames. The pad counts
// just when the stick reads exactly 0: a stick at 0.02 wins over a pressed pad.
void ControllerSteer::OnFrame() {
    if (const auto device = InputManager::ActiveDevice()) {
        input = device->LeftStickX();
        if (input == 0)
            input = device->DPadX();
    }
    Write(input);
}

void ControllerSteer::Describe(engine::TypeBuilder<ControllerSteer>& type) {
    type.Base<InputControll>();
}

// Unlike ControllerSteer, this makes no call to Write while no device is active, and `input` stays
// as it was.
void ControllerThrottle::OnFrame() {
    const auto device = InputManager::ActiveDevice();
    if (!device)
        return;
    input = device->RightTrigger();
    // The buttons are a fallback for a trigger at exactly 0: a trigger at 0.3 with the bumper held
    // still gives 0.3, not 1.
    if (input == 0)
        input = device->Action1() > 0 || device->RightBumper() > 0 ? 1.f : 0.f;
    Write(input);
}

void ControllerThrottle::Describe(engine::TypeBuilder<ControllerThrottle>& type) {
    type.Base<InputControll>();
}

// Action4 is also the button that ControllerGearShiftWrapper watches, so a change to this mapping
// concerns both.
void ControllerBrake::OnFrame() {
    const auto device = InputManager::ActiveDevice();
    if (!device)
        return;
    input = device->LeftTrigger();
    if (input == 0)
        input = device->Action4() > 0 || device->LeftBumper() > 0 ? 1.f : 0.f;
    Write(input);
}

void ControllerBrake::Describe(engine::TypeBuilder<ControllerBrake>& type) {
    type.Base<InputControll>();
}

float SteeringAccelerometer::Curve(float reading, float sensitivity) {
    float factor = 1.075f;
    // A stored 0 keeps the factor at 1.075, the same as a sensitivity equal to the span: 1 + 0.15
    // * (1 - 0.5). Half the span gives exactly 1.
    if (sensitivity != 0) {
        const float span = PlayerInput::maxSteerSensitivity - PlayerInput::minSteerSensitivity;
        // A car whose steering span is zero leaves the sensitivity out of the curve, as it has nothing to scale.
        if (span != 0)
            factor = 1 + 0.15f * (sensitivity / span - 0.5f);
    }
    // The cube keeps the sign and the absolute value raises it to a fourth power, so small tilts
    // barely steer. With a factor of 1.075, a reading of 0.2 gives about 0.06, -0.3 about -0.31,
    // and beyond about 0.4 the clamp holds the result at 1.
    const float raw = factor * 36 * reading * reading * reading * std::abs(reading);
    return std::clamp(raw, -1.f, 1.f);
}

void SteeringAccelerometer::OnFrame() {
    input = engine::Input::Accelerometer().Acceleration().x;
    targetValue = Curve(input, PlayerInput::Instance().SteeringSensitivity().Value());
    Write(targetValue);
}

void SteeringAccelerometer::Describe(engine::TypeBuilder<SteeringAccelerometer>& type) {
    type.Base<InputControll>();
}

// The listeners live from creation to destruction, not from enable to disable: a wrapper that is
// switched off must still hear the connection that switches it on again.
void ControllerButtonWrapper::OnCreate() {
    InputManager::DeviceConnected.Add(this, &ControllerButtonWrapper::OnDeviceConnected);
    InputManager::DeviceDisconnected.Add(this, &ControllerButtonWrapper::OnDeviceDisconnected);
}

void ControllerButtonWrapper::OnDestroy() {
    InputManager::DeviceConnected.RemoveAll(this);
    InputManager::DeviceDisconnected.RemoveAll(this);
}

// A second controller brings the count to 2 and changes nothing, so a wrapper that is already on
// stays on.
void ControllerButtonWrapper::OnDeviceConnected(const std::shared_ptr<IInputDevice>&) {
    if (InputManager::ConnectedDevices().size() == 1)
        SetEnabled(true);
}

void ControllerButtonWrapper::OnDeviceDisconnected(const std::shared_ptr<IInputDevice>&) {
    if (InputManager::ConnectedDevices().empty())
        SetEnabled(false);
}

void ControllerButtonWrapper::Describe(engine::TypeBuilder<ControllerButtonWrapper>& type) {
    type.Base<engine::Component>();
}

void ControllerMenuButtonWrapper::OnFrame() {
    const auto device = InputManager::ActiveDevice();
    if (!device || !device->CommandWasPressed())
        return;
    UI::UIService* ui = UI::UIService::Current();
    if (!ui)
        return;
    // An open window takes precedence, so the same button that opened the menu also leaves it, and
    // the menu is not shown on top of another window in the history.
    if (ui->GetTopHistoryWindow()) {
        Core::RequestBack();
        return;
    }
    if (UI::Window* menu = ui->GetWindow(menuName))
        menu->Show();
}

void ControllerMenuButtonWrapper::Describe(engine::TypeBuilder<ControllerMenuButtonWrapper>& type) {
    type.Base<ControllerButtonWrapper>();
    type.Field("menuName", &ControllerMenuButtonWrapper::menuName);
}

void ControllerGearShiftWrapper::OnFrame() {
    const auto device = InputManager::ActiveDevice();
    if (!device || !device->Action4WasPressed())
        return;
    if (holdvane::GearStick* stick = gearStick.Get()) {
        engine::PointerEventData release;
        stick->OnPointerUp(release);
    }
}

void ControllerGearShiftWrapper::Describe(engine::TypeBuilder<ControllerGearShiftWrapper>& type) {
    type.Base<ControllerButtonWrapper>();
    type.Field("gearStick", &ControllerGearShiftWrapper::gearStick);
}

// The base call registers the connection listeners; without it this wrapper would no longer follow
// controllers coming and going.
void ControllerFreeMoveCamWrapper::OnCreate() {
    ControllerButtonWrapper::OnCreate();
    touch.pointerId = stickPointerId;
}

// Plays a drag from polled stick values: the first moving frame begins it, later ones continue it,
// and the first frame that no longer counts as moving ends it. `isMoving` pairs each begin with
// one end.
void ControllerFreeMoveCamWrapper::OnFrame() {
    if (!cameraFreeMove)
        return;
    const auto device = InputManager::ActiveDevice();
    const float x = device ? device->RightStickX() : 0.f;
    const float y = device ? device->RightStickY() : 0.f;
    if (x != 0 && y != 0) {
        // The vertical axis is flipped for the drag. With a multiplier of 0.5, a stick at (1, 0.5)
        // gives a delta of (0.5, -0.25).
        input = {x * camSpeedMultiplier, -y * camSpeedMultiplier};
        touch.delta = input;
        if (!isMoving) {
            isMoving = true;
            cameraFreeMove->OnBeginDrag(touch);
        } else {
            cameraFreeMove->OnDrag(touch);
        }
    } else if (isMoving) {
        // A pad that goes away in the middle of a drag ends it too: the camera would otherwise stay in a drag that
        // nothing ends until a pad comes back and its stick is let go.
        isMoving = false;
        cameraFreeMove->OnEndDrag(touch);
    }
}

void ControllerFreeMoveCamWrapper::Describe(engine::TypeBuilder<ControllerFreeMoveCamWrapper>& type) {
    type.Base<ControllerButtonWrapper>();
    type.Field("cameraFreeMove", &ControllerFreeMoveCamWrapper::cameraFreeMove);
    type.Field("camSpeedMultiplier", &ControllerFreeMoveCamWrapper::camSpeedMultiplier);
}

// With maxRotation at 30, a steer of 0.5 sets currentRotation to 15 and turns the transform to -15
// degrees about z. The comparison skips the write while the steering holds still.
void SteeringIndicator::OnFrame() {
    currentRotation = maxRotation * PlayerInput::Instance().Steer();
    engine::Transform& transform = GetTransform();
    const engine::Quaternion target = engine::AngleAxis(-currentRotation, {0, 0, 1});
    if (transform.LocalRotation() != target)
        transform.SetLocalRotation(target);
}

void SteeringIndicator::Describe(engine::TypeBuilder<SteeringIndicator>& type) {
    type.Base<engine::Component>();
    type.Field("maxRotation", &SteeringIndicator::maxRotation);
}

void DeviceLayerDebug::Describe(engine::TypeBuilder<DeviceLayerDebug>& type) {
    type.Base<engine::Component>();
}

// Repeated calls do nothing while the instance exists. The object is kept across loads, so the
// first call serves later scenes too.
void DeviceLayerInitializer::Init() {
    if (instance)
        return;
    engine::SceneObject& object = engine::SceneObject::Create("DeviceLayerInitializer");
    engine::Scenes::KeepAcrossLoads(object);
    instance = object.AddComponent<DeviceLayerInitializer>();
}

void DeviceLayerInitializer::Describe(engine::TypeBuilder<DeviceLayerInitializer>& type) {
    type.Base<engine::Component>();
}

} // namespace Velmoran
