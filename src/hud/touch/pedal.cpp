#include "hud/touch/pedal.h"

#include "engine/reflect/type_builder.h"

namespace holdvane {

void Pedal::OnPointerDown(engine::PointerEventData&) {
    OnPedalDown(true);
}

void Pedal::OnPointerUp(engine::PointerEventData&) {
    OnPedalUp(true);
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
    _targetValue = 1;
}

void Pedal::Release() {
    touchPressed = false;
    _targetValue = 0;
    value = 0;
}

void Pedal::OnFrame() {
    value = _targetValue;
    if (pressed && !InputEnabled())
        InputUp();
}

void Pedal::Describe(engine::TypeBuilder<Pedal>& type) {
    type.Base<Velmoran::InputControll>();
    type.Field("pressed", &Pedal::pressed);
}

} // namespace holdvane
