#pragma once

#include "engine/math/vector.h"
#include "framework/config/config_node.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace holdvane {

/// One bought stage of a car stat: what it adds and its price in each way to pay.
struct CarUpgradeValues {
    float statIncrease = 0.1f;
    std::int32_t SoftCurrencyPrice = 1000; ///< "Coins"
    std::int32_t HardCurrencyPrice = 1;    ///< "Stars"
    std::int32_t UpgradeCurrencyPrice = 1; ///< the stat's upgrade currency

    static void Describe(engine::TypeBuilder<CarUpgradeValues>& type);
};

/// The configuration of one car: its ids, store item, chunk prices, modifier slots, base stats and the stages of
/// each stat in buying order. Stat values are fractions of 0..1.
struct VehicleInfo {
    enum class VehicleType { Car = 0, CarAndTriler = 1, Bus = 2 };

    std::string id;
    /// "vehicle" and two digits; the car is owned once the store holds it as purchased.
    std::string vehicleStoreItemKey;
    /// Plain, not localized.
    std::string DisplayName;
    std::int32_t unlockOrder = 0;
    /// Shown in the garage and lootable without an event.
    bool visibleInGarage = false;
    /// The special event during which it can be won.
    std::string eventAvailability;
    VehicleType vehicleType = VehicleType::Car;
    glm::vec3 division{3, 3, 5};
    float divisionRange = 8;
    std::int32_t missingChunksPrice = 500;   ///< coins per missing chunk
    std::int32_t missingChunksPriceHard = 5; ///< stars per missing chunk
    std::int32_t modSlots = 1;
    float healthBaseValue = 0.2f;
    float performanceBaseValue = 0.3f;
    float armorBaseValue = 0.25f;
    float damageBaseValue = 0.25f;
    float nitroBaseValue = 0.25f;
    std::vector<CarUpgradeValues> healthUpgrades;
    std::vector<CarUpgradeValues> performanceUpgrades;
    std::vector<CarUpgradeValues> armorUpgrades;
    std::vector<CarUpgradeValues> damageUpgrades;
    std::vector<CarUpgradeValues> nitroUpgrades;

    const std::string& ID() const { return id; }
    /// The localization key of the store item's name; none when the store has no such item.
    std::optional<std::string> DisplayNameKey() const;
    /// Owned; else with a collected chunk; else lootable.
    bool IsAvailable() const;
    /// May be bought: any car, but in the demo only the first ten of the unlock order.
    bool IsPurchasable() const;
    /// Visible in the garage, or its event is the one running.
    bool IsLootable() const;
    /// The store does not define its item, or holds it as purchased.
    bool IsOwned() const;

    static void Describe(engine::TypeBuilder<VehicleInfo>& type);
};

/// Every car of the game, in the garage's order; the first is the default car.
class VehiclesInfoConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_vehiclesInfo";
    /// The file the node is kept in when it is authored on its own.
    static constexpr std::string_view DefaultFileName = "VehiclesInfoConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    std::vector<VehicleInfo> items;

    std::vector<std::string> GetAllIDs() const;
    /// Null for an id it does not hold; of a repeated id, the later record.
    const VehicleInfo* Find(const std::string& id) const;

    static void Describe(engine::TypeBuilder<VehiclesInfoConfigNode>& type);
};

} // namespace holdvane
