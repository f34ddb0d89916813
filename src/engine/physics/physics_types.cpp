/*
 * Describes the physics assets and components to the reflection system, so that data can fill
 * their members by name. Each `Describe` states the base type and ties field names to member
 * pointers. Where a change has to reach the simulation, it also names a method to run after a
 * read. `RegisterPhysicsTypes` then hands the described types to the `TypeRegistry`.
 */
#include "engine/engine_types.h"
#include "engine/physics/collider.h"
#include "engine/physics/internal/world.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_material.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/mesh.h"

namespace engine {

// No method runs after a read, since materials are looked at when a contact begins and no body has
// to be rebuilt.
void PhysicsMaterial::Describe(TypeBuilder<PhysicsMaterial>& type) {
    type.Base<Asset>();
    type.Field("dynamicFriction", &PhysicsMaterial::dynamicFriction);
    type.Field("staticFriction", &PhysicsMaterial::staticFriction);
    type.Field("bounciness", &PhysicsMaterial::bounciness);
    type.Field("frictionCombine", &PhysicsMaterial::frictionCombine);
    type.Field("bounceCombine", &PhysicsMaterial::bounceCombine);
}

// Reading these fields changes nothing in the simulation by itself; they take effect when the
// asset is passed to `Physics::Apply`.
void PhysicsSettings::Describe(TypeBuilder<PhysicsSettings>& type) {
    type.Base<Asset>();
    type.Field("gravity", &PhysicsSettings::gravity);
    type.Field("layerCollisions", &PhysicsSettings::layerCollisions);
    type.Field("defaultMaterial", &PhysicsSettings::defaultMaterial);
    type.Field("queriesHitTriggers", &PhysicsSettings::queriesHitTriggers);
}

void Rigidbody::Describe(TypeBuilder<Rigidbody>& type) {
    type.Base<Component>();
    type.Attribute(ExecutionPriority{ExecutionPriority::engineFirst});
    type.Field("mass", &Rigidbody::mass);
    type.Field("drag", &Rigidbody::drag);
    type.Field("angularDrag", &Rigidbody::angularDrag);
    type.Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity);
    type.Field("useGravity", &Rigidbody::useGravity);
    type.Field("isKinematic", &Rigidbody::isKinematic);
    type.Field("detectCollisions", &Rigidbody::detectCollisions);
    type.Field("interpolation", &Rigidbody::interpolation);
    type.Field("collisionDetection", &Rigidbody::collisionDetection);
    // This and the two inertia fields are optional members: left without a value, the getters
    // report what the world works out from the body instead.
    type.Field("centerOfMass", &Rigidbody::centerOfMass);
    type.Field("inertiaTensor", &Rigidbody::inertiaTensor);
    type.Field("inertiaTensorRotation", &Rigidbody::inertiaTensorRotation);
    // A read writes through the member pointers and not through the setters, so this one call
    // stands in for the `Changed()` that the setters make. It does nothing while the body has no
    // `state`.
    type.AfterRead(&Rigidbody::Changed);
    type.Command("WakeUp", &Rigidbody::WakeUp);
    type.Command("Sleep", &Rigidbody::Sleep);
    type.Command("IsSleeping", &Rigidbody::IsSleeping);
    type.Command("Velocity", &Rigidbody::Velocity);
    type.Command("Position", &Rigidbody::Position);
}

void Collider::Describe(TypeBuilder<Collider>& type) {
    type.Base<Component>();
    type.Attribute(ExecutionPriority{ExecutionPriority::engineFirst});
    type.Field("isTrigger", &Collider::isTrigger);
    type.Field("center", &Collider::center);
    type.Field("material", &Collider::material);
    type.AfterRead(&Collider::ShapeChanged);
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& type) {
    type.Base<Collider>();
    type.Field("size", &BoxCollider::size);
    // The size is part of the shape, so reading it has to end in the same notice as reading the
    // fields of the base.
    type.AfterRead(&BoxCollider::ShapeChanged);
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& type) {
    type.Base<Collider>();
    type.Field("radius", &SphereCollider::radius);
    type.AfterRead(&SphereCollider::ShapeChanged);
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& type) {
    type.Base<Collider>();
    type.Field("radius", &CapsuleCollider::radius);
    type.Field("height", &CapsuleCollider::height);
    type.Field("direction", &CapsuleCollider::direction);
    type.AfterRead(&CapsuleCollider::ShapeChanged);
}

void MeshCollider::Describe(TypeBuilder<MeshCollider>& type) {
    type.Base<Collider>();
    type.Field("convex", &MeshCollider::convex);
    // The data says "mesh" while the member is `drawnMesh`; renaming the member leaves authored
    // data valid, renaming the string does not.
    type.Field("mesh", &MeshCollider::drawnMesh);
    // Unlike the other colliders, this one has its own step after a read, because the mesh arrives
    // as a field.
    type.AfterRead(&MeshCollider::DrawnMeshRead);
}

void Joint::Describe(TypeBuilder<Joint>& type) {
    type.Base<Component>();
    type.Field("connectedBody", &Joint::connectedBody);
    type.Field("anchor", &Joint::anchor);
    type.Field("breakForce", &Joint::breakForce);
    type.Field("breakTorque", &Joint::breakTorque);
    type.AfterRead(&Joint::Changed);
}

void FixedJoint::Describe(TypeBuilder<FixedJoint>& type) {
    type.Base<Joint>();
}

void TwistSwingJoint::Limit::Describe(TypeBuilder<Limit>& type) {
    // Gives the nested type a name that says which joint it belongs to, where plain `Limit` would
    // say little.
    type.Name("TwistSwingLimit");
    type.Field("low", &Limit::low);
    type.Field("high", &Limit::high);
    type.Field("spring", &Limit::spring);
    type.Field("damper", &Limit::damper);
}

void TwistSwingJoint::Describe(TypeBuilder<TwistSwingJoint>& type) {
    type.Base<Joint>();
    type.Field("axis", &TwistSwingJoint::axis);
    type.Field("swingAxis", &TwistSwingJoint::swingAxis);
    // The three limits are nested `Limit` values, and their data names carry a "Limit" suffix that
    // the members lack.
    type.Field("twistLimit", &TwistSwingJoint::twist);
    type.Field("swing1Limit", &TwistSwingJoint::swing1);
    type.Field("swing2Limit", &TwistSwingJoint::swing2);
    type.AfterRead(&TwistSwingJoint::Changed);
}

// A new physics type needs its `Describe` and an entry in this list. Bases stand before the types
// derived from them. `TwistSwingJoint::Limit` is not listed and appears only as the type of that
// joint's fields.
void RegisterPhysicsTypes() {
    TypeRegistry::Add<PhysicsMaterial, PhysicsSettings, Rigidbody, Collider, BoxCollider, SphereCollider,
                      CapsuleCollider, MeshCollider, Joint, FixedJoint, TwistSwingJoint>();
}

} // namespace engine
