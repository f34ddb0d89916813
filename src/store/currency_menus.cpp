/*
 * Offers one car for coins, takes the payment and switches between the offer, the window for too
 * few coins and the coin store. The proposed car is static state: OpenCommon sets it, and the
 * price labels and the purchase read it later. Price is worked out afresh on each use, so the
 * amount charged follows the car's present state. Listeners learn the outcome from two static
 * events.
 */
#include "store/currency_menus.h"

#include "engine/reflect/type_builder.h"
#include "foundation/util/text_utils.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "garage/cars/currency_helper.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/voxel_model_divider_data.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"
#include "ui/service/ui_service.h"

#include <algorithm>

namespace holdvane {

using namespace Velmoran;

namespace {

// Null covers an empty name, a missing configuration and an unknown car alike.
const VehicleInfo* FindCar(const std::string& vehicle) {
    if (vehicle.empty() || !Core::Config)
        return nullptr;
    const auto node = Core::Config->GetConfigNode<VehiclesInfoConfigNode>(VehiclesInfoConfigNode::ConfigKey);
    return node ? node->Find(vehicle) : nullptr;
}

void Show(std::string_view window) {
    if (UI::Window* shown = Core::UI ? Core::UI->GetWindow(window) : nullptr) {
        // A menu's price labels are written anew as it opens, with what the proposed car costs.
        const std::int64_t price = CurrencyMenus::Price(CurrencyMenus::vehicleType);
        // Only labels on objects named "Price" are written, inactive ones included. The clamp
        // shows Price's -1 for an unknown car as 0.
        for (const auto& label : shown->GetComponentsInChildren<UI::Label>(engine::Inactive::Include))
            if (label->Object().Name() == "Price")
                label->SetTextDirectly(TextUtils::NumberFormat(static_cast<double>(std::max<std::int64_t>(price, 0))));
        Core::UI->ShowWindow(window);
    } else
        Log::ErrorFormat("The currency window '{0}' is missing", window);
}

} // namespace

void CurrencyMenus::CloseAll() {
    if (!Core::UI)
        return;
    for (std::string_view window : Windows)
        if (Core::UI->GetWindow(window))
            Core::UI->HideWindow(window);
}

std::int64_t CurrencyMenus::Price(const std::string& vehicle) {
    const VehicleInfo* car = FindCar(vehicle);
    if (!car)
        return -1;
    // Missing divider data and a car without an entry are treated alike. A division of 2 x 3 x 4
    // at 50 coins a chunk then costs 24 * 50 = 1200.
    const auto data = VoxelModelDividerData::Instance();
    const auto entry = data ? data->GetCar(vehicle) : nullptr;
    // A car that is not cut into chunks is bought whole: every chunk of its division at the chunk price.
    if (!entry)
        return std::int64_t(car->missingChunksPrice) *
               std::int64_t(car->division.x * car->division.y * car->division.z);
    // A car not owned is never given away: without its chunk flags every chunk counts as missing.
    const std::int64_t price = entry->GetSoftCurrencyPrice();
    // With 10 chunks at 50 coins this gives 500; a count of 0 is raised to 1 and gives 50. An
    // owned car keeps its price of 0.
    if (price <= 0 && !car->IsOwned())
        return std::int64_t(car->missingChunksPrice) * std::max<std::int64_t>(entry->chunksCount, 1);
    return price;
}

void CurrencyMenus::OpenCommon(const std::string& vehicle) {
    const VehicleInfo* car = FindCar(vehicle);
    if (!car || !Core::Store)
        return;
    // Must be set before Show, which takes the price for the labels from it.
    vehicleType = vehicle;
    const bool enough = Core::Store->GetCurrencyCount(std::string(CurrencyHelper::SoftCurrency)) >= Price(vehicle);
    Show(enough ? CommonEnough : CommonNotEnough);
}

bool CurrencyMenus::BuyProposed() {
    const VehicleInfo* car = FindCar(vehicleType);
    if (!car || !Core::Store || car->IsOwned())
        return false;
    const std::int64_t price = Price(vehicleType);
    // The negative price is ruled out first, so -1 never reaches the balance. Everything that
    // grants the car comes after the payment has succeeded.
    if (price < 0 || !Core::Store->TryReduceCurrency(std::string(CurrencyHelper::SoftCurrency), price))
        return false;
    const auto data = VoxelModelDividerData::Instance();
    if (const auto entry = data ? data->GetCar(vehicleType) : nullptr)
        entry->ObtainAll(true);
    else if (Core::Store->IsItemDefined(car->vehicleStoreItemKey))
        Core::Store->UnlockStoreItem(car->vehicleStoreItemKey);
    // Raised before Buy closes the menus, so listeners run while the offer is still open.
    SpecificGarageVehicleBought.Raise();
    return true;
}

void CurrencyMenus::Buy() {
    if (BuyProposed()) {
        CloseAll();
        return;
    }
    // Has to come before Show: the window opened next is itself in the list that CloseAll hides.
    CloseAll();
    Show(CommonNotEnough);
}

void CurrencyMenus::Decline() {
    CloseAll();
    // Listeners run after the menus have been told to hide.
    NothingBought.Raise();
}

void CurrencyMenus::OpenStore() {
    CloseAll();
    if (Core::UI)
        Core::UI->ShowWindow(CurrencyHelper::StoreWindowID);
}

void CurrencyMenus::Describe(engine::TypeBuilder<CurrencyMenus>& type) {
    type.Command("OpenCommon", &CurrencyMenus::OpenCommon);
    type.Command("Buy", &CurrencyMenus::Buy);
    type.Command("Decline", &CurrencyMenus::Decline);
    type.Command("OpenStore", &CurrencyMenus::OpenStore);
}

} // namespace holdvane
