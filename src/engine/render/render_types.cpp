#include "engine/engine_types.h"
#include "engine/reflect/type_builder.h"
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
#include "engine/render/texture.h"
#include "engine/render/trail_renderer.h"

namespace engine {

void RegisterRenderTypes() {
    TypeOf<Mesh>();
    TypeOf<Shader>();
    TypeOf<Material>();
    TypeOf<Texture2D>();
    TypeOf<Camera>();
    TypeOf<MeshRenderer>();
    TypeOf<Light>();
    TypeOf<RenderSettings>();
    TypeOf<QualityLevel>();
    TypeOf<ParticleSystem>();
    TypeOf<TrailRenderer>();
    TypeOf<LineRenderer>();
    TypeOf<Flare>();
    TypeOf<ImageEffect>();
    TypeOf<BloomSettings>();
    TypeOf<EdgeSettings>();
    TypeOf<DepthOfFieldSettings>();
    TypeOf<PostProcessProfile>();
    TypeOf<PostProcessVolume>();
}

} // namespace engine
