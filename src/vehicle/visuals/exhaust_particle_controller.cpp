/*
 * Turns a car's revs and throttle into exhaust smoke: each frame works out a load and, once it has
 * moved far enough from the present intensity, SetIntensity clamps it and writes it to the
 * particle system.
 */
#include "vehicle/visuals/exhaust_particle_controller.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/particle_system.h"
#include "vehicle/control/car_controller.h"
#include "vehicle/drivetrain/drivetrain.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

/// Puffs per second at full load.
constexpr float fullRate = 14;
/// A change of load smaller than this leaves the smoke as it is.
constexpr float settle = 0.05f;

} // namespace

void ExhaustParticleController::OnStart() {
    if (!particle)
        particle = GetComponent<engine::ParticleSystem>();
    if (!drivetrain)
        drivetrain = GetComponentInParent<Drivetrain>();
    controller = GetComponentInParent<CarController>();
    // Comes after the lookups, so that the particle system found there starts with the thinnest
    // smoke.
    SetIntensity(0.1f);
}

void ExhaustParticleController::OnFrame() {
    if (!drivetrain)
        return;
    const float peak = drivetrain->maxPowerRPM;
    // At 3000 revs of a 6000 peak this gives 0.6, which the throttle below lifts to 1.5 and
    // SetIntensity cuts to 1. A peak of zero gives no load instead of a division by zero.
    newIntensity = peak > 0 ? drivetrain->rpm / peak * 1.2f : 0;
    if (controller && controller->throttleInput != 0)
        newIntensity *= 2.5f;
    if (std::abs(newIntensity - intensity) > settle)
        SetIntensity(newIntensity);
}

void ExhaustParticleController::SetIntensity(float value) {
    // A NaN would pass straight through clamp, so it becomes 0 first and ends as 0.1.
    intensity = std::clamp(std::isnan(value) ? 0.f : value, 0.1f, 1.f);
    if (!particle)
        return;
    particle->rateOverTime = intensity * fullRate;
    particle->startColor.a = intensity;
    if (particle->startColorAlternative)
        particle->startColorAlternative->a = intensity;
}

void ExhaustParticleController::Describe(engine::TypeBuilder<ExhaustParticleController>& type) {
    type.Base<engine::Component>();
    type.Field("particle", &ExhaustParticleController::particle);
    type.Field("drivetrain", &ExhaustParticleController::drivetrain);
    type.Field("intensity", &ExhaustParticleController::intensity);
    type.Command("Intensity", &ExhaustParticleController::Intensity);
    type.Command("SetIntensity", &ExhaustParticleController::SetIntensity);
}

} // namespace holdvane
