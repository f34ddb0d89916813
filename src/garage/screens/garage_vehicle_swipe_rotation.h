#pragma once

#include "engine/canvas/event_system.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <optional>
#include <string>

namespace holdvane {

class GarageVehicle;

/// The garage's swipe area: a horizontal swipe spins the shown car and its platform, the spin dies away after the
/// finger lifts, and the car rests a few seconds before its slow turn builds up again. A touch also closes the open
/// upgrade options.
class GarageVehicleSwipeRotation : public engine::Component,
                                   public engine::IPointerDownHandler,
                                   public engine::IPointerUpHandler,
                                   public engine::IDragHandler {
public:
    /// s of real time after the finger lifts before the car turns by itself again.
    static constexpr float RestAfterRelease = 6;
    /// Share of the swipe's step kept each frame once the finger has lifted.
    static constexpr float Inertia = 0.95f;

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;
    /// A new car starts its own turn at once, from standing; the same car again changes nothing.
    void OnCarChanged(GarageVehicle& vehicle);
    /// Turns the shown car back to how it stood on the platform, in a quarter of a second.
    engine::Routine RotateToDefault();

    /// The turn of this frame, in degrees.
    float Distance() const { return distance; }
    float CurrentRotationSpeed() const { return currentRotationSpeed; }
    bool WasPressed() const { return wasPressed; }
    /// Degrees that the shown car has turned about the up axis since the last touch began, from -180 to 180: what
    /// the player sees of a drag. 0 without a car or before the first touch.
    float TurnSinceTouch() const;

    float swipeSpeed = 0.2f;          ///< degrees per pixel of drag
    float automaticRotationSpeed = 1; ///< degrees per frame of the slow turn, once built up

    static void Describe(engine::TypeBuilder<GarageVehicleSwipeRotation>& type);

private:
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;
    /// Turns the shown car, and the platform with it, about their up axes.
    void Turn(float degrees);

    bool wasPressed = false;
    engine::Vector2 startPosition{0};
    engine::Vector2 currentTouchPosition{0};
    engine::Vector2 dragDelta{0};
    float releastTime = 0; ///< s of real time since the start, when the finger lifted
    float currentRotationSpeed = 0;
    float distance = 0;
    bool isPressed = false;
    engine::Vector3 startEulers{0};
    std::optional<float> touchHeading; ///< degrees, the shown car's heading in the world when the touch began
    std::string lastCar;
};

} // namespace holdvane
