/*
 * Turns a finger on the bar into a steering value and drives the pictures that go with it. A press
 * runs the same steps as a drag, so a touch steers before the finger has moved. While pressed,
 * OnDrag owns the value; once the finger lifts, OnFrame zeroes it and draws the marker back to the
 * middle. OnFrame also lights the gradients from whatever value stands at that moment. The release
 * time is taken again from the match's car when a vehicle is loaded.
 */
#include "hud/touch/slider_steering.h"

#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "hud/touch/touch_steering.h"
#include "match/game_manager.h"
#include "ui/input/player_input.h"
#include "vehicle/control/car_controller.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

const engine::Color Low{0, 0, 0, 0};

} // namespace

engine::Ref<CarController> SliderSteering::Car() {
    // The lookup is repeated on later calls while it finds nothing, and the result is kept once it
    // succeeds.
    if (!car)
        car = MatchCarController();
    return car;
}

void SliderSteering::OnStart() {
    startPos = GetTransform().Position();
    // The colours set in the scene are the lit ones. They must be read before OnFrame first paints
    // Low over them.
    if (leftGradient)
        leftColor = leftGradient->GetColor();
    if (rightGradient)
        rightColor = rightGradient->GetColor();
    if (const auto manager = GameManager::Instance())
        manager->VehicleLoaded.Add(this, &SliderSteering::OnVehicleLoaded);
}

void SliderSteering::OnDestroy() {
    if (const auto manager = GameManager::Instance())
        manager->VehicleLoaded.RemoveAll(this);
}

void SliderSteering::OnVehicleLoaded() {
    // Car() keeps what it found, so the old car has to be dropped before asking for the new one.
    car = {};
    releaseTime = SteerReleaseTime(Car().Get());
}

void SliderSteering::OnPointerDown(engine::PointerEventData& data) {
    OnBeginDrag(data);
    OnDrag(data);
    Pressed.Raise(*this);
}

void SliderSteering::OnBeginDrag(engine::PointerEventData& data) {
    // OnPointerDown has already come through here when a drag begins. By then the bar may stand
    // under the finger, and saving that place would lose the one OnPointerUp returns to.
    if (!pressed)
        startPos = GetTransform().Position();
    Velmoran::PlayerInput::Instance().RegisterControll(*this);
    if (adjustPositionToTouch)
        GetTransform().SetPosition(OnCanvas(*this, data.position));
    pressed = true;
}

void SliderSteering::OnDrag(engine::PointerEventData& data) {
    if (!touchCircle)
        return;
    touchCircle->GetTransform().SetPosition(OnCanvas(*this, data.position));
    // Where the knob stands in the slider: placed by its position, it leaves its anchored position behind.
    const float knobX = touchCircle->GetTransform().LocalPosition().x;
    if (rectPoint && circleArea) {
        const float half = circleArea->Size().x / 2;
        rectPoint->SetAnchoredPosition({std::clamp(knobX, -half, half), 0});
    }
    const float halfArea = colliderRect ? colliderRect->Size().x / 2 : 0;
    // With a collider 200 wide, a knob at 50 gives 0.5 and one at -150 stops at -1. A missing or
    // zero-width collider gives 0 instead of a division by zero.
    rawValue = halfArea > 0 ? std::clamp(knobX / halfArea, -1.f, 1.f) : 0;
    // The curve sees the distance from 0 to 1 and the side is put back afterwards, so one curve
    // serves both directions. Results under 0.001 count as no steering.
    const float c = steeringCurve.Evaluate(std::fabs(rawValue));
    value = std::fabs(c) < 0.001f ? 0 : std::copysign(c, rawValue);
}

void SliderSteering::OnPointerUp(engine::PointerEventData&) {
    pressed = false;
    GetTransform().SetPosition(startPos);
    if (touchCircle)
        touchCircle->GetTransform().SetLocalPosition({0, 0, 0});
}

void SliderSteering::OnDisable() {
    // Hidden under a finger: it lets go as a lift would, and steers no more.
    if (pressed) {
        engine::PointerEventData lift;
        OnPointerUp(lift);
    }
    // OnPointerUp leaves the value to the next OnFrame, so it is cleared here without waiting for
    // one.
    value = 0;
}

void SliderSteering::OnFrame() {
    if (!pressed) {
        value = 0;
        // At 0.1, a marker 40 from the middle stands at 4 after one frame and 0.4 after two. The
        // clamp keeps a larger setting from pushing it outward.
        if (rectPoint)
            rectPoint->SetAnchoredPosition(rectPoint->AnchoredPosition() * std::clamp(releaseTime, 0.f, 1.f));
    }
    // Each side lights on its own; neither branch darkens the other one.
    if (std::fabs(value) < 0.05f) {
        if (leftGradient)
            leftGradient->SetColor(Low);
        if (rightGradient)
            rightGradient->SetColor(Low);
    } else if (value > 0) {
        if (rightGradient)
            rightGradient->SetColor(rightColor);
    } else if (leftGradient) {
        leftGradient->SetColor(leftColor);
    }
}

void SliderSteering::Describe(engine::TypeBuilder<SliderSteering>& type) {
    type.Name("Holdvane.UI.SliderSteering");
    type.Base<Velmoran::InputControll>();
    type.Field("touchCircle", &SliderSteering::touchCircle);
    type.Field("rectPoint", &SliderSteering::rectPoint);
    type.Field("circleArea", &SliderSteering::circleArea);
    type.Field("colliderRect", &SliderSteering::colliderRect);
    type.Field("leftGradient", &SliderSteering::leftGradient);
    type.Field("rightGradient", &SliderSteering::rightGradient);
    type.Field("steeringCurve", &SliderSteering::steeringCurve);
    type.Field("releaseTime", &SliderSteering::releaseTime);
    type.Field("adjustPositionToTouch", &SliderSteering::adjustPositionToTouch);
    type.Command("RawValue", &SliderSteering::RawValue);
}

} // namespace holdvane
