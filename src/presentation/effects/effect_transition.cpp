/*
 * Steps a fade value between 0 and 1 once per frame and drives the scene's fog from it.
 * `GetTransition` fixes the direction, then `PerformTransition` calls `Transitioning` until it
 * reports the end; the fog version also writes density and background colour between steps.
 * `SetTransitionEffect` makes a fresh fog effect each time it is enabled and hands its runs to the
 * level's host, and its fade-out reuses the effect made by the last enabling.
 */
#include "presentation/effects/effect_transition.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/render_settings.h"
#include "engine/scene/scene_object.h"
#include "foundation/timing/timing_update.h"
#include "level/voxel_level_element.h"
#include "level/voxel_level_element_container.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "presentation/cameras/car_cameras.h"

#include <algorithm>

namespace holdvane {

float EffectTransition::DeltaTime() const {
    return engine::Time::Delta();
}

bool EffectTransition::Transitioning() {
    // Overshoot is cut off at either end: at 0.99, with speed 1 and a frame of 0.02 s, the sum
    // 1.01 becomes 1 and the answer is false.
    if (enable) {
        transitionValue += DeltaTime() * enableSpeed;
        if (transitionValue >= 1) {
            transitionValue = 1;
            return false;
        }
        return true;
    }
    transitionValue -= DeltaTime() * disableSpeed;
    if (transitionValue <= 0) {
        transitionValue = 0;
        return false;
    }
    return true;
}

bool EffectTransition::EnteringState() {
    if (enable)
        return Transitioning();
    // The call that finishes the fade-out still returns true, because the fade-in has yet to
    // start; the next call takes the branch above.
    if (!Transitioning())
        enable = true;
    return true;
}

bool EffectTransition::ExitingState() {
    if (!enable)
        return Transitioning();
    if (!Transitioning())
        enable = false;
    return true;
}

engine::Routine EffectTransition::GetTransition(std::optional<bool> enabling) {
    // Set before the new run is made, and read afresh at every step, so a run already under way
    // turns round too.
    enable = enabling ? *enabling : !enable;
    return PerformTransition();
}

engine::Routine EffectTransition::PerformTransition() {
    while (Transitioning())
        co_await engine::NextFrame();
}

void FogEffectTransition::Init() {
    const auto& chase = CameraSettingsManager::Instance().CarCamera();
    cam = chase ? chase->GetCamera() : engine::Ref<engine::Camera>();
    if (cam)
        defaultColor = cam->backgroundColor;
}

engine::Routine FogEffectTransition::PerformTransition() {
    engine::RenderSettings& settings = engine::RenderSettings::Current();
    settings.fogColor = color;
    settings.fog = true;
    while (true) {
        if (!Transitioning()) {
            // The value has been clamped, so it is exactly 0 after a fade-out, which switches the
            // fog off, and 1 after a fade-in, which leaves it on.
            engine::RenderSettings::Current().fog = transitionValue > 0;
            co_return;
        }
        const float strength = std::clamp(transitionValue, 0.f, 1.f);
        engine::RenderSettings::Current().fogDensity = density * strength;
        if (cam)
            cam->backgroundColor = engine::LerpUnclamped(defaultColor, color, strength);
        co_await engine::NextFrame();
    }
}

void SetTransitionEffect::OnEnable() {
    effect = std::make_shared<FogEffectTransition>();
    effect->Init();
    effect->color = color;
    effect->density = intensity;
    Run(true);
}

void SetTransitionEffect::OnDisable() {
    if (effect)
        Run(false);
}

namespace {

/// Keeps the effect alive for as long as its fade runs: enabled again, the component starts a new effect while the
/// old one is still fading out, and a destroyed component leaves its last fade to finish.
engine::Routine KeepingAlive(std::shared_ptr<FogEffectTransition> effect, bool enabling) {
    // The fade holds only a plain `this`; the shared pointer among this routine's own parameters
    // owns the effect across the waits.
    const engine::Routine fade = effect->GetTransition(enabling);
    co_await fade;
}

} // namespace

void SetTransitionEffect::Run(bool enabling) {
    // The level's host runs the fade, so that it goes on while this object is off and ends with the level.
    const auto& level = VoxelLevelElement::container;
    if (!level) {
        engine::LogWarning("Fog transition of '{}' without a level to run it", Object().Name());
        return;
    }
    level->GetUpdateHost().RunCoroutineOnInstance(KeepingAlive(effect, enabling));
}

void SetTransitionEffect::Describe(engine::TypeBuilder<SetTransitionEffect>& type) {
    type.Base<engine::Component>();
    type.Field("color", &SetTransitionEffect::color);
    type.Field("intensity", &SetTransitionEffect::intensity);
}

} // namespace holdvane
