/*
 * Takes windows through show, hide, enable and disable, and keeps the hierarchy informed at each
 * stage. A public call first settles which window is meant, since a pool origin passes Show and
 * Hide on to a copy, and then goes to UIElement; the stage methods overridden here raise the
 * events and tell the hierarchy. Each derived kind adds its own concern at certain stages: focus,
 * history, the modal lock or the HUD rules. The argument objects are shared, so a flag set in an
 * early stage is read in later ones. Work that needs a hierarchy is skipped while the window has
 * none.
 */
#include "ui/core/window.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/controls.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/core/exceptions.h"
#include "framework/logging/log.h"
#include "ui/canvas/safe_area_stretch.h"
#include "ui/core/hierarchy.h"
#include "ui/pools/windows_pools.h"
#include "ui/service/ui_service.h"

#include <fmt/format.h>

namespace Velmoran::UI {

namespace {
// Null while no UI service is current, so each caller has to check the result.
WindowsPools* Pools() {
    UIService* service = UIService::Current();
    return service ? service->Pools() : nullptr;
}
} // namespace

// Window.

void Window::Describe(engine::TypeBuilder<Window>& type) {
    type.Base<UIElement>();
    type.Field("alternativeCanvas", &Window::alternativeCanvas);
    type.Field("groupIdentifier", &Window::groupIdentifier);
    type.Field("key", &Window::key);
    type.Field("useWindowPool", &Window::useWindowPool);
    type.Command("Key", &Window::Key);
}

engine::Canvas* Window::Canvas() const {
    return canvas.Get();
}

void Window::SetCanvas(engine::Canvas* newCanvas) {
    canvas = newCanvas;
}

engine::CanvasGroup* Window::InteractionGroup() const {
    return interactionGroup.Get();
}

void Window::LogElementEvent(std::string_view message) {
    Log::Info(fmt::format("[ui] Window '{}' -- '{}'.", key, message));
}

// A refused key leaves the window as it was, with no event and no log line. Without a hierarchy
// there is nobody to ask, and any key is taken.
void Window::SetKey(std::string newKey) {
    Hierarchy* hierarchy = ParentHierarchy();
    if (hierarchy && !hierarchy->IsValidWindowKey(newKey))
        return;
    SetKeyInternal(std::move(newKey));
    LogElementEvent("New key set");
}

void Window::SetKeyInternal(std::string newKey) {
    // The new key is in place before listeners run, so they read it from the window too and get
    // the old one only as the first argument.
    std::string old = std::exchange(key, std::move(newKey));
    KeyChanged.Raise(old, key);
}

// Without a hierarchy nothing is hidden and the callback is not called.
void Window::Drop(std::function<void()> callback) {
    LogElementEvent("Drop requested.");
    if (Hierarchy* hierarchy = ParentHierarchy())
        hierarchy->DropWindow(this, std::move(callback));
}

void Window::DropInternal(std::function<void()> callback) {
    auto args = std::make_shared<HideCallArgs>();
    args->OverrideCall = true;
    args->SkipQueue = true;
    args->TriggerHierarchyEvents = false;
    // Copied into both outcomes, not moved, since either of them may be the one that runs.
    args->AddSuccess(callback);
    args->AddFail(callback);
    Hide(std::move(args));
}

// Show calls itself on the result, so a copy from the pool must be marked as an instance;
// otherwise it would count as an origin again and the call would not end.
Window& Window::GetNewWindowInstance() {
    if (!IsPoolOrigin())
        return *this;
    WindowsPools* pools = Pools();
    Window* copy = pools ? pools->GetPooledWindowInstance(*this) : nullptr;
    if (!copy)
        throw ArgumentError("Could not create instance of origin window with key: " + key + ".");
    return *copy;
}

// Null covers three cases alike: no service, no pool for this origin, and a pool without a copy in
// use. Hide turns that null into an exception.
Window* Window::GetLastWindowInstance() {
    if (!IsPoolOrigin())
        return this;
    WindowsPools* pools = Pools();
    WindowPool* pool = pools ? pools->GetWindowPool(*this) : nullptr;
    return pool ? pool->LastInstanceInUse() : nullptr;
}

void Window::Show(ShowArgs args) {
    // An origin has useWindowPool set and isInstance clear. Its copy has both set, so
    // IsPoolOrigin() is false there and the forwarded call goes on to UIElement::Show.
    if (IsPoolOrigin()) {
        GetNewWindowInstance().Show(std::move(args));
        return;
    }
    UIElement::Show(std::move(args));
}

void Window::Hide(HideArgs args) {
    if (IsPoolOrigin()) {
        // Unlike Show, this must not create a copy: hiding an origin with nothing on screen is an
        // error of the caller.
        Window* last = GetLastWindowInstance();
        if (!last)
            throw ArgumentError(
                "Methods of a window using pooling cannot be used while there are no active instances.");
        last->Hide(std::move(args));
        return;
    }
    UIElement::Hide(std::move(args));
}

void Window::Enable(EnableArgs args) {
    LogElementEvent("Internal Enable call");
    if (args->IsTerminated)
        return;
    const Hierarchy* hierarchy = ParentHierarchy();
    // While a modal window holds the lock, only a call with OverrideHierarchyLock passes.
    // ModalWindow and HudWindow set that flag in their own Enable before they come here. A refusal
    // terminates the args, so whoever shares them can tell.
    if (hierarchy && hierarchy->IsLockedByModal() && !args->OverrideHierarchyLock) {
        LogElementEvent("Enable could not be executed because of current hierarchy state.");
        args->Terminate();
        return;
    }
    UIElement::Enable(std::move(args));
}

void Window::ShowFailed(ShowArgs args) {
    UIElement::ShowFailed(std::move(args));
    if (Hierarchy* hierarchy = ParentHierarchy())
        hierarchy->ShowOrHideEnded(*this);
}

void Window::HideFailed(HideArgs args) {
    UIElement::HideFailed(std::move(args));
    if (Hierarchy* hierarchy = ParentHierarchy())
        hierarchy->ShowOrHideEnded(*this);
}

// The order matters to listeners: when PostHiddenInHierarchyCompleted is raised, the hierarchy has
// recorded the hide but has not yet been told that the operation ended.
void Window::HideSuccessful(HideArgs args) {
    UIElement::HideSuccessful(std::move(args));
    // A pooled copy may have left the hierarchy while it reported its hide.
    Hierarchy* hierarchy = ParentHierarchy();
    if (!hierarchy)
        return;
    hierarchy->WindowWasHidden(*this);
    LogElementEvent(
        "Hierarchy operations related to the hidden window completed. Will invoke the PostHiddenInHierarchyCompleted "
        "event.");
    PostHiddenInHierarchyCompleted.Raise();
    hierarchy->ShowOrHideEnded(*this);
}

void Window::OnWillShow() {
    Hierarchy* hierarchy = ParentHierarchy();
    // The drawing order is updated before WillShow is raised, so listeners run after the window
    // was sorted in.
    if (hierarchy)
        hierarchy->UpdateRenderQueue(*this);
    WillShow.Raise();
    if (hierarchy)
        hierarchy->NotifyWindowWillShow(*this);
    LogElementEvent("Will show");
}

void Window::OnWillHide() {
    WillHide.Raise();
    if (Hierarchy* hierarchy = ParentHierarchy())
        hierarchy->NotifyWindowWillHide(*this);
    LogElementEvent("Will hide");
}

void Window::OnShown() {
    Shown.Raise();
    // Looked up after the Shown listeners ran, so a binding they changed is respected.
    if (Hierarchy* hierarchy = ParentHierarchy()) {
        hierarchy->WindowShown.Raise(*this);
        hierarchy->ShowOrHideEnded(*this);
    }
    LogElementEvent("Shown");
}

void Window::OnHidden() {
    Hidden.Raise();
    // A copy goes back to its pool only after the Hidden listeners have run, so they still deal
    // with a copy in use.
    if (isInstance)
        if (WindowsPools* pools = Pools())
            pools->ReleasePooledWindow(*this);
    LogElementEvent("Hidden");
}

void Window::OnEnabled() {
    // Input is switched on before anyone is told, so listeners of either event find the controls
    // usable; OnDisabled switches it off first in the same way.
    SetInteractive(true);
    if (Hierarchy* hierarchy = ParentHierarchy())
        hierarchy->WindowEnabled.Raise(*this);
    Enabled.Raise();
    LogElementEvent("Enabled");
}

void Window::OnDisabled() {
    SetInteractive(false);
    if (Hierarchy* hierarchy = ParentHierarchy())
        hierarchy->WindowDisabled.Raise(*this);
    Disabled.Raise();
    LogElementEvent("Disabled");
}

void Window::SetInteractive(bool interactive) {
    engine::CanvasGroup* group = interactionGroup.Get();
    // Skips the walk over the child controls when nothing changes. Both flags must match: with
    // interactable false but blocksRaycasts true, a call with false still writes both.
    if (!group || (group->interactable == interactive && group->blocksRaycasts == interactive))
        return;
    group->interactable = interactive;
    group->blocksRaycasts = interactive;
    // Controls tint themselves by the groups above them only when they change themselves.
    for (const engine::Ref<engine::Selectable>& control : GetComponentsInChildren<engine::Selectable>())
        control->RefreshState();
}

void Window::InitializeInternal() {
    UIElement::InitializeInternal();
    interactionGroup = GetComponent<engine::CanvasGroup>();
    if (!interactionGroup) {
        Log::Error(
            fmt::format("[ui] Window '{}' has no CanvasGroup: one is added so that it can be switched off.", key));
        interactionGroup = &Object().AddComponent<engine::CanvasGroup>();
    }
    // A window starts without input; OnEnabled is what turns it on.
    SetInteractive(false);
}

void Window::BindToHierarchyInternal(Hierarchy& hierarchy, int layer, bool resetWindowPosition) {
    // Taken before the binding proper begins, and replaces a name given earlier through
    // SetSourceScene.
    sourceScene = Object().GetScene().Name();
    UIElement::BindToHierarchyInternal(hierarchy, layer, resetWindowPosition);
    hierarchy.AssignWindow(*this);
    if (resetWindowPosition)
        GetTransform().SetLocalPosition(engine::Vector3(0));
    // Inactive children are included, so a stretch on a part that is switched off for now is
    // fitted as well.
    for (const engine::Ref<SafeAreaStretch>& stretch :
         GetComponentsInChildren<SafeAreaStretch>(engine::Inactive::Include))
        stretch->Apply(*this);
    if (IsPoolOrigin())
        if (WindowsPools* pools = Pools())
            pools->GetOrCreateWindowPool(*this);
}

void Window::OnDestroy() {
    // The key may by now belong to another window. Comparing the registered window with this one
    // keeps that other entry in place.
    if (Hierarchy* hierarchy = ParentHierarchy(); hierarchy && hierarchy->GetWindow(key) == this)
        hierarchy->RemoveWindow(key);
    UIElement::OnDestroy();
}

// FocusableWindow.

void FocusableWindow::Describe(engine::TypeBuilder<FocusableWindow>& type) {
    type.Base<Window>();
    type.Command("IsFocused", &FocusableWindow::IsFocused);
}

void FocusableWindow::Focus() {
    LogElementEvent("Focus requested");
    if (isFocused)
        return;
    // Set before the event, so listeners already see IsFocused() as true and RenderOffset() as 1.
    // A repeated call returns above without raising it again.
    isFocused = true;
    Focused.Raise();
    LogElementEvent("Focused");
}

void FocusableWindow::Unfocus() {
    LogElementEvent("Un-focus requested");
    if (!isFocused)
        return;
    isFocused = false;
    Unfocused.Raise();
    LogElementEvent("Unfocused");
}

void FocusableWindow::OnPointerClick(engine::PointerEventData& /*data*/) {
    Hierarchy* hierarchy = ParentHierarchy();
    // A click counts only for an enabled window at rest. One in transition, already focused or
    // disabled, for instance under a modal lock, ignores it.
    if (!hierarchy || isFocused || isShowing || isHiding || !isEnabled)
        return;
    // Focus comes first because the drawing order depends on it: among windows of layer 2, the
    // focused one has offset 1 and the others 0.
    hierarchy->Focus(*this);
    hierarchy->UpdateRenderQueue(*this);
}

void FocusableWindow::ExecuteShow(ShowArgs args) {
    if (Hierarchy* hierarchy = ParentHierarchy(); hierarchy && !isFocused)
        hierarchy->Focus(*this);
    Window::ExecuteShow(std::move(args));
}

// Focus is given up at one of two points, chosen by unfocusAtStart: here when it is true, in
// HideSuccessful when it is false.
void FocusableWindow::ExecuteHide(HideArgs args) {
    if (Hierarchy* hierarchy = ParentHierarchy(); hierarchy && args->unfocusAtStart)
        hierarchy->Unfocus(*this);
    Window::ExecuteHide(std::move(args));
}

void FocusableWindow::HideSuccessful(HideArgs args) {
    // Must precede the base call, during which a pooled copy can lose its hierarchy and with it
    // the way to give the focus back.
    if (Hierarchy* hierarchy = ParentHierarchy(); hierarchy && !args->unfocusAtStart)
        hierarchy->Unfocus(*this);
    Window::HideSuccessful(std::move(args));
}

// StandardWindow.

void StandardWindow::Describe(engine::TypeBuilder<StandardWindow>& type) {
    type.Base<FocusableWindow>();
    type.Field("supportsSimultaneousTransition", &StandardWindow::supportsSimultaneousTransition);
}

// The show is not run directly but handed to the history as two continuations, one to go ahead and
// one to fail, so that the window below can react first.
void StandardWindow::RunExecuteShow(ShowArgs args) {
    Hierarchy* hierarchy = ParentHierarchy();
    if (!hierarchy) {
        ExecuteShow(std::move(args));
        return;
    }
    // The continuations may run after the window was destroyed, so they hold a reference they can
    // test and not a bare pointer.
    const engine::Ref<StandardWindow> self(this);
    hierarchy->RegisterHistoryTriggerShow(
        this,
        [self, args] {
            StandardWindow* window = self.Get();
            if (!window)
                return;
            // Position -1 means that the window is no longer in the history. The args are
            // terminated, yet still passed to ExecuteShow, which has to cope with them.
            if (Hierarchy* current = window->ParentHierarchy(); current && current->GetHistoryPosition(*window) == -1)
                args->Terminate();
            window->ExecuteShow(args);
        },
        [self, args] {
            StandardWindow* window = self.Get();
            if (!window)
                return;
            if (Hierarchy* current = window->ParentHierarchy())
                current->RemoveWindowFromHistory(*window);
            window->ShowFailed(args);
        });
}

void StandardWindow::ShowSuccessful(ShowArgs args) {
    if (Hierarchy* hierarchy = ParentHierarchy()) {
        hierarchy->ShowTransitionFinished(*this, *args);
        // ReactOnHideCall clears this flag, so a window that merely comes back does not rebuild
        // the history.
        if (args->ClearHistoryWhenShown)
            hierarchy->RebuildWindowHistory(*this);
    }
    FocusableWindow::ShowSuccessful(std::move(args));
}

void StandardWindow::ShowFailed(ShowArgs args) {
    // The args are moved into the base call but needed after it; the copy shares the same object.
    ShowArgs kept = args;
    FocusableWindow::ShowFailed(std::move(args));
    if (Hierarchy* hierarchy = ParentHierarchy())
        hierarchy->ShowTransitionFinished(*this, *kept);
}

void StandardWindow::ExecuteHide(HideArgs args) {
    // Overrides the caller's choice: a standard window keeps its focus until the hide has
    // succeeded.
    args->unfocusAtStart = false;
    HideArgs kept = args;
    FocusableWindow::ExecuteHide(std::move(args));
    // The history hears of a hide here when a transition plays, and in HideSuccessful when
    // SkipTransition is set, so the two conditions must stay opposite. Checked after the base
    // call, which may have terminated the args.
    if (Hierarchy* hierarchy = ParentHierarchy(); hierarchy && !kept->IsTerminated && !kept->SkipTransition)
        hierarchy->HistoryTriggerHide(this, *kept);
}

void StandardWindow::HideSuccessful(HideArgs args) {
    if (Hierarchy* hierarchy = ParentHierarchy()) {
        if (args->SkipTransition)
            hierarchy->HistoryTriggerHide(this, *args);
        hierarchy->HideTransitionFinished(*this);
    }
    FocusableWindow::HideSuccessful(std::move(args));
}

void StandardWindow::HideFailed(HideArgs args) {
    FocusableWindow::HideFailed(std::move(args));
    if (Hierarchy* hierarchy = ParentHierarchy())
        hierarchy->HideTransitionFinished(*this);
}

void StandardWindow::ReactOnShowCall(StandardWindow& newTopWindow, std::function<void()> continueTransition,
                                     std::function<void()> failAction) {
    auto args = std::make_shared<HideCallArgs>();
    args->TriggerHierarchyEvents = true;
    args->OverrideCall = true;
    args->SkipQueue = true;
    args->callType = CallType::History;
    args->CallSourceWindow = &newTopWindow;
    args->AddFail(std::move(failAction));
    // Both windows must agree. If only one supports it, the new window waits until this one is
    // hidden.
    if (supportsSimultaneousTransition && newTopWindow.supportsSimultaneousTransition) {
        LogElementEvent(fmt::format("will hide simultaneously with the show of window {}.", newTopWindow.Key()));
        Hide(args);
        // Called directly and not added as a success callback, so it does not run a second time
        // when the hide ends.
        if (continueTransition)
            continueTransition();
        return;
    }
    LogElementEvent(fmt::format("will hide triggering show of window  {}.", newTopWindow.Key()));
    args->AddSuccess(std::move(continueTransition));
    // Nothing is left to hide, so the success callbacks run at once and the waiting show can go
    // on.
    if (isHidden)
        args->OnSuccessCallback();
    else
        Hide(args);
}

// Picks between two ways back: a window that is still visible only needs enabling, any other is
// shown again. Whether that happens now or after the other window's hide depends on both
// supporting simultaneous transitions.
void StandardWindow::ReactOnHideCall(StandardWindow& previousTopWindow) {
    auto showArgs = std::make_shared<ShowCallArgs>();
    showArgs->OverrideCall = true;
    showArgs->ClearHistoryWhenShown = false;
    showArgs->CallSourceWindow = &previousTopWindow;
    showArgs->callType = CallType::History;
    auto enableArgs = std::make_shared<EnableCallArgs>();
    enableArgs->CallSourceWindow = &previousTopWindow;
    enableArgs->CallType = EnableCallType::History;
    if (supportsSimultaneousTransition && previousTopWindow.supportsSimultaneousTransition) {
        LogElementEvent(fmt::format("will show simultaneously during {} window hide.", previousTopWindow.Key()));
        if (isVisible) {
            Enable(enableArgs);
        } else {
            // Lets the show start beside the hide still under way; the sequential path below
            // leaves the flag at its default.
            showArgs->SkipQueue = true;
            Show(showArgs);
        }
        return;
    }
    LogElementEvent(fmt::format("will show after {} window hide.", previousTopWindow.Key()));
    if (!isVisible) {
        Show(showArgs);
        return;
    }
    // Its Hidden event has already passed, so waiting for it would leave this window disabled.
    if (previousTopWindow.IsHidden()) {
        Enable();
        return;
    }
    // Once, when the window above has gone; this window may have been hidden meanwhile.
    auto once = std::make_shared<engine::Tracked>();
    const engine::Ref<StandardWindow> self(this);
    const engine::Ref<StandardWindow> previous(&previousTopWindow);
    // The token identifies this listener for RemoveAll, and the closure shares its ownership so
    // that it lives as long as the listener does.
    previousTopWindow.Hidden.Add(once.get(), [once, self, previous, enableArgs] {
        // Keeps the token alive while the listener that captured it is being removed.
        const auto keep = once;
        if (StandardWindow* above = previous.Get())
            above->Hidden.RemoveAll(keep.get());
        if (StandardWindow* window = self.Get(); window && window->IsVisible())
            window->Enable(enableArgs);
    });
}

// ModalWindow.

void ModalWindow::Describe(engine::TypeBuilder<ModalWindow>& type) {
    type.Base<FocusableWindow>();
}

void ModalWindow::ExecuteShow(ShowArgs args) {
    Hierarchy* hierarchy = ParentHierarchy();
    // A show that turns the window's own hide back keeps the lock that the hide still holds.
    if (hierarchy && !args->IsTerminated && !holdsModalLock) {
        // Marked before Lock() runs, so anything that call sets off already sees this window as
        // the holder. The flag pairs one Lock with one Unlock, however often the window is shown
        // in between.
        holdsModalLock = true;
        hierarchy->Lock();
    }
    FocusableWindow::ExecuteShow(std::move(args));
}

void ModalWindow::HideSuccessful(HideArgs args) {
    FocusableWindow::HideSuccessful(std::move(args));
    // Released last, once the focus has been given back and the hide recorded. A copy that has
    // left the hierarchy by now skips this.
    if (Hierarchy* hierarchy = ParentHierarchy(); hierarchy && holdsModalLock) {
        holdsModalLock = false;
        hierarchy->Unlock();
    }
}

void ModalWindow::Enable(EnableArgs args) {
    if (const Hierarchy* hierarchy = ParentHierarchy()) {
        // With two modals open, only the focused one may be enabled. It gets past the lock check
        // in Window::Enable through the override, while the other is terminated here.
        if (hierarchy->CurrentFocusedWindow() == this) {
            args->OverrideHierarchyLock = true;
        } else {
            LogElementEvent("Modal enable terminated, because it's not a top window in the focus queue'");
            args->Terminate();
            return;
        }
    }
    FocusableWindow::Enable(std::move(args));
}

// FreeWindow.

void FreeWindow::Describe(engine::TypeBuilder<FreeWindow>& type) {
    type.Base<FocusableWindow>();
}

void FreeWindow::Hide(HideArgs args) {
    // Set before the request goes on, so ExecuteHide finds it. For a pool origin the shared args
    // carry it to the copy.
    args->unfocusAtStart = true;
    FocusableWindow::Hide(std::move(args));
}

// HudWindow.

void Describe(engine::TypeBuilder<HudLayer>& type) {
    type.Value("Default", HudLayer::Default)
        .Value("OverStandard", HudLayer::OverStandard)
        .Value("OverModal", HudLayer::OverModal);
}

void HudWindow::Describe(engine::TypeBuilder<HudWindow>& type) {
    type.Base<Window>();
    type.Field("hudLayer", &HudWindow::hudLayer);
    type.Field("renderOffset", &HudWindow::renderOffset);
    type.Field("useQueue", &HudWindow::useQueue);
}

void HudWindow::Show(ShowArgs args) {
    // Replaces whatever the caller put in SkipQueue; useQueue alone decides, here and in Hide.
    args->SkipQueue = !useQueue;
    Window::Show(std::move(args));
}

void HudWindow::Hide(HideArgs args) {
    args->SkipQueue = !useQueue;
    Window::Hide(std::move(args));
}

void HudWindow::Enable(EnableArgs args) {
    if (hudLayer == HudLayer::OverModal)
        args->OverrideHierarchyLock = true;
    Window::Enable(std::move(args));
}

void HudWindow::Disable(DisableArgs args) {
    // Refuses only the disabling caused by a lock; a direct Disable still works. This layer is
    // also drawn above modals: 2 * 2 + 1 = 5 against their 4.
    if (hudLayer == HudLayer::OverModal && args->CallType == EnableCallType::UiLock) {
        args->Terminate();
        return;
    }
    Window::Disable(std::move(args));
}

} // namespace Velmoran::UI
