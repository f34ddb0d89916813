#pragma once

// The device side of drawing a camera, the overlay and copies between pictures.

#include "engine/core/function_ref.h"
#include "engine/render/graphics.h"
#include "engine/render/internal/draw_list.h"

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace engine {
class Camera;
class Material;
class RenderTexture;
class Texture;
} // namespace engine

namespace engine::detail {

struct DebugSegment {
    Vector3 from, to;
    Color32 color;
};
using DebugGeometry = std::vector<DebugSegment>;

struct OverlayBatch {
    std::size_t firstIndex = 0;
    int indexCount = 0;
    Texture* texture = nullptr;
    const Material* material = nullptr;
    std::optional<PixelRect> clip;
};

using CasterGatherer = FunctionRef<void(const View& lightView, DrawList& out)>;

class Passes {
public:
    Passes();
    ~Passes();

    /// Drawn by every camera this frame.
    std::span<const DebugSegment> debugLines;

    /// Starts a frame in the window's picture, which is cleared by the first pass that draws into it unless a camera
    /// covers it whole first; `DrawOverlay`, the frame's last pass, clears it at the latest.
    void BeginFrame(RenderTexture& frame);
    void DrawCamera(Camera& camera, const View& view, DrawList& list, std::span<DrawItem* const> sorted,
                    Graphics::Statistics& statistics, RenderTexture* frame, CasterGatherer gatherCasters);
    void DrawOverlay(RenderTexture& frame, std::span<const OverlayVertex> vertices,
                     std::span<const std::uint32_t> indices, std::span<const OverlayBatch> batches);
    void Blit(Texture& source, RenderTexture& target, const Material* material);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace engine::detail
