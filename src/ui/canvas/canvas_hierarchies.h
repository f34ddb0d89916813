#pragma once

#include "engine/core/ordered_map.h"
#include "ui/core/hierarchy.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Camera;
class Canvas;
class RectTransform;
class SceneObject;
} // namespace engine

namespace Velmoran::UI {

struct CanvasConfiguration;
class UIConfigNode;

/// All windows on one canvas, under its inset windows root, drawn in the order of the visible list.
class TransformHierarchy final : public Hierarchy {
public:
    TransformHierarchy(engine::SceneObject& root, engine::Camera* camera, const UIConfigNode& node);

    engine::RectTransform* Root() const;
    engine::Canvas* RootCanvas() const;

    void WindowWasHidden(Window& window) override;

protected:
    void AssignWindow(Window& window) override;
    void SortWindow(Window& window, int index) override;

private:
    engine::Ref<engine::RectTransform> root;
    engine::Ref<engine::Canvas> rootCanvas;
};

/// The canvases of one configuration, made three in advance; a canvas handed back waits, switched to the back,
/// for the next window.
class CanvasObjectPool {
public:
    CanvasObjectPool(const CanvasConfiguration& configuration, engine::SceneObject& parent, engine::Camera* camera,
                     const UIConfigNode& node);

    engine::Canvas& Get();
    void Release(engine::Canvas& canvas);
    void Populate(std::size_t size);

private:
    engine::Canvas& Make();

    std::unique_ptr<CanvasConfiguration> configuration;
    engine::Ref<engine::SceneObject> parent;
    engine::Ref<engine::Camera> camera;
    /// Owned by the UI service, which outlives its hierarchy.
    const UIConfigNode& node;
    std::vector<engine::Ref<engine::Canvas>> free;
};

/// A canvas in use and the windows it draws, in drawing order.
struct SortedCanvas {
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::RectTransform> windowsRoot;
    std::string key;
    std::vector<engine::Ref<Window>> windows;

    /// The index of its first window in the hierarchy's visible list.
    int Min(const std::vector<engine::Ref<Window>>& visible) const;
    int Max(const std::vector<engine::Ref<Window>>& visible) const;
};

/// Draws each run of consecutive visible windows that want the same canvas on a canvas of its own, sorted by the
/// run's place, so that a window on another canvas can sit between two of one. Hidden windows are parked on one
/// inactive canvas per configuration.
class CanvasHierarchy final : public Hierarchy {
public:
    static constexpr std::string_view MainCanvasKey = "main";

    CanvasHierarchy(engine::SceneObject& root, engine::Camera* camera, const UIConfigNode& node);
    ~CanvasHierarchy() override;

    /// In drawing order.
    const std::vector<std::unique_ptr<SortedCanvas>>& CanvasesInUse() const { return canvases; }
    /// The canvas where the windows of that key are parked.
    engine::Canvas* ParkingCanvas(std::string_view key) const;

    void WindowWasHidden(Window& window) override;

protected:
    void AssignWindow(Window& window) override;
    void SortWindow(Window& window, int index) override;
    void RemoveWindowInternal(Window& window) override;

private:
    std::string CanvasKeyOf(const Window& window) const;
    void Park(Window& window);
    SortedCanvas* CanvasOf(const Window& window);
    void MoveWindowToCanvas(Window& window, SortedCanvas& canvas, int index);
    SortedCanvas& CreateCanvas(const std::string& key);
    /// Takes it off its canvas in use, releasing the canvas when it empties; says whether it was on one.
    bool RemoveFromCanvas(Window& window);
    void SortCanvases();

    int orderInLayerRelativeDistance = 10;
    bool disableInactiveCanvas = false;
    engine::OrderedMap<std::string, std::unique_ptr<CanvasObjectPool>> canvasPool;
    engine::OrderedMap<std::string, engine::Ref<engine::Canvas>> disabledCanvases;
    std::vector<std::unique_ptr<SortedCanvas>> canvases;
};

} // namespace Velmoran::UI
