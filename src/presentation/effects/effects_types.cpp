/*
 * Adds the effects' components, settings and data types to the engine's type registry through one
 * function, with a call for each group.
 */
#include "engine/reflect/type_builder.h"
#include "presentation/effects/camera_effect_controller.h"
#include "presentation/effects/camera_image_effects.h"
#include "presentation/effects/custom_animations.h"
#include "presentation/effects/image_effect_power_up.h"
#include "presentation/effects/image_effect_transition.h"
#include "presentation/effects/power_up_image_effect_manager.h"
#include "presentation/effects/power_up_processor.h"
#include "presentation/effects/state_animator.h"
#include "presentation/presentation_types.h"

namespace holdvane {

void RegisterEffectsTypes() {
    engine::TypeRegistry::Add<PowerUpProcessor, CloudProcessor, SetTransitionEffect>();
    engine::TypeRegistry::Add<CameraEffects, CameraEffectController, GraphicsWindow, GraphicsButton, ApplyFrameLimit,
                              SetEnableCamera, SetMeshType, SetPostProcessConfig, SetPostProcessProfile,
                              SetScreenResolution, SetRenderPipeline, EdgeArtifactCorrection>();
    engine::TypeRegistry::Add<ChangeGraphicsSettings, ComponentWithDescription, ComponentEnabler>();
    // `IDisableController` is not in the list: it is a bare interface without a `Describe`, and
    // `OnDisableController` stands for it here.
    engine::TypeRegistry::Add<CustomAnimationBase, CustomCurveAnimation, CustomPositionAnimation,
                              CustomParticleAnimation, OnDisableController, ScaleDownAndDisable, ScaleDownOnCollected,
                              ScaleUpAndEnable, ScaleUpOnEnable, ParticleDelayAndDisable, AnimSequence,
                              StateAnimator>();
    // `ImageEffectTransitionType` is an enum, so its `Describe` is a free function rather than a
    // static member as in `ImageEffectPowerUpData`. The transition classes cannot be named here,
    // being local to their source file; `MakeImageEffectTransition` builds them from a value of
    // that enum.
    engine::TypeRegistry::Add<VortexEffect, TwirlEffect, BlackoutEffect, EdgeDetectionEffect, DrunkEffect,
                              SunShaftsEffect, ColorGradingSettings, SpeedLinesSettings, LensDistortionSettings,
                              RipplesSettings, BlackBarsSettings, ImageEffectTransitionType, ImageEffectTransitionSetup,
                              PowerUpImageEffectManager, ImageEffectPowerUpData>();
}

} // namespace holdvane
