/*
 * Runs the window registry from start to stop. Initialization reads the configuration, builds the
 * root with its camera and hierarchy from it, and then preloads windows and subscribes to events,
 * since loading needs both root and hierarchy. Windows enter by resource path, by direct
 * registration or by a scan of the loaded scenes, and all three routes pass through the same key
 * check and binding. Lookups, history and focus calls forward to the hierarchy and give null,
 * false or an empty list while there is none. Deinitialization ends the scan subscriptions before
 * it unloads windows and drops the root, hierarchy and pools.
 */
#include "ui/service/ui_service.h"

#include "engine/canvas/event_system.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/core/exceptions.h"
#include "framework/logging/log.h"
#include "framework/states/state_service.h"
#include "framework/util/platform.h"
#include "ui/canvas/canvas_hierarchies.h"
#include "ui/canvas/canvas_utility.h"
#include "ui/canvas/ui_config_node.h"
#include "ui/core/hierarchy.h"
#include "ui/core/window.h"
#include "ui/pools/windows_pools.h"

#include <fmt/format.h>

namespace Velmoran::UI {

UIService::UIService() = default;

// Covers a service destroyed without a stop. OnDeinitialize empties rootObject after destroying
// it, so a normal stop leaves nothing to do here.
UIService::~UIService() {
    if (rootObject)
        engine::Destroy(rootObject);
}

// The cast gives null both when Core::UI is empty and when it holds another implementation of the
// interface.
UIService* UIService::Current() {
    return dynamic_cast<UIService*>(Core::UI.get());
}

void UIService::Describe(engine::TypeBuilder<UIService>& type) {
    type.Base<IUIService, AsyncCoreService>();
    type.Attribute(RequiredServices{});
    type.Attribute(
        InitializeAfterServices{{"Velmoran.ILoggerConfiguratorService", "Velmoran.IEngineHostService",
                                 "Velmoran.IDataService", "Velmoran.ILocalizationService", "Velmoran.IInputService"}});
}

engine::Camera* UIService::Camera() const {
    return camera.Get();
}

engine::SceneObject* UIService::RootObject() const {
    return rootObject.Get();
}

bool UIService::IsHistoryInTransition() const {
    return hierarchy && hierarchy->IsHistoryInTransition();
}

bool UIService::IsFocusInTransition() const {
    return hierarchy && hierarchy->IsFocusInTransition();
}

// Start and stop.

void UIService::OnInitialize(std::function<void(bool)> done) {
    Log::Info("[ui] Starting Initialization of UI service...");
    windowsPools = std::make_unique<WindowsPools>();
    windowsPools->Initialize();
    configNode = Core::Config ? Core::Config->GetConfigNode<UIConfigNode>(UIConfigNode::ConfigKey) : nullptr;
    // A default node stands in when there is no config or no UI node in it, so later code reads
    // configNode without a null check.
    if (!configNode)
        configNode = std::make_shared<UIConfigNode>();
    // Upgrading comes first so that validation sees the upgraded values.
    configNode->UpgradeVersion();
    configNode->Validate();
    CreateRoot();
    // Iterates over a copy, so a change to the configured list while a window loads cannot
    // invalidate the loop.
    for (const std::string& path : std::vector(configNode->predefinedWindowsConfiguration.preloadedWindowsPrefabsPaths))
        LoadAndRegisterWindow(path);
    // Comes after the preloads, so a scene window whose key a preloaded window already holds is
    // the one refused.
    SubscribeLookForNewWindows();
    const int platform = Platform::Current();
    const bool phone = platform == Platform::Android || platform == Platform::Amazon;
    // Each platform family has its own switch: enableBackWithSystemButton on Android and Amazon,
    // enableBack elsewhere. With the switch off, CheckBackKey is not subscribed and costs nothing
    // per frame.
    if ((phone ? configNode->enableBackWithSystemButton : configNode->enableBack) && Core::EngineHost) {
        Core::EngineHost->Update.Add(this, &UIService::CheckBackKey);
        backKeySubscribed = true;
    }
    done(true);
}

// Needs configNode. The camera is settled before the hierarchy is built, because both hierarchy
// kinds take it in their constructor.
void UIService::CreateRoot() {
    layer = configNode->uiLayer;
    engine::SceneObject& root = engine::SceneObject::Create("Core UI");
    root.SetLayer(layer);
    root.GetTransform().SetPosition(configNode->instantiateAtPosition);
    root.GetTransform().SetLocalScale(engine::Vector3(1));
    // Keeps the root, and the loaded windows parented to it, alive when scenes change.
    engine::Scenes::KeepAcrossLoads(root);
    rootObject = &root;
    // Only the screen-space camera mode gets a UI camera of its own, created with the root's
    // transform; other modes borrow the main camera.
    if (configNode->mainCanvas.renderMode == CanvasConfiguration::RenderMode::ScreenSpaceCamera)
        camera = &CanvasUtility::CreateUiCamera(*configNode, root.GetTransform());
    else
        camera = engine::Camera::Main();
    if (configNode->useCanvasHierarchy)
        hierarchy = std::make_unique<CanvasHierarchy>(root, camera.Get(), *configNode);
    else
        hierarchy = std::make_unique<TransformHierarchy>(root, camera.Get(), *configNode);
    isShrankToSafeArea = hierarchy->IsShrankToSafeArea;
}

void UIService::OnDeinitialize(std::function<void()> done) {
    // Goes first so that no scene or state event can start a window scan during the teardown.
    UnsubscribeLookForNewWindows();
    // During a shutdown of Core the windows are not unloaded one by one; the root is still
    // destroyed below.
    if (!Core::IsShuttingDown() && hierarchy) {
        for (Window* window : hierarchy->GetWindows()) {
            if (!window->SourceScene().empty()) {
                Log::Warning(fmt::format("Unloading window '{}' while deinitializing '{}' which has a source scene: "
                                         "'{}'. Unload the scene before deinitializing Core.",
                                         window->Key(), "Velmoran.UI.UIService", window->SourceScene()));
                // UnloadAndUnregisterWindow refuses a window with a source scene, so the name is
                // cleared to let the unload go through after the warning.
                window->SetSourceScene({});
            }
            UnloadAndUnregisterWindow(window);
        }
    }
    // The flag records that the start really subscribed, which depends on platform and
    // configuration.
    if (backKeySubscribed && Core::EngineHost)
        Core::EngineHost->Update.Remove(this, &UIService::CheckBackKey);
    backKeySubscribed = false;
    if (windowsPools)
        windowsPools->Deinitialize();
    if (rootObject)
        engine::Destroy(rootObject);
    // Emptied so that the destructor does not destroy the root a second time.
    rootObject = {};
    hierarchy.reset();
    windowsPools.reset();
    done();
}

// Registry.

void UIService::RegisterWindowInternal(Window& window) {
    // A refused key leaves the window untouched and reports nothing, so callers that must know
    // compare GetWindow with their own window afterwards. Initialization is left to the caller,
    // which lets a scan register a whole batch first.
    if (!hierarchy || !hierarchy->IsValidWindowKey(window.Key()))
        return;
    hierarchy->AddWindow(window);
    window.BindToHierarchy(*hierarchy, layer, configNode->resetWindowPositionAtInit);
    Log::Info(fmt::format("[ui] Registered a window with key \"{}\"", window.Key()));
}

void UIService::RegisterWindow(Window* window) {
    if (!window)
        return;
    RegisterWindowInternal(*window);
    // Initializes only the window the registry holds. If A already has the key "shop", registering
    // B under "shop" changes nothing and B stays uninitialized; passing A again skips the binding
    // but still reaches TryInitialize.
    if (hierarchy && hierarchy->GetWindow(window->Key()) == window)
        window->TryInitialize();
}

void UIService::UnregisterWindow(Window* window) {
    if (!window) {
        Log::Error("Window to unregister is null");
        return;
    }
    if (hierarchy)
        hierarchy->RemoveWindow(window->Key());
    // A pooled window goes back to the pools in addition to leaving the registry; its object is
    // not destroyed here.
    if (window->useWindowPool && windowsPools)
        windowsPools->ReleasePooledWindow(*window);
}

// Checks path, template, component and key before anything is instantiated, so a failure at those
// steps leaves no object behind. The order at the end matters: key, registration, initialization.
Window* UIService::LoadAndRegisterWindow(std::string_view resourcesPath, std::string_view overrideKey) {
    if (resourcesPath.empty() || !hierarchy)
        return nullptr;
    const engine::Ref<engine::SceneObject> prefab = engine::Resources::LoadTemplate(resourcesPath);
    if (!prefab) {
        Log::Warning(fmt::format("[ui] Prefab loaded from path \"{}\" is null.", resourcesPath));
        return nullptr;
    }
    const engine::Ref<Window> prototype = prefab->GetComponent<Window>();
    if (!prototype) {
        Exceptions::Throw(
            ArgumentError(fmt::format("Prefab in the path \"{}\" does not have Window component", resourcesPath)));
        return nullptr;
    }
    // An empty overrideKey means the template's own key. Loading one template under the keys
    // "left" and "right" gives two separate windows.
    const std::string key = overrideKey.empty() ? prototype->Key() : std::string(overrideKey);
    // The key is tested on the template, before the copy exists, because RegisterWindowInternal
    // would refuse it silently and leave an unregistered copy under the root.
    if (!hierarchy->IsValidWindowKey(key)) {
        Exceptions::Throw(
            ArgumentError(fmt::format("Window with key '{}' is already registered in the hierarchy", key)));
        return nullptr;
    }
    engine::SceneObject& copy = engine::Instantiate(*prefab, engine::Placement{&rootObject->GetTransform()});
    const engine::Ref<Window> window = copy.GetComponent<Window>();
    if (!window) {
        Log::Error("[ui] Instantiated object does not have Window component.");
        // The copy already sits under the root, so it has to be destroyed before giving up.
        engine::Destroy(engine::Ref<engine::SceneObject>(&copy));
        return nullptr;
    }
    copy.SetName(prefab->Name());
    // Must come before registration, which files the window under the key it has at that moment.
    if (!overrideKey.empty())
        window->SetKeyInternal(std::string(overrideKey));
    RegisterWindowInternal(*window);
    window->TryInitialize();
    // Marks the window as belonging to no scene, which is what later allows
    // UnloadAndUnregisterWindow to destroy it.
    window->SetSourceScene({});
    // Resets the copy to its natural size after parenting and initialization.
    copy.GetTransform().SetLocalScale(engine::Vector3(1));
    return window.Get();
}

void UIService::UnloadAndUnregisterWindow(Window* window) {
    if (!window) {
        Log::Error("Window to unregister is null");
        return;
    }
    // An object placed in a scene belongs to that scene, so it is not destroyed from here. The
    // window stays registered as well, because the return comes before the removal.
    if (!window->SourceScene().empty()) {
        Log::Error(fmt::format("Can't unload window '{}' because it's bound to a scene. If you want to unregister "
                               "window that manually register use 'UnregisterWindow'.",
                               window->Key()));
        return;
    }
    if (hierarchy)
        hierarchy->RemoveWindow(window->Key());
    if (window->useWindowPool && windowsPools)
        windowsPools->ReleasePooledWindow(*window);
    // Comes last because the registry and pool steps above still use the window.
    engine::Destroy(engine::Ref<engine::SceneObject>(&window->Object()));
}

// An unknown key looks up as null, so it ends in the logged error of the pointer overload.
void UIService::UnloadAndUnregisterWindow(std::string_view windowKey) {
    UnloadAndUnregisterWindow(GetWindow(windowKey));
}

// Lookups and forwards.

Window* UIService::GetWindow(std::string_view key) const {
    return hierarchy ? hierarchy->GetWindow(key) : nullptr;
}

std::vector<Window*> UIService::GetWindows() const {
    return hierarchy ? hierarchy->GetWindows() : std::vector<Window*>{};
}

Window* UIService::GetCurrentFocusedWindow() const {
    return hierarchy ? hierarchy->CurrentFocusedWindow() : nullptr;
}

StandardWindow* UIService::GetTopHistoryWindow() const {
    return hierarchy ? hierarchy->TopHistoryWindow() : nullptr;
}

std::vector<Window*> UIService::GetWindowsHistory() const {
    return hierarchy ? hierarchy->WindowsHistory() : std::vector<Window*>{};
}

Window* UIService::HideCurrentFocusedWindow() {
    return hierarchy ? hierarchy->HideCurrentFocusedWindow() : nullptr;
}

void UIService::DropWindowsFromGroup(const std::string& groupKey) {
    if (hierarchy)
        hierarchy->DropWindowsFromGroup(groupKey);
}

// Takes only a StandardWindow; an unknown key or another window kind is logged and leaves the
// history as it was.
void UIService::PushWindowToHistory(std::string_view windowKey) {
    Window* window = GetWindow(windowKey);
    if (!window) {
        Log::Error(fmt::format("Can't push window '{}' to the history, because it can't be found in Core!", windowKey));
        return;
    }
    auto* trigger = dynamic_cast<StandardWindow*>(window);
    if (!trigger) {
        Log::Error(
            fmt::format("Can't push window '{}' to the history, because it's not valid history trigger", windowKey));
        return;
    }
    // No null check is needed here: GetWindow returned a window, which it can do only with a
    // hierarchy present.
    hierarchy->AddWindowToHistory(*trigger);
}

void UIService::RemoveWindowFromHistory(StandardWindow& window) {
    if (hierarchy)
        hierarchy->RemoveWindowFromHistory(window);
}

Window* UIService::ShowWindow(std::string_view key) {
    Window* window = GetWindow(key);
    // The qualified call is bound to UIElement's own Show, so an override in a derived window
    // class is not chosen. HideWindow does the same with Hide.
    if (window)
        window->UIElement::Show();
    return window;
}

Window* UIService::HideWindow(std::string_view key) {
    Window* window = GetWindow(key);
    if (window)
        window->UIElement::Hide();
    return window;
}

void UIService::ButtonWasClicked(const std::string& trackingId) {
    ButtonClicked.Raise(trackingId);
}

void UIService::CleanUpCanvases() {
    // A raycast at nowhere refreshes what every event system holds of pointers over objects that may be gone.
    for (engine::EventSystem* system : engine::EventSystem::All())
        if (system)
            (void)system->RaycastAll(engine::Vector2(-1));
}

// Windows placed in scenes.

void UIService::LookForNewWindows() {
    // Works in separate passes: collect, register, initialize, purge.
    std::vector<Window*> found;
    for (const engine::Ref<WindowGroup>& group :
         engine::Scenes::FindComponents<WindowGroup>(engine::Inactive::Include)) {
        for (Window* window : group->GetWindows())
            found.push_back(window);
        // Removes only the group component, not its object. It goes at once, so the next scan does
        // not find the same group again.
        engine::DestroyImmediately(engine::Ref<engine::Component>(group.Get()));
    }
    // The references turn null when a window is destroyed, so one that disappears while others
    // register or initialize is skipped by the checks below.
    std::vector<engine::Ref<Window>> kept(found.begin(), found.end());
    for (const engine::Ref<Window>& window : kept)
        if (window)
            RegisterWindowInternal(*window);
    // Starts once the whole batch is registered, so a window can find its neighbours by key while
    // it initializes. A window whose key was taken by another fails the comparison and is left
    // out.
    for (const engine::Ref<Window>& window : kept)
        if (window && hierarchy && hierarchy->GetWindow(window->Key()) == window.Get())
            window->TryInitialize();
    for (const engine::Ref<PurgeableUIHierarchy>& purgeable :
         engine::Scenes::FindComponents<PurgeableUIHierarchy>(engine::Inactive::Include))
        purgeable->Purge();
}

void UIService::OnSceneLoaded(engine::Scene& /*scene*/) {
    LookForNewWindows();
}

// Chooses the events that trigger a scan. The handlers capture this, so they must not outlive the
// service; tying them to one tracked owner lets a single reset end them.
void UIService::SubscribeLookForNewWindows() {
    lookForWindowsSubscriber = std::make_unique<engine::Tracked>();
    engine::Tracked* owner = lookForWindowsSubscriber.get();
    const auto states = States::StateService::Current();
    // Without a state service the scan follows the end of Core's initialization and each scene
    // load, and lookForNewWindowsEvent is not consulted.
    if (!states) {
        Core::InitializationSucceeded.Add(owner, [this] { LookForNewWindows(); });
        engine::Scenes::Loaded.Add(owner, [this](engine::Scene& scene) { OnSceneLoaded(scene); });
        return;
    }
    switch (configNode->lookForNewWindowsEvent) {
    case StateEvent::StateChange: states->ActiveStateChanged.Add(owner, [this] { LookForNewWindows(); }); break;
    case StateEvent::SceneLoad:
        states->StartSucceeded.Add(owner, [this] { LookForNewWindows(); });
        engine::Scenes::Loaded.Add(owner, [this](engine::Scene& scene) { OnSceneLoaded(scene); });
        break;
    case StateEvent::StateLoad: states->StateWasLoaded.Add(owner, [this] { LookForNewWindows(); }); break;
    // A value outside the enum stops the start with an exception, before done is called.
    default: throw std::out_of_range("lookForNewWindowsEvent");
    }
}

void UIService::UnsubscribeLookForNewWindows() {
    // Destroying the owner is what ends the subscriptions, whichever events were chosen.
    lookForWindowsSubscriber.reset();
}

// The back key.

void UIService::CheckBackKey() {
    const int platform = Platform::Current();
    const bool phone = platform == Platform::Android || platform == Platform::Amazon;
    // Android and Amazon use Escape whatever the configuration says; inputSystemBackKeyCode counts
    // on other platforms only.
    const engine::Key key = phone ? engine::Key::Escape : configNode->inputSystemBackKeyCode;
    // While a tool overlay has the keys, its Escape is its own and takes no window back.
    if (engine::Input::ActionsBlocked())
        return;
    bool pressed = engine::Input::GetKeyDown(key);
    // A pad's Start button is its back key: it pauses a match and leaves what is open, as Escape does.
    for (const auto& pad : engine::Input::Gamepads())
        pressed = pressed || (pad && pad->Pressed(engine::PadButton::Start));
    // Key and pads are merged into one flag, so Escape and two Start buttons in the same frame
    // still make one request.
    if (pressed)
        Core::RequestBack();
}

// Commands.

void UICommands::ShowWindow(std::string windowKey) {
    // Does nothing while no UI service is running, so a button or script may call it at any time.
    if (UIService* service = UIService::Current())
        service->ShowWindow(windowKey);
}

void UICommands::HideWindow(std::string windowKey) {
    if (UIService* service = UIService::Current())
        service->HideWindow(windowKey);
}

void UICommands::Back() {
    Core::RequestBack();
}

void UICommands::Describe(engine::TypeBuilder<UICommands>& type) {
    type.Command("ShowWindow", &UICommands::ShowWindow);
    type.Command("HideWindow", &UICommands::HideWindow);
    type.Command("Back", &UICommands::Back);
}

} // namespace Velmoran::UI
