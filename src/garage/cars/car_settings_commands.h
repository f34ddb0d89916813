#pragma once

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

/// Commands on the player's cars for buttons, the garage's screens and scenarios.
class CarSettingsCommands {
public:
    /// The garage's car wears again the wheels it had before a preview; nothing without a garage car.
    static void ResetCarWheels();
    /// The garage shows the next (or the previous) car of the player's order; nothing outside the garage.
    static void ShowNextCar();
    static void ShowPreviousCar();

    static void Describe(engine::TypeBuilder<CarSettingsCommands>& type);
};

} // namespace holdvane
