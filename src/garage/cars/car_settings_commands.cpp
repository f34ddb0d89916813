#include "garage/cars/car_settings_commands.h"

#include "engine/reflect/type_builder.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/scene/garage_manager.h"
#include "garage/scene/garage_vehicles_list.h"

namespace holdvane {

void CarSettingsCommands::ResetCarWheels() {
    // Previews sit on the shown car, which is another than the selected one while the player browses.
    CarSettingsState* shown = GarageManager::CurrentCar();
    if (!shown)
        return;
    shown->ResetWheelsToSelected();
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

void CarSettingsCommands::Describe(engine::TypeBuilder<CarSettingsCommands>& type) {
    type.Command("ResetCarWheels", &CarSettingsCommands::ResetCarWheels);
    type.Command("ShowNextCar", &CarSettingsCommands::ShowNextCar);
    type.Command("ShowPreviousCar", &CarSettingsCommands::ShowPreviousCar);
}

} // namespace holdvane
