/*
 * Answers whether a car is owned, purchasable, lootable or otherwise available, and finds car
 * records by id. The record holds configuration only; the state comes from the store, the demo
 * feature, the chunk data and the special event module, and is asked for at each call, so an
 * answer may change between two calls. IsAvailable joins the other sources, going from ownership
 * to collected chunks to looting.
 */
#include "garage/cars/vehicle_info.h"

#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "garage/cars/voxel_model_divider_data.h"
#include "progression/live/features.h"
#include "progression/live/special_event_module.h"
#include "store/store_service_interface.h"

#include <algorithm>

namespace holdvane {

using namespace Velmoran;

void CarUpgradeValues::Describe(engine::TypeBuilder<CarUpgradeValues>& type) {
    type.Field("statIncrease", &CarUpgradeValues::statIncrease);
    type.Field("SoftCurrencyPrice", &CarUpgradeValues::SoftCurrencyPrice);
    type.Field("HardCurrencyPrice", &CarUpgradeValues::HardCurrencyPrice);
    type.Field("UpgradeCurrencyPrice", &CarUpgradeValues::UpgradeCurrencyPrice);
}

void VehicleInfo::Describe(engine::TypeBuilder<VehicleInfo>& type) {
    using V = VehicleInfo;
    type.Field("id", &V::id);
    type.Field("vehicleStoreItemKey", &V::vehicleStoreItemKey);
    type.Field("DisplayName", &V::DisplayName);
    type.Field("unlockOrder", &V::unlockOrder);
    type.Field("visibleInGarage", &V::visibleInGarage);
    type.Field("eventAvailability", &V::eventAvailability);
    type.Field("vehicleType", &V::vehicleType);
    type.Field("division", &V::division);
    type.Field("divisionRange", &V::divisionRange);
    type.Field("missingChunksPrice", &V::missingChunksPrice);
    type.Field("missingChunksPriceHard", &V::missingChunksPriceHard);
    type.Field("modSlots", &V::modSlots);
    type.Field("healthBaseValue", &V::healthBaseValue);
    type.Field("performanceBaseValue", &V::performanceBaseValue);
    type.Field("armorBaseValue", &V::armorBaseValue);
    type.Field("damageBaseValue", &V::damageBaseValue);
    type.Field("nitroBaseValue", &V::nitroBaseValue);
    type.Field("healthUpgrades", &V::healthUpgrades);
    type.Field("performanceUpgrades", &V::performanceUpgrades);
    type.Field("armorUpgrades", &V::armorUpgrades);
    type.Field("damageUpgrades", &V::damageUpgrades);
    type.Field("nitroUpgrades", &V::nitroUpgrades);
}

std::optional<std::string> VehicleInfo::DisplayNameKey() const {
    const StoreItem* item = Core::Store ? Core::Store->GetStoreItem(vehicleStoreItemKey) : nullptr;
    if (!item)
        return std::nullopt;
    return item->nameLocaleKey;
}

bool VehicleInfo::IsOwned() const {
    if (!Core::Store)
        return false;
    // A car whose key the store does not define needs no purchase. With no store service at all
    // the answer is the opposite, false.
    return !Core::Store->IsItemDefined(vehicleStoreItemKey) || Core::Store->IsItemPurchased(vehicleStoreItemKey);
}

bool VehicleInfo::IsPurchasable() const {
    // In the demo, order 9 still passes and 10 is the first one refused; outside the demo the
    // order plays no part.
    return !Features::State(Features::DemoID) || unlockOrder < 10;
}

bool VehicleInfo::IsAvailable() const {
    // Ownership comes first, so an owned car is answered without loading the chunk data.
    if (IsOwned())
        return true;
    // Either the data or the car's entry in it may be null; both cases fall through to the looting
    // test instead of ending the search.
    const auto data = VoxelModelDividerData::Instance();
    if (const auto entry = data ? data->GetCar(id) : nullptr; entry && entry->AreAnyChunksObtained())
        return true;
    return IsLootable();
}

bool VehicleInfo::IsLootable() const {
    if (visibleInGarage)
        return true;
    // Without this exit, an empty event id from the module would equal the empty setting and make
    // the car lootable.
    if (eventAvailability.empty())
        return false;
    const SpecialEventModule* events = SpecialEventModule::Instance();
    return events && events->GetEventID() == eventAvailability;
}

std::vector<std::string> VehiclesInfoConfigNode::GetAllIDs() const {
    std::vector<std::string> ids;
    for (const VehicleInfo& info : items)
        ids.push_back(info.id);
    return ids;
}

const VehicleInfo* VehiclesInfoConfigNode::Find(const std::string& id) const {
    // Searches from the back: with the ids a, b, a it returns the third record. The pointer leads
    // into items and holds only until that vector is changed.
    const auto found = std::ranges::find(items.rbegin(), items.rend(), id, &VehicleInfo::id);
    return found == items.rend() ? nullptr : &*found;
}

void VehiclesInfoConfigNode::Describe(engine::TypeBuilder<VehiclesInfoConfigNode>& type) {
    type.Base<Config::ConfigNode>();
    type.Field("items", &VehiclesInfoConfigNode::items);
}

} // namespace holdvane
