#pragma once

#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <limits>
#include <memory>

namespace engine {

class Rigidbody;

namespace physics_detail {
struct JointState;
class World;
} // namespace physics_detail

/// Ties the body on its object to another body, or to the world when there is none. When the force or torque that it
/// takes to hold exceeds its limit, it breaks: its object hears `OnJointBreak` with the force, and the joint is
/// destroyed. The two bodies do not collide with each other.
class Joint : public Component {
public:
    ~Joint() override;

    Ref<Rigidbody> ConnectedBody() const { return connectedBody; }
    void SetConnectedBody(Ref<Rigidbody> body);
    /// In the object's space.
    const Vector3& Anchor() const { return anchor; }
    void SetAnchor(const Vector3& local);
    /// N and N m; infinite for a joint that never breaks.
    float BreakForce() const { return breakForce; }
    void SetBreakForce(float newtons);
    float BreakTorque() const { return breakTorque; }
    void SetBreakTorque(float newtonMetres);

    /// What it took to hold the bodies together in the latest step.
    Vector3 CurrentForce() const;
    Vector3 CurrentTorque() const;

    static void Describe(TypeBuilder<Joint>& type);

protected:
    Joint();

    /// The settings of the constraint have changed: it is made again before the next step, about the same rest pose.
    void Changed();
    /// The anchor, axes or bodies have changed: the bodies' poses of that moment become the new rest pose.
    void Reanchored();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class physics_detail::World;

    Ref<Rigidbody> connectedBody;
    Vector3 anchor{0};
    float breakForce = std::numeric_limits<float>::infinity();
    float breakTorque = std::numeric_limits<float>::infinity();
    std::unique_ptr<physics_detail::JointState> state;
};

/// Holds the two bodies in the pose they had when it was made.
class FixedJoint : public Joint {
public:
    static void Describe(TypeBuilder<FixedJoint>& type);
};

/// A ball joint whose turn about `axis` (twist) and away from it (swing) stops hard at its limits. Each of the three
/// can also have a spring that pulls it back towards the pose in which the joint was made.
class TwistSwingJoint : public Joint {
public:
    struct Limit {
        float low = -45;  ///< degrees
        float high = 45;  ///< degrees
        float spring = 0; ///< N m per radian away from the rest pose; 0 for none
        float damper = 0; ///< N m s per radian, with the spring
        static void Describe(TypeBuilder<Limit>& type);
    };

    /// The twist axis, in the object's space.
    const Vector3& Axis() const { return axis; }
    void SetAxis(const Vector3& local);
    /// The first swing axis; the second is at right angles to both.
    const Vector3& SwingAxis() const { return swingAxis; }
    void SetSwingAxis(const Vector3& local);
    const Limit& TwistLimit() const { return twist; }
    void SetTwistLimit(const Limit& limit);
    /// Only `high` is used: the swing reaches as far either way.
    const Limit& Swing1Limit() const { return swing1; }
    void SetSwing1Limit(const Limit& limit);
    const Limit& Swing2Limit() const { return swing2; }
    void SetSwing2Limit(const Limit& limit);

    static void Describe(TypeBuilder<TwistSwingJoint>& type);

private:
    friend class physics_detail::World;

    Vector3 axis{1, 0, 0};
    Vector3 swingAxis{0, 1, 0};
    Limit twist{-20, 70};
    Limit swing1{0, 40};
    Limit swing2{0, 40};
};

} // namespace engine
