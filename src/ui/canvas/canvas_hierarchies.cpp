/*
 * Places UI windows on canvases, either all under one root or split over pooled canvases whose
 * sorting order follows the list of visible windows. In the split kind, SortWindow finds, splits
 * or creates a run, MoveWindowToCanvas changes the window's parent and order, and SortCanvases
 * renumbers the runs and joins neighbours. A window that is hidden or removed goes through Park,
 * which may hand an emptied canvas back to its pool. These steps share visibleWindows, which gives
 * a run its place, so that list has to be up to date before they run.
 */
#include "ui/canvas/canvas_hierarchies.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/rect_transform.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "framework/logging/log.h"
#include "ui/canvas/canvas_utility.h"
#include "ui/canvas/ui_config_node.h"
#include "ui/core/window.h"

#include <fmt/format.h>

namespace Velmoran::UI {

namespace {
constexpr std::size_t preparedCanvases = 3;
constexpr auto localPose = engine::Keep::LocalPose;

// Leaves a window that already hangs there alone; a moved one keeps its pose relative to its
// parent.
void Reparent(Window& window, engine::Transform& parent) {
    if (window.GetTransform().Parent().Get() != &parent)
        window.GetTransform().SetParent(&parent, localPose);
}
} // namespace

// Transform hierarchy.

TransformHierarchy::TransformHierarchy(engine::SceneObject& rootObject, engine::Camera* camera,
                                       const UIConfigNode& node) {
    const auto created = CanvasUtility::CreateCanvasFromConfig(rootObject, camera, node.mainCanvas, node);
    root = created.windowsRoot;
    rootCanvas = created.canvas;
    IsShrankToSafeArea = created.shrankToSafeArea;
}

engine::RectTransform* TransformHierarchy::Root() const {
    return root.Get();
}

engine::Canvas* TransformHierarchy::RootCanvas() const {
    return rootCanvas.Get();
}

void TransformHierarchy::AssignWindow(Window& window) {
    if (root)
        Reparent(window, root->GetTransform());
    window.SetCanvas(rootCanvas.Get());
}

void TransformHierarchy::SortWindow(Window& window, int index) {
    if (root && window.GetTransform().Parent().Get() != &root->GetTransform())
        AssignWindow(window);
    window.GetTransform().SetSiblingIndex(index);
}

void TransformHierarchy::WindowWasHidden(Window& window) {
    RemoveVisibleWindow(window);
    // Visible windows take the sibling places from 0 up, so with three left the hidden one goes to
    // place 3, after them. The count is right only once the window has left the list.
    window.GetTransform().SetSiblingIndex(static_cast<int>(visibleWindows.size()));
    Hierarchy::WindowWasHidden(window);
}

// Canvas pools.

CanvasObjectPool::CanvasObjectPool(const CanvasConfiguration& configuration, engine::SceneObject& parent,
                                   engine::Camera* camera, const UIConfigNode& node)
    : configuration(std::make_unique<CanvasConfiguration>(configuration)), parent(&parent), camera(camera), node(node) {
}

engine::Canvas& CanvasObjectPool::Make() {
    const auto created = CanvasUtility::CreateCanvasFromConfig(*parent, camera.Get(), *configuration, node);
    created.canvas->sortingOrder = -1;
    // CanvasHierarchy's constructor looks for this suffix in the name to learn whether the canvas
    // was inset.
    if (created.shrankToSafeArea)
        created.canvas->Object().SetName(created.canvas->Object().Name() + " (Shrank)");
    return *created.canvas;
}

void CanvasObjectPool::Populate(std::size_t size) {
    while (free.size() < size)
        free.emplace_back(&Make());
}

engine::Canvas& CanvasObjectPool::Get() {
    // Takes the canvas returned last. An entry whose canvas is gone is dropped, and an empty list
    // leads to a new canvas, so the pool has no upper limit.
    while (!free.empty()) {
        const engine::Ref<engine::Canvas> canvas = free.back();
        free.pop_back();
        if (canvas)
            return *canvas;
    }
    return Make();
}

void CanvasObjectPool::Release(engine::Canvas& canvas) {
    canvas.sortingOrder = -1;
    free.emplace_back(&canvas);
}

// Sorted canvases.

int SortedCanvas::Min(const std::vector<engine::Ref<Window>>& visible) const {
    if (windows.empty() || !windows.front())
        return 0;
    const auto found = std::find(visible.begin(), visible.end(), windows.front());
    return found == visible.end() ? 0 : static_cast<int>(found - visible.begin());
}

// Relies on the run being consecutive in the visible list: a first window at 2 and three windows
// give 4.
int SortedCanvas::Max(const std::vector<engine::Ref<Window>>& visible) const {
    const int min = Min(visible);
    return windows.empty() ? min : min + static_cast<int>(windows.size()) - 1;
}

// Canvas hierarchy.

CanvasHierarchy::CanvasHierarchy(engine::SceneObject& root, engine::Camera* camera, const UIConfigNode& node)
    : orderInLayerRelativeDistance(node.orderInLayerRelativeDistance),
      disableInactiveCanvas(node.disableInactiveCanvas) {
    engine::OrderedMap<std::string, const CanvasConfiguration*> configurations;
    // The main canvas goes in first, so an alternative that is also named "main" is reported as a
    // duplicate and left out instead of replacing it.
    configurations.insert_or_assign(std::string(MainCanvasKey), &node.mainCanvas);
    for (const CanvasConfiguration& canvas : node.alternativeCanvases) {
        if (configurations.contains(canvas.name)) {
            Log::Error(fmt::format("There is a duplicate Canvas under '{}' name in the Config Node.", canvas.name));
            continue;
        }
        configurations.insert_or_assign(canvas.name, &canvas);
    }
    for (const auto& [key, configuration] : configurations) {
        auto pool = std::make_unique<CanvasObjectPool>(*configuration, root, camera, node);
        pool->Populate(preparedCanvases);
        engine::Canvas& parking = pool->Get();
        // The suffix has to be read before the rename below, which drops it.
        if (key == MainCanvasKey && parking.Object().Name().find("Shrank") != std::string::npos)
            IsShrankToSafeArea = true;
        parking.Object().SetName(fmt::format("Canvas - {}(inactive)", key));
        // What waits on the parking canvas is not to be clicked: it loses the pointer hits that its kind would catch.
        if (configuration->graphicRaycaster)
            parking.Object().AddComponent<engine::CanvasGroup>(
                [](engine::CanvasGroup& group) { group.blocksRaycasts = false; });
        if (disableInactiveCanvas)
            parking.Object().SetActive(false);
        // Both maps get the same keys, so a key found in this one can be passed to canvasPool.at
        // without throwing.
        disabledCanvases.insert_or_assign(key, engine::Ref<engine::Canvas>(&parking));
        canvasPool.insert_or_assign(key, std::move(pool));
    }
}

// Defined here because destroying a pool deletes its CanvasConfiguration, which the header only
// declares.
CanvasHierarchy::~CanvasHierarchy() = default;

engine::Canvas* CanvasHierarchy::ParkingCanvas(std::string_view key) const {
    const auto found = disabledCanvases.find(std::string(key));
    return found == disabledCanvases.end() ? nullptr : found->second.Get();
}

std::string CanvasHierarchy::CanvasKeyOf(const Window& window) const {
    std::string key = window.AlternativeCanvas().empty() ? std::string(MainCanvasKey) : window.AlternativeCanvas();
    // An unknown name falls back to the main canvas, so the returned key is one that has a pool
    // and a parking canvas.
    if (!disabledCanvases.contains(key)) {
        Log::Warning(fmt::format("The canvas {} can't be found. Make sure it is defined in config.", key));
        key = MainCanvasKey;
    }
    return key;
}

void CanvasHierarchy::Park(Window& window) {
    engine::Canvas* parking = ParkingCanvas(CanvasKeyOf(window));
    // Pooled windows stay with their pool while hidden.
    if (parking && !window.useWindowPool)
        if (engine::Ref<engine::Transform> safeArea =
                parking->GetTransform().ChildView().empty()
                    ? engine::Ref<engine::Transform>()
                    : engine::Ref<engine::Transform>(parking->GetTransform().ChildView().front()))
            Reparent(window, *safeArea);
    // Taking the window away can bring two runs with the same key next to each other, so the
    // remaining canvases are sorted and joined again.
    if (RemoveFromCanvas(window))
        SortCanvases();
    window.SetCanvas(parking);
}

void CanvasHierarchy::AssignWindow(Window& window) {
    Park(window);
}

void CanvasHierarchy::WindowWasHidden(Window& window) {
    // The window leaves the visible list first, because Park sorts the runs by their places in it.
    RemoveVisibleWindow(window);
    Hierarchy::WindowWasHidden(window);
    Park(window);
}

void CanvasHierarchy::RemoveWindowInternal(Window& window) {
    Park(window);
}

SortedCanvas* CanvasHierarchy::CanvasOf(const Window& window) {
    for (const auto& canvas : canvases)
        if (std::find(canvas->windows.begin(), canvas->windows.end(),
                      engine::Ref<Window>(const_cast<Window*>(&window))) != canvas->windows.end())
            return canvas.get();
    return nullptr;
}

bool CanvasHierarchy::RemoveFromCanvas(Window& window) {
    SortedCanvas* canvas = CanvasOf(window);
    if (!canvas)
        return false;
    std::erase(canvas->windows, engine::Ref<Window>(&window));
    if (canvas->windows.empty()) {
        // The canvas must go back before the entry is erased, since the erase destroys `canvas`
        // together with its key.
        if (canvas->canvas)
            canvasPool.at(canvas->key)->Release(*canvas->canvas);
        std::erase_if(canvases, [&](const auto& entry) { return entry.get() == canvas; });
    }
    return true;
}

SortedCanvas& CanvasHierarchy::CreateCanvas(const std::string& key) {
    engine::Canvas& canvas = canvasPool.at(key)->Get();
    auto sorted = std::make_unique<SortedCanvas>();
    sorted->canvas = &canvas;
    sorted->key = key;
    if (!canvas.GetTransform().ChildView().empty())
        sorted->windowsRoot = canvas.GetTransform().ChildView().front()->Object().GetComponent<engine::RectTransform>();
    // The entries are heap objects, so references to them survive growth and sorting of the
    // vector; SortWindow and SortCanvases depend on this.
    canvases.push_back(std::move(sorted));
    return *canvases.back();
}

void CanvasHierarchy::MoveWindowToCanvas(Window& window, SortedCanvas& canvas, int index) {
    const engine::Ref<Window> entry(&window);
    if (std::find(canvas.windows.begin(), canvas.windows.end(), entry) != canvas.windows.end()) {
        // Within its own canvas the window is just taken out of the list. RemoveFromCanvas would
        // release a canvas whose sole window is being moved, and destroy the entry in use here.
        std::erase(canvas.windows, entry);
    } else {
        if (canvas.windowsRoot)
            Reparent(window, canvas.windowsRoot->GetTransform());
        RemoveFromCanvas(window);
    }
    // Turns a place in the visible list into one in this run: with the first window at 4, index 6
    // becomes position 2. Positions before the run are clamped to 0, and those past its end are
    // appended.
    const int position = index - canvas.Min(visibleWindows);
    int placed = static_cast<int>(canvas.windows.size());
    if (position < placed) {
        placed = std::max(position, 0);
        canvas.windows.insert(canvas.windows.begin() + placed, entry);
    } else {
        canvas.windows.push_back(entry);
    }
    window.GetTransform().SetSiblingIndex(placed);
    window.SetCanvas(canvas.canvas.Get());
}

void CanvasHierarchy::SortWindow(Window& window, int index) {
    const std::string key = CanvasKeyOf(window);
    for (std::size_t at = 0; at < canvases.size(); ++at) {
        SortedCanvas& canvas = *canvases[at];
        const int min = canvas.Min(visibleWindows);
        const int max = canvas.Max(visibleWindows);
        // A run with the window's own key also takes the place just after it: a run over 2 to 4
        // accepts index 5, so no new canvas is needed.
        if (canvas.key == key && min <= index && index <= max + 1) {
            MoveWindowToCanvas(window, canvas, index);
            SortCanvases();
            return;
        }
        if (canvas.key != key && min <= index && index <= max) {
            // The window falls inside another canvas's run: the part of that run after it moves to a new canvas.
            if (index > min) {
                // With a run over 0 to 3 and index 2, the first two windows stay and the last two
                // move to a canvas with the same key, at places 3 and 4. At least one window
                // stays, so `canvas` is not released during the moves. The copy is needed because
                // a move erases from canvas.windows.
                std::vector<engine::Ref<Window>> moving(canvas.windows.begin() + (index - min), canvas.windows.end());
                const std::string otherKey = canvas.key;
                SortedCanvas& split = CreateCanvas(otherKey);
                int target = index + 1;
                for (const engine::Ref<Window>& moved : moving)
                    if (moved)
                        MoveWindowToCanvas(*moved, split, target++);
            }
            break;
        }
    }
    MoveWindowToCanvas(window, CreateCanvas(key), index);
    SortCanvases();
}

void CanvasHierarchy::SortCanvases() {
    std::stable_sort(canvases.begin(), canvases.end(),
                     [&](const auto& a, const auto& b) { return a->Min(visibleWindows) < b->Min(visibleWindows); });
    for (std::size_t i = 0; i < canvases.size(); ++i) {
        if (!canvases[i]->canvas)
            continue;
        canvases[i]->canvas->sortingOrder = static_cast<int>(i) * orderInLayerRelativeDistance;
        canvases[i]->canvas->GetTransform().SetSiblingIndex(static_cast<int>(i) + 1);
    }
    for (std::size_t i = 0; i + 1 < canvases.size();) {
        SortedCanvas& first = *canvases[i];
        SortedCanvas& second = *canvases[i + 1];
        if (first.key != second.key) {
            ++i;
            continue;
        }
        // Copied because the moves empty second.windows, and the last one destroys `second`
        // itself; it must not be used after the loop.
        const std::vector<engine::Ref<Window>> moving = second.windows;
        for (const engine::Ref<Window>& moved : moving)
            if (moved)
                MoveWindowToCanvas(*moved, first, first.Max(visibleWindows) + 1);
        // The emptied canvas went back to its pool as its last window left.
        ++i;
    }
}

} // namespace Velmoran::UI
