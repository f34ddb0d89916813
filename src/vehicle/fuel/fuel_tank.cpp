#include "vehicle/fuel/fuel_tank.h"

#include "engine/reflect/type_builder.h"

#include <algorithm>

namespace holdvane {

void FuelTank::SetTankCapacity(float litres) {
    tankCapacity = std::max(litres, 0.f);
    currentFuel = std::min(currentFuel, tankCapacity);
}

void FuelTank::SetCurrentFuel(float litres) {
    currentFuel = std::clamp(litres, 0.f, tankCapacity);
}

void FuelTank::SetTankWeight(float kilograms) {
    tankWeight = kilograms > 0 ? kilograms : 0.001f;
}

void FuelTank::SetFuelDensity(float kilogramsPerLitre) {
    fuelDensity = std::max(kilogramsPerLitre, 0.f);
}

void FuelTank::Describe(engine::TypeBuilder<FuelTank>& type) {
    type.Base<engine::Component>();
    type.Field("tankCapacity", &FuelTank::tankCapacity);
    type.Field("currentFuel", &FuelTank::currentFuel);
    type.Field("tankWeight", &FuelTank::tankWeight);
    type.Field("fuelDensity", &FuelTank::fuelDensity);
    // Authored values obey the same rules as the setters, in the order that keeps the fuel within the capacity.
    type.AfterRead([](FuelTank& tank) {
        tank.SetTankCapacity(tank.tankCapacity);
        tank.SetCurrentFuel(tank.currentFuel);
        tank.SetTankWeight(tank.tankWeight);
        tank.SetFuelDensity(tank.fuelDensity);
    });
}

} // namespace holdvane
