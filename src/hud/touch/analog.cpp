#include "hud/touch/analog.h"

#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "hud/touch/touch_steering.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"
#include "ui/input/player_input.h"
#include "vehicle/aids/align_helper.h"
#include "vehicle/control/car_controller.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace holdvane {

namespace {

constexpr float DoubleTapTime = 0.3f; ///< s of game time between two releases that turn the car about

} // namespace

float Analog::Value2() const {
    return throttle ? throttle->Value() : 0.f;
}

float Analog::Value3() const {
    return brakes ? brakes->Value() : 0.f;
}

engine::Ref<CarController> Analog::Car() {
    if (!car)
        car = MatchCarController();
    return car;
}

void Analog::OnStart() {
    startPos = GetTransform().Position();
    if (gradient)
        gradient->SetEnabled(false);
    if (const auto manager = GameManager::Instance())
        manager->VehicleLoaded.Add(this, &Analog::OnVehicleLoaded);
    MultiplayerInitVoxel::OnNewCarAssigned.Add(this, &Analog::OnNewCarAssigned);
}

void Analog::OnEnable() {
    InputControll::OnEnable();
    TakeAlign(MultiplayerInitVoxel::GetLocalCar());
}

void Analog::OnDisable() {
    // Hidden under a finger, as when a key brings the legend: it lets go, so that it shows at home next time.
    Release();
}

void Analog::OnDestroy() {
    MultiplayerInitVoxel::OnNewCarAssigned.RemoveAll(this);
    if (const auto manager = GameManager::Instance())
        manager->VehicleLoaded.RemoveAll(this);
}

void Analog::TakeAlign(engine::Ref<MultiplayerCarControllerVoxel> localCar) {
    align = localCar ? localCar->GetComponent<AlignHelper>() : engine::Ref<AlignHelper>();
}

void Analog::OnVehicleLoaded() {
    car = {};
    releaseTime = SteerReleaseTime(Car().Get());
}

void Analog::OnNewCarAssigned(PlayerEntity& entity, engine::Ref<MultiplayerCarControllerVoxel>,
                              engine::Ref<MultiplayerCarControllerVoxel> newCar) {
    if (!entity.IsLocalPlayer())
        return;
    Release();
    TakeAlign(newCar);
}

void Analog::OnPointerDown(engine::PointerEventData& data) {
    if (gradient)
        gradient->SetEnabled(true);
    OnBeginDrag(data);
    OnDrag(data);
    Pressed.Raise(*this);
}

void Analog::OnBeginDrag(engine::PointerEventData& data) {
    // The press already began the drag; the drag that follows must not take the moved stick as its home, nor bring
    // the stick to where the finger has got to, which would leave the knob in its middle.
    const bool begun = pressed;
    if (!begun)
        startPos = GetTransform().Position();
    // The pedals it writes become the driver's pedals too, or a pedal touched earlier would keep them.
    auto& input = Velmoran::PlayerInput::Instance();
    input.RegisterControll(*this);
    if (throttle)
        input.RegisterControll(*throttle);
    if (brakes)
        input.RegisterControll(*brakes);
    if (adjustPositionToTouch && !begun)
        GetTransform().SetPosition(OnCanvas(*this, data.position));
    pressed = true;
}

void Analog::MoveKnob(engine::Vector2 screen) {
    if (touchCircle)
        touchCircle->GetTransform().SetPosition(OnCanvas(*this, screen));
}

void Analog::OnDrag(engine::PointerEventData& data) {
    MoveKnob(data.position);
    if (!touchCircle || !colliderRect)
        return;
    // The knob's offset from the area's centre, in the area's own units.
    const engine::Vector3 offset =
        colliderRect->GetTransform().InverseTransformPoint(touchCircle->GetTransform().Position());
    const engine::Vector2 size = colliderRect->Size();
    disX = offset.x;
    disY = offset.y;
    xInput = size.x > 0 ? inputMultiplierX * disX / (size.x / 2) : 0;
    yInput = size.y > 0 ? std::clamp(inputMultiplierY * disY / (size.y / 2), -1.f, 1.f) : 0;

    if (std::fabs(xInput) < deadZoneX || !useXaxis) {
        value = 0;
    } else {
        const float x = std::clamp(xInput - std::copysign(deadZoneX, xInput), -1.f, 1.f);
        value = std::copysign(steeringCurve.Evaluate(std::fabs(x)), x);
    }
    if (yInput >= 0) {
        if (throttle)
            throttle->SetValue(yInput);
        if (brakes)
            brakes->SetValue(0);
    } else if (useBrakes) {
        if (throttle)
            throttle->SetValue(0);
        if (brakes)
            brakes->SetValue(-yInput);
    }
    // From where the two stand in the stick: the knob is placed by its position, which its anchored position does
    // not follow.
    if (pointer) {
        const engine::Vector3 from = pointer->GetTransform().LocalPosition(),
                              to = touchCircle->GetTransform().LocalPosition();
        angle = std::atan2(from.y - to.y, from.x - to.x) * 180 / std::numbers::pi_v<float> + 90;
    }
    if (gradient)
        gradient->SetColor(Value3() > 0 ? gradientColotBack : gradientColorForwards);
}

void Analog::OnPointerUp(engine::PointerEventData&) {
    const bool braking = Value3() > 0;
    Release();
    const float now = engine::Time::Now();
    if (now - lastTimeTap < DoubleTapTime && align && braking)
        align->TriggerBackTurn();
    lastTimeTap = now;
}

void Analog::Release() {
    // Only a stick that a touch took along goes back: its home is where that touch found it. The one taken at the
    // start is stale once a layout has placed the stick, and a release then would hide it in the corner.
    if (pressed)
        GetTransform().SetPosition(startPos);
    pressed = false;
    // At once rather than on the next frame, which a hidden stick never has: its pedals may still drive the car.
    value = 0;
    if (throttle)
        throttle->SetValue(0);
    if (brakes)
        brakes->SetValue(0);
    if (touchCircle)
        touchCircle->GetTransform().SetLocalPosition({0, 0, 0});
    if (gradient)
        gradient->SetEnabled(false);
}

void Analog::OnFrame() {
    if (!pressed) {
        value = 0;
        if (throttle)
            throttle->SetValue(0);
        if (brakes)
            brakes->SetValue(0);
        angle -= angle * std::clamp(releaseTime, 0.f, 1.f);
    }
    if (pointer)
        pointer->GetTransform().SetLocalEulerAngles({0, 0, angle});
}

void Analog::Describe(engine::TypeBuilder<Analog>& type) {
    type.Name("Holdvane.UI.Analog");
    type.Base<Velmoran::InputControll>();
    type.Field("touchCircle", &Analog::touchCircle);
    type.Field("pointer", &Analog::pointer);
    type.Field("colliderRect", &Analog::colliderRect);
    type.Field("gradient", &Analog::gradient);
    type.Field("throttle", &Analog::throttle);
    type.Field("brakes", &Analog::brakes);
    type.Field("steeringCurve", &Analog::steeringCurve);
    type.Field("releaseTime", &Analog::releaseTime);
    type.Field("adjustPositionToTouch", &Analog::adjustPositionToTouch);
    type.Field("inputMultiplierX", &Analog::inputMultiplierX);
    type.Field("inputMultiplierY", &Analog::inputMultiplierY);
    type.Field("deadZoneX", &Analog::deadZoneX);
    type.Field("gradientColorForwards", &Analog::gradientColorForwards);
    type.Field("gradientColotBack", &Analog::gradientColotBack);
    type.Command("Value2", &Analog::Value2);
    type.Command("Value3", &Analog::Value3);
    type.Command("Angle", &Analog::Angle);
}

} // namespace holdvane
