#pragma once

#include "engine/canvas/event_system.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "ui/input/input_controll.h"

#include <functional>

namespace engine {
class Image;
class Transform;
} // namespace engine

namespace holdvane {

/// A plain touch button that reports presses and releases to whoever set its callbacks. The callbacks' flag is true
/// for a real press or release and false for a finger that slides in or out.
class SimpleButton : public engine::Component,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler,
                     public engine::IPointerEnterHandler,
                     public engine::IPointerExitHandler {
public:
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnPointerEnter(engine::PointerEventData& data) override;
    void OnPointerExit(engine::PointerEventData& data) override;

    /// The gradient lit or dark.
    void SetButtonDownImage();
    void SetButtonUpImage();

    std::function<void(bool)> pointerDown;
    std::function<void(bool)> pointerUp;
    engine::Event<SimpleButton&> Pressed;

    engine::Ref<engine::Image> gradient;

    static void Describe(engine::TypeBuilder<SimpleButton>& type);

private:
    void OnCreate() override;

    engine::Color defaultColor = engine::Color::white;
    engine::Color defaultColorTransparent = engine::Color::white;
};

/// Steering by two buttons, left and right: -1 or +1 while one is held, 0 otherwise; the button touched last
/// decides. A pad's or keyboard's horizontal move steers through it too (`InputVector`). It can turn a steering
/// wheel picture after the value.
class ButtonSteer : public Velmoran::InputControll {
public:
    void SetValue(float target) { _targetValue = target; }
    float TargetValue() const { return _targetValue; }
    bool IsPressed() const { return _pressed; }
    /// Holds a side while the stick's x passes 0.05 that way, and lets go once it comes back.
    void InputVector(engine::Vector2 v) override;

    engine::Ref<SimpleButton> leftButton, rightButton;
    engine::Ref<engine::Transform> steeringWheelTransform;
    float maxSteeringWheelAngle = 180; ///< degrees at full lock
    float wheelTurningSpeed = 1;       ///< per s

    static void Describe(engine::TypeBuilder<ButtonSteer>& type);

private:
    void OnCreate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnFrame() override;
    void LeftPress(bool real);
    void RightPress(bool real);
    void Release(bool real);
    void Take(float x);

    float _targetValue = 0;
    bool _pressed = false;
    float wheelAngle = 0; ///< degrees
    bool leftInput = false, rightInput = false;
};

} // namespace holdvane
