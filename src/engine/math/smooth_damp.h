#pragma once

#include "engine/math/vector.h"

namespace engine {

// Moves a value towards a target like a critically damped spring: no overshoot for a still target, and a smooth
// start from whatever `velocity` it had. The caller keeps `velocity` (units per second) between calls.
// `smoothTime` is roughly the seconds it takes to arrive; `maxSpeed` caps the speed; `deltaTime` is this frame's.

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = infinity);
/// In degrees, the short way round; the result may lie outside 0 to 360.
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed = infinity);
Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& velocity, float smoothTime, float deltaTime,
                   float maxSpeed = infinity);
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime, float deltaTime,
                   float maxSpeed = infinity);

} // namespace engine
