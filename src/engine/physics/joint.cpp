/*
 * Stores a joint's settings and tells the physics world when its constraint no longer matches
 * them. Setters that only alter limits mark the state dirty; those that alter the anchor, an axis
 * or the connected body also ask for a new rest pose. Enabling hands the joint to the world, and
 * disabling takes it back.
 */
#include "engine/physics/joint.h"

#include "engine/physics/internal/world.h"
#include "engine/scene/scene_object.h"

namespace engine {

Joint::Joint() = default;
Joint::~Joint() = default;

void Joint::SetConnectedBody(Ref<Rigidbody> body) {
    connectedBody = body;
    Reanchored();
}

void Joint::SetAnchor(const Vector3& local) {
    anchor = local;
    Reanchored();
}

void Joint::SetBreakForce(float newtons) {
    breakForce = newtons;
}

void Joint::SetBreakTorque(float newtonMetres) {
    breakTorque = newtonMetres;
}

// Zero unless the joint is in the world, so that old feedback is not reported.
Vector3 Joint::CurrentForce() const {
    return state && state->inWorld ? physics_detail::FromBt(state->feedback.m_appliedForceBodyA) : Vector3(0);
}

Vector3 Joint::CurrentTorque() const {
    return state && state->inWorld ? physics_detail::FromBt(state->feedback.m_appliedTorqueBodyA) : Vector3(0);
}

// A joint without a state has nothing to mark: its setters just store their values.
void Joint::Changed() {
    if (state)
        state->dirty = true, Physics::Instance().GetWorld().anyDirty = true;
}

void Joint::Reanchored() {
    if (state)
        state->reanchor = true;
    Changed();
}

void Joint::OnEnable() {
    Physics::Instance().GetWorld().Add(*this);
}

void Joint::OnDisable() {
    Physics::Instance().GetWorld().Remove(*this);
}

void TwistSwingJoint::SetAxis(const Vector3& local) {
    axis = local;
    Reanchored();
}

void TwistSwingJoint::SetSwingAxis(const Vector3& local) {
    swingAxis = local;
    Reanchored();
}

void TwistSwingJoint::SetTwistLimit(const Limit& limit) {
    twist = limit;
    Changed();
}

void TwistSwingJoint::SetSwing1Limit(const Limit& limit) {
    swing1 = limit;
    Changed();
}

void TwistSwingJoint::SetSwing2Limit(const Limit& limit) {
    swing2 = limit;
    Changed();
}

} // namespace engine
