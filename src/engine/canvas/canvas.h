#pragma once

#include "engine/canvas/rect.h"
#include "engine/scene/component.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace engine {

class Camera;
class Graphic;
class RectTransform;
struct CanvasBatches;

enum class CanvasRenderMode : std::uint8_t {
    Overlay, ///< On top of everything, in window pixels.
    /// Fills a camera's view at `planeDistance`, drawn by that camera alone: what stands nearer hides it.
    Camera,
    /// A flat panel in the world, such as a name tag or a sign, drawn by every camera whose culling mask has its
    /// layer, and hidden by what stands in front of it.
    World,
};

/// The root of a tree of canvas elements, which it lays out, draws and offers to pointer events. An overlay canvas
/// covers the window: its rectangle is the window's size divided by the scale factor, which a `CanvasScaler` beside
/// it sets. Overlays draw above everything, in ascending `sortingOrder`. World and camera canvases draw within the
/// cameras' see-through pass, depth-tested against the scene and sorted with the other see-through things by
/// `sortingOrder`, then by distance, as a renderer is. Their graphics' materials are drawn in the scene as they are, so
/// a material given to one of them needs a shader that places its vertices in the world.
/// A canvas inside another takes the outer one's mode and scale and is laid out as one of its elements, but draws in
/// its own order: a way to put one part of a screen above another, or to keep a part that changes often apart.
class Canvas final : public Component {
public:
    /// Enabled ones, in ascending sorting order, world canvases first, then camera, then overlay.
    static std::vector<Canvas*> AllSorted();

    float ScaleFactor() const { return scaleFactor; }
    void SetScaleFactor(float factor);
    /// The camera that sees a camera or world canvas: `worldCamera`, or else the main camera.
    Ref<Camera> ViewingCamera() const;
    /// From a point of its plane to window pixels, and back; for an overlay canvas these are the same.
    Vector2 WorldToScreen(const Vector3& world) const;
    std::optional<Vector3> ScreenToWorld(Vector2 screen) const;

    /// Marks the layout of the canvas stale: it is rebuilt before the next drawing.
    void MarkLayoutDirty() { layoutDirty = true; }
    /// Its graphics changed order, came or went.
    void MarkStructureDirty() { structureDirty = true; }
    /// The graphics in drawing order.
    const std::vector<Ref<Graphic>>& Graphics();
    CanvasBatches& Batches() { return *batches; }

    /// Where elements tell of a change, found through the canvas above them.
    static void NoteChanged(RectTransform& element);
    static void NoteHierarchyChanged(RectTransform& element);

    CanvasRenderMode renderMode = CanvasRenderMode::Overlay;
    int sortingOrder = 0;
    Ref<Camera> worldCamera;
    /// m from the camera, for a camera canvas.
    float planeDistance = 10;

    static void Describe(TypeBuilder<Canvas>& type);

    Canvas();
    ~Canvas() override;

private:
    friend class CanvasSystem;

    void OnEnable() override;
    void OnDisable() override;
    /// Fits the root to the window or camera; says whether its size changed.
    void FitToScreen();
    void CollectGraphics();

    float scaleFactor = 1;
    bool layoutDirty = true;
    bool structureDirty = true;
    std::vector<Ref<Graphic>> graphics;
    std::unique_ptr<CanvasBatches> batches;
};

enum class CanvasScaleMode : std::uint8_t { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode : std::uint8_t {
    MatchWidthOrHeight, ///< Between the two by `matchWidthOrHeight`: 0 width, 1 height, in between on a log scale.
    Expand,             ///< The canvas is never smaller than the reference resolution.
    Shrink,             ///< The canvas is never larger than the reference resolution.
};

/// Sets the scale factor of the canvas beside it, so that a layout made for one resolution fits others.
class CanvasScaler final : public Component {
public:
    /// The factor for a window of that size.
    float FactorFor(Vector2 screen) const;

    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    float scaleFactor = 1;                  ///< For ConstantPixelSize.
    Vector2 referenceResolution{1280, 720}; ///< px
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 1;

    static void Describe(TypeBuilder<CanvasScaler>& type);
};

/// Keeps its rectangle on the part of the screen that nothing covers: anchors follow the safe area.
class SafeArea final : public Component {
public:
    /// Fits every enabled one to the safe area as it is now.
    static void FitAll();

    bool horizontal = true;
    bool vertical = true;

    static void Describe(TypeBuilder<SafeArea>& type);

private:
    void OnEnable() override;
    void OnDisable() override;
    void Fit();

    Rect applied{-1, -1, -1, -1};
};

/// Fades, disables and lets pointers through a whole branch of elements at once.
class CanvasGroup final : public Component {
public:
    /// The products of this and the groups above it, up to one that ignores its parents.
    static float AlphaOf(const SceneObject& object);
    static bool InteractableOf(const SceneObject& object);
    static bool BlocksRaycastsOf(const SceneObject& object);

    float Alpha() const { return alpha; }
    void SetAlpha(float value);

    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    static void Describe(TypeBuilder<CanvasGroup>& type);
};

/// Cuts everything below it to its rectangle, for drawing and for pointers alike. Masks within masks cut to the
/// intersection. The rectangle is the world rectangle, so a turned mask cuts to its bounds.
class Mask final : public Component {
public:
    /// The intersection of the masks above `object`, in window pixels; none when nothing cuts.
    static std::optional<Rect> ClipOf(const SceneObject& object);

    /// Whether the graphic on the mask's own object is drawn.
    bool showMaskGraphic = true;
    /// Widens the cut rectangle on each side, px; negative narrows it.
    Vector2 padding{0};

    static void Describe(TypeBuilder<Mask>& type);

private:
    void OnEnable() override;
    void OnDisable() override;
    /// What lies below may stand still while the rectangle grows or shrinks, so nothing else would cut it again.
    void OnRectResized() override;
    /// Has the canvas cut what lies below it again at the next drawing.
    void CutAgain();
};

/// The fading and cutting that the groups and masks above objects pass down, each ancestor looked at once however
/// many objects below it are asked about. Kept only while the hierarchy and the groups and masks stand still, as
/// while one canvas's batches are made or one pointer is tested.
class CanvasAncestry {
public:
    /// As `CanvasGroup::AlphaOf`.
    float AlphaOf(const SceneObject& object);
    /// As `Mask::ClipOf`.
    std::optional<Rect> ClipOf(const SceneObject& object);

private:
    /// What one object adds, and the links of its parent; the chain ends at the canvas.
    struct Links {
        /// The alpha of the object's active group.
        std::optional<float> alpha;
        /// The cut of the object's active mask, in window pixels.
        std::optional<Rect> cut;
        /// False below a group that ignores its parents' groups.
        bool alphaGoesOn = true;
        /// Stays put while the map grows, as the map's values do.
        const Links* above = nullptr;
    };
    const Links& At(const Transform& at);

    std::unordered_map<const Transform*, Links> known;
};

} // namespace engine
