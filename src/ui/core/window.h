#pragma once

#include "engine/canvas/event_system.h"
#include "ui/core/ui_element.h"

#include <string>

namespace engine {
class Canvas;
class CanvasGroup;
} // namespace engine

namespace Velmoran::UI {

/// A screen element registered by key in the window hierarchy, which decides its focus, history and drawing order.
/// Every window carries a `CanvasGroup`: the switch that makes its content interactive while it is enabled.
///
/// A window with `useWindowPool` is a template, the pool origin: showing it shows a fresh copy from its pool, and
/// hiding it hides the latest copy in use.
class Window : public UIElement {
public:
    int HierarchyPower() const override { return 1; }
    /// Sorts visible windows, lowest first; see the kinds below for their values.
    virtual int RenderLayer() const { return 0; }
    virtual int RenderOffset() const { return 0; }

    const std::string& Key() const { return key; }
    const std::string& Group() const { return groupIdentifier; }
    const std::string& AlternativeCanvas() const { return alternativeCanvas; }
    /// The scene that held the window when it was bound; empty for windows loaded from templates.
    const std::string& SourceScene() const { return sourceScene; }
    void SetSourceScene(std::string scene) { sourceScene = std::move(scene); }
    /// The canvas that draws it, set by the hierarchy.
    engine::Canvas* Canvas() const;
    void SetCanvas(engine::Canvas* canvas);
    engine::CanvasGroup* InteractionGroup() const;

    bool IsInstance() const { return isInstance; }
    void SetIsInstance(bool instance) { isInstance = instance; }
    bool IsPoolOrigin() const { return useWindowPool && !isInstance; }

    /// Only a key that the hierarchy accepts: unique and not empty. Raises `KeyChanged`.
    void SetKey(std::string newKey);
    /// Without asking the hierarchy, before the window is registered.
    void SetKeyInternal(std::string newKey);
    /// Vanishes at once, outside the history (see `Hierarchy::DropWindow`), then calls `callback`.
    void Drop(std::function<void()> callback = {});
    /// The hierarchy's part of a drop: an immediate hide without history events, ending in `callback` either way.
    void DropInternal(std::function<void()> callback);

    /// For a pool origin a new copy from its pool, else the window itself. Throws `ArgumentError` when the pool gives
    /// none.
    Window& GetNewWindowInstance();
    /// For a pool origin its latest copy in use (null when none), else the window itself.
    Window* GetLastWindowInstance();

    void Show(ShowArgs args) override;
    void Hide(HideArgs args) override;
    void Enable(EnableArgs args) override;
    using UIElement::Enable;
    using UIElement::Hide;
    using UIElement::Show;

    engine::Event<const std::string&, const std::string&> KeyChanged;
    /// After the hierarchy finished its bookkeeping for a hide.
    engine::Event<> PostHiddenInHierarchyCompleted;

    /// The key of a canvas of the "UI" node; empty for the main one.
    std::string alternativeCanvas;
    std::string groupIdentifier;
    std::string key;
    bool useWindowPool = false;

    static void Describe(engine::TypeBuilder<Window>& type);

protected:
    void LogElementEvent(std::string_view message) override;
    void ShowFailed(ShowArgs args) override;
    void HideFailed(HideArgs args) override;
    void HideSuccessful(HideArgs args) override;
    void OnWillShow() override;
    void OnWillHide() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnShown() override;
    void OnHidden() override;
    void InitializeInternal() override;
    void BindToHierarchyInternal(Hierarchy& hierarchy, int layer, bool resetWindowPosition) override;
    /// A window destroyed while registered leaves the hierarchy, giving back the modal lock it may hold.
    void OnDestroy() override;

private:
    void SetInteractive(bool interactive);

    bool isInstance = false;
    std::string sourceScene;
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::CanvasGroup> interactionGroup;
};

/// A window that takes part in the focus stack; clicking it brings it to the front of its layer.
class FocusableWindow : public Window, public engine::IPointerClickHandler {
public:
    int HierarchyPower() const override { return 2; }
    int RenderLayer() const override { return 2; }
    int RenderOffset() const override { return isFocused ? 1 : 0; }

    bool IsFocused() const { return isFocused; }
    /// Only the hierarchy calls these.
    void Focus();
    void Unfocus();

    void OnPointerClick(engine::PointerEventData& data) override;

    engine::Event<> Focused, Unfocused;

    static void Describe(engine::TypeBuilder<FocusableWindow>& type);

protected:
    void ExecuteShow(ShowArgs args) override;
    void ExecuteHide(HideArgs args) override;
    void HideSuccessful(HideArgs args) override;

private:
    bool isFocused = false;
};

/// A full screen: it also takes part in the history, so that showing one hides the one below and hiding it brings
/// that one back.
class StandardWindow : public FocusableWindow {
public:
    bool SupportsSimultaneousTransition() const { return supportsSimultaneousTransition; }
    bool HidesWhenNextWindowShows() const { return true; }

    /// `newTopWindow` is placed over this one: hide, together with its show or before it.
    void ReactOnShowCall(StandardWindow& newTopWindow, std::function<void()> continueTransition,
                         std::function<void()> failAction);
    /// `previousTopWindow` left the top of the history and this one is the top now: show or enable again.
    void ReactOnHideCall(StandardWindow& previousTopWindow);

    /// Both this and the window over it play their transitions at the same time.
    bool supportsSimultaneousTransition = false;

    static void Describe(engine::TypeBuilder<StandardWindow>& type);

protected:
    void RunExecuteShow(ShowArgs args) override;
    void ShowFailed(ShowArgs args) override;
    void ShowSuccessful(ShowArgs args) override;
    void ExecuteHide(HideArgs args) override;
    void HideFailed(HideArgs args) override;
    void HideSuccessful(HideArgs args) override;
};

/// A popup that holds the modal lock while it is shown: every other window is disabled meanwhile.
class ModalWindow : public FocusableWindow {
public:
    int HierarchyPower() const override { return 4; }
    int RenderLayer() const override { return 4; }

    void Enable(EnableArgs args) override;
    using FocusableWindow::Enable;

    static void Describe(engine::TypeBuilder<ModalWindow>& type);

protected:
    void ExecuteShow(ShowArgs args) override;
    void HideSuccessful(HideArgs args) override;

private:
    /// Whether this window raised the modal lock and has not let it go; the hierarchy releases it on removal.
    friend class Hierarchy;
    bool holdsModalLock = false;
};

/// A focusable window that gives the focus back as soon as it starts hiding.
class FreeWindow : public FocusableWindow {
public:
    void Hide(HideArgs args) override;
    using FocusableWindow::Hide;

    static void Describe(engine::TypeBuilder<FreeWindow>& type);
};

enum class HudLayer : std::int32_t { Default = 0, OverStandard = 1, OverModal = 2 };

/// A window of the match's HUD, on one of three layers. By default its calls bypass the request queue. One on the
/// OverModal layer stays enabled while a modal window is open.
class HudWindow : public Window {
public:
    int RenderLayer() const override { return 2 * static_cast<int>(hudLayer) + 1; }
    int RenderOffset() const override { return renderOffset; }

    void Show(ShowArgs args) override;
    void Hide(HideArgs args) override;
    void Enable(EnableArgs args) override;
    void Disable(DisableArgs args) override;
    using Window::Disable;
    using Window::Enable;
    using Window::Hide;
    using Window::Show;

    HudLayer hudLayer = HudLayer::Default;
    int renderOffset = 0;
    /// Through the request queue like other windows.
    bool useQueue = false;

    static void Describe(engine::TypeBuilder<HudWindow>& type);
};

void Describe(engine::TypeBuilder<HudLayer>& type);

} // namespace Velmoran::UI
