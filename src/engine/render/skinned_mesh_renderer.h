#pragma once

#include "engine/core/ref.h"
#include "engine/render/renderer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Mesh;
class Transform;

/// Draws a mesh bent by bones: each vertex follows the bones that its weights name, as they stand now against their
/// bind poses. Without bones, weights or bind poses that fit, it draws the mesh as it is at its object's pose.
/// The bending is done on the processor once per frame that draws it, which suits the few small meshes that use it.
class SkinnedMeshRenderer : public Renderer {
public:
    const std::shared_ptr<Mesh>& SharedMesh() const { return sharedMesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { sharedMesh = std::move(mesh); }
    const std::vector<Ref<Transform>>& Bones() const { return bones; }
    void SetBones(std::vector<Ref<Transform>> newBones) { bones = std::move(newBones); }

    /// Whether the mesh can follow its bones: weights for every vertex, a bind pose for every bone, and every bone
    /// that a weight names alive.
    bool CanSkin() const;
    /// The bent mesh in world space as it stands now, kept by the renderer until the next bake; null without a mesh.
    /// Unless `CanSkin`, a copy of the mesh at the object's pose.
    const Mesh* Bake();

    Vector3 WorldBoundsCenter() const override;
    Vector3 WorldBoundsExtents() const override;

    static void Describe(TypeBuilder<SkinnedMeshRenderer>& type);

private:
    void Gather(detail::DrawList& list, const detail::View& view) override;

    std::shared_ptr<Mesh> sharedMesh;
    std::vector<Ref<Transform>> bones;
    std::shared_ptr<Mesh> skinned;       ///< World-space vertices of the last bake.
    std::uint64_t copiedVersion = ~0ull; ///< Of the shared mesh, when its triangles and colours were last copied.
};

} // namespace engine
