#pragma once

#include "engine/canvas/rect.h"
#include "engine/engine.h"
#include "engine/math/color.h"
#include "engine/render/graphics.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class Canvas;
class CanvasAncestry;
class Graphic;
class Texture2D;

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
        /// Some of its triangles were left out, as they could not change a pixel.
        bool thinned = false;
        /// It was left out, as an opaque graphic drawn after it covers all of it.
        bool hidden = false;
        /// It is opaque, and hides a graphic drawn before it.
        bool covers = false;
    };
    std::vector<Slot> slots;
    /// The window pixels that each opaque graphic paints over, by its place in the drawing order, when the batches
    /// were made.
    struct Cover {
        std::size_t at;
        Rect area;
    };
    std::vector<Cover> covers;
    /// The pictures whose texels left triangles or graphics out, at the revision that was read, so that the batches
    /// are made again when one of them changes.
    std::vector<std::pair<std::weak_ptr<const Texture2D>, std::uint64_t>> readPictures;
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

    /// Puts in `kept` the triangles of `indices` that can change a pixel of an overlay. A triangle draws nothing when
    /// its corners have no alpha, or when every texel that the filter reads between its texture coordinates has
    /// none: the default material multiplies the two, and its blend keeps the pixel as it was. Another material may
    /// draw otherwise, so all of its triangles are kept. True when the texture's texels left one out.
    bool VisibleTriangles(std::span<const OverlayVertex> vertices, std::span<const std::uint16_t> indices,
                          const Texture* texture, const Material* material, std::vector<std::uint16_t>& kept);
    std::vector<std::uint16_t> kept;
    std::vector<OverlayVertex> tinted;
    /// Whether every texel in a block of a picture has no alpha, by the picture's revision and the block; the same
    /// sprite's region is asked each time its graphic is built.
    struct TexelBlock {
        std::uint64_t revision;
        int x0, y0, x1, y1;
        bool operator==(const TexelBlock&) const = default;
    };
    struct TexelBlockHash {
        std::size_t operator()(const TexelBlock& block) const;
    };
    std::unordered_map<TexelBlock, bool, TexelBlockHash> clearBlocks;
    std::unordered_map<TexelBlock, bool, TexelBlockHash> opaqueBlocks;
    /// Whether every texel that the filter reads between two texture coordinates of a picture has no alpha, or, with
    /// `opaque`, full alpha.
    bool UniformBlock(const Texture2D& picture, Vector2 uvLow, Vector2 uvHigh, bool opaque);
    bool ClearBlock(const Texture2D& picture, Vector2 uvLow, Vector2 uvHigh) {
        return UniformBlock(picture, uvLow, uvHigh, false);
    }
    /// The window pixels that an opaque graphic of an overlay canvas paints over whatever lies under it: one upright
    /// rectangle, drawn by the default material, whose colour, groups and texels have full alpha, cut by its masks.
    /// Its picture is watched for changes.
    std::optional<Rect> CoverOf(const Graphic& graphic, CanvasAncestry& ancestry, CanvasBatches& out);
};

} // namespace engine
