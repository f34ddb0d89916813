#pragma once

#include "engine/core/event.h"
#include "garage/cars/car_gameplay_setup.h"
#include "garage/cars/vehicle_info.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Velmoran {
template <class T>
class SmartProperty;
}

namespace holdvane {

class RandomizedItemData;
class ModifiablePropertyInstance;
class VoxelModelDividerDataEntry;

enum class CarUpgradeType { Health = 0, Performance = 1, Armor = 2, Damage = 3, Nitro = 4 };
enum class UpgradeAquiringCurrencies { Soft = 0, Hard = 1, Upgrade = 2, RV = 3 };

/// What `stage` costs in `currency` and whether the player can pay it now; `statCurrencyID` is the stat's own upgrade
/// currency. The price and the currency it is paid in go to `price` and `currencyID`; a rewarded video costs 1 and is
/// offered unless every video is free anyway.
bool CanBuyStage(const CarUpgradeValues& stage, UpgradeAquiringCurrencies currency, std::string_view statCurrencyID,
                 std::string& currencyID, std::int64_t& price);
enum class UpgradeValueStage { Current = 0, Next = 1, Max = 2 };

/// One car's stored state: its bought stat stages, the wheel and hub items it wears (and those previewed on it in
/// the garage), its modifier-slot item and its new mark. Stage counts never exceed the length of the stat's
/// upgrade list.
class CarSettingsState : public engine::Tracked {
public:
    explicit CarSettingsState(const VehicleInfo& info);

    const std::string& ID() const { return id; }
    const VehicleInfo& Info() const { return info; }

    /// The player's items of the worn wheels and hubs; none when the player holds no such item.
    std::shared_ptr<RandomizedItemData> GetWheelItem() const;
    std::shared_ptr<RandomizedItemData> GetWheelHubItem() const;
    /// The car's modifier slots, an item of the player's inventory; looked up again when the inventory was
    /// rebuilt from other data.
    std::shared_ptr<RandomizedItemData> GetCarModsItem() const;
    /// The modifiers of the slot item, then of the worn wheels, then of the worn hubs, each in slot order.
    std::vector<ModifiablePropertyInstance> GetAllAppliedMods() const;
    /// Unique ids of the worn and of the previewed items.
    std::string GetWheelsID() const;
    std::string GetWheelHubsID() const;
    const std::string& GetPreviewWheelsID() const { return previewWheels; }
    const std::string& GetPreviewWheelHubsID() const { return previewWheelHubs; }
    void SetPreviewWheels(const std::string& id);
    void SetPreviewWheelHubs(const std::string& id);
    /// Wears the item (stored), previews it and hands it to this car.
    void SetWheels(const std::string& id);
    void SetWheelHubs(const std::string& id);
    /// Wears the worn item again when another one is previewed.
    void ResetWheelsToSelected();
    void ResetWheelHubsToSelected();
    /// The car wears no hub (stored); nobody is told.
    void ClearWheelHubs();
    /// Tell the car's own listeners that its wheels or hubs changed.
    void OnWheelsChanged() { WheelsChanged.Raise(); }
    void OnWheelHubsChanged() { WheelHubsChanged.Raise(); }

    /// The car's chunk entry; null for a car that cannot be collected in chunks.
    std::shared_ptr<VoxelModelDividerDataEntry> VoxelModel() const;
    /// What the missing chunks cost; 0 without a chunk entry. The soft price is kept in `CachedSoftCurrencyPrice`.
    int SoftCurrencyPrice();
    int HardCurrencyPrice() const;
    /// The price is at least 1 and the player holds it.
    bool CanAffordForSoftCurrency();
    bool CanAffordForHardCurrency() const;
    int CachedSoftCurrencyPrice = 0;

    /// The stored mark, and the car is owned.
    bool IsNew() const;
    void SetIsNew(bool value);

    /// Bought stages; 0 for an undefined kind.
    int Stage(CarUpgradeType type) const;
    bool IsStatMaxLevel(CarUpgradeType type) const;
    /// Whether the next stage can be paid that way, with the currency and price it would take.
    bool IsStatUpgradable(CarUpgradeType type, UpgradeAquiringCurrencies currency, std::string& currencyID,
                          std::int64_t& price) const;
    /// By video, coins, stars or parts, whichever first.
    bool IsStatUpgradable(CarUpgradeType type) const;
    /// Pays and buys the next stage; `callback` gets the outcome.
    void TryUpgrade(CarUpgradeType type, UpgradeAquiringCurrencies currency, std::function<void(bool)> callback);
    /// Base value plus the bought (or next, or all) stages, clamped to 0..1.
    float GetStatDisplayUpgradeValue(CarUpgradeType type, UpgradeValueStage stage) const;

    /// `baseValue` less the increases of the stages not bought.
    static float GetUpgradeModifierValue(std::span<const CarUpgradeValues> upgrades, float baseValue, int upgradeStage);
    /// `baseValue` plus the increases of the bought stages.
    static float GetUpgradeModifierValue2(std::span<const CarUpgradeValues> upgrades, float baseValue,
                                          int upgradeStage);
    int GetModifiedHealthValue(int hp) const { return GetModifiedHealthValue(hp, Stage(CarUpgradeType::Health)); }
    int GetModifiedHealthValue(int hp, int upgradeStage) const;
    float GetPerformanceModifierValue() const {
        return GetPerformanceModifierValue(Stage(CarUpgradeType::Performance));
    }
    float GetPerformanceModifierValue(int upgradeStage) const;
    /// Compound growth: each bought stage multiplies the running value by 1 + its increase.
    float GetNitroModifierValue(int upgradeStage) const;

    /// The record of this car for a match: its id, stage counts, worn wheels and hubs and their modifiers.
    CarGameplaySetup GetCarGameplaySetup() const;
    /// The record of a bot driving this car at the match's gameplay tier: every stage and the wheel tier at the
    /// tier, at most 3, the hubs that the player's car wears, and no wheels (the bot's own are filled in later)
    /// and no modifiers.
    CarGameplaySetup GetAICarGameplaySetup(int gameplayTier) const;

    engine::Event<> WheelHubsChanged;
    engine::Event<> WheelsChanged;
    engine::Event<> HealthUpgraded;
    engine::Event<> PerformanceUpgraded;
    engine::Event<> ArmorUpgraded;
    engine::Event<> DamageUpgraded;
    engine::Event<> NitroUpgraded;

private:
    using StageProperty = Velmoran::SmartProperty<std::int32_t>;

    /// Null for an undefined kind.
    const std::vector<CarUpgradeValues>* Upgrades(CarUpgradeType type) const;
    float BaseValue(CarUpgradeType type) const;
    std::shared_ptr<StageProperty> StageOf(CarUpgradeType type) const;
    engine::Event<>* UpgradedEvent(CarUpgradeType type);

    void SetupCarMods();
    bool IsGarageCar() const;

    std::string id;
    VehicleInfo info;
    std::shared_ptr<Velmoran::SmartProperty<std::string>> selectedWheels, selectedWheelHubs;
    std::string previewWheels, previewWheelHubs;
    std::string carModsID;
    mutable std::shared_ptr<RandomizedItemData> carMods;
    std::shared_ptr<StageProperty> healthStage, performanceStage, armorStage, damageStage, nitroStage;
    std::shared_ptr<Velmoran::SmartProperty<bool>> isNew;
};

} // namespace holdvane
