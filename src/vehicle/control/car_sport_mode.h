#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include <memory>
#include <vector>

namespace engine {
class ParticleSystem;
template <class T>
class TypeBuilder;
} // namespace engine

namespace Velmoran {
template <class T>
class SmartProperty;
}

namespace holdvane {

class Axles;
class CarController;
class CarDynamics;
class Drivetrain;
class SoundController;

/// The car's sport mode, switched by the player's stored "sportMode" flag: twice the power and torque, quicker
/// shifts and steering, a shorter final drive and an engine that sings higher. Switching it off divides by the same
/// factors, so the car comes back to its own values. Flames under the car's "Flames" object burn from its exhausts
/// while the mode is on, the larger the harder the driver presses the throttle.
class CarSportMode : public engine::Component {
public:
    /// Multiplies on, divides off; a repeat of the present state changes nothing.
    void ChangeMode(bool value);
    bool IsOn() const { return sportMode; }
    const std::vector<engine::Ref<engine::ParticleSystem>>& Flames() const { return particleSystems; }

    float maxPower = 2;
    float maxTorque = 2;
    float shiftTime = 0.5f;
    float finalDriveRatio = 0.8f;
    float steerReleaseTime = 0.5f;
    float steerTime = 0.5f;
    float veloSteerReleaseTime = 0.5f;
    float veloSteerTime = 0.5f;
    float engineThrottlePitchFactor = 1.5f;
    float forwardGripFactor = 1;
    float sidewaysGripFactor = 1;
    float brakeFrictionTorque = 1;
    float suspensionRate = 1;
    float bumpRate = 1;
    float reboundRate = 1;

    static void Describe(engine::TypeBuilder<CarSportMode>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void FindParts();
    /// Each factor to the power of `sign`: 1 switches on, -1 off.
    void Apply(float sign);
    engine::Routine FollowThrottle();

    bool sportMode = false;
    std::shared_ptr<Velmoran::SmartProperty<bool>> property;
    std::vector<engine::Ref<engine::ParticleSystem>> particleSystems;
    engine::Ref<CarController> controller;
    engine::Ref<Drivetrain> drivetrain;
    engine::Ref<SoundController> soundController;
    engine::Ref<Axles> axles;
    engine::Ref<CarDynamics> carDynamics;
    engine::Routine throttleRoutine;
};

} // namespace holdvane
