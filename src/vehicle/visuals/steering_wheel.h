#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

namespace holdvane {

class CarController;

/// Turns the cockpit's steering-wheel model with the driver's steering, about its own yaw or roll axis.
class SteeringWheel : public engine::Component {
public:
    float maxSteeringAngle = 270; ///< degrees at full lock
    /// Turns about the model's up axis instead of its forward one.
    bool rotateAroundY = false;
    engine::Ref<CarController> carController;

    static void Describe(engine::TypeBuilder<SteeringWheel>& type);

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    float z = 0; ///< degrees; the rest angle
};

} // namespace holdvane
