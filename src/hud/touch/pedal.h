#pragma once

#include "engine/canvas/event_system.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "ui/input/input_controll.h"

namespace engine {
class Image;
}

namespace holdvane {

/// An on-screen pedal: pressed while a finger holds it, or while a key or pad button does through `InputDown`
/// and `InputUp`. Its value is 1 while pressed. A press makes it the control of its name, so the pedal touched last
/// drives. The pedals of special actions derive from it and receive keyboard and pad presses through the same
/// handlers as touches.
class Pedal : public Velmoran::InputControll,
              public engine::IPointerDownHandler,
              public engine::IPointerUpHandler,
              public engine::IPointerEnterHandler,
              public engine::IPointerExitHandler {
public:
    void InputDown() override;
    void InputUp() override;
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    /// A finger that slides on presses and one that slides off releases, even while input is off.
    void OnPointerEnter(engine::PointerEventData& data) override;
    void OnPointerExit(engine::PointerEventData& data) override;

    /// Held through `InputDown`, by a key or a pad.
    bool Pressed() const { return pressed; }
    bool TouchPressed() const { return touchPressed; }
    float TargetValue() const { return _targetValue; }

    engine::Event<Pedal&> PressedEvent;

    /// Lit while pressed; optional.
    engine::Ref<engine::Image> gradient;
    /// Logs each release.
    bool debug = false;

    static void Describe(engine::TypeBuilder<Pedal>& type);

protected:
    /// The press and release of the pedal, from a touch (`touch`) or from `InputDown` and `InputUp`.
    virtual void OnPedalDown(bool touch);
    virtual void OnPedalUp(bool touch);
    /// The base press: registers the pedal and aims at 1. The base release: target and value 0 at once.
    void Press(bool touch);
    void Release();
    void OnCreate() override;
    void OnDisable() override;
    void OnFrame() override;
    void SetGradient(bool lit);

    float _targetValue = 0;
    bool pressed = false;
    bool touchPressed = false;
    engine::Color defaultColor = engine::Color::white;
    engine::Color defaultColorTransparent{1, 1, 1, 0};
};

} // namespace holdvane
