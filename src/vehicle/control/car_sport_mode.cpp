/*
 * Follows the stored flag and rescales the car's drivetrain, steering, sound and axle values in
 * place, keeping no copy of the old ones. OnCreate subscribes ChangeMode to the flag, resets the
 * flag and collects the flame particle systems. ChangeMode checks the parts, runs Apply, calls on
 * CarDynamics, then plays or stops the flames and the FollowThrottle routine. The sportMode member
 * records which direction was applied last; since the scaling works in place, on and off must
 * strictly alternate.
 */
#include "vehicle/control/car_sport_mode.h"

#include "data/service/data_service_interface.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "framework/util/smart_property.h"
#include "vehicle/control/car_controller.h"
#include "vehicle/drivetrain/drivetrain.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/sound/sound_controller.h"

#include <cmath>

namespace holdvane {

namespace {

constexpr const char* propertyKey = "sportMode";

/// The flames' look while the throttle is at least half open, and below that.
struct FlameLook {
    float rate, size, lifetime;
};
constexpr FlameLook hardFlames{40, 0.3f, 0.2f};
constexpr FlameLook softFlames{10, 0.1f, 0.1f};

} // namespace

void CarSportMode::OnCreate() {
    if (Velmoran::Core::Data) {
        property = Velmoran::Core::Data->GetProperty<bool>(propertyKey, false);
        if (property) {
            // Subscribed before the reset below. If that reset raises the event, ChangeMode(false)
            // finds sportMode already false and leaves the car's values alone.
            property->ValueChanged.Add(this, &CarSportMode::ChangeMode);
            property->SetValue(false);
        }
    }
    FindParts();
    // A car without this object leaves particleSystems empty; ChangeMode then scales the car but
    // starts no routine.
    if (const engine::Ref<engine::Transform> flames = GetTransform().Find("Flames"))
        for (const auto& child : flames->Children())
            if (const auto system = child->GetComponent<engine::ParticleSystem>())
                particleSystems.push_back(system);
}

void CarSportMode::OnDestroy() {
    // The property is held through a shared pointer and may outlive this component, so the handler
    // has to go.
    if (property)
        property->ValueChanged.RemoveAll(this);
    if (throttleRoutine)
        StopRoutine(throttleRoutine);
}

// Fills only the references that are still empty, so it can be called again at each switch.
void CarSportMode::FindParts() {
    if (!controller)
        controller = GetComponent<CarController>();
    if (!drivetrain)
        drivetrain = GetComponent<Drivetrain>();
    if (!soundController)
        soundController = GetComponent<SoundController>();
    if (!axles)
        axles = GetComponent<Axles>();
    if (!carDynamics)
        carDynamics = GetComponent<CarDynamics>();
}

void CarSportMode::ChangeMode(bool value) {
    // Parts added to the car after this one are found at the first switch.
    FindParts();
    // All or nothing: Apply dereferences these parts without checking them. Returning here leaves
    // sportMode as it was, so a later call with the same value tries again.
    if (!controller || !drivetrain || !soundController || !axles || !carDynamics) {
        engine::LogWarning("Missing some car component");
        return;
    }
    // Without this check a second "on" would multiply again: a maxPower factor of 2 would give
    // four times the power, and one "off" would only halve it.
    if (value == sportMode)
        return;
    Apply(value ? 1.f : -1.f);
    // Both calls come after Apply, so they run with the axle values already scaled.
    carDynamics->SetWheelsParams();
    carDynamics->SetBrakes();
    engine::LogError("SPORT MODE");
    sportMode = value;
    if (particleSystems.empty())
        return;
    // The old routine is stopped before another can start, so at most one writes to the flames.
    // Clearing the handle leaves OnDestroy nothing to stop once the mode is off.
    if (throttleRoutine)
        StopRoutine(throttleRoutine);
    throttleRoutine = {};
    for (const auto& flame : particleSystems) {
        if (!flame)
            continue;
        if (value)
            flame->Play();
        else
            flame->Stop();
    }
    if (value)
        throttleRoutine = StartRoutine(FollowThrottle());
}

void CarSportMode::Apply(float sign) {
    // With the shiftTime factor of 0.5, sign 1 multiplies by 0.5 and sign -1 by 0.5 to the power
    // -1, which is 2. A factor must be nonzero and must not change while the mode is on, or
    // switching off will not undo switching on. A factor of 1 changes nothing.
    const auto scale = [sign](float& value, float factor) { value *= std::pow(factor, sign); };
    scale(drivetrain->maxPower, maxPower);
    scale(drivetrain->maxTorque, maxTorque);
    scale(drivetrain->shiftTime, shiftTime);
    scale(drivetrain->finalDriveRatio, finalDriveRatio);
    scale(controller->steerTime, steerTime);
    scale(controller->steerReleaseTime, steerReleaseTime);
    scale(controller->veloSteerTime, veloSteerTime);
    scale(controller->veloSteerReleaseTime, veloSteerReleaseTime);
    scale(soundController->engineThrottlePitchFactor, engineThrottlePitchFactor);
    for (Axle* axle : {&axles->frontAxle, &axles->rearAxle}) {
        scale(axle->forwardGripFactor, forwardGripFactor);
        scale(axle->sidewaysGripFactor, sidewaysGripFactor);
        scale(axle->brakeFrictionTorque, brakeFrictionTorque);
        scale(axle->suspensionRate, suspensionRate);
        scale(axle->bumpRate, bumpRate);
        scale(axle->reboundRate, reboundRate);
    }
}

engine::Routine CarSportMode::FollowThrottle() {
    while (true) {
        // A throttle of exactly 0.5 already counts as hard: rate 40, size 0.3, lifetime 0.2. At
        // 0.49, or without a controller, the soft look applies.
        const FlameLook& look = controller && controller->throttle >= 0.5f ? hardFlames : softFlames;
        for (const auto& flame : particleSystems) {
            if (!flame)
                continue;
            flame->rateOverTime = look.rate;
            flame->startSize = look.size;
            flame->startLifetime = look.lifetime;
        }
        // The look follows the throttle with up to half a second's delay. The loop has no exit of
        // its own; ChangeMode or OnDestroy stops it.
        co_await engine::Seconds(0.5f);
    }
}

// The factors are registered under their member names. The state itself is not a field: it is read
// through IsOn and changed through ChangeMode.
void CarSportMode::Describe(engine::TypeBuilder<CarSportMode>& type) {
    type.Base<engine::Component>();
    type.Field("maxPower", &CarSportMode::maxPower);
    type.Field("maxTorque", &CarSportMode::maxTorque);
    type.Field("shiftTime", &CarSportMode::shiftTime);
    type.Field("finalDriveRatio", &CarSportMode::finalDriveRatio);
    type.Field("steerReleaseTime", &CarSportMode::steerReleaseTime);
    type.Field("steerTime", &CarSportMode::steerTime);
    type.Field("veloSteerReleaseTime", &CarSportMode::veloSteerReleaseTime);
    type.Field("veloSteerTime", &CarSportMode::veloSteerTime);
    type.Field("engineThrottlePitchFactor", &CarSportMode::engineThrottlePitchFactor);
    type.Field("forwardGripFactor", &CarSportMode::forwardGripFactor);
    type.Field("sidewaysGripFactor", &CarSportMode::sidewaysGripFactor);
    type.Field("brakeFrictionTorque", &CarSportMode::brakeFrictionTorque);
    type.Field("suspensionRate", &CarSportMode::suspensionRate);
    type.Field("bumpRate", &CarSportMode::bumpRate);
    type.Field("reboundRate", &CarSportMode::reboundRate);
    type.Command("ChangeMode", &CarSportMode::ChangeMode);
    type.Command("IsOn", &CarSportMode::IsOn);
}

} // namespace holdvane
