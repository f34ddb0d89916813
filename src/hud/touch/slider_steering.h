#pragma once

#include "engine/canvas/event_system.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/math/vector.h"
#include "ui/input/input_controll.h"

namespace engine {
class Image;
class RectTransform;
} // namespace engine

namespace holdvane {

class CarController;

/// Steering by sliding a knob along a bar: the knob's offset from the bar's centre, through a curve, is the value.
/// The side the car turns to lights up.
class SliderSteering : public Velmoran::InputControll,
                       public engine::IPointerDownHandler,
                       public engine::IPointerUpHandler,
                       public engine::IBeginDragHandler,
                       public engine::IDragHandler {
public:
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnBeginDrag(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;

    float RawValue() const { return rawValue; }
    engine::Ref<CarController> Car();

    engine::Ref<engine::RectTransform> touchCircle, rectPoint, circleArea, colliderRect;
    engine::Ref<engine::Image> leftGradient, rightGradient;
    engine::Curve steeringCurve = engine::Curve::Linear(0, 0, 1, 1);
    float releaseTime = 0.1f; ///< the marker keeps this share of its offset each frame once let go
    bool adjustPositionToTouch = true;

    engine::Event<SliderSteering&> Pressed;

    static void Describe(engine::TypeBuilder<SliderSteering>& type);

private:
    void OnStart() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnVehicleLoaded();

    float rawValue = 0;
    bool pressed = false;
    engine::Vector3 startPos{};
    engine::Color leftColor = engine::Color::white, rightColor = engine::Color::white;
    engine::Ref<CarController> car;
};

} // namespace holdvane
