/*
 * Puts the rendering types into the type registry with a single call, listing them as template
 * arguments.
 */
#include "engine/engine_types.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/camera.h"
#include "engine/render/flare.h"
#include "engine/render/image_effect.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/quality.h"
#include "engine/render/render_settings.h"
#include "engine/render/shader.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/texture.h"
#include "engine/render/trail_renderer.h"

namespace engine {

// Being in this list is what registers a type here; including its header alone does nothing.
// Renderer is not listed itself: SkinnedMeshRenderer, for one, names it as its base in its own
// Describe.
void RegisterRenderTypes() {
    TypeRegistry::Add<Mesh, Shader, Material, Texture2D, Camera, MeshRenderer, Light, RenderSettings, RenderEnvironment,
                      QualityLevel, ParticleSystem, TrailRenderer, LineRenderer, SkinnedMeshRenderer, Flare,
                      ImageEffect, BloomSettings, EdgeSettings, DepthOfFieldSettings, PostProcessProfile,
                      PostProcessVolume>();
}

} // namespace engine
