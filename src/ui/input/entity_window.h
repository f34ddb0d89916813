#pragma once

#include "engine/core/event.h"
#include "engine/scene/command_binding.h"
#include "engine/scene/component.h"

#include <span>
#include <vector>

namespace engine {
class CanvasGroup;
class RectTransform;
class ScrollRect;
class Selectable;
class Transform;
} // namespace engine

namespace Velmoran {

class PlayerController;
class Transition;

/// Who a window belongs to in a match; the local players' screens belong to nobody.
struct CombatEntity {
    /// The first local player.
    PlayerController* Controller() const;
};

class EntityExtensions {
public:
    static const CombatEntity* GetEntityViaProxy(const engine::SceneObject&) { return nullptr; }
};

/// A screen that pad and keyboard navigate. Showing it puts it on top of one stack shared by every screen and keeps
/// every local player's navigation inside its root; hiding it hands that role, and a remembered selection, back to
/// the screen below. A window leaves the stack as soon as its hiding starts, while it still animates out.
class EntityWindow : public engine::Component {
public:
    // The stack, shared by every window of every scene.

    static EntityWindow* CurrentWindow() { return currentWindow.Get(); }
    static bool AnyWindowActive() { return anyWindowActive; }
    static std::span<EntityWindow* const> AllWindows() { return allWindows; }
    static std::span<EntityWindow* const> WindowStack() { return windowStack; }
    /// Hides every window: the stacked ones from the top, each current once more, then the rest.
    static void CloseAll();
    static void PrintWindows();
    /// Forgets the stack, for a process that starts the game again from nothing.
    static void ResetAll();

    void Show();
    void Hide();
    void Toggle() { IsEnabled() ? Hide() : Show(); }
    /// What `CloseAll` calls.
    virtual void AutoHide() { Hide(); }
    /// Hides a shown window that allows it.
    virtual void UseCancel();
    /// Shows it on the next frame.
    void ShowNextFrame();

    bool IsCurrentWindow() const { return currentWindow.Get() == this; }
    /// Showing or shown, and not yet hidden.
    bool IsEnabled() const { return isEnabled; }
    /// Shown, and no hide has started.
    bool IsShown() const { return isShown; }
    bool Covered() const { return covered; }
    /// A covered window that asks for it stops taking input until it is uncovered.
    void SetCovered(bool value);
    bool Destroyed() const { return destroyed; }

    void MarkDirty() { isDirty = true; }
    /// Builds the explicit links between the controls under `NavigationParent`.
    void UpdateNavigation();
    void SetNavigationAutomatic(engine::Ref<engine::Selectable> selectable);
    void CacheSelection(engine::Ref<engine::Selectable> selectable) { CachedSelection = selectable; }
    void ClearCachedSelection() { CachedSelection = {}; }
    engine::Ref<engine::Selectable> CachedSelectionOf() const { return CachedSelection; }
    /// The remembered selection, once, else `SelectOnShow`; nothing when that one spends.
    void Select();
    /// Selects for the first local player.
    void Select(engine::Ref<engine::SceneObject> object);
    /// Scrolls `ScrollRect` to the item over the next 0.4 s.
    void TransformSelected(engine::Ref<engine::RectTransform> item);
    void RefreshInteractable();
    void SetWindow(bool enabled);
    static void SetWindow(EntityWindow& window, bool enabled);
    void ClearCachedEntity() { Entity = nullptr; }

    engine::Ref<engine::SceneObject> UIRoot;
    bool CoreUIRoot = false;
    bool UseHierarchy = true;
    bool AllowHideOnCancel = true;
    bool IsCover = true;
    bool DisableInteractableOnCovered = true;
    bool InteractableOnEnabled = false;
    engine::Ref<engine::CanvasGroup> InteractionGroup;
    bool ShowOnEnabled = true;
    bool HideOnDisabled = true;
    bool AllEntities = false;
    bool Schedule = false;
    engine::Ref<Velmoran::Transition> Transition;
    engine::Ref<engine::Selectable> SelectOnShow;
    engine::Ref<engine::ScrollRect> ScrollRect;
    engine::Ref<engine::Transform> NavigationParent;
    bool IgnoreActiveState = true;
    bool IgnoreInteractiveState = true;
    std::vector<engine::Ref<engine::Selectable>> Blacklisted;

    engine::Event<> WillRebuildNavigation, DidRebuildNavigation;
    engine::Event<const CombatEntity*> Enabled, Disabled;
    std::vector<engine::CommandBinding> onWillRebuildNavigation, onDidRebuildNavigation, onEnabled, onDisabled;

    static void Describe(engine::TypeBuilder<EntityWindow>& type);

protected:
    virtual void Initialize();
    virtual void WillShow() {}
    virtual void Shown();
    virtual void WillHide();
    virtual void Hidden();

private:
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    static void WindowEnabled(EntityWindow& window);
    static void WindowDisabled(EntityWindow& window);
    static void SetCurrentWindow(EntityWindow* window);
    static engine::Routine ShowAfterAFrame(engine::Ref<EntityWindow> window);

    const CombatEntity* Entity = nullptr;
    bool destroyed = false;
    bool initialized = false;
    bool isEnabled = false;
    bool isShown = false;
    bool covered = false;
    bool wasInteractable = true;
    bool isDirty = false;
    engine::Ref<engine::Selectable> CachedSelection;
    float selectTime = -1; ///< s of unscaled time
    engine::Ref<engine::RectTransform> LastSelected;

    static inline engine::Ref<EntityWindow> currentWindow;
    static inline bool anyWindowActive = false;
    static inline std::vector<EntityWindow*> allWindows;
    static inline std::vector<EntityWindow*> windowStack;
};

} // namespace Velmoran
