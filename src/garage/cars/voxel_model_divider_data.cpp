/*
 * Tracks which chunks of each car have been obtained, prices the missing ones, and unlocks the car
 * in the store when the last one arrives. An entry joins its own chunk flags with the car's
 * configured record, found by ID, and with the store item which that record names. Counts and
 * prices are worked out at each call, so they follow the flags and ownership without any refresh.
 * Entries also create and keep the car's scene object on demand.
 */
#include "garage/cars/voxel_model_divider_data.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/material.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/smart_bool_array.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/vehicles_info.h"
#include "progression/loot/car_chunk_handler.h"
#include "store/store_service_interface.h"
#include "voxel/objects/palette/asset_util.h"

#include <algorithm>

namespace holdvane {

using namespace Velmoran;

namespace {
/// What a missing chunk weighs in the garage's order when the car has no coin price.
constexpr int sortingPriceOfFreeChunk = 35;
} // namespace

// Looked up anew at each call, and null both before the cars are configured and for an ID they do
// not hold; callers here then give a price of 0 or skip the unlock.
const VehicleInfo* VoxelModelDividerDataEntry::Info() const {
    const VehiclesInfoConfigNode* cars = VehiclesInfo::Config();
    return cars ? cars->Find(ID) : nullptr;
}

int VoxelModelDividerDataEntry::MissingChunksCount() const {
    // A car bought outright keeps its flags as they were, yet nothing of it is missing.
    const VehicleInfo* info = Info();
    // Entries without flags also answer 0, so 0 alone does not prove that the car is complete.
    if (!obtainedChunks || (info && info->IsOwned()))
        return 0;
    int missing = 0;
    for (int i = 0; i < obtainedChunks->Count(); ++i)
        if (!obtainedChunks->GetValue(i))
            ++missing;
    return missing;
}

bool VoxelModelDividerDataEntry::AreAnyChunksObtained() const {
    return obtainedChunks && !obtainedChunks->AreAllFalse();
}

void VoxelModelDividerDataEntry::ChunkObtained(int index) {
    if (!obtainedChunks)
        return;
    obtainedChunks->SetValue(index, true);
    // The count test keeps a car with an empty flag array from being unlocked, should AreAllTrue
    // hold for an array with nothing in it.
    if (obtainedChunks->Count() > 0 && obtainedChunks->AreAllTrue())
        UnlockInStore();
}

// Sets the flags directly and not through ChunkObtained, so filling the last one does not unlock
// the store item; unlockInStore alone decides that. The car leaves the obtainable ones even when
// it has no flags.
void VoxelModelDividerDataEntry::ObtainAll(bool unlockInStore) {
    CarChunkHandler::RemoveCarFromObtainable(ID);
    if (obtainedChunks)
        for (int i = 0; i < obtainedChunks->Count(); ++i)
            if (!obtainedChunks->GetValue(i))
                obtainedChunks->SetValue(i, true);
    if (unlockInStore)
        UnlockInStore();
}

void VoxelModelDividerDataEntry::UnlockInStore() {
    const VehicleInfo* info = Info();
    if (!info || info->vehicleStoreItemKey.empty() || !Core::Store)
        return;
    const std::string& item = info->vehicleStoreItemKey;
    // Makes repeated calls harmless: setting a chunk again on a complete car comes back here, and
    // an item already purchased is skipped.
    if (Core::Store->IsItemDefined(item) && !Core::Store->IsItemPurchased(item))
        Core::Store->UnlockStoreItem(item);
}

int VoxelModelDividerDataEntry::GetSoftCurrencyPrice() const {
    const VehicleInfo* info = Info();
    // With 500 coins per chunk and 4 chunks missing the price is 2000; an owned car costs 0
    // because its count is 0.
    return info ? info->missingChunksPrice * MissingChunksCount() : 0;
}

int VoxelModelDividerDataEntry::GetHardCurrencyPrice() const {
    const VehicleInfo* info = Info();
    return info ? info->missingChunksPriceHard * MissingChunksCount() : 0;
}

int VoxelModelDividerDataEntry::GetSortingValue() const {
    const VehicleInfo* info = Info();
    if (!info)
        return 0;
    // A price of 0 would sort an incomplete car level with a complete one. With 4 chunks missing
    // such a car weighs 35 * 4 = 140, while one at 500 coins weighs 2000.
    const int price = info->missingChunksPrice == 0 ? sortingPriceOfFreeChunk : info->missingChunksPrice;
    return price * MissingChunksCount();
}

std::string VoxelModelDividerDataEntry::GetSoftCurrencyDisplayPrice() const {
    return Velmoran::TextUtils::NumberFormat(GetSoftCurrencyPrice());
}

std::string VoxelModelDividerDataEntry::GetHardCurrencyDisplayPrice() const {
    return Velmoran::TextUtils::NumberFormat(GetHardCurrencyPrice());
}

// Creates the object once and hands out the same one until ClearInstance. Without force, a car
// with no chunk obtained gives null, but an object that already exists is returned whatever the
// flags say. A template that fails to load is not remembered, so the next call tries again.
engine::Ref<engine::SceneObject> VoxelModelDividerDataEntry::GetInstance(bool force) {
    if (carObject)
        return carObject;
    if (!force && !AreAnyChunksObtained())
        return nullptr;
    const std::string folder = AssetUtil::GetResourceRelativePath(VoxelModelDividerData::templatesFolder, false, false);
    const engine::Ref<engine::SceneObject> original = engine::Resources::LoadTemplate(folder + ID);
    if (!original)
        return nullptr;
    carObject = &engine::Instantiate(*original);
    return carObject;
}

void VoxelModelDividerDataEntry::ClearInstance() {
    if (carObject)
        engine::Destroy(carObject);
    // Emptied so that the next GetInstance builds a new object and does not return the destroyed
    // one.
    carObject = nullptr;
}

// The chunk flags and the scene object are not described here; they belong to the running game,
// not to the authored entry.
void VoxelModelDividerDataEntry::Describe(engine::TypeBuilder<VoxelModelDividerDataEntry>& type) {
    type.Field("ID", &VoxelModelDividerDataEntry::ID);
    type.Field("chunksCount", &VoxelModelDividerDataEntry::chunksCount);
}

std::shared_ptr<VoxelModelDividerData> VoxelModelDividerData::Instance() {
    const std::string path =
        AssetUtil::GetResourceRelativePath(std::string(defaultPath) + std::string(defaultName), true, true);
    auto data = engine::Resources::Load<VoxelModelDividerData>(path);
    // The flags must be attached before anyone reads them, which takes the store and the player's data; the handler
    // asks for the asset again while it starts.
    if (Core::Store && Core::Data)
        CarChunkHandler::Instance();
    return data;
}

std::shared_ptr<VoxelModelDividerDataEntry> VoxelModelDividerData::GetCar(std::string_view ID) const {
    // Null entries are skipped and the first match wins, unlike VehiclesInfoConfigNode::Find,
    // where the last one does.
    for (const auto& entry : carsData)
        if (entry && entry->ID == ID)
            return entry;
    return nullptr;
}

int VoxelModelDividerData::GetCarIndex(std::string_view ID) const {
    for (std::size_t i = 0; i < carsData.size(); ++i)
        if (carsData[i] && carsData[i]->ID == ID)
            return static_cast<int>(i);
    // An unknown ID gives 0, the same as the first car; a caller that must tell them apart can ask
    // GetCar, which returns null.
    return 0;
}

void VoxelModelDividerData::UpdateCar(const std::shared_ptr<VoxelModelDividerDataEntry>& entry) {
    if (!entry)
        return;
    bool replaced = false;
    // Runs on after a match, so entries that repeat the ID all end up sharing the new object; an
    // ID not yet held is appended.
    for (auto& existing : carsData)
        if (existing && existing->ID == entry->ID) {
            existing = entry;
            replaced = true;
        }
    if (!replaced)
        carsData.push_back(entry);
}

void VoxelModelDividerData::Describe(engine::TypeBuilder<VoxelModelDividerData>& type) {
    type.Base<engine::Asset>();
    type.Field("defaultGarageMaterial", &VoxelModelDividerData::defaultGarageMaterial);
    type.Field("carsData", &VoxelModelDividerData::carsData);
}

} // namespace holdvane
