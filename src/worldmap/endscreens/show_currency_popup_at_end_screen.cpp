/*
 * Listens to the result window and to the garage car menus, and congratulates on a car bought
 * while the result is open. OnStart finds the window once and hooks its showing and hiding;
 * Opening and Closing then attach and detach the purchase handler, so that purchases made
 * elsewhere do not reach Congratulate. The static half keeps a vehicle order that is shared by the
 * whole program, with lookups that also accept an order handed in by the caller.
 */
#include "worldmap/endscreens/show_currency_popup_at_end_screen.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "garage/cars/garage_config.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/vehicle_param.h"
#include "garage/cars/vehicles_info.h"
#include "store/currency_menus.h"
#include "store/store_service_interface.h"
#include "ui/core/window.h"

#include <algorithm>

namespace holdvane {

using Velmoran::Core;

const std::vector<std::string>& ShowCurrencyPopupAtEndScreen::VehicleTypesOrder() {
    // The flag marks the work as done, not the size of the list, so an empty order is not built
    // again on the next call.
    if (!orderBuilt) {
        orderBuilt = true;
        if (const VehiclesInfoConfigNode* vehicles = VehiclesInfo::Config())
            vehicleTypesOrder = vehicles->GetAllIDs();
        Velmoran::Log::Error("Fix vehicle order array if it's still needed");
    }
    return vehicleTypesOrder;
}

bool ShowCurrencyPopupAtEndScreen::TryGetNextVehicle(const std::string& currentVehicle, std::string& nextVehicle) {
    return TryGetNextVehicle(VehicleTypesOrder(), currentVehicle, nextVehicle);
}

bool ShowCurrencyPopupAtEndScreen::TryGetNextVehicle(const std::vector<std::string>& order,
                                                     const std::string& currentVehicle, std::string& nextVehicle) {
    // Comparing i + 1 with the size keeps an empty order out of the loop, where size() - 1 would
    // wrap round to a huge number. In the order a, b, c the car b gives c, while c itself is not
    // looked at and ends in the false below.
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        if (order[i] == currentVehicle) {
            nextVehicle = order[i + 1];
            return true;
        }
    nextVehicle.clear();
    return false;
}

int ShowCurrencyPopupAtEndScreen::LatestUnlockedVehicleIndex() {
    return LatestUnlockedVehicleIndex(VehicleTypesOrder());
}

// Cars need not be bought in order: with positions 0 and 3 of five bought the answer is 3. A
// result of 0 can mean the first car or none at all, so callers cannot tell the two apart.
int ShowCurrencyPopupAtEndScreen::LatestUnlockedVehicleIndex(const std::vector<std::string>& order) {
    const VehiclesInfoConfigNode* vehicles = VehiclesInfo::Config();
    if (!vehicles || !Core::Store)
        return 0;
    // Searching from the back makes the first hit the latest car. The cast to int lets an empty
    // order start at -1 and skip the loop.
    for (int i = static_cast<int>(order.size()) - 1; i >= 0; --i)
        if (const VehicleInfo* info = vehicles->Find(order[i]);
            info && Core::Store->IsItemPurchased(info->vehicleStoreItemKey))
            return i;
    return 0;
}

void ShowCurrencyPopupAtEndScreen::OnStart() {
    endScreenWindow = Core::UI ? Core::UI->GetWindow(EndScreenKey) : nullptr;
    if (!endScreenWindow)
        return;
    endScreenWindow->WillShow.Add(this, &ShowCurrencyPopupAtEndScreen::Opening);
    endScreenWindow->WillHide.Add(this, &ShowCurrencyPopupAtEndScreen::Closing);
}

void ShowCurrencyPopupAtEndScreen::Opening() {
    resultOpen = true;
    // Removing before adding keeps a single subscription even if the window reports its opening
    // twice; otherwise one purchase would congratulate twice.
    CurrencyMenus::SpecificGarageVehicleBought.Remove(this, &ShowCurrencyPopupAtEndScreen::SpecificGarageVehicleBought);
    CurrencyMenus::SpecificGarageVehicleBought.Add(this, &ShowCurrencyPopupAtEndScreen::SpecificGarageVehicleBought);
}

void ShowCurrencyPopupAtEndScreen::Closing() {
    resultOpen = false;
    // The handler goes before the menus are closed, so nothing they report while closing opens a
    // congratulation.
    CurrencyMenus::SpecificGarageVehicleBought.Remove(this, &ShowCurrencyPopupAtEndScreen::SpecificGarageVehicleBought);
    CurrencyMenus::CloseAll();
}

void ShowCurrencyPopupAtEndScreen::SpecificGarageVehicleBought() {
    // The bought car is read from the menus' shared state at the moment of the event, as the event
    // itself carries no car.
    Congratulate(CurrencyMenus::vehicleType);
}

void ShowCurrencyPopupAtEndScreen::Congratulate(const std::string& vehicle) {
    // The pictures are matched by object name, which must equal the vehicle's id; a car without a
    // picture hides them all.
    if (congratulationsCurrencyPurchaseImagesParent)
        for (const engine::Ref<engine::Transform>& child :
             congratulationsCurrencyPurchaseImagesParent->GetTransform().Children())
            child->Object().SetActive(child->Object().Name() == vehicle);
    // Set before the window is shown, so that it comes up with the bought car.
    if (congratulationsCurrencyPurchaseSetGarageVehicleType)
        congratulationsCurrencyPurchaseSetGarageVehicleType->vehicle = vehicle;
    if (congratulationsCurrencyPurchase)
        congratulationsCurrencyPurchase->Show();
}

void ShowCurrencyPopupAtEndScreen::Continue() {
    GarageConfigDataManager::Instance().UpdateCurrentVehicle();
}

void ShowCurrencyPopupAtEndScreen::OnDestroy() {
    // The purchase event is static and outlives this component; a handler left on it would be
    // called on a destroyed object.
    CurrencyMenus::SpecificGarageVehicleBought.RemoveAll(this);
    if (endScreenWindow) {
        endScreenWindow->WillShow.RemoveAll(this);
        endScreenWindow->WillHide.RemoveAll(this);
    }
}

void ShowCurrencyPopupAtEndScreen::Describe(engine::TypeBuilder<ShowCurrencyPopupAtEndScreen>& type) {
    type.Name("Holdvane.UI.ShowCurrencyPopupAtEndScreen");
    type.Base<engine::Component>();
    type.Field("congratulationsCurrencyPurchase", &ShowCurrencyPopupAtEndScreen::congratulationsCurrencyPurchase)
        .Field("congratulationsCurrencyPurchaseImagesParent",
               &ShowCurrencyPopupAtEndScreen::congratulationsCurrencyPurchaseImagesParent)
        .Field("congratulationsCurrencyPurchaseSetGarageVehicleType",
               &ShowCurrencyPopupAtEndScreen::congratulationsCurrencyPurchaseSetGarageVehicleType);
    type.Command("Continue", &ShowCurrencyPopupAtEndScreen::Continue);
}

} // namespace holdvane
