#pragma once

#include "engine/canvas/rect.h"

#include <optional>

namespace engine {

/// The window's picture as canvases see it, in pixels from the bottom left.
class Screen {
public:
    static Vector2 Size();
    /// The part that no notch, rounded corner or system bar covers. On the desktop the whole window.
    static Rect SafeArea();
    /// Pretends a device's safe area, for tools and tests; none goes back to the real one.
    static void SimulateSafeArea(std::optional<Rect> area);
};

} // namespace engine
