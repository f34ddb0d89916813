/*
 * Names the vector and matrix types of the engine and gives them small inline helpers on top of
 * glm. The templates work for float vectors of any size by deducing N, and build on one another:
 * lengths come from `Dot`, and normalising, clamping and distances come from lengths. Degenerate
 * input such as a zero vector mostly gets a defined result instead of a division by zero.
 */
#pragma once

#include "engine/math/scalar.h"

#include <glm/glm.hpp>

namespace engine {

/// Space is left-handed: x right, y up, z forward, in metres. Vectors start as zero and matrices as the identity.
using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Vector2Int = glm::ivec2;
using Vector3Int = glm::ivec3;
using Matrix4 = glm::mat4;

namespace Axis {
inline const Vector3 right{1, 0, 0};
inline const Vector3 left{-1, 0, 0};
inline const Vector3 up{0, 1, 0};
inline const Vector3 down{0, -1, 0};
inline const Vector3 forward{0, 0, 1};
inline const Vector3 back{0, 0, -1};
} // namespace Axis

template <glm::length_t N>
using VectorN = glm::vec<N, float, glm::defaultp>;

template <glm::length_t N>
float Dot(const VectorN<N>& a, const VectorN<N>& b) {
    return glm::dot(a, b);
}
inline Vector3 Cross(const Vector3& a, const Vector3& b) {
    return glm::cross(a, b);
}

template <glm::length_t N>
float SquaredLength(const VectorN<N>& vector) {
    return Dot(vector, vector);
}
template <glm::length_t N>
float Length(const VectorN<N>& vector) {
    return std::sqrt(SquaredLength(vector));
}
template <glm::length_t N>
float Distance(const VectorN<N>& a, const VectorN<N>& b) {
    return Length(b - a);
}

/// Zero for a vector too short to have a direction.
template <glm::length_t N>
VectorN<N> Normalized(const VectorN<N>& vector) {
    const float length = Length(vector);
    // Shorter vectors would divide by almost nothing and give a direction made of rounding noise.
    return length > 1e-5f ? vector / length : VectorN<N>(0);
}
template <glm::length_t N>
VectorN<N> ClampLength(const VectorN<N>& vector, float maxLength) {
    // Comparing squares spares a square root for vectors that are already short enough.
    return SquaredLength(vector) > maxLength * maxLength ? Normalized(vector) * maxLength : vector;
}

template <glm::length_t N>
VectorN<N> LerpUnclamped(const VectorN<N>& from, const VectorN<N>& to, float t) {
    return from + (to - from) * t;
}
template <glm::length_t N>
VectorN<N> Lerp(const VectorN<N>& from, const VectorN<N>& to, float t) {
    return LerpUnclamped(from, to, Clamp01(t));
}
template <glm::length_t N>
VectorN<N> MoveTowards(const VectorN<N>& current, const VectorN<N>& target, float maxDistance) {
    const float distance = Distance(current, target);
    // The test for zero matters when `maxDistance` is negative, which moves away from the target:
    // without it, equal points would divide by zero.
    return distance <= maxDistance || distance == 0 ? target : LerpUnclamped(current, target, maxDistance / distance);
}

/// Within a hundredth of a millimetre.
template <glm::length_t N>
bool Approximately(const VectorN<N>& a, const VectorN<N>& b) {
    // The limit is the square of 1e-5 metres, as the length is squared too.
    return SquaredLength(b - a) < 1e-10f;
}
template <glm::length_t N>
bool IsFinite(const VectorN<N>& vector) {
    return !glm::any(glm::isnan(vector)) && !glm::any(glm::isinf(vector));
}

/// Degrees, 0 to 180; 0 when either is zero.
template <glm::length_t N>
float Angle(const VectorN<N>& a, const VectorN<N>& b) {
    const float lengths = std::sqrt(SquaredLength(a) * SquaredLength(b));
    // Rounding can push the quotient just past 1, where `acos` would give NaN.
    return lengths < 1e-15f ? 0 : std::acos(Clamp(Dot(a, b) / lengths, -1, 1)) * radiansToDegrees;
}
/// Degrees, positive when a rotation about `axis` turns `from` towards `to`.
inline float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    // `Sign` gives 1 for zero, so opposite vectors yield 180 and not -180.
    return Angle(from, to) * Sign(Dot(axis, Cross(from, to)));
}
/// Degrees, positive from x towards y.
inline float SignedAngle(const Vector2& from, const Vector2& to) {
    return Angle(from, to) * Sign(from.x * to.y - from.y * to.x);
}

inline Vector3 Project(const Vector3& vector, const Vector3& onto) {
    const float squared = SquaredLength(onto);
    // Dividing by the squared length lets `onto` have any length: (3, 4, 0) onto (2, 0, 0) is 6 /
    // 4 times it, or (3, 0, 0).
    return squared > 0 ? onto * (Dot(vector, onto) / squared) : Vector3(0);
}
inline Vector3 ProjectOnPlane(const Vector3& vector, const Vector3& normal) {
    // A zero normal leaves the vector as it was.
    return vector - Project(vector, normal);
}
inline Vector3 Reflect(const Vector3& vector, const Vector3& normal) {
    // `normal` must have unit length; glm does not normalise it.
    return glm::reflect(vector, normal);
}

inline Vector3 MultiplyPoint(const Matrix4& matrix, const Vector3& point) {
    // The 1 brings in the matrix's translation. The resulting w is dropped without a division, so
    // projection matrices need other handling.
    return matrix * Vector4(point, 1);
}
inline Vector3 MultiplyVector(const Matrix4& matrix, const Vector3& vector) {
    // The 0 leaves translation out, while rotation and scale still apply.
    return matrix * Vector4(vector, 0);
}

} // namespace engine
