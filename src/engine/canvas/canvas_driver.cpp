/*
 * Finds canvas elements by name and clicks them from code. Find searches the canvases from the
 * topmost down for an active object that takes pointers, and both ways of clicking start from it:
 * Click sends the event straight to the object, while ClickWithPointer injects a pointer click at
 * the object's centre on the screen. ScreenCenter and ScreenRect give places in window pixels, and
 * nothing for an object without a rectangle or a canvas.
 */
#include "engine/canvas/canvas_driver.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/rect_transform.h"
#include "engine/input/injected_input.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {

bool NameFits(const SceneObject& object, std::string_view name) {
    if (object.Name() == name)
        return true;
    const std::string path = object.Path();
    // The name may be the end of the path, but only from a whole step on: "Menu/Play" fits
    // "Canvas/Menu/Play", while "lay" does not, as no slash stands before it. The size test comes
    // first so that the index stays within the path.
    return path.size() > name.size() && path.ends_with(name) && path[path.size() - name.size() - 1] == '/';
}

bool TakesPointers(const SceneObject& object) {
    // A control that is only dragged, such as a steering wheel, takes pointers too.
    return ExecuteEvents::CanHandle<IPointerClickHandler>(object) ||
           ExecuteEvents::CanHandle<IPointerDownHandler>(object) || ExecuteEvents::CanHandle<ISubmitHandler>(object) ||
           ExecuteEvents::CanHandle<IBeginDragHandler>(object);
}

// Depth first, a parent before its children. An inactive object hides its whole branch, but one
// that fits by name and takes no pointers, such as a label, does not end the search.
Ref<SceneObject> Search(Transform& at, std::string_view name) {
    SceneObject& object = at.Object();
    if (!object.ActiveInHierarchy())
        return {};
    if (NameFits(object, name) && TakesPointers(object))
        return object;
    for (Transform* child : at.ChildView())
        if (Ref<SceneObject> found = Search(*child, name))
            return found;
    return {};
}

} // namespace

Ref<SceneObject> CanvasDriver::Find(std::string_view name) {
    const std::vector<Canvas*> canvases = Canvas::AllSorted();
    // AllSorted runs from the bottom up, so this goes backwards to let an overlay win over a world
    // canvas with an element of the same name. The test before the decrement keeps the unsigned
    // index from wrapping.
    for (std::size_t i = canvases.size(); i-- > 0;)
        if (Ref<SceneObject> found = Search(canvases[i]->GetTransform(), name))
            return found;
    return {};
}

std::optional<Vector2> CanvasDriver::ScreenCenter(const SceneObject& object) {
    const Ref<RectTransform> rect = object.GetComponent<RectTransform>();
    const Ref<Canvas> canvas = object.GetComponentInParent<Canvas>(Inactive::Include);
    if (!rect || !canvas)
        return std::nullopt;
    // Takes the middle of the rectangle rather than the object's position, which need not be the
    // middle.
    return canvas->WorldToScreen(rect->GetTransform().TransformPoint(Vector3(rect->GetRect().Center(), 0)));
}

std::optional<Rect> CanvasDriver::ScreenRect(const SceneObject& object) {
    const Ref<RectTransform> rect = object.GetComponent<RectTransform>();
    const Ref<Canvas> canvas = object.GetComponentInParent<Canvas>(Inactive::Include);
    if (!rect || !canvas)
        return std::nullopt;
    const auto corners = rect->WorldCorners();
    // Both bounds start at a real corner and widen over the rest, so a turned element gives the
    // upright rectangle around it.
    Vector2 low = canvas->WorldToScreen(corners[0]), high = low;
    for (const Vector3& corner : corners) {
        const Vector2 screen = canvas->WorldToScreen(corner);
        low = glm::min(low, screen);
        high = glm::max(high, screen);
    }
    return Rect::FromMinMax(low, high);
}

bool CanvasDriver::Click(std::string_view name) {
    const Ref<SceneObject> found = Find(name);
    if (!found)
        return false;
    // An object without a Selectable is clicked all the same; only one that is not interactable is
    // refused.
    if (const Ref<Selectable> selectable = found->GetComponent<Selectable>();
        selectable && !selectable->IsInteractable())
        return false;
    ExecuteEvents::Click(*found);
    return true;
}

bool CanvasDriver::ClickWithPointer(std::string_view name) {
    const Ref<SceneObject> found = Find(name);
    if (!found)
        return false;
    const auto center = ScreenCenter(*found);
    if (!center)
        return false;
    // True says that the click was injected, not that this element received it. Unlike Click, this
    // does not ask whether the element is interactable.
    InjectedInput::Click(*center);
    return true;
}

} // namespace engine
