#pragma once

#include "engine/core/event.h"
#include "engine/scene/component.h"
#include "ui/core/call_args.h"

#include <memory>
#include <string_view>

namespace engine {
class RectTransform;
}
namespace Velmoran::Effects {
class EffectGroup;
}

namespace Velmoran::UI {

class Hierarchy;

/// The base of every screen element: shows and hides itself with a transition of its effect group, is enabled
/// (interactive) only while fully shown, and raises an event at each step. A show or hide completes when its
/// transition ends, frames later, and reports through the events and the callbacks of its call arguments. Elements
/// of a window hierarchy queue their calls there (see `Hierarchy`); the others run them at once.
///
/// Phases: hidden, showing, visible, hiding. Main thread only.
class UIElement : public engine::Component {
public:
    using Callback = std::function<void()>;

    UIElement();
    ~UIElement() override;

    engine::Event<> Initialized, Deinitialized, Shown, Hidden, Enabled, Disabled, WillShow, WillHide;

    bool IsEnabled() const { return isEnabled; }
    bool IsDisabled() const { return !isEnabled; }
    bool IsShowing() const { return isShowing; }
    bool IsHiding() const { return isHiding; }
    bool IsVisible() const { return isVisible; }
    bool IsHidden() const { return isHidden; }
    bool IsInTransition() const { return isShowing || isHiding; }
    bool IsInitialized() const { return isInitialized; }
    bool IsRegisteredInShowQueue() const { return registeredInShowQueue; }
    bool IsRegisteredInHideQueue() const { return registeredInHideQueue; }
    /// Decides the place in the focus stack and the history: more powerful ones stay above.
    virtual int HierarchyPower() const { return 0; }

    void Show();
    void Show(Callback success, Callback fail);
    /// At once and past the queue.
    void ShowWithoutTransition();
    void ShowWithoutTransition(Callback success, Callback fail);
    void Hide();
    void Hide(Callback success, Callback fail);
    void HideWithoutTransition();
    void HideWithoutTransition(Callback success, Callback fail);
    void Enable();
    void Disable();

    virtual void Show(ShowArgs args);
    virtual void Hide(HideArgs args);
    virtual void Enable(EnableArgs args);
    virtual void Disable(DisableArgs args);

    /// Where a queued request starts its execution.
    void InvokeShow(ShowArgs args);
    void InvokeHide(HideArgs args);

    /// Once; shows at once when `visibleOnActivation`.
    void TryInitialize();
    void TryDeinitialize();
    /// Puts the element in the hierarchy's care, hidden and on the UI layer.
    void BindToHierarchy(Hierarchy& hierarchy, int layer, bool resetWindowPosition);
    /// Null until bound, and once the hierarchy is gone.
    Hierarchy* ParentHierarchy() const;

    /// Seconds, never below 0.05.
    float ShowTransitionTime() const;
    float HideTransitionTime() const;
    /// Null before initialization.
    Effects::EffectGroup* EffectGroup() const { return effectGroup.get(); }
    /// Looked up again when the one found before was destroyed.
    engine::RectTransform* RectTransform();

    /// Shows without a transition as soon as the element is initialized.
    bool visibleOnActivation = false;
    float showTransitionTime = 0.25f; ///< s
    float hideTransitionTime = 0.25f; ///< s, used when `equalTransitionTime` is off
    bool equalTransitionTime = true;

    static void Describe(engine::TypeBuilder<UIElement>& type);

protected:
    virtual void RunExecuteShow(ShowArgs args) { ExecuteShow(std::move(args)); }
    virtual void LogElementEvent(std::string_view message);
    virtual void ExecuteShow(ShowArgs args);
    virtual void ShowFailed(ShowArgs args);
    virtual void ShowSuccessful(ShowArgs args);
    virtual void ExecuteHide(HideArgs args);
    virtual void HideFailed(HideArgs args);
    virtual void HideSuccessful(HideArgs args);

    virtual void OnWillShow();
    virtual void OnWillHide();
    virtual void OnEnabled();
    virtual void OnDisabled();
    virtual void OnShown();
    virtual void OnHidden();

    virtual void InitializeInternal();
    virtual void DeinitializeInternal() {}
    /// Hooks for derived screens, run after the element's own initialization and before its own deinitialization.
    virtual void Initialize() {}
    virtual void Deinitialize() {}
    virtual void BindToHierarchyInternal(Hierarchy& hierarchy, int layer, bool resetWindowPosition);

    /// Whether a queued task of the hierarchy targets this element.
    bool HasQueuedTasks() const;
    void SetParentHierarchy(Hierarchy* hierarchy);

    bool isEnabled = false;
    bool isShowing = false;
    bool isHiding = false;
    bool isVisible = false;
    bool isHidden = false;
    bool isInitialized = false;
    bool registeredInShowQueue = false;
    bool registeredInHideQueue = false;

private:
    friend class Hierarchy;

    ShowArgs NewShowArgs(Callback success, Callback fail, bool immediate);
    HideArgs NewHideArgs(Callback success, Callback fail, bool immediate);
    /// Locks the hierarchy's queue until the call ends, for a call taken past the queue.
    void HoldQueueUntilDone(UICallArgs& args);

    std::unique_ptr<Effects::EffectGroup> effectGroup;
    engine::Ref<engine::RectTransform> rectTransform;
    engine::Ref<Hierarchy> parentHierarchy;
};

} // namespace Velmoran::UI
