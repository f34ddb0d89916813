/*
 * Each step turns the body's horizontal speed into a down force and a drag, pushed onto the parent
 * body at the wing's position along the wing's own axes.
 */
#include "vehicle/dynamics/wing.h"

#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "vehicle/dynamics/car_dynamics.h"

namespace holdvane {

void Wing::OnCreate() {
    body = GetComponentInParent<engine::Rigidbody>();
    cardynamics = GetComponentInParent<CarDynamics>();
}

void Wing::OnStep() {
    if (!body)
        return;
    const engine::Vector3 velocity = body->Velocity();
    // Speed over the ground: climbing or falling adds nothing.
    const float s = velocity.x * velocity.x + velocity.z * velocity.z;
    // `s` is a squared speed, so the cut-off lies near 0.32 m/s.
    if (s <= 0.1f)
        return;
    // Without a `CarDynamics` above it, the wing uses that class's default density.
    const float airDensity = cardynamics ? cardynamics->airDensity : 1.2041f;
    // With the default fields, 30 m/s gives s = 900 and about 27 N; an angle of 0 leaves only
    // drag.
    downForce = 0.5f * area * static_cast<float>(angleOfAttack) * dragCoefficient * airDensity * s;
    dragForce = 0.5f * dragCoefficient * area * airDensity * s;
    const engine::Transform& transform = GetTransform();
    body->AddForceAtPosition(-downForce * transform.Up(), transform.Position());
    body->AddForceAtPosition(-dragForce * transform.Forward(), transform.Position());
}

void Wing::Describe(engine::TypeBuilder<Wing>& type) {
    type.Base<engine::Component>();
    type.Field("dragCoefficient", &Wing::dragCoefficient);
    type.Field("angleOfAttack", &Wing::angleOfAttack);
    type.Field("area", &Wing::area);
}

} // namespace holdvane
