#pragma once

#include "engine/core/ref.h"
#include "engine/resources/asset.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Material;
class SceneObject;
} // namespace engine

namespace Velmoran {
class SmartBoolArray;
}

namespace holdvane {

struct VehicleInfo;

/// One car that can be collected piece by piece: how many chunks its model is cut into, which of them the player
/// holds and what the missing ones cost. The flags are attached by the car chunk handler for cars not owned when it
/// starts; a car without flags counts as having no missing chunk.
class VoxelModelDividerDataEntry {
public:
    /// The configured car of `ID`; null when the registry has none.
    const VehicleInfo* Info() const;

    /// 0 without flags, and 0 once the car is owned.
    int MissingChunksCount() const;
    /// False without flags.
    bool AreAnyChunksObtained() const;
    /// Sets and saves the flag; the last missing one unlocks the car in the store. A bad index is logged and ignored.
    void ChunkObtained(int index);
    /// Sets every flag, after taking the car's chunks out of what crates may still award.
    void ObtainAll(bool unlockInStore);
    /// Unlocks the car's store item when the store defines it and it is not purchased yet; the car is then owned.
    void UnlockInStore();

    /// Price per missing chunk times the missing chunks; 0 without a configured car.
    int GetSoftCurrencyPrice() const;
    int GetHardCurrencyPrice() const;
    /// What the garage sorts the cars not owned by: the missing chunks at the coin price, or at 35 when that is 0.
    int GetSortingValue() const;
    /// Grouped thousands, no decimals.
    std::string GetSoftCurrencyDisplayPrice() const;
    std::string GetHardCurrencyDisplayPrice() const;

    /// The divided model of the car, made from its template on first use; none without `force` while no chunk is
    /// obtained, or when the car has no template.
    engine::Ref<engine::SceneObject> GetInstance(bool force);
    /// Destroys the model; the next `GetInstance` makes a new one.
    void ClearInstance();

    std::string ID;
    std::int32_t chunksCount = 0;
    /// Attached at run time; never part of the asset.
    std::shared_ptr<Velmoran::SmartBoolArray> obtainedChunks;
    engine::Ref<engine::SceneObject> carObject;

    static void Describe(engine::TypeBuilder<VoxelModelDividerDataEntry>& type);
};

/// The cars that can be collected in chunks, shipped as the asset "Prefabs/DividedCars/CarsData".
class VoxelModelDividerData : public engine::Asset {
public:
    static constexpr std::string_view defaultPath = "Assets/Resources/Prefabs/DividedCars/";
    static constexpr std::string_view defaultName = "CarsData";
    /// Where the divided model templates lie, each named by its car id.
    static constexpr std::string_view templatesFolder = "/Resources/Prefabs/DividedCars/";

    /// The asset, loaded on first use; null when it is missing. Once the store and the player's data are up, it
    /// also makes sure that the car chunk handler has attached the chunk flags.
    static std::shared_ptr<VoxelModelDividerData> Instance();

    /// The first entry of that car, or null.
    std::shared_ptr<VoxelModelDividerDataEntry> GetCar(std::string_view ID) const;
    /// 0 when absent.
    int GetCarIndex(std::string_view ID) const;
    /// Replaces every entry of the same car with this one, or appends it.
    void UpdateCar(const std::shared_ptr<VoxelModelDividerDataEntry>& entry);

    std::shared_ptr<engine::Material> defaultGarageMaterial;
    std::vector<std::shared_ptr<VoxelModelDividerDataEntry>> carsData;

    static void Describe(engine::TypeBuilder<VoxelModelDividerData>& type);
};

} // namespace holdvane
