/*
 * Keeps track of which windows are open, which one has the players' focus, and what each covers.
 * Show and Hide register a window in shared lists and either play its Transition, whose events
 * call WillShow, Shown, WillHide and Hidden, or call these directly. Windows that use the
 * hierarchy also form a stack whose top is the current window; closing it hands the UI root and
 * the selection back to the one below. Navigation between controls is rebuilt when a window has
 * been shown and on the next frame after it is marked dirty.
 */
#include "ui/input/entity_window.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/scroll_rect.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "ui/input/player_controller.h"
#include "ui/input/transition.h"
#include "ui/input/ui_utility.h"

#include <algorithm>

namespace Velmoran {

// Takes no account of the entity itself: the answer is the first player, or null when there is
// none.
PlayerController* CombatEntity::Controller() const {
    return PlayerController::FirstOrDefault();
}

void EntityWindow::SetCurrentWindow(EntityWindow* window) {
    currentWindow = window;
    anyWindowActive = window != nullptr;
}

// Drops the shared state without hiding windows or raising events, so windows still open are not
// told and keep their own flags.
void EntityWindow::ResetAll() {
    currentWindow = {};
    anyWindowActive = false;
    allWindows.clear();
    windowStack.clear();
}

// Runs once, from OnStart or from an earlier Show, whichever comes first. CoreUIRoot overrides an
// assigned UIRoot; with neither, the window's own object is the root.
void EntityWindow::Initialize() {
    if (initialized)
        return;
    initialized = true;
    Entity = EntityExtensions::GetEntityViaProxy(Object());
    if (CoreUIRoot)
        UIRoot = UIUtility::CoreUIRoot();
    else if (!UIRoot)
        UIRoot = Object();
    if (!InteractionGroup && (DisableInteractableOnCovered || InteractableOnEnabled)) {
        InteractionGroup = GetComponent<engine::CanvasGroup>();
        RefreshInteractable();
    }
    if (!Transition)
        Transition = GetComponent<Velmoran::Transition>();
    // These listeners have to be in place before the first Play, which is why Show initializes
    // first; otherwise Shown would be missed and the window would never count as shown.
    if (Transition) {
        Transition->PlayForwardStarted.Add(this, &EntityWindow::WillShow);
        Transition->PlayFinished.Add(this, &EntityWindow::Shown);
        Transition->PlayReverseStarted.Add(this, &EntityWindow::WillHide);
        Transition->PlayReverseFinished.Add(this, &EntityWindow::Hidden);
    }
}

// isEnabled is set before anything is raised, so a listener that calls Show again returns at once.
// The window is registered before the transition starts, so it is already current when Shown
// selects a control.
void EntityWindow::Show() {
    if (destroyed || isEnabled)
        return;
    Initialize();
    isEnabled = true;
    RefreshInteractable();
    SetWindow(true);
    if (Transition) {
        Transition->Play();
    } else {
        WillShow();
        Shown();
    }
    isDirty = true;
}

// The window leaves the lists at once, not at the end of its transition, so the one below takes
// over while this one is still fading. isEnabled falls later, in Hidden.
void EntityWindow::Hide() {
    if (!isEnabled)
        return;
    if (Transition) {
        Transition->PlayReverse();
    } else {
        WillHide();
        Hidden();
    }
    SetWindow(false);
}

// isShown is set once the show has finished, so a cancel during the opening transition does
// nothing.
void EntityWindow::UseCancel() {
    if (isShown && AllowHideOnCancel)
        Hide();
}

engine::Routine EntityWindow::ShowAfterAFrame(engine::Ref<EntityWindow> window) {
    co_await engine::NextFrame();
    if (window)
        window->Show();
}

// The routine runs on the shared host, not on this window, so the window may be gone when the
// frame has passed; the reference is tested for that. With no host the request is dropped.
void EntityWindow::ShowNextFrame() {
    if (Core::EngineHost)
        Core::EngineHost->StartRoutine(ShowAfterAFrame(engine::Ref<EntityWindow>(*this)));
}

// Navigation is rebuilt before the selection, so the selected control already has its neighbours.
void EntityWindow::Shown() {
    isShown = true;
    UpdateNavigation();
    Select();
}

// Uncovering comes first because it restores the group's earlier state; Hidden may then switch the
// group off. The other way round, a closed window could be left interactable.
void EntityWindow::WillHide() {
    SetCovered(false);
    isShown = false;
}

void EntityWindow::Hidden() {
    isEnabled = false;
    RefreshInteractable();
}

// The lists change before the events are raised, so listeners already see the new current window.
void EntityWindow::SetWindow(bool enabled) {
    SetWindow(*this, enabled);
    if (enabled) {
        Enabled.Raise(Entity);
        engine::InvokeAll(onEnabled);
    } else {
        Disabled.Raise(Entity);
        engine::InvokeAll(onDisabled);
    }
}

void EntityWindow::SetWindow(EntityWindow& window, bool enabled) {
    if (enabled)
        WindowEnabled(window);
    else
        WindowDisabled(window);
}

// A window outside the hierarchy is listed in allWindows but never covers another or becomes
// current. When B opens as a cover over A, the stack becomes [A, B], A is covered and B is
// current.
void EntityWindow::WindowEnabled(EntityWindow& window) {
    allWindows.push_back(&window);
    if (!window.UseHierarchy)
        return;
    windowStack.push_back(&window);
    if (EntityWindow* current = CurrentWindow(); current && window.IsCover)
        current->SetCovered(true);
    SetCurrentWindow(&window);
    // The players are copied first, so the loop does not depend on the collection staying
    // unchanged during SetUIRoot.
    const std::vector<PlayerController*> players(PlayerController::All().begin(), PlayerController::All().end());
    for (PlayerController* player : players)
        player->SetUIRoot(window.UIRoot, {});
}

// Calling this for a window already removed does nothing more, which lets OnDestroy call it after
// a Hide. With a stack of [A, B, C], removing B leaves C current and touches no focus; removing C
// then uncovers A, gives the players its root and selects in it.
void EntityWindow::WindowDisabled(EntityWindow& window) {
    std::erase(allWindows, &window);
    if (!window.UseHierarchy)
        return;
    const auto inStack = std::find(windowStack.begin(), windowStack.end(), &window);
    if (inStack == windowStack.end())
        return;
    windowStack.erase(inStack);
    if (CurrentWindow() != &window)
        return;
    const std::vector<PlayerController*> players(PlayerController::All().begin(), PlayerController::All().end());
    if (windowStack.empty()) {
        SetCurrentWindow(nullptr);
        for (PlayerController* player : players)
            player->SetUIRoot({}, {});
        return;
    }
    EntityWindow& below = *windowStack.back();
    SetCurrentWindow(&below);
    below.SetCovered(false);
    for (PlayerController* player : players)
        player->SetUIRoot(below.UIRoot, {});
    below.Select();
}

// The early return protects wasInteractable: a second cover would otherwise store the false set by
// the first, and uncovering would leave the group switched off for good.
void EntityWindow::SetCovered(bool value) {
    if (covered == value)
        return;
    covered = value;
    if (!DisableInteractableOnCovered || !InteractionGroup)
        return;
    if (covered) {
        wasInteractable = InteractionGroup->interactable;
        InteractionGroup->interactable = false;
    } else {
        InteractionGroup->interactable = wasInteractable;
    }
}

void EntityWindow::CloseAll() {
    // Each hide takes its window off the stack at once, so this ends with the stack.
    while (EntityWindow* current = CurrentWindow()) {
        current->AutoHide();
        if (CurrentWindow() == current)
            WindowDisabled(*current); // one that cannot hide any more still leaves
    }
    // Second pass, for windows outside the hierarchy. Hiding changes allWindows, so the loop runs
    // over a copy and checks that each pointer is still listed before using it, as hiding one
    // window may remove others.
    const std::vector<EntityWindow*> buffer = allWindows;
    for (EntityWindow* window : buffer)
        if (std::find(allWindows.begin(), allWindows.end(), window) != allWindows.end())
            window->AutoHide();
}

// The numbered lines come from allWindows, oldest first, so windows outside the hierarchy appear
// too.
void EntityWindow::PrintWindows() {
    if (EntityWindow* current = CurrentWindow())
        engine::LogError("CURRENT: {}", current->Object().Name());
    for (std::size_t i = 0; i < allWindows.size(); ++i)
        engine::LogError("{} stack: {}", i, allWindows[i]->Object().Name());
}

// The first pair of notices comes before the rebuild, so listeners can still change controls that
// it will link. Without a NavigationParent neither pair is raised.
void EntityWindow::UpdateNavigation() {
    if (!NavigationParent)
        return;
    WillRebuildNavigation.Raise();
    engine::InvokeAll(onWillRebuildNavigation);
    UIUtility::UpdateNavigation(NavigationParent->Object(), Blacklisted, IgnoreActiveState, IgnoreInteractiveState);
    DidRebuildNavigation.Raise();
    engine::InvokeAll(onDidRebuildNavigation);
}

void EntityWindow::SetNavigationAutomatic(engine::Ref<engine::Selectable> selectable) {
    if (selectable)
        selectable->navigation = engine::Navigation{};
}

void EntityWindow::Select() {
    // A cached selection is used once: the exchange empties it, so the next call falls back to
    // SelectOnShow.
    const engine::Ref<engine::Selectable> first = CachedSelection ? std::exchange(CachedSelection, {}) : SelectOnShow;
    // The first focus never rests on a control that spends: the press meant to get past the window would buy.
    if (first && !first->spends)
        Select(first->Object());
}

// Moves the first player's selection alone, whereas the UI root is set for all players.
void EntityWindow::Select(engine::Ref<engine::SceneObject> object) {
    if (PlayerController* player = PlayerController::FirstOrDefault())
        player->Select(object);
}

// Notes the item and the time; OnFrame then scrolls towards it for a short while.
void EntityWindow::TransformSelected(engine::Ref<engine::RectTransform> item) {
    LastSelected = std::move(item);
    selectTime = engine::Time::UnscaledNow();
}

void EntityWindow::RefreshInteractable() {
    if (InteractionGroup && InteractableOnEnabled)
        InteractionGroup->interactable = InteractionGroup->blocksRaycasts = isEnabled;
}

void EntityWindow::OnEnable() {
    if (ShowOnEnabled)
        Show();
}

void EntityWindow::OnDisable() {
    if (HideOnDisabled)
        Hide();
}

void EntityWindow::OnStart() {
    Initialize();
}

void EntityWindow::OnFrame() {
    // An item selected at 10.0 s is scrolled to until just before 10.4 s. Unscaled time keeps this
    // working while the game's time is stopped.
    if (ScrollRect && LastSelected && engine::Time::UnscaledNow() - selectTime < 0.4f)
        UIUtility::ScrollToElement(*ScrollRect, LastSelected->GetTransform(), 0.1f);
    // Several marks within one frame cost one rebuild. The flag is cleared afterwards, so a mark
    // set by a rebuild listener is cleared with it.
    if (isDirty) {
        UpdateNavigation();
        isDirty = false;
    }
}

// `destroyed` is set first so that nothing called from here can show the window again.
// WindowDisabled is called directly, so the Disabled event and its bindings are not raised.
void EntityWindow::OnDestroy() {
    destroyed = true;
    isEnabled = isShown = false;
    // A window destroyed without hiding must not stay current, or the stack could never empty.
    WindowDisabled(*this);
}

// Settings and bindings are registered as fields, and the calls a binding can make as commands.
// Running state such as isEnabled, covered and CachedSelection is not registered.
void EntityWindow::Describe(engine::TypeBuilder<EntityWindow>& type) {
    type.Base<engine::Component>();
    type.Field("UIRoot", &EntityWindow::UIRoot);
    type.Field("CoreUIRoot", &EntityWindow::CoreUIRoot);
    type.Field("UseHierarchy", &EntityWindow::UseHierarchy);
    type.Field("AllowHideOnCancel", &EntityWindow::AllowHideOnCancel);
    type.Field("IsCover", &EntityWindow::IsCover);
    type.Field("DisableInteractableOnCovered", &EntityWindow::DisableInteractableOnCovered);
    type.Field("InteractableOnEnabled", &EntityWindow::InteractableOnEnabled);
    type.Field("InteractionGroup", &EntityWindow::InteractionGroup);
    type.Field("ShowOnEnabled", &EntityWindow::ShowOnEnabled);
    type.Field("HideOnDisabled", &EntityWindow::HideOnDisabled);
    type.Field("AllEntities", &EntityWindow::AllEntities);
    type.Field("Schedule", &EntityWindow::Schedule);
    type.Field("Transition", &EntityWindow::Transition);
    type.Field("SelectOnShow", &EntityWindow::SelectOnShow);
    type.Field("ScrollRect", &EntityWindow::ScrollRect);
    type.Field("NavigationParent", &EntityWindow::NavigationParent);
    type.Field("IgnoreActiveState", &EntityWindow::IgnoreActiveState);
    type.Field("IgnoreInteractiveState", &EntityWindow::IgnoreInteractiveState);
    type.Field("Blacklisted", &EntityWindow::Blacklisted);
    type.Field("onWillRebuildNavigation", &EntityWindow::onWillRebuildNavigation);
    type.Field("onDidRebuildNavigation", &EntityWindow::onDidRebuildNavigation);
    type.Field("onEnabled", &EntityWindow::onEnabled);
    type.Field("onDisabled", &EntityWindow::onDisabled);
    type.Command("Show", &EntityWindow::Show);
    type.Command("Hide", &EntityWindow::Hide);
    type.Command("Toggle", &EntityWindow::Toggle);
    type.Command("UseCancel", &EntityWindow::UseCancel);
    type.Command("ShowNextFrame", &EntityWindow::ShowNextFrame);
    type.Command("CloseAll", &EntityWindow::CloseAll);
    type.Command("MarkDirty", &EntityWindow::MarkDirty);
    type.Command("IsCurrentWindow", &EntityWindow::IsCurrentWindow);
}

} // namespace Velmoran
