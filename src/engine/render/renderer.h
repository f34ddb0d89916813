#pragma once

#include "engine/math/bounds.h"
#include "engine/math/vector.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace engine {

namespace detail {
class DrawList;
struct View;
struct RendererAccess;
} // namespace detail

enum class ShadowCasting { Off, On, ShadowsOnly };

/// Something that draws its object: the common part of mesh, particle, trail and line renderers. It is culled by
/// each camera against its world bounds, and tells its object's components `OnBecameVisible` when some camera first
/// draws it and `OnBecameInvisible` when none does any more.
class Renderer : public Component {
public:
    /// One per submesh; submeshes beyond the list reuse its last material.
    std::span<const std::shared_ptr<Material>> SharedMaterials() const { return materials; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> newMaterials) {
        materials = std::move(newMaterials);
    }
    std::shared_ptr<Material> SharedMaterial() const { return materials.empty() ? nullptr : materials.front(); }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    /// Its own copy of the first material, made on first call; later calls give the same copy.
    Material& GetMaterial();

    /// Laid over the materials' values for this renderer alone; cleared by an empty block.
    void SetPropertyBlock(const MaterialPropertyBlock& block) { properties = block; }
    const MaterialPropertyBlock& PropertyBlock() const { return properties; }

    /// Seen by at least one camera in the last frame drawn.
    bool IsVisible() const { return visible; }
    /// The box around what it draws, in the world: centre and half size.
    virtual Vector3 WorldBoundsCenter() const = 0;
    virtual Vector3 WorldBoundsExtents() const = 0;
    Bounds WorldBounds() const {
        Bounds bounds;
        bounds.center = WorldBoundsCenter();
        bounds.extents = WorldBoundsExtents();
        return bounds;
    }

    ShadowCasting shadowCasting = ShadowCasting::On;
    bool receiveShadows = true;
    /// Within one pass, lower orders draw first.
    int sortingOrder = 0;

    static void Describe(TypeBuilder<Renderer>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class RenderSystem;
    friend struct detail::RendererAccess;

    /// Adds what it draws as seen by one camera.
    virtual void Gather(detail::DrawList& list, const detail::View& view) = 0;

    std::vector<std::shared_ptr<Material>> materials;
    bool ownsMaterial = false;
    MaterialPropertyBlock properties;
    bool visible = false;
    bool seenThisFrame = false;
    int listPlace = -1;
};

} // namespace engine
