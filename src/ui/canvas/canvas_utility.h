#pragma once

#include "engine/canvas/rect.h"
#include "engine/core/ref.h"

#include <string>
#include <string_view>

namespace engine {
class Camera;
class Canvas;
class RectTransform;
class SceneObject;
class Transform;
} // namespace engine

namespace Velmoran::UI {

struct CanvasConfiguration;
class UIConfigNode;

/// What a safe-area calculation sees of the device: the window in pixels, its uncovered part (y from the bottom)
/// and the device's model name.
struct ScreenInfo {
    engine::Vector2 size{0};
    engine::Rect safeArea;
    std::string deviceModel;

    /// The engine's screen as it is now; a desktop has no model name.
    static ScreenInfo Current();
};

/// The insets of one canvas: how far its windows root keeps off each edge, and how much the scaler's reference
/// resolution grows so that the reference area still fits between them. Canvas units.
struct SafeAreaInsets {
    float left = 0, right = 0, top = 0, bottom = 0;
    engine::Vector2 scalerPadding{0};
    engine::Vector2 referenceResolution{0};
    float matchWidthOrHeight = 1;
    /// The windows root is inset.
    bool inset = false;
};

/// Builds the UI camera and the canvases, and computes the safe-area insets.
class CanvasUtility {
public:
    /// An orthographic camera "Camera" below `parent` that draws only the UI layer, over the cameras before it.
    static engine::Camera& CreateUiCamera(const UIConfigNode& node, engine::Transform& parent);

    static SafeAreaInsets CalculateSafeArea(const CanvasConfiguration& canvas, const UIConfigNode& node,
                                            const ScreenInfo& screen = ScreenInfo::Current());
    /// For a canvas of the node "UI" by name; an empty name or "main" is the main canvas, an unknown one too, after
    /// a warning.
    static SafeAreaInsets CalculateSafeArea(std::string_view canvasId);

    static void CalculateScreenSafeArea(const ScreenInfo& screen, SafeAreaInsets& insets);
    static void CalculateHybridSafeArea(const CanvasConfiguration& canvas, const ScreenInfo& screen,
                                        SafeAreaInsets& insets);
    static void CalculateCanvasConfigurationSafeArea(const CanvasConfiguration& canvas, const UIConfigNode& node,
                                                     const ScreenInfo& screen, SafeAreaInsets& insets);

    struct CreatedCanvas {
        engine::Ref<engine::Canvas> canvas;
        /// "SafeArea", the canvas's one child, where windows go.
        engine::Ref<engine::RectTransform> windowsRoot;
        bool shrankToSafeArea = false;
    };
    /// "Canvas <name>" below `root`, with its scaler set from the insets and its inset windows root.
    static CreatedCanvas CreateCanvasFromConfig(engine::SceneObject& root, engine::Camera* camera,
                                                const CanvasConfiguration& canvas, const UIConfigNode& node);
};

} // namespace Velmoran::UI
