/*
 * Gives a car's motion, reverse setting and engine speed to the rest of the game. Vehicle copies
 * its speeds from the GameplayValueCache in each physics step, so its getters return the last
 * step's values. Car looks up its Drivetrain and Rigidbody on every call and returns their current
 * state instead.
 */
#include "vehicle/vehicle.h"

#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "vehicle/car_proximity_sensor.h"
#include "vehicle/drivetrain/drivetrain.h"
#include "vehicle/gameplay_value_cache.h"

namespace holdvane {

// A flag marks the search as done, so a car without sensors is not searched again; sensors added
// later are not picked up.
const std::vector<engine::Ref<CarProximitySensor>>& Vehicle::Sensors() {
    if (!sensorsGathered) {
        sensors = GetComponentsInChildren<CarProximitySensor>(engine::Inactive::Include);
        sensorsGathered = true;
    }
    return sensors;
}

engine::Ref<CarProximitySensor> Vehicle::FindSensor(RelativeCameraPosition position) {
    for (const auto& sensor : Sensors())
        if (sensor && sensor->relativePosition == position)
            return sensor;
    return {};
}

void Vehicle::OnStart() {
    gameplayValues = GetComponent<GameplayValueCache>();
}

// Both speeds stay 0 until a cache is found. Backing straight at 5 m/s gives a velocity of 5 and a
// drivingDirection of -5.
void Vehicle::OnStep() {
    // The match adds the cache as it takes the car in, which may come after this starts.
    if (!gameplayValues && !(gameplayValues = GetComponent<GameplayValueCache>()))
        return;
    velocity = engine::Length(gameplayValues->Velocity);
    drivingDirection = engine::Dot(gameplayValues->FixedForward, gameplayValues->Velocity);
}

void Vehicle::Describe(engine::TypeBuilder<Vehicle>& type) {
    type.Base<engine::Component>();
    type.Field("manualReverse", &Vehicle::manualReverse);
    type.Field("steeringSensitivity", &Vehicle::steeringSensitivity);
    type.Command("DrivingDirection", &Vehicle::DrivingDirection);
    type.Command("Velocity", &Vehicle::Velocity);
}

Drivetrain* Car::FindDrivetrain() const {
    return GetComponent<Drivetrain>().Get();
}

bool Car::ManualReverse() const {
    const Drivetrain* drivetrain = FindDrivetrain();
    return drivetrain ? !drivetrain->autoReverse : manualReverse;
}

// The vehicle's own copy is kept too, as ManualReverse falls back on it without a drivetrain.
void Car::SetManualReverse(bool value) {
    manualReverse = value;
    if (Drivetrain* drivetrain = FindDrivetrain())
        drivetrain->autoReverse = !value;
}

float Car::ForwardSpeed() const {
    const engine::Ref<engine::Rigidbody> body = GetComponent<engine::Rigidbody>();
    return body ? engine::Dot(body->Velocity(), GetTransform().Forward()) : 0.f;
}

float Car::EngineRpm() const {
    const Drivetrain* drivetrain = FindDrivetrain();
    return drivetrain ? drivetrain->rpm : 0.f;
}

void Car::Describe(engine::TypeBuilder<Car>& type) {
    type.Base<Vehicle>();
    // For scenarios and tools that watch a car drive.
    type.Command("ForwardSpeed", &Car::ForwardSpeed);
    type.Command("EngineRpm", &Car::EngineRpm);
}

} // namespace holdvane
