/*
 * Works out how fast the ground under a wheel is moving by comparing a transform's position with
 * the one stored at the previous measurement. Starting up stores the first sample, so the first
 * difference is not a jump from the origin; after that each step or frame measures, divides by the
 * elapsed time and keeps the sample for next time. Velocity queries take no new sample, so they
 * are as fresh as the last measurement.
 */
#include "level/hazards/platforms.h"

#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace holdvane {

// A paused match has no frame time: the platforms then keep the last velocity they measured rather than divide by 0.

void MovingPlatform::OnStart() {
    WheelAffector::OnStart();
    previousPosition = currentPosition = GetTransform().Position();
}

void MovingPlatform::OnStep() {
    Measure(engine::Time::FixedDelta());
}

void MovingPlatform::Measure(float delta) {
    currentPosition = GetTransform().Position();
    if (delta > 0)
        Velocity = (currentPosition - previousPosition) / delta;
    previousPosition = currentPosition;
}

engine::Vector3 MovingPlatform::GetVelocityAtPosition(const engine::Vector3& /*position*/) {
    return Velocity + ConstantTerm();
}

void MovingPlatform::Describe(engine::TypeBuilder<MovingPlatform>& type) {
    type.Base<WheelAffector>();
}

void RotatingPlatform::OnStart() {
    WheelAffector::OnStart();
    auto& marker = engine::SceneObject::Create("RotatedPosition");
    marker.GetTransform().SetParent(&GetTransform(), engine::Keep::LocalPose);
    marker.GetTransform().SetLocalPosition({0, 0, 1});
    rotatedPosition = &marker.GetTransform();
    // The centre is subtracted so that travel of the whole platform adds nothing here and turning
    // shows up alone.
    previousAngularPosition = currentAngularPosition = rotatedPosition->Position() - GetTransform().Position();
}

void RotatingPlatform::OnFrame() {
    if (!rotatedPosition)
        return;
    currentAngularPosition = rotatedPosition->Position() - GetTransform().Position();
    if (const float delta = engine::Time::Delta(); delta > 0)
        AngularVelocity = (currentAngularPosition - previousAngularPosition) / delta;
    previousAngularPosition = currentAngularPosition;
}

engine::Vector3 RotatingPlatform::TurningVelocityAt(const engine::Vector3& position) const {
    const engine::Vector3 centre = GetTransform().Position();
    const engine::Vector3 d{position.x - centre.x, 0, position.z - centre.z};
    const float length = engine::Length(d);
    // At the centre there is no direction to turn toward, and the turning speed there is 0 anyway.
    if (length < 1e-5f)
        return engine::Vector3(0);
    // The rotation that takes forward to the point's direction also takes the marker's velocity to
    // the point's. With forward +z and a marker velocity of (1.5, 0, 0), a point 2 units along +x
    // gets (0, 0, -3).
    return engine::FromToRotation(GetTransform().Forward(), d) * AngularVelocity * length;
}

engine::Vector3 RotatingPlatform::GetVelocityAtPosition(const engine::Vector3& position) {
    positionFlattened = GetTransform().Position();
    positionFlattened.y = 0;
    return TurningVelocityAt(position) + ConstantTerm();
}

void RotatingPlatform::Describe(engine::TypeBuilder<RotatingPlatform>& type) {
    type.Base<WheelAffector>();
}

void MovingRotatingPlatform::OnStart() {
    RotatingPlatform::OnStart();
    previousPosition = currentPosition = GetTransform().Position();
}

void MovingRotatingPlatform::OnFrame() {
    RotatingPlatform::OnFrame();
    currentPosition = GetTransform().Position();
    if (const float delta = engine::Time::Delta(); delta > 0)
        Velocity = (currentPosition - previousPosition) / delta;
    previousPosition = currentPosition;
}

engine::Vector3 MovingRotatingPlatform::GetVelocityAtPosition(const engine::Vector3& position) {
    // The base result already holds ConstantTerm(), so only the travel is added.
    return RotatingPlatform::GetVelocityAtPosition(position) + Velocity;
}

void MovingRotatingPlatform::Describe(engine::TypeBuilder<MovingRotatingPlatform>& type) {
    type.Base<RotatingPlatform>();
}

} // namespace holdvane
