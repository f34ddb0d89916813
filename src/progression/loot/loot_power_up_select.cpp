/*
 * Lets the player move owned power-ups into pre-match slots and back, with the store's currency
 * counts as the stock. A press on a button spends one unit and writes the button's id into an
 * empty slot; a press on that slot finds the button by the id and returns the unit. Both lean on
 * the store's count event, which arrives in CurrencyChanged and refreshes whether the button can
 * be pressed, so `selected` has to be set before the count changes. Buttons and slots reach each
 * other through the window's static Instance, and the window also hands its slots to
 * CarSettingsHandler.
 */
#include "progression/loot/loot_power_up_select.h"

#include "engine/canvas/image.h"
#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "garage/cars/car_settings_handler.h"
#include "hud/minimap/minimap.h"
#include "menus/labels/display_item_count.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"

#include <algorithm>

namespace holdvane {

// LootPowerUpButton ----------------------------------------------------------------------------------------------

void LootPowerUpButton::Init() {
    displayCurrency = GetComponentInChildren<DisplayCurrencyCount>(engine::Inactive::Include);
    if (displayCurrency)
        displayCurrency->currencyID = currencyID;
    if (const auto& store = Velmoran::Core::Store) {
        // Init runs when the window is made and again at every showing, so an earlier subscription
        // is dropped first; otherwise one count change would be handled several times.
        store->CurrencyCountChanged.RemoveAll(this);
        store->CurrencyCountChanged.Add(this, &LootPowerUpButton::CurrencyChanged);
        currencyCount = store->GetCurrencyCount(currencyID);
    }
    // The count's widget was made before the store had the player's counts.
    if (displayCurrency && displayCurrency->countDisplay)
        displayCurrency->countDisplay->SetCount(static_cast<std::int32_t>(currencyCount));
    image = GetComponent<engine::Image>();
    // After an earlier Repaint this colour can carry the faded alpha. That has no effect, since
    // Repaint overwrites alpha and takes only red, green and blue from here.
    if (image)
        color = image->GetColor();
    active = CheckActive();
    selected = false;
    Repaint();
}

// The store's event holds this object as its receiver, so the subscription must end before the
// button is gone.
void LootPowerUpButton::OnDestroy() {
    if (const auto& store = Velmoran::Core::Store)
        store->CurrencyCountChanged.RemoveAll(this);
}

void LootPowerUpButton::Repaint() {
    if (!image)
        return;
    engine::Color shown = color;
    shown.a = active ? 1.f : 0.2f;
    image->SetColor(shown);
}

void LootPowerUpButton::CurrencyChanged(const std::string& id, std::int64_t count) {
    if (id != currencyID)
        return;
    currencyCount = count;
    // Repaints only when the state flips: for an unselected button, 3 units to 2 changes nothing
    // on screen, while 1 to 0 fades it.
    const bool was = active;
    active = CheckActive();
    if (active != was)
        Repaint();
}

void LootPowerUpButton::OnClick() {
    if (!active || !LootPowerUpSelect::Instance)
        return;
    const auto& slots = LootPowerUpSelect::Instance->slots;
    // The slots were sorted by AddSlots, so the first empty one found is the one with the lowest
    // orderIndex.
    const auto free = std::find_if(slots.begin(), slots.end(), [](const auto& slot) { return slot && slot->empty; });
    if (free == slots.end()) {
        engine::LogInfo("All slots are occupied.");
        return;
    }
    LootPowerUpSlot& slot = **free;
    // Set before the unit is spent, because CurrencyChanged evaluates CheckActive with it. With 3
    // units owned the count drops to 2, which alone would leave the button active; `selected` is
    // what blocks a second press.
    selected = true;
    slot.powerUpID = powerUpID;
    if (slot.icon && icon)
        slot.icon->SetSprite(icon->Sprite());
    slot.empty = false;
    // The count event that follows makes the button inactive.
    if (const auto& store = Velmoran::Core::Store)
        store->AddCurrency(currencyID, -1);
}

// Gives the same result as CheckActive once `selected` is false. It touches neither the slot nor
// the store, so no unit comes back through here.
void LootPowerUpButton::Unselect() {
    selected = false;
    active = currencyCount > 0;
    Repaint();
}

void LootPowerUpButton::FillRandom() {
    const auto& store = Velmoran::Core::Store;
    if (!store || !LootPowerUpSelect::Instance)
        return;
    // The upper bound of the range is exclusive. Each new count reaches its button through the
    // store's event, so nothing is repainted here.
    for (const auto& button : LootPowerUpSelect::Instance->buttons)
        if (button && !button->currencyID.empty())
            store->SetCurrencyCount(button->currencyID, engine::Random::Shared().Range(0, 10));
}

void LootPowerUpButton::Describe(engine::TypeBuilder<LootPowerUpButton>& type) {
    type.Name("Holdvane.LootPowerUpButton");
    type.Base<engine::Component>();
    type.Field("powerUpID", &LootPowerUpButton::powerUpID);
    type.Field("currencyID", &LootPowerUpButton::currencyID);
    type.Field("icon", &LootPowerUpButton::icon);
    type.Field("selected", &LootPowerUpButton::selected);
    type.Field("active", &LootPowerUpButton::active);
    type.Field("currencyCount", &LootPowerUpButton::currencyCount);
    type.Command("OnClick", &LootPowerUpButton::OnClick);
    type.Command("FillRandom", &LootPowerUpButton::FillRandom);
}

void PowerUpSelect::Describe(engine::TypeBuilder<PowerUpSelect>& type) {
    type.Name("Holdvane.PowerUpSelect");
    type.Base<engine::Component>();
    type.Field("powerUpID", &PowerUpSelect::powerUpID);
}

// LootPowerUpSlot ------------------------------------------------------------------------------------------------

void LootPowerUpSlot::OnStart() {
    if (!text)
        text = GetComponentInChildren<Velmoran::UI::Label>(engine::Inactive::Include);
    // Kept so that OnClick can restore the empty look after a power-up's icon has replaced it.
    if (icon)
        defaultIcon = icon->Sprite();
}

// Looks for the button whose id the slot holds. An empty slot holds EmptyID, so a press on it does
// nothing as long as no button uses that id.
void LootPowerUpSlot::OnClick() {
    if (!LootPowerUpSelect::Instance)
        return;
    for (const auto& button : LootPowerUpSelect::Instance->buttons) {
        if (!button || button->powerUpID != powerUpID)
            continue;
        // Cleared before the unit is returned, so that the count event finds the button pressable
        // again: with 0 units left, the count becomes 1 and CheckActive turns true.
        button->selected = false;
        if (icon)
            icon->SetSprite(defaultIcon);
        if (const auto& store = Velmoran::Core::Store)
            store->AddCurrency(button->currencyID, 1);
        // The loop runs on, but powerUpID is now EmptyID, so a second button with the same id is
        // not given a unit as well.
        Clear();
    }
}

void LootPowerUpSlot::Clear() {
    powerUpID = EmptyID;
    empty = true;
    if (text)
        text->SetTextDirectly(std::string(EmptyID));
}

int LootPowerUpSlot::CompareTo(const LootPowerUpSlot& other) const {
    return orderIndex < other.orderIndex ? -1 : orderIndex > other.orderIndex ? 1 : 0;
}

void LootPowerUpSlot::Describe(engine::TypeBuilder<LootPowerUpSlot>& type) {
    type.Name("Holdvane.LootPowerUpSlot");
    type.Base<engine::Component>();
    type.Field("text", &LootPowerUpSlot::text);
    type.Field("empty", &LootPowerUpSlot::empty);
    type.Field("powerUpID", &LootPowerUpSlot::powerUpID);
    type.Field("orderIndex", &LootPowerUpSlot::orderIndex);
    type.Field("icon", &LootPowerUpSlot::icon);
    type.Command("OnClick", &LootPowerUpSlot::OnClick);
}

// LootPowerUpSelect ----------------------------------------------------------------------------------------------

void LootPowerUpSelect::Open() {
    if (Instance)
        Instance->ShowPause();
}

void LootPowerUpSelect::Initialize() {
    PauseWindow::Initialize();
    Instance = this;
    InitButtons();
    AddSlots();
    showBackground = false;
    // Registered after the pause's own handler, which still reads the state from before the window opened.
    Hidden.Add(this, [this] {
        _pauseStateBeforeMenuOpen = false;
        if (button)
            button->SetActive(true);
    });
}

void LootPowerUpSelect::OnWillShow() {
    PauseWindow::OnWillShow();
    // The buttons read the player's counts afresh, which the store may not have had when the window was made. A
    // power-up still sitting in a slot stays picked: its unit is spent, and only the slot gives it back.
    InitButtons();
    for (const auto& each : buttons) {
        if (!each)
            continue;
        // InitButtons has just cleared `selected` on every button, so the slots are the only
        // record of what is still picked. A button with 2 units whose id sits in a slot ends up
        // selected, inactive and drawn at alpha 0.2.
        const bool inSlot = std::ranges::any_of(
            slots, [&](const auto& slot) { return slot && !slot->empty && slot->powerUpID == each->powerUpID; });
        if (!inSlot)
            continue;
        each->selected = true;
        each->active = each->CheckActive();
        each->Repaint();
    }
}

void LootPowerUpSelect::OnShown() {
    PauseWindow::OnShown();
    // The match's minimap is drawn just below the window, so that it does not cover the selection.
    if (!Minimap::Exists())
        return;
    if (const engine::Ref<Minimap> minimap = Minimap::Instance(); minimap && minimap->HUD)
        minimap->HUD->GetTransform().SetSiblingIndex(GetTransform().SiblingIndex() - 1);
}

void LootPowerUpSelect::OnDestroy() {
    // Instance is cleared only if it still points here, so a window that has since taken its place
    // stays reachable.
    if (Instance.Get() == this)
        Instance = {};
    CarSettingsHandler::powerUpSlots.clear();
    PauseWindow::OnDestroy();
}

void LootPowerUpSelect::InitButtons() {
    for (const auto& each : buttons)
        if (each)
            each->Init();
}

void LootPowerUpSelect::AddSlots() {
    slots = GetComponentsInChildren<LootPowerUpSlot>(engine::Inactive::Include);
    // Slots with equal orderIndex keep the order in which they were found among the children.
    std::stable_sort(slots.begin(), slots.end(),
                     [](const auto& a, const auto& b) { return a && b && a->CompareTo(*b) < 0; });
    // This is a copy of the list, but its references lead to the same slot objects, so later
    // changes to a slot's powerUpID are seen there without another call.
    CarSettingsHandler::powerUpSlots = slots;
}

// Resets the buttons only; a filled slot keeps its power-up.
void LootPowerUpSelect::ButtonsUnselect() {
    for (const auto& each : buttons)
        if (each)
            each->Unselect();
}

void LootPowerUpSelect::Describe(engine::TypeBuilder<LootPowerUpSelect>& type) {
    type.Name("Holdvane.LootPowerUpSelect");
    type.Base<PauseWindow>();
    type.Field("button", &LootPowerUpSelect::button);
    type.Field("buttons", &LootPowerUpSelect::buttons);
    type.Command("Open", &LootPowerUpSelect::Open);
}

} // namespace holdvane
