/*
 * Records the shader and colour of each material under a set of objects, then swaps them for a
 * see-through look and back. `Init` fills three lists that share one index per material,
 * `SetTransparency` walks them, and `HandleGameRestart` restores and empties them. The materials
 * are the shared ones, so a change shows on everything that draws with them.
 */
#include "presentation/cameras/object_transparency_controller.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/scene/scene_object.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace holdvane {

namespace {

/// The see-through shader that faded objects draw with.
constexpr const char* transparentShaderName = "Transparent/Lit";

/// The pass that a material's authored blend mode asks for: fade and transparent blend, cut-out and solid draw
/// with the opaque objects. Without a mode the shader's own pass holds.
std::optional<engine::RenderPass> PassOfMode(const engine::Material& material) {
    if (!material.HasProperty("_Mode"))
        return std::nullopt;
    const float mode = material.GetFloat("_Mode");
    return std::abs(mode - 1) < 0.1f || std::abs(mode - 3) < 0.1f ? engine::RenderPass::Transparent
                                                                  : engine::RenderPass::Opaque;
}

} // namespace

// Call it while the objects have their normal look: whatever shader and colour they have now is
// what they will be given back. It replaces the earlier lists without restoring them.
void ObjectTransparencyController::Init(std::span<const engine::Ref<engine::SceneObject>> materialObjects) {
    currentTransparencyState = false;
    defaultTransparentShader = engine::Shader::Find(transparentShaderName);
    defaultColorTransparent = engine::Color(0, 0, 0, 0.3f);
    materials.clear();
    defaultShaders.clear();
    defaultColors.clear();
    for (const auto& object : materialObjects) {
        if (!object)
            continue;
        for (const auto& renderer : object->GetComponentsInChildren<engine::Renderer>(engine::Inactive::Include))
            for (const auto& material : renderer->SharedMaterials()) {
                // Renderers often share a material; one entry is enough for all of them.
                if (!material || std::find(materials.begin(), materials.end(), material) != materials.end())
                    continue;
                materials.push_back(material);
                defaultShaders.push_back(material->GetShader());
                // A material without the colour property still gets an entry, which keeps the
                // three lists in step.
                defaultColors.push_back(material->HasProperty(colorPropertyName) ? material->GetColor(colorPropertyName)
                                                                                 : engine::Color(0, 0, 0, 0));
            }
    }
}

void ObjectTransparencyController::SetTransparency(bool transparencyState) {
    // With no materials the state stays as it is, so `Transparent` does not report a fade that
    // nothing shows.
    if (transparencyState == currentTransparencyState || materials.empty())
        return;
    currentTransparencyState = transparencyState;
    for (std::size_t i = 0; i < materials.size(); ++i) {
        engine::Material& material = *materials[i];
        if (transparencyState) {
            // If the shader was not found, the material keeps its own, and only colour and pass
            // change.
            if (defaultTransparentShader)
                material.SetShader(defaultTransparentShader);
            material.SetColor(colorPropertyName, defaultColorTransparent);
            material.SetPass(engine::RenderPass::Transparent);
        } else {
            material.SetShader(defaultShaders[i]);
            material.SetColor(colorPropertyName, defaultColors[i]);
            // Fading never writes `_Mode`, so the authored value is still there to choose the pass
            // from.
            material.SetPass(PassOfMode(material));
        }
    }
}

void ObjectTransparencyController::HandleGameRestart() {
    // Must come before the lists are emptied, as they hold the only record of the normal look.
    SetTransparency(false);
    materials.clear();
    defaultShaders.clear();
    defaultColors.clear();
}

void ObjectTransparencyController::Describe(engine::TypeBuilder<ObjectTransparencyController>& type) {
    type.Base<engine::Component>();
    type.Field("colorPropertyName", &ObjectTransparencyController::colorPropertyName);
    type.Command("HandleGameRestart", &ObjectTransparencyController::HandleGameRestart);
}

} // namespace holdvane
