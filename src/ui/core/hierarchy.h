#pragma once

#include "engine/core/event.h"
#include "engine/core/ordered_map.h"
#include "engine/scene/component.h"
#include "framework/core/worker.h"
#include "framework/util/semaphore.h"
#include "ui/core/call_args.h"
#include "ui/core/window_lookup.h"

#include <string>
#include <vector>

namespace engine {
class Scene;
struct TypeInfo;
} // namespace engine

namespace Velmoran::UI {

class UIElement;
class Window;
class FocusableWindow;
class StandardWindow;

/// One request of the queue: show or hide one element.
class UITask : public Worker::Task, public std::enable_shared_from_this<UITask> {
public:
    explicit UITask(UIElement& target);

    /// Another task of exactly this kind for the same element.
    bool IsTheSameAs(const Task& other) const override;
    bool WouldCancel(const Task&) const override { return false; }
    bool Targets(const UIElement& element) const;

    engine::Ref<UIElement> targetElement;
};

class UIShowElementTask : public UITask {
public:
    UIShowElementTask(UIElement& target, ShowArgs args) : UITask(target), args(std::move(args)) {}
    /// A hide of the same element.
    bool WouldCancel(const Task& other) const override;
    void Execute() override;

    ShowArgs args;
};

class UIHideElementTask : public UITask {
public:
    UIHideElementTask(UIElement& target, HideArgs args) : UITask(target), args(std::move(args)) {}
    bool WouldCancel(const Task& other) const override;
    void Execute() override;

    HideArgs args;
};

/// The registry of windows and the rules between them: a queue that runs one show or hide at a time, the focus stack
/// (which window is in front), the history (the chain of full screens for back navigation), the visible windows in
/// drawing order, and the modal lock. A concrete hierarchy decides where a window is drawn (`AssignWindow`,
/// `SortWindow`). The UI service owns the one hierarchy; main thread only.
class Hierarchy : public engine::Tracked {
public:
    Hierarchy();
    ~Hierarchy() override;

    // Registry.
    /// The caller has checked the key with `IsValidWindowKey`.
    void AddWindow(Window& window);
    /// Not empty and not yet registered; logs why not.
    bool IsValidWindowKey(const std::string& key) const;
    Window* GetWindow(std::string_view key) const;
    /// In the order of registration.
    std::vector<Window*> GetWindows() const;
    /// The registered windows that are of `type` or derive from it.
    std::vector<Window*> GetWindows(const engine::TypeInfo& type) const;
    template <class T>
    T* GetWindow() const {
        return FirstWindowOfKind<T>(GetWindows());
    }
    template <class T>
    T* GetWindow(std::string_view key) const {
        return dynamic_cast<T*>(GetWindow(key));
    }
    template <class T>
    std::vector<T*> GetWindows() const {
        return WindowsOfKind<T>(GetWindows());
    }
    /// Takes it out of every stack, releases its modal lock, deinitializes it and drops its queued requests.
    void RemoveWindow(const std::string& key);

    // Requests.
    void CreateShowRequest(UIElement& element, ShowArgs args);
    void CreateHideRequest(UIElement& element, HideArgs args);
    void CancelShowRequest(const UIElement& element);
    void CancelHideRequest(const UIElement& element);
    bool HasTasksForElement(const UIElement& element) const;

    // Window life, reported by the windows.
    void NotifyWindowWillShow(Window& window);
    void NotifyWindowWillHide(Window& window);
    void ShowOrHideEnded(Window& window);
    void UpdateRenderQueue(Window& window);
    void RemoveVisibleWindow(Window& window);
    /// Called when a window finished hiding: it leaves the visible list and `WindowHidden` is raised.
    virtual void WindowWasHidden(Window& window);
    /// Raise `WindowShown`, `WindowEnabled` and `WindowDisabled`. The windows raise these events themselves as they
    /// go; these are for code that reports on a window's behalf.
    void WindowWasShown(Window& window);
    void WindowWasEnabled(Window& window);
    void WindowWasDisabled(Window& window);

    // Focus.
    void Focus(FocusableWindow& window);
    void Unfocus(FocusableWindow& window);
    void FocusWindow(FocusableWindow& window);
    void UnfocusWindow(FocusableWindow& window);
    FocusableWindow* CurrentFocusedWindow() const;

    // History.
    void RegisterHistoryTriggerShow(StandardWindow* window, std::function<void()> continueTransition,
                                    std::function<void()> failAction);
    /// Gives the index of the entry just below it.
    int AddWindowToHistory(StandardWindow& window);
    void HistoryTriggerHide(StandardWindow* window, const HideCallArgs& args);
    void ShowTransitionFinished(StandardWindow& window, const ShowCallArgs& args);
    void HideTransitionFinished(StandardWindow& window);
    void RemoveWindowFromHistory(StandardWindow& window);
    /// Leaves the window as the history's only entry.
    void RebuildWindowHistory(StandardWindow& window);
    /// −1 when absent, else the distance from the top.
    int GetHistoryPosition(const StandardWindow& window) const;
    StandardWindow* TopHistoryWindow() const;
    /// Bottom first.
    std::vector<Window*> WindowsHistory() const;

    // The modal lock.
    void Lock();
    void Unlock();
    bool IsLockedByModal() const { return modalWindowsSemaphore.IsLocked(); }
    bool IsHistoryInTransition() const { return historyTransitionsSemaphore.IsLocked(); }
    bool IsFocusInTransition() const { return focusTransitionSemaphore.IsLocked(); }
    bool IsInTransition() const { return IsFocusInTransition(); }

    /// Makes a window vanish at once, outside the history; the top history window is shown again if it was hidden.
    /// `completed` runs once the drop has finished, after that.
    void DropWindow(Window* window, std::function<void()> completed = {});
    void DropWindowsFromGroup(const std::string& groupKey);
    /// Hides the window in front, for back navigation, and gives the one that will be in front afterwards.
    Window* HideCurrentFocusedWindow();
    /// Drops entries of destroyed windows from the focus stack and the history.
    void Validate();

    /// In drawing order, lowest first.
    const std::vector<engine::Ref<Window>>& VisibleWindows() const { return visibleWindows; }

    /// Set by the concrete hierarchy when its canvases were shrunk to the safe area.
    bool IsShrankToSafeArea = false;

    engine::Event<Window&> WindowHidden, WindowShown, WindowDisabled, WindowEnabled, WindowWillShow, WindowWillHide;
    engine::Event<FocusableWindow&> WindowFocused, WindowUnfocused;
    /// Only the outermost of nested history transitions is told; `from` and `to` may be null.
    engine::Event<StandardWindow*, StandardWindow*> HistoryTransitionWillStart, HistoryTransitionEnded;
    /// The older names of the two events above.
    engine::Event<StandardWindow*, StandardWindow*>& TransitionWillStart() { return HistoryTransitionWillStart; }
    engine::Event<StandardWindow*, StandardWindow*>& TransitionEnded() { return HistoryTransitionEnded; }

    Worker::Worker<UITask> CommandWorker;

protected:
    /// Parks a newly bound window.
    virtual void AssignWindow(Window& window) = 0;
    /// The window now sits at `index` of the visible list: draw it there.
    virtual void SortWindow(Window& window, int index) = 0;
    /// The window was removed from the hierarchy.
    virtual void RemoveWindowInternal(Window&) {}

    std::vector<engine::Ref<Window>> visibleWindows;

private:
    friend class Window;

    void OnWindowKeyChanged(const std::string& oldKey, const std::string& newKey);
    void OnModalLock();
    void OnModalUnlock();
    void OnSceneUnloaded(engine::Scene& scene);
    void TriggerFocusTransitionStarted();
    void TriggerFocusTransitionEnded();
    void TriggerHistoryTransitionStarted(StandardWindow* from, StandardWindow* to);
    void TriggerHistoryTransitionEnded(StandardWindow* from, StandardWindow* to);
    /// Takes the window out of the focus stack, the history and the visible list.
    void InternalDrop(Window& window);
    void FinishDrop(engine::Ref<Window> window, const std::function<void()>& completed);
    void RefocusTop();
    void RegisterTask(std::shared_ptr<UITask> task);

    std::vector<engine::Ref<FocusableWindow>> focusStack;
    std::vector<engine::Ref<StandardWindow>> history;
    engine::OrderedMap<std::string, engine::Ref<Window>> windows;
    Semaphore modalWindowsSemaphore;
    Semaphore historyTransitionsSemaphore;
    Semaphore focusTransitionSemaphore;
};

/// Holds windows placed in a scene, for the UI service to take out and register when the scene has loaded.
class WindowGroup : public engine::Component {
public:
    /// Its windows: each child that carries one gives it and is not searched further; others are searched below.
    std::vector<Window*> GetWindows() const;

    static void Describe(engine::TypeBuilder<WindowGroup>& type);

protected:
    void OnCreate() override;
};

/// Marks an object that must go once the UI service has taken the windows out of the scene.
class PurgeableUIHierarchy : public engine::Component {
public:
    void Purge();

    static void Describe(engine::TypeBuilder<PurgeableUIHierarchy>& type);
};

} // namespace Velmoran::UI
