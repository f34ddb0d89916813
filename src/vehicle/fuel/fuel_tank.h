#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

namespace engine {
class BoxCollider;
class Rigidbody;
} // namespace engine

namespace holdvane {

class Drivetrain;

/// A car's fuel tank: a small body hung on the car by a fixed joint, drained by the engine, whose mass follows the
/// fuel left. Its setters keep the amounts physical. A tank with no car above it stays inert.
class FuelTank : public engine::Component {
public:
    /// l; never below 0, and the fuel is cut down to it.
    float TankCapacity() const { return tankCapacity; }
    void SetTankCapacity(float litres);
    /// l, within 0 and the capacity.
    float CurrentFuel() const { return currentFuel; }
    void SetCurrentFuel(float litres);
    /// kg of the empty tank; a value of 0 or less becomes 0.001.
    float TankWeight() const { return tankWeight; }
    void SetTankWeight(float kilograms);
    /// kg/l, never below 0.
    float FuelDensity() const { return fuelDensity; }
    void SetFuelDensity(float kilogramsPerLitre);

    /// The car whose engine drains it; none when the tank hangs on nothing.
    engine::Ref<Drivetrain> Car() const { return drivetrain; }

    static void Describe(engine::TypeBuilder<FuelTank>& type);

protected:
    void OnStart() override;
    void OnStep() override;

private:
    engine::Ref<engine::Rigidbody> fuelTank;
    engine::Ref<engine::BoxCollider> boxCollider;
    engine::Ref<Drivetrain> drivetrain;
    float tankCapacity = 50;
    float currentFuel = 50;
    float tankWeight = 10;
    float fuelDensity = 0.73722f;
};

} // namespace holdvane
