#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

namespace holdvane {

class Vehicle;

/// Films the car from behind while it drives forward and from the front while it reverses, as long as the player
/// watches it from outside, from behind or in front. Only the car that the match films turns the view.
class VehicleAutomaticCamera : public engine::Component {
public:
    engine::Ref<holdvane::Vehicle> Vehicle;
    /// How far the driving direction must pass zero before the view turns, so that a car at rest does not flicker.
    float switchBuffer = 1.1f;

    static void Describe(engine::TypeBuilder<VehicleAutomaticCamera>& type);

protected:
    void OnCreate() override;
    void OnFrame() override;
};

} // namespace holdvane
