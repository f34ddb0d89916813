/*
 * Fills the garage's compare views with the stats and modifiers of what a car wears now. Show runs
 * the view's own Compare, which fills stat bars and modifier slots, and then slides the view in;
 * Hide slides it out and lets RestorePanels undo what Compare changed on the main panels. Compare
 * looks the car and its items up afresh at each showing, so the views hold no item between two
 * showings. A missing car or item ends in empty bars and empty slots, not in stale ones.
 */
#include "progression/items/upgrade_compare_views.h"

#include "engine/canvas/image.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/effects/effect.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/scene/garage_manager.h"
#include "garage/screens/car_stat_upgrade_panel.h"
#include "garage/screens/car_upgrade_ui.h"
#include "garage/widgets/tire_stat_upgrade_panel.h"
#include "garage/widgets/wheel_upgrades_handler.h"
#include "progression/items/enchantment_manager.h"
#include "progression/items/randomized_item_data.h"
#include "progression/items/randomized_item_data_base.h"
#include "progression/items/wheels_handler.h"

#include <algorithm>

namespace holdvane {

namespace {

/// The car stat panels show their fully upgraded values in the next-stage bars, or put them back.
void CarPanelsNextStage(const engine::Ref<CarUpgradeUI>& window, bool show) {
    // A view whose window or screen is not linked still compares; it just leaves the main panels
    // alone.
    if (!window)
        return;
    for (const engine::Ref<CarStatUpgradePanel>& panel : window->statPanels)
        if (panel)
            show ? panel->ShowNextStageValue() : panel->HideNextStageValue();
}

void TirePanelsNextStage(const engine::Ref<TireUpgradeUI>& screen, bool show) {
    if (!screen)
        return;
    for (const engine::Ref<TireStatUpgradePanel>& panel : screen->statPanels)
        if (panel)
            show ? panel->ShowNextStageValue() : panel->HideNextStageValue();
}

// An empty id stands for nothing worn and gives null without a lookup. The lookup is limited to
// the player's container, so an id that is known only elsewhere does not count as worn.
std::shared_ptr<RandomizedItemData> PlayerItem(const std::string& id) {
    if (id.empty())
        return nullptr;
    return RandomizedItemDataBase::GetItem(id, false, std::string(RandomizedItemDataBase::PlayerContainer));
}

/// The stages of the wheels that the garage car wears; null when it wears none.
std::shared_ptr<WheelUpgradesSettings> WornWheelsState() {
    const CarSettingsState* car = GarageManager::CurrentCar();
    // An id alone is not enough: it must also resolve to an item that the player has, or the
    // caller gets null and shows empty bars.
    if (!car || !PlayerItem(car->GetWheelsID()))
        return nullptr;
    return WheelUpgradesHandler::GetState(car->GetWheelsID());
}

void SetFill(const engine::Ref<engine::Image>& bar, float value) {
    if (bar)
        bar->SetFillAmount(value);
}

} // namespace

void ProgressCompareManagement::Fill(float current, float max) const {
    SetFill(currentProgressBar, current);
    SetFill(nextProgressBar, max);
    SetFill(maxProgressBar, max);
}

// Cars are read through `type` and wheels through `wheelType`; the selector that does not apply is
// ignored.
void ProgressCompareManagement::AssignCarValues(const CarSettingsState& state) const {
    Fill(state.GetStatDisplayUpgradeValue(type, UpgradeValueStage::Current),
         state.GetStatDisplayUpgradeValue(type, UpgradeValueStage::Max));
}

void ProgressCompareManagement::AssignWheelsValues(const WheelUpgradesSettings* settings) const {
    // The bars are reused between showings, so they are emptied here; returning at once would
    // leave the fill of the wheels compared before.
    if (!settings) {
        Fill(0, 0);
        return;
    }
    Fill(settings->GetStatDisplayUpgradeValue(wheelType, UpgradeValueStage::Current),
         settings->GetStatDisplayUpgradeValue(wheelType, UpgradeValueStage::Max));
}

void ProgressCompareManagement::Describe(engine::TypeBuilder<ProgressCompareManagement>& type) {
    type.Field("type", &ProgressCompareManagement::type);
    type.Field("wheelType", &ProgressCompareManagement::wheelType);
    type.Field("currentProgressBar", &ProgressCompareManagement::currentProgressBar);
    type.Field("nextProgressBar", &ProgressCompareManagement::nextProgressBar);
    type.Field("maxProgressBar", &ProgressCompareManagement::maxProgressBar);
}

void SlotCompareManagemnt::LoopSlots(const RandomizedItemData* item) const {
    if (!item) {
        for (const auto& slot : slots)
            if (slot) {
                // An earlier item may have collapsed this slot with Play, so the effect is
                // reversed before the slot is shown.
                slot->PlayReverse(true);
                slot->Object().SetActive(true);
                slot->AssignValue(std::nullopt);
            }
        return;
    }
    const std::vector<ModifiablePropertyInstance> mods = item->GetAllAppliedMods();
    const int entries = item->GetModCount();
    // An item can have more entries than the view has slots, and fewer modifiers than entries.
    // With 5 slots, 3 entries and 2 modifiers, slots 0 and 1 show the modifiers, slot 2 opens
    // empty, and slots 3 and 4 collapse.
    const int open = std::min(static_cast<int>(slots.size()), entries);
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
        EnchantmentSlot* slot = slots[i].Get();
        if (!slot)
            continue;
        if (i < open) {
            slot->PlayReverse(true);
            slot->Object().SetActive(true);
            slot->AssignValue(i < static_cast<int>(mods.size()) ? std::optional(mods[i]) : std::nullopt);
        } else {
            // The value is not cleared on collapse; the branches that open a slot always assign a
            // new one.
            slot->Play(true);
        }
    }
}

void SlotCompareManagemnt::Describe(engine::TypeBuilder<SlotCompareManagemnt>& type) {
    type.Field("slots", &SlotCompareManagemnt::slots);
}

void UpgradeCompareView::Show() {
    // Comparing comes first, so that the view already holds the present values when it starts to
    // slide in.
    Compare();
    if (slideEffect)
        slideEffect->Play();
}

void UpgradeCompareView::Hide() {
    if (slideEffect)
        slideEffect->PlayReverse();
    // Runs even without a slide effect, since the main panels were switched by Compare and not by
    // the slide.
    RestorePanels();
}

void UpgradeCompareView::Describe(engine::TypeBuilder<UpgradeCompareView>& type) {
    type.Base<engine::Component>();
    type.Field("slideEffect", &UpgradeCompareView::slideEffect);
    type.Field("slotComparer", &UpgradeCompareView::slotComparer);
    type.Command("Show", &UpgradeCompareView::Show);
    type.Command("Hide", &UpgradeCompareView::Hide);
}

void CarUpgradeUICompare::Compare() {
    // Done before the check for a car, so that the switch happens on both paths and RestorePanels
    // in Hide always has its counterpart.
    CarPanelsNextStage(window, true);
    const CarSettingsState* car = CarSettingsHandler::CurrentCar();
    if (!car) {
        // The list holds pointers, which spares copying the bar sets with their references.
        for (const auto* bar : {&engine_, &health, &damage, &armor, &nitro})
            bar->Fill(0, 0);
        slotComparer.LoopSlots(nullptr);
        return;
    }
    for (const auto* bar : {&engine_, &health, &damage, &armor, &nitro})
        bar->AssignCarValues(*car);
    // The local pointer keeps the item alive while LoopSlots works on the raw one.
    const auto mods = car->GetCarModsItem();
    slotComparer.LoopSlots(mods.get());
}

void CarUpgradeUICompare::RestorePanels() {
    CarPanelsNextStage(window, false);
}

void CarUpgradeUICompare::Describe(engine::TypeBuilder<CarUpgradeUICompare>& type) {
    type.Base<UpgradeCompareView>();
    type.Field("window", &CarUpgradeUICompare::window);
    // Registered without the underscore that keeps the member's name apart from the `engine`
    // namespace.
    type.Field("engine", &CarUpgradeUICompare::engine_);
    type.Field("health", &CarUpgradeUICompare::health);
    type.Field("damage", &CarUpgradeUICompare::damage);
    type.Field("armor", &CarUpgradeUICompare::armor);
    type.Field("nitro", &CarUpgradeUICompare::nitro);
}

void TireUpgradeCompareUI::Compare() {
    TirePanelsNextStage(upgradePanel, true);
    const CarSettingsState* car = GarageManager::CurrentCar();
    // The previewed wheels only go into the log line; the bars and slots below describe the worn
    // ones.
    const auto previewed = WheelsHandler::CurrentGarageWheels();
    engine::LogInfo("Current Wheels: {} to wheels: {}", car ? car->GetWheelsID() : std::string(),
                    previewed ? previewed->ItemUniqueID() : std::string());
    // Null when no wheels are worn, which AssignWheelsValues turns into empty bars. The local
    // pointer owns the state for the length of the loop.
    const auto state = WornWheelsState();
    for (const auto* bar : {&grip, &heal, &jump})
        bar->AssignWheelsValues(state.get());
    const auto worn = car ? PlayerItem(car->GetWheelsID()) : nullptr;
    slotComparer.LoopSlots(worn.get());
}

void TireUpgradeCompareUI::RestorePanels() {
    TirePanelsNextStage(upgradePanel, false);
}

void TireUpgradeCompareUI::Describe(engine::TypeBuilder<TireUpgradeCompareUI>& type) {
    type.Base<UpgradeCompareView>();
    type.Field("upgradePanel", &TireUpgradeCompareUI::upgradePanel);
    type.Field("grip", &TireUpgradeCompareUI::grip);
    type.Field("heal", &TireUpgradeCompareUI::heal);
    type.Field("jump", &TireUpgradeCompareUI::jump);
}

void WheelsUpgradeCompare::Compare() {
    CarPanelsNextStage(window, true);
    const auto state = WornWheelsState();
    for (const auto* bar : {&grip, &heal, &jump})
        bar->AssignWheelsValues(state.get());
    // The slots take the car from CarSettingsHandler, whereas the bars above take it from
    // GarageManager.
    const auto worn = WheelsHandler::CurrentWheels();
    slotComparer.LoopSlots(worn.get());
}

void WheelsUpgradeCompare::RestorePanels() {
    CarPanelsNextStage(window, false);
}

void WheelsUpgradeCompare::Describe(engine::TypeBuilder<WheelsUpgradeCompare>& type) {
    type.Base<UpgradeCompareView>();
    type.Field("window", &WheelsUpgradeCompare::window);
    type.Field("grip", &WheelsUpgradeCompare::grip);
    type.Field("heal", &WheelsUpgradeCompare::heal);
    type.Field("jump", &WheelsUpgradeCompare::jump);
}

// Hubs have no stat bars here, and no main panel is switched, so the empty RestorePanels of the
// base is enough. Without a car or a worn hub all slots show empty.
void RandomizedItemCompare::Compare() {
    const CarSettingsState* car = GarageManager::CurrentCar();
    const auto worn = car ? PlayerItem(car->GetWheelHubsID()) : nullptr;
    slotComparer.LoopSlots(worn.get());
}

void RandomizedItemCompare::Describe(engine::TypeBuilder<RandomizedItemCompare>& type) {
    type.Base<UpgradeCompareView>();
}

} // namespace holdvane
