#include "progression/loot/loot_crate_item_car_chunk.h"

#include "app/persistence/sprite_handler.h"
#include "engine/canvas/sprite.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/smart_bool_array.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/voxel_model_divider_data.h"
#include "garage/scene/garage_vehicle.h"
#include "garage/scene/garage_vehicles_list.h"
#include "garage/widgets/voxel_model_divider_controller.h"
#include "progression/loot/loot_crate_card_3d.h"

namespace holdvane {

namespace {

std::shared_ptr<VoxelModelDividerDataEntry> Entry(const std::string& carID) {
    const auto data = VoxelModelDividerData::Instance();
    return data ? data->GetCar(carID) : nullptr;
}

} // namespace

bool LootCrateItemCarChunk::IsAvailable(int) {
    if (UseRandomCars())
        return CarChunkHandler::AreChunksAvailable();
    for (const std::string& id : specificCars) {
        const auto entry = Entry(id);
        const VehicleInfo* info = entry ? entry->Info() : nullptr;
        if (info && entry->MissingChunksCount() > 0)
            return info->IsLootable();
    }
    return false;
}

void LootCrateItemCarChunk::CalculateReward(int, int) {
    if (selectedChunk)
        return;
    CarChunkHandler& handler = CarChunkHandler::Instance();
    if (UseRandomCars()) {
        if (!curve && distribution)
            curve = distribution->GetAnimationCurve();
        selectedChunk = handler.GetRandomChunk(curve ? &*curve : nullptr);
    } else {
        for (const std::string& id : specificCars)
            if ((selectedChunk = handler.GetChunk(id)))
                break;
    }
    RewardCalculated = true;
    // The garage's divided model must not show the piece before the crate has presented it.
    if (VoxelModelChunk* chunk = ChunkRecord(true)) {
        chunk->hide = true;
        if (chunk->gameObject)
            chunk->gameObject->SetActive(false);
    }
}

VoxelModelChunk* LootCrateItemCarChunk::ChunkRecord(bool makeModel) const {
    if (!selectedChunk)
        return nullptr;
    const auto entry = Entry(selectedChunk->carID);
    const engine::Ref<engine::SceneObject> model = entry ? entry->GetInstance(makeModel) : nullptr;
    const engine::Ref<VoxelModelDividerController> controller =
        model ? model->GetComponent<VoxelModelDividerController>() : nullptr;
    if (!controller || selectedChunk->index < 0 || selectedChunk->index >= static_cast<int>(controller->objects.size()))
        return nullptr;
    return &controller->objects[static_cast<std::size_t>(selectedChunk->index)];
}

void LootCrateItemCarChunk::ReleaseChunk() const {
    if (VoxelModelChunk* chunk = ChunkRecord(false))
        chunk->hide = false;
}

void LootCrateItemCarChunk::ClearVisual() {
    LootCrateItem::ClearVisual();
    ReleaseChunk();
}

engine::Routine LootCrateItemCarChunk::PlayHide(std::shared_ptr<LootCrateController> controller,
                                                LootCrateDisplayPoints points, engine::Ref<engine::SceneObject> card) {
    engine::Routine leave = LootCrateItem::PlayHide(std::move(controller), std::move(points), std::move(card));
    while (leave.Step())
        co_yield 0.f;
    // Presented: the garage shows the piece with the others the player holds.
    ReleaseChunk();
}

void LootCrateItemCarChunk::GrantReward() {
    if (RewardGranted)
        return;
    RewardGranted = true;
    CalculateReward(0, 1);
    if (!selectedChunk)
        return;
    // The crate shows the chunk on the car's display, which must keep its divided model meanwhile.
    if (const engine::Ref<GarageVehicle> display = GarageVehiclesList::GetGarageVehicle(selectedChunk->carID))
        display->DisableInstanceAutoClear();
    if (const auto entry = Entry(selectedChunk->carID))
        entry->ChunkObtained(selectedChunk->index);
}

int LootCrateItemCarChunk::GetTypeSortingPriority() const {
    constexpr int unsorted = 99999;
    if (!selectedChunk)
        return unsorted;
    const auto entry = Entry(selectedChunk->carID);
    const VehicleInfo* info = entry ? entry->Info() : nullptr;
    return info ? selectedChunk->index + 100 * info->unlockOrder : unsorted;
}

std::string LootCrateItemCarChunk::DisplayReward() const {
    const auto entry = selectedChunk ? Entry(selectedChunk->carID) : nullptr;
    if (!entry)
        return {};
    // The card on show is the one this car's chunks share; a roll that is never shown has none and changes nothing.
    const engine::Ref<LootCrateCard3D> card = LootCrateCard3D::Latest();
    if (entry->MissingChunksCount() == 0) {
        if (card)
            card->CarUnlockedContent();
        return {};
    }
    const int collected = entry->chunksCount - entry->MissingChunksCount();
    if (card) {
        card->SetProgress(entry->chunksCount > 0 ? static_cast<float>(collected) / entry->chunksCount : 0.f);
        card->CarLockedContent();
    }
    return std::to_string(collected);
}

std::shared_ptr<engine::Sprite> LootCrateItemCarChunk::GetVisual2DInstance() const {
    return selectedChunk ? SpriteHandler::GetSprite(selectedChunk->carID) : nullptr;
}

void LootCrateItemCarChunk::ResetTransient() {
    LootCrateItem::ResetTransient();
    ReleaseChunk();
    selectedChunk.reset();
    curve.reset();
}

void LootCrateItemCarChunk::Describe(engine::TypeBuilder<LootCrateItemCarChunk>& type) {
    type.Base<LootCrateItem>();
    type.Field("distribution", &LootCrateItemCarChunk::distribution);
    type.Field("specificCars", &LootCrateItemCarChunk::specificCars);
}

} // namespace holdvane
