/*
 * Builds the UI camera and the canvases, and works out how far a canvas draws back from the
 * screen's edges. CalculateSafeArea starts from the canvas's configured resolution, then lets the
 * chosen mode change the insets, the reference resolution or the scaler match.
 * CreateCanvasFromConfig feeds that one result both to the scaler and to the offsets of a SafeArea
 * child, which becomes the root for windows. The insets are therefore meant in units of the
 * scaler's reference resolution, and a change to one side has to be matched on the other.
 */
#include "ui/canvas/canvas_utility.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/screen.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "ui/canvas/ui_config_node.h"

#include <algorithm>
#include <cmath>

namespace Velmoran::UI {

namespace {
constexpr float elongated = 0.59f; ///< shorter over longer side, below which a screen counts as very elongated

bool IsPortrait(const ScreenInfo& screen) {
    return screen.size.y / screen.size.x > 1;
}

/// The safe area's size, a side below one pixel standing for the whole screen.
engine::Vector2 SafeSize(const ScreenInfo& screen) {
    float width = std::abs(screen.safeArea.width);
    float height = std::abs(screen.safeArea.height);
    if (width < 1)
        width = screen.size.x;
    if (height < 1)
        height = screen.size.y;
    return {width, height};
}
} // namespace

ScreenInfo ScreenInfo::Current() {
    return {engine::Screen::Size(), engine::Screen::SafeArea(), {}};
}

engine::Camera& CanvasUtility::CreateUiCamera(const UIConfigNode& node, engine::Transform& parent) {
    engine::SceneObject& object = engine::SceneObject::Create("Camera", &parent);
    object.SetLayer(node.uiLayer);
    engine::Camera& camera = object.AddComponent<engine::Camera>();
    camera.orthographic = true;
    camera.orthographicSize = 5;
    camera.farClipPlane = 10;
    camera.nearClipPlane = -10;
    // Clearing depth alone leaves what earlier cameras drew in place behind the UI.
    camera.clearMode = engine::ClearMode::Depth;
    camera.depth = static_cast<float>(node.cameraDepth);
    camera.cullingMask = engine::LayerMask::Only(node.uiLayer);
    camera.allowImageEffects = node.enableCameraMsaa;
    return camera;
}

SafeAreaInsets CanvasUtility::CalculateSafeArea(const CanvasConfiguration& canvas, const UIConfigNode& node,
                                                const ScreenInfo& screen) {
    SafeAreaInsets insets;
    insets.matchWidthOrHeight = canvas.matchWidthOrHeight;
    insets.referenceResolution = {canvas.referenceResolutionWidth, canvas.referenceResolutionHeight};
    // The modes divide by the screen's sides, so an empty screen gets the configured resolution
    // and no insets.
    if (screen.size.x <= 0 || screen.size.y <= 0)
        return insets;
    const SafeAreaMode mode = canvas.ignoreSafeArea ? SafeAreaMode::Disabled : node.safeAreaMode;
    switch (mode) {
    case SafeAreaMode::ScreenSafeArea: CalculateScreenSafeArea(screen, insets); break;
    case SafeAreaMode::Hybrid: CalculateHybridSafeArea(canvas, screen, insets); break;
    case SafeAreaMode::Disabled: break;
    case SafeAreaMode::CanvasConfiguration: CalculateCanvasConfigurationSafeArea(canvas, node, screen, insets); break;
    }
    return insets;
}

SafeAreaInsets CanvasUtility::CalculateSafeArea(std::string_view canvasId) {
    const std::shared_ptr<UIConfigNode> node =
        Core::Config ? Core::Config->GetConfigNode<UIConfigNode>(UIConfigNode::ConfigKey) : nullptr;
    const UIConfigNode fallback;
    const UIConfigNode& settings = node ? *node : fallback;
    const CanvasConfiguration* chosen = &settings.mainCanvas;
    // An empty id and "main" mean the main canvas; an unknown id gets it too, with a warning.
    if (!canvasId.empty() && canvasId != "main") {
        const auto found = std::find_if(settings.alternativeCanvases.begin(), settings.alternativeCanvases.end(),
                                        [&](const CanvasConfiguration& canvas) { return canvas.name == canvasId; });
        if (found != settings.alternativeCanvases.end())
            chosen = &*found;
        else
            Log::Warning("The canvas " + std::string(canvasId) + " is not defined in config. Using main canvas.");
    }
    return CalculateSafeArea(*chosen, settings);
}

void CanvasUtility::CalculateScreenSafeArea(const ScreenInfo& screen, SafeAreaInsets& insets) {
    const engine::Vector2 safe = SafeSize(screen);
    // The safe area's size in pixels becomes the reference resolution, so the insets below are
    // plain pixel differences. It is set even when nothing is inset.
    insets.referenceResolution = safe;
    // Only the long side decides: a landscape screen cut at the top or bottom alone gets no
    // insets.
    const bool shorter = IsPortrait(screen) ? safe.y < screen.size.y : safe.x < screen.size.x;
    if (!shorter)
        return;
    const engine::Rect& area = screen.safeArea;
    // The area's y counts from the bottom: on a screen 2000 high, y 50 and height 1850 give a
    // bottom inset of 50 and a top inset of 100.
    insets.top = screen.size.y - area.y - safe.y;
    insets.bottom = area.y;
    insets.left = area.x;
    insets.right = screen.size.x - area.x - safe.x;
    insets.inset = true;
}

void CanvasUtility::CalculateHybridSafeArea(const CanvasConfiguration& canvas, const ScreenInfo& screen,
                                            SafeAreaInsets& insets) {
    const bool portrait = IsPortrait(screen);
    const float ratio = std::min(screen.size.x, screen.size.y) / std::max(screen.size.x, screen.size.y);
    const engine::Rect& area = screen.safeArea;
    // Turns pixels into reference units, by width on very elongated portrait screens and by height
    // otherwise. The floor of 1 keeps the divisor above zero. On a 960 x 540 screen with a
    // reference height of 1080 and a safe area at (50, 0) of 860 x 540, the scale is 2, the
    // resolution 1720 x 1080, and the left and right insets are 100 each.
    const float scale = ratio > elongated || !portrait
                            ? canvas.referenceResolutionHeight / std::max(area.height - area.y, 1.f)
                            : canvas.referenceResolutionWidth / std::max(area.width - area.x, 1.f);
    const engine::Vector2 safe = SafeSize(screen);
    insets.referenceResolution = safe * scale;
    bool inset = false;
    if (portrait && scale * screen.size.y > scale * safe.y) {
        insets.matchWidthOrHeight = 0;
        inset = true;
    } else if (!portrait && scale * screen.size.x > scale * safe.x) {
        // An elongated landscape screen matches by height alone; a less elongated one keeps the
        // configured match.
        insets.matchWidthOrHeight = ratio < elongated ? 1 : canvas.matchWidthOrHeight;
        inset = true;
    }
    if (!inset)
        return;
    insets.top = scale * screen.size.y - scale * area.y - scale * safe.y;
    insets.bottom = scale * area.y;
    insets.left = scale * area.x;
    insets.right = scale * screen.size.x - scale * area.x - scale * safe.x;
    insets.inset = true;
}

// Judges the screen by its shape and does not use the safe area that the screen reports.
void CanvasUtility::CalculateCanvasConfigurationSafeArea(const CanvasConfiguration& canvas, const UIConfigNode& node,
                                                         const ScreenInfo& screen, SafeAreaInsets& insets) {
    const float width = canvas.referenceResolutionWidth;
    const float height = canvas.referenceResolutionHeight;
    const float ratio = std::min(screen.size.x, screen.size.y) / std::max(screen.size.x, screen.size.y);
    const float reference = std::min(width, height) / std::max(width, height);
    const float share = node.safeAreaProportions;
    // A maximum below 1 means no cap.
    const auto limit = [&](float value) {
        return node.maximumCanvasSafeAreaOffset >= 1
                   ? std::min(value, static_cast<float>(node.maximumCanvasSafeAreaOffset))
                   : value;
    };
    // The difference is negative for a screen squarer than the reference, such as 0.75 against
    // 0.5625.
    if (reference - ratio > node.safeAreaTriggerThreshold) {
        if (IsPortrait(screen)) {
            // With a reference of 1080 x 1920 and a screen of 1080 x 2400, the ratio is 0.45 and
            // the extra height 1080 / 0.45 - 1920 = 480. A share of 0.75 gives 360 at the top and
            // 120 at the bottom.
            const float extra = width / ratio - height;
            insets.top = limit(extra * share);
            insets.bottom = limit(extra * (1 - share));
            // The whole extra goes to the scaler, even where the cap has cut the insets, so the
            // padded reference takes on the screen's proportions.
            insets.scalerPadding = {0, extra};
            if (ratio < elongated && node.matchShorterDimensionForSafeArea)
                insets.matchWidthOrHeight = 0;
        } else {
            const float extra = height / ratio - width;
            insets.left = limit(extra * share);
            insets.right = limit(extra * (1 - share));
            insets.scalerPadding = {extra, 0};
            if (ratio < elongated && node.matchShorterDimensionForSafeArea)
                insets.matchWidthOrHeight = 1;
        }
        insets.inset = true;
    }
    const auto& devices = node.safeAreaHorizontalBottomOffsetDevices;
    // For a listed device and a wide canvas, this replaces the bottom inset set above but adds to
    // the padding.
    if (width > height && std::find(devices.begin(), devices.end(), screen.deviceModel) != devices.end()) {
        insets.bottom = node.safeAreaHorizontalBottomOffset;
        insets.scalerPadding.y += node.safeAreaHorizontalBottomOffset;
    }
}

CanvasUtility::CreatedCanvas CanvasUtility::CreateCanvasFromConfig(engine::SceneObject& root, engine::Camera* camera,
                                                                   const CanvasConfiguration& config,
                                                                   const UIConfigNode& node) {
    engine::SceneObject& object = engine::SceneObject::Create("Canvas " + config.name, &root.GetTransform());
    object.SetLayer(node.uiLayer);
    object.AddComponent<engine::RectTransform>();
    engine::Canvas& canvas = object.AddComponent<engine::Canvas>([&](engine::Canvas& added) {
        added.worldCamera = camera;
        added.planeDistance = static_cast<float>(config.planeDistance);
        switch (config.renderMode) {
        case CanvasConfiguration::RenderMode::ScreenSpaceOverlay:
            added.renderMode = engine::CanvasRenderMode::Overlay;
            break;
        case CanvasConfiguration::RenderMode::ScreenSpaceCamera:
            added.renderMode = engine::CanvasRenderMode::Camera;
            break;
        case CanvasConfiguration::RenderMode::WorldSpace: added.renderMode = engine::CanvasRenderMode::World; break;
        }
    });
    const SafeAreaInsets insets = CalculateSafeArea(config, node);
    object.AddComponent<engine::CanvasScaler>([&](engine::CanvasScaler& scaler) {
        scaler.scaleMode = engine::CanvasScaleMode::ScaleWithScreenSize;
        // The cast relies on both enums giving their modes the same values.
        scaler.screenMatchMode = static_cast<engine::ScreenMatchMode>(config.screenMatchMode);
        scaler.matchWidthOrHeight = insets.matchWidthOrHeight;
        scaler.referenceResolution = insets.referenceResolution + insets.scalerPadding;
    });
    // Without a raycaster of its own, the canvas lets pointers through.
    if (!config.graphicRaycaster)
        object.AddComponent<engine::CanvasGroup>([](engine::CanvasGroup& group) { group.blocksRaycasts = false; });

    // CanvasHierarchy takes the first child of a canvas as the parent for its windows, so this
    // object has to come before any other child.
    engine::SceneObject& safeArea = engine::SceneObject::Create("SafeArea", &object.GetTransform());
    safeArea.SetLayer(node.uiLayer);
    engine::RectTransform& windowsRoot = safeArea.AddComponent<engine::RectTransform>();
    windowsRoot.SetAnchors(engine::Vector2(0), engine::Vector2(1));
    // The anchors span the whole canvas, so the offsets are the insets themselves; the upper
    // corner's are negative to pull it inwards: right 30 and top 240 give (-30, -240).
    windowsRoot.SetOffsetMin({insets.left, insets.bottom});
    windowsRoot.SetOffsetMax({-insets.right, -insets.top});
    return {&canvas, &windowsRoot, insets.inset};
}

} // namespace Velmoran::UI
