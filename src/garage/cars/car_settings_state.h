#pragma once

#include "engine/core/event.h"
#include "garage/cars/car_gameplay_setup.h"
#include "garage/cars/vehicle_info.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace Velmoran {
template <class T>
class SmartProperty;
}

namespace holdvane {

enum class CarUpgradeType { Health = 0, Performance = 1, Armor = 2, Damage = 3, Nitro = 4 };
enum class UpgradeAquiringCurrencies { Soft = 0, Hard = 1, Upgrade = 2, RV = 3 };
enum class UpgradeValueStage { Current = 0, Next = 1, Max = 2 };

/// One car's stored state: its bought stat stages and its new mark. Stage counts never exceed the length of the
/// stat's upgrade list.
class CarSettingsState : public engine::Tracked {
public:
    explicit CarSettingsState(const VehicleInfo& info);

    const std::string& ID() const { return id; }
    const VehicleInfo& Info() const { return info; }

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

    /// The record of this car for a match: its id and stage counts.
    CarGameplaySetup GetCarGameplaySetup() const;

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

    std::string id;
    VehicleInfo info;
    std::shared_ptr<StageProperty> healthStage, performanceStage, armorStage, damageStage, nitroStage;
    std::shared_ptr<Velmoran::SmartProperty<bool>> isNew;
};

} // namespace holdvane
