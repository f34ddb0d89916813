/*
 * Works out what a wheel item's next stage costs, takes payment for it and raises the stat's
 * counter. A purchase first passes IsStatUpgradable, which finds the next stage and its price,
 * then pays by video or through the store, and only then calls Upgrade, which adds one to the
 * counter and raises that stat's event. The counters belong to this object, while the lists of
 * stages belong to the shared wheel kind. A counter is both the number of stages bought and the
 * index of the next one.
 */
#include "garage/widgets/wheel_upgrades_settings.h"

#include "ads/policy/video_behaviour.h"
#include "framework/core/core.h"
#include "garage/cars/currency_helper.h"
#include "garage/widgets/wheel_data.h"
#include "garage/widgets/wheel_upgrades_handler.h"
#include "progression/live/features.h"
#include "services/analytics/exponea_wrapper.h"
#include "store/store_service_interface.h"

#include <algorithm>

namespace holdvane {

namespace {
constexpr float tierBonus = 0.04f; ///< what each tier adds to every shown value
}

// Members are initialised in the order the class declares them, so ID is read from the parameter
// before the pointer is moved away. Declaring wheelData ahead of ID would make ID read an emptied
// pointer.
WheelUpgradesSettings::WheelUpgradesSettings(std::shared_ptr<WheelData> wheelData, int gripStage, int healStage,
                                             int jumpStage, int tier)
    : ID(wheelData ? wheelData->ID : std::string()), wheelData(std::move(wheelData)), gripStage(gripStage),
      healStage(healStage), jumpStage(jumpStage), tier(tier) {}

// The span only views the wheel kind's vector; it must not be kept beyond a change to that list or
// the life of the kind.
std::span<const CarUpgradeValues> WheelUpgradesSettings::Upgrades(WheelUpgradeType type) const {
    if (!wheelData)
        return {};
    switch (type) {
    case WheelUpgradeType::Grip: return wheelData->gripUpgrades;
    case WheelUpgradeType::Heal: return wheelData->healUpgrades;
    case WheelUpgradeType::Jump: return wheelData->jumpUpgrades;
    }
    return {};
}

float WheelUpgradesSettings::BaseValue(WheelUpgradeType type) const {
    if (!wheelData)
        return 0;
    switch (type) {
    case WheelUpgradeType::Grip: return wheelData->gripBaseValue;
    case WheelUpgradeType::Heal: return wheelData->healBaseValue;
    case WheelUpgradeType::Jump: return wheelData->jumpBaseValue;
    }
    return 0;
}

int WheelUpgradesSettings::Stage(WheelUpgradeType type) const {
    switch (type) {
    case WheelUpgradeType::Grip: return gripStage;
    case WheelUpgradeType::Heal: return healStage;
    case WheelUpgradeType::Jump: return jumpStage;
    }
    return 0;
}

bool WheelUpgradesSettings::IsStatMaxLevel(WheelUpgradeType type) const {
    // An unlisted type has stage 0 and an empty list, which would compare equal, so the switch
    // answers false for it. A listed stat with no stages does count as maxed at 0.
    switch (type) {
    case WheelUpgradeType::Grip:
    case WheelUpgradeType::Heal:
    case WheelUpgradeType::Jump: return Stage(type) == static_cast<int>(Upgrades(type).size());
    }
    return false;
}

bool WheelUpgradesSettings::IsStatUpgradable(WheelUpgradeType type, UpgradeAquiringCurrencies currency,
                                             std::string& currencyID, std::int64_t& price) const {
    // Both outputs are reset first, so a refusal for want of a next stage leaves an empty id and
    // -1 instead of the caller's old values.
    currencyID.clear();
    price = -1;
    const auto upgrades = Upgrades(type);
    const int stage = Stage(type);
    // A counter past a shortened list is no maximum by the equality test, yet nothing is left to buy.
    if (stage < 0 || stage >= static_cast<int>(upgrades.size()))
        return false;
    // With stage 2, entries 0 and 1 are bought and entry 2 is the one on sale.
    return CanBuyStage(upgrades[static_cast<std::size_t>(stage)], currency,
                       WheelUpgradesHandler::GetStatCurrencyID(type), currencyID, price);
}

bool WheelUpgradesSettings::IsStatUpgradable(WheelUpgradeType type) const {
    std::string currencyID;
    std::int64_t price = 0;
    // The currency and price found are dropped; callers who need them use the other overload.
    for (auto currency : {UpgradeAquiringCurrencies::RV, UpgradeAquiringCurrencies::Soft,
                          UpgradeAquiringCurrencies::Hard, UpgradeAquiringCurrencies::Upgrade})
        if (IsStatUpgradable(type, currency, currencyID, price))
            return true;
    return false;
}

// With a base of 0.1, tier 2, increases of 0.05 and 0.1 and one stage bought, the start is 0.1 + 2
// × 0.04 = 0.18. Current then gives 0.23, while Next and Max both give 0.33.
float WheelUpgradesSettings::GetStatDisplayUpgradeValue(WheelUpgradeType type, UpgradeValueStage stage) const {
    const auto upgrades = Upgrades(type);
    const int length = static_cast<int>(upgrades.size());
    // The clamp keeps the loop below inside the list when the stored counter is negative or
    // exceeds the list's length.
    const int bought = std::clamp(Stage(type), 0, length);
    int count = 0;
    switch (stage) {
    case UpgradeValueStage::Current: count = bought; break;
    // Once all stages are bought, Next equals Current.
    case UpgradeValueStage::Next: count = std::min(bought + 1, length); break;
    case UpgradeValueStage::Max: count = length; break;
    }
    float value = BaseValue(type) + static_cast<float>(tier) * tierBonus;
    for (int i = 0; i < count; ++i)
        value += upgrades[static_cast<std::size_t>(i)].statIncrease;
    return std::clamp(value, 0.f, 1.f);
}

bool WheelUpgradesSettings::Upgrade(WheelUpgradeType type) {
    switch (type) {
    case WheelUpgradeType::Grip: UpgradeGrip(); return true;
    case WheelUpgradeType::Heal: UpgradeHeal(); return true;
    case WheelUpgradeType::Jump: UpgradeJump(); return true;
    }
    return false;
}

namespace {

/// Labels the coming currency loss as this stat's upgrade.
void ReportUpgradeSpending(WheelUpgradeType type) {
    using namespace ExponeaImplementation;
    switch (type) {
    case WheelUpgradeType::Grip:
        ExponeaWrapper::SetSpendingSource(SpendingSources::Upgrade_Wheel_Grip);
        ExponeaWrapper::SetSpendingItem("Grip");
        break;
    case WheelUpgradeType::Heal:
        ExponeaWrapper::SetSpendingSource(SpendingSources::Upgrade_Wheel_Healing);
        ExponeaWrapper::SetSpendingItem("Healing");
        break;
    case WheelUpgradeType::Jump:
        ExponeaWrapper::SetSpendingSource(SpendingSources::Upgrade_Wheel_Jumping);
        ExponeaWrapper::SetSpendingItem("Jumping");
        break;
    }
    ExponeaWrapper::SetSpendingLocation(SpendingLocations::GarageScreen);
}

} // namespace

// Store payments finish before this returns, and the callback is called from within it. A video is
// only started here, so its outcome comes through the lambda, and a caller must not read the stage
// as final on return.
void WheelUpgradesSettings::TryUpgrade(WheelUpgradeType type, UpgradeAquiringCurrencies currency,
                                       std::function<void(bool)> callback) {
    ExponeaImplementation::ExponeaWrapper::SetSpendingLocation(ExponeaImplementation::SpendingLocations::GarageScreen);
    const auto done = [&](bool success) {
        if (callback)
            callback(success);
    };
    std::string currencyID;
    std::int64_t price = 0;
    if (!IsStatUpgradable(type, currency, currencyID, price))
        return done(false);
    if (currency == UpgradeAquiringCurrencies::RV) {
        // The settings belong to the wheel item, which the inventory may replace while the video plays.
        const std::weak_ptr<WheelUpgradesSettings> weak = weak_from_this();
        // The callback is captured by copy because the lambda may run after this call has
        // returned; the local done refers to the parameter and could not be used there.
        VideoBehaviour::ShowWithFailInfo("crash",
                                         [weak, type, callback](const std::string&, VideoBehaviour::Result result) {
                                             const auto self = weak.lock();
                                             // The stage is granted only if the video finished and
                                             // the settings still exist; otherwise the callback
                                             // hears false.
                                             const bool watched = result == VideoBehaviour::Result::Finished && self;
                                             if (watched)
                                                 self->Upgrade(type);
                                             if (callback)
                                                 callback(watched);
                                         });
        return;
    }
    // Payment comes before the stage, so a missing store or a refused payment leaves the counter
    // as it was.
    if (!Velmoran::Core::Store || !Velmoran::Core::Store->TryReduceCurrency(currencyID, price))
        return done(false);
    Upgrade(type);
    done(true);
}

bool WheelUpgradesSettings::TryPay(WheelUpgradeType type, UpgradeAquiringCurrencies currency) {
    std::string currencyID;
    std::int64_t price = 0;
    // A video is no store payment.
    if (currency == UpgradeAquiringCurrencies::RV || !IsStatUpgradable(type, currency, currencyID, price))
        return false;
    // The labels describe the coming currency loss, so they must be set before the store takes the
    // price.
    ReportUpgradeSpending(type);
    if (!Velmoran::Core::Store || !Velmoran::Core::Store->TryReduceCurrency(currencyID, price))
        return false;
    return Upgrade(type);
}

void WheelUpgradesSettings::UpgradeGrip() {
    // The counter grows before the event, so listeners already read the new stage. No limit is
    // checked here; the paying methods check it beforehand.
    ++gripStage;
    OnGripUpgraded.Raise();
}

void WheelUpgradesSettings::UpgradeHeal() {
    ++healStage;
    OnHealUpgraded.Raise();
}

void WheelUpgradesSettings::UpgradeJump() {
    ++jumpStage;
    OnJumpUpgraded.Raise();
}

} // namespace holdvane
