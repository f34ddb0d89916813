#pragma once

#include "engine/canvas/event_system.h"
#include "engine/core/ref.h"
#include "engine/math/curve.h"
#include "ui/input/input_controll.h"

namespace engine {
class Transform;
}

namespace holdvane {

/// A steering wheel turned by dragging sideways across it: `maxRange` pixels of drag turn it to `maximumAngle`.
/// Dragging right steers right. Let go, it springs back, and the value follows the picture.
class SteeringWheelGUI : public Velmoran::InputControll,
                         public engine::IBeginDragHandler,
                         public engine::IDragHandler,
                         public engine::IEndDragHandler {
public:
    void OnBeginDrag(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;
    void OnEndDrag(engine::PointerEventData& data) override;

    float VisualAngle() const { return visualAngle; }

    engine::Ref<engine::Transform> model;
    float maximumAngle = 170; ///< degrees
    float rotationSpeed = 5;  ///< per s
    float returnTime = 0.1f;  ///< s
    engine::Curve curve = engine::Curve::Linear(0, 0, 1, 1);
    float maxRange = 100; ///< px of horizontal drag for a full turn

    static void Describe(engine::TypeBuilder<SteeringWheelGUI>& type);

private:
    void OnStart() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnVehicleLoaded();
    void OnGameFinished();

    float currentAngle = 0, visualAngle = 0; ///< degrees
    bool rotateBack = false;
    float touchStartPosition = 0; ///< px
};

} // namespace holdvane
