#pragma once

#include "engine/core/ref.h"
#include "engine/math/vector.h"

#include <span>

namespace engine {

class Collider;
class Rigidbody;

/// One point where two colliders touch, as seen by the receiving side.
struct ContactPoint {
    Vector3 point;    ///< In the world, halfway between the surfaces.
    Vector3 normal;   ///< Unit, pointing from the other collider towards this one.
    float separation; ///< m; negative while they overlap
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

/// A contact between two colliders, reported to each side after the step that solved it.
struct Collision {
    Ref<Collider> thisCollider;
    Ref<Collider> collider; ///< The other one.
    /// The other collider's body; none for a static collider.
    Ref<Rigidbody> rigidbody;
    /// The first contact point, and the normal that points from the other collider towards this one.
    Vector3 point;
    Vector3 normal;
    /// N s, the sum over all points of what the solver pushed this side with during the step.
    Vector3 impulse;
    /// m/s, this side's velocity minus the other's at the first point, as it was before the step.
    Vector3 relativeVelocity;
    /// Only valid during the notice: copy what is to be kept.
    std::span<const ContactPoint> contacts;
};

} // namespace engine
