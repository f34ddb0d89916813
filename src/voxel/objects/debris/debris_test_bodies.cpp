/*
 * Bench components for trying out simple brick motion and contact. EntityRigid moves and turns its
 * own object frame by frame, while TestCollision reads two such bodies and changes the velocities
 * of the other one, which that body then applies in its own OnFrame. The remaining components are
 * a marker and a renamer of children.
 */
#include "voxel/objects/debris/debris_test_bodies.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"

#include <fmt/format.h>

namespace holdvane {

void EntityRigid::OnFrame() {
    engine::Transform& transform = GetTransform();
    transform.SetPosition(transform.Position() + velocity * engine::Time::Delta());
    transform.SetRotation(transform.Rotation() * engine::FromEuler(angularVelocity));
    // Drag is taken per frame, not per second: at 0.05, ten frames leave about 60% of the speed
    // whatever the frame rate.
    velocity *= 1 - drag;
    angularVelocity *= 1 - angularDrag;
}

void EntityRigid::Describe(engine::TypeBuilder<EntityRigid>& type) {
    type.Base<engine::Component>();
    type.Field("velocity", &EntityRigid::velocity);
    type.Field("angularVelocity", &EntityRigid::angularVelocity);
    type.Field("drag", &EntityRigid::drag);
    type.Field("angularDrag", &EntityRigid::angularDrag);
    type.Field("radius", &EntityRigid::radius);
}

void TestCollision::OnCreate() {
    own = GetComponent<EntityRigid>();
}

void TestCollision::OnFrame() {
    if (!own || !other || other == own)
        return;
    const engine::Vector3 from = own->GetTransform().Position();
    const engine::Vector3 to = other->GetTransform().Position();
    const engine::Vector3 between = to - from;
    const float distance = engine::Length(between);
    // Centres at the same point give no line to push along, and the division below needs a
    // distance above 0.
    if (distance >= own->radius + other->radius || distance <= 0)
        return;
    const engine::Vector3 line = between / distance;
    const float speed = engine::Length(own->velocity);
    other->velocity += line * speed;
    // A body at rest has no heading, and the zero vector then gives no spin. A head-on hit gives
    // none either, since the cross product of parallel vectors is 0.
    const engine::Vector3 heading = speed > 0 ? own->velocity / speed : engine::Vector3(0);
    const engine::Vector3 spin = engine::Cross(heading, line);
    engine::LogInfo("Spin {} {} {}", spin.x, spin.y, spin.z);
    other->angularVelocity += spin * (speed / 10);
}

void TestCollision::Describe(engine::TypeBuilder<TestCollision>& type) {
    type.Base<engine::Component>();
    type.Field("other", &TestCollision::other);
}

void RebuildDebug::Describe(engine::TypeBuilder<RebuildDebug>& type) {
    type.Base<engine::Component>();
}

void RenameChildren::OnStart() {
    const std::string& name = Object().Name();
    int index = 0;
    // Empty child references are skipped without using up a number.
    for (const engine::Ref<engine::Transform>& child : GetTransform().Children())
        if (child)
            child->Object().SetName(fmt::format("{} {}", name, index++));
}

void RenameChildren::Describe(engine::TypeBuilder<RenameChildren>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
