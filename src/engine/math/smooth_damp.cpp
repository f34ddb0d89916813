/*
 * Eases a value towards a target with one shared template for floats and vectors. The public
 * functions only pick the type, and the angle version first moves its target to the near side of
 * the current angle. The state between calls is the caller's `velocity`, which is read and then
 * overwritten.
 */
#include "engine/math/smooth_damp.h"

namespace engine {
namespace {

// Lets the template treat a float as a vector of one component.
float DotOf(float a, float b) {
    return a * b;
}
template <glm::length_t N>
float DotOf(const VectorN<N>& a, const VectorN<N>& b) {
    return Dot(a, b);
}

template <class Value>
Value Damp(const Value& current, const Value& target, Value& velocity, float smoothTime, float deltaTime,
           float maxSpeed) {
    // Negated so that NaN also ends here, with `velocity` untouched.
    if (!(deltaTime > 0))
        return current;
    smoothTime = std::max(1e-4f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * deltaTime;
    // A close fit of exp(-x) that stays stable for long frames.
    const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);

    Value change = current - target;
    const float changeLength = std::sqrt(DotOf(change, change));
    const float maxChange = maxSpeed * smoothTime;
    // With a `maxSpeed` of 10 and a `smoothTime` of 0.5, a gap of 20 is treated as 5.
    if (changeLength > maxChange)
        change = change * (maxChange / changeLength);

    const Value temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * decay;
    // `current - change` is the target itself unless the gap was shortened above.
    const Value result = (current - change) + (change + temp) * decay;

    // Never pass the target: stop on it instead.
    if (DotOf(target - current, result - target) > 0) {
        velocity = Value(0);
        return target;
    }
    return result;
}

} // namespace

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    return Damp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    // From 350 to 10 the target becomes 370, so the value goes on upwards.
    return SmoothDamp(current, current + DeltaAngle(current, target), velocity, smoothTime, deltaTime, maxSpeed);
}

Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& velocity, float smoothTime, float deltaTime,
                   float maxSpeed) {
    return Damp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime, float deltaTime,
                   float maxSpeed) {
    return Damp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

} // namespace engine
