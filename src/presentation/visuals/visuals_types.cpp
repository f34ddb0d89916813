/*
 * Adds the visuals module's components, settings and helper types to the engine's type registry,
 * in four batches made by a single function. It holds no state and describes nothing itself: the
 * classes of small_visuals.h, for example, each declare their own Describe.
 */
#include "engine/reflect/type_builder.h"
#include "presentation/presentation_types.h"
#include "presentation/visuals/environment_components.h"
#include "presentation/visuals/game_light.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "presentation/visuals/particle_effect.h"
#include "presentation/visuals/physics_cast_processors.h"
#include "presentation/visuals/small_visuals.h"

namespace holdvane {

void RegisterVisualsTypes() {
    engine::TypeRegistry::Add<CameraMountedParticles, GameplayEnvironmentSettings, GameplayVisualsConfigNode,
                              GameplayVisualSettings, SetVisualSettings, SetLevelVisualSettings, SkyDecorationAnchor,
                              CloudDecorationHandler, GameLight, SpherecastProcessor, RaycastProcessor>();
    engine::TypeRegistry::Add<EnvironmentLight, FrustumCulling, PrerenderCamera, ObjectSmoothFollow, RotateCarCamera,
                              ParticleEffect, GrabParticleOnEnable, LightsType, Headlights, StreetLights, Weather>();
    // SpectrumData is nested in Visualizer but has a Describe of its own, so it is listed as a
    // type beside its owner, whose spectrumDataList holds such entries.
    engine::TypeRegistry::Add<Visualizer::SpectrumData, Visualizer, VoxelUIButton, FollowVehicle, WaterMesh,
                              LowPolyWater, WaterQualityController, WaterAnimation>();
    engine::TypeRegistry::Add<LensFlareController, LoopEffect, Billboard, RendererVisibility, FlareBrightnessAnimation,
                              LightIntensityAnimation>();
}

} // namespace holdvane
