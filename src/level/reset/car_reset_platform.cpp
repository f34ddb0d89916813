/*
 * Runs the plate that accompanies a car reset: placing it, showing it, then taking it away on a
 * timed routine. Both SetForReset overloads end in ShowPlatform, which cancels a pending hide
 * routine and starts a new one. That routine drives plate and car together through SetAlpha, so
 * the body gains opacity as the plate loses it. OnStart prepares the material copies and the start
 * colour that these steps rely on.
 */
#include "level/reset/car_reset_platform.h"

#include "engine/core/time.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "menus/widgets/auto.h"
#include "voxel/storage/volume.h"

#include <cmath>

namespace holdvane {

namespace {

constexpr float showTime = 3; ///< s before the flicker
constexpr float flickerTime = 1.5f;
constexpr float fadeTime = 0.5f;

} // namespace

void CarResetPlatform::OnStart() {
    const auto renderer = (platformVisual ? *platformVisual : GetTransform()).GetComponent<engine::Renderer>();
    if (renderer) {
        // Cloned so that recolouring this plate leaves other users of the shared material
        // unchanged. Without a renderer visualInstance stays null and SetPlateColor does nothing.
        visualInstance = renderer->GetMaterial().Clone();
        renderer->SetSharedMaterial(visualInstance);
        startColor = visualInstance->GetColor();
    }
    startAlpha = startColor.a;
    currentColor = startColor;
    if (carMaterialInstance)
        carMaterialInstance = carMaterialInstance->Clone();
    Object().SetActive(false);
}

void CarResetPlatform::SetForReset(const engine::Transform& spawnPoint, const engine::Vector3& carSize) {
    SetForReset(spawnPoint.Position(), spawnPoint.Rotation(), carSize);
}

void CarResetPlatform::SetForReset(const engine::Vector3& position, const engine::Quaternion& rotation,
                                   const engine::Vector3& carSize) {
    engine::Transform& transform = GetTransform();
    transform.SetPosition(position);
    transform.SetRotation(rotation);
    (platformVisual ? *platformVisual : transform).SetLocalScale(carSize);
    ShowPlatform();
}

void CarResetPlatform::ShowPlatform() {
    currentColor = startColor;
    SetPlateColor(startColor);
    Object().SetActive(true);
    // A routine left from an earlier showing would otherwise hide the plate in the middle of this
    // one.
    hide.Stop();
    hide = StartRoutine(DelayedHide());
}

void CarResetPlatform::HidePlatform() {
    Object().SetActive(false);
}

void CarResetPlatform::SetPlateColor(const engine::Color& color) {
    if (visualInstance)
        visualInstance->SetColor(color);
}

void CarResetPlatform::SetAlpha(float alpha) {
    currentColor.a = alpha;
    SetPlateColor(currentColor);
    // Alpha 1 gives opacity 0.5, alpha 0.5 gives 0.75 and alpha 0 gives 1.
    if (carMaterialInstance)
        carMaterialInstance->SetFloat("_Opacity", (1 - alpha) * 0.5f + 0.5f);
}

engine::Routine CarResetPlatform::DelayedHide() {
    if (carMaterialInstance)
        carMaterialInstance->SetFloat("_Opacity", 0.5f);
    co_await engine::Seconds(showTime);
    float t = 0;
    currentColor = startColor;
    while (t < flickerTime + fadeTime) {
        if (t < flickerTime) {
            t += engine::Time::Delta();
            // Three dips of up to 0.5 alpha, one every 0.5 s.
            const float r = engine::Clamp(std::fmod(t, 0.5f), 0.f, 0.5f);
            // With startAlpha 1, r = 0 gives 1 and r = 0.25 gives 0.5 before easing. The 1.5 s
            // hold three whole dips, so the flicker ends at the startAlpha from which the fade
            // begins.
            SetAlpha(AutoEase::CubeInOut(startAlpha - 2 * (0.25f - std::abs(r - 0.25f))));
        } else {
            t += engine::Time::Delta();
            // The factor 2 is 1 / fadeTime, so change both together: at t = 1.75 the fade is half
            // done.
            SetAlpha(AutoEase::CubeInOut(startAlpha * (1 - engine::Clamp((t - flickerTime) * 2, 0.f, 1.f))));
        }
        co_await engine::NextFrame();
    }
    if (carBody)
        carBody->SetMaterial(nullptr);
    HidePlatform();
}

void CarResetPlatform::Describe(engine::TypeBuilder<CarResetPlatform>& type) {
    type.Base<engine::Component>();
    type.Field("viewID", &CarResetPlatform::viewID);
    type.Field("myCar", &CarResetPlatform::myCar);
    type.Field("platformVisual", &CarResetPlatform::platformVisual);
    type.Field("carMaterialInstance", &CarResetPlatform::carMaterialInstance);
}

} // namespace holdvane
