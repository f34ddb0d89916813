#pragma once

#include "engine/math/quaternion.h"
#include "engine/scene/component.h"

#include <memory>
#include <optional>

namespace engine {

namespace physics_detail {
struct BodyState;
class World;
} // namespace physics_detail

enum class ForceMode {
    Force,          ///< N, spread over the step
    Acceleration,   ///< m/s², whatever the mass
    Impulse,        ///< N s, at once
    VelocityChange, ///< m/s, at once, whatever the mass
};

/// How the object's pose follows its body between physics steps.
enum class RigidbodyInterpolation {
    None,        ///< Jumps from step to step.
    Interpolate, ///< Runs a step behind, blending the last two.
    Extrapolate, ///< Runs ahead from the latest step at its velocity.
};

enum class CollisionDetection {
    Discrete,
    Continuous, ///< Sweeps the body along its move, so that a fast one does not pass through thin walls.
};

/// Moves its object by physics: gravity, forces, contacts and joints. The colliders on its object and below it (but
/// not below another body) make up its shape. A kinematic body is moved by its transform or `MovePosition`, pushes
/// dynamic bodies and carries what stands on it. Forces and torques of a frame add up until the next step; the two
/// instant modes change the velocity at once. Positions are in the world, in metres.
class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float Mass() const { return mass; }
    /// kg; at least a gram.
    void SetMass(float kilograms);
    /// Per second: 1 takes a hundredth of the velocity off in a step of 0.02 s. Not affected by mass.
    float Drag() const { return drag; }
    void SetDrag(float rate);
    float AngularDrag() const { return angularDrag; }
    void SetAngularDrag(float rate);
    /// rad/s; faster spins are cut to it after each step.
    float MaxAngularVelocity() const { return maxAngularVelocity; }
    void SetMaxAngularVelocity(float radiansPerSecond);

    bool UseGravity() const { return useGravity; }
    void SetUseGravity(bool gravity);
    bool IsKinematic() const { return isKinematic; }
    void SetKinematic(bool kinematic);
    /// Off, the body neither touches nor triggers anything, and casts pass through its colliders.
    bool DetectCollisions() const { return detectCollisions; }
    void SetDetectCollisions(bool detect);
    RigidbodyInterpolation Interpolation() const { return interpolation; }
    void SetInterpolation(RigidbodyInterpolation mode);
    CollisionDetection GetCollisionDetection() const { return collisionDetection; }
    void SetCollisionDetection(CollisionDetection mode);

    /// In the object's space, before its scale. Unless set, the volume-weighted middle of its colliders.
    Vector3 CenterOfMass() const;
    void SetCenterOfMass(const Vector3& local);
    void ResetCenterOfMass();
    Vector3 WorldCenterOfMass() const;
    /// kg m² about the principal axes, which `InertiaTensorRotation` turns into the object's space. Unless set, taken
    /// from the colliders as solids of even density.
    Vector3 InertiaTensor() const;
    Quaternion InertiaTensorRotation() const;
    void SetInertiaTensor(const Vector3& diagonal);
    void SetInertiaTensorRotation(const Quaternion& rotation);
    void ResetInertiaTensor();

    /// The body's pose, which differs from its transform's while that is interpolated.
    Vector3 Position() const;
    Quaternion Rotation() const;
    /// Teleports the body with its transform, keeping its velocity; a kinematic body pushes nothing on the way.
    void SetPosition(const Vector3& position);
    void SetRotation(const Quaternion& rotation);
    /// A kinematic body travels there in the next step, carrying and pushing what it meets; others teleport.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    Vector3 Velocity() const;
    void SetVelocity(const Vector3& metresPerSecond);
    /// rad/s about the world axes.
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(const Vector3& radiansPerSecond);
    /// The velocity of the body's material at a world point.
    Vector3 PointVelocity(const Vector3& point) const;
    Vector3 RelativePointVelocity(const Vector3& localPoint) const;

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& localTorque, ForceMode mode = ForceMode::Force);
    /// A force at a world point, which also turns the body about its centre of mass.
    void AddForceAtPosition(const Vector3& force, const Vector3& point, ForceMode mode = ForceMode::Force);

    /// A sleeping body is not simulated until something touches it, a force or velocity is given, or it is woken.
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    static void Describe(TypeBuilder<Rigidbody>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnParentChanged() override;

private:
    friend class physics_detail::World;

    void Changed();

    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    float maxAngularVelocity = 7;
    bool useGravity = true;
    bool isKinematic = false;
    bool detectCollisions = true;
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
    CollisionDetection collisionDetection = CollisionDetection::Discrete;
    std::optional<Vector3> centerOfMass;
    std::optional<Vector3> inertiaTensor;
    std::optional<Quaternion> inertiaTensorRotation;

    std::unique_ptr<physics_detail::BodyState> state;
};

} // namespace engine
