#pragma once

#include "engine/core/ref.h"
#include "engine/math/curve.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "match/level_element.h"

#include <optional>
#include <vector>

namespace engine {
class Collider;
class Rigidbody;
class Transform;
struct Collision;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

/// The bumpers' push on a body of `mass` from `from` toward `to` on the ground plane: each horizontal part is the
/// square root of direction x mass x `scale`, keeping its sign, and the height part a token 0.1.
engine::Vector3 BumperPush(const engine::Vector3& from, const engine::Vector3& to, float mass, float scale);

/// A bumper: knocks whatever body touches it away sideways, harder for heavier bodies (by the square root of the
/// mass). Cars shielded from outside forces and coin magnets pass.
class CarCollisionForce : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;

    float ForceMultiplier = 1;
    engine::Ref<engine::Collider> disabledCollider;
    /// The last push.
    engine::Vector3 force{0};

    static void Describe(engine::TypeBuilder<CarCollisionForce>& type);

protected:
    void OnStart() override;
    static inline int coinMagnetLayer = -1;
};

/// A cone bumper: pushes cars by where they stand against its forward axis, as `distribution` weighs the cosine,
/// on entry and every step while they stay.
class CarCollisionDotForce : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override { Push(other); }
    void OnTriggerStay(engine::Collider& other) override { Push(other); }

    /// Push factor over |cos| of the angle to the forward axis; none pushes fully.
    std::optional<engine::Curve> distribution;
    engine::Ref<engine::Collider> disabledCollider;
    engine::Vector3 force{0};

    static void Describe(engine::TypeBuilder<CarCollisionDotForce>& type);

protected:
    void OnStart() override;

private:
    void Push(engine::Collider& other);
    static inline int coinMagnetLayer = -1;
    static inline int vehicleLayer = -1;
};

/// A whirlpool: steers the bodies inside its sphere round toward its centre, faster bodies more, and draws slow ones
/// in. It steers shielded cars too.
class CarCollisionReversedForce : public CarCollisionForce {
public:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void ApplyForce(engine::Transform& car, engine::Rigidbody& body);

    float angularForce = 3;
    float radius = 30; ///< m, of its sphere trigger
    float rotationSlowDown = 200;
    float attractForce = 1;
    engine::Vector3 veloDir{0};

    static void Describe(engine::TypeBuilder<CarCollisionReversedForce>& type);

protected:
    void OnStart() override;

private:
    struct Affected {
        engine::Ref<engine::Transform> transform;
        engine::Ref<engine::Rigidbody> body;
        float steppedAt = -1; ///< the physics step it was last steered in
    };
    std::vector<Affected> affectedCars;
};

/// A wind or lift zone: pushes the cars inside it every step by `force` per kilogram, turned with the zone when
/// `TransformRelative`. Level parameters "force" and "relative".
class VehicleForceTrigger : public Obstacle {
public:
    void OnTriggerStay(engine::Collider& other) override;

    engine::Ref<engine::Rigidbody> body;
    engine::Vector3 force{0};
    bool TransformRelative = true;

    static void Describe(engine::TypeBuilder<VehicleForceTrigger>& type);

protected:
    void OnStart() override;
    void ElementParametersLoaded() override;
    void ElementParametersSaving() override;

private:
    static inline int carLayer = -1;
};

/// A surface that shoves what collides with it, and whose motion the wheels standing on it take as the ground's.
class WheelAffector : public engine::Component {
public:
    void OnCollisionEnter(const engine::Collision& collision) override { Shove(collision); }
    void OnCollisionStay(const engine::Collision& collision) override { Shove(collision); }
    /// The surface's velocity at a world point; a wheel standing there subtracts it from its own.
    virtual engine::Vector3 GetVelocityAtPosition(const engine::Vector3& position);

    engine::Vector3 ConstantForce{0};
    bool TransformRelative = true;
    engine::Ref<engine::Rigidbody> body;

    static void Describe(engine::TypeBuilder<WheelAffector>& type);

protected:
    /// `ConstantForce`, turned with the surface when `TransformRelative`.
    engine::Vector3 ConstantTerm() const;

private:
    void Shove(const engine::Collision& collision);
};

} // namespace holdvane
