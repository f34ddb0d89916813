#pragma once

#include <string>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

/// Commands on the player's cars for buttons, the garage's screens and scenarios.
class CarSettingsCommands {
public:
    /// Buys the selected car with coins at its price; nothing when the player cannot pay.
    static void TryPurchaseCurrentCarWithCurrency();
    /// Left on older buttons; stats are bought on the upgrade screen's panels, so these do nothing.
    static void UpgradeCurrentCarPerformance() {}
    static void UpgradeCurrentCarArmor() {}
    /// The garage's car tries on these wheels, without fitting them; nothing without a garage car.
    static void ChangeCarWheels(const std::string& wheelID);
    /// The garage's car wears again the wheels it had before a preview; nothing without a garage car.
    static void ResetCarWheels();
    /// The garage shows the next (or the previous) car of the player's order; nothing outside the garage.
    static void ShowNextCar();
    static void ShowPreviousCar();
    /// Three crates to open, for a tester's button.
    static void GrantLootCrate();

    static void Describe(engine::TypeBuilder<CarSettingsCommands>& type);
};

} // namespace holdvane
