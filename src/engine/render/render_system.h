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
