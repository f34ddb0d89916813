/*
 * Keeps a renderer's first material slot either shared or its own copy, and enters the renderer in
 * the render system's list while it is enabled.
 */
#include "engine/render/renderer.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/render_system.h"

namespace engine {

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (materials.empty())
        materials.push_back(std::move(material));
    else
        materials.front() = std::move(material);
    // Forgets an earlier private copy, so the next GetMaterial clones the material set here rather
    // than changing the shared one.
    ownsMaterial = false;
}

Material& Renderer::GetMaterial() {
    if (!ownsMaterial) {
        // An empty list or a null first slot gets a fresh Material, so the reference returned
        // below has something to point at.
        auto copy = materials.empty() || !materials.front() ? std::make_shared<Material>() : materials.front()->Clone();
        if (materials.empty())
            materials.push_back(std::move(copy));
        else
            materials.front() = std::move(copy);
        ownsMaterial = true;
    }
    return *materials.front();
}

void Renderer::OnEnable() {
    Engine::System<RenderSystem>().Add(*this);
}

void Renderer::OnDisable() {
    if (listPlace >= 0)
        Engine::System<RenderSystem>().Remove(*this);
    // A disabled renderer must not go on reporting itself as seen.
    visible = false;
    seenThisFrame = false;
}

void Renderer::OnDestroy() {
    if (listPlace >= 0)
        Engine::System<RenderSystem>().Remove(*this);
}

void Renderer::Describe(TypeBuilder<Renderer>& type) {
    type.Base<Component>();
    type.Field("materials", &Renderer::materials);
    type.Field("shadowCasting", &Renderer::shadowCasting);
    type.Field("receiveShadows", &Renderer::receiveShadows);
    type.Field("sortingOrder", &Renderer::sortingOrder);
    type.Command("IsVisible", &Renderer::IsVisible);
}

} // namespace engine
