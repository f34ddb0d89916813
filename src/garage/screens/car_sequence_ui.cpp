/*
 * Edits the player's line-up of cars, in which the slot at a given index mirrors the same position
 * of the current CarSequence. Changes made through a slot are written to the sequence's Cars
 * straight away, Sort then closes the gaps, Save hands the record to the data service, and the
 * change event redraws the details of the current slot. The current slot and the current sequence
 * are static, so slots and other screens reach them without holding an editor. Slots find their
 * editor through their parents when they need it to save or to clear the selection.
 */
#include "garage/screens/car_sequence_ui.h"

#include "app/persistence/sprite_handler.h"
#include "data/service/data_service_interface.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "framework/logging/log.h"
#include "framework/util/smart_property.h"
#include "garage/cars/car_sequence.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/scene/garage_manager.h"
#include "garage/screens/car_upgrade_ui.h"
#include "menus/carousel/vehicle_scroll_rect_snap.h"
#include "ui/controls/label.h"

#include <algorithm>

namespace holdvane {

using Velmoran::Core;

// Without a chosen slot, the first slot of the live editor stands in. Null is still possible, when
// there is no editor or its first slot is missing, so callers check.
CarSequenceSlot* CarSequenceUI::Current() {
    if (current)
        return current.Get();
    if (instance && !instance->slots.empty() && instance->slots.front())
        return instance->slots.front().Get();
    return nullptr;
}

void CarSequenceUI::SetCurrent(CarSequenceSlot* slot) {
    current = slot ? engine::Ref<CarSequenceSlot>(*slot) : engine::Ref<CarSequenceSlot>{};
    // Raises the result of Current rather than the argument, so that after a null the listeners
    // hear of the first slot instead.
    CurrentChanged.Raise(Current());
}

// Until ApplySlot has picked a sequence, the handler's first one is used; null when the handler
// has none.
std::shared_ptr<CarSequence> CarSequenceUI::CurrentSequence() {
    if (!currentSequence && !CarSettingsHandler::CarSequences().empty())
        return CarSettingsHandler::CarSequences().front();
    return currentSequence;
}

// For changes to what the current slot holds while the selection itself stays the same.
void CarSequenceUI::OnCurrentChanged() {
    CurrentChanged.Raise(Current());
}

bool CarSequenceUI::Contains(const std::string& carType) {
    const std::shared_ptr<CarSequence> sequence = CurrentSequence();
    // Unfilled positions are stored as empty strings, so an empty id would match one of them if it
    // were not ruled out.
    return sequence && !carType.empty() && sequence->Contains(carType);
}

void CarSequenceUI::OnCreate() {
    instance = *this;
    // Subscribed here so that the SetCurrent call in OnStart already reaches ShowCurrent.
    CurrentChanged.Add(this, &CarSequenceUI::ShowCurrent);
    if (slideEffect)
        slideEffect->Initialize();
}

void CarSequenceUI::OnStart() {
    carSequences = CarSettingsHandler::CarSequences();
    // RefreshUI, which OnEnable also calls, does nothing until this is set.
    initialized = true;
    // An index outside the list, such as -1, picks no sequence here, and CurrentSequence goes on
    // falling back to the first one.
    if (sequenceIndex >= 0 && static_cast<std::size_t>(sequenceIndex) < carSequences.size() &&
        carSequences[static_cast<std::size_t>(sequenceIndex)])
        ApplySlot(carSequences[static_cast<std::size_t>(sequenceIndex)]->data.ID);
    SetCurrent(slots.empty() || !slots.front() ? nullptr : slots.front().Get());
    CarSettingsHandler::CarUnlocked.Add(this, [this](const VehicleInfo&) { RefreshUI(); });
}

void CarSequenceUI::OnEnable() {
    RefreshUI();
}

void CarSequenceUI::OnDestroy() {
    CurrentChanged.RemoveAll(this);
    CarSettingsHandler::CarUnlocked.RemoveAll(this);
    // Another editor may have registered itself in the meantime, and its entry must survive the
    // end of this one.
    if (instance.Get() == this)
        instance = {};
}

// Points the editor at another sequence and fills the slots from it. The id already applied is
// skipped, and an id without a sequence leaves the slots and the current sequence unchanged.
void CarSequenceUI::ApplySlot(const std::string& sequenceID) {
    if (sequenceID == currentSequenceID)
        return;
    currentSequenceID = sequenceID;
    std::shared_ptr<CarSequence> sequence = CarSettingsHandler::GetCarSequence(sequenceID);
    if (!sequence)
        return;
    currentSequence = sequence;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        CarSequenceSlot* slot = slots[i].Get();
        if (!slot)
            continue;
        // Slots beyond the sequence's length are switched off: with five slots and a sequence of
        // three positions, slots 3 and 4 disappear. An empty position within the length keeps its
        // slot active, just without an icon.
        if (i >= sequence->Cars.size()) {
            slot->Object().SetActive(false);
            continue;
        }
        slot->Object().SetActive(true);
        slot->vehicleType = sequence->Cars[i];
        if (slot->Empty()) {
            if (slot->vehicleIcon)
                slot->vehicleIcon->SetEnabled(false);
            continue;
        }
        slot->SetSlotIcon({}, slot->vehicleType);
        slot->ShowCar(slot->vehicleType);
    }
}

// Goes over the filled positions alone; slots at empty positions are left as they are.
void CarSequenceUI::RefreshUI() {
    if (!initialized)
        return;
    const std::shared_ptr<CarSequence> sequence = CurrentSequence();
    if (!sequence)
        return;
    for (std::size_t i = 0; i < sequence->Cars.size(); ++i)
        if (!sequence->Cars[i].empty())
            AddToSlot(static_cast<int>(i));
}

void CarSequenceUI::AddToSlot(int index) {
    const std::shared_ptr<CarSequence> sequence = CurrentSequence();
    // The index must exist both in the row of slots and in the sequence, as their lengths can
    // differ.
    if (index < 0 || static_cast<std::size_t>(index) >= slots.size() || !slots[static_cast<std::size_t>(index)] ||
        !sequence || static_cast<std::size_t>(index) >= sequence->Cars.size())
        return;
    CarSequenceSlot& slot = *slots[static_cast<std::size_t>(index)];
    slot.Object().SetActive(true);
    slot.vehicleType = sequence->Cars[static_cast<std::size_t>(index)];
    slot.SetSlotIcon({}, slot.vehicleType);
    slot.ShowCar(slot.vehicleType);
}

// Counts a slot only while it is active in the hierarchy, so with the whole row hidden the answer
// is false for any car.
bool CarSequenceUI::SlotContains(const std::string& carType) const {
    if (carType.empty())
        return false;
    return std::any_of(slots.begin(), slots.end(), [&](const engine::Ref<CarSequenceSlot>& slot) {
        return slot && slot->Object().ActiveInHierarchy() && slot->vehicleType == carType;
    });
}

// Goes through the whole row, so the last match wins where several slots hold the same value. An
// empty id finds the last empty slot.
CarSequenceSlot* CarSequenceUI::FindSlotHolding(const std::string& vehicleType) const {
    CarSequenceSlot* found = nullptr;
    for (const engine::Ref<CarSequenceSlot>& slot : slots)
        if (slot && slot->vehicleType == vehicleType)
            found = slot.Get();
    return found;
}

// Brings a car of the line-up into the current slot and sends that slot's car the other way. With
// A, B, C and the third slot current, swapping A gives C, B, A. A car that no slot holds moves
// nothing, but the row is still packed, saved and announced.
void CarSequenceUI::Swap(const std::string& vehicleType) {
    CarSequenceSlot* found = FindSlotHolding(vehicleType);
    CarSequenceSlot* target = Current();
    if (found && target && found != target) {
        // Read before Replace overwrites it; this is the car that goes back to the other slot.
        const std::string remembered = target->vehicleType;
        target->Replace(found->vehicleType, true);
        // Into an empty slot the car moves: its old place empties whatever else the sequence holds, or it would
        // stand there twice. Where the slot refused it, the car keeps its place.
        const bool arrived = target->vehicleType == vehicleType;
        if (arrived && remembered.empty())
            found->Clear();
        else if (arrived)
            found->Replace(remembered, true);
    }
    Sort();
    Save();
    OnCurrentChanged();
}

// Packs the cars to the front and keeps their order; it does not rank them. Inactive slots
// contribute no car. The ids are collected before anything is written, because the second loop
// overwrites the slots that the first one reads. It does not save, so Swap and RemoveFromSequence
// call Save once afterwards.
void CarSequenceUI::Sort() {
    std::vector<std::string> cars;
    for (const engine::Ref<CarSequenceSlot>& slot : slots)
        if (slot && slot->Object().ActiveInHierarchy() && !slot->Empty())
            cars.push_back(slot->vehicleType);
    for (std::size_t k = 0; k < slots.size(); ++k) {
        if (!slots[k])
            continue;
        // Clear is used for the rest because Remove can refuse. From two empty slots followed by
        // C, slot 0 receives C while position 1 is empty; Remove would then leave the old C in
        // slot 2 and the car would stand twice.
        if (k < cars.size())
            slots[k]->Replace(cars[k], false);
        else
            slots[k]->Clear();
    }
}

// Takes a car out and closes the gap. With A, B, C and the first slot current, removing A gives B,
// C and an empty third slot, and B becomes the current car in the settings handler. Remove refuses
// to take the last car, in which case the row stays as it was.
void CarSequenceUI::RemoveFromSequence(const std::string& vehicleType) {
    if (CarSequenceSlot* slot = FindSlotHolding(vehicleType))
        slot->Remove();
    Sort();
    Save();
    // The packing may have moved a different car into the current slot, so the handler is told
    // which one stands there now.
    if (CarSequenceSlot* slot = Current(); slot && !slot->Empty())
        CarSettingsHandler::SetCurrent(slot->vehicleType);
    OnCurrentChanged();
}

void CarSequenceUI::DeselectSlot() {
    for (const engine::Ref<CarSequenceSlot>& slot : slots)
        if (slot && slot->overlay)
            slot->overlay->SetEnabled(false);
}

// Does nothing while there is no sequence or no data service. The count is recalculated before the
// record is handed over, so that the stored count fits the cars.
void CarSequenceUI::Save() {
    const std::shared_ptr<CarSequence> sequence = CurrentSequence();
    if (!sequence || !Core::Data)
        return;
    sequence->CalculateCount();
    auto property = Core::Data->GetProperty<std::shared_ptr<CarSequence>>(
        "CarSequence_" + sequence->data.ID, std::make_shared<CarSequence>(), Core::Data->CloudOrDefaultContainer());
    if (!property)
        return;
    // The stored record is usually this very one, edited in place, which no setter notices.
    if (property->Value() == sequence)
        property->SendUpdateEvent(sequence);
    else
        property->SetValue(sequence);
}

// Handler of CurrentChanged. A null slot leaves the last details on display; an empty slot still
// passes on its name but hides the icons and the side slots.
void CarSequenceUI::ShowCurrent(CarSequenceSlot* slot) {
    if (!slot)
        return;
    if (slotNameLabel && slot->nameLabel)
        slotNameLabel->SetTextDirectly(slot->nameLabel->Shown());
    const bool show = !slot->Empty();
    if (slotVehicleIcon)
        slotVehicleIcon->SetEnabled(show);
    if (slotWheelsIcon) {
        slotWheelsIcon->SetEnabled(show);
        if (slotWheelHubsImage)
            slotWheelHubsImage->Object().SetActive(show);
    }
    for (const engine::Ref<engine::SceneObject>& side : sideSlots)
        if (side)
            side->SetActive(show);
}

void CarSequenceUI::Describe(engine::TypeBuilder<CarSequenceUI>& type) {
    type.Base<engine::Component>();
    type.Field("slots", &CarSequenceUI::slots);
    type.Field("slotNameLabel", &CarSequenceUI::slotNameLabel);
    type.Field("slotVehicleIcon", &CarSequenceUI::slotVehicleIcon);
    type.Field("slotWheelsIcon", &CarSequenceUI::slotWheelsIcon);
    type.Field("slotWheelHubsImage", &CarSequenceUI::slotWheelHubsImage);
    type.Field("sideSlots", &CarSequenceUI::sideSlots);
    type.Field("slideEffect", &CarSequenceUI::slideEffect);
    type.Field("sequenceIndex", &CarSequenceUI::sequenceIndex);
    type.Command("Sort", &CarSequenceUI::Sort);
    type.Command("Swap", &CarSequenceUI::Swap);
    type.Command("RemoveFromSequence", &CarSequenceUI::RemoveFromSequence);
}

void CarSequenceSlot::OnCreate() {
    if (vehicleType.empty() && vehicleIcon)
        vehicleIcon->SetEnabled(false);
}

void CarSequenceSlot::OnStart() {
    Editor();
}

// Looked up on first use and then kept. Inactive parents are included, so a slot finds its editor
// even while the screen is switched off. Once this has returned an editor, callers use the
// carSequenceUI field directly.
CarSequenceUI* CarSequenceSlot::Editor() {
    if (!carSequenceUI)
        carSequenceUI = GetComponentInParent<CarSequenceUI>(engine::Inactive::Include);
    return carSequenceUI.Get();
}

// A car without a sprite leaves the previous picture in place, still enabled.
void CarSequenceSlot::ShowCar(const std::string& car) {
    if (!vehicleIcon)
        return;
    vehicleIcon->SetEnabled(!car.empty());
    if (!car.empty())
        if (std::shared_ptr<engine::Sprite> sprite = SpriteHandler::GetSprite(car))
            vehicleIcon->SetSprite(std::move(sprite));
}

void CarSequenceSlot::SetToCar() {
    if (!Editor())
        return;
    CarSequenceUI::SetCurrent(this);
    // Clears the overlay of the whole row, this slot included, so its own overlay has to be
    // switched on afterwards.
    carSequenceUI->DeselectSlot();
    if (overlay)
        overlay->SetEnabled(true);
    // With the upgrade screen present, the screen takes over the choice of the car; otherwise the
    // settings handler is told directly. An empty slot becomes current without changing the car.
    if (const engine::Ref<CarUpgradeUI> screen = CarUpgradeUI::Instance()) {
        screen->ShowVehiclesRect();
        if (!Empty())
            screen->SetToVehicle(vehicleType);
    } else if (!Empty()) {
        CarSettingsHandler::SetCurrent(vehicleType);
    }
}

// Puts the garage's current car into this slot, provided that this slot is the selected one.
void CarSequenceSlot::ChangeCar() {
    if (CarSequenceUI::Current() != this)
        return;
    if (overlay)
        overlay->SetEnabled(true);
    if (CarSettingsState* car = GarageManager::CurrentCar())
        Replace(car->ID(), true);
    CarSequenceUI::OnCurrentChanged();
}

// Writes a car into the slot and into the same position of the sequence. It refuses without a word
// when the index lies outside the sequence or the player does not have the car; the slot then
// keeps its old vehicleType, which is how Swap notices the refusal. An empty id is treated as a
// removal.
void CarSequenceSlot::Replace(const std::string& car, bool save) {
    if (car.empty()) {
        Remove();
        return;
    }
    const std::shared_ptr<CarSequence> sequence = CarSequenceUI::CurrentSequence();
    if (!sequence || index < 0 || static_cast<std::size_t>(index) >= sequence->Cars.size() ||
        !CarSettingsHandler::IsCarObtained(car))
        return;
    // Needs the old id to take its mark away, so it comes before vehicleType changes.
    SetSlotIcon(vehicleType, car);
    vehicleType = car;
    // Save stores the sequence and not the slots, so the position must be written before it runs.
    sequence->Cars[static_cast<std::size_t>(index)] = car;
    if (save && Editor())
        carSequenceUI->Save();
    ShowCar(car);
}

// Keeps the last car in the line-up. Sort packs cars to the front, so in a packed row an empty
// second position means that at most one car is left: A followed by an empty position stays
// unchanged.
void CarSequenceSlot::Remove() {
    const std::shared_ptr<CarSequence> sequence = CarSequenceUI::CurrentSequence();
    if (!sequence || sequence->Cars.size() < 2 || sequence->Cars[1].empty())
        return;
    Clear();
}

// Empties the slot and its position without the last-car check of Remove and without saving; both
// are left to the callers.
void CarSequenceSlot::Clear() {
    vehicleType.clear();
    if (vehicleIcon)
        vehicleIcon->SetEnabled(false);
    const std::shared_ptr<CarSequence> sequence = CarSequenceUI::CurrentSequence();
    if (sequence && index >= 0 && static_cast<std::size_t>(index) < sequence->Cars.size())
        sequence->Cars[static_cast<std::size_t>(index)].clear();
}

void CarSequenceSlot::SetSlotIcon(const std::string& oldID, const std::string& newID) {
    const engine::Ref<CarUpgradeUI> screen = CarUpgradeUI::Instance();
    if (!screen) {
        Velmoran::Log::Error("Error");
        return;
    }
    if (!screen->vehicleRectSnap)
        return;
    // The old mark goes first, so that when both ids are the same car, it ends up marked. An empty
    // id stands for no car and is skipped.
    if (!oldID.empty())
        screen->vehicleRectSnap->SetInSlotIcon(oldID, false);
    if (!newID.empty())
        screen->vehicleRectSnap->SetInSlotIcon(newID, true);
}

// Goes through Remove, so the car stays where it is the last one in the line-up. Neither packs the
// row nor saves it.
void CarSequenceSlot::CheckIfPresent(const std::string& car) {
    if (!Editor())
        return;
    for (const engine::Ref<CarSequenceSlot>& slot : carSequenceUI->slots)
        if (slot && slot->vehicleType == car)
            slot->Remove();
}

void CarSequenceSlot::ButtonInteractable(bool value) {
    if (button)
        button->SetInteractable(value);
}

void CarSequenceSlot::Describe(engine::TypeBuilder<CarSequenceSlot>& type) {
    type.Base<engine::Component>();
    type.Field("vehicleType", &CarSequenceSlot::vehicleType);
    type.Field("vehicleIcon", &CarSequenceSlot::vehicleIcon);
    type.Field("overlay", &CarSequenceSlot::overlay);
    type.Field("index", &CarSequenceSlot::index);
    type.Field("nameLabel", &CarSequenceSlot::nameLabel);
    type.Field("button", &CarSequenceSlot::button);
    type.Command("SetToCar", &CarSequenceSlot::SetToCar);
}

void CarSequenceDisplay::OnEnable() {
    Velmoran::Log::Error("CarSequenceDisplay Enabled");
}

void CarSequenceDisplay::Describe(engine::TypeBuilder<CarSequenceDisplay>& type) {
    type.Base<engine::Component>();
    type.Field("carIcons", &CarSequenceDisplay::carIcons);
}

void CarSequencesButton::Describe(engine::TypeBuilder<CarSequencesButton>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
