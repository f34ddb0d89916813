/*
 * Turns a platform or a camera's parent a little each frame, drifting when left alone and
 * following a sideways drag, and separately tilts a camera by the gyroscope. The pointer handlers
 * just record a position and a mode; OnLateFrame does the turning, so several drag events in one
 * frame count as one movement. The easing fractions are per frame, not per second.
 */
#include "garage/scene/garage_rotation.h"

#include "engine/canvas/screen.h"
#include "engine/input/input.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/transform.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

using engine::Vector3;

void GarageRotation::OnCreate() {
    platformRotationAngle = defaultAngle;
    axis = switchRotationDirection ? Vector3(0, 1, 0) : Vector3(0, -1, 0);
    switch (rotableObject) {
    case RotableObjects::Platform:
        trans = platformParent;
        mode = Mode::Idle;
        break;
    case RotableObjects::OutsideCamera:
        trans = outsideCameraParent;
        mode = Mode::Idle;
        break;
    case RotableObjects::None:
        trans = {};
        // With no target the mode stays Nothing, since the drag handlers also test for None before
        // changing it.
        platformRotationAngle = 0;
        mode = Mode::Nothing;
        break;
    }
}

void GarageRotation::OnBeginDrag(engine::PointerEventData& eventData) {
    if (rotableObject != RotableObjects::None)
        mode = Mode::Touch;
    pointerPosition = eventData.position;
}

void GarageRotation::OnDrag(engine::PointerEventData& eventData) {
    pointerPosition = eventData.position;
}

void GarageRotation::OnEndDrag(engine::PointerEventData&) {
    if (rotableObject != RotableObjects::None)
        mode = Mode::Idle;
    pointerPosition.reset();
}

void GarageRotation::OnLateFrame() {
    switch (mode) {
    case Mode::Nothing: return;
    case Mode::Idle:
        // Marks that no earlier touch exists, so the first frame of a drag records its position
        // without a jump. The angle then closes 4% of its gap to the default: from 2 towards 1 it
        // becomes 1.96.
        lastTouchPos = -1;
        platformRotationAngle += (defaultAngle - platformRotationAngle) * 0.04f;
        Turn();
        return;
    case Mode::Touch: {
        const float x = pointerPosition ? pointerPosition->x : lastTouchPos;
        if (lastTouchPos > 0) {
            const float d = x - lastTouchPos;
            // A tenth of the screen's width in one frame is the fastest turn.
            const float width = std::max(engine::Screen::Size().x, 1.f);
            // With limits 1 and 10 and a width of 1000, a move of 50 gives 5, a move of 5 is
            // raised to 1 and a move of 200 is cut to 10. The clamp needs defaultAngle to be no
            // greater than maxAngle.
            const float b = std::clamp(maxAngle * std::abs(d) / (width / 10), defaultAngle, maxAngle);
            // A finger held still asks for 0, so the turn dies away. From 0 towards 5 the angle
            // goes 1, then 1.8.
            const float wanted = d > 0.1f ? b : d < -0.1f ? -b : 0.f;
            platformRotationAngle += (wanted - platformRotationAngle) * 0.2f;
        }
        lastTouchPos = x;
        Turn();
        return;
    }
    }
}

void GarageRotation::Turn() {
    if (trans)
        trans->Rotate(axis, platformRotationAngle, engine::Space::Local);
}

void GarageRotation::Describe(engine::TypeBuilder<GarageRotation>& type) {
    type.Base<engine::Component>();
    type.Field("rotableObject", &GarageRotation::rotableObject);
    type.Field("platformParent", &GarageRotation::platformParent);
    type.Field("outsideCameraParent", &GarageRotation::outsideCameraParent);
    type.Field("switchRotationDirection", &GarageRotation::switchRotationDirection);
    type.Field("maxAngle", &GarageRotation::maxAngle);
    type.Field("defaultAngle", &GarageRotation::defaultAngle);
}

// The raw tilt adds up, is clamped and fades by 1% a frame, so the view levels out; the used tilt
// trails it by 1% of the gap. With x at 9 and a step of 3, the raw tilt is clamped to 10, the used
// one goes from 0 to 0.1, and the raw one fades to 9.9.
void GarageAccelerometerCamera::Tilt(Vector3 rate, float scale, Vector3& rotation, Vector3& usedRotation) {
    rotation.x = std::clamp(rotation.x + rate.x * scale, -15.f, 10.f);
    rotation.y = std::clamp(rotation.y + rate.y * scale, -30.f, 30.f);
    rotation.z = 0;
    usedRotation.x += (rotation.x - usedRotation.x) * 0.01f;
    usedRotation.y += (rotation.y - usedRotation.y) * 0.01f;
    usedRotation.z += (0 - usedRotation.z) * 0.01f;
    rotation *= 0.99f;
}

void GarageAccelerometerCamera::OnCreate() {
    hasGyroscope = engine::Input::Gyroscope().Present();
    if (hasGyroscope)
        engine::Input::EnableGyroscope(true);
}

void GarageAccelerometerCamera::OnFrame() {
    if (!hasGyroscope)
        return;
    Tilt(engine::Input::Gyroscope().RotationRate(), scale, rotation, usedRotation);
    GetTransform().SetLocalEulerAngles(usedRotation);
}

void GarageAccelerometerCamera::Describe(engine::TypeBuilder<GarageAccelerometerCamera>& type) {
    type.Base<engine::Component>();
    type.Field("scale", &GarageAccelerometerCamera::scale);
}

} // namespace holdvane
