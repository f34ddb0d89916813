/*
 * Backs the body component with a Bullet rigid body held in `state`. Property setters store the
 * value in a member and, where the world must know, call `Changed()`; getters of derived values
 * let the world catch up first when `state` is dirty. Velocities, forces and sleep go straight to
 * the Bullet body. `OnEnable` and `OnDisable` add the component to the world and remove it.
 * Without `state`, getters fall back to the transform or a neutral value, and forces are dropped.
 */
#include "engine/physics/rigidbody.h"

#include "engine/physics/internal/world.h"
#include "engine/scene/scene_object.h"

namespace engine {

using physics_detail::FromBt;
using physics_detail::ToBt;

namespace {

bool Finite(float value) {
    return std::isfinite(value);
}

} // namespace

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() = default;

// Without `state` there is nobody to tell; the new values simply stay in the members.
void Rigidbody::Changed() {
    if (state)
        Physics::Instance().GetWorld().BodyChanged(*this);
}

void Rigidbody::SetMass(float kilograms) {
    if (!Finite(kilograms) || kilograms <= 0)
        return void(LogError("The mass of {} must be finite and above 0, not {}", Object().Path(), kilograms));
    // Tiny masses are raised to a gram, so 0.0001 becomes 0.001, which keeps the inverse mass
    // bounded.
    mass = std::max(kilograms, 1e-3f);
    Changed();
}

// A negative, infinite or NaN rate is ignored without a log and the old one stays.
void Rigidbody::SetDrag(float rate) {
    if (Finite(rate) && rate >= 0)
        drag = rate;
}

void Rigidbody::SetAngularDrag(float rate) {
    if (Finite(rate) && rate >= 0)
        angularDrag = rate;
}

void Rigidbody::SetMaxAngularVelocity(float radiansPerSecond) {
    // Infinity is let through here, unlike in the drag setters; only NaN and negative values are
    // refused.
    if (!std::isnan(radiansPerSecond) && radiansPerSecond >= 0)
        maxAngularVelocity = radiansPerSecond;
}

// Setting the value it already has does not disturb the world; the same holds for the other
// setters that compare first.
void Rigidbody::SetUseGravity(bool gravity) {
    if (gravity != useGravity)
        useGravity = gravity, Changed();
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (kinematic != isKinematic)
        isKinematic = kinematic, Changed();
}

void Rigidbody::SetDetectCollisions(bool detect) {
    if (detect != detectCollisions)
        detectCollisions = detect, Changed();
}

void Rigidbody::SetInterpolation(RigidbodyInterpolation mode) {
    interpolation = mode;
}

void Rigidbody::SetCollisionDetection(CollisionDetection mode) {
    if (mode != collisionDetection)
        collisionDetection = mode, Changed();
}

Vector3 Rigidbody::CenterOfMass() const {
    if (centerOfMass)
        return *centerOfMass;
    // `autoCenter` may be stale while changes are pending, so this const getter can trigger a sync
    // of the world.
    if (state && state->dirty)
        Physics::Instance().GetWorld().Sync();
    return state ? state->autoCenter : Vector3(0);
}

void Rigidbody::SetCenterOfMass(const Vector3& local) {
    if (!IsFinite(local))
        return void(LogError("The centre of mass of {} must be finite", Object().Path()));
    centerOfMass = local;
    Changed();
}

void Rigidbody::ResetCenterOfMass() {
    centerOfMass.reset();
    Changed();
}

Vector3 Rigidbody::WorldCenterOfMass() const {
    if (state && state->dirty)
        Physics::Instance().GetWorld().Sync();
    // Bullet keeps a body's origin at its centre of mass, so the origin is already the answer.
    // Outside the world, the local centre is carried through the transform instead.
    if (state && state->inWorld)
        return FromBt(state->body->getWorldTransform().getOrigin());
    return GetTransform().TransformPoint(CenterOfMass());
}

Vector3 Rigidbody::InertiaTensor() const {
    if (inertiaTensor)
        return *inertiaTensor;
    if (state && state->dirty)
        Physics::Instance().GetWorld().Sync();
    // The diagonal and its rotation are overridden independently: one may be set by hand while the
    // other is still automatic.
    return state ? state->autoInertia : Vector3(1);
}

Quaternion Rigidbody::InertiaTensorRotation() const {
    if (inertiaTensorRotation)
        return *inertiaTensorRotation;
    if (state && state->dirty)
        Physics::Instance().GetWorld().Sync();
    return state ? state->autoInertiaRotation : Quaternion();
}

void Rigidbody::SetInertiaTensor(const Vector3& diagonal) {
    // One bad axis is enough to refuse the whole tensor: (1, 0, 1) is rejected, since angular
    // acceleration divides by each of these values.
    if (!IsFinite(diagonal) || glm::any(glm::lessThanEqual(diagonal, Vector3(0))))
        return void(LogError("The inertia tensor of {} must be finite and above 0", Object().Path()));
    inertiaTensor = diagonal;
    Changed();
}

void Rigidbody::SetInertiaTensorRotation(const Quaternion& rotation) {
    inertiaTensorRotation = glm::normalize(rotation);
    Changed();
}

void Rigidbody::ResetInertiaTensor() {
    inertiaTensor.reset();
    inertiaTensorRotation.reset();
    Changed();
}

Vector3 Rigidbody::Position() const {
    if (!state || !state->inWorld)
        return GetTransform().Position();
    // The Bullet pose is the object's pose times `centerFrame`, so the inverse takes the centre
    // offset off again. With a centre at (0, 1, 0), no rotation and the Bullet body at (0, 5, 0),
    // the object is at (0, 4, 0).
    const btTransform pose = state->body->getWorldTransform() * state->centerFrame.inverse();
    return FromBt(pose.getOrigin());
}

Quaternion Rigidbody::Rotation() const {
    if (!state || !state->inWorld)
        return GetTransform().Rotation();
    const btTransform pose = state->body->getWorldTransform() * state->centerFrame.inverse();
    return FromBt(pose.getRotation());
}

void Rigidbody::SetPosition(const Vector3& position) {
    if (!IsFinite(position))
        return void(LogError("The position of {} must be finite", Object().Path()));
    // The transform is written first because `Teleport` receives only the body, not the new
    // position.
    GetTransform().SetPosition(position);
    // A pending kinematic move is dropped, or it would pull the body away from where it was just
    // placed.
    if (state)
        state->moveTarget.reset(), Physics::Instance().GetWorld().Teleport(*this);
}

void Rigidbody::SetRotation(const Quaternion& rotation) {
    GetTransform().SetRotation(rotation);
    if (state)
        state->moveTarget.reset(), Physics::Instance().GetWorld().Teleport(*this);
}

// Only a kinematic body in the simulation gets a target to move to; any other is placed at once,
// as by `SetPosition`.
void Rigidbody::MovePosition(const Vector3& position) {
    if (!IsFinite(position))
        return void(LogError("The position of {} must be finite", Object().Path()));
    if (!isKinematic || !state)
        return SetPosition(position);
    // Keeps the rotation of an earlier `MoveRotation` that is still pending, so that the two calls
    // add up to one target in either order.
    const Quaternion rotation = state->moveTarget ? FromBt(state->moveTarget->getRotation()) : Rotation();
    state->moveTarget = ToBt(position, rotation);
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    if (!isKinematic || !state)
        return SetRotation(rotation);
    const Vector3 position = state->moveTarget ? FromBt(state->moveTarget->getOrigin()) : Position();
    state->moveTarget = ToBt(position, glm::normalize(rotation));
}

Vector3 Rigidbody::Velocity() const {
    return state ? FromBt(state->body->getLinearVelocity()) : Vector3(0);
}

void Rigidbody::SetVelocity(const Vector3& metresPerSecond) {
    if (!state || isKinematic)
        return;
    if (!IsFinite(metresPerSecond))
        return void(LogError("The velocity of {} must be finite", Object().Path()));
    state->body->setLinearVelocity(ToBt(metresPerSecond));
    // Setting zero does not wake a sleeping body.
    if (SquaredLength(metresPerSecond) > 0)
        state->body->activate();
}

Vector3 Rigidbody::AngularVelocity() const {
    return state ? FromBt(state->body->getAngularVelocity()) : Vector3(0);
}

void Rigidbody::SetAngularVelocity(const Vector3& radiansPerSecond) {
    if (!state || isKinematic)
        return;
    if (!IsFinite(radiansPerSecond))
        return void(LogError("The angular velocity of {} must be finite", Object().Path()));
    // The speed is capped and the axis kept: with a limit of 7, (0, 0, 10) becomes (0, 0, 7).
    state->body->setAngularVelocity(ToBt(ClampLength(radiansPerSecond, maxAngularVelocity)));
    if (SquaredLength(radiansPerSecond) > 0)
        state->body->activate();
}

Vector3 Rigidbody::PointVelocity(const Vector3& point) const {
    if (!state)
        return Vector3(0);
    // Despite its name, the Bullet call takes the offset from the centre of mass in world axes and
    // returns v + ω × r. Spinning at (0, 1, 0) without linear velocity, a point at offset (1, 0,
    // 0) moves at (0, 0, -1).
    return FromBt(state->body->getVelocityInLocalPoint(ToBt(point) - state->body->getWorldTransform().getOrigin()));
}

Vector3 Rigidbody::RelativePointVelocity(const Vector3& localPoint) const {
    return PointVelocity(GetTransform().TransformPoint(localPoint));
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (!state || isKinematic)
        return;
    if (!IsFinite(force))
        return void(LogError("A force on {} must be finite", Object().Path()));
    btRigidBody& body = *state->body;
    // Bullet divides by the mass, so the two modes that ignore mass multiply by it first: at 2 kg,
    // an acceleration of 3 is applied as a force of 6. Forces gather until the step, while
    // impulses change the velocity at once.
    switch (mode) {
    case ForceMode::Force: body.applyCentralForce(ToBt(force)); break;
    case ForceMode::Acceleration: body.applyCentralForce(ToBt(force * mass)); break;
    case ForceMode::Impulse: body.applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange: body.applyCentralImpulse(ToBt(force * mass)); break;
    }
    // A sleeping body is not integrated, so without this the force would have no effect.
    body.activate();
}

void Rigidbody::AddRelativeForce(const Vector3& localForce, ForceMode mode) {
    AddForce(GetTransform().TransformDirection(localForce), mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!state || isKinematic)
        return;
    if (!IsFinite(torque))
        return void(LogError("A torque on {} must be finite", Object().Path()));
    btRigidBody& body = *state->body;
    // Turns an angular acceleration into the torque that causes it, by undoing Bullet's inverse
    // inertia: with an inertia of 4 about y, (0, 2, 0) gives (0, 8, 0). A singular inverse, as of
    // a body that cannot turn, cannot be inverted and gives zero.
    const auto inertiaTimes = [&](const Vector3& angular) {
        const btMatrix3x3& inverse = body.getInvInertiaTensorWorld();
        return inverse.determinant() != 0 ? inverse.inverse() * ToBt(angular) : btVector3(0, 0, 0);
    };
    switch (mode) {
    case ForceMode::Force: body.applyTorque(ToBt(torque)); break;
    case ForceMode::Acceleration: body.applyTorque(inertiaTimes(torque)); break;
    case ForceMode::Impulse: body.applyTorqueImpulse(ToBt(torque)); break;
    case ForceMode::VelocityChange: body.applyTorqueImpulse(inertiaTimes(torque)); break;
    }
    body.activate();
}

void Rigidbody::AddRelativeTorque(const Vector3& localTorque, ForceMode mode) {
    AddTorque(GetTransform().TransformDirection(localTorque), mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& point, ForceMode mode) {
    if (!state || isKinematic)
        return;
    if (!IsFinite(force) || !IsFinite(point))
        return void(LogError("A force on {} must be finite", Object().Path()));
    // The arm is measured from the centre of mass, which a pending change may still move.
    if (state->dirty)
        Physics::Instance().GetWorld().Sync();
    btRigidBody& body = *state->body;
    const btVector3 arm = ToBt(point) - body.getWorldTransform().getOrigin();
    // The arm adds a torque of arm × force. In the modes that ignore mass, only the mass is
    // cancelled, not the inertia, so the spin still depends on how the mass is spread.
    switch (mode) {
    case ForceMode::Force: body.applyForce(ToBt(force), arm); break;
    case ForceMode::Acceleration: body.applyForce(ToBt(force * mass), arm); break;
    case ForceMode::Impulse: body.applyImpulse(ToBt(force), arm); break;
    case ForceMode::VelocityChange: body.applyImpulse(ToBt(force * mass), arm); break;
    }
    body.activate();
}

// Kinematic bodies and those outside the world never count as sleeping.
bool Rigidbody::IsSleeping() const {
    return state && state->inWorld && !isKinematic && !state->body->isActive();
}

void Rigidbody::Sleep() {
    if (!state || isKinematic)
        return;
    // The velocities are cleared first, so that the body does not resume its old motion when
    // something wakes it.
    state->body->setLinearVelocity({0, 0, 0});
    state->body->setAngularVelocity({0, 0, 0});
    state->body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    // The `true` forces activation even for kinematic bodies, which Bullet otherwise skips.
    if (state)
        state->body->activate(true);
}

void Rigidbody::OnEnable() {
    Physics::Instance().GetWorld().Add(*this);
}

void Rigidbody::OnDisable() {
    Physics::Instance().GetWorld().Remove(*this);
}

void Rigidbody::OnParentChanged() {
    if (state)
        Physics::Instance().GetWorld().Replace(GetTransform());
}

} // namespace engine
