#include "hud/touch/pedal.h"

#include "engine/canvas/image.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "ui/input/player_input.h"

namespace holdvane {

void Pedal::OnCreate() {
    if (gradient) {
        defaultColor = gradient->GetColor();
        defaultColorTransparent = {defaultColor.r, defaultColor.g, defaultColor.b, 0};
        gradient->SetColor(defaultColorTransparent);
    }
    InputControll::OnCreate();
}

void Pedal::OnDisable() {
    // Hidden under a finger, as when a key brings the legend: the lift would never reach it, so it lets go now.
    // Only the base release: a special pedal's own may reach a car that is going with the match.
    pressed = false;
    touchPressed = false;
    Release();
    SetGradient(false);
}

void Pedal::SetGradient(bool lit) {
    if (gradient)
        gradient->SetColor(lit ? defaultColor : defaultColorTransparent);
}

void Pedal::OnPointerDown(engine::PointerEventData&) {
    OnPedalDown(true);
}

void Pedal::OnPointerUp(engine::PointerEventData&) {
    OnPedalUp(true);
}

void Pedal::OnPointerEnter(engine::PointerEventData& data) {
    // Only a held finger or button slides in; a hovering mouse does not.
    if (!data.pointerPress)
        return;
    Velmoran::PlayerInput::Instance().RegisterControll(*this);
    _targetValue = 1;
}

void Pedal::OnPointerExit(engine::PointerEventData& data) {
    if (!data.pointerPress)
        return;
    _targetValue = 0;
    value = 0;
}

void Pedal::InputDown() {
    if (!InputEnabled() || pressed)
        return;
    pressed = true;
    OnPedalDown(false);
}

void Pedal::InputUp() {
    if (!pressed)
        return;
    pressed = false;
    OnPedalUp(false);
}

void Pedal::OnPedalDown(bool touch) {
    Press(touch);
}

void Pedal::OnPedalUp(bool) {
    Release();
}

void Pedal::Press(bool touch) {
    if (!InputEnabled())
        return;
    if (touch)
        touchPressed = true;
    PressedEvent.Raise(*this);
    Velmoran::PlayerInput::Instance().RegisterControll(*this);
    _targetValue = 1;
    SetGradient(true);
}

void Pedal::Release() {
    if (debug)
        engine::LogError("ON POINTER UP");
    touchPressed = false;
    _targetValue = 0;
    value = 0;
    SetGradient(false);
}

void Pedal::OnFrame() {
    value = _targetValue;
    if (pressed && !InputEnabled())
        InputUp();
}

void Pedal::Describe(engine::TypeBuilder<Pedal>& type) {
    type.Base<Velmoran::InputControll>();
    type.Field("pressed", &Pedal::pressed);
    type.Field("gradient", &Pedal::gradient);
    type.Field("debug", &Pedal::debug);
    type.Command("TargetValue", &Pedal::TargetValue);
}

} // namespace holdvane
