#pragma once

#include "engine/scene/component.h"

#include <cstdint>
#include <vector>

namespace holdvane {

class CarProximitySensor;
enum class RelativeCameraPosition : std::int32_t;
class Drivetrain;
class GameplayValueCache;

/// The part of a car that its driver's settings reach.
class Vehicle : public engine::Component {
public:
    /// On: the driver picks reverse gear; off: the car reverses by itself when braking at rest.
    virtual bool ManualReverse() const { return manualReverse; }
    virtual void SetManualReverse(bool value) { manualReverse = value; }
    /// s to turn the wheels from straight to full lock.
    virtual float SteeringSensitivity() const { return steeringSensitivity; }
    virtual void SetSteeringSensitivity(float value) { steeringSensitivity = value; }

    /// The camera markers among its children, inactive ones too, gathered on first use.
    const std::vector<engine::Ref<CarProximitySensor>>& Sensors();
    /// The first sensor at that position; null when it has none.
    engine::Ref<CarProximitySensor> FindSensor(RelativeCameraPosition position);

    /// m/s along the car's nose as the last physics step left it, negative when backing; from the car's cached
    /// values, so that it holds for a car simulated on another device too.
    float DrivingDirection() const { return drivingDirection; }
    /// m/s of the car's cached velocity at the last physics step.
    float Velocity() const { return velocity; }

    bool manualReverse = false;
    float steeringSensitivity = 0.8f;

    static void Describe(engine::TypeBuilder<Vehicle>& type);

protected:
    void OnStart() override;
    void OnStep() override;

private:
    engine::Ref<GameplayValueCache> gameplayValues;
    float drivingDirection = 0;
    float velocity = 0;
    std::vector<engine::Ref<CarProximitySensor>> sensors;
    bool sensorsGathered = false;
};

/// A vehicle with a drivetrain, whose settings act on it.
class Car : public Vehicle {
public:
    /// m/s along the car's nose, negative when backing.
    float ForwardSpeed() const;
    /// The engine's revolutions per minute; 0 without a drivetrain.
    float EngineRpm() const;

    /// Manual reverse is the drivetrain's automatic reverse switched off.
    bool ManualReverse() const override;
    void SetManualReverse(bool value) override;
    // The steering sensitivity stays the vehicle's own value and is not handed to the car controller's steering
    // time: the stored sensitivity that every vehicle load applies is 0.8 unless a player changes it, which no
    // screen lets him do, and it would make every car take 0.8 s to full lock where each is tuned to 0.1 to 0.15 s.

    static void Describe(engine::TypeBuilder<Car>& type);

private:
    Drivetrain* FindDrivetrain() const;
};

} // namespace holdvane
