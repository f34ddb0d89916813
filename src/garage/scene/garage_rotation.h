#pragma once

#include "engine/canvas/event_system.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <optional>

namespace engine {
class Transform;
}

namespace holdvane {

/// Turns the car platform (or the outside camera's pivot) slowly by itself, and with the finger while the player drags
/// across the screen. The turn is a speed in degrees per frame: it eases towards the drag's speed while dragging and
/// back to the idle speed after release.
class GarageRotation : public engine::Component,
                       public engine::IBeginDragHandler,
                       public engine::IDragHandler,
                       public engine::IEndDragHandler {
public:
    enum class RotableObjects : std::int32_t { None = 0, OutsideCamera = 1, Platform = 2 };

    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;

    RotableObjects rotableObject = RotableObjects::None;
    engine::Ref<engine::Transform> platformParent;
    engine::Ref<engine::Transform> outsideCameraParent;
    /// Turns about world up when set, about down otherwise.
    bool switchRotationDirection = false;
    float maxAngle = 10;        ///< degrees per frame while dragging
    float defaultAngle = 0.15f; ///< degrees per frame when idle, and the least while the finger moves

    /// The turn of the current frame, in degrees.
    float PlatformRotationAngle() const { return platformRotationAngle; }

    static void Describe(engine::TypeBuilder<GarageRotation>& type);

private:
    enum class Mode { Nothing, Idle, Touch };

    void OnCreate() override;
    void OnLateFrame() override;
    void Turn();

    engine::Ref<engine::Transform> trans;
    engine::Vector3 axis{0, -1, 0};
    float platformRotationAngle = 0;
    float lastTouchPos = -1; ///< px; -1 while there is no earlier position
    std::optional<engine::Vector2> pointerPosition;
    Mode mode = Mode::Nothing;
};

/// Tilts the garage camera a little as the player turns the device; the tilt decays back to rest. On a device without
/// a gyroscope the camera keeps its scene orientation.
class GarageAccelerometerCamera : public engine::Component {
public:
    float scale = 0.2f; ///< degrees of tilt per unit of rotation rate

    /// One frame of the tilt for a rotation rate `rate` (degrees per frame about x and y): `rotation` gathers the
    /// turns within its limits, `usedRotation` follows it by 1 % and is what the camera shows.
    static void Tilt(engine::Vector3 rate, float scale, engine::Vector3& rotation, engine::Vector3& usedRotation);

    static void Describe(engine::TypeBuilder<GarageAccelerometerCamera>& type);

private:
    void OnCreate() override;
    void OnFrame() override;

    bool hasGyroscope = false;
    engine::Vector3 rotation{0};
    engine::Vector3 usedRotation{0};
};

} // namespace holdvane
