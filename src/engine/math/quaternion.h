#pragma once

#include "engine/math/vector.h"

#include <glm/gtc/quaternion.hpp>

namespace engine {

/// A rotation; the identity at first. `a * b` turns by `b` and then by `a`. Its constructor takes w, x, y, z.
using Quaternion = glm::quat;

/// Degrees, applied about z, then x, then y.
Quaternion FromEuler(const Vector3& degrees);
inline Quaternion FromEuler(float x, float y, float z) {
    return FromEuler({x, y, z});
}
/// Each angle from 0 up to 360.
Vector3 ToEuler(const Quaternion& rotation);

/// The identity for a zero axis.
Quaternion AngleAxis(float degrees, const Vector3& axis);

struct AngleAndAxis {
    float degrees; ///< 0 to 360
    Vector3 axis;
};
AngleAndAxis ToAngleAxis(const Quaternion& rotation);

/// Turns z to `forward`, and y as near to `up` as it can. The identity for a zero `forward`.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Axis::up);
/// The shortest turn from one direction to another.
Quaternion FromToRotation(const Vector3& from, const Vector3& to);

inline Quaternion Inverse(const Quaternion& rotation) {
    return glm::conjugate(rotation);
}
/// Degrees, 0 to 180.
float Angle(const Quaternion& a, const Quaternion& b);

/// All of these take the shorter way round.
Quaternion Slerp(const Quaternion& from, const Quaternion& to, float t);
Quaternion SlerpUnclamped(const Quaternion& from, const Quaternion& to, float t);
Quaternion Lerp(const Quaternion& from, const Quaternion& to, float t);
Quaternion LerpUnclamped(const Quaternion& from, const Quaternion& to, float t);
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);

/// Turns the direction and blends the length.
Vector3 Slerp(const Vector3& from, const Vector3& to, float t);
Vector3 RotateTowards(const Vector3& from, const Vector3& to, float maxRadians, float maxLengthChange);

/// Scales, then rotates, then moves.
Matrix4 ComposeMatrix(const Vector3& position, const Quaternion& rotation, const Vector3& scale);

} // namespace engine
