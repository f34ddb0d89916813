#include "engine/reflect/type_builder.h"
#include "presentation/effects/camera_effect_controller.h"
#include "presentation/effects/custom_animations.h"
#include "presentation/effects/power_up_processor.h"
#include "presentation/presentation_types.h"

namespace holdvane {

void RegisterEffectsTypes() {
    engine::TypeRegistry::Add<PowerUpProcessor, CloudProcessor>();
    engine::TypeRegistry::Add<CameraEffects, CameraEffectController, GraphicsWindow, GraphicsButton, ApplyFrameLimit,
                              SetEnableCamera, SetMeshType, SetPostProcessConfig, SetPostProcessProfile,
                              SetScreenResolution, SetRenderPipeline, EdgeArtifactCorrection>();
    engine::TypeRegistry::Add<CustomAnimationBase, CustomCurveAnimation, CustomPositionAnimation,
                              CustomParticleAnimation, OnDisableController, ScaleDownAndDisable, ScaleDownOnCollected,
                              ScaleUpAndEnable, ScaleUpOnEnable>();
}

} // namespace holdvane
