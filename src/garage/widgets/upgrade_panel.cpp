/*
 * Runs the shared side panel as a cycle of show, press and answer. Show fills in the prices, binds
 * the three buttons to the stat panel that asked, and subscribes to that kind of panel's bought
 * and failed events. A press locks the canvas group and calls the bound purchase; either event
 * unlocks it, and a bought stage also redraws through updateStates. The upgrade sound is a
 * separate static path whose state is shared by all instances and reset when the registered panel
 * is destroyed.
 */
#include "garage/widgets/upgrade_panel.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/canvas/sprite.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/timing/timing_update.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "framework/logging/log.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/currency_helper.h"
#include "garage/scene/garage_manager.h"
#include "garage/screens/car_stat_upgrade_panel.h"
#include "garage/widgets/tire_stat_upgrade_panel.h"
#include "garage/widgets/wheel_upgrades_handler.h"
#include "garage/widgets/wheel_upgrades_settings.h"
#include "progression/live/features.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"

#include <fmt/format.h>

namespace holdvane {

using Velmoran::Core;

void CurrencyVisuals::Describe(engine::TypeBuilder<CurrencyVisuals>& type) {
    type.Field("currencyID", &CurrencyVisuals::currencyID);
    type.Field("sprite", &CurrencyVisuals::sprite);
}

// Registers the instance that Panel() hands out. A later one simply replaces it, which OnDestroy
// allows for.
void UpgradePanel::OnCreate() {
    panel = *this;
}

void UpgradePanel::OnStart() {
    // The x position the panel starts with is kept, because Place moves the panel vertically to
    // the stat but returns it to this column.
    startX = GetTransform().Position().x;
    // The handlers read the purchase functions at the moment of the press. That is why the buttons
    // are hooked once here while Show can rebind them by plain assignment.
    if (upgradeCurrencyButton)
        upgradeCurrencyButton->Clicked.Add(this, [this](engine::Button&) { Press(upgradeWithUpgradeCurrency); });
    if (coinsCurrencyButton)
        coinsCurrencyButton->Clicked.Add(this, [this](engine::Button&) { Press(upgradeWithCoins); });
    if (RvButton)
        RvButton->Clicked.Add(this, [this](engine::Button&) { Press(upgradeWithRV); });
    started = true;
}

void UpgradePanel::OnDestroy() {
    Unsubscribe();
    // When another panel has registered itself in the meantime, the static ref and the sound state
    // belong to that one and must be left alone.
    if (panel.Get() != this)
        return;
    panel = {};
    // The sounds went with this panel: the next one to start, as the garage comes back, begins the scale afresh.
    started = false;
    // Far enough in the past that the first purchase counts as coming after a pause.
    lastJumpTime = -1000;
    lastSoundIndex = 0;
    lastSoundNumber = 0;
}

// Clears all four events whichever kind of stat was open. Moving from a car stat to a wheel stat
// thus leaves no car handler behind, and showing the same stat twice does not add a second
// handler.
void UpgradePanel::Unsubscribe() {
    CarStatUpgradePanel::UpgradeBought.RemoveAll(this);
    CarStatUpgradePanel::UpgradeFailed.RemoveAll(this);
    TireStatUpgradePanel::UpgradeBought.RemoveAll(this);
    TireStatUpgradePanel::UpgradeFailed.RemoveAll(this);
}

// The lock comes before the action because a purchase may raise its result event during the call;
// locking afterwards would undo that unlock and leave the buttons dead.
void UpgradePanel::Press(const std::function<void()>& action) {
    LockPanel(true);
    if (action)
        action();
}

// Works for both stat panel classes because they share the three MakePurchase names. Each lambda
// holds its own ref and tests it when pressed, so it does not depend on the caller's reference
// still being valid.
template <class Stat>
void UpgradePanel::BindPurchases(engine::Ref<Stat> target) {
    upgradeWithCoins = [target] {
        if (target)
            target->MakePurchaseWithSoftCurrency();
    };
    upgradeWithUpgradeCurrency = [target] {
        if (target)
            target->MakePurchaseWithUpgradeCurrency();
    };
    upgradeWithRV = [target] {
        if (target)
            target->MakePurchaseWithRV();
    };
}

void UpgradePanel::Show(CarStatUpgradePanel& stat) {
    Unsubscribe();
    LockPanel(false);
    // A copy, so that updateStates can redraw later without touching the stat panel.
    const CarUpgradeType type = stat.type;
    UpdateCarStats(type);
    BindPurchases(engine::Ref<CarStatUpgradePanel>(stat));
    updateStates = [this, type] { UpdateCarStats(type); };
    CarStatUpgradePanel::UpgradeBought.Add(this, &UpgradePanel::OnUpdateStates);
    CarStatUpgradePanel::UpgradeFailed.Add(this, &UpgradePanel::OnUpgradeFailed);
    Place(stat);
}

// Follows the same order as the car overload; the updater and the event pair must both be the
// wheel ones, or a purchase would redraw the wrong stat or not be heard.
void UpgradePanel::Show(TireStatUpgradePanel& stat) {
    Unsubscribe();
    LockPanel(false);
    const WheelUpgradeType type = stat.type;
    UpdateWheelStats(type);
    BindPurchases(engine::Ref<TireStatUpgradePanel>(stat));
    updateStates = [this, type] { UpdateWheelStats(type); };
    TireStatUpgradePanel::UpgradeBought.Add(this, &UpgradePanel::OnUpdateStates);
    TireStatUpgradePanel::UpgradeFailed.Add(this, &UpgradePanel::OnUpgradeFailed);
    Place(stat);
}

// Called last by both Show overloads, so the panel becomes active with its prices, bindings and
// handlers already set.
void UpgradePanel::Place(engine::Component& stat) {
    GetTransform().SetPosition({startX, stat.GetTransform().Position().y, 0});
    Object().SetActive(true);
}

// The bound purchases and updateStates stay assigned, but with the events removed nothing runs
// updateStates until the next Show.
void UpgradePanel::Hide() {
    Unsubscribe();
    Object().SetActive(false);
}

void UpgradePanel::LockPanel(bool locked) {
    if (canvasGroup)
        canvasGroup->interactable = !locked;
}

// A bought stage changes the price, the balance and perhaps which routes are open, so this redraws
// them; a failed purchase only gives the buttons back.
void UpgradePanel::OnUpdateStates() {
    LockPanel(false);
    if (updateStates)
        updateStates();
}

void UpgradePanel::OnUpgradeFailed() {
    LockPanel(false);
}

void UpgradePanel::ShowRoute(const engine::Ref<engine::Button>& button,
                             const engine::Ref<engine::SceneObject>& highlight, bool available) {
    if (button)
        button->SetInteractable(available);
    if (highlight)
        highlight->SetActive(available);
    // An open route is the one the pad and keys start from, once the panel has come up this frame.
    if (button && available)
        Velmoran::TimingUpdate::RunCoroutine(SelectNextFrame(button));
}

// Runs on TimingUpdate rather than on this component, so it is static and keeps its own ref to the
// button. The button is checked again after the wait because it may have been closed or destroyed
// within that frame.
engine::Routine UpgradePanel::SelectNextFrame(engine::Ref<engine::Button> button) {
    co_await engine::NextFrame();
    if (button && button->IsInteractable())
        button->Select();
}

// Without a current car the panel keeps what it showed before. Both IsStatUpgradable calls write
// into the same price variable, so the coin label has to be set before the second call.
void UpgradePanel::UpdateCarStats(CarUpgradeType type) {
    const CarSettingsState* car = GarageManager::CurrentCar();
    if (!car)
        return;
    std::string currencyID;
    std::int64_t price = 0;
    ShowRoute(coinsCurrencyButton, coinsCurrencyHighlightObject,
              car->IsStatUpgradable(type, UpgradeAquiringCurrencies::Soft, currencyID, price));
    if (coinsCurrencyLabel)
        coinsCurrencyLabel->SetTextDirectly(std::to_string(price));
    if (coinsCurrencyIcon)
        coinsCurrencyIcon->SetSprite(CurrencyHelper::SoftIcon());
    ShowRoute(upgradeCurrencyButton, upgradeCurrencyHighlightObject,
              car->IsStatUpgradable(type, UpgradeAquiringCurrencies::Upgrade, currencyID, price));
    if (upgradeCurrencyLabel)
        upgradeCurrencyLabel->SetTextDirectly(std::to_string(price));
    // Replaces whatever the calls above left in the variable, so the balance and icons below
    // follow the stat's own upgrade currency.
    currencyID = CarSettingsHandler::GetStatCurrencyID(type);
    if (partsLabel)
        partsLabel->SetTextDirectly(Velmoran::TextUtils::NumberFormat(
            static_cast<double>(Core::Store ? Core::Store->GetCurrencyCount(currencyID) : 0)));
    // A currency without an icon leaves the previous sprites in place.
    if (const std::shared_ptr<engine::Sprite> icon = GetVisuals(currencyID)) {
        if (upgradeCurrencyIcon)
            upgradeCurrencyIcon->SetSprite(icon);
        if (partsIcon)
            partsIcon->SetSprite(icon);
    }
    if (RvButton) {
        // The video route needs the video feature on and the free-reward feature off; with both
        // on, the button and its highlight are hidden.
        const bool video =
            Features::State(Features::ADS_VideoID) && !Features::State(Features::ADS_VideoRewardForFreeID);
        RvButton->Object().SetActive(video);
        if (rvHighlightObject)
            rvHighlightObject->SetActive(video);
    }
}

void UpgradePanel::UpdateWheelStats(WheelUpgradeType type) {
    const std::shared_ptr<WheelUpgradesSettings> wheels = WheelUpgradesHandler::CurrentGarageWheels();
    if (!wheels)
        return;
    std::string currencyID;
    std::int64_t price = 0;
    ShowRoute(coinsCurrencyButton, coinsCurrencyHighlightObject,
              wheels->IsStatUpgradable(type, UpgradeAquiringCurrencies::Soft, currencyID, price));
    // Here a price of zero leaves the label's earlier text, whereas the car version would write 0.
    if (coinsCurrencyLabel && price > 0)
        coinsCurrencyLabel->SetTextDirectly(std::to_string(price));
    if (coinsCurrencyIcon)
        coinsCurrencyIcon->SetSprite(CurrencyHelper::SoftIcon());
    ShowRoute(upgradeCurrencyButton, upgradeCurrencyHighlightObject,
              wheels->IsStatUpgradable(type, UpgradeAquiringCurrencies::Upgrade, currencyID, price));
    if (upgradeCurrencyLabel && price > 0)
        upgradeCurrencyLabel->SetTextDirectly(std::to_string(price));
    currencyID = WheelUpgradesHandler::GetStatCurrencyID(type);
    if (partsLabel)
        partsLabel->SetTextDirectly(Velmoran::TextUtils::NumberFormat(
            static_cast<double>(Core::Store ? Core::Store->GetCurrencyCount(currencyID) : 0)));
    if (const std::shared_ptr<engine::Sprite> icon = GetVisuals(currencyID)) {
        if (upgradeCurrencyIcon)
            upgradeCurrencyIcon->SetSprite(icon);
        if (partsIcon)
            partsIcon->SetSprite(icon);
    }
}

// The first matching entry wins. An entry whose sprite is empty looks the same to callers as a
// missing one.
std::shared_ptr<engine::Sprite> UpgradePanel::GetVisuals(const std::string& currencyID) const {
    for (const CurrencyVisuals& visuals : currencyVisuals)
        if (visuals.currencyID == currencyID)
            return visuals.sprite;
    return nullptr;
}

// The sound goes first, so a listener that asks for LastSoundNumber gets the number of this
// purchase.
void UpgradePanel::OnUpgradeBought() {
    PlayUpgradeSound();
    Upgradebought.Raise();
}

void UpgradePanel::PlayUpgradeSound() {
    if (!started)
        return;
    // The remainder gives 0 to 3 and a quick purchase adds one more, so the index stays within 0
    // to 4 and the sound number within 1 to 5. Starting after a pause, purchases in quick
    // succession play 1, 3, 5, 3, 5.
    lastSoundIndex = (lastSoundIndex + 1) % 4;
    const float now = engine::Time::Now();
    // Quick purchases climb the scale; a pause starts it again from the bottom.
    if (now < lastJumpTime + 1)
        lastSoundIndex += 1;
    else
        lastSoundIndex = 0;
    // Measured from the latest purchase, not from the first of a run, so a run lasts as long as
    // each gap stays below 1.
    lastJumpTime = now;
    lastSoundNumber = lastSoundIndex + 1;
    if (Core::Audio)
        Core::Audio->Play(fmt::format("loot_showcard{}", lastSoundNumber));
}

void UpgradePanel::Describe(engine::TypeBuilder<UpgradePanel>& type) {
    type.Base<engine::Component>();
    type.Field("slideEffect", &UpgradePanel::slideEffect);
    type.Field("partsLabel", &UpgradePanel::partsLabel);
    type.Field("partsIcon", &UpgradePanel::partsIcon);
    type.Field("upgradeCurrencyLabel", &UpgradePanel::upgradeCurrencyLabel);
    type.Field("upgradeCurrencyIcon", &UpgradePanel::upgradeCurrencyIcon);
    type.Field("upgradeCurrencyHighlightObject", &UpgradePanel::upgradeCurrencyHighlightObject);
    type.Field("coinsCurrencyLabel", &UpgradePanel::coinsCurrencyLabel);
    type.Field("coinsCurrencyIcon", &UpgradePanel::coinsCurrencyIcon);
    type.Field("coinsCurrencyHighlightObject", &UpgradePanel::coinsCurrencyHighlightObject);
    type.Field("rvHighlightObject", &UpgradePanel::rvHighlightObject);
    type.Field("upgradeCurrencyButton", &UpgradePanel::upgradeCurrencyButton);
    type.Field("coinsCurrencyButton", &UpgradePanel::coinsCurrencyButton);
    type.Field("RvButton", &UpgradePanel::RvButton);
    type.Field("canvasGroup", &UpgradePanel::canvasGroup);
    type.Field("currencyVisuals", &UpgradePanel::currencyVisuals);
}

} // namespace holdvane
