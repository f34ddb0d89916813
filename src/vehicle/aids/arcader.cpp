/*
 * Works out driving assistance from the wheels' sideways slip once per physics step.
 * Modifier::OnStep measures speed and the largest slip, then calls the three helpers, which
 * Arcader fills in for centre of mass, yaw torque and grip. At or below minVelocity, and on
 * disabling, the helpers for centre of mass and grip run with zero input to undo their effect. The
 * lowering already applied is remembered, so each step changes the centre of mass by the
 * difference alone.
 */
#include "vehicle/aids/arcader.h"

#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/wheels/wheel.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

void Modifier::OnStart() {
    body = GetComponent<engine::Rigidbody>().Get();
    carDynamics = GetComponent<CarDynamics>().Get();
    axles = GetComponent<Axles>().Get();
    for (float* strength : {&COGHelperStrength, &torqueHelperStrength, &gripHelperStrength})
        *strength = std::max(*strength, 0.f);
}

void Modifier::OnStep() {
    if (!carDynamics)
        return;
    overallStrength = std::clamp(overallStrength, 0.f, 1.f);
    // From m/s to km/h, without direction: 10 m/s either way is 36, just above the default
    // threshold.
    veloKmh = std::fabs(carDynamics->velo * 3.6f);
    if (veloKmh <= minVelocity) {
        ResetParameters();
        return;
    }
    // Finds the largest slip by size but keeps its sign: of 0.8 and -1.2, -1.2 is taken, and
    // TorqueHelper needs that sign to choose the side.
    lateralSlip = 0;
    if (axles)
        for (const Wheel* wheel : axles->allWheels)
            if (std::fabs(wheel->lateralSlip) > std::fabs(lateralSlip))
                lateralSlip = wheel->lateralSlip;
    absLateralSlip = std::fabs(lateralSlip);
    COGHelper(COGYShift, absLateralSlip, overallStrength);
    TorqueHelper(torque, absLateralSlip, lateralSlip, overallStrength);
    GripHelper(gripSlip, gripVelo, absLateralSlip, overallStrength);
}

void Modifier::OnDisable() {
    if (carDynamics)
        ResetParameters();
}

void Modifier::Describe(engine::TypeBuilder<Modifier>& type) {
    type.Base<engine::Component>();
    type.Field("minVelocity", &Modifier::minVelocity);
    type.Field("overallStrength", &Modifier::overallStrength);
    type.Field("COGHelperStrength", &Modifier::COGHelperStrength);
    type.Field("torqueHelperStrength", &Modifier::torqueHelperStrength);
    type.Field("gripHelperStrength", &Modifier::gripHelperStrength);
}

void Arcader::COGHelper(float& shift, float absSlip, float strength) {
    // A slip of 0.5 at strength 0.5 lowers it by 0.5 * 0.35 * 0.5 = 0.0875 m; slip beyond 1 adds
    // nothing more.
    shift = std::clamp(absSlip, 0.f, 1.f) * 0.35f * strength * COGHelperStrength;
    SetCOGYPosition(shift);
}

void Arcader::TorqueHelper(float& yawTorque, float absSlip, float slip, float strength) {
    // Only the slip beyond 1 counts: 1.5 at strength 0.5 gives 2500, applied as -2500 about the up
    // axis, and as +2500 for a slip of -1.5. Below 1 the figure is stored but not applied.
    yawTorque = (absSlip - 1) * 10000 * strength * torqueHelperStrength;
    if (slip < 0)
        yawTorque = -yawTorque;
    if (absSlip > 1 && body)
        body->AddRelativeTorque({0, -yawTorque, 0});
}

void Arcader::GripHelper(float& slipGrip, float& veloGrip, float absSlip, float strength) {
    slipGrip = std::clamp(absSlip, 0.f, 1.f) * strength;
    // Depends on speed and not on slip: 100 km/h above the threshold at strength 0.5 gives 0.075.
    veloGrip = (veloKmh - minVelocity) * 0.0015f * strength * gripHelperStrength;
    if (axles)
        for (Wheel* wheel : axles->allWheels) {
            wheel->gripSlip = slipGrip;
            wheel->gripVelo = veloGrip;
        }
}

void Arcader::ResetParameters() {
    COGHelper(COGYShift, 0, 0);
    GripHelper(gripSlip, gripVelo, 0, 0);
}

void Arcader::SetCOGYPosition(float shift) {
    if (!carDynamics || !body || shift == appliedShift)
        return;
    engine::Vector3 local = carDynamics->centerOfMass;
    // Takes back the old lowering before applying the new one: from 0.1 to 0.0875, y rises by
    // 0.0125. Adding the full shift each step would sink the centre of mass without end.
    local.y += appliedShift - shift;
    appliedShift = shift;
    carDynamics->centerOfMass = local;
    body->SetCenterOfMass(local);
}

// The tuning fields come with Modifier; appliedShift is running state and is not registered.
void Arcader::Describe(engine::TypeBuilder<Arcader>& type) {
    type.Base<Modifier>();
}

} // namespace holdvane
