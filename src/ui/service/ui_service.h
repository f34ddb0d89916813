#pragma once

#include "engine/core/event.h"
#include "framework/core/core_service.h"
#include "framework/core/service_interfaces.h"
#include "ui/core/window_lookup.h"
#include "ui/pools/predefined_windows.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Camera;
class SceneObject;
class Transform;
class Scene;
} // namespace engine

namespace Velmoran::UI {

class Hierarchy;
class UIConfigNode;
class Window;
class WindowsPools;
class StandardWindow;

/// The framework's window system, reached as `Core::UI` (and typed through `Current`). At start it builds the UI root
/// "Core UI" with its camera and canvas, the one window hierarchy and the window pools, registers the windows listed
/// for preloading, picks up windows placed in scenes under a `WindowGroup`, and hands the back key to `Core` once per
/// frame. Afterwards it is the registry through which windows are found, shown and hidden by key.
class UIService : public IUIService, public AsyncCoreService {
public:
    UIService();
    ~UIService() override;

    /// The running UI service, or null.
    static UIService* Current();

    engine::Camera* Camera() const override;
    int Layer() const override { return layer; }
    bool IsShrankToSafeArea() const override { return isShrankToSafeArea; }
    bool IsHistoryInTransition() const override;
    bool IsFocusInTransition() const override;
    /// Null before the start and after the stop.
    Hierarchy* GetHierarchy() const { return hierarchy.get(); }
    WindowsPools* Pools() const { return windowsPools.get(); }
    const PredefinedWindowsFinder& PredefinedWindows() const override { return predefinedWindows; }
    const PredefinedWindowsFinder& DefinedWindows() const override { return predefinedWindows; }
    engine::SceneObject* RootObject() const;
    const UIConfigNode* Config() const { return configNode.get(); }

    /// A window that already exists; ignored when null or its key is refused.
    void RegisterWindow(Window* window) override;
    /// Out of the registry, its object kept.
    void UnregisterWindow(Window* window) override;
    /// A copy of the template at that resource path, registered under its own key or `overrideKey`; null after a
    /// warning or error when there is none.
    Window* LoadAndRegisterWindow(std::string_view resourcesPath, std::string_view overrideKey = {}) override;
    /// Unregisters and destroys a window that no scene holds; one that a scene holds is refused.
    void UnloadAndUnregisterWindow(Window* window) override;
    void UnloadAndUnregisterWindow(std::string_view windowKey);
    void UnloadRegisteredWindow(Window* window) { UnloadAndUnregisterWindow(window); }
    void UnloadRegisteredWindow(std::string_view windowKey) { UnloadAndUnregisterWindow(windowKey); }

    Window* GetCurrentFocusedWindow() const override;
    StandardWindow* GetTopHistoryWindow() const;
    std::vector<Window*> GetWindowsHistory() const;
    Window* HideCurrentFocusedWindow() override;
    void DropWindowsFromGroup(const std::string& groupKey) override;
    /// Into the history without showing it.
    void PushWindowToHistory(std::string_view windowKey) override;
    void RemoveWindowFromHistory(StandardWindow& window);

    Window* GetWindow(std::string_view key) const override;
    std::vector<Window*> GetWindows() const;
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
    /// Show or hide by key; null, doing nothing, for an unknown key.
    Window* ShowWindow(std::string_view key) override;
    Window* HideWindow(std::string_view key) override;

    /// Lets the canvases drop what pointers held over a state switch.
    void CleanUpCanvases() override;
    /// Registers and initializes the windows of every `WindowGroup` in the loaded scenes.
    void LookForNewWindows() override;
    /// A control with a tracking id was clicked.
    void ButtonWasClicked(const std::string& trackingId);

    static void Describe(engine::TypeBuilder<UIService>& type);

protected:
    void OnInitialize(std::function<void(bool)> done) override;
    void OnDeinitialize(std::function<void()> done) override;

private:
    void CreateRoot();
    void RegisterWindowInternal(Window& window);
    void SubscribeLookForNewWindows();
    void UnsubscribeLookForNewWindows();
    void OnSceneLoaded(engine::Scene& scene);
    void CheckBackKey();

    std::shared_ptr<UIConfigNode> configNode;
    int layer = 5;
    engine::Ref<engine::SceneObject> rootObject;
    engine::Ref<engine::Camera> camera;
    bool isShrankToSafeArea = false;
    PredefinedWindowsFinder predefinedWindows;
    std::unique_ptr<Hierarchy> hierarchy;
    std::unique_ptr<WindowsPools> windowsPools;
    /// Owns the subscriptions to the state service and the facade, so that they end together.
    std::unique_ptr<engine::Tracked> lookForWindowsSubscriber;
    bool backKeySubscribed = false;
};

/// Show and hide windows by key, for buttons and scripts.
class UICommands {
public:
    static void ShowWindow(std::string windowKey);
    static void HideWindow(std::string windowKey);
    /// As the back key does.
    static void Back();

    static void Describe(engine::TypeBuilder<UICommands>& type);
};

} // namespace Velmoran::UI
