#pragma once

#include "engine/canvas/rect.h"
#include "engine/engine.h"
#include "engine/render/graphics.h"

#include <memory>

namespace engine {

class Canvas;

/// The triangles of one canvas, merged into as few draws as its textures, materials and masks allow. Kept while
/// nothing changes.
struct CanvasBatches {
    struct Batch {
        std::vector<OverlayVertex> vertices;
        std::vector<std::uint16_t> indices;
        std::shared_ptr<Texture> texture;
        std::shared_ptr<Material> material;
        std::optional<PixelRect> clip;
        /// The union of `parts`, to rule out most overlaps at once.
        Rect bounds;
        /// Each graphic's own bounds, since their union would overlap far more than they do.
        std::vector<Rect> parts;

        bool Overlaps(const Rect& area) const;
    };
    std::vector<Batch> batches;
    std::vector<std::uint32_t> poses;
    /// Set by anything that moves, fades or reorders what the canvas draws.
    bool stale = true;
};

/// The engine's part in canvases: pointer and navigation events after input, cross-fades, then layout, triangles and
/// batches before drawing, which it hands to the overlay.
class CanvasSystem final : public EngineSystem {
public:
    CanvasSystem();
    ~CanvasSystem() override;

    void DispatchInput() override;
    void Animate() override;
    void PrepareDraw() override;

    struct Statistics {
        int drawCalls = 0;       ///< overlay draws handed on in the last frame
        int batchRebuilds = 0;   ///< canvases whose batches were made again in the last frame
        int graphicRebuilds = 0; ///< graphics that built their triangles again in the last frame
    };
    const Statistics& LastFrame() const { return statistics; }

private:
    void Prepare(Canvas& canvas);
    void BuildBatches(Canvas& canvas);

    Statistics statistics;
};

} // namespace engine
