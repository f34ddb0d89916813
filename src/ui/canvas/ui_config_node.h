#pragma once

#include "engine/input/keys.h"
#include "engine/math/vector.h"
#include "framework/config/config_node.h"

#include <string>
#include <vector>

namespace Velmoran::UI {

/// One canvas that windows can be drawn on, with its scaler's reference resolution.
struct CanvasConfiguration {
    /// How the canvas is drawn: 0 over everything, 1 through the UI camera, 2 in the world.
    enum class RenderMode : std::int32_t { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };
    enum class ScreenMatchMode : std::int32_t { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    std::string name;
    float referenceResolutionWidth = 1920;  ///< px
    float referenceResolutionHeight = 1080; ///< px
    RenderMode renderMode = RenderMode::ScreenSpaceCamera;
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    /// 0 matches the width, 1 the height.
    float matchWidthOrHeight = 1;
    float referencePixelsPerUnit = 100;
    /// The canvas takes pointer events.
    bool graphicRaycaster = true;
    int planeDistance = 0;
    /// Never inset, whatever the node's safe-area mode.
    bool ignoreSafeArea = false;

    static void Describe(engine::TypeBuilder<CanvasConfiguration>& type);
};

struct PredefinedWindowConfiguration {
    std::string windowType;
    std::string windowPrefabPath;

    static void Describe(engine::TypeBuilder<PredefinedWindowConfiguration>& type);
};

/// Where the framework's own windows come from: templates that the UI service loads and registers at start.
struct PredefinedWindowsConfiguration {
    std::string messageDialogPrefabPath; ///< older form, moved into the list by the upgrade
    int messageDialogPoolSize = 0;
    PredefinedWindowConfiguration loadingWindow;  ///< older form
    PredefinedWindowConfiguration activityWindow; ///< older form
    /// Resource paths, loaded in this order.
    std::vector<std::string> preloadedWindowsPrefabsPaths{"UI/PredefinedWindows/ActivityWindow",
                                                          "UI/PredefinedWindows/LoadingWindow",
                                                          "UI/PredefinedWindows/MessageDialog"};

    static void Describe(engine::TypeBuilder<PredefinedWindowsConfiguration>& type);
};

/// How the insets that keep windows inside the screen's safe part are found.
enum class SafeAreaMode : std::int32_t { CanvasConfiguration = 0, ScreenSafeArea = 1, Disabled = 2, Hybrid = 3 };
/// When the UI service looks for windows placed in scenes.
enum class StateEvent : std::int32_t { StateChange = 0, SceneLoad = 1, StateLoad = 2 };

/// The settings of the window system: the node "UI".
class UIConfigNode : public Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "UI";
    static constexpr std::string_view DefaultNodeFileName = "UI Config Node";

    std::string Key() const override { return std::string(ConfigKey); }
    /// The main canvas is always called "main"; true when it had to be renamed.
    bool Validate() override;
    /// Moves the older predefined-window paths into the preload list; false when already at version 2.
    bool UpgradeVersion();

    std::vector<CanvasConfiguration> alternativeCanvases;
    int version = 1;
    int cameraDepth = 10;
    PredefinedWindowsConfiguration predefinedWindowsConfiguration;
    /// The parking canvases of the canvas hierarchy are switched off.
    bool disableInactiveCanvas = false;
    /// The back key hides windows, on every platform but Android and Amazon ...
    bool enableBack = true;
    /// ... and there.
    bool enableBackWithSystemButton = true;
    bool enableCameraMsaa = false;
    bool forceHorizontalBottomOffsetInEditor = false;
    engine::Vector3 instantiateAtPosition{0};
    StateEvent lookForNewWindowsEvent = StateEvent::StateChange;
    CanvasConfiguration mainCanvas{"main"};
    /// Between the sorting orders of consecutive canvases.
    int orderInLayerRelativeDistance = 10;
    bool resetWindowPositionAtInit = true;
    /// px, for the listed devices in landscape.
    float safeAreaHorizontalBottomOffset = 134;
    std::vector<std::string> safeAreaHorizontalBottomOffsetDevices{"iPhone10,3", "iPhone10,6", "iPhone11,2",
                                                                   "iPhone11,4", "iPhone11,6", "iPhone11,8"};
    SafeAreaMode safeAreaMode = SafeAreaMode::CanvasConfiguration;
    /// px; below 1 no bound.
    int maximumCanvasSafeAreaOffset = 0;
    bool alwaysUseCanvasConfigurationModeInEditor = false;
    /// The share of the extra length that goes to the top (portrait) or the left (landscape).
    float safeAreaProportions = 0.5f;
    bool matchShorterDimensionForSafeArea = false;
    /// How much more elongated than the reference the screen must be before it is inset.
    float safeAreaTriggerThreshold = 0.001f;
    int standaloneBackKeyCode = 27;
    engine::Key inputSystemBackKeyCode = engine::Key::Escape;
    int uiLayer = 5;
    /// A canvas per run of windows that share one, instead of one canvas for all.
    bool useCanvasHierarchy = false;

    static void Describe(engine::TypeBuilder<UIConfigNode>& type);
};

void Describe(engine::TypeBuilder<SafeAreaMode>& type);
void Describe(engine::TypeBuilder<StateEvent>& type);

} // namespace Velmoran::UI
