#pragma once

#include "engine/core/event.h"
#include "garage/cars/car_settings_state.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace holdvane {

class WheelData;

enum class WheelUpgradeType { Grip = 0, Heal = 1, Jump = 2 };

/// The bought stages of one wheel item's three stats. The stages and their prices come from the item's wheel kind;
/// the item stores the counters in its custom data whenever one grows. An unknown wheel kind has no stages. Held
/// by `shared_ptr`, so that a purchase by video can tell whether the settings outlived the video.
class WheelUpgradesSettings : public std::enable_shared_from_this<WheelUpgradesSettings> {
public:
    WheelUpgradesSettings(std::shared_ptr<WheelData> wheelData, int gripStage, int healStage, int jumpStage, int tier);

    /// The counter equals the length of the stat's list.
    bool IsStatMaxLevel(WheelUpgradeType type) const;
    /// Whether the next stage can be paid that way now, with the currency and price it would take.
    bool IsStatUpgradable(WheelUpgradeType type, UpgradeAquiringCurrencies currency, std::string& currencyID,
                          std::int64_t& price) const;
    /// By video, coins, stars or parts, whichever first.
    bool IsStatUpgradable(WheelUpgradeType type) const;
    /// Base value plus tier × 0.04 plus the bought (or next, or all) stages, clamped to 0..1.
    float GetStatDisplayUpgradeValue(WheelUpgradeType type, UpgradeValueStage stage) const;
    /// Pays and buys the next stage; `callback` (may be empty) hears the outcome.
    void TryUpgrade(WheelUpgradeType type, UpgradeAquiringCurrencies currency, std::function<void(bool)> callback);
    /// Pays the next stage in that store currency at once; false, with nothing paid, when it cannot be bought so.
    bool TryUpgradeGrip(UpgradeAquiringCurrencies currency) { return TryPay(WheelUpgradeType::Grip, currency); }
    bool TryUpgradeHeal(UpgradeAquiringCurrencies currency) { return TryPay(WheelUpgradeType::Heal, currency); }
    bool TryUpgradeJump(UpgradeAquiringCurrencies currency) { return TryPay(WheelUpgradeType::Jump, currency); }
    /// One stage more without payment.
    void UpgradeGrip();
    void UpgradeHeal();
    void UpgradeJump();

    int Stage(WheelUpgradeType type) const;

    std::string ID;
    std::shared_ptr<WheelData> wheelData;
    std::int32_t gripStage = 0;
    std::int32_t healStage = 0;
    std::int32_t jumpStage = 0;
    std::int32_t tier = 0;

    engine::Event<> OnGripUpgraded;
    engine::Event<> OnHealUpgraded;
    engine::Event<> OnJumpUpgraded;

private:
    /// Empty for an unknown kind or type.
    std::span<const CarUpgradeValues> Upgrades(WheelUpgradeType type) const;
    float BaseValue(WheelUpgradeType type) const;
    /// False for a type outside the three.
    bool Upgrade(WheelUpgradeType type);
    bool TryPay(WheelUpgradeType type, UpgradeAquiringCurrencies currency);
};

} // namespace holdvane
