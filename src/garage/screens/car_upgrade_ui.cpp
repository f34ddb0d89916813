#include "garage/screens/car_upgrade_ui.h"

#include "engine/reflect/type_builder.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "menus/carousel/item_scroll_rect_snap.h"
#include "menus/carousel/vehicle_scroll_rect_snap.h"
#include "progression/items/randomized_item_data.h"

namespace holdvane {

void CarUpgradeUI::OnCreate() {
    HudWindow::OnCreate();
    instance = *this;
}

void CarUpgradeUI::OnDestroy() {
    if (instance.Get() == this)
        instance = {};
    HudWindow::OnDestroy();
}

std::shared_ptr<RandomizedItemData> CarUpgradeUI::CurrentSelectedItem() {
    if (!currentSelected)
        if (CarSettingsState* car = CarSettingsHandler::CurrentCar())
            currentSelected = car->GetCarModsItem();
    return currentSelected;
}

void CarUpgradeUI::OnItemSelected(std::shared_ptr<RandomizedItemData> item) {
    currentSelected = std::move(item);
    SelectedItemChanged.Raise(currentSelected);
}

void CarUpgradeUI::Describe(engine::TypeBuilder<CarUpgradeUI>& type) {
    type.Base<Velmoran::UI::HudWindow>();
    type.Field("vehicleRectSnap", &CarUpgradeUI::vehicleRectSnap);
    type.Field("wheelsRectSnap", &CarUpgradeUI::wheelsRectSnap);
    type.Field("hubsRectSnap", &CarUpgradeUI::hubsRectSnap);
}

} // namespace holdvane
