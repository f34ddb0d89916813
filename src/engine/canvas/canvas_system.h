#pragma once

#include "engine/canvas/rect.h"
#include "engine/engine.h"
#include "engine/math/color.h"
#include "engine/render/graphics.h"

#include <memory>

namespace engine {

class Canvas;

/// The triangles of one canvas, merged into as few draws as its textures, materials and masks allow. Kept while
/// nothing changes. An overlay canvas's batches are in window pixels; a world or camera canvas's are in the canvas's
/// own space, so that they stand still while the canvas or the camera moves, and each has a mesh for the scene.
struct CanvasBatches {
    struct Batch {
        /// Positions are window pixels for an overlay; x and y of `positions` otherwise.
        std::vector<OverlayVertex> vertices;
        std::vector<std::uint16_t> indices;
        std::shared_ptr<Texture> texture;
        std::shared_ptr<Material> material;
        std::optional<PixelRect> clip;
        /// The masks' cut in the canvas's plane, for world and camera canvases.
        std::optional<Rect> planeClip;
        /// The union of `parts`, to rule out most overlaps at once.
        Rect bounds;
        /// Each graphic's own bounds, since their union would overlap far more than they do.
        std::vector<Rect> parts;
        /// The places in the drawing order of the graphics of `parts`, ascending.
        std::vector<std::uint32_t> members;
        /// World and camera canvases: the vertices in the canvas's own space, and the mesh made of them.
        std::vector<Vector3> positions;
        std::shared_ptr<Mesh> mesh;

        bool Overlaps(const Rect& area) const;
    };
    std::vector<Batch> batches;
    std::vector<std::uint32_t> poses;
    /// Each graphic's window pixels per unit, found again when it moves.
    std::vector<float> scales;
    /// For world and camera canvases: each graphic's pose within the canvas when the batches were made.
    std::vector<Matrix4> placements;
    /// Where each graphic's triangles went, by its place in the canvas's drawing order, so that a graphic that only
    /// moved, or built the same triangles again, is written again in place.
    struct Slot {
        /// -1 for a graphic that draws nothing.
        int batch = -1;
        std::uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0, part = 0;
        /// The colour its vertices were multiplied by: its tint and the groups' alpha above it.
        Color tint;
        /// Masks cut it, so what it draws, or whether it draws at all, depends on where it is.
        bool cut = false;
        /// It had no triangles.
        bool empty = false;
    };
    std::vector<Slot> slots;
    /// Set by anything that fades, cuts, reorders or adds to what the canvas draws.
    bool stale = true;
};

/// The engine's part in canvases: pointer and navigation events after input, cross-fades, then layout, triangles and
/// batches before drawing. Overlay canvases go to the screen overlay; world and camera canvases into the scene, as
/// see-through meshes that the cameras depth-test and sort with everything else.
class CanvasSystem final : public EngineSystem {
public:
    CanvasSystem();
    ~CanvasSystem() override;

    void DispatchInput() override;
    void Animate() override;
    void PrepareDraw() override;

    struct Statistics {
        /// Overlay and scene draws handed on in the last frame; with no graphics, the overlay draws there would be.
        int drawCalls = 0;
        int batchRebuilds = 0;   ///< canvases whose batches were made again in the last frame
        int batchRewrites = 0;   ///< canvases whose moved or rebuilt graphics were written again in their batches
        int graphicRebuilds = 0; ///< graphics that built their triangles again in the last frame
    };
    const Statistics& LastFrame() const { return statistics; }

private:
    void Prepare(Canvas& canvas);
    void BuildBatches(Canvas& canvas);
    /// Writes the graphics at these places of the drawing order again where they stand in the batches; false, having
    /// changed nothing, when that would not draw what making the batches anew would.
    bool RewriteInPlace(Canvas& canvas, const std::vector<std::size_t>& changed, const std::vector<bool>& rebuilt);
    void DrawInScene(Canvas& canvas);

    Statistics statistics;
    /// Kept between frames so that a still canvas allocates nothing.
    std::vector<std::size_t> changed;
    std::vector<bool> rebuilt;
    std::vector<Rect> bounds;
    /// For world and camera canvases whose graphics name no material; made on first use.
    std::shared_ptr<Material> sceneMaterial;
};

} // namespace engine
