/*
 * Shows one wheel stat as current, next and maximum bars, with a button that opens its upgrade
 * options. Opening highlights the row, previews the next level and hands the row to the shared
 * UpgradePanel; closing undoes this. The purchase commands meet in Purchase, whose answer reaches
 * RefreshStats: a failure only raises an event, a success redraws or closes the row and then tells
 * the shared panel. The settings of the wheels now in the garage are fetched again at each use and
 * may be null, so no method keeps them.
 */
#include "garage/widgets/tire_stat_upgrade_panel.h"

#include "engine/canvas/controls.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "garage/screens/car_upgrade_ui.h"
#include "garage/widgets/upgrade_panel.h"
#include "garage/widgets/wheel_upgrades_handler.h"
#include "garage/widgets/wheel_upgrades_settings.h"
#include "menus/settings/setting_controls.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"

#include <exception>

namespace holdvane {

using Velmoran::Core;

void Describe(engine::TypeBuilder<WheelUpgradeType>& type) {
    type.Name("Holdvane.WheelUpgradeType");
    type.Value("Grip", WheelUpgradeType::Grip)
        .Value("Heal", WheelUpgradeType::Heal)
        .Value("Jump", WheelUpgradeType::Jump);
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

void TireStatUpgradePanel::OnCreate() {
    // These subscriptions last from creation to destruction, not just while the row is enabled, so
    // events also arrive when it is hidden.
    if (Core::Store) {
        Core::Store->ItemPurchaseSuccess.Add(this, [this](const std::string& item) {
            if (item == "allWheels")
                ShowButtons();
        });
        Core::Store->CurrencyCountChanged.Add(this, [this](const std::string&, std::int64_t) {
            // A balance change can alter whether the upgrade icon shows, but a row that is not
            // visible skips the work.
            if (Object().ActiveInHierarchy())
                UpdateMaxState();
        });
    }
    DefaultUpgradeLayout();
}

// Resets just the open flag, the highlight and the title colour; the button and bars are brought
// back by UpdateContent or HideUpgradeOptions.
void TireStatUpgradePanel::OnDisable() {
    DefaultUpgradeLayout();
}

void TireStatUpgradePanel::OnDestroy() {
    if (Core::Store) {
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
        Core::Store->CurrencyCountChanged.RemoveAll(this);
    }
}

void TireStatUpgradePanel::ShowUpgradeOptions() {
    if (isOpened)
        return;
    // Set before the shared panel is called, so a call back into this method from there returns at
    // the guard above.
    isOpened = true;
    if (title)
        title->SetColor(titleHighlight);
    Show(highlight, true);
    UpdateBarStates(true);
    if (const engine::Ref<UpgradePanel> panel = UpgradePanel::Panel())
        panel->Show(*this);
    HideButtons();
}

void TireStatUpgradePanel::HideUpgradeOptions() {
    // The title and highlight are reset even if the row is already closed; the bars, the button
    // and the shared panel are touched only when it was open.
    if (title)
        title->SetColor(engine::Color::white);
    Show(highlight, false);
    if (!isOpened)
        return;
    // Cleared before the shared panel's Hide, so that a nested call to this method stops at the
    // guard instead of hiding the panel again.
    isOpened = false;
    UpdateBarStates(false);
    ShowButtons();
    if (const engine::Ref<UpgradePanel> panel = UpgradePanel::Panel())
        panel->Hide();
}

void TireStatUpgradePanel::UpdateContent() {
    ShowButtons();
    UpdateBarStates(false);
}

void TireStatUpgradePanel::ShowButtons() {
    if (upgradeButton)
        upgradeButton->Object().SetActive(true);
}

void TireStatUpgradePanel::HideButtons() {
    if (upgradeButton)
        upgradeButton->Object().SetActive(false);
}

void TireStatUpgradePanel::UpdateBarStates(bool showNext) {
    if (const std::shared_ptr<WheelUpgradesSettings> wheels = WheelUpgradesHandler::CurrentGarageWheels()) {
        SetTarget(barProgressCurrent, wheels->GetStatDisplayUpgradeValue(type, UpgradeValueStage::Current));
        // Without a preview the next bar gets the current value. If the stages are 0.4 and 0.6,
        // its target is 0.6 with showNext and 0.4 without, level with the current bar.
        SetTarget(barProgressNext, wheels->GetStatDisplayUpgradeValue(type, showNext ? UpgradeValueStage::Next
                                                                                     : UpgradeValueStage::Current));
        SetTarget(barProgressMax, wheels->GetStatDisplayUpgradeValue(type, UpgradeValueStage::Max));
    }
    // Called even without wheels, as it makes its own null check.
    UpdateMaxState();
}

void TireStatUpgradePanel::UpdateMaxState() {
    const std::shared_ptr<WheelUpgradesSettings> wheels = WheelUpgradesHandler::CurrentGarageWheels();
    if (!wheels)
        return;
    const bool max = wheels->IsStatMaxLevel(type);
    // At the top level the button can no longer be pressed, though its visibility is left to
    // ShowButtons and HideButtons.
    if (upgradeButton)
        upgradeButton->SetInteractable(!max);
    Show(maxLabel, max);
    // The call needs both variables as arguments, but only its yes or no is used here. At the top
    // level it is not made at all, and the icon is hidden.
    std::string currencyID;
    std::int64_t price = 0;
    Show(upgradeIcon, !max && wheels->IsStatUpgradable(type, UpgradeAquiringCurrencies::Soft, currencyID, price));
}

void TireStatUpgradePanel::ShowNextStageValue() {
    if (const std::shared_ptr<WheelUpgradesSettings> wheels = WheelUpgradesHandler::CurrentGarageWheels())
        SetTarget(barProgressNext, wheels->GetStatDisplayUpgradeValue(type, UpgradeValueStage::Max));
}

void TireStatUpgradePanel::HideNextStageValue() {
    if (const std::shared_ptr<WheelUpgradesSettings> wheels = WheelUpgradesHandler::CurrentGarageWheels())
        SetTarget(barProgressNext, wheels->GetStatDisplayUpgradeValue(type, UpgradeValueStage::Current));
}

void TireStatUpgradePanel::PlayAnimations() {
    if (barEffect)
        barEffect->Play();
}

void TireStatUpgradePanel::PlayAnimationsReverse() {
    if (barEffect)
        barEffect->PlayReverse();
}

void TireStatUpgradePanel::DefaultUpgradeLayout() {
    // Stands before the try block, so the row counts as closed even if resetting its look throws;
    // such an exception is swallowed and does not leave OnCreate or OnDisable.
    isOpened = false;
    try {
        Show(highlight, false);
        if (title)
            title->SetColor(engine::Color::white);
    } catch (const std::exception&) {
    }
}

void TireStatUpgradePanel::Purchase(UpgradeAquiringCurrencies currency) {
    const std::shared_ptr<WheelUpgradesSettings> wheels = WheelUpgradesHandler::CurrentGarageWheels();
    // Having no wheels is reported as a failed purchase, so listeners of UpgradeFailed get an
    // answer in this case as well.
    if (!wheels) {
        RefreshStats(false);
        return;
    }
    // The answer may come after this call has returned, so the callback holds a Ref and tests it
    // before use instead of relying on a bare this pointer.
    const engine::Ref<TireStatUpgradePanel> self = *this;
    wheels->TryUpgrade(type, currency, [self](bool success) {
        if (self)
            self->RefreshStats(success);
    });
}

void TireStatUpgradePanel::MakePurchaseWithSoftCurrency() {
    Purchase(UpgradeAquiringCurrencies::Soft);
}
void TireStatUpgradePanel::MakePurchaseWithUpgradeCurrency() {
    Purchase(UpgradeAquiringCurrencies::Upgrade);
}
void TireStatUpgradePanel::MakePurchaseWithRV() {
    Purchase(UpgradeAquiringCurrencies::RV);
}

void TireStatUpgradePanel::RefreshStats(bool success) {
    if (!success) {
        // Nothing else changes on failure: the row stays open with its preview, and the purchase
        // can be tried again.
        UpgradeFailed.Raise();
        return;
    }
    // The row is brought up to date first, so it already shows the new level when the shared panel
    // hears of the purchase.
    HandleStatUpgraded();
    UpgradePanel::OnUpgradeBought();
}

void TireStatUpgradePanel::HandleStatUpgraded() {
    const std::shared_ptr<WheelUpgradesSettings> wheels = WheelUpgradesHandler::CurrentGarageWheels();
    // While another level can be bought, the row stays open and its preview moves on one stage.
    // Otherwise, or with no wheels, it closes, which also hides the shared panel.
    if (wheels && wheels->IsStatUpgradable(type))
        UpdateBarStates(true);
    else
        HideUpgradeOptions();
    // Raised last, so listeners find the row in its new state.
    UpgradeBought.Raise();
}

void TireStatUpgradePanel::Describe(engine::TypeBuilder<TireStatUpgradePanel>& type) {
    type.Base<engine::Component>();
    type.Field("type", &TireStatUpgradePanel::type);
    type.Field("barProgressCurrent", &TireStatUpgradePanel::barProgressCurrent);
    type.Field("barProgressNext", &TireStatUpgradePanel::barProgressNext);
    type.Field("barProgressMax", &TireStatUpgradePanel::barProgressMax);
    type.Field("upgradeButton", &TireStatUpgradePanel::upgradeButton);
    type.Field("upgradeButtonEffect", &TireStatUpgradePanel::upgradeButtonEffect);
    type.Field("barEffect", &TireStatUpgradePanel::barEffect);
    type.Field("title", &TireStatUpgradePanel::title);
    type.Field("titleHighlight", &TireStatUpgradePanel::titleHighlight);
    type.Field("highlight", &TireStatUpgradePanel::highlight);
    type.Field("maxLabel", &TireStatUpgradePanel::maxLabel);
    type.Field("upgradeIcon", &TireStatUpgradePanel::upgradeIcon);
    // Opening, closing and the three purchases are the only methods registered as commands; the
    // bar preview and animation methods are not reachable by command name.
    type.Command("ShowUpgradeOptions", &TireStatUpgradePanel::ShowUpgradeOptions);
    type.Command("HideUpgradeOptions", &TireStatUpgradePanel::HideUpgradeOptions);
    type.Command("MakePurchaseWithSoftCurrency", &TireStatUpgradePanel::MakePurchaseWithSoftCurrency);
    type.Command("MakePurchaseWithUpgradeCurrency", &TireStatUpgradePanel::MakePurchaseWithUpgradeCurrency);
    type.Command("MakePurchaseWithRV", &TireStatUpgradePanel::MakePurchaseWithRV);
}

} // namespace holdvane
