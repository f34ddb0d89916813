#pragma once

#include "engine/render/renderer.h"

namespace engine {

class Mesh;

/// Draws a mesh at its object's pose, submesh i with material i. The mesh is shared; edit it and every renderer that
/// holds it shows the change. A renderer without a mesh, or with an empty one, draws nothing.
class MeshRenderer : public Renderer {
public:
    const std::shared_ptr<Mesh>& GetMesh() const { return mesh; }
    void SetMesh(std::shared_ptr<Mesh> newMesh) { mesh = std::move(newMesh); }

    Vector3 WorldBoundsCenter() const override;
    Vector3 WorldBoundsExtents() const override;

    /// Set by static batching: drawn as part of a combined mesh, not on its own.
    bool IsBatched() const { return batched; }

    static void Describe(TypeBuilder<MeshRenderer>& type);

private:
    void Gather(detail::DrawList& list, const detail::View& view) override;
    friend class StaticBatching;
    friend class RenderSystem;

    std::shared_ptr<Mesh> mesh;
    bool batched = false;
};

} // namespace engine
