/*
 * Runs an element's show and hide calls from request to completion. A public call is packed into
 * call arguments, then either goes to the parent hierarchy's queue or starts at once when it skips
 * the queue, overrides the opposite transition or has no hierarchy. The invoke step turns away
 * redundant calls, the execute step sets the phase flags and plays the effect group's transition,
 * and the transition's callbacks finish the call. The phase flags are shared by these steps and
 * decide what the next call may do. Initialization has to come first, because it resets the flags
 * and creates the effect group.
 */
#include "ui/core/ui_element.h"

#include "engine/canvas/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "framework/effects/effect.h"
#include "framework/logging/log.h"
#include "ui/core/hierarchy.h"

#include <fmt/format.h>

namespace Velmoran::UI {

namespace {
const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}
} // namespace

// Defined here and not in the header because `EffectGroup` is only forward declared there, and
// `std::unique_ptr` needs the complete type to destroy it.
UIElement::UIElement() = default;
UIElement::~UIElement() = default;

void UIElement::Describe(engine::TypeBuilder<UIElement>& type) {
    type.Base<engine::Component>();
    type.Field("visibleOnActivation", &UIElement::visibleOnActivation);
    type.Field("showTransitionTime", &UIElement::showTransitionTime);
    type.Field("hideTransitionTime", &UIElement::hideTransitionTime);
    type.Field("equalTransitionTime", &UIElement::equalTransitionTime);
    // The casts pick the overload without arguments; the name alone would be ambiguous.
    // `IsVisible` and its neighbours have one form and need no cast.
    type.Command("Show", static_cast<void (UIElement::*)()>(&UIElement::Show));
    type.Command("Hide", static_cast<void (UIElement::*)()>(&UIElement::Hide));
    type.Command("ShowWithoutTransition", static_cast<void (UIElement::*)()>(&UIElement::ShowWithoutTransition));
    type.Command("HideWithoutTransition", static_cast<void (UIElement::*)()>(&UIElement::HideWithoutTransition));
    type.Command("IsVisible", &UIElement::IsVisible);
    type.Command("IsHidden", &UIElement::IsHidden);
    type.Command("IsEnabled", &UIElement::IsEnabled);
}

float UIElement::ShowTransitionTime() const {
    return std::max(showTransitionTime, 0.05f);
}

float UIElement::HideTransitionTime() const {
    // With a show time of 0.25 and a hide time of 0.1 this gives 0.25 while `equalTransitionTime`
    // is on and 0.1 when it is off. A chosen value of 0.02 is raised to 0.05.
    return std::max(equalTransitionTime ? showTransitionTime : hideTransitionTime, 0.05f);
}

engine::RectTransform* UIElement::RectTransform() {
    if (!rectTransform)
        rectTransform = GetComponent<engine::RectTransform>();
    return rectTransform.Get();
}

Hierarchy* UIElement::ParentHierarchy() const {
    return parentHierarchy.Get();
}

void UIElement::SetParentHierarchy(Hierarchy* hierarchy) {
    parentHierarchy = hierarchy;
}

bool UIElement::HasQueuedTasks() const {
    // An element without a hierarchy has no queue, so the answer is false.
    const Hierarchy* hierarchy = ParentHierarchy();
    return hierarchy && hierarchy->HasTasksForElement(*this);
}

void UIElement::LogElementEvent(std::string_view message) {
    Log::Info(fmt::format("[ui] '{}' - {}.", Object().Name(), message));
}

// `immediate` sets two independent flags: `SkipTransition` is read when the show executes,
// `SkipQueue` when it is requested.
ShowArgs UIElement::NewShowArgs(Callback success, Callback fail, bool immediate) {
    auto args = std::make_shared<ShowCallArgs>();
    args->AddSuccess(std::move(success));
    args->AddFail(std::move(fail));
    args->SkipTransition = immediate;
    args->SkipQueue = immediate;
    return args;
}

HideArgs UIElement::NewHideArgs(Callback success, Callback fail, bool immediate) {
    auto args = std::make_shared<HideCallArgs>();
    args->AddSuccess(std::move(success));
    args->AddFail(std::move(fail));
    args->SkipTransition = immediate;
    args->SkipQueue = immediate;
    return args;
}

void UIElement::Show() {
    Show(Callback{}, Callback{});
}
void UIElement::Show(Callback success, Callback fail) {
    LogElementEvent("Public show call requested");
    Show(NewShowArgs(std::move(success), std::move(fail), false));
}
void UIElement::ShowWithoutTransition() {
    ShowWithoutTransition(Callback{}, Callback{});
}
void UIElement::ShowWithoutTransition(Callback success, Callback fail) {
    LogElementEvent("Public show w/o transition call requested");
    Show(NewShowArgs(std::move(success), std::move(fail), true));
}
void UIElement::Hide() {
    Hide(Callback{}, Callback{});
}
void UIElement::Hide(Callback success, Callback fail) {
    LogElementEvent("Public hide call requested");
    Hide(NewHideArgs(std::move(success), std::move(fail), false));
}
void UIElement::HideWithoutTransition() {
    HideWithoutTransition(Callback{}, Callback{});
}
void UIElement::HideWithoutTransition(Callback success, Callback fail) {
    LogElementEvent("Public hide w/o transition call requested");
    Hide(NewHideArgs(std::move(success), std::move(fail), true));
}

void UIElement::Enable() {
    LogElementEvent(fmt::format("Enable requested. Is enabled: {}", TrueFalse(isEnabled)));
    // Arguments are built only when the state would change, so enabling an enabled element ends
    // here.
    if (!isEnabled)
        Enable(std::make_shared<EnableCallArgs>());
}

void UIElement::Disable() {
    if (isEnabled)
        Disable(std::make_shared<DisableCallArgs>());
}

void UIElement::HoldQueueUntilDone(UICallArgs& args) {
    Hierarchy* hierarchy = ParentHierarchy();
    if (!hierarchy)
        return;
    // Taken before the call starts, so queued requests wait for it. The matching unlock hangs on
    // the call's own callbacks.
    hierarchy->CommandWorker.Lock();
    // One release however the call ends, and none once the hierarchy is gone.
    auto released = std::make_shared<bool>(false);
    // Both callbacks are copies of this lambda and share `released` through the pointer. The first
    // to run swaps false for true and unlocks; a later one reads true and returns, so the lock
    // count drops by one only. The hierarchy is held by `Ref` because the call can outlive it.
    auto unlock = [owner = engine::Ref<Hierarchy>(hierarchy), released] {
        if (std::exchange(*released, true))
            return;
        if (Hierarchy* alive = owner.Get())
            alive->CommandWorker.Unlock();
    };
    args.AddSuccess(unlock);
    args.AddFail(unlock);
}

void UIElement::Show(ShowArgs args) {
    LogElementEvent("Internal show call");
    if (args->IsTerminated) {
        LogElementEvent("Show call aborted, because of args termiate flag.");
        return;
    }
    Hierarchy* hierarchy = ParentHierarchy();
    // A show may cut into a running hide only if the caller allows it and nothing is queued for
    // this element. With a request already waiting, the show joins the queue behind it, which
    // keeps the calls in order.
    const bool overrideHide = isHiding && args->OverrideCall && !HasQueuedTasks();
    if (args->SkipQueue || overrideHide || !hierarchy) {
        LogElementEvent(fmt::format("Show call will invoke immediately becasue SkipQueue: {} | Hiding & Override: {}",
                                    TrueFalse(args->SkipQueue), TrueFalse(overrideHide)));
        args->CausedCallOverride = isHiding;
        // Must come before `InvokeShow`: the arguments are moved away there, and a show without
        // transition completes inside that call, too late to add callbacks. A call that skips the
        // queue leaves the queue unlocked.
        if (!args->SkipQueue)
            HoldQueueUntilDone(*args);
        InvokeShow(std::move(args));
        return;
    }
    LogElementEvent("Show call will be registered in the queue");
    // Set before the request is handed over, since `ExecuteShow` clears it. Were it set
    // afterwards, a request that ran during the hand-over would leave it stuck at true.
    registeredInShowQueue = true;
    hierarchy->CreateShowRequest(*this, std::move(args));
}

void UIElement::Hide(HideArgs args) {
    LogElementEvent("Internal hide call");
    if (args->IsTerminated) {
        LogElementEvent("Hide call aborted, because of args terminate flag.");
        return;
    }
    Hierarchy* hierarchy = ParentHierarchy();
    // Mirror of the rule in `Show`: here a running show is what can be interrupted.
    const bool overrideShow = isShowing && args->OverrideCall && !HasQueuedTasks();
    if (args->SkipQueue || overrideShow || !hierarchy) {
        LogElementEvent(fmt::format("Hide call will invoke immediately because SkipQueue: {} | Showing & Override: {}",
                                    TrueFalse(args->SkipQueue), TrueFalse(overrideShow)));
        args->CausedCallOverride = isShowing;
        if (!args->SkipQueue)
            HoldQueueUntilDone(*args);
        InvokeHide(std::move(args));
        return;
    }
    LogElementEvent("Hide call will be registered in the queue");
    registeredInHideQueue = true;
    hierarchy->CreateHideRequest(*this, std::move(args));
}

void UIElement::InvokeShow(ShowArgs args) {
    if (args->IsTerminated) {
        LogElementEvent("Show invoke aborted, because of args terminate flag.");
        return;
    }
    // An element that is hiding passes this test, which is what lets a show override a hide.
    if (isShowing || isVisible) {
        LogElementEvent(fmt::format("Show invoke aborted, because IsShowing {} | IsVisible {}.", TrueFalse(isShowing),
                                    TrueFalse(isVisible)));
        // `ExecuteShow` normally clears this flag but is not reached on this path.
        registeredInShowQueue = false;
        args->Terminate();
        return;
    }
    LogElementEvent("Show execution will be invoked.");
    RunExecuteShow(std::move(args));
}

void UIElement::InvokeHide(HideArgs args) {
    if (args->IsTerminated) {
        LogElementEvent("Hide invoke aborted, because of args termiate flag.");
        return;
    }
    if (isHiding || isHidden) {
        LogElementEvent(fmt::format("Hide invoke aborted, because IsHiding {} | IsHidden {}.", TrueFalse(isHiding),
                                    TrueFalse(isHidden)));
        registeredInHideQueue = false;
        args->Terminate();
        return;
    }
    LogElementEvent("Hide execution will be invoked.");
    // Hiding has no counterpart to `RunExecuteShow`; a derived class steps in by overriding
    // `ExecuteHide` itself.
    ExecuteHide(std::move(args));
}

void UIElement::ExecuteShow(ShowArgs args) {
    // Read again although `InvokeShow` has checked it, because `RunExecuteShow` is virtual and an
    // override may arrive here later.
    if (args->IsTerminated) {
        LogElementEvent("Show execution aborted, because of args terminate flag.");
        isShowing = false;
        return;
    }
    isHidden = false;
    registeredInShowQueue = false;
    // Listeners of `WillShow` run before `isShowing` is set and before the object is activated by
    // this call. When a hide is being overridden, `isHiding` is still true for them.
    OnWillShow();
    isShowing = true;
    isHiding = false;
    Object().SetActive(true);
    if (args->SkipTransition) {
        LogElementEvent("Show execution will start without transition.");
        if (effectGroup)
            effectGroup->PlayImmediateShowTransition();
        // Completes within this call, so the events and the success callback have run before the
        // caller gets control back.
        ShowSuccessful(std::move(args));
        return;
    }
    if (!effectGroup)
        return;
    LogElementEvent("Show execution will start with transition.");
    effectGroup->ShowTransitionTime = ShowTransitionTime();
    const engine::Ref<UIElement> self(this);
    // The transition ends frames later, when the element may be destroyed, so the callbacks hold a
    // `Ref` and test it. Capturing `args` keeps the call's callbacks alive until then.
    effectGroup->PlayShowTransition(
        [self, args] {
            if (UIElement* element = self.Get())
                element->ShowSuccessful(args);
        },
        [self, args] {
            if (UIElement* element = self.Get())
                element->ShowFailed(args);
        });
    // Lets a call that is failed from elsewhere stop the effect that is still playing.
    args->AddFail([self] {
        if (UIElement* element = self.Get(); element && element->effectGroup)
            element->effectGroup->StopTransition();
    });
}

void UIElement::ExecuteHide(HideArgs args) {
    if (args->IsTerminated)
        return;
    isVisible = false;
    registeredInHideQueue = false;
    // At this point `isVisible` is already false, while `isEnabled` still has its old value.
    OnWillHide();
    isShowing = false;
    isHiding = true;
    // Interaction ends as the hide starts, not when it finishes. The object itself stays active
    // until `HideSuccessful`, so the transition can be seen.
    Disable();
    if (args->SkipTransition) {
        LogElementEvent("Hide execution will start without transition.");
        if (effectGroup)
            effectGroup->PlayImmediateHideTransition();
        HideSuccessful(std::move(args));
        return;
    }
    if (!effectGroup)
        return;
    LogElementEvent("Hide execution will start with transition.");
    effectGroup->HideTransitionTime = HideTransitionTime();
    const engine::Ref<UIElement> self(this);
    effectGroup->PlayHideTransition(
        [self, args] {
            if (UIElement* element = self.Get())
                element->HideSuccessful(args);
        },
        [self, args] {
            if (UIElement* element = self.Get())
                element->HideFailed(args);
        });
    args->AddFail([self] {
        if (UIElement* element = self.Get(); element && element->effectGroup)
            element->effectGroup->StopTransition();
    });
}

void UIElement::ShowSuccessful(ShowArgs args) {
    LogElementEvent("Show succeeded");
    isShowing = false;
    isVisible = true;
    isHidden = false;
    OnShown();
    // `Shown` and the success callback come before `Enable`, so code that needs an interactive
    // element should wait for `Enabled`.
    args->OnSuccessCallback();
    Enable();
}

void UIElement::ShowFailed(ShowArgs args) {
    LogElementEvent("Show failed");
    // `isVisible` and `isHidden` are both false after a failed show. The element is in neither
    // resting phase, and `InvokeShow` and `InvokeHide` both accept a new call.
    isShowing = false;
    args->OnFailCallback();
}

void UIElement::HideSuccessful(HideArgs args) {
    isHiding = false;
    isVisible = false;
    isHidden = true;
    // Deactivated before the event and the callback, so listeners find the object inactive and
    // `IsHidden` true.
    Object().SetActive(false);
    OnHidden();
    args->OnSuccessCallback();
}

void UIElement::HideFailed(HideArgs args) {
    // The object stays active and `isHidden` stays false, so the hide can be requested again.
    isHiding = false;
    args->OnFailCallback();
}

void UIElement::Enable(EnableArgs args) {
    if (args->IsTerminated)
        return;
    // An enable that arrives during a hide leaves the element disabled; the hide wins.
    const bool value = isHiding ? isHidden : true;
    const bool was = isEnabled;
    isEnabled = value;
    // Raised only on the change from disabled to enabled; repeated calls stay silent.
    if (value && !was)
        OnEnabled();
}

void UIElement::Disable(DisableArgs args) {
    if (args->IsTerminated)
        return;
    const bool was = isEnabled;
    isEnabled = false;
    if (was)
        OnDisabled();
}

// These hooks are what raise the events. An override that does not call the base version keeps the
// event from its listeners.
void UIElement::OnWillShow() {
    WillShow.Raise();
}
void UIElement::OnWillHide() {
    WillHide.Raise();
}
void UIElement::OnEnabled() {
    Enabled.Raise();
}
void UIElement::OnDisabled() {
    Disabled.Raise();
}
void UIElement::OnShown() {
    Shown.Raise();
}
void UIElement::OnHidden() {
    Hidden.Raise();
}

void UIElement::InitializeInternal() {
    // The flags are written directly, so no `Hidden` or `Disabled` event is raised for the
    // starting state.
    isHidden = true;
    isEnabled = false;
    isShowing = false;
    isHiding = false;
    isVisible = false;
    effectGroup = std::make_unique<Effects::EffectGroup>(engine::Ref<engine::Component>(this));
}

void UIElement::TryInitialize() {
    if (isInitialized)
        return;
    InitializeInternal();
    Initialize();
    // Set after both hooks and before the event, so listeners of `Initialized` already see
    // `IsInitialized` as true.
    isInitialized = true;
    Initialized.Raise();
    // Last, because the show relies on the reset flags and the effect group; run earlier, its
    // result would be overwritten by `InitializeInternal`.
    if (visibleOnActivation)
        ShowWithoutTransition();
}

void UIElement::TryDeinitialize() {
    if (!isInitialized)
        return;
    // Reverse order of initialization: the derived screen cleans up first, while the base is still
    // in place.
    Deinitialize();
    DeinitializeInternal();
    isInitialized = false;
    Deinitialized.Raise();
}

void UIElement::BindToHierarchy(Hierarchy& hierarchy, int layer, bool resetWindowPosition) {
    BindToHierarchyInternal(hierarchy, layer, resetWindowPosition);
}

void UIElement::BindToHierarchyInternal(Hierarchy& hierarchy, int layer, bool /*resetWindowPosition*/) {
    Object().SetLayer(layer);
    // Written directly, so binding an enabled element raises no `Disabled` event.
    isEnabled = false;
    Object().SetActive(false);
    SetParentHierarchy(&hierarchy);
}

} // namespace Velmoran::UI
