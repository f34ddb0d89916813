/*
 * Turns and places a wheel model in one of two ways. One `Render` takes ready rotations, follows
 * the source wheel and eases toward the target over several calls. The other builds the rotation
 * from a spin step and a steering angle, and leaves the position alone, so it relies on
 * `FollowSourceWheel` being called separately. It also needs the rotation stored by `OnCreate` to
 * tell which way the axle should point.
 */
#include "multiplayer/wheel_visual.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/transform.h"

namespace holdvane {

namespace {
constexpr float turnShare = 0.2f;
}

void WheelVisual::OnCreate() {
    origin = GetTransform().LocalRotation();
}

void WheelVisual::FollowSourceWheel() {
    if (sourceWheel)
        GetTransform().SetPosition(sourceWheel->Position());
}

void WheelVisual::Render(const engine::Quaternion& frontRotation, const engine::Quaternion& rearRotation) {
    FollowSourceWheel();
    engine::Transform& t = GetTransform();
    // The blend starts from the present rotation, so the gap shrinks by about a fifth per call:
    // roughly 80% is left after one, 64% after two. The speed therefore depends on how often this
    // is called.
    t.SetLocalRotation(engine::Lerp(t.LocalRotation(), isFront ? frontRotation : rearRotation, turnShare));
}

void WheelVisual::Render(std::int16_t diff, std::int16_t steer) {
    engine::Transform& t = GetTransform();
    const engine::Vector3 euler = t.LocalEulerAngles();
    // Spin adds to the present angle while steering replaces it: a `diff` of 500 adds half a
    // degree, a `steer` of 30 sets 30 degrees.
    engine::Quaternion turned =
        engine::FromEuler(euler.x + static_cast<float>(diff) * 0.001f, isFront ? static_cast<float>(steer) : 0.f, 0);
    const engine::Vector3 right = origin * engine::Vector3(1, 0, 0);
    // A negative dot product means the two right axes are more than 90 degrees apart; the half
    // turn about the wheel's own up axis reverses its right axis.
    if (engine::Dot(right, turned * engine::Vector3(1, 0, 0)) < 0)
        turned = turned * engine::AngleAxis(180, engine::Vector3(0, 1, 0));
    t.SetLocalRotation(turned);
}

void WheelVisual::Describe(engine::TypeBuilder<WheelVisual>& type) {
    type.Base<engine::Component>();
    type.Field("isFront", &WheelVisual::isFront);
    type.Field("sourceWheel", &WheelVisual::sourceWheel);
    type.Field("wheelRadius", &WheelVisual::wheelRadius);
    type.Field("useEulerRepresentation", &WheelVisual::useEulerRepresentation);
}

} // namespace holdvane
