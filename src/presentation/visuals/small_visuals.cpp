#include "presentation/visuals/small_visuals.h"

#include "engine/core/time.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/flare.h"
#include "engine/render/light.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/effects/effect.h"
#include "match/game_manager.h"
#include "menus/widgets/auto.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "presentation/cameras/car_cameras.h"

#include <algorithm>

namespace holdvane {

namespace {

/// Rises from 0 to 1 in `duration` seconds and falls back in the next `duration`.
float Wave(float duration, float time) {
    return duration > 0 ? engine::PingPong(time / duration, 1) : 0;
}

} // namespace

// Lens flares.

float LensFlareController::DistanceFactor(float distance) {
    return distance < 25 ? 1.f : 1 - (std::min(distance, 150.f) - 25) / 125;
}

float LensFlareController::AngleFactor(float facing) const {
    return distribution ? distribution->Evaluate((facing + 1) / 2) : std::max(facing, 0.f);
}

void LensFlareController::OnStart() {
    if (!flare)
        flare = GetComponent<engine::Flare>();
    if (!flare) {
        SetEnabled(false);
        return;
    }
    baseValue = flare->brightness;
    if (cameraTransform)
        return;
    if (const auto match = GameManager::Instance())
        match->LevelLoaded.Add(this, &LensFlareController::OnLevelLoaded);
    else
        GameManager::InstanceInit.Add(
            this, [this](GameManager& match) { match.LevelLoaded.Add(this, &LensFlareController::OnLevelLoaded); });
}

void LensFlareController::OnLevelLoaded() {
    if (const auto& cameras = CameraSettingsManager::Instance().CarCamera())
        cameraTransform = cameras->GetTransform();
}

void LensFlareController::OnFrame() {
    if (!cameraTransform || !flare)
        return;
    const float distance = engine::Distance(cameraTransform->Position(), GetTransform().Position());
    const float facing = -engine::Dot(GetTransform().Forward(), cameraTransform->Forward());
    flare->brightness = AngleFactor(facing) * DistanceFactor(distance) * baseValue * strength;
}

void LensFlareController::OnDestroy() {
    GameManager::InstanceInit.RemoveAll(this);
    if (const auto match = GameManager::Instance())
        match->LevelLoaded.RemoveAll(this);
}

void LensFlareController::Describe(engine::TypeBuilder<LensFlareController>& type) {
    type.Base<engine::Component>();
    type.Field("flare", &LensFlareController::flare);
    type.Field("strength", &LensFlareController::strength);
    type.Field("distribution", &LensFlareController::distribution);
}

// Looping effects.

void LoopEffect::OnEnable() {
    LoopInstance = StartRoutine(Loop());
}

engine::Routine LoopEffect::Loop() {
    co_await engine::RealSeconds(delay);
    while (true) {
        for (const auto& effect : effects)
            if (effect)
                effect->Play();
        co_await engine::RealSeconds(interval);
    }
}

void LoopEffect::OnDisable() {
    LoopInstance.Stop();
    for (const auto& effect : effects)
        if (effect)
            effect->Stop();
}

void LoopEffect::Describe(engine::TypeBuilder<LoopEffect>& type) {
    type.Base<engine::Component>();
    type.Field("effects", &LoopEffect::effects);
    type.Field("delay", &LoopEffect::delay);
    type.Field("interval", &LoopEffect::interval);
}

// Facing the camera.

void Billboard::OnLateFrame() {
    if (!carCamera)
        if (const auto holder = engine::Scenes::FindWithTag(cameraTag))
            carCamera = holder->GetComponentInChildren<engine::Camera>();
    if (!carCamera)
        return;
    const engine::Transform& view = carCamera->GetTransform();
    GetTransform().SetRotation(engine::LookRotation(view.Forward(), view.Up()));
}

void Billboard::Describe(engine::TypeBuilder<Billboard>& type) {
    type.Base<engine::Component>();
    type.Field("cameraTag", &Billboard::cameraTag);
}

void RendererVisibility::Describe(engine::TypeBuilder<RendererVisibility>& type) {
    type.Base<engine::Component>();
}

// Pulsing lights.

void FlareBrightnessAnimation::OnCreate() {
    if (!light)
        light = GetComponent<engine::Light>();
    if (light)
        light->color = ColorA;
    nextCheck = engine::Time::Now() + 0.2f;
}

void FlareBrightnessAnimation::OnEnable() {
    if (light)
        light->SetEnabled(true);
}

void FlareBrightnessAnimation::OnDisable() {
    if (light)
        light->SetEnabled(false);
}

void FlareBrightnessAnimation::OnFrame() {
    if (!light)
        return;
    const float now = engine::Time::Now();
    light->intensity = 3 * AutoEase::SineInOut(Wave(duration, now + max));
    // The colour changes only while the light is dark, so that nobody sees it jump.
    if (light->intensity < 0.1f && now > nextCheck) {
        const bool wasSet = colorSwitch;
        colorSwitch = !colorSwitch;
        light->color = wasSet ? ColorA : ColorB;
        nextCheck = now + 0.2f;
    }
}

void FlareBrightnessAnimation::Describe(engine::TypeBuilder<FlareBrightnessAnimation>& type) {
    type.Base<engine::Component>();
    type.Field("light", &FlareBrightnessAnimation::light);
    type.Field("duration", &FlareBrightnessAnimation::duration);
    type.Field("max", &FlareBrightnessAnimation::max);
    type.Field("ColorA", &FlareBrightnessAnimation::ColorA);
    type.Field("ColorB", &FlareBrightnessAnimation::ColorB);
}

void LightIntensityAnimation::OnCreate() {
    light = GetComponent<engine::Light>();
    if (!light)
        SetEnabled(false);
}

void LightIntensityAnimation::OnFrame() {
    if (light)
        light->intensity = min + (max - min) * std::clamp(AutoEase::SineInOut(Wave(1, engine::Time::Now())), 0.f, 1.f);
}

void LightIntensityAnimation::Describe(engine::TypeBuilder<LightIntensityAnimation>& type) {
    type.Base<engine::Component>();
    type.Field("min", &LightIntensityAnimation::min);
    type.Field("max", &LightIntensityAnimation::max);
}

} // namespace holdvane
