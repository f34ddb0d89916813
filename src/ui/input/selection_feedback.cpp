/*
 * Reacts to selection and hover in the menus: it plays effects, counts hovers, scrolls lists to
 * the selected item and moves a highlight frame. Selection arrives through the event system's
 * select and deselect handlers, and several of them ask PlayerController whether the last input
 * was the mouse, to leave out effects or scrolling meant for pad use. List items hand their
 * scrolling to a group when they have one, and the group spreads it over frames. The highlight
 * frame is driven by its callers and by window and state events, and eases to its target in its
 * own frame step. The last part loads the settings for pad menu navigation.
 */
#include "ui/input/selection_feedback.h"

#include "app/persistence/resources_data_manager.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/scroll_rect.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/effects/effect.h"
#include "framework/states/state_service.h"
#include "ui/core/hierarchy.h"
#include "ui/core/window.h"
#include "ui/input/entity_window.h"
#include "ui/input/player_controller.h"
#include "ui/input/player_entities.h"
#include "ui/input/ui_utility.h"
#include "ui/service/ui_service.h"

#include <algorithm>
#include <cmath>

namespace Velmoran {

// Selection feedback.

engine::Routine SelectEffect::SelectAfterAFrame(engine::Ref<SelectEffect> effect, bool forced) {
    // The control may be destroyed during this wait, which is why the routine holds a tracked
    // reference and tests it afterwards.
    co_await engine::NextFrame();
    if (!effect)
        co_return;
    const engine::Ref<engine::Selectable> selectable = effect->GetComponent<engine::Selectable>();
    if (!selectable)
        co_return;
    // A control with no EntityWindow above it passes this test; one is turned away only when its
    // window exists and is not the current one.
    if (!forced)
        if (const engine::Ref<EntityWindow> window = effect->GetComponentInParent<EntityWindow>();
            window && !window->IsCurrentWindow()) {
            // The control's name stands in for the log's context object.
            engine::LogError("select next frame skipped: {}", effect->Object().Name());
            co_return;
        }
    // Works on a copy of the player list, so the loop does not depend on the shared list staying
    // unchanged while Select runs its handlers.
    const std::vector<PlayerController*> players(PlayerController::All().begin(), PlayerController::All().end());
    for (PlayerController* player : players)
        player->Select(effect->Object());
}

void SelectEffect::SelectNextFrame() {
    StartRoutine(SelectAfterAFrame(engine::Ref<SelectEffect>(*this), false));
}

void SelectEffect::SelectNextFrameForced() {
    StartRoutine(SelectAfterAFrame(engine::Ref<SelectEffect>(*this), true));
}

void SelectEffect::AddEffect() {
    Effects::Effect& added = Object().AddComponent<Effects::Effect>([](Effects::Effect& made) {
        made.controlMode = Effects::ControlMode::Independent;
        made.durationTime = 0.5f;
    });
    // Replaces the reference only; an effect component added earlier stays on the object.
    Effect = added;
}

void SelectEffect::OnSelect(engine::BaseEventData&) {
    Select();
}

void SelectEffect::OnDeselect(engine::BaseEventData&) {
    Deselect();
}

// A repeated selection is ignored, so Selected is raised once per selection. The flag and the
// current control are set before the event, so listeners already see the new state.
void SelectEffect::Select() {
    if (isSelected)
        return;
    isSelected = true;
    current = this;
    // A selection made by mouse skips the effect but still raises the events below.
    if (!PlayerController::LastInputWasMouse() && Effect)
        Effect->Play();
    Selected.Raise();
    engine::InvokeAll(onSelected);
}

// Leaves the current control as it is, so Current() can still return one that has been deselected.
void SelectEffect::Deselect() {
    if (!isSelected)
        return;
    isSelected = false;
    if (Effect) {
        // Restart comes before Stop so that the effect rests at its beginning and not halfway
        // through. Both run even if a mouse selection never played it.
        Effect->Restart();
        Effect->Stop();
    }
    Deselected.Raise();
    engine::InvokeAll(onDeselected);
}

void SelectEffect::OnDisable() {
    if (!isSelected)
        return;
    // Deselecting comes first: if clearing the event system's selection then calls OnDeselect, the
    // cleared flag makes that call return at once and the events are not raised twice. The event
    // system is cleared only if it still points at this object, so another control's selection is
    // left alone.
    Deselect();
    if (const auto entities = PlayerEntities::Instance())
        if (const auto events = entities->EventSystem(); events && events->CurrentSelected() == &Object())
            events->SetSelected({});
}

void SelectEffect::Describe(engine::TypeBuilder<SelectEffect>& type) {
    type.Base<engine::Component>();
    type.Field("Effect", &SelectEffect::Effect);
    type.Field("onSelected", &SelectEffect::onSelected);
    type.Field("onDeselected", &SelectEffect::onDeselected);
    type.Command("SelectNextFrame", &SelectEffect::SelectNextFrame);
    type.Command("SelectNextFrameForced", &SelectEffect::SelectNextFrameForced);
    type.Command("Disable", &SelectEffect::Disable);
}

// Hover counting.

void HoveredTrackingButton::OnCreate() {
    // The events follow the semaphore and not the single handlers. If the pointer enters, the pad
    // selects, the pointer leaves and the pad deselects, the count goes 1, 2, 1, 0, with Entered
    // at the first step and Exited at the last.
    HoveredSemaphore.Locked.Add(this, [this] {
        Entered.Raise();
        engine::InvokeAll(onEntered);
    });
    HoveredSemaphore.Unlocked.Add(this, [this] {
        Exited.Raise();
        engine::InvokeAll(onExited);
    });
}

// Enabled is tested here and not in End, so a hover counted before the switch went off can still
// finish.
void HoveredTrackingButton::Begin() {
    if (Enabled)
        HoveredSemaphore.Raise();
    PrintDebug();
}

void HoveredTrackingButton::End() {
    // An end without a counted start changes nothing, so the count never goes below 0.
    if (HoveredSemaphore.IsLocked())
        HoveredSemaphore.Release();
    PrintDebug();
}

// Releases until nothing is counted, so listeners get their exit even though the pointer may still
// be over the control. An end that arrives afterwards is ignored by End if nothing new was
// counted.
void HoveredTrackingButton::Clear() {
    while (HoveredSemaphore.IsLocked())
        HoveredSemaphore.Release();
}

void HoveredTrackingButton::PrintDebug() const {
    if (debugHovered)
        engine::LogError("SEM VALUE {}", HoveredSemaphore.Value());
}

void HoveredTrackingButton::Describe(engine::TypeBuilder<HoveredTrackingButton>& type) {
    type.Base<engine::Component>();
    type.Field("onEntered", &HoveredTrackingButton::onEntered);
    type.Field("onExited", &HoveredTrackingButton::onExited);
    type.Field("Enabled", &HoveredTrackingButton::Enabled);
    type.Field("debugHovered", &HoveredTrackingButton::debugHovered);
    type.Command("Clear", &HoveredTrackingButton::Clear);
}

// Lists.

void ScrollRectSelectable::OnEnable() {
    // Each reference is looked up only while it is empty, so those set in content are kept, and
    // those found once are reused on the next enable.
    if (!group)
        group = GetComponentInParent<ScrollRectSelectableGroup>();
    if (!scroll)
        scroll = GetComponentInParent<engine::ScrollRect>();
    // Without a scroll list there is nothing to listen to, and the control's interactable state is
    // left as it was.
    if (!scroll)
        return;
    // Needs the group and the list found above: the group's own viewport goes before the list's.
    if (!viewport)
        viewport = group && group->CustomViewport ? group->CustomViewport : scroll->viewport;
    if (!rect)
        if (const engine::Ref<engine::Transform> parent = GetTransform().Parent())
            rect = parent->Object().GetComponent<engine::RectTransform>();
    if (!selectable)
        selectable = GetComponent<engine::Selectable>();
    // The direct call sets the right state at once, since the event comes only when the list
    // moves.
    scroll->ValueChanged.Add(this, &ScrollRectSelectable::Refresh);
    Refresh();
}

// Pairs with OnEnable; without it, each further enable would add another handler.
void ScrollRectSelectable::OnDisable() {
    if (scroll)
        scroll->ValueChanged.RemoveAll(this);
}

// The scroll position passed in is not used; the two rectangles are compared afresh. When either
// is missing, the control becomes non-interactable.
void ScrollRectSelectable::Refresh(engine::Vector2) {
    if (!selectable)
        return;
    const engine::Ref<engine::RectTransform> view = viewport ? viewport : (scroll ? scroll->viewport : nullptr);
    selectable->SetInteractable(view && rect && UIUtility::Overlaps(*view, *rect));
}

// A selection by mouse leaves the list where it is.
void ScrollRectSelectable::OnSelect(engine::BaseEventData&) {
    if (PlayerController::LastInputWasMouse() || !rect)
        return;
    // The group scrolls in small steps over several frames, while an item without a group makes
    // one call with 1 in place of the group's 0.1.
    if (group)
        group->ScrollTo(rect);
    else if (scroll)
        UIUtility::ScrollToElement(*scroll, rect->GetTransform(), 1);
}

void ScrollRectSelectable::Describe(engine::TypeBuilder<ScrollRectSelectable>& type) {
    type.Base<engine::Component>();
    type.Field("scroll", &ScrollRectSelectable::scroll);
    type.Field("viewport", &ScrollRectSelectable::viewport);
    type.Field("rect", &ScrollRectSelectable::rect);
    type.Field("selectable", &ScrollRectSelectable::selectable);
    type.Field("group", &ScrollRectSelectable::group);
}

// A new item restarts the time window, so it takes over from a scroll still running. A null item
// ends the scroll, because OnFrame needs Rect, and raises no event.
void ScrollRectSelectableGroup::ScrollTo(engine::Ref<engine::RectTransform> item) {
    Rect = item;
    scrollTime = engine::Time::UnscaledNow();
    if (!Rect)
        return;
    OnScrollTo.Raise(*Rect);
    engine::InvokeAll(onScrollTo);
}

void ScrollRectSelectableGroup::OnFrame() {
    // The initial -1 means that nothing has been asked for yet. After a ScrollTo at 10.0 s, frames
    // before 10.3 s scroll and later ones return here.
    if (scrollTime < 0 || engine::Time::UnscaledNow() - scrollTime >= scrollDuration || !Rect || !scroll)
        return;
    // Each frame passes the same 0.1, whatever its length; at 60 frames a second that makes about
    // 18 calls within the window.
    UIUtility::ScrollToElement(*scroll, Rect->GetTransform(), 0.1f);
    OnScrolling.Raise();
    engine::InvokeAll(onScrolling);
}

void ScrollRectSelectableGroup::Describe(engine::TypeBuilder<ScrollRectSelectableGroup>& type) {
    type.Base<engine::Component>();
    type.Field("scroll", &ScrollRectSelectableGroup::scroll);
    type.Field("CustomViewport", &ScrollRectSelectableGroup::CustomViewport);
    type.Field("onScrollTo", &ScrollRectSelectableGroup::onScrollTo);
    type.Field("onScrolling", &ScrollRectSelectableGroup::onScrolling);
}

// The highlight frame.

void ButtonHighlightController::OnCreate() {
    if (!border)
        border = GetComponent<engine::Image>();
    // The resting colour is read before any move tints the border; OnFrame later fades back to it.
    // Without a border it stays white.
    if (border)
        activeColor = border->GetColor();
    // Detached from its parent first, so that the frame does not go away with it when a scene is
    // unloaded.
    if (GetTransform().Parent())
        GetTransform().SetParent({});
    engine::Scenes::KeepAcrossLoads(Object());
    // The services are looked up once, here. If one is absent at this moment, its events do not
    // reach this frame later.
    if (UI::UIService* ui = UI::UIService::Current(); ui && ui->GetHierarchy()) {
        UI::Hierarchy& hierarchy = *ui->GetHierarchy();
        hierarchy.WindowShown.Add(this, &ButtonHighlightController::OnWindowShown);
        hierarchy.WindowWillHide.Add(this, &ButtonHighlightController::OnWindowWillHide);
        hierarchy.WindowHidden.Add(this, &ButtonHighlightController::OnWindowHidden);
    }
    if (const auto states = States::StateService::Current())
        states->ActiveStateWillChange.Add(this, &ButtonHighlightController::OnStateWillChange);
}

// Looks the services up again instead of keeping pointers to them, since either may be gone by
// now.
void ButtonHighlightController::OnDestroy() {
    if (UI::UIService* ui = UI::UIService::Current(); ui && ui->GetHierarchy()) {
        ui->GetHierarchy()->WindowShown.RemoveAll(this);
        ui->GetHierarchy()->WindowWillHide.RemoveAll(this);
        ui->GetHierarchy()->WindowHidden.RemoveAll(this);
    }
    if (const auto states = States::StateService::Current())
        states->ActiveStateWillChange.RemoveAll(this);
}

// Each window about to hide switches the highlight off. This switches it back on after a modal
// window closes over a window still in the history; after other windows it stays off until a
// window is shown or UpdateHighlight is called.
void ButtonHighlightController::OnWindowHidden(UI::Window& window) {
    if (!dynamic_cast<UI::ModalWindow*>(&window))
        return;
    const UI::UIService* ui = UI::UIService::Current();
    UI::StandardWindow* top = ui ? ui->GetTopHistoryWindow() : nullptr;
    if (top)
        EnableHighlight();
}

// The flag and the object's active state change together here and in DisableHighlight. The flag
// starts as true, so the first UpdateHighlight passes through this method.
void ButtonHighlightController::EnableHighlight() {
    highlightIsDisabled = false;
    Object().SetActive(true);
}

void ButtonHighlightController::DisableHighlight() {
    highlightIsDisabled = true;
    Object().SetActive(false);
}

void ButtonHighlightController::SetBoarderDimensions(engine::Vector2 size) {
    if (border)
        if (const auto rect = border->GetComponent<engine::RectTransform>())
            rect->SetSizeDelta(size);
}

// With no window in the history, neither call is made and the highlight keeps its state.
void ButtonHighlightController::HandleTouchBlockingStateChanged(bool blockTouches) {
    const UI::UIService* ui = UI::UIService::Current();
    if (!ui || !ui->GetTopHistoryWindow())
        return;
    if (blockTouches)
        DisableHighlight();
    else
        EnableHighlight();
}

// With an offset of -0.5, a depth of 2 is placed at 1.5 while currentPosition keeps 2.
void ButtonHighlightController::Place(engine::Vector3 position) {
    GetTransform().SetPosition({position.x, position.y, position.z + zPosOffset});
}

// Sets the target and restarts the clock; the movement itself happens in OnFrame. Calling it again
// during a move starts a new easing from wherever the frame is.
void ButtonHighlightController::UpdateHighlight(engine::Rect bounds, float z) {
    if (highlightIsDisabled)
        EnableHighlight();
    targetPosition = engine::Vector3(bounds.Center(), z);
    // Half the size is scaled, so with a factor of 200 and nothing added, bounds of 2 by 1 units
    // give a border of 200 by 100.
    targetScale = bounds.Size() / 2.f * boarderScaleFactor + engine::Vector2(addScaleFactor);
    tmpTime = engine::Time::UnscaledNow();
    stepping = true;
    // The first target is taken at once, with no slide from the starting position; the size still
    // eases. Later moves tint the border when both x and y differ by more than 0.5, so a step
    // straight along a row or column keeps its colour.
    if (firstHighlightSet) {
        currentPosition = targetPosition;
        Place(targetPosition);
        firstHighlightSet = false;
    } else if (std::abs(currentPosition.x - targetPosition.x) > 0.5f &&
               std::abs(currentPosition.y - targetPosition.y) > 0.5f) {
        if (border)
            border->SetColor(movingColor);
        lastPlayedSoundTime = tmpTime;
    }
}

void ButtonHighlightController::OnFrame() {
    if (!stepping)
        return;
    // This is the time since the last UpdateHighlight, not the length of a frame.
    deltaTime = engine::Time::UnscaledNow() - tmpTime;
    // The share of the remaining way covered per frame grows with time. At a speed of 4 it is 0.2
    // after 0.05 s and reaches 1 after 0.25 s, when the frame lands on its target.
    const float t = std::clamp(deltaTime * speed, 0.f, 1.f);
    currentPosition.x += t * (targetPosition.x - currentPosition.x);
    currentPosition.y += t * (targetPosition.y - currentPosition.y);
    // The depth offset is added where the frame is placed, not into the eased depth: folded into the eased value it
    // would pile up once per frame and push the frame further back on every step until the snap pulls it forward.
    currentPosition.z += t * (targetPosition.z - currentPosition.z);
    Place(currentPosition);
    currentScale += t * (targetScale - currentScale);
    SetBoarderDimensions(currentScale);
    if (border) {
        // The colour fades at a quarter of the movement's pace: at a speed of 4 this is 0.25 when
        // the movement's share reaches 1. The snap below supplies the rest.
        const float fade = std::clamp(deltaTime * 0.25f * speed, 0.f, 1.f);
        const engine::Color colour = border->GetColor();
        border->SetColor(colour + (activeColor - colour) * fade);
    }
    // Depth is left out of the distance, and the snap sets it along with x and y. Position and
    // size must both be within 0.1 before stepping ends; from then on OnFrame returns at once
    // until the next target.
    const float distance = engine::Length(engine::Vector2(currentPosition) - engine::Vector2(targetPosition));
    if (distance < 0.1f && engine::Length(currentScale - targetScale) < 0.1f) {
        currentPosition = targetPosition;
        currentScale = targetScale;
        Place(targetPosition);
        SetBoarderDimensions(targetScale);
        if (border)
            border->SetColor(activeColor);
        stepping = false;
    }
}

void ButtonHighlightController::Describe(engine::TypeBuilder<ButtonHighlightController>& type) {
    type.Base<engine::Component>();
    type.Field("zPosOffset", &ButtonHighlightController::zPosOffset);
    type.Field("boarderScaleFactor", &ButtonHighlightController::boarderScaleFactor);
    type.Field("addScaleFactor", &ButtonHighlightController::addScaleFactor);
    type.Field("border", &ButtonHighlightController::border);
    type.Field("speed", &ButtonHighlightController::speed);
    type.Field("movingColor", &ButtonHighlightController::movingColor);
    type.Command("EnableHighlight", &ButtonHighlightController::EnableHighlight);
    type.Command("DisableHighlight", &ButtonHighlightController::DisableHighlight);
    type.Command("HandleAllButtonsDeactivate", &ButtonHighlightController::HandleAllButtonsDeactivate);
}

// Controller menu support.

void ControllerMenuSupportAgent::Init() {
    // Sets a flag and nothing else, so repeated calls are harmless. The two events are static and
    // can be raised or listened to without it.
    exists = true;
}

void MenuConfiguration::Describe(engine::TypeBuilder<MenuConfiguration>& type) {
    type.Field("menuName", &MenuConfiguration::menuName);
    type.Field("defaultButtonName", &MenuConfiguration::defaultButtonName);
    type.Field("ignoredButtons", &MenuConfiguration::ignoredButtons);
}

// Checks for the file first, so a missing asset gives null without calling the loader. SubFolder
// ends in a slash, which is why the format string has none between its two parts; the loader takes
// the name and the folder separately, not this path.
std::shared_ptr<ControllerMenuSupportSettings> ControllerMenuSupportSettings::LoadSettings() {
    const std::string path = fmt::format("Configuration/{}{}", SubFolder, FileName);
    if (!engine::Resources::FindFile(path, ".asset"))
        return nullptr;
    return holdvane::SettingsAsset::LoadSettingsResource<ControllerMenuSupportSettings>(FileName, SubFolder);
}

void ControllerMenuSupportSettings::Describe(engine::TypeBuilder<ControllerMenuSupportSettings>& type) {
    type.Base<engine::Asset>();
    type.Field("menuConfigurations", &ControllerMenuSupportSettings::menuConfigurations);
}

} // namespace Velmoran
