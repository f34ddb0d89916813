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

class AlignHelper;
class CarController;
class MultiplayerCarControllerVoxel;
class PlayerEntity;

/// A virtual stick: its own value is the steering, and it writes throttle and brakes into two other controls. The
/// knob follows the finger inside its area; letting go returns it. Two releases within 0.3 s, the second while
/// braking, turn the car about.
class Analog : public Velmoran::InputControll,
               public engine::IPointerDownHandler,
               public engine::IPointerUpHandler,
               public engine::IBeginDragHandler,
               public engine::IDragHandler {
public:
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnBeginDrag(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;

    float Value2() const;
    float Value3() const;
    float Angle() const { return angle; }
    /// The driven car; null until the match's vehicle is known.
    engine::Ref<CarController> Car();

    engine::Ref<engine::RectTransform> touchCircle, pointer, colliderRect;
    engine::Ref<engine::Image> gradient;
    engine::Ref<Velmoran::InputControll> throttle, brakes;
    engine::Curve steeringCurve = engine::Curve::Linear(0, 0, 1, 1);
    float releaseTime = 0.1f; ///< fraction of the way back per frame
    bool adjustPositionToTouch = true;
    float inputMultiplierX = 1.2f, inputMultiplierY = 1.2f;
    float deadZoneX = 0.1f;
    engine::Color gradientColorForwards = engine::Color::white;
    engine::Color gradientColotBack{1, 0.3f, 0.3f, 1};

    static inline bool useXaxis = true;
    static inline bool useBrakes = true;

    engine::Event<Analog&> Pressed;

    static void Describe(engine::TypeBuilder<Analog>& type);

private:
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnVehicleLoaded();
    void OnNewCarAssigned(PlayerEntity& entity, engine::Ref<MultiplayerCarControllerVoxel> oldCar,
                          engine::Ref<MultiplayerCarControllerVoxel> newCar);
    void Release();
    void TakeAlign(engine::Ref<MultiplayerCarControllerVoxel> car);
    void MoveKnob(engine::Vector2 screen);

    bool pressed = false;
    float angle = 0;           ///< degrees
    float lastTimeTap = -1000; ///< s of game time
    engine::Vector3 startPos{};
    engine::Ref<AlignHelper> align;
    engine::Ref<CarController> car;
    float xInput = 0, yInput = 0, disX = 0, disY = 0;
};

} // namespace holdvane
