/*
 * Gives code that shows a car's motion one interface for linear and angular velocity, whatever the
 * source. Find picks the provider on an object; the cache and rigid body providers look up their
 * source once in OnStart and answer zero without one. The transform provider has no source to ask,
 * so it derives both velocities from poses sampled in OnStart and OnFrame.
 */
#include "vehicle/velocity_providers.h"

#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "vehicle/gameplay_value_cache.h"

#include <cmath>
#include <numbers>

namespace holdvane {

namespace {

/// A frame of no time moves nothing.
engine::Vector3 PerFrame(const engine::Vector3& change) {
    // Guards the division: a zero frame time would give infinities or NaN.
    const float frame = engine::Time::Delta();
    return frame > 0 ? change / frame : engine::Vector3(0);
}

} // namespace

// Looks on the object itself, not its children. With several providers the first in component
// order wins.
IGetVelocity* IGetVelocity::Find(const engine::SceneObject& object) {
    for (const auto& component : object.GetComponents<engine::Component>())
        if (auto* provider = dynamic_cast<IGetVelocity*>(component.Get()))
            return provider;
    return nullptr;
}

void GetGameplayValueCacheVelocity::OnStart() {
    gvc = GetComponentInParent<GameplayValueCache>();
}

engine::Vector3 GetGameplayValueCacheVelocity::GetVelocity() {
    return gvc ? gvc->Velocity : engine::Vector3(0);
}

engine::Vector3 GetGameplayValueCacheVelocity::GetAngularVelocity() {
    return gvc ? gvc->AngularVelocity : engine::Vector3(0);
}

void GetGameplayValueCacheVelocity::Describe(engine::TypeBuilder<GetGameplayValueCacheVelocity>& type) {
    type.Base<engine::Component>();
}

void GetWheelRigidbodyVelocity::OnStart() {
    rb = GetComponentInParent<engine::Rigidbody>();
}

engine::Vector3 GetWheelRigidbodyVelocity::GetVelocity() {
    return rb ? rb->Velocity() : engine::Vector3(0);
}

engine::Vector3 GetWheelRigidbodyVelocity::GetAngularVelocity() {
    return rb ? rb->AngularVelocity() : engine::Vector3(0);
}

void GetWheelRigidbodyVelocity::Describe(engine::TypeBuilder<GetWheelRigidbodyVelocity>& type) {
    type.Base<engine::Component>();
}

void GetWheelTransformVelocity::OnStart() {
    // Equal positions make the first velocity zero instead of a leap from the origin.
    curPos = prevPos = GetTransform().Position();
    lastRot = GetTransform().Rotation();
}

void GetWheelTransformVelocity::OnFrame() {
    // Must come before curPos is overwritten, or the difference would always be zero.
    prevPos = curPos;
    curPos = GetTransform().Position();
    lastRot = GetTransform().Rotation();
}

engine::Vector3 GetWheelTransformVelocity::GetVelocity() {
    return PerFrame(curPos - prevPos);
}

engine::Vector3 GetWheelTransformVelocity::GetAngularVelocity() {
    // Multiplying by the inverse on the right gives the turn about world axes, not the object's
    // own.
    engine::Vector3 turn = engine::ToEuler(GetTransform().Rotation() * engine::Inverse(lastRot));
    for (int axis = 0; axis < 3; ++axis) {
        float degrees = std::floor(turn[axis]);
        // An angle of 350.7 is floored to 350 and becomes -10 degrees, about -0.175 rad; over a
        // 0.02 s frame that is about -8.7 rad/s.
        if (degrees > 180)
            degrees -= 360;
        turn[axis] = degrees * std::numbers::pi_v<float> / 180;
    }
    return PerFrame(turn);
}

void GetWheelTransformVelocity::Describe(engine::TypeBuilder<GetWheelTransformVelocity>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
