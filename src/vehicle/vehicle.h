#pragma once

#include "engine/scene/component.h"

namespace holdvane {

/// The part of a car that its driver's settings reach.
class Vehicle : public engine::Component {
public:
    /// On: the driver picks reverse gear; off: the car reverses by itself when braking at rest.
    bool ManualReverse() const { return manualReverse; }
    void SetManualReverse(bool value) { manualReverse = value; }
    /// s to turn the wheels from straight to full lock.
    float SteeringSensitivity() const { return steeringSensitivity; }
    void SetSteeringSensitivity(float value) { steeringSensitivity = value; }

    bool manualReverse = false;
    float steeringSensitivity = 0.8f;

    static void Describe(engine::TypeBuilder<Vehicle>& type);
};

} // namespace holdvane
