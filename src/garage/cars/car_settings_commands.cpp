/*
 * Gives buttons and scenarios named, static entry points that forward to the garage and the store.
 * No state is kept here: each command looks up its target when it runs and does nothing when that
 * is absent. Two different cars matter, the one shown in the garage and the one selected for play.
 */
#include "garage/cars/car_settings_commands.h"

#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/scene/garage_manager.h"
#include "garage/scene/garage_vehicles_list.h"
#include "store/store_service_interface.h"

namespace holdvane {

void CarSettingsCommands::TryPurchaseCurrentCarWithCurrency() {
    // The handler's result is dropped, so a caller of this command does not learn whether the
    // purchase went through.
    CarSettingsHandler::TryPurchaseCurrentCarWithSoftCurrency();
}

void CarSettingsCommands::ChangeCarWheels(const std::string& wheelID) {
    // The preview goes to the shown car, which need not be the selected one.
    if (CarSettingsState* shown = GarageManager::CurrentCar())
        shown->SetPreviewWheels(wheelID);
}

void CarSettingsCommands::ResetCarWheels() {
    // Previews sit on the shown car, which is another than the selected one while the player browses.
    CarSettingsState* shown = GarageManager::CurrentCar();
    if (!shown)
        return;
    shown->ResetWheelsToSelected();
    // The selected car is reset as well when it is a different one; the comparison avoids
    // resetting the same car twice.
    if (CarSettingsState* selected = CarSettingsHandler::CurrentCar(); selected && selected != shown)
        selected->ResetWheelsToSelected();
}

void CarSettingsCommands::ShowNextCar() {
    if (const engine::Ref<GarageVehiclesList> list = GarageVehiclesList::Instance())
        list->ShowNext();
}

void CarSettingsCommands::ShowPreviousCar() {
    if (const engine::Ref<GarageVehiclesList> list = GarageVehiclesList::Instance())
        list->ShowPrevious();
}

void CarSettingsCommands::GrantLootCrate() {
    // Crates are held as a currency balance in the store, so granting them means adding to that
    // balance.
    if (Velmoran::Core::Store)
        Velmoran::Core::Store->AddCurrency("LootCrate", 3);
}

// Commands are bound to these strings, so renaming a method leaves its command name valid, while
// changing a string breaks whatever still uses the old one.
void CarSettingsCommands::Describe(engine::TypeBuilder<CarSettingsCommands>& type) {
    type.Command("TryPurchaseCurrentCarWithCurrency", &CarSettingsCommands::TryPurchaseCurrentCarWithCurrency);
    type.Command("UpgradeCurrentCarPerformance", &CarSettingsCommands::UpgradeCurrentCarPerformance);
    type.Command("UpgradeCurrentCarArmor", &CarSettingsCommands::UpgradeCurrentCarArmor);
    type.Command("ChangeCarWheels", &CarSettingsCommands::ChangeCarWheels);
    type.Command("ResetCarWheels", &CarSettingsCommands::ResetCarWheels);
    type.Command("ShowNextCar", &CarSettingsCommands::ShowNextCar);
    type.Command("ShowPreviousCar", &CarSettingsCommands::ShowPreviousCar);
    type.Command("GrantLootCrate", &CarSettingsCommands::GrantLootCrate);
}

} // namespace holdvane
