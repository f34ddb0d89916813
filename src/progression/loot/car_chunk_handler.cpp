/*
 * Works out at start which chunks of unowned cars crates can still award, and hands them out one
 * at a time. Init scans the configured cars in unlock order, binds stored flags to their divided
 * entries and fills two static lists, one of chunks and one of cars. Both drawing methods pick a
 * place in the chunk list and leave the rest to Take, which prepares the model, reports the reward
 * and removes the chunk. A store purchase strikes the car from both lists, and Reset drops
 * everything so that the next use scans again.
 */
#include "progression/loot/car_chunk_handler.h"

#include "data/service/data_service_interface.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/math/curve.h"
#include "engine/math/scalar.h"
#include "foundation/util/smart_bool_array.h"
#include "framework/core/core.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/vehicles_info.h"
#include "garage/cars/voxel_model_divider_data.h"
#include "services/analytics/exponea_wrapper.h"
#include "store/store_service_interface.h"

#include <algorithm>

namespace holdvane {

using namespace Velmoran;

namespace {

// The container for the chunk flags: the cloud one if the data service names one, otherwise the
// default.
std::string CloudContainer() {
    if (!Core::Data)
        return {};
    const std::string cloud = Core::Data->DefaultCloudContainerKey();
    return cloud.empty() ? Core::Data->DefaultContainerKey() : cloud;
}

} // namespace

CarChunkHandler& CarChunkHandler::Instance() {
    if (!instance) {
        // The flags are bound to the data of this run of the framework, and the lists to the divided cars that the
        // engine loaded: services forgotten with the engine that closes (`Core::Reset`) take them along too.
        Core::WillDeinitialize.RemoveAll(&lifetime);
        // Removed first and then added, so a handler made again after a reset does not leave two
        // callbacks behind.
        Core::WillDeinitialize.Add(&lifetime, [] { Reset(); });
        // A local static is initialised once, so Reset is hooked to the engine's closing a single
        // time however often the handler is remade.
        static const bool followsClosing = (engine::Engine::Closing.AddStatic(&Reset), true);
        (void)followsClosing;
        // Kept before it starts: starting asks for the car asset, which asks for the handler again.
        instance.reset(new CarChunkHandler());
        instance->Init();
    }
    return *instance;
}

// The lists are static and outlive the instance, so they are cleared separately. The store is told
// first, while the pointer it knows the handler by is still valid.
void CarChunkHandler::Reset() {
    if (instance && Core::Store)
        Core::Store->ItemPurchaseSuccess.RemoveAll(instance.get());
    instance.reset();
    obtainableChunks.clear();
    obtainableCars.clear();
}

void CarChunkHandler::Init() {
    data = VoxelModelDividerData::Instance();
    obtainableChunks.clear();
    obtainableCars.clear();
    // Flags from an earlier scan are dropped on every entry, because the loop below skips owned
    // cars and would leave theirs attached.
    if (data)
        for (const auto& entry : data->carsData)
            if (entry)
                entry->obtainedChunks.reset();
    const VehiclesInfoConfigNode* config = VehiclesInfo::Config();
    std::vector<const VehicleInfo*> cars;
    if (config)
        for (const VehicleInfo& car : config->items)
            cars.push_back(&car);
    // Stable, so cars with the same unlock order keep their order in the configuration.
    std::ranges::stable_sort(cars, {}, &VehicleInfo::unlockOrder);
    for (const VehicleInfo* car : cars) {
        const std::string& item = car->vehicleStoreItemKey;
        if (!Core::Store || !Core::Store->IsItemDefined(item) || Core::Store->IsItemPurchased(item))
            continue;
        const auto entry = data ? data->GetCar(car->id) : nullptr;
        if (!entry)
            continue;
        if (entry->chunksCount < 1) {
            engine::LogError("The divided car {} has {} chunks; it cannot be collected", entry->ID, entry->chunksCount);
            continue;
        }
        // Attached before the lootable check: a car that crates cannot award still needs its
        // flags, it only stays out of both lists.
        entry->obtainedChunks =
            std::make_shared<SmartBoolArray>(entry->chunksCount, "chunks_" + entry->ID, CloudContainer());
        if (!car->IsLootable())
            continue;
        // Only unset flags are listed, by rising number: with 5 chunks of which 0 and 3 are set,
        // this adds 1, 2 and 4.
        for (int i = 0; i < entry->obtainedChunks->Count(); ++i)
            if (!entry->obtainedChunks->GetValue(i))
                obtainableChunks.push_back({car->id, i});
        // Added even when all its chunks are collected, since the list follows ownership and not
        // progress.
        obtainableCars.push_back(car->id);
    }
    if (!obtainableCars.empty() && Core::Store) {
        Core::Store->ItemPurchaseSuccess.Add(this, &CarChunkHandler::Store_ItemPurchaseSuccess);
        subscribed = true;
    }
    engine::LogError("Obtainable Chunks Cnt: {}", obtainableChunks.size());
}

// The index must lie within the list; both callers make sure of that. The chunk is copied because
// the erase below destroys the element. Its stored flag is not set here, so drawing alone does not
// count as obtaining.
std::optional<ObtainableChunkInfo> CarChunkHandler::Take(std::size_t index) {
    ObtainableChunkInfo chunk = obtainableChunks[index];
    // The model is made now, so that the crate can show the chunk; a car without a template still awards it.
    if (const auto entry = data ? data->GetCar(chunk.carID) : nullptr)
        entry->GetInstance(true);
    {
        using ExponeaImplementation::ExponeaWrapper;
        ExponeaWrapper::SetRewardType(ExponeaImplementation::RewardTypes::CarPart);
        ExponeaWrapper::SetRewardName("CarPart_" + chunk.carID);
        ExponeaWrapper::SetRewardAmount(1);
        ExponeaWrapper::ReportReward();
    }
    obtainableChunks.erase(obtainableChunks.begin() + static_cast<std::ptrdiff_t>(index));
    return chunk;
}

std::optional<ObtainableChunkInfo> CarChunkHandler::GetRandomChunk(const engine::Curve* curve) {
    if (obtainableChunks.empty())
        return std::nullopt;
    // Uniform in [0, 1): 24 random bits.
    const float uniform = static_cast<float>(random.NextBits() >> 8) / static_cast<float>(1 << 24);
    const float r = curve ? curve->Evaluate(uniform) : uniform;
    const int count = static_cast<int>(obtainableChunks.size());
    // A curve may reach 1 or leave the range, hence the clamp: with 8 chunks, 0.5 picks place 4,
    // while 1.0 would give 8 and is held at 7.
    const int index = std::clamp(engine::ToInt(static_cast<double>(r) * count), 0, count - 1);
    return Take(static_cast<std::size_t>(index));
}

std::optional<ObtainableChunkInfo> CarChunkHandler::GetChunk(const std::string& carId) {
    const auto entry = data ? data->GetCar(carId) : nullptr;
    const VehicleInfo* info = entry ? entry->Info() : nullptr;
    if (!info || entry->MissingChunksCount() == 0 || !info->IsLootable())
        return std::nullopt;
    // The first match is the car's lowest number left, as the scan lists chunks in rising order
    // and removals keep it.
    const auto found = std::ranges::find(obtainableChunks, carId, &ObtainableChunkInfo::carID);
    if (found == obtainableChunks.end())
        return std::nullopt;
    return Take(static_cast<std::size_t>(found - obtainableChunks.begin()));
}

void CarChunkHandler::RemoveCarFromObtainable(const std::string& carId) {
    std::erase_if(obtainableChunks, [&](const ObtainableChunkInfo& chunk) { return chunk.carID == carId; });
}

void CarChunkHandler::Store_ItemPurchaseSuccess(const std::string& itemID) {
    const VehiclesInfoConfigNode* config = VehiclesInfo::Config();
    if (!config)
        return;
    for (auto car = obtainableCars.begin(); car != obtainableCars.end(); ++car) {
        const VehicleInfo* info = config->Find(*car);
        if (!info || info->vehicleStoreItemKey != itemID)
            continue;
        // Before the erase, because the id passed here is the very string that the erase destroys.
        // The erase also invalidates the iterator, so the loop must end right after it.
        RemoveCarFromObtainable(*car);
        obtainableCars.erase(car);
        break;
    }
    // With no car left to lose, later purchases have nothing to change here.
    if (obtainableCars.empty() && subscribed && Core::Store) {
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
        subscribed = false;
    }
}

} // namespace holdvane
