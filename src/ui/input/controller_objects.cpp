/*
 * Connects control schemes, window notices and selection to events and bindings that a scene can
 * fill in. ControllerObjects keeps the entry for a player's scheme on and the others off,
 * remembering the active one in `Last`. WindowShownHiddenEvents filters the hierarchy's notices
 * down to the windows it cares about, raises its own events for them, and offers selection
 * commands that can wait some frames first. Both subscribe in OnEnable and unsubscribe in
 * OnDisable, so they react just while enabled.
 */
#include "ui/input/controller_objects.h"

#include "engine/canvas/rect_transform.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "ui/core/hierarchy.h"
#include "ui/core/window.h"
#include "ui/input/player_controller.h"
#include "ui/input/player_entities.h"
#include "ui/service/ui_service.h"

#include <algorithm>

namespace Velmoran {

void ControllerSettings::Describe(engine::TypeBuilder<ControllerSettings>& type) {
    type.Field("id", &ControllerSettings::id);
    type.Field("onEnabled", &ControllerSettings::onEnabled);
}

// Switches all entries off first, so whatever state the scene was saved in, at most the matching
// scheme ends up on. A fixed Controller is read once per enable, with no listeners; otherwise the
// listeners follow the player used last, and the final call applies the current state without
// waiting for a change.
void ControllerObjects::OnEnable() {
    for (ControllerSettings& entry : Controllers)
        entry.Raise(false);
    if (Controller) {
        OnInputChanged(Controller.Get());
        return;
    }
    PlayerController::LastInputControllerChanged.Add(this, &ControllerObjects::OnInputChanged);
    // The one player of this device changes scheme itself, as its hands move from the screen to a pad.
    PlayerController::LastControllerDeviceChanged.Add(this, &ControllerObjects::OnInputChanged);
    OnInputChanged(PlayerController::LastControllerUsed());
}

// The test on Controller mirrors the one in OnEnable, so the field has to keep its role while this
// is enabled: filling it in between would leave the listeners registered.
void ControllerObjects::OnDisable() {
    if (Last)
        Last->Raise(false);
    Last = nullptr;
    if (!Controller) {
        PlayerController::LastInputControllerChanged.RemoveAll(this);
        PlayerController::LastControllerDeviceChanged.RemoveAll(this);
    }
}

// Switches the old entry off before the new one on, so objects shared by two schemes end up on.
// Going from "Touch" to "Gamepad" raises false on the first, then true on the second. A null
// player or an unknown scheme leaves everything off.
void ControllerObjects::OnInputChanged(PlayerController* player) {
    if (Last)
        Last->Raise(false);
    if (!player)
        return;
    const std::string scheme = player->ControlScheme();
    for (ControllerSettings& entry : Controllers)
        if (entry.id == scheme) {
            // `Last` points into the Controllers vector, so the vector must not grow or shrink
            // while this is enabled. Ids should be unique, as one entry alone is remembered for
            // switching off.
            Last = &entry;
            entry.Raise(true);
        }
}

void ControllerObjects::Describe(engine::TypeBuilder<ControllerObjects>& type) {
    type.Base<engine::Component>();
    type.Field("Controllers", &ControllerObjects::Controllers);
    type.Field("Controller", &ControllerObjects::Controller);
}

// The window beside this is looked up again on each enable. With no service or no hierarchy at
// that moment, nothing is subscribed until the next enable.
void WindowShownHiddenEvents::OnEnable() {
    window = GetComponent<UI::Window>();
    if (UI::UIService* ui = UI::UIService::Current(); ui && ui->GetHierarchy()) {
        ui->GetHierarchy()->WindowShown.Add(this, &WindowShownHiddenEvents::OnWindowShown);
        ui->GetHierarchy()->WindowHidden.Add(this, &WindowShownHiddenEvents::OnWindowHidden);
    }
}

void WindowShownHiddenEvents::OnDisable() {
    if (UI::UIService* ui = UI::UIService::Current(); ui && ui->GetHierarchy()) {
        ui->GetHierarchy()->WindowShown.RemoveAll(this);
        ui->GetHierarchy()->WindowHidden.RemoveAll(this);
    }
}

// Listed keys replace the window beside this: once there is one key, that window counts only if
// its own key is listed.
bool WindowShownHiddenEvents::IsCorrectWindow(const UI::Window& shown) const {
    if (customWindowKeys.empty())
        return window.Get() == &shown;
    return std::find(customWindowKeys.begin(), customWindowKeys.end(), shown.Key()) != customWindowKeys.end();
}

void WindowShownHiddenEvents::OnWindowShown(UI::Window& shown) {
    if (!IsCorrectWindow(shown))
        return;
    onShown.Raise();
    engine::InvokeAll(onShownEvent);
}

void WindowShownHiddenEvents::OnWindowHidden(UI::Window& hidden) {
    if (!IsCorrectWindow(hidden))
        return;
    onHidden.Raise();
    engine::InvokeAll(onHiddenEvent);
}

// An object that is inactive, itself or through a parent, is ignored, and so is the call when
// there is no player entity or event system yet.
void WindowShownHiddenEvents::Select(engine::Ref<engine::SceneObject> object) {
    if (!object || !object->ActiveInHierarchy())
        return;
    if (const auto entities = PlayerEntities::Instance())
        if (const auto events = entities->EventSystem())
            events->SetSelected(object);
}

// Static, with references taken by value, because the owner or the object may be destroyed between
// frames; both are tested again after the waits. A destroyed object ends the loop, and Select then
// ignores it.
engine::Routine WindowShownHiddenEvents::SelectLater(engine::Ref<WindowShownHiddenEvents> owner,
                                                     engine::Ref<engine::SceneObject> object, bool waitForActive) {
    // This waits for the object's own flag, while Select also requires active parents.
    while (waitForActive && object && !object->ActiveSelf())
        co_await engine::NextFrame();
    co_await engine::NextFrame();
    if (owner)
        owner->Select(object);
}

void WindowShownHiddenEvents::SelectNextFrame(engine::Ref<engine::SceneObject> object) {
    StartRoutine(SelectLater(engine::Ref<WindowShownHiddenEvents>(*this), std::move(object), false));
}

void WindowShownHiddenEvents::SelectWhenActivated(engine::Ref<engine::SceneObject> object) {
    StartRoutine(SelectLater(engine::Ref<WindowShownHiddenEvents>(*this), std::move(object), true));
}

void WindowShownHiddenEvents::Describe(engine::TypeBuilder<WindowShownHiddenEvents>& type) {
    type.Base<engine::Component>();
    type.Field("customWindowKeys", &WindowShownHiddenEvents::customWindowKeys);
    type.Field("onShownEvent", &WindowShownHiddenEvents::onShownEvent);
    type.Field("onHiddenEvent", &WindowShownHiddenEvents::onHiddenEvent);
    type.Command("Select", &WindowShownHiddenEvents::Select);
    type.Command("SelectNextFrame", &WindowShownHiddenEvents::SelectNextFrame);
    type.Command("SelectWhenActivated", &WindowShownHiddenEvents::SelectWhenActivated);
}

// The position is absolute, not an offset, so selecting the same control again leaves the content
// where it is.
void AdjustScrollOnSelect::OnSelect(engine::BaseEventData&) {
    if (contentParent)
        contentParent->SetAnchoredPosition({x, y});
}

void AdjustScrollOnSelect::Describe(engine::TypeBuilder<AdjustScrollOnSelect>& type) {
    type.Base<engine::Component>();
    type.Field("contentParent", &AdjustScrollOnSelect::contentParent);
    type.Field("x", &AdjustScrollOnSelect::x);
    type.Field("y", &AdjustScrollOnSelect::y);
    type.Field("instant", &AdjustScrollOnSelect::instant);
}

void CustomScrollRect::Describe(engine::TypeBuilder<CustomScrollRect>& type) {
    type.Base<engine::ScrollRect>();
}

} // namespace Velmoran
