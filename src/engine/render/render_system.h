#pragma once

#include "engine/engine.h"

#include <memory>

namespace engine {

class Camera;
class Renderer;

/// Draws every frame: culls each camera's renderers, calls the visibility notices, lights, shadows, sky and fog, the
/// image effects, then the overlay. Made on first use, by the first renderer or camera.
class RenderSystem : public EngineSystem {
public:
    RenderSystem();
    ~RenderSystem() override;

    void PrepareDraw() override;
    void Draw() override;

    /// Whether the frames from now on are drawn; they are unless turned off. An undrawn frame does all but the
    /// device's work: it culls for every camera and tells renderers whether they are seen, and leaves the window's
    /// picture as it was; a camera's texture that is read back meanwhile is drawn first. The drawing keeps nothing
    /// from one frame to the next but uploads, so a frame drawn after many undrawn ones shows what it would have
    /// shown in a run that drew them all.
    static void SetDrawing(bool on);
    static bool IsDrawing();
    /// Draws the last frame into the window's picture now, when it went undrawn: its canvases and what it asked to
    /// draw, with the scene as it stands after the frame, which differs from it only by what the frame's end
    /// destroyed or moved.
    void DrawLastFrame();

    /// One camera's picture now, outside the frame's order.
    void RenderCamera(Camera& camera);

    /// Renderers enabled in the scene; their place in it is kept in the renderer.
    void Add(Renderer& renderer);
    void Remove(Renderer& renderer);
    int RendererCount() const;

    /// Culls and sorts for every camera without touching the device: the work a frame's drawing costs the CPU.
    void Cull();

    /// What the drawing keeps between calls; defined where it is used.
    struct State;

private:
    std::unique_ptr<State> state;
};

} // namespace engine
