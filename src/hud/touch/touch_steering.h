#pragma once

#include "engine/core/ref.h"
#include "engine/math/vector.h"

namespace engine {
class Component;
}

namespace holdvane {

class CarController;

/// The screen point on the plane of the canvas above `element`; the point itself where no canvas is above it.
engine::Vector3 OnCanvas(engine::Component& element, engine::Vector2 screen);
/// The controller of the car the match drives; null until the match has one.
engine::Ref<CarController> MatchCarController();
/// How long steering controls take to return to the middle for `car`: its `steerReleaseTime`, else 0.1 s.
float SteerReleaseTime(const CarController* car);

} // namespace holdvane
