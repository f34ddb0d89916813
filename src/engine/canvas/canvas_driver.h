#pragma once

#include "engine/canvas/rect.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"

#include <optional>
#include <string_view>

namespace engine {

class SceneObject;

/// Finds controls on the live canvases by name, and works them as a player would: for scenarios and tests.
class CanvasDriver {
public:
    /// The active object with that name, or whose path ends so ("Settings/Back"), that has a control or a pointer
    /// handler; the frontmost canvas first.
    static Ref<SceneObject> Find(std::string_view name);
    /// The centre of its rectangle in window pixels; none when it is not on a canvas.
    static std::optional<Vector2> ScreenCenter(const SceneObject& object);
    /// Its rectangle in window pixels, the box round its four corners; none when it is not on a canvas.
    static std::optional<Rect> ScreenRect(const SceneObject& object);
    /// Down, up and click on it, delivered at once; false when there is no such control or it is not interactable.
    static bool Click(std::string_view name);
    /// Queues a real mouse click at its centre, which the next frame's input delivers.
    static bool ClickWithPointer(std::string_view name);
};

} // namespace engine
