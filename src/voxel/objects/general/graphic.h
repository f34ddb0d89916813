#pragma once

#include "engine/math/color.h"
#include "engine/math/vector.h"

#include <memory>

namespace engine {
class Material;
}

namespace holdvane {

/// Batches of coloured line segments drawn while the engine renders, for zone outlines and other editing aids. The
/// segments go through the engine's line drawing, which has its own line shader: the material names the batch's look
/// where a caller keeps one, and is held only while the batch is open.
class Graphic {
public:
    /// Opens a batch; a batch still open is closed first.
    static void StartLine(std::shared_ptr<engine::Material> material);
    /// One segment of the open batch; without one, a batch of its own.
    static void DrawLine(const engine::Vector3& posA, const engine::Vector3& posB, const engine::Color& color);
    static void EndLine();
    /// One segment in a batch of its own.
    static void DrawLine(const engine::Vector3& posA, const engine::Vector3& posB, const engine::Color& color,
                         std::shared_ptr<engine::Material> material);
    static void DrawLine(const engine::Vector3& posA, const engine::Vector3& posB, const engine::Color& color,
                         std::shared_ptr<engine::Material> material, int lines);

    /// Whether a batch is open, and how many segments it holds.
    static bool BatchOpen();
    static int BatchCount();
};

} // namespace holdvane
