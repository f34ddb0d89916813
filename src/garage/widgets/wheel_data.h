#pragma once

#include "engine/math/curve.h"
#include "garage/cars/vehicle_info.h"
#include "progression/items/item_resource_data.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class MeshRenderer;
class Transform;
} // namespace engine

namespace Velmoran {
class SmartBoolArray;
}

namespace holdvane {

/// One wheel model with its dimensions.
class WheelResourceData : public ItemResourceData {
public:
    float radius = 0.36f;   ///< m, outer radius of the tyre
    float rimRadius = 0.2f; ///< m
    float width = 0.26f;    ///< m
    /// m from the wheel's centre along the axle; the hub sits at minus this on the wheel's local x axis.
    float hubOffset = 1;
    float hubScale = 1; ///< uniform scale of the hub model on this wheel

    static void Describe(engine::TypeBuilder<WheelResourceData>& type);
};

/// One hub model.
class WheelHubResourceData : public ItemResourceData {
public:
    static void Describe(engine::TypeBuilder<WheelHubResourceData>& type);
};

/// A configuration of wheel models.
class WheelDataConfig : public ItemDataConfig<WheelResourceData> {
public:
    static void Describe(engine::TypeBuilder<WheelDataConfig>& type);
};

/// A configuration of hub models.
class WheelHubDataConfig : public ItemDataConfig<WheelHubResourceData> {
public:
    static void Describe(engine::TypeBuilder<WheelHubDataConfig>& type);
};

/// One wheel kind: its handling, its model and the stages of its three upgradable stats. Its id is its own, not
/// the model's; the visuals are the model's, or none without one.
class WheelData : public ItemData {
public:
    std::string GetID() const override { return ID; }
    std::shared_ptr<engine::Mesh> GetMesh() override { return modelData ? modelData->GetMesh() : nullptr; }
    std::shared_ptr<engine::Sprite> GetSprite() override { return modelData ? modelData->GetSprite() : nullptr; }
    std::shared_ptr<engine::Material> GetMaterial() override { return modelData ? modelData->GetMaterial() : nullptr; }

    std::string ID;
    std::int32_t unlockOrder = 0;
    /// Linked at start from `MeshID` to the first model of that id in the wheel configurations.
    std::shared_ptr<WheelResourceData> modelData;
    std::string MeshID;
    float sidewaysGripFactor = 1; ///< front tyres
    float forwardGripFactor = 1;
    float rearSidewaysGripFactor = 1;
    float rearForwardGripFactor = 1;
    float mass = 100;              ///< kg, one wheel
    float suspensionTravel = 0.3f; ///< m
    float gripBaseValue = 0.1f;    ///< shown before upgrades, 0..1
    float healBaseValue = 0.1f;
    float jumpBaseValue = 0.1f;
    std::vector<CarUpgradeValues> gripUpgrades;
    std::vector<CarUpgradeValues> healUpgrades;
    std::vector<CarUpgradeValues> jumpUpgrades;

    static void Describe(engine::TypeBuilder<WheelData>& type);
};

/// One hub: everything it shows is its model's, its id too.
class WheelHubData : public ItemData {
public:
    std::string GetID() const override { return resourceData ? resourceData->ID : std::string(); }
    std::shared_ptr<engine::Mesh> GetMesh() override { return resourceData ? resourceData->GetMesh() : nullptr; }
    std::shared_ptr<engine::Sprite> GetSprite() override { return resourceData ? resourceData->GetSprite() : nullptr; }
    std::shared_ptr<engine::Material> GetMaterial() override {
        return resourceData ? resourceData->GetMaterial() : nullptr;
    }

    std::shared_ptr<WheelHubResourceData> resourceData;

    static void Describe(engine::TypeBuilder<WheelHubData>& type);
};

/// The baked catalogue of wheel models, "BakedData/Wheels/WheelData".
class WheelTypesData : public engine::Asset {
public:
    static constexpr std::string_view defaultPath = "Assets/Resources/BakedData/Wheels/";
    static constexpr std::string_view defaultName = "WheelData";

    /// Loaded on first use; null while the asset is missing, and tried again at the next call.
    static std::shared_ptr<WheelTypesData> Instance();

    /// In list order, repeats kept.
    std::vector<std::string> GetAllWheelIDs() const;
    bool DoesWheelModelExist(const std::string& id) const;
    /// The first model of that id; null after logging.
    std::shared_ptr<WheelResourceData> GetWheelModelData(const std::string& ID) const;

    // Only the model list is read; the material, the distribution shape and the flags travel with the asset.
    std::shared_ptr<engine::Material> WheelsMaterial;
    engine::Curve RandomDistribution;
    std::vector<std::shared_ptr<WheelResourceData>> wheelModelData;
    /// One flag per wheel model; bound to saved data by whoever needs it, unbound in the asset.
    std::shared_ptr<Velmoran::SmartBoolArray> wheelsObtained;

    static void Describe(engine::TypeBuilder<WheelTypesData>& type);
};

/// The baked catalogue of hubs, "BakedData/WheelHubs/WheelHubsData".
class WheelHubsData : public engine::Asset {
public:
    static constexpr std::string_view defaultPath = "Assets/Resources/BakedData/WheelHubs/";
    static constexpr std::string_view defaultName = "WheelHubsData";

    static std::shared_ptr<WheelHubsData> Instance();

    /// The hubs' model ids in list order.
    std::vector<std::string> GetAllWheelIDs() const;
    /// The first hub whose model has that id; null after logging.
    std::shared_ptr<WheelHubData> GetWheelModelData(const std::string& ID) const;

    // Only the hub list is read; the material and the flags travel with the asset.
    std::shared_ptr<engine::Material> WheelHubsMaterial;
    std::vector<std::shared_ptr<WheelHubData>> hubConfigs;
    /// One flag per hub; bound to saved data by whoever needs it, unbound in the asset.
    std::shared_ptr<Velmoran::SmartBoolArray> wheelsObtained;

    static void Describe(engine::TypeBuilder<WheelHubsData>& type);
};

/// Hangs a hub model under `holder`, the tyre of a wheel, at minus `offset` on its local x axis, unturned, at a
/// uniform `scale`, and names it after the hub: as the garage's cars and the match's wear it.
engine::MeshRenderer& HangHub(ItemData& hub, engine::Transform& holder, float offset, float scale);

} // namespace holdvane
