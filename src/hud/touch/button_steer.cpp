/*
 * Steers from two touch buttons or from a stick's horizontal axis. The buttons forward pointer
 * events through callbacks that the steering control installs on creation and clears on
 * destruction. Touches and stick moves both write one shared target and pressed flag, so the
 * latest writer wins, and the frame update publishes that target as the control's value and eases
 * the wheel picture towards it.
 */
#include "hud/touch/button_steer.h"

#include "engine/canvas/image.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/transform.h"
#include "ui/input/player_input.h"

#include <algorithm>

namespace holdvane {

namespace {
constexpr float StickThreshold = 0.05f;
}

void SimpleButton::OnCreate() {
    if (gradient) {
        defaultColor = gradient->GetColor();
        // The same tint with zero alpha, so dimming hides the gradient without disabling the
        // image.
        defaultColorTransparent = {defaultColor.r, defaultColor.g, defaultColor.b, 0};
        gradient->SetColor(defaultColorTransparent);
    }
}

void SimpleButton::SetButtonDownImage() {
    if (gradient)
        gradient->SetColor(defaultColor);
}

void SimpleButton::SetButtonUpImage() {
    if (gradient)
        gradient->SetColor(defaultColorTransparent);
}

void SimpleButton::OnPointerDown(engine::PointerEventData&) {
    // A button that nobody has wired up ignores the press entirely: no event is raised and it
    // stays dark.
    if (!pointerDown)
        return;
    Pressed.Raise(*this);
    pointerDown(true);
    SetButtonDownImage();
}

void SimpleButton::OnPointerUp(engine::PointerEventData&) {
    if (pointerUp)
        pointerUp(true);
    SetButtonUpImage();
}

void SimpleButton::OnPointerEnter(engine::PointerEventData& data) {
    if (data.pointerPress && pointerDown)
        pointerDown(false);
}

void SimpleButton::OnPointerExit(engine::PointerEventData& data) {
    if (data.pointerPress && pointerUp)
        pointerUp(false);
}

void SimpleButton::Describe(engine::TypeBuilder<SimpleButton>& type) {
    type.Name("Holdvane.UI.SimpleButton");
    type.Base<engine::Component>();
    type.Field("gradient", &SimpleButton::gradient);
    type.Command("SetButtonDownImage", &SimpleButton::SetButtonDownImage);
    type.Command("SetButtonUpImage", &SimpleButton::SetButtonUpImage);
}

void ButtonSteer::OnCreate() {
    InputControll::OnCreate();
    if (leftButton) {
        // The callbacks capture a bare `this`, so they must not be left on the buttons once this
        // control is gone; OnDestroy clears them.
        leftButton->pointerDown = [this](bool real) { LeftPress(real); };
        leftButton->pointerUp = [this](bool real) { Release(real); };
    }
    if (rightButton) {
        rightButton->pointerDown = [this](bool real) { RightPress(real); };
        rightButton->pointerUp = [this](bool real) { Release(real); };
    }
}

void ButtonSteer::OnDisable() {
    // Hidden under a finger: the lift would never reach it, so it lets go now.
    Release(true);
    // With the flags cleared, a stick still held over counts as a new push at the next InputVector
    // call.
    leftInput = rightInput = false;
    // Zeroed directly, because the new target would otherwise reach the value only at the next
    // OnFrame.
    value = 0;
    if (leftButton)
        leftButton->SetButtonUpImage();
    if (rightButton)
        rightButton->SetButtonUpImage();
}

void ButtonSteer::OnDestroy() {
    // The buttons may outlive this control within the frame.
    for (const auto& button : {leftButton, rightButton})
        if (button) {
            button->pointerDown = nullptr;
            button->pointerUp = nullptr;
        }
}

void ButtonSteer::LeftPress(bool real) {
    // A slide in counts only while an earlier real press still holds. Pressing left sets -1,
    // sliding off sets 0 but keeps `_pressed`, and sliding onto the right button then gives +1.
    // With no such press, the slide returns here and changes nothing.
    _pressed = _pressed || real;
    if (!_pressed)
        return;
    Velmoran::PlayerInput::Instance().RegisterControll(*this);
    _targetValue = -1;
}

void ButtonSteer::RightPress(bool real) {
    _pressed = _pressed || real;
    if (!_pressed)
        return;
    Velmoran::PlayerInput::Instance().RegisterControll(*this);
    _targetValue = 1;
}

void ButtonSteer::Release(bool real) {
    _targetValue = 0;
    // A finger sliding off only lets the wheel go straight; it may slide onto the other button.
    if (real)
        _pressed = false;
}

void ButtonSteer::Take(float x) {
    if (!InputEnabled())
        return;
    // Unlike the buttons, the stick passes its own deflection on, so a push of -0.4 steers by -0.4
    // rather than -1.
    _targetValue = x;
    _pressed = true;
    Velmoran::PlayerInput::Instance().RegisterControll(*this);
}

void ButtonSteer::InputVector(engine::Vector2 v) {
    if (leftInput) {
        Take(v.x);
        if (v.x >= -StickThreshold) {
            leftInput = false;
            if (leftButton)
                leftButton->SetButtonUpImage();
            // Overwrites what Take has just stored, so a small leftover deflection such as -0.03
            // doesn't keep steering. It is written directly because Take does nothing while input
            // is off, and letting go must still work then.
            _targetValue = 0;
            _pressed = false;
        }
    } else if (v.x < -StickThreshold) {
        leftInput = true;
        if (leftButton)
            leftButton->SetButtonDownImage();
        Take(v.x);
    }
    // Checked after the left side rather than as its alternative, so a jump from -1 to +1 is
    // settled in one call: the left side lets go and zeroes the target, then the right side takes
    // +1.
    if (rightInput) {
        Take(v.x);
        if (v.x <= StickThreshold) {
            rightInput = false;
            if (rightButton)
                rightButton->SetButtonUpImage();
            _targetValue = 0;
            _pressed = false;
        }
    } else if (v.x > StickThreshold) {
        rightInput = true;
        if (rightButton)
            rightButton->SetButtonDownImage();
        Take(v.x);
    }
}

void ButtonSteer::OnFrame() {
    value = _targetValue;
    if (!steeringWheelTransform)
        return;
    const float step = std::clamp(engine::Time::Delta() * wheelTurningSpeed, 0.f, 1.f);
    // Covers a fraction of the remaining way each frame: with the defaults, full right and a 0.02
    // s frame, the wheel goes from 0 to 3.6 degrees, then to about 7.13. The clamp on the step
    // keeps a long frame from overshooting. Only the picture lags; the value has already changed
    // in full.
    wheelAngle += (maxSteeringWheelAngle * _targetValue - wheelAngle) * step;
    steeringWheelTransform->SetLocalEulerAngles({0, 0, -wheelAngle});
}

void ButtonSteer::Describe(engine::TypeBuilder<ButtonSteer>& type) {
    type.Name("Holdvane.UI.ButtonSteer");
    type.Base<Velmoran::InputControll>();
    type.Field("leftButton", &ButtonSteer::leftButton);
    type.Field("rightButton", &ButtonSteer::rightButton);
    type.Field("steeringWheelTransform", &ButtonSteer::steeringWheelTransform);
    type.Field("maxSteeringWheelAngle", &ButtonSteer::maxSteeringWheelAngle);
    type.Field("wheelTurningSpeed", &ButtonSteer::wheelTurningSpeed);
    type.Command("SetValue", &ButtonSteer::SetValue);
    type.Command("TargetValue", &ButtonSteer::TargetValue);
    type.Command("IsPressed", &ButtonSteer::IsPressed);
}

} // namespace holdvane
