#pragma once

#include "engine/canvas/event_system.h"
#include "engine/core/event.h"
#include "engine/scene/component.h"

namespace holdvane {

/// Turns presses of the control beside it into two events: down when a pointer (or a key through `InputDown`)
/// presses it, up when it lets go.
class ButtonBroadcast : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    void InputDown() { ButtonDown.Raise(); }
    void InputUp() { ButtonUp.Raise(); }

    engine::Event<> ButtonDown;
    engine::Event<> ButtonUp;

    static void Describe(engine::TypeBuilder<ButtonBroadcast>& type);

private:
    void OnPointerDown(engine::PointerEventData&) override { InputDown(); }
    void OnPointerUp(engine::PointerEventData&) override { InputUp(); }
};

} // namespace holdvane
