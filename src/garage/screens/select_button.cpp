/*
 * Drives the two kinds of button beside the garage's carousels, for cars, wheels and hubs alike,
 * with the type field choosing the behaviour. SelectButton offers to fit or swap what is being
 * previewed, and shows the item's slots and tier. CurrentButton leads the carousel back to what is
 * already selected. Both subscribe to garage events in OnStart, show or hide their own object in
 * response, and unsubscribe in OnDestroy. A SelectButton's swap flag is worked out in ShowButton
 * and read later by SetWheels and SetWheelHubs, so the button must have been shown for the current
 * preview before it is pressed.
 */
#include "garage/screens/select_button.h"

#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/item_usage_manager.h"
#include "garage/cars/track_last_unlocked_car_and_scenery.h"
#include "garage/scene/garage_manager.h"
#include "garage/scene/garage_vehicle.h"
#include "garage/scene/garage_vehicles_list.h"
#include "garage/screens/car_sequence_ui.h"
#include "match/gameplay_settings.h"
#include "menus/carousel/item_scroll_rect_snap.h"
#include "menus/carousel/vehicle_scroll_rect_snap.h"
#include "progression/items/enchantment_manager.h"
#include "progression/items/modifiable_property_data.h"
#include "progression/items/randomized_item_data.h"
#include "progression/items/wheels_handler.h"
#include "ui/controls/label.h"
#include "ui/service/ui_service.h"

#include <algorithm>

namespace holdvane {

using Velmoran::Core;
using View = CarUpgradeUI::View;

namespace {

std::string UniqueID(const std::shared_ptr<RandomizedItemData>& item) {
    return item ? item->ItemUniqueID() : std::string();
}

// A null state counts as not owned, which lets callers pass the result of a lookup straight in.
bool Owned(const CarSettingsState* state) {
    return state && CarSettingsHandler::IsCarObtained(state->ID());
}

bool CurrentSlotEmpty() {
    const CarSequenceSlot* slot = CarSequenceUI::Current();
    // Having no current slot counts the same as having an empty one.
    return !slot || slot->Empty();
}

} // namespace

void SelectButton::OnStart() {
    if (!window) {
        Velmoran::Log::Info("Calling CarUpgradeUI");
        if (Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current())
            if (CarUpgradeUI* found = ui->GetWindow<CarUpgradeUI>())
                window = *found;
    }
    // The event names the view it concerns, and a button of another type ignores it.
    EnchantmentsStateChanged.Add(this, [this](View kind, std::shared_ptr<RandomizedItemData> item) {
        if (kind == type)
            FillSlots(item);
    });
    CarUpgradeUI::ViewChanged.Add(this, &SelectButton::OnViewChanged);
    CarSettingsHandler::CarUnlocked.Add(this, [this](const VehicleInfo& info) {
        // The dimmed look is refreshed only while one of these two windows has the focus; the car
        // button below is shown whichever window that is.
        const Velmoran::UI::Window* focused = Core::UI ? Core::UI->GetCurrentFocusedWindow() : nullptr;
        if (focused && (focused->Key() == "UnlockCarPopup" || focused->Key() == "PlayGarage"))
            SetButtons(GarageVehiclesList::GetGarageVehicle(info.id).Get());
        if (type == View::CarView)
            ShowButton();
    });
    // The look depends on whether the current slot is empty, so a change of slot alone can alter
    // it. The car button is then offered for an owned car unless the slot already holds that very
    // car.
    CarSequenceUI::CurrentChanged.Add(this, [this](CarSequenceSlot*) {
        SetButtons(CarSettingsHandler::CurrentGarageVehicle().Get());
        if (type == View::CarView)
            if (CarSettingsState* shown = GarageManager::CurrentCar()) {
                const CarSequenceSlot* slot = CarSequenceUI::Current();
                if (Owned(shown) && !(slot && slot->vehicleType == shown->ID()))
                    ShowButton();
                else
                    HideButton();
            }
    });
    // Starts hidden, and the cases below decide whether to show. Hiding leaves the subscriptions
    // in place, which is how an inactive button can bring itself back.
    HideButton();
    switch (type) {
    case View::WheelHubsView:
        Follow(GarageManager::CurrentCar());
        SetSelectedWheelHubs();
        CarSettingsHandler::SelectedCarChanged.Add(this, [this](CarSettingsState*) { SetSelectedWheelHubs(); });
        CarUpgradeUI::HubView.Add(this, &SelectButton::SetSelectedWheelHubs);
        WheelsHandler::GarageWHeelHubsChanged.Add(this, [this](const std::string& hubs, CarSettingsState*) {
            if (mainIcon && scrollRect)
                if (const auto* snap = dynamic_cast<HubsRectSnap*>(scrollRect.Get()))
                    if (auto found = snap->Sprites().find(hubs); found != snap->Sprites().end())
                        mainIcon->SetSprite(found->second);
            // The order matters: FillEmpty also clears the main icon, so when no hubs are worn the
            // sprite just set above is removed again.
            if (const std::shared_ptr<RandomizedItemData> worn = WheelsHandler::CurrentWheelHubs())
                FillSlots(worn);
            else
                FillEmpty();
        });
        break;
    case View::WheelsView:
        Follow(GarageManager::CurrentCar());
        CarUpgradeUI::OnWheelView.Add(this, &SelectButton::SetSelectedWheels);
        SetSelectedWheels();
        WheelsHandler::GarageWheelsChanged.Add(this, [this](const std::string& wheels, CarSettingsState*) {
            if (mainIcon && scrollRect)
                if (const auto* snap = dynamic_cast<WheelsScrollRectSnap*>(scrollRect.Get()))
                    if (auto found = snap->Sprites().find(wheels); found != snap->Sprites().end())
                        mainIcon->SetSprite(found->second);
            FillSlots(WheelsHandler::CurrentGarageWheels());
        });
        break;
    case View::CarView:
        // The car is kept without Follow, since the car button has no use for the wheel and hub
        // events.
        car = GarageManager::CurrentCar() ? engine::Ref<CarSettingsState>(*GarageManager::CurrentCar())
                                          : engine::Ref<CarSettingsState>{};
        CarSettingsHandler::SelectedCarChanged.Add(this, [this](CarSettingsState*) {
            HideButton();
            ChangeSelection();
        });
        // A provisional showing: if the garage already has a vehicle, the call at the end of
        // OnStart decides again by ownership, slot and view.
        ShowButton();
        ChangeSelection();
        break;
    }
    GarageManager::FollowShownCar(this, &SelectButton::OnGarageVehicleChanged);
    started = true;
    // The first look follows the car the garage shows now.
    if (type == View::CarView)
        if (const engine::Ref<GarageVehicle> shown = CarSettingsHandler::CurrentGarageVehicle())
            OnGarageVehicleChanged(*shown);
}

// Removes the subscriptions of all three types, whichever this button has. The handlers hold a
// plain pointer to the button, so one left behind would be called after it is gone.
void SelectButton::OnDestroy() {
    EnchantmentsStateChanged.RemoveAll(this);
    CarUpgradeUI::ViewChanged.RemoveAll(this);
    CarUpgradeUI::HubView.RemoveAll(this);
    CarUpgradeUI::OnWheelView.RemoveAll(this);
    CarSettingsHandler::CarUnlocked.RemoveAll(this);
    CarSettingsHandler::SelectedCarChanged.RemoveAll(this);
    CarSequenceUI::CurrentChanged.RemoveAll(this);
    WheelsHandler::GarageWheelsChanged.RemoveAll(this);
    WheelsHandler::GarageWHeelHubsChanged.RemoveAll(this);
    if (car) {
        car->WheelsChanged.RemoveAll(this);
        car->WheelHubsChanged.RemoveAll(this);
    }
    GarageManager::StopFollowingShownCar(this);
}

// Lets go of the old car before taking the new one. This runs whenever the garage changes its
// vehicle, possibly with the same car, and without the removal the handler would pile up on it.
void SelectButton::Follow(CarSettingsState* state) {
    if (car) {
        car->WheelsChanged.RemoveAll(this);
        car->WheelHubsChanged.RemoveAll(this);
    }
    car = state ? engine::Ref<CarSettingsState>(*state) : engine::Ref<CarSettingsState>{};
    if (!car)
        return;
    if (type == View::WheelsView)
        car->WheelsChanged.Add(this, &SelectButton::OnFollowedCarChanged);
    else if (type == View::WheelHubsView)
        car->WheelHubsChanged.Add(this, &SelectButton::OnFollowedCarChanged);
}

void SelectButton::OnFollowedCarChanged() {
    const CarSettingsState* shown = car.Get();
    if (!shown)
        return;
    // The button is of use while the previewed item differs from the worn one. With wheels A worn
    // and B previewed it shows on an owned car; previewing A again hides it.
    const bool differs = type == View::WheelsView ? shown->GetPreviewWheelsID() != shown->GetWheelsID()
                                                  : shown->GetPreviewWheelHubsID() != shown->GetWheelHubsID();
    if (differs && Owned(shown))
        ShowButton();
    else
        HideButton();
}

void SelectButton::OnGarageVehicleChanged(GarageVehicle& vehicle) {
    // Done before the switch for all types, because availability depends on the car that has just
    // come into view.
    SetButtons(&vehicle);
    switch (type) {
    case View::CarView: {
        CarSettingsState* shown = CarSettingsHandler::GetState(vehicle.vehicleType);
        const CarSequenceSlot* slot = CarSequenceUI::Current();
        // Three things must hold: the car is owned, the current slot does not hold it already, and
        // the car view is open. A vehicle without a state fails the first and hides the button.
        if (Owned(shown) && !(slot && slot->vehicleType == vehicle.vehicleType) &&
            CarUpgradeUI::CurrentView() == View::CarView)
            ShowButton();
        else
            HideButton();
        if (mainIcon)
            if (const engine::Ref<VehicleScrollRectSnap> snap = engine::Ref<VehicleScrollRectSnap>(
                    scrollRect ? dynamic_cast<VehicleScrollRectSnap*>(scrollRect.Get()) : nullptr))
                if (std::shared_ptr<engine::Sprite> sprite = snap->GetVehicleSprite(vehicle.vehicleType))
                    mainIcon->SetSprite(std::move(sprite));
        if (shown)
            FillSlots(shown->GetCarModsItem());
        break;
    }
    // The wheel button just moves its subscription here; its icon and slots follow
    // GarageWheelsChanged instead.
    case View::WheelsView: Follow(GarageManager::CurrentCar()); break;
    case View::WheelHubsView:
        Follow(GarageManager::CurrentCar());
        SetSelectedWheelHubs();
        break;
    }
}

void SelectButton::OnViewChanged(View view) {
    if (type == View::CarView) {
        const CarSettingsState* shown = GarageManager::CurrentCar();
        if (view == View::CarView && Owned(shown)) {
            // For the car that is already selected the button is left as it is, neither shown nor
            // hidden.
            if (!ShownIsSelected())
                ShowButton();
        } else {
            HideButton();
        }
        return;
    }
    // Opening the button's own view needs nothing here. On a change to another view the carousel's
    // mark is set back to the current item and the button hides.
    if (view == type)
        return;
    ChangeSelection();
    HideButton();
}

bool SelectButton::ShownIsSelected() const {
    const CarSettingsState* shown = GarageManager::CurrentCar();
    // Compares the state objects themselves, not their ids. Without a shown car the answer is
    // false, even if no car is selected either.
    return shown && shown == CarSettingsHandler::CurrentCar();
}

void SelectButton::SetSelectedWheels() {
    // The mark is left alone while the garage shows a car other than the selected one.
    if (ShownIsSelected())
        ChangeSelection();
}

void SelectButton::SetSelectedWheelHubs() {
    if (ShownIsSelected())
        ChangeSelection();
    // With no hubs worn there is nothing to mark, so the button is offered and the icon and slots
    // are cleared.
    if (!WheelsHandler::CurrentWheelHubs()) {
        ShowButton();
        FillEmpty();
    }
}

void SelectButton::SetLabel(const std::string& key) {
    if (label)
        label->SetText(key);
}

void SelectButton::ShowButton() {
    // Worked out anew at each showing, so that a swap found for an earlier preview cannot carry
    // over. It stays false for cars: SetCar asks the sequence itself.
    swap = false;
    const CarSettingsState* shown = GarageManager::CurrentCar();
    switch (type) {
    case View::WheelHubsView:
    case View::WheelsView: {
        const std::string item = !shown                     ? std::string()
                                 : type == View::WheelsView ? shown->GetPreviewWheelsID()
                                                            : shown->GetPreviewWheelHubsID();
        // An item in use by the shown car itself also sets swap; SetWheels and SetWheelHubs sort
        // that case out by comparing the owner.
        swap = !item.empty() && ItemUsageManager::IsInUse(item);
        SetLabel(swap ? localeSwap : localeSelect);
        break;
    }
    case View::CarView: SetLabel(shown && CarSequenceUI::Contains(shown->ID()) ? localeSwap : localeSelect); break;
    }
    // Listeners hear Show before the object becomes active, whereas HideButton deactivates it
    // first and then raises Hide.
    Show.Raise(type);
    Object().SetActive(true);
}

void SelectButton::HideButton() {
    Object().SetActive(false);
    Hide.Raise(type);
}

void SelectButton::ChangeSelection() {
    if (!scrollRect)
        return;
    // A hub button without garage hubs matches none of the branches and ends at the log line,
    // leaving the carousel's mark unchanged. The wheel branch has no such test and passes an empty
    // id when there are no wheels.
    if (type == View::WheelHubsView && WheelsHandler::CurrentGarageWheelHubs()) {
        scrollRect->SetSelected(UniqueID(WheelsHandler::CurrentGarageWheelHubs()));
    } else if (type == View::WheelsView) {
        scrollRect->SetSelected(UniqueID(WheelsHandler::CurrentGarageWheels()));
    } else if (type == View::CarView) {
        if (const CarSettingsState* shown = GarageManager::CurrentCar())
            scrollRect->SetSelected(shown->ID());
    } else {
        Velmoran::Log::Info("not Implemented");
    }
}

void SelectButton::SetCar() {
    CarSettingsState* shown = GarageManager::CurrentCar();
    if (!shown)
        return;
    const std::string id = shown->ID();
    // The default vehicle may be chosen even if it is not recorded as obtained; any other car has
    // to be.
    if (!CarSettingsHandler::IsCarObtained(id) && id != CarSettingsHandler::DEFAULT_VEHICLE)
        return;
    CarSettingsHandler::SetCurrent(id);
    ChangeSelection();
    const engine::Ref<CarSequenceUI> editor = CarSequenceUI::Instance();
    // A car already in the sequence is swapped by the editor, so it does not go in twice. With A
    // and B in the sequence, choosing B calls Swap, while choosing C changes the current slot.
    // ChangeCar is given no id; the car was made current just above.
    if (CarSequenceUI::Contains(id)) {
        if (editor)
            editor->Swap(id);
    } else if (CarSequenceSlot* slot = CarSequenceUI::Current()) {
        slot->ChangeCar();
    }
    HideButton();
}

void SelectButton::RemoveFromSlot() {
    if (const engine::Ref<CarSequenceUI> editor = CarSequenceUI::Instance())
        if (const CarSettingsState* shown = GarageManager::CurrentCar())
            editor->RemoveFromSequence(shown->ID());
}

void SelectButton::SetWheels() {
    CarSettingsState* shown = GarageManager::CurrentCar();
    if (!shown)
        return;
    const std::string item = shown->GetPreviewWheelsID();
    // Hands the previous owner the wheels this car is about to take off. If A wears W1 and
    // previews W2, which B wears, B gets W1 and then A gets W2. The order is essential: once A has
    // been changed, GetWheelsID would no longer give W1. Nothing is handed over if the owner is
    // this same car or a car the player has not obtained.
    if (swap)
        if (const std::optional<std::string> owner = ItemUsageManager::GetOwner(item);
            owner && *owner != shown->ID() && CarSettingsHandler::IsCarObtained(*owner))
            if (CarSettingsState* other = CarSettingsHandler::GetState(*owner))
                other->SetWheels(shown->GetWheelsID());
    shown->SetWheels(item);
    ChangeSelection();
    SetSelectedWheels();
}

void SelectButton::SetWheelHubs() {
    CarSettingsState* shown = GarageManager::CurrentCar();
    if (!shown)
        return;
    const std::string item = shown->GetPreviewWheelHubsID();
    // The same exchange as in SetWheels, with the same need to serve the other car before this one
    // changes.
    if (swap)
        if (const std::optional<std::string> owner = ItemUsageManager::GetOwner(item);
            owner && *owner != shown->ID() && CarSettingsHandler::IsCarObtained(*owner))
            if (CarSettingsState* other = CarSettingsHandler::GetState(*owner))
                other->SetWheelHubs(shown->GetWheelHubsID());
    shown->SetWheelHubs(item);
    ChangeSelection();
    SetSelectedWheelHubs();
}

void SelectButton::SetButtons(GarageVehicle* vehicle) {
    if (!vehicle)
        return;
    const bool available = CarSettingsHandler::IsCarObtained(vehicle->vehicleType) && !CurrentSlotEmpty();
    // Until OnStart has set started, the look is applied even if it matches previousState; after
    // that, repeated calls with the same result stop here.
    if (started && available == previousState)
        return;
    previousState = available;
    // The car button records the state but is not dimmed.
    if (type == View::CarView)
        return;
    const float alpha = available ? 1.f : 0.3f;
    // Keeps the main icon's own colour and replaces its alpha alone, 1 when available and 0.3 when
    // not. The left icon is given this same colour; without a main icon the base is white.
    engine::Color iconColor = mainIcon ? mainIcon->GetColor() : engine::Color::white;
    iconColor.a = alpha;
    if (leftPartIco)
        leftPartIco->SetColor(iconColor);
    if (mainIcon)
        mainIcon->SetColor(iconColor);
    if (leftPartBck)
        leftPartBck->SetColor(available ? activeColor : deactivatedColor);
    if (slotsAnchor)
        slotsAnchor->SetActive(available);
    if (viewButton)
        viewButton->SetInteractable(available);
    // Touches at most the first two decorations: with three, the third keeps its state, and with
    // one or none the loop stays within the list.
    for (std::size_t i = 0; i < std::min<std::size_t>(2, decors.size()); ++i)
        if (decors[i])
            decors[i]->SetEnabled(available);
    // Hubs have a second picture on the main icon's parent, which has to fade along with it.
    if (type == View::WheelHubsView && mainIcon)
        if (const engine::Ref<engine::Transform> parent = mainIcon->GetTransform().Parent())
            if (const engine::Ref<engine::Image> image = parent->Object().GetComponent<engine::Image>())
                image->SetColor(iconColor);
}

void SelectButton::FillSlots(const std::shared_ptr<RandomizedItemData>& item) {
    if (!item) {
        FillEmpty();
        return;
    }
    const int count = item->GetModCount();
    const std::vector<ModifiablePropertyInstance> mods = item->GetAllAppliedMods();
    if (tier)
        tier->SetSprite(EnchantmentManager::GetTierICon(item->Tier));
    // The item's count decides how many slots are visible, and the list of applied mods may be
    // shorter. With four slots, a count of 3 and two mods, slots 0 to 2 show and slot 3 hides;
    // slot 2 has no data, so its colour falls back to black.
    for (std::size_t k = 0; k < slots.size(); ++k) {
        GarageItemSlot& slot = slots[k];
        const int i = static_cast<int>(k);
        if (slot.gameObject)
            slot.gameObject->SetActive(i < count);
        if (i >= count)
            continue;
        std::shared_ptr<ModifiablePropertyData> data = k < mods.size() ? mods[k].GetData() : nullptr;
        const engine::Color modColor = data ? data->GetColor() : engine::Color::black;
        // A slot that IsMod accepts gets a black outline and the mod's colour. Others get a white
        // outline, with a black icon if empty and the mod's colour if filled.
        if (item->IsMod(i)) {
            if (slot.outline)
                slot.outline->SetColor(engine::Color::black);
            if (slot.icon)
                slot.icon->SetColor(modColor);
        } else {
            if (slot.outline)
                slot.outline->SetColor(engine::Color::white);
            if (slot.icon)
                slot.icon->SetColor(item->IsSlotEmpty(i) ? engine::Color::black : modColor);
        }
    }
}

// Clears the icon and hides the slots so that nothing of the previous item remains in them; the
// tier picture is not touched.
void SelectButton::FillEmpty() {
    if (mainIcon)
        mainIcon->SetSprite(nullptr);
    for (GarageItemSlot& slot : slots)
        if (slot.gameObject)
            slot.gameObject->SetActive(false);
}

void SelectButton::Describe(engine::TypeBuilder<SelectButton>& type) {
    type.Base<engine::Component>();
    type.Field("type", &SelectButton::type);
    type.Field("scrollRect", &SelectButton::scrollRect);
    type.Field("mainIcon", &SelectButton::mainIcon);
    type.Field("tier", &SelectButton::tier);
    type.Field("slots", &SelectButton::slots);
    type.Field("label", &SelectButton::label);
    type.Field("viewButton", &SelectButton::viewButton);
    type.Field("slotsAnchor", &SelectButton::slotsAnchor);
    type.Field("leftPartIco", &SelectButton::leftPartIco);
    type.Field("leftPartBck", &SelectButton::leftPartBck);
    type.Field("decors", &SelectButton::decors);
    type.Field("activeColor", &SelectButton::activeColor);
    type.Field("deactivatedColor", &SelectButton::deactivatedColor);
    type.Field("localeSelect", &SelectButton::localeSelect);
    type.Field("localeSwap", &SelectButton::localeSwap);
    // These commands do not look at type, so a button has to be wired to the one that fits its
    // view; swap was worked out for that view's preview.
    type.Command("SetCar", &SelectButton::SetCar);
    type.Command("RemoveFromSlot", &SelectButton::RemoveFromSlot);
    type.Command("SetWheels", &SelectButton::SetWheels);
    type.Command("SetWheelHubs", &SelectButton::SetWheelHubs);
    type.Command("SetSelectedCar", &SelectButton::SetSelectedCar);
    type.Command("IsSwap", &SelectButton::IsSwap);
}

void CurrentButton::OnStart() {
    // A change of view hides the button whatever its type; a later event from its own subscription
    // can show it again.
    CarUpgradeUI::ViewChanged.Add(this, [this](View) { SetVisible(false); });
    switch (type) {
    case View::CarView:
        followCurrent = [this] { FollowSelectedCar(); };
        // Until the garage first changes its car, the button says whether the car it shows now is the selected one.
        SetVisible(GarageManager::CurrentCar() && GarageManager::CurrentCar() != CarSettingsHandler::CurrentCar());
        GarageManager::FollowShownCar(this, [this](GarageVehicle& vehicle) {
            const CarSettingsState* selected = CarSettingsHandler::CurrentCar();
            // With no selected car the button shows too, though pressing it then does nothing.
            SetVisible(!selected || selected->ID() != vehicle.vehicleType);
        });
        break;
    case View::WheelsView:
        followCurrent = [this] { FollowSelectedWheels(); };
        WheelsHandler::WheelsChanged.Add(this, [this](const std::string& wheels, CarSettingsState*) {
            const std::shared_ptr<RandomizedItemData> previewed = WheelsHandler::CurrentGarageWheels();
            // The event brings the wheels now worn, compared here with those previewed. Equal ids
            // hide the button; a missing preview shows it.
            SetVisible(!previewed || wheels != previewed->ID);
        });
        SetVisible(false);
        break;
    case View::WheelHubsView:
        followCurrent = [this] { FollowSelectedWheelHubs(); };
        WheelsHandler::WheelHubsChanged.Add(this, [this](const std::string& hubs, CarSettingsState*) {
            const std::shared_ptr<RandomizedItemData> worn = WheelsHandler::CurrentWheelHubs();
            // Unlike the wheels, missing hubs hide the button, since there would be nothing to go
            // back to.
            SetVisible(worn && hubs != worn->ID);
        });
        SetVisible(false);
        break;
    }
}

void CurrentButton::OnDestroy() {
    CarUpgradeUI::ViewChanged.RemoveAll(this);
    WheelsHandler::WheelsChanged.RemoveAll(this);
    WheelsHandler::WheelHubsChanged.RemoveAll(this);
    GarageManager::StopFollowingShownCar(this);
}

void CurrentButton::SetVisible(bool visible) {
    Object().SetActive(visible);
}

void CurrentButton::GoToCurrent() {
    // Empty until OnStart has picked the function for the type, so an earlier call does nothing.
    if (followCurrent)
        followCurrent();
}

void CurrentButton::FollowSelectedCar() {
    const CarSettingsState* selected = CarSettingsHandler::CurrentCar();
    if (!selected)
        return;
    const std::string id = selected->ID();
    GameplaySettings::VehicleType.SetValue(id);
    // The module is given the car's store key, not the id used in the rest of this method.
    if (const auto module = Core::GetModule<TrackLastUnlockedCarAndScenery>())
        module->SetLastCar(selected->Info().vehicleStoreItemKey);
    if (const engine::Ref<GarageVehiclesList> list = GarageVehiclesList::Instance()) {
        // The index must be set first, because the vehicle fetched next is the one the list then
        // regards as current.
        list->SetIndex(id);
        if (const engine::Ref<GarageVehicle> shown = list->CurrentGarageVehicle())
            shown->Show();
        Velmoran::Log::Info("GarageVehiclesList.CurrentIndex: " + list->CurrentIndex());
    }
    // The position comes from the sorted car list, so the carousel has to keep its cars in that
    // same order. It moves even when there is no vehicle list.
    if (rectSnap)
        rectSnap->SetCurrentElementAndMove(CarSettingsHandler::GetIndexFromSortedList(id));
}

namespace {

void FollowItem(const engine::Ref<ScrollRectSnap>& rectSnap, const std::string& worn) {
    // The cast gives null both for an unset carousel and for one that does not list items; either
    // way nothing moves.
    const auto* snap = dynamic_cast<const ItemScrollRectSnap*>(rectSnap.Get());
    if (worn.empty() || !snap)
        return;
    const auto& ids = snap->ItemIDs();
    const auto found = std::find(ids.begin(), ids.end(), worn);
    // An item the carousel does not list leaves it where it is. Otherwise its place is the
    // distance from the start: in a list of a, b, c, worn c moves to element 2.
    if (found == ids.end())
        return;
    rectSnap->SetCurrentElementAndMove(static_cast<int>(found - ids.begin()));
}

} // namespace

void CurrentButton::FollowSelectedWheels() {
    // Uses the worn wheels, not the previewed ones, so the carousel returns from a preview to what
    // the car has on.
    if (const CarSettingsState* shown = GarageManager::CurrentCar())
        FollowItem(rectSnap, shown->GetWheelsID());
}

void CurrentButton::FollowSelectedWheelHubs() {
    if (const CarSettingsState* shown = GarageManager::CurrentCar())
        FollowItem(rectSnap, shown->GetWheelHubsID());
}

void CurrentButton::Describe(engine::TypeBuilder<CurrentButton>& type) {
    type.Base<engine::Component>();
    type.Field("type", &CurrentButton::type);
    type.Field("rectSnap", &CurrentButton::rectSnap);
    type.Command("GoToCurrent", &CurrentButton::GoToCurrent);
}

} // namespace holdvane
