/*
 * Runs one stat's row on the upgrade screen and hands its purchases to the shown car's state.
 * ShowUpgradeOptions opens the shared UpgradePanel for the row, Purchase passes the chosen
 * currency to TryUpgrade, and the result returns through RefreshStats, which moves the bars on or
 * closes the row. The car is read from GarageManager::CurrentCar at each use, not stored. isOpened
 * records that this row has the shared panel open, and closing depends on it. Store events refresh
 * the row between user actions.
 */
#include "garage/screens/car_stat_upgrade_panel.h"

#include "ads/policy/video_behaviour.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/controls.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "framework/logging/log.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/scene/garage_manager.h"
#include "garage/screens/car_upgrade_ui.h"
#include "garage/widgets/upgrade_panel.h"
#include "menus/settings/setting_controls.h"
#include "progression/live/features.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"
#include "ui/core/window.h"

#include <exception>

namespace holdvane {

using Velmoran::Core;

void Describe(engine::TypeBuilder<CarUpgradeType>& type) {
    type.Name("Holdvane.CarUpgradeType");
    type.Value("Health", CarUpgradeType::Health)
        .Value("Performance", CarUpgradeType::Performance)
        .Value("Armor", CarUpgradeType::Armor)
        .Value("Damage", CarUpgradeType::Damage)
        .Value("Nitro", CarUpgradeType::Nitro);
}

namespace {

void SetTarget(const engine::Ref<UISliderAnimation>& bar, float value) {
    if (bar)
        bar->targetValue = value;
}

void Show(const engine::Ref<engine::SceneObject>& object, bool show) {
    if (object)
        object->SetActive(show);
}

} // namespace

void CarStatUpgradePanel::OnCreate() {
    buttonsCanvasGroup = GetComponentInChildren<engine::CanvasGroup>(engine::Inactive::Include);
    if (Core::Store) {
        Core::Store->ItemPurchaseSuccess.Add(this, &CarStatUpgradePanel::OnItemPurchased);
        Core::Store->CurrencyCountChanged.Add(this, &CarStatUpgradePanel::OnCurrencyCountChanged);
    }
    InitEffects();
    DefaultUpgradeLayout();
    // Closes the row when the enclosing window is about to hide, so the shared panel does not stay
    // open on its behalf.
    if (const engine::Ref<Velmoran::UI::Window> window =
            GetComponentInParent<Velmoran::UI::Window>(engine::Inactive::Include))
        window->WillHide.Add(this, &CarStatUpgradePanel::HideUpgradeOptions);
}

void CarStatUpgradePanel::OnDestroy() {
    if (Core::Store) {
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
        Core::Store->CurrencyCountChanged.RemoveAll(this);
    }
}

void CarStatUpgradePanel::SetTitleColor(engine::Color color) {
    if (title)
        title->SetColor(color);
}

// Repeated calls return at the flag. While the row is open its own button is gone;
// HideUpgradeOptions brings it back.
void CarStatUpgradePanel::ShowUpgradeOptions() {
    if (isOpened)
        return;
    isOpened = true;
    SetTitleColor(titleHighlight);
    Show(highlight, true);
    UpdateBarStates(UpgradeValueStage::Next);
    if (const engine::Ref<UpgradePanel> panel = UpgradePanel::Panel())
        panel->Show(*this);
    HideButtons();
}

// Highlight and title are reset before the isOpened test, so a closed row still loses a stale
// highlight. The rest is for an open row alone: a closed one must not hide the shared panel that
// another row may have opened.
void CarStatUpgradePanel::HideUpgradeOptions() {
    Show(highlight, false);
    SetTitleColor(engine::Color::white);
    if (!isOpened)
        return;
    isOpened = false;
    UpdateBarStates(UpgradeValueStage::Current);
    ShowButtons();
    if (const engine::Ref<UpgradePanel> panel = UpgradePanel::Panel())
        panel->Hide();
}

void CarStatUpgradePanel::Purchase(UpgradeAquiringCurrencies currency) {
    CarSettingsState* car = GarageManager::CurrentCar();
    if (!car) {
        RefreshStats(false);
        return;
    }
    // The callback captures a Ref instead of a bare this and tests it first, so a result is
    // dropped when the Ref no longer leads to a panel.
    const engine::Ref<CarStatUpgradePanel> self = *this;
    car->TryUpgrade(type, currency, [self](bool success) {
        if (self)
            self->RefreshStats(success);
    });
}

void CarStatUpgradePanel::MakePurchaseWithSoftCurrency() {
    Purchase(UpgradeAquiringCurrencies::Soft);
}
void CarStatUpgradePanel::MakePurchaseWithUpgradeCurrency() {
    Purchase(UpgradeAquiringCurrencies::Upgrade);
}
void CarStatUpgradePanel::MakePurchaseWithRV() {
    Purchase(UpgradeAquiringCurrencies::RV);
}

void CarStatUpgradePanel::RefreshContentWhileHidden() {
    DefaultUpgradeLayout();
    SetButtonsBasedOnCarAvailable();
    UpdateBarStates(UpgradeValueStage::Current);
}

void CarStatUpgradePanel::UpdateContent() {
    SetButtonsBasedOnCarAvailable();
    UpdateBarStates(UpgradeValueStage::Current);
}

// The middle bar takes the requested stage: with Current it gets the same target as the first bar,
// so no gain shows. Without a car the targets keep their last values.
void CarStatUpgradePanel::UpdateBarStates(UpgradeValueStage stage) {
    if (const CarSettingsState* car = GarageManager::CurrentCar()) {
        SetTarget(barProgressCurrent, car->GetStatDisplayUpgradeValue(type, UpgradeValueStage::Current));
        SetTarget(barProgressNext, car->GetStatDisplayUpgradeValue(type, stage));
        SetTarget(barProgressMax, car->GetStatDisplayUpgradeValue(type, UpgradeValueStage::Max));
    }
    UpdateMaxState();
}

// Picks one of three displays in this order: last stage reached, car owned, car not owned. A
// finished stat therefore shows its label whether or not the car is owned.
void CarStatUpgradePanel::UpdateMaxState() {
    const CarSettingsState* car = GarageManager::CurrentCar();
    if (!car)
        return;
    if (car->IsStatMaxLevel(type)) {
        if (upgradeButton)
            upgradeButton->SetInteractable(false);
        Show(maxLabel, true);
        Show(upgradeIcon, false);
        return;
    }
    // The button of an owned car is usable even when neither coins nor a video would pay; the icon
    // alone tells that. With byCoins false and byVideo true it still shows.
    if (CarSettingsHandler::IsCarObtained(car->ID())) {
        if (upgradeButton)
            upgradeButton->SetInteractable(true);
        std::string currencyID;
        std::int64_t price = 0;
        const bool byCoins = car->IsStatUpgradable(type, UpgradeAquiringCurrencies::Soft, currencyID, price);
        const bool byVideo = VideoBehaviour::IsAvailable() && !Features::State(Features::ADS_VideoRewardForFreeID);
        Show(upgradeIcon, byCoins || byVideo);
        Show(maxLabel, false);
        return;
    }
    Show(upgradeIcon, false);
    Show(maxLabel, false);
}

void CarStatUpgradePanel::ShowNextStageValue() {
    if (const CarSettingsState* car = GarageManager::CurrentCar())
        SetTarget(barProgressNext, car->GetStatDisplayUpgradeValue(type, UpgradeValueStage::Max));
    Show(highlight, false);
    SetTitleColor(engine::Color::white);
}

void CarStatUpgradePanel::HideNextStageValue() {
    if (const CarSettingsState* car = GarageManager::CurrentCar())
        SetTarget(barProgressNext, car->GetStatDisplayUpgradeValue(type, UpgradeValueStage::Current));
}

void CarStatUpgradePanel::PlayAnimations() {
    if (barEffect)
        barEffect->Play();
}

void CarStatUpgradePanel::PlayAnimationsReverse() {
    if (barEffect)
        barEffect->PlayReverse();
}

// Marks the row closed without the steps of HideUpgradeOptions: highlight, title, bars and the
// shared panel stay as they are. A caller that resets an open row must hide the shared panel
// itself, since a later HideUpgradeOptions finds isOpened false and returns early.
void CarStatUpgradePanel::DefaultUpgradeLayout() {
    InitEffects();
    isOpened = false;
    if (buttonsCanvasGroup)
        buttonsCanvasGroup->SetAlpha(0);
}

// The flag is set only after an effect was initialised, so a row without barEffect tries again on
// the next call.
void CarStatUpgradePanel::InitEffects() {
    if (effectsInitialized || !barEffect)
        return;
    barEffect->Initialize();
    effectsInitialized = true;
}

// An exception is logged and swallowed, so callers such as HideUpgradeOptions still reach their
// remaining steps.
void CarStatUpgradePanel::ShowButtons() {
    try {
        if (upgradeButton)
            upgradeButton->Object().SetActive(true);
    } catch (const std::exception& error) {
        Velmoran::Log::Warning(std::string("HANDLED: ") + error.what());
    }
}

void CarStatUpgradePanel::HideButtons() {
    if (upgradeButton)
        upgradeButton->Object().SetActive(false);
}

void CarStatUpgradePanel::SetButtonsBasedOnCarAvailable() {
    const CarSettingsState* car = GarageManager::CurrentCar();
    if (!car)
        return;
    // The tests stop at the first hit, which keeps the store calls behind the null test. A car
    // without a key, or with one the store does not define, counts as available; a defined key
    // needs a purchase.
    const std::string& key = car->Info().vehicleStoreItemKey;
    const bool available =
        key.empty() || !Core::Store || !Core::Store->IsItemDefined(key) || Core::Store->IsItemPurchased(key);
    if (available)
        ShowButtons();
    else
        HideButtons();
}

// Both outcomes of a purchase end here. On success the row is updated before UpgradePanel is told,
// so that panel finds the row in its new state.
void CarStatUpgradePanel::RefreshStats(bool success) {
    if (!success) {
        UpgradeFailed.Raise();
        return;
    }
    HandleStatUpgraded();
    UpgradePanel::OnUpgradeBought();
}

// The row stays open while the stat can be upgraded further, with the bars moved to the new
// current and next values; otherwise it closes. UpgradeBought is raised in both cases, after the
// row has changed.
void CarStatUpgradePanel::HandleStatUpgraded() {
    const CarSettingsState* car = GarageManager::CurrentCar();
    if (car && car->IsStatUpgradable(type))
        UpdateBarStates(UpgradeValueStage::Next);
    else
        HideUpgradeOptions();
    UpgradeBought.Raise();
}

// Which currency changed does not matter, as UpdateMaxState asks the car again. An inactive row
// skips this; RefreshContentWhileHidden and UpdateContent lead to the same check later.
void CarStatUpgradePanel::OnCurrencyCountChanged(const std::string&, std::int64_t) {
    if (Object().ActiveInHierarchy())
        UpdateMaxState();
}

void CarStatUpgradePanel::OnItemPurchased(const std::string& itemID) {
    const CarSettingsState* car = GarageManager::CurrentCar();
    if (!car || itemID != car->Info().vehicleStoreItemKey)
        return;
    ShowButtons();
    UpdateBarStates(UpgradeValueStage::Current);
}

void CarStatUpgradePanel::Describe(engine::TypeBuilder<CarStatUpgradePanel>& type) {
    type.Base<engine::Component>();
    type.Field("type", &CarStatUpgradePanel::type);
    type.Field("barProgressCurrent", &CarStatUpgradePanel::barProgressCurrent);
    type.Field("barProgressNext", &CarStatUpgradePanel::barProgressNext);
    type.Field("barProgressMax", &CarStatUpgradePanel::barProgressMax);
    type.Field("upgradeButton", &CarStatUpgradePanel::upgradeButton);
    type.Field("barEffect", &CarStatUpgradePanel::barEffect);
    type.Field("title", &CarStatUpgradePanel::title);
    type.Field("titleHighlight", &CarStatUpgradePanel::titleHighlight);
    type.Field("highlight", &CarStatUpgradePanel::highlight);
    type.Field("maxLabel", &CarStatUpgradePanel::maxLabel);
    type.Field("upgradeIcon", &CarStatUpgradePanel::upgradeIcon);
    type.Command("ShowUpgradeOptions", &CarStatUpgradePanel::ShowUpgradeOptions);
    type.Command("HideUpgradeOptions", &CarStatUpgradePanel::HideUpgradeOptions);
    type.Command("MakePurchaseWithSoftCurrency", &CarStatUpgradePanel::MakePurchaseWithSoftCurrency);
    type.Command("MakePurchaseWithUpgradeCurrency", &CarStatUpgradePanel::MakePurchaseWithUpgradeCurrency);
    type.Command("MakePurchaseWithRV", &CarStatUpgradePanel::MakePurchaseWithRV);
    type.Command("IsOpened", &CarStatUpgradePanel::IsOpened);
}

} // namespace holdvane
