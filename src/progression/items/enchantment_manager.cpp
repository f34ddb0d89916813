/*
 * Keeps rows of modifier slots in step with the car, wheels or hubs on view in the garage, and
 * turns a picked modifier item into a modifier stored on that item. A row listens for changes of
 * its own view, takes the slot count from the item, then opens, fills or closes its slot widgets.
 * Choosing a slot records it in a selection shared by the rows and shows the window; picking an
 * entry there records the entry as well. The slot has to be chosen before the entry, because its
 * index tells the item where the modifier goes. A modifier item is used up only after the item on
 * view has accepted it.
 */
#include "progression/items/enchantment_manager.h"

#include "app/persistence/sprite_handler.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/canvas/layout.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/sprite.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/scene/garage_manager.h"
#include "garage/scene/garage_vehicle.h"
#include "garage/screens/car_upgrade_ui.h"
#include "garage/screens/select_button.h"
#include "garage/widgets/garage_item_identifiers.h"
#include "menus/carousel/item_scroll_rect_snap.h"
#include "menus/carousel/vehicle_scroll_rect_snap.h"
#include "progression/items/enchantments_window.h"
#include "progression/items/randomized_item_data.h"
#include "progression/items/randomized_item_data_base.h"
#include "progression/items/wheels_handler.h"
#include "progression/records/achievements.h"
#include "ui/controls/label.h"

#include <algorithm>

namespace holdvane {

namespace {

using View = CarUpgradeUI::View;

// Switches the image's whole scene object, so anything placed under it goes with it; a missing
// image is skipped.
void SetShown(const engine::Ref<engine::Image>& image, bool shown) {
    if (image)
        image->Object().SetActive(shown);
}

// Searches the player's container alone, and an empty ID, as from a car part without an item,
// gives null without a search.
std::shared_ptr<RandomizedItemData> PlayerItem(const std::string& id) {
    if (id.empty())
        return nullptr;
    return RandomizedItemDataBase::GetItem(id, false, std::string(RandomizedItemDataBase::PlayerContainer));
}

std::shared_ptr<RandomizedItemData> ShownCarMods() {
    const CarSettingsState* car = GarageManager::CurrentCar();
    return car ? car->GetCarModsItem() : nullptr;
}

/// Redraws the slot markers of the carousel cell in front.
void ChangeRectItemSlot(ScrollRectSnap* rectSnap, const RandomizedItemData& item) {
    // The carousel is null when the upgrade screen is not there; the modifier is stored all the
    // same and just the markers stay undrawn.
    if (!rectSnap)
        return;
    if (engine::RectTransform* element = rectSnap->CurrentElement())
        if (auto id = element->Object().GetComponent<GarageItemTypeID>())
            id->FillSlots(item);
}

/// The texts of an empty slot: while the player owns a modifier a tap fits it, otherwise crates bring them.
constexpr const char* EmptySlotFitKey = "mods_slotFit";
constexpr const char* EmptySlotWinKey = "mods_slotWin";

// Compares unique IDs, so two separate objects for one item match. Two nulls do not match, which
// keeps "nothing shown" from passing for "nothing worn".
bool SameItem(const std::shared_ptr<RandomizedItemData>& a, const std::shared_ptr<RandomizedItemData>& b) {
    return a && b && a->ItemUniqueID() == b->ItemUniqueID();
}

} // namespace

// Tier marks.

std::string EnchantmentManager::GetTierID(int tier) {
    // The achievements' tier list names the marks of every tier.
    const std::shared_ptr<AchievementsConfigNode> node = AchievementsConfigNode::Instance();
    return node ? node->GetTierID(tier) : std::string();
}

// An empty tier ID means there is no tier list, and it gives a null sprite without asking the
// atlas for a nameless one.
std::shared_ptr<engine::Sprite> EnchantmentManager::GetTierICon(int tier) {
    const std::string id = GetTierID(tier);
    return id.empty() ? nullptr : SpriteHandler::GetSpriteFromDefaultAtlas(id);
}

// Shared selection.

EnchantmentsWindow* EnchantmentManager::Window() {
    // The window is looked up again whenever the kept reference is empty, so a window created
    // later is still found. The result can be null.
    if (!window)
        if (EnchantmentsWindow* found = EnchantmentsWindow::Instance())
            window = *found;
    return window.Get();
}

// Returns a copy of the active row's list: changing the list does not change the row, but the
// references in it reach the real slots.
std::vector<engine::Ref<EnchantmentSlot>> EnchantmentManager::Slots() {
    return active ? active->slots : std::vector<engine::Ref<EnchantmentSlot>>{};
}

void EnchantmentManager::SetSelectedSlot(EnchantmentSlot* slot) {
    selectedSlot = slot ? engine::Ref<EnchantmentSlot>(*slot) : engine::Ref<EnchantmentSlot>();
}

// The old entry's highlight goes off before the new one's comes on, so picking the same entry
// twice leaves it lit. Null clears the selection. The event is raised in either case, after the
// selection has changed, so a listener that reads the shared selection sees the new one.
void EnchantmentManager::SetSelectedEnchantment(Enchantment* enchantment) {
    if (Enchantment* previous = selectedEnchantment.Get(); previous && previous->highlightEnchantmentObject)
        previous->highlightEnchantmentObject->SetActive(false);
    selectedEnchantment = enchantment ? engine::Ref<Enchantment>(*enchantment) : engine::Ref<Enchantment>();
    if (enchantment && enchantment->highlightEnchantmentObject)
        enchantment->highlightEnchantmentObject->SetActive(true);
    SelectedEnchantmentChanged.Raise(enchantment);
}

std::vector<std::string> EnchantmentManager::ModifiersUniqueIDs() {
    return RandomizedItemDataBase::GetAllIDsOfType(RandomizedItemTypes::Modifier,
                                                   std::string(RandomizedItemDataBase::PlayerContainer));
}

// Only drops the shared references: no highlight is switched off and SelectedEnchantmentChanged is
// not raised.
void EnchantmentManager::Reset() {
    active = {};
    window = {};
    selectedSlot = {};
    selectedEnchantment = {};
}

// For wheels and hubs this is the garage's current item, which need not be the one the car wears;
// WornItem gives that one. Null means that the view has no item or takes no modifiers.
std::shared_ptr<RandomizedItemData> EnchantmentManager::ItemUnderView(View view) {
    switch (view) {
    case View::CarView: return ShownCarMods();
    case View::WheelsView: return WheelsHandler::CurrentGarageWheels();
    case View::WheelHubsView: return WheelsHandler::CurrentGarageWheelHubs();
    }
    return nullptr;
}

// Works on whichever row is active, not on a given one. A missing row, an index out of range or a
// closed slot makes it return without changing the selection.
void EnchantmentManager::SetEnchantmentSlot(int slot) {
    EnchantmentManager* manager = active.Get();
    if (!manager)
        return;
    // In the car view the player must have obtained the car; the check is not made for wheels and
    // hubs.
    if (CarUpgradeUI::CurrentView() == View::CarView) {
        const CarSettingsState* car = GarageManager::CurrentCar();
        if (!car || !CarSettingsHandler::IsCarObtained(car->ID()))
            return;
    }
    auto& row = manager->slots;
    if (slot < 0 || slot >= static_cast<int>(row.size()) || !row[slot] || !row[slot]->Active())
        return;
    // The lowest free slot is filled first; a filled slot is replaced only when no free slot lies below it.
    for (int i = 0; i < slot; ++i)
        if (row[i] && !row[i]->Modifier() && !row[i]->Persistant()) {
            slot = i;
            break;
        }
    EnchantmentSlot& chosen = *row[slot];
    SetSelectedSlot(&chosen);
    // AssignValueAndSave reads this index later to store the modifier, so it has to be set before
    // an entry can be applied.
    chosen.Index = slot;
    chosen.Select(true);
    if (EnchantmentsWindow* shown = Window())
        shown->Show();
}

// One row.

void EnchantmentManager::OnStart() {
    initialized = true;
    // A row follows the one event that fits its type, while the view and ownership events below
    // are followed by all types.
    switch (type) {
    case View::WheelHubsView: WheelsHandler::WheelHubsChanged.Add(this, &EnchantmentManager::WheelHubsChanged); break;
    case View::WheelsView: WheelsHandler::WheelsChanged.Add(this, &EnchantmentManager::WheelsChanged); break;
    case View::CarView: GarageManager::FollowShownCar(this, &EnchantmentManager::OnCarChanged); break;
    }
    active = *this;
    CarUpgradeUI::ViewChanged.Add(this, &EnchantmentManager::CarUpgradeUI_ViewChanged);
    RandomizedItemDataBase::ItemGrantedToPlayer.Add(this, &EnchantmentManager::OnModifiersOwnedChanged);
    RandomizedItemDataBase::ItemRemovedFromPlayer.Add(this, &EnchantmentManager::OnModifiersOwnedChanged);
    // Comes after the subscriptions, so a row that starts out of view is already signed up for the
    // view change that concerns it.
    if (type != CarUpgradeUI::CurrentView())
        Object().SetActive(false);
    PanelEnter();
}

void EnchantmentManager::OnEnable() {
    // Makes the next LoopSlots open and fill its slots anew, even those still marked active from
    // the last time the row was shown.
    panelEntered = true;
    active = *this;
}

void EnchantmentManager::OnDestroy() {
    WheelsHandler::WheelHubsChanged.RemoveAll(this);
    WheelsHandler::WheelsChanged.RemoveAll(this);
    CarUpgradeUI::ViewChanged.RemoveAll(this);
    RandomizedItemDataBase::ItemGrantedToPlayer.RemoveAll(this);
    RandomizedItemDataBase::ItemRemovedFromPlayer.RemoveAll(this);
    GarageManager::StopFollowingShownCar(this);
    // Another row may have become the active one meanwhile, and its claim must survive the end of
    // this row.
    if (active.Get() == this)
        active = {};
}

void EnchantmentManager::OnModifiersOwnedChanged(const std::shared_ptr<RandomizedItemData>& item) {
    // The plus and the words on the empty slots follow whether there is a modifier to put in.
    if (!item || item->Type != RandomizedItemTypes::Modifier)
        return;
    // Setting "no modifier" on a slot that is already empty changes no content, but it runs the
    // checks for the plus and the hint again. Filled slots are left alone.
    for (auto& slot : slots)
        if (slot && !slot->Modifier())
            slot->SetModifier(std::nullopt);
}

void EnchantmentManager::CarUpgradeUI_ViewChanged(View view) {
    if (view == type)
        active = *this;
    if (type == CarUpgradeUI::CurrentView() && initialized)
        PanelEnter();
}

// What the current car has fitted, or null without a car. PanelEnter sizes the row by this item,
// whereas the change handlers for wheels and hubs use the previewed one.
std::shared_ptr<RandomizedItemData> EnchantmentManager::WornItem() const {
    const CarSettingsState* car = GarageManager::CurrentCar();
    switch (type) {
    case View::WheelHubsView: return car ? PlayerItem(car->GetWheelHubsID()) : nullptr;
    case View::WheelsView: return car ? PlayerItem(car->GetWheelsID()) : nullptr;
    case View::CarView: return ShownCarMods();
    }
    return nullptr;
}

void EnchantmentManager::PanelEnter() {
    if (type != View::CarView && type != View::WheelsView && type != View::WheelHubsView) {
        engine::LogError("Type not found");
        SetActiveSlots();
        return;
    }
    if (type != CarUpgradeUI::CurrentView())
        return;
    // Has to run before SetActiveSlots, which reads the slot count set here. If the row is
    // inactive the call returns early and the earlier count still holds.
    OnRandomizedItemChanged(WornItem());
    SetActiveSlots();
}

void EnchantmentManager::OnCarChanged(GarageVehicle& vehicle) {
    CarSettingsState* state = CarSettingsHandler::GetState(vehicle.vehicleType);
    OnRandomizedItemChanged(state ? state->GetCarModsItem() : nullptr);
}

// The event's arguments are ignored; the previewed wheels are read afresh from the current car,
// and an empty ID collapses the row.
void EnchantmentManager::WheelsChanged(const std::string&, CarSettingsState*) {
    const CarSettingsState* car = GarageManager::CurrentCar();
    OnRandomizedItemChanged(car ? PlayerItem(car->GetPreviewWheelsID()) : nullptr);
}

void EnchantmentManager::WheelHubsChanged(const std::string&, CarSettingsState*) {
    const CarSettingsState* car = GarageManager::CurrentCar();
    OnRandomizedItemChanged(car ? PlayerItem(car->GetPreviewWheelHubsID()) : nullptr);
}

void EnchantmentManager::OnRandomizedItemChanged(const std::shared_ptr<RandomizedItemData>& item) {
    // A row out of view can still be reached by events. It then keeps its count and slots, and
    // does not report a preview item that belongs to another view.
    if (!IsActiveAndEnabled())
        return;
    // A view without an item (no hubs previewed or worn) collapses its row.
    currentSlotsCount = item ? item->GetModCount() : 0;
    LoopSlots(currentSlotsCount);
    ShowNoSlotsHint();
    GarageManager::OnPreviewItemChanged(item);
}

void EnchantmentManager::ShowNoSlotsHint() {
    if (noSlotsHint)
        noSlotsHint->SetActive(ShowsNoSlots());
}

// Brings the row to `count` open slots. It reads the view on screen rather than the row's type,
// and an unsupported view leaves the slots as they are.
void EnchantmentManager::LoopSlots(int count) {
    const View view = CarUpgradeUI::CurrentView();
    if (view != View::CarView && view != View::WheelsView && view != View::WheelHubsView) {
        engine::LogError("View not implemented");
        return;
    }
    const auto item = ItemUnderView(view);
    const std::vector<ModifiablePropertyInstance> mods =
        item ? item->GetAllAppliedMods() : std::vector<ModifiablePropertyInstance>{};
    const int entries = item ? item->GetModCount() : 0;
    const int widgets = static_cast<int>(slots.size());
    // An item with more slots than the panel has widgets is refused as a whole rather than shown
    // in part.
    if (entries > widgets) {
        engine::LogError("More mods than slots on panel.");
        return;
    }
    // With 4 widgets, a count of 2 and only slot 0 open, slot 0 is refilled in place, slot 1 is
    // opened and filled, and slots 2 and 3 are closed if they were open.
    const int open = std::min(widgets, count);
    bool refilled = false;
    for (int i = 0; i < widgets; ++i) {
        EnchantmentSlot* slot = slots[i].Get();
        if (!slot)
            continue;
        if (i < open) {
            if (!slot->Active() || panelEntered) {
                // Opened at once, without animation, and before the value is assigned: the plus
                // and the empty hint show only on a slot that is already active.
                slot->PlayReverse(true);
                slot->SetActive(true);
                slot->AssignValue(i < static_cast<int>(mods.size()) ? std::optional(mods[i]) : std::nullopt);
                // Without an item `entries` is 0, so the index test also keeps the null `item`
                // from being used.
                slot->SetPersistant(i < entries && item->IsMod(i));
            } else if (!refilled) {
                // SetActiveSlots refills the whole row, so one call is enough however many slots
                // were already open.
                refilled = true;
                SetActiveSlots();
            }
        } else if (slot->Active()) {
            slot->Play(true);
        }
    }
    // Reached only after a full pass; the early returns above keep the flag, so the next call
    // still refills everything.
    panelEntered = false;
}

// Refills the slots without opening or closing them. It goes by the row's own type, and entries
// past the current slot count are treated as empty.
void EnchantmentManager::SetActiveSlots() {
    const auto item = ItemUnderView(type);
    const std::vector<ModifiablePropertyInstance> mods =
        item ? item->GetAllAppliedMods() : std::vector<ModifiablePropertyInstance>{};
    if (currentSlotsCount > static_cast<int>(slots.size())) {
        engine::LogError("More slots in modifier than on UI.");
        return;
    }
    // A car's slots are all the player's; a wheel or hub may bring modifiers of its own.
    const bool fixedEntries = type != View::CarView;
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
        EnchantmentSlot* slot = slots[i].Get();
        if (!slot)
            continue;
        // A filled `mods` list implies that `item` is not null, which the IsMod call below relies
        // on.
        if (i < static_cast<int>(mods.size()) && i < currentSlotsCount) {
            slot->SetModifier(mods[i]);
            slot->SetPersistant(fixedEntries && item->IsMod(i));
        } else {
            slot->SetPersistant(false);
            slot->SetModifier(std::nullopt);
        }
    }
}

void EnchantmentManager::SlotsDisable() {
    for (auto& slot : slots)
        if (slot)
            slot->Interactable(false);
}

// Lifts the lock, but a closed slot still takes no tap, since UpdateButton also asks for the slot
// to be active.
void EnchantmentManager::SlotsEnable() {
    for (auto& slot : slots)
        if (slot)
            slot->Interactable(true);
}

void EnchantmentManager::ChangeHighlightColor(const engine::Color& color) {
    for (auto& slot : slots)
        if (slot && slot->highlightImage)
            slot->highlightImage->SetColor(color);
}

// The parameter `type` hides the row's field of the same name; the field is bound through its
// member pointer.
void EnchantmentManager::Describe(engine::TypeBuilder<EnchantmentManager>& type) {
    type.Base<engine::Component>();
    type.Field("slots", &EnchantmentManager::slots);
    type.Field("noSlotsHint", &EnchantmentManager::noSlotsHint);
    type.Field("type", &EnchantmentManager::type);
    type.Command("ShowsNoSlots", &EnchantmentManager::ShowsNoSlots);
    type.Command("SetEnchantmentSlot", &EnchantmentManager::SetEnchantmentSlot);
    type.Command("SlotsDisable", &EnchantmentManager::SlotsDisable);
    type.Command("SlotsEnable", &EnchantmentManager::SlotsEnable);
}

// One slot.

void EnchantmentSlot::OnCreate() {
    Initialize();
}

void EnchantmentSlot::OnStart() {
    if (EnchantmentsWindow* shown = EnchantmentsWindow::Instance()) {
        // Kept so that OnDestroy unsubscribes from this very window, whatever Instance gives by
        // then. If no window exists at this point, the slot is not deselected when one hides.
        subscribedWindow = *shown;
        shown->WillHide.Add(this, [this] { Deselect(); });
    }
}

void EnchantmentSlot::OnDestroy() {
    if (subscribedWindow)
        subscribedWindow->WillHide.RemoveAll(this);
    if (sizeEffect.IsRunning())
        sizeEffect.Stop();
}

void EnchantmentSlot::Initialize() {
    // A second run would read the collapsed height as the open one, and the slot could never grow
    // again.
    if (initialized)
        return;
    initialized = true;
    if (!layoutElement)
        layoutElement = Object().GetComponent<engine::LayoutElement>();
    if (layoutElement) {
        // The open height comes from the layout entry and must be read before the next line
        // collapses it.
        startY = layoutElement->minHeight;
        SetHeight(ClosedHeight);
        ShowBody(false);
    }
}

void EnchantmentSlot::ShowBody(bool shown) {
    // A closed slot is no slot of the item: nothing of it shows or takes a tap.
    if (const engine::Ref<engine::CanvasGroup> group = GetComponent<engine::CanvasGroup>()) {
        group->SetAlpha(shown ? 1.f : 0.f);
        group->blocksRaycasts = shown;
    }
}

void EnchantmentSlot::SetHeight(float height) {
    // An unchanged height returns here, which spares the canvas a new layout.
    if (!layoutElement || layoutElement->minHeight == height)
        return;
    layoutElement->minHeight = height;
    // A height set on the layout entry alone would wait for something else to lay the canvas out anew.
    if (const engine::Ref<engine::RectTransform> rect = GetComponent<engine::RectTransform>())
        engine::Canvas::NoteChanged(*rect);
}

// Stops the running size routine first, so that growing and shrinking never pull at one height
// together. Without a host there is nothing to run the routine and the handle stays empty.
void EnchantmentSlot::StartSize(engine::Routine routine) {
    if (sizeEffect.IsRunning())
        sizeEffect.Stop();
    sizeEffect =
        Velmoran::Core::EngineHost ? Velmoran::Core::EngineHost->StartRoutine(std::move(routine)) : engine::Routine{};
}

void EnchantmentSlot::FinishOpen() {
    SetHeight(startY);
    // Cleared before the event is raised, so an animation that a listener starts keeps its handle.
    sizeEffect = {};
    SetActive(true);
    PlayReverseFinished.Raise();
}

void EnchantmentSlot::FinishClose() {
    // Sets the exact closed height, since Shrink ends slightly before its full way.
    SetHeight(ClosedHeight);
    sizeEffect = {};
    // A closed slot is a thin line: what it showed would only peek out of it.
    SetModifier(std::nullopt);
    // The slot is still active during SetModifier, which can bring up the plus and the empty hint;
    // this call switches both off again.
    SetActive(false);
    ShowBody(false);
    PlayFinished.Raise();
}

// Opens the slot; Play closes it. The body is shown before the growth starts, but the slot becomes
// active only in FinishOpen, so it takes no tap on the way. Without a layout element or a host it
// opens at once.
void EnchantmentSlot::PlayReverse(bool immediate) {
    if (sizeEffect.IsRunning())
        sizeEffect.Stop();
    sizeEffect = {};
    ShowBody(true);
    if (immediate || !layoutElement || !Velmoran::Core::EngineHost)
        FinishOpen();
    else
        StartSize(Grow(*this));
}

// The body stays visible while the slot shrinks and is hidden in FinishClose.
void EnchantmentSlot::Play(bool immediate) {
    if (sizeEffect.IsRunning())
        sizeEffect.Stop();
    sizeEffect = {};
    if (immediate || !layoutElement || !Velmoran::Core::EngineHost)
        FinishClose();
    else
        StartSize(Shrink(*this));
}

// Holds a reference instead of `this`, because the slot may be destroyed while the routine waits;
// it is tested again after each frame. At a resizeSpeed of 4 and frames of 0.125 s, p goes 0.5,
// then 1: half open, fully open, and FinishOpen one frame later.
engine::Routine EnchantmentSlot::Grow(engine::Ref<EnchantmentSlot> slot) {
    float p = 0;
    while (slot) {
        p += engine::Time::Delta() * slot->resizeSpeed;
        slot->SetHeight(std::clamp(p, 0.f, 1.f) * (slot->startY - ClosedHeight) + ClosedHeight);
        co_await engine::NextFrame();
        if (p >= 1) {
            if (slot)
                slot->FinishOpen();
            co_return;
        }
    }
}

engine::Routine EnchantmentSlot::Shrink(engine::Ref<EnchantmentSlot> slot) {
    float p = 0;
    while (slot) {
        p += engine::Time::Delta() * slot->resizeSpeed;
        slot->SetHeight(slot->startY + (ClosedHeight - slot->startY) * std::clamp(p, 0.f, 1.f));
        co_await engine::NextFrame();
        // At 0.99 at most a hundredth of the way is left, and FinishClose covers it in one step.
        if (p >= 0.99f) {
            if (slot)
                slot->FinishClose();
            co_return;
        }
    }
}

// Changes what the slot shows and holds, but stores nothing on the item; AssignValueAndSave does
// that. A Tier outside `tiers` leaves the tier image untouched.
void EnchantmentSlot::SetModifier(const std::optional<ModifiablePropertyInstance>& mod) {
    modifier = mod;
    if (mod) {
        const auto data = mod->GetData();
        if (icon) {
            if (data)
                icon->SetSprite(data->GetSprite());
            SetShown(icon, true);
        }
        if (description)
            description->SetTextDirectly(mod->GetDisplayText());
        if (tierImage && mod->Tier >= 0 && mod->Tier < static_cast<int>(tiers.size())) {
            tierImage->SetSprite(tiers[mod->Tier]);
            SetShown(tierImage, true);
        }
        SetUpgradable(false);
    } else {
        SetShown(icon, false);
        SetShown(tierImage, false);
        if (description)
            description->SetTextDirectly("");
        SetUpgradable(EnchantmentManager::Any());
    }
    UpdateEmptyHint();
}

bool EnchantmentSlot::ShowsEmptyHint() const {
    return emptyHint && emptyHint->Object().ActiveSelf();
}

// A closed or filled slot shows neither icon nor hint. An open empty one shows the hint, with the
// "fit" text if the player owns a modifier, otherwise with the "win" text and the icon.
void EnchantmentSlot::UpdateEmptyHint() {
    const bool empty = active && !modifier;
    const bool any = empty && EnchantmentManager::Any();
    if (noModifiersIcon)
        noModifiersIcon->SetActive(empty && !any);
    if (!emptyHint)
        return;
    emptyHint->Object().SetActive(empty);
    if (empty)
        emptyHint->SetText(any ? EmptySlotFitKey : EmptySlotWinKey);
}

// A fixed modifier gets a black border and a locked button; false gives a white border and unlocks
// it.
void EnchantmentSlot::SetPersistant(bool value) {
    if (slotImageBoundary)
        slotImageBoundary->SetColor(value ? engine::Color{0, 0, 0, 1} : engine::Color{1, 1, 1, 1});
    Interactable(!value);
    persistant = value;
}

void EnchantmentSlot::Interactable(bool val) {
    targetInteractable = val;
    UpdateButton();
}

void EnchantmentSlot::SetActive(bool value) {
    // Set first, because the button, the plus and the empty hint below all read it.
    active = value;
    UpdateButton();
    // A collapsed slot shows no plus; an opened empty one shows it while there is a modifier to put in.
    SetUpgradable(value && !modifier && EnchantmentManager::Any());
    UpdateEmptyHint();
}

// The two conditions are kept apart so that closing and reopening a slot does not lose its lock.
void EnchantmentSlot::UpdateButton() {
    if (button)
        button->SetInteractable(active && targetInteractable);
}

void EnchantmentSlot::Select(bool val) {
    SetShown(highlightImage, val);
}

void EnchantmentSlot::SetUpgradable(bool v) {
    if (slotUpgradePlus)
        slotUpgradePlus->SetActive(v && active);
}

// Fills the slot without saving. When the window lists an entry under the modifier's ID, its
// selected display is updated as well; an empty value leaves the window alone.
void EnchantmentSlot::AssignValue(const std::optional<ModifiablePropertyInstance>& mod) {
    SetModifier(mod);
    if (!mod)
        return;
    if (EnchantmentsWindow* shown = EnchantmentsWindow::Instance();
        shown && shown->enchantmentsObjects.contains(mod->ID) && shown->currentSelected)
        shown->currentSelected->SetModifier(modifier);
}

void EnchantmentSlot::AssignValueAndSave(Enchantment* enchantment) {
    if (!enchantment || !enchantment->Modifier())
        return;
    const ModifiablePropertyInstance mod = *enchantment->Modifier();
    const std::string itemID = enchantment->ID;
    // Parent and place must be read before the entry is detached, as they are what puts it back if
    // the item refuses the modifier.
    const engine::Ref<engine::Transform> list = enchantment->GetTransform().Parent();
    const int place = enchantment->GetTransform().SiblingIndex();
    enchantment->Object().SetActive(false);
    enchantment->GetTransform().SetParent({});
    EnchantmentsWindow* shown = EnchantmentsWindow::Instance();
    if (shown && shown->currentSelected)
        shown->currentSelected->SetModifier(mod);
    SetModifier(mod);

    EnchantmentSlot* selected = EnchantmentManager::SelectedSlot();
    // The index comes from the slot chosen in SetEnchantmentSlot; the slot's own index serves only
    // when none is selected.
    const int index = selected ? selected->Index : Index;
    const View view = CarUpgradeUI::CurrentView();
    const auto item = EnchantmentManager::ItemUnderView(view);
    // Applied before the modifier item is destroyed further down, so a refusal does not cost the
    // player the item.
    if (!item || !item->TryApplyModToSlot(index, mod)) {
        // Nothing was stored: the modifier item stays the player's, so its entry goes back into the list.
        enchantment->GetTransform().SetParent(list, engine::Keep::LocalPose);
        enchantment->GetTransform().SetSiblingIndex(place);
        return;
    }
    CarUpgradeUI* screen = CarUpgradeUI::Instance().Get();
    switch (view) {
    case View::WheelHubsView:
        ChangeRectItemSlot(screen ? screen->hubsRectSnap.Get() : nullptr, *item);
        // The select button is told only if the changed hubs are also the current ones; a change
        // to merely previewed hubs does not concern it.
        if (SameItem(item, WheelsHandler::CurrentWheelHubs()))
            SelectButton::OnEnchantmentsStateChanged(View::WheelHubsView, item);
        break;
    case View::WheelsView:
        ChangeRectItemSlot(screen ? screen->wheelsRectSnap.Get() : nullptr, *item);
        if (SameItem(item, WheelsHandler::CurrentWheels()))
            SelectButton::OnEnchantmentsStateChanged(View::WheelsView, item);
        break;
    case View::CarView:
        ChangeRectItemSlot(screen ? screen->vehicleRectSnap.Get() : nullptr, *item);
        // Compares the car states themselves, and the first test keeps two nulls from counting as
        // a match.
        if (GarageManager::CurrentCar() && GarageManager::CurrentCar() == CarSettingsHandler::CurrentCar())
            SelectButton::OnEnchantmentsStateChanged(View::CarView, item);
        break;
    }
    // From here the modifier exists only on the item that took it. The window's record of the
    // entry goes next, before the entry's object is destroyed.
    RandomizedItemDataBase::DestroyItem(itemID);
    if (shown) {
        shown->enchantmentsObjects.erase(itemID);
        shown->RefreshEmptyHint();
    }
    // The entry stood for the item just used up.
    engine::Destroy(engine::Ref<engine::SceneObject>(enchantment->Object()));
}

void EnchantmentSlot::Describe(engine::TypeBuilder<EnchantmentSlot>& type) {
    type.Base<engine::Component>();
    type.Field("slotImageBoundary", &EnchantmentSlot::slotImageBoundary);
    type.Field("highlightImage", &EnchantmentSlot::highlightImage);
    type.Field("icon", &EnchantmentSlot::icon);
    type.Field("tierImage", &EnchantmentSlot::tierImage);
    type.Field("tiers", &EnchantmentSlot::tiers);
    type.Field("description", &EnchantmentSlot::description);
    type.Field("button", &EnchantmentSlot::button);
    type.Field("layoutElement", &EnchantmentSlot::layoutElement);
    type.Field("slotUpgradePlus", &EnchantmentSlot::slotUpgradePlus);
    type.Field("emptyHint", &EnchantmentSlot::emptyHint);
    type.Field("noModifiersIcon", &EnchantmentSlot::noModifiersIcon);
    type.Field("resizeSpeed", &EnchantmentSlot::resizeSpeed);
    type.Command("ShowsEmptyHint", &EnchantmentSlot::ShowsEmptyHint);
}

// One window entry.

void Enchantment::SetModifier(const std::optional<ModifiablePropertyInstance>& mod) {
    // Stored before the object is activated, so a Refresh from OnEnable already writes the new
    // text.
    modifier = mod;
    if (!mod) {
        // -1 marks an entry without a modifier, which is also hidden.
        Tier = -1;
        Object().SetActive(false);
        return;
    }
    if (!Object().ActiveSelf())
        Object().SetActive(true);
    if (tier)
        tier->SetSprite(EnchantmentManager::GetTierICon(mod->Tier));
    Tier = mod->Tier;
    if (icon)
        if (const auto data = mod->GetData())
            icon->SetSprite(data->GetSprite());
    Refresh();
    // The colours are updated only once the screen has been initialized.
    if (CarUpgradeUI* screen = CarUpgradeUI::Instance().Get(); screen && screen->IsInitialized())
        screen->UpdateColorsToSelected();
}

void Enchantment::OnEnable() {
    Refresh();
}

// Runs on each enable as well as on each new modifier, so the text is built afresh whenever the
// entry reappears.
void Enchantment::Refresh() {
    if (description && modifier)
        description->SetTextDirectly(modifier->GetDisplayText());
}

void Enchantment::SetEnchantment() {
    // An entry can be picked only for a chosen slot; without one the selection stays as it was and
    // no event is raised.
    if (!EnchantmentManager::SelectedSlot()) {
        engine::LogError("Selected slot shouldn't be null");
        return;
    }
    EnchantmentManager::SetSelectedEnchantment(this);
}

// Acts on the shared selection, not on this entry. The popup asks about overriding if the chosen
// slot already holds a modifier, and about plain use if it is empty.
void Enchantment::SelectEnchantment() {
    if (!EnchantmentManager::SelectedEnchantment())
        return;
    EnchantmentsWindow* shown = EnchantmentManager::Window();
    if (!shown)
        return;
    const EnchantmentSlot* slot = EnchantmentManager::SelectedSlot();
    shown->ShowPopUp(slot && slot->Modifier() ? EnchantmentsWindow::MessageType::OverrideEnchantment
                                              : EnchantmentsWindow::MessageType::UseEnchantment);
}

void Enchantment::Interactable(bool val) {
    // Only false has an effect: it passes this entry's modifier, or none, to the window's selected
    // display.
    if (val)
        return;
    if (EnchantmentsWindow* shown = EnchantmentManager::Window(); shown && shown->currentSelected)
        shown->currentSelected->SetModifier(modifier);
}

void Enchantment::ClearNewIcon() {
    if (newIcon)
        newIcon->Object().SetActive(false);
}

void Enchantment::Describe(engine::TypeBuilder<Enchantment>& type) {
    type.Base<engine::Component>();
    type.Field("button", &Enchantment::button);
    type.Field("tier", &Enchantment::tier);
    type.Field("highlightEnchantmentObject", &Enchantment::highlightEnchantmentObject);
    type.Field("newIcon", &Enchantment::newIcon);
    type.Field("icon", &Enchantment::icon);
    type.Field("description", &Enchantment::description);
    type.Command("SetEnchantment", &Enchantment::SetEnchantment);
    type.Command("SelectEnchantment", &Enchantment::SelectEnchantment);
}

} // namespace holdvane
