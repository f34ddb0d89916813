#pragma once

#include "engine/scene/component.h"

namespace holdvane {

/// A car's fuel tank: how much it holds and carries. Its setters keep the amounts physical.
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

    static void Describe(engine::TypeBuilder<FuelTank>& type);

private:
    float tankCapacity = 50;
    float currentFuel = 50;
    float tankWeight = 10;
    float fuelDensity = 0.73722f;
};

} // namespace holdvane
