/*
 * Shapes how a car slides: it sets wheel grip, pushes against sideways drift, raises the body's
 * inertia during a slide and loosens the rear wheels on the hand brake. SetWheelGrip or Init must
 * run first, since PerformFixedUpdate does nothing until the starting values are taken. Each step
 * then runs Push, Stabilise and HandBrakeGripStep in that order, as Push measures the sideways
 * speed x and forward speed z that the other two read. Wheels keep default, target and live grip
 * apart, so that temporary factors do not build up.
 */
#include "vehicle/aids/car_drift_helper.h"

#include "engine/core/time.h"
#include "engine/math/scalar.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "garage/widgets/wheel_data.h"
#include "progression/items/player_gameplay_properties.h"
#include "vehicle/control/car_controller.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/gameplay_value_cache.h"
#include "vehicle/wheels/wheel.h"

#include <cmath>

namespace holdvane {

namespace {

/// Below this speed the slide has no direction worth measuring.
constexpr float stillSpeed = 0.01f;
/// Forward speed above which the push and the heavier body act.
constexpr float pushSpeed = 10;
/// Forward speed above which the hand brake loosens the rear grip.
constexpr float handBrakeSpeed = 20;

} // namespace

void CarDriftHelper::OnCreate() {
    FindCar();
}

// Fills only the references still empty, so it can run at the head of other methods, even before
// OnCreate, and does not replace a controller that was assigned by hand.
void CarDriftHelper::FindCar() {
    if (!body)
        body = GetComponent<engine::Rigidbody>();
    if (!carDynamics)
        carDynamics = GetComponent<CarDynamics>();
    if (!axles)
        axles = GetComponent<Axles>();
    if (!carController)
        carController = GetComponent<CarController>();
    if (!gameplayValues)
        gameplayValues = GetComponent<GameplayValueCache>();
}

void CarDriftHelper::SetWheelGrip(const WheelData& data, const PlayerGameplayProperties& properties) {
    FindCar();
    if (!axles)
        return;
    for (Wheel* wheel : axles->frontAxle.wheels) {
        // The live and default values start out equal; the default is what later grip changes
        // multiply.
        wheel->forwardGripFactor = wheel->defaultForwardGripFactor = data.forwardGripFactor;
        wheel->sidewaysGripFactor = wheel->defaultSidewaysGripFactor = data.sidewaysGripFactor;
    }
    auto rear = [&](const Axle& axle) {
        for (Wheel* wheel : axle.wheels) {
            wheel->forwardGripFactor = wheel->defaultForwardGripFactor = data.rearForwardGripFactor;
            wheel->sidewaysGripFactor = wheel->defaultSidewaysGripFactor = data.rearSidewaysGripFactor;
        }
    };
    rear(axles->rearAxle);
    // Axles beyond the first two take the rear values.
    for (const Axle& axle : axles->otherAxles)
        rear(axle);
    // The player's modifier is applied in a second pass, after the wheel data has overwritten the
    // old values. Calling this again therefore starts from the plain data and does not modify an
    // already modified grip.
    const ModifiableProperty& grip = properties.WheelGrip;
    for (Wheel* wheel : axles->allWheels) {
        wheel->forwardGripFactor = grip.GetModifiedValue(wheel->forwardGripFactor);
        wheel->sidewaysGripFactor = grip.GetModifiedValue(wheel->sidewaysGripFactor);
        wheel->defaultForwardGripFactor = grip.GetModifiedValue(wheel->defaultForwardGripFactor);
        wheel->defaultSidewaysGripFactor = grip.GetModifiedValue(wheel->defaultSidewaysGripFactor);
    }
    // Comes last so that the rear grip it stores already includes the modifier.
    Init();
}

void CarDriftHelper::Init() {
    FindCar();
    if (carDynamics)
        temp_inertia = carDynamics->inertiaFactor;
    if (body)
        temp_bodyInertiaVec = body->InertiaTensor();
    // The rear grip is read once, from the last rear wheel, and kept through later calls; Push
    // scales its slide measure with it. If there is no rear wheel yet, a later call tries again.
    if (!rearGripTaken && axles && !axles->rearAxle.wheels.empty()) {
        const Wheel& last = *axles->rearAxle.wheels.back();
        temp_RearForwardGripFactor = last.forwardGripFactor;
        temp_RearSidewaysGripFactor = last.sidewaysGripFactor;
        rearGripTaken = true;
    }
    initialized = true;
}

void CarDriftHelper::ChangeForwardWheelGrip(float value) {
    FindCar();
    // Multiplies the default and not the current grip, so calling twice with 0.5 still gives half.
    // The target is set as well because HandBrakeGripStep rebuilds the rear wheels' live grip from
    // it on each step.
    if (axles)
        for (Wheel* wheel : axles->allWheels)
            wheel->targetForwardGripFactor = wheel->forwardGripFactor = wheel->defaultForwardGripFactor * value;
}

void CarDriftHelper::ChangeSideWheelGrip(float value) {
    FindCar();
    if (axles)
        for (Wheel* wheel : axles->allWheels)
            wheel->targetSidewaysGripFactor = wheel->sidewaysGripFactor = wheel->defaultSidewaysGripFactor * value;
}

void CarDriftHelper::AssigneCarController(CarController* controller) {
    carController = controller;
    SetEnabled(true);
}

void CarDriftHelper::PerformFixedUpdate() {
    if (!initialized || !body || !axles || !gameplayValues)
        return;
    // With a wheel off the ground, the push, stabiliser and hand-brake step are all skipped, and
    // the raised inertia is taken off so that it does not slow the car's rotation in the air.
    if (axles->wheelsOnGroundCount < 4) {
        RestoreInertia();
        return;
    }
    // Speed is measured against the platform the car stands on; otherwise a car at rest on a
    // moving one would seem to slide.
    const engine::Vector3 platform = carDynamics ? carDynamics->GetRigidPlatformVelocity() : engine::Vector3(0);
    const engine::Vector3 velocity = gameplayValues->Velocity - platform;
    Push(velocity);
    Stabilise();
    HandBrakeGripStep();
}

void CarDriftHelper::Push(const engine::Vector3& velocity) {
    const engine::Vector3 forward = gameplayValues->FixedForward;
    z = engine::Dot(velocity, forward);
    x = engine::Dot(velocity, gameplayValues->FixedRight);
    // Fades the push in with forward speed, reaching 1 at minVelo.
    smooth = engine::Clamp01(std::abs(z) / minVelo);
    const bool still = engine::Length(velocity) < stillSpeed || engine::Length(forward) < stillSpeed;
    angle = still ? 0.f : engine::Angle(velocity, forward);
    if (!std::isfinite(angle) || !std::isfinite(x) || !std::isfinite(z)) {
        // A broken reading must not throw the car about; the next step measures again.
        angle = 0;
        return;
    }
    clampedAngleNormalized = temp_RearSidewaysGripFactor * engine::Clamp01(angle / optimalAngle);
    // z keeps its sign, so a reversing car gets neither push nor extra inertia.
    if (z <= pushSpeed) {
        RestoreInertia();
        return;
    }
    const float slide2 = clampedAngleNormalized * clampedAngleNormalized;
    // The slide measure enters to the fourth power. With all other factors at 1, half the optimal
    // angle gives 0.5^4 * 1000 = 62.5 and the full angle 1000, so small slides are barely touched.
    // Sign(x) and the minus below turn a positive force against the sideways motion.
    force = engine::Time::Scale() * smooth * intensity * 1000 * engine::Sign(x) * slide2 * slide2;
    const engine::Transform& transform = GetTransform();
    // The point is given in the car's own space; an offset from the centre of mass makes the push
    // turn the car as well.
    body->AddForceAtPosition(-gameplayValues->FixedRight * force, transform.TransformPoint(forcePosition));
    // Adding 1 after the clamp makes this a multiplier on the body's own inertia. A 1000 kg car in
    // a full slide, with the other factors at 1, gives 10 before the limits, so 11 where they
    // allow it.
    const float k =
        engine::Clamp(smooth * body->Mass() * 0.01f * slide2 * temp_inertia, inertiaLimits.x, inertiaLimits.y) + 1;
    if (k == body_inertiaFactor)
        return;
    // The body's own inertia follows its colliders, which change as it loses voxels: take it afresh before scaling.
    if (body_inertiaFactor == 1)
        temp_bodyInertiaVec = body->InertiaTensor();
    body_inertiaFactor = k;
    // Scales the stored tensor and not the current one: going from 2 to 3 gives three times the
    // body's own inertia, not six.
    body->SetInertiaTensor(temp_bodyInertiaVec * k);
}

void CarDriftHelper::RestoreInertia() {
    // Setting a tensor rebuilds the body in the physics world, which must not happen on every step of a car that
    // only stands or rolls; back on its own inertia, the body follows its colliders again.
    if (body_inertiaFactor == 1)
        return;
    body->ResetInertiaTensor();
    body_inertiaFactor = 1;
}

void CarDriftHelper::Stabilise() {
    // Acts only with the hands off the wheel: both the steering and its input must lie inside the
    // dead zone, so it does not fight a driver who is steering or wheels still returning to
    // centre.
    if (!carController || std::abs(carController->steering) >= deadzone ||
        std::abs(carController->steerInput) >= deadzone)
        return;
    // The torque grows with the sideways speed and changes side with it, so a car moving straight
    // gets none.
    stabilizerForce = x * torqueAlign;
    body->AddRelativeTorque(stabilizerAxis * stabilizerForce);
}

void CarDriftHelper::HandBrakeGripStep() {
    if (std::abs(z) <= handBrakeSpeed) {
        hBrakeGrip = 1;
    } else if (carController && carController->handbrakeInput > 0.1f && !gripTriggered) {
        hBrakeGrip = handBrakeGripFactor;
        // The flag sends the next steps of the same pull to the recovery below, so holding the
        // brake does not keep the grip down.
        gripTriggered = true;
    } else if (hBrakeGrip < 1) {
        // handBrakeGripBackSpeed is the time for a rise from 0 to 1: at a time scale of 1, a start
        // of 0.4 and a value of 2 take 1.2 s.
        hBrakeGrip = std::min(1.f, hBrakeGrip + engine::Time::Delta() * engine::Time::Scale() / handBrakeGripBackSpeed);
        if (hBrakeGrip >= 1)
            gripTriggered = false;
    }
    auto loosen = [&](const Axle& axle) {
        for (Wheel* wheel : axle.wheels) {
            // Built from the target each step, so the factor is applied once and does not
            // compound.
            wheel->sidewaysGripFactor = hBrakeGrip * wheel->targetSidewaysGripFactor;
            wheel->forwardGripFactor = hBrakeGrip * wheel->targetForwardGripFactor;
        }
    };
    // This runs at full grip too, where a factor of 1 puts the rear wheels back on their targets.
    loosen(axles->rearAxle);
    // Of the further axles only the first is loosened along with the rear one; the front axle
    // keeps its grip.
    if (!axles->otherAxles.empty())
        loosen(axles->otherAxles.front());
}

void CarDriftHelper::Describe(engine::TypeBuilder<CarDriftHelper>& type) {
    type.Base<engine::Component>();
    type.Field("optimalAngle", &CarDriftHelper::optimalAngle);
    type.Field("intensity", &CarDriftHelper::intensity);
    type.Field("forcePosition", &CarDriftHelper::forcePosition);
    // Besides the tuning values this registers running state: Push writes it and RestoreInertia
    // sets it back to 1, the value that both read as the body's own inertia.
    type.Field("body_inertiaFactor", &CarDriftHelper::body_inertiaFactor);
    type.Field("inertiaLimits", &CarDriftHelper::inertiaLimits);
    type.Field("handBrakeGripFactor", &CarDriftHelper::handBrakeGripFactor);
    type.Field("handBrakeGripBackSpeed", &CarDriftHelper::handBrakeGripBackSpeed);
    type.Field("stabilizerAxis", &CarDriftHelper::stabilizerAxis);
    type.Field("torqueAlign", &CarDriftHelper::torqueAlign);
    type.Field("minVelo", &CarDriftHelper::minVelo);
    type.Field("deadzone", &CarDriftHelper::deadzone);
    type.Command("Init", &CarDriftHelper::Init);
    type.Command("ChangeForwardWheelGrip", &CarDriftHelper::ChangeForwardWheelGrip);
    type.Command("ChangeSideWheelGrip", &CarDriftHelper::ChangeSideWheelGrip);
    type.Command("Initialized", &CarDriftHelper::Initialized);
    type.Command("HandBrakeGrip", &CarDriftHelper::HandBrakeGrip);
}

} // namespace holdvane
