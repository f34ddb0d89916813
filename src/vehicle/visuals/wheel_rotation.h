#pragma once

#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <span>
#include <vector>

namespace engine {
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class IGetVelocity;
class Wheel;

/// Spins and steers the drawn wheels of a car that another device simulates, from how the car moves: its wheel
/// physics is switched off, so nothing else turns them.
class WheelRotation : public engine::Component {
public:
    void AssignCarBody(engine::Ref<engine::Transform> transform) { carTransform = std::move(transform); }
    /// Takes over the wheels of a car with more than two: those ahead of the car's centre steer (kept from an
    /// earlier assignment unless `forceWheelChange`), each wheel's first child is the model that spins, and the
    /// wheels' own physics goes off.
    void AssignWheels(std::span<const engine::Ref<engine::Transform>> wheels, bool forceWheelChange);
    /// One frame of spin and steering.
    void SetWheelPosition();
    /// Gives the wheels their physics back, for a car that this device simulates from now on.
    void EnableWheelsControl();

    engine::Ref<engine::Transform> carTransform;
    std::vector<engine::Ref<engine::Transform>> allWheels, rotatingWheels;
    float wheelRadius = 2;   ///< m
    float maxTurnAngle = 30; ///< degrees
    float steerSpeed = 20;   ///< per s, of the steering's easing
    /// Degrees of spin of the last frame, and degrees of steering.
    float xRotation = 0, yRotation = 0;
    /// +1 while the car moves forward, -1 backward.
    float dot = 1;

    static void Describe(engine::TypeBuilder<WheelRotation>& type);

protected:
    void OnEnable() override;
    void OnFrame() override;

private:
    /// Readies each wheel's values and switches its physics off.
    void TakeWheelControllers();

    IGetVelocity* getVelocity = nullptr;
    std::vector<engine::Ref<Wheel>> wheelControllers;
    std::vector<engine::Ref<engine::Transform>> steeringCandidates;
    engine::Vector3 carPreviousPos{0};
    engine::Vector3 lastForward{0, 0, 1};
};

} // namespace holdvane
