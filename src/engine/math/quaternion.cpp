/*
 * Converts rotations between quaternions, Euler angles, axes and directions, and interpolates
 * them. AngleAxis is the common way in: FromEuler, FromToRotation and the vector forms of Slerp
 * and RotateTowards build their turns with it. TurnAngle and TurnAxis describe the shortest turn
 * between two directions and belong together as a pair. Degenerate input is handled by comparing a
 * normalised vector with zero before relying on its direction.
 */
#include "engine/math/quaternion.h"

namespace engine {
namespace {

float WrapDegrees(float radians) {
    // Rounding must not turn an angle of 0 into 359.99999.
    const float degrees = Repeat(radians * radiansToDegrees, 360);
    return degrees > 360 - 1e-4f ? 0 : degrees;
}

/// The unit axis of the shortest turn between two directions; any fitting one when they are parallel.
Vector3 TurnAxis(const Vector3& from, const Vector3& to) {
    const Vector3 start = Normalized(from);
    const Vector3 axis = Normalized(Cross(start, Normalized(to)));
    if (axis != Vector3(0))
        return axis;
    // Parallel directions have a zero cross product, so a perpendicular is made from a helper
    // axis. The helper changes to right when `start` is nearly vertical, since projecting up would
    // then leave almost nothing.
    return Normalized(ProjectOnPlane(std::abs(start.y) < 0.9f ? Axis::up : Axis::right, start));
}

/// In degrees; keeps its precision for small angles, where the arc cosine loses it.
float TurnAngle(const Vector3& from, const Vector3& to) {
    return std::atan2(Length(Cross(from, to)), Dot(from, to)) * radiansToDegrees;
}

} // namespace

Quaternion FromEuler(const Vector3& degrees) {
    // The rightmost factor acts first: roll about z, then pitch about x, then yaw about y. ToEuler
    // depends on this order.
    return AngleAxis(degrees.y, Axis::up) * AngleAxis(degrees.x, Axis::right) * AngleAxis(degrees.z, Axis::forward);
}

Vector3 ToEuler(const Quaternion& rotation) {
    const glm::mat3 basis = glm::mat3_cast(glm::normalize(rotation));
    const Vector3 &right = basis[0], &up = basis[1], &forward = basis[2];
    // The horizontal part of forward, which is the cosine of the pitch. Pitch therefore stays
    // within 90 degrees of level before wrapping: looking 30 degrees up gives -30, reported as
    // 330.
    const float level = std::hypot(forward.x, forward.z);
    const float pitch = WrapDegrees(std::atan2(-forward.y, level));
    // Looking straight up or down, yaw and roll turn about one axis: all of it is reported as yaw.
    if (level < 1e-4f)
        return {pitch, WrapDegrees(std::atan2(-right.z, right.x)), 0};
    return {pitch, WrapDegrees(std::atan2(forward.x, forward.z)), WrapDegrees(std::atan2(right.y, up.y))};
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    const Vector3 unit = Normalized(axis);
    return unit == Vector3(0) ? Quaternion() : glm::angleAxis(degrees * degreesToRadians, unit);
}

AngleAndAxis ToAngleAxis(const Quaternion& rotation) {
    const Vector3 imaginary(rotation.x, rotation.y, rotation.z);
    const float sine = Length(imaginary);
    // The sine is not negative, so the angle runs from 0 to 360. Near 0 the axis is lost in
    // rounding, and a fixed one stands in for it.
    return {2 * std::atan2(sine, rotation.w) * radiansToDegrees, sine > 1e-9f ? imaginary / sine : Axis::right};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    const Vector3 z = Normalized(forward);
    const Vector3 x = Normalized(Cross(Normalized(up), z));
    // An up along forward leaves the roll undefined; the shortest turn from +z to the direction
    // settles it.
    if (x == Vector3(0))
        return FromToRotation(Axis::forward, z);
    // z and x are perpendicular unit vectors, so their cross product is already a unit y and the
    // three columns form a rotation.
    return glm::normalize(glm::quat_cast(glm::mat3(x, Cross(z, x), z)));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    if (Normalized(from) == Vector3(0) || Normalized(to) == Vector3(0))
        return {};
    return AngleAxis(TurnAngle(from, to), TurnAxis(from, to));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    const float degrees = ToAngleAxis(Inverse(a) * b).degrees;
    // A quaternion and its negative are the same rotation but give angles that add up to 360.
    // Taking the smaller one turns 350 into 10.
    return std::min(degrees, 360 - degrees);
}

Quaternion Slerp(const Quaternion& from, const Quaternion& to, float t) {
    return SlerpUnclamped(from, to, Clamp01(t));
}

Quaternion SlerpUnclamped(const Quaternion& from, const Quaternion& to, float t) {
    return glm::normalize(glm::slerp(from, to, t));
}

Quaternion Lerp(const Quaternion& from, const Quaternion& to, float t) {
    return LerpUnclamped(from, to, Clamp01(t));
}

Quaternion LerpUnclamped(const Quaternion& from, const Quaternion& to, float t) {
    // Flips `to` when the two lie in opposite halves, so the blend takes the short way round. A
    // weighted sum is shorter than unit length, hence the normalisation.
    return glm::normalize(from * (1 - t) + to * (t * Sign(glm::dot(from, to))));
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    const float angle = Angle(from, to);
    // Rotations 90 degrees apart with a limit of 30 give a fraction of 1/3. The test for 0 keeps a
    // negative limit from dividing by zero; otherwise a negative limit turns away from `to`.
    return angle <= maxDegrees || angle == 0 ? to : SlerpUnclamped(from, to, maxDegrees / angle);
}

Vector3 Slerp(const Vector3& from, const Vector3& to, float t) {
    // Without a direction at one end there is no angle to turn through, so the vectors are blended
    // directly.
    if (Normalized(from) == Vector3(0) || Normalized(to) == Vector3(0))
        return Lerp(from, to, t);
    const Quaternion turn = AngleAxis(TurnAngle(from, to) * Clamp01(t), TurnAxis(from, to));
    // Direction and length change separately: halfway between lengths 1 and 3 the result has
    // length 2, where a straight blend would cut the corner.
    return turn * Normalized(from) * Lerp(Length(from), Length(to), t);
}

Vector3 RotateTowards(const Vector3& from, const Vector3& to, float maxRadians, float maxLengthChange) {
    if (Normalized(from) == Vector3(0) || Normalized(to) == Vector3(0))
        return MoveTowards(from, to, maxLengthChange);
    // The limit arrives in radians while TurnAngle and AngleAxis work in degrees. Taking the
    // smaller angle prevents overshooting `to`.
    const Quaternion turn = AngleAxis(std::min(TurnAngle(from, to), maxRadians * radiansToDegrees), TurnAxis(from, to));
    return turn * Normalized(from) * MoveTowards(Length(from), Length(to), maxLengthChange);
}

Matrix4 ComposeMatrix(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    const glm::mat3 basis = glm::mat3_cast(rotation);
    // Scaling the columns of the rotation applies the scale first, along the object's own axes,
    // then the rotation and last the translation.
    return {Vector4(basis[0] * scale.x, 0), Vector4(basis[1] * scale.y, 0), Vector4(basis[2] * scale.z, 0),
            Vector4(position, 1)};
}

} // namespace engine
