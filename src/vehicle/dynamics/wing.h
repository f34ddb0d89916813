#pragma once

#include "engine/scene/component.h"

namespace engine {
class Rigidbody;
}

namespace holdvane {

class CarDynamics;

/// A wing of a car body: above a crawl it presses the car down and holds it back by the square of its speed over
/// the ground, at the wing's own place.
class Wing : public engine::Component {
public:
    float dragCoefficient = 0.05f;
    int angleOfAttack = 1; ///< a plain factor of the down force
    float area = 1;        ///< m²
    float downForce = 0;   ///< N, of the last step
    float dragForce = 0;   ///< N, of the last step

    static void Describe(engine::TypeBuilder<Wing>& type);

protected:
    void OnCreate() override;
    void OnStep() override;

private:
    engine::Ref<engine::Rigidbody> body;
    engine::Ref<CarDynamics> cardynamics;
};

} // namespace holdvane
