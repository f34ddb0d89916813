#pragma once

#include "engine/canvas/event_system.h"
#include "ui/input/input_controll.h"

namespace holdvane {

/// An on-screen pedal: pressed while a finger holds it, or while a key or pad button does through `InputDown`
/// and `InputUp`. Its value is 1 while pressed. The pedals of special actions derive from it and receive keyboard
/// and pad presses through the same handlers as touches.
class Pedal : public Velmoran::InputControll, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    void InputDown() override;
    void InputUp() override;
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;

    /// Held through `InputDown`, by a key or a pad.
    bool Pressed() const { return pressed; }
    bool TouchPressed() const { return touchPressed; }
    float TargetValue() const { return _targetValue; }

    engine::Event<Pedal&> PressedEvent;

    static void Describe(engine::TypeBuilder<Pedal>& type);

protected:
    /// The press and release of the pedal, from a touch (`touch`) or from `InputDown` and `InputUp`.
    virtual void OnPedalDown(bool touch);
    virtual void OnPedalUp(bool touch);
    /// The base press: target 1. The base release: target and value 0.
    void Press(bool touch);
    void Release();
    void OnFrame() override;

    float _targetValue = 0;
    bool pressed = false;
    bool touchPressed = false;
};

} // namespace holdvane
