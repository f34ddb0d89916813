#include "vehicle/visuals/brake_lights.h"

#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "vehicle/control/car_controller.h"
#include "vehicle/visuals/car_lights.h"

#include <algorithm>

namespace holdvane {

namespace {

/// Glow units per second of real time, up and down.
constexpr float glowRate = 10;

} // namespace

void BrakeLights::OnStart() {
    if (!carController)
        carController = GetComponent<CarController>();
    if (brakeLight) {
        const float s = std::clamp(startValue, 0.f, 1.f);
        brakeLight->color = engine::Color(1, 1 - s, 1 - s, 1);
    }
    intensityValue = startValue;
    lastRealTime = engine::Time::Realtime();
}

void BrakeLights::OnFrame() {
    const double now = engine::Time::Realtime();
    const float delta = static_cast<float>(now - lastRealTime);
    lastRealTime = now;
    const bool braking = carController && carController->brakeInput > 0;
    if (braking && intensityValue < startValue + 1)
        intensityValue += glowRate * delta;
    else if (!braking && intensityValue > startValue)
        intensityValue -= glowRate * delta;
    // The flares are only for the chase view: with no car camera, as in the garage, they are left as they are.
    if (CameraSettingsManager::Instance().CarCamera())
        for (const auto& flare : flares)
            if (flare)
                flare->SetBrightness(intensityValue);
    const float glow = std::clamp(intensityValue, 0.f, 1.f);
    if (lightsMaterial)
        lightsMaterial->SetColor("_Color", engine::Color(off.r + (on.r - off.r) * glow, off.g + (on.g - off.g) * glow,
                                                         off.b + (on.b - off.b) * glow, 1));
    // The car's brake light shows the glow the pedal adds over the resting one, also on a body without a brake
    // material, so that it is dark while the pedal is up.
    if (const auto lights = GetComponent<CarLights>())
        lights->SetBreakLightIntensity(std::clamp(intensityValue - startValue, 0.f, 1.f));
}

void BrakeLights::AddFlare(BrakeLightController& flare) {
    const engine::Ref<BrakeLightController> ref(&flare);
    if (std::find(flares.begin(), flares.end(), ref) == flares.end())
        flares.push_back(ref);
}

void BrakeLights::RemoveFlare(BrakeLightController& flare) {
    std::erase_if(flares, [&](const auto& listed) { return !listed || listed.Get() == &flare; });
}

void BrakeLights::Describe(engine::TypeBuilder<BrakeLights>& type) {
    type.Base<engine::Component>();
    type.Field("startValue", &BrakeLights::startValue);
    type.Field("brakeLight", &BrakeLights::brakeLight);
    type.Field("intensityValue", &BrakeLights::intensityValue);
}

void BrakeLightController::SetBrightness(float value) {
    if (particle)
        particle->SetLocalScale(engine::Vector3(value));
}

void BrakeLightController::OnEnable() {
    lights = GetComponentInParent<BrakeLights>();
    if (lights)
        lights->AddFlare(*this);
}

void BrakeLightController::OnDisable() {
    if (lights)
        lights->RemoveFlare(*this);
}

void BrakeLightController::Describe(engine::TypeBuilder<BrakeLightController>& type) {
    type.Base<engine::Component>();
    type.Field("particle", &BrakeLightController::particle);
}

} // namespace holdvane
