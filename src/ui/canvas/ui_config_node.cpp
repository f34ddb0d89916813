#include "ui/canvas/ui_config_node.h"

#include "engine/reflect/type_builder.h"

#include <algorithm>

namespace Velmoran::UI {

void CanvasConfiguration::Describe(engine::TypeBuilder<CanvasConfiguration>& type) {
    type.Field("name", &CanvasConfiguration::name);
    type.Field("referenceResolutionWidth", &CanvasConfiguration::referenceResolutionWidth);
    type.Field("referenceResolutionHeight", &CanvasConfiguration::referenceResolutionHeight);
    type.Field("renderMode", &CanvasConfiguration::renderMode);
    type.Field("screenMatchMode", &CanvasConfiguration::screenMatchMode);
    type.Field("matchWidthOrHeight", &CanvasConfiguration::matchWidthOrHeight);
    type.Field("referencePixelsPerUnit", &CanvasConfiguration::referencePixelsPerUnit);
    type.Field("graphicRaycaster", &CanvasConfiguration::graphicRaycaster);
    type.Field("planeDistance", &CanvasConfiguration::planeDistance);
    type.Field("ignoreSafeArea", &CanvasConfiguration::ignoreSafeArea);
}

void PredefinedWindowConfiguration::Describe(engine::TypeBuilder<PredefinedWindowConfiguration>& type) {
    type.Field("windowType", &PredefinedWindowConfiguration::windowType);
    type.Field("windowPrefabPath", &PredefinedWindowConfiguration::windowPrefabPath);
}

void PredefinedWindowsConfiguration::Describe(engine::TypeBuilder<PredefinedWindowsConfiguration>& type) {
    type.Field("messageDialogPrefabPath", &PredefinedWindowsConfiguration::messageDialogPrefabPath);
    type.Field("messageDialogPoolSize", &PredefinedWindowsConfiguration::messageDialogPoolSize);
    type.Field("loadingWindow", &PredefinedWindowsConfiguration::loadingWindow);
    type.Field("activityWindow", &PredefinedWindowsConfiguration::activityWindow);
    type.Field("preloadedWindowsPrefabsPaths", &PredefinedWindowsConfiguration::preloadedWindowsPrefabsPaths);
}

void Describe(engine::TypeBuilder<SafeAreaMode>& type) {
    type.Value("CanvasConfiguration", SafeAreaMode::CanvasConfiguration)
        .Value("ScreenSafeArea", SafeAreaMode::ScreenSafeArea)
        .Value("Disabled", SafeAreaMode::Disabled)
        .Value("Hybrid", SafeAreaMode::Hybrid);
}

void Describe(engine::TypeBuilder<StateEvent>& type) {
    type.Value("StateChange", StateEvent::StateChange)
        .Value("SceneLoad", StateEvent::SceneLoad)
        .Value("StateLoad", StateEvent::StateLoad);
}

bool UIConfigNode::Validate() {
    if (mainCanvas.name == "main")
        return ConfigNode::Validate();
    mainCanvas.name = "main";
    return true;
}

bool UIConfigNode::UpgradeVersion() {
    if (version >= 2)
        return false;
    version = 2;
    auto& paths = predefinedWindowsConfiguration.preloadedWindowsPrefabsPaths;
    for (std::string* legacy : {&predefinedWindowsConfiguration.activityWindow.windowPrefabPath,
                                &predefinedWindowsConfiguration.loadingWindow.windowPrefabPath,
                                &predefinedWindowsConfiguration.messageDialogPrefabPath}) {
        if (!legacy->empty() && std::find(paths.begin(), paths.end(), *legacy) == paths.end())
            paths.push_back(*legacy);
        legacy->clear();
    }
    return true;
}

void UIConfigNode::Describe(engine::TypeBuilder<UIConfigNode>& type) {
    type.Base<Config::ConfigNode>();
    type.Field("alternativeCanvases", &UIConfigNode::alternativeCanvases);
    type.Field("version", &UIConfigNode::version);
    type.Field("cameraDepth", &UIConfigNode::cameraDepth);
    type.Field("predefinedWindowsConfiguration", &UIConfigNode::predefinedWindowsConfiguration);
    type.Field("disableInactiveCanvas", &UIConfigNode::disableInactiveCanvas);
    type.Field("enableBack", &UIConfigNode::enableBack);
    type.Field("enableBackWithSystemButton", &UIConfigNode::enableBackWithSystemButton);
    type.Field("enableCameraMsaa", &UIConfigNode::enableCameraMsaa);
    type.Field("forceHorizontalBottomOffsetInEditor", &UIConfigNode::forceHorizontalBottomOffsetInEditor);
    type.Field("instantiateAtPosition", &UIConfigNode::instantiateAtPosition);
    type.Field("lookForNewWindowsEvent", &UIConfigNode::lookForNewWindowsEvent);
    type.Field("mainCanvas", &UIConfigNode::mainCanvas);
    type.Field("orderInLayerRelativeDistance", &UIConfigNode::orderInLayerRelativeDistance);
    type.Field("resetWindowPositionAtInit", &UIConfigNode::resetWindowPositionAtInit);
    type.Field("safeAreaHorizontalBottomOffset", &UIConfigNode::safeAreaHorizontalBottomOffset);
    type.Field("safeAreaHorizontalBottomOffsetDevices", &UIConfigNode::safeAreaHorizontalBottomOffsetDevices);
    type.Field("safeAreaMode", &UIConfigNode::safeAreaMode);
    type.Field("maximumCanvasSafeAreaOffset", &UIConfigNode::maximumCanvasSafeAreaOffset);
    type.Field("alwaysUseCanvasConfigurationModeInEditor", &UIConfigNode::alwaysUseCanvasConfigurationModeInEditor);
    type.Field("safeAreaProportions", &UIConfigNode::safeAreaProportions);
    type.Field("matchShorterDimensionForSafeArea", &UIConfigNode::matchShorterDimensionForSafeArea);
    type.Field("safeAreaTriggerThreshold", &UIConfigNode::safeAreaTriggerThreshold);
    type.Field("standaloneBackKeyCode", &UIConfigNode::standaloneBackKeyCode);
    type.Field("inputSystemBackKeyCode", &UIConfigNode::inputSystemBackKeyCode);
    type.Field("uiLayer", &UIConfigNode::uiLayer);
    type.Field("useCanvasHierarchy", &UIConfigNode::useCanvasHierarchy);
}

} // namespace Velmoran::UI
