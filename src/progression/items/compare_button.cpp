/*
 * Shows a compare button while the garage previews something other than what is worn or picked,
 * and passes presses on to its bound commands. OnStart subscribes to the events that matter for
 * the configured view and stores the matching check in OnItemChanged, so that a change of view can
 * run it again. Each check ends in Show or Hide, which switch the whole object on or off. The
 * subscriptions last until OnDestroy, which lets a hidden button hear the change that brings it
 * back.
 */
#include "progression/items/compare_button.h"

#include "engine/canvas/image.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "garage/cars/car_settings_state.h"
#include "garage/scene/garage_manager.h"
#include "garage/screens/car_sequence_ui.h"
#include "garage/widgets/upgrade_panel.h"
#include "progression/items/wheels_handler.h"

namespace holdvane {

void CompareButton::OnStart() {
    CarUpgradeUI::ViewChanged.Add(this, &CompareButton::OnViewChanged);
    switch (view) {
    case View::WheelHubsView:
        WheelsHandler::WheelHubsChanged.Add(this,
                                            [this](const std::string&, CarSettingsState*) { OnWheelHubsChanged(); });
        OnItemChanged = [this] { OnWheelHubsChanged(); };
        break;
    case View::WheelsView:
        WheelsHandler::WheelsChanged.Add(this, [this](const std::string&, CarSettingsState*) { OnWheelsChanged(); });
        OnItemChanged = [this] { OnWheelsChanged(); };
        break;
    case View::CarView:
        GarageManager::FollowShownCar(this, [this](GarageVehicle&) { OnVehicleChanged(); });
        CarSequenceUI::CurrentChanged.Add(this, [this](CarSequenceSlot* slot) { OnCurrentChanged(slot); });
        OnItemChanged = [this] { OnVehicleChanged(); };
        break;
    // OnItemChanged stays empty here, which is why OnViewChanged tests it before calling.
    default:
        engine::LogError("View not implemented");
        Hide();
        return;
    }
    // The button starts hidden and waits for one of the events above to find a difference.
    Hide();
}

// Removes this listener from all the events, whichever view was set up, so the method need not
// know which case OnStart took.
void CompareButton::OnDestroy() {
    CarUpgradeUI::ViewChanged.RemoveAll(this);
    WheelsHandler::WheelHubsChanged.RemoveAll(this);
    WheelsHandler::WheelsChanged.RemoveAll(this);
    CarSequenceUI::CurrentChanged.RemoveAll(this);
    GarageManager::StopFollowingShownCar(this);
}

void CompareButton::OnViewChanged(View changed) {
    if (changed != view)
        Hide();
    else if (OnItemChanged)
        OnItemChanged();
}

// The garage shows another car, so the picked slot is compared with it afresh.
void CompareButton::OnVehicleChanged() {
    OnCurrentChanged(CarSequenceUI::Current());
}

// A missing or empty slot, or no car in the garage, leaves nothing to compare and hides the
// button.
void CompareButton::OnCurrentChanged(const CarSequenceSlot* slot) {
    const CarSettingsState* shown = GarageManager::CurrentCar();
    if (slot && !slot->Empty() && shown && slot->vehicleType != shown->ID())
        Show();
    else
        Hide();
}

// Wheels can change while another view is open; such changes leave the button as it is. In its own
// view it shows while the previewed id differs from the worn one.
void CompareButton::OnWheelsChanged() {
    if (view != CarUpgradeUI::CurrentView())
        return;
    const CarSettingsState* car = GarageManager::CurrentCar();
    if (car && car->GetPreviewWheelsID() != car->GetWheelsID())
        Show();
    else
        Hide();
}

void CompareButton::OnWheelHubsChanged() {
    if (view != CarUpgradeUI::CurrentView())
        return;
    const CarSettingsState* car = GarageManager::CurrentCar();
    if (car && car->GetPreviewWheelHubsID() != car->GetWheelHubsID())
        Show();
    else
        Hide();
}

// The upgrade panel is closed before the Pressed commands run, so that it is already going when
// they start.
void CompareButton::OnPointerDown(engine::PointerEventData&) {
    if (const engine::Ref<UpgradePanel> panel = UpgradePanel::Panel())
        panel->Hide();
    SetButtonDownImage();
    if (!Pressed.empty()) {
        engine::LogInfo("Pressed");
        engine::InvokeAll(Pressed);
    }
    if (pointerDown)
        pointerDown(true);
}

// Mirrors the press: there the commands run before the callback, here the callback runs before the
// commands.
void CompareButton::OnPointerUp(engine::PointerEventData&) {
    SetButtonUpImage();
    if (pointerUp)
        pointerUp(true);
    if (!Released.empty()) {
        engine::LogInfo("Released");
        engine::InvokeAll(Released);
    }
}

// The callbacks' argument tells a real press or release (true) from the pointer merely entering or
// leaving (false).
void CompareButton::OnPointerEnter(engine::PointerEventData&) {
    if (pointerDown)
        pointerDown(false);
}

void CompareButton::OnPointerExit(engine::PointerEventData&) {
    if (pointerUp)
        pointerUp(false);
}

// Both colours default to white, so a press is visible only once different ones are set.
void CompareButton::SetButtonDownImage() {
    if (image)
        image->SetColor(inActiveColor);
}

void CompareButton::SetButtonUpImage() {
    if (image)
        image->SetColor(activeColor);
}

void CompareButton::Show() {
    Object().SetActive(true);
}

void CompareButton::Hide() {
    Object().SetActive(false);
}

void CompareButton::Describe(engine::TypeBuilder<CompareButton>& type) {
    type.Base<engine::Component>();
    type.Field("image", &CompareButton::image);
    type.Field("Pressed", &CompareButton::Pressed);
    type.Field("Released", &CompareButton::Released);
    type.Field("activeColor", &CompareButton::activeColor);
    type.Field("inActiveColor", &CompareButton::inActiveColor);
    type.Field("view", &CompareButton::view);
}

} // namespace holdvane
