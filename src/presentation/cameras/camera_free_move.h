#pragma once

#include "engine/canvas/event_system.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <vector>

namespace holdvane {

class CabinCamera;
class CarCameras;

/// The screen area that turns the chase camera: a drag orbits it around the car, a pinch of two fingers changes its
/// distance. The first touch leaves the car's preset view for free mode; the bonnet view ignores drags.
class CameraFreeMove : public engine::Component,
                       public engine::IBeginDragHandler,
                       public engine::IDragHandler,
                       public engine::IEndDragHandler {
public:
    static engine::Ref<CameraFreeMove> Instance();

    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;
    void OnCameraMoved() { CameraMoved.Raise(); }

    /// Raised at the end of a drag.
    engine::Event<> CameraMoved;

    /// Set while the end-of-match animation turns the camera.
    bool disabled = false;
    engine::Ref<CarCameras> carCamera;
    /// The in-car view that drags turn while `freezeCabCameraSwipe` is off.
    engine::Ref<CabinCamera> cabinCamera;
    /// Drags turn the chase camera instead of the in-car view.
    bool freezeCabCameraSwipe = true;
    static constexpr float cabinPanXMax = 10, cabinPanXMin = -10; ///< degrees of the in-car look, up and down
    static constexpr float cabinPanYMax = 15, cabinPanYMin = -15; ///< degrees of the in-car look, sideways
    /// Degrees of one drag step at most, after scaling.
    float maxCameraRotationIncrease = 30;
    static constexpr float distanceChangeSpeed = 0.8f; ///< 1/s of the pinch zoom

    static void Describe(engine::TypeBuilder<CameraFreeMove>& type);

private:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    bool Ignored() const;

    struct Touch {
        int pointerId = -1;
        engine::Vector2 position;
    };
    std::vector<Touch> touches;
    engine::Vector3 deltaPosition;
    float lastSqrMagnitude = 0;

    static inline engine::Ref<CameraFreeMove> instance;
};

} // namespace holdvane
