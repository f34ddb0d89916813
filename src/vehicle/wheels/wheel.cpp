/*
 * Simulates one wheel of a car: a sphere cast finds the ground, and tyre, spring and slip models
 * turn it into forces on the car's body. A physics step has three stages that must keep their
 * order: InitValues gathers readings into fields, PerformCalculations works from those fields, and
 * ApplyForces pushes the body, sets up the next probe and copies the values for drawing. Several
 * inputs, such as load, tyre speed and steering rotation, are those of the step before. Frame
 * updates touch the smoke and the drawn model and leave the physics state alone.
 */
#include "vehicle/wheels/wheel.h"

#include "app/persistence/object_references.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "level/hazards/force_elements.h"
#include "match/game_manager.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "presentation/visuals/physics_cast_processors.h"
#include "vehicle/control/car_controller.h"
#include "vehicle/drivetrain/drivetrain.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/gameplay_value_cache.h"
#include "vehicle/processing/car_async_processor.h"
#include "vehicle/skidmarks/skidmarks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

namespace holdvane {

using engine::Dot;
using engine::Vector3;

namespace {

constexpr float pi = 3.1415927f;
constexpr float radToDeg = 57.29578f;
const Vector3 worldUp{0, 1, 0};

float Clamp01(float value) {
    return std::clamp(value, 0.f, 1.f);
}

/// The shared core of the three tyre formulas.
float MagicFormula(float bcd, float cShape, float dPeak, float eCurve, float slip) {
    // Dividing by shape and peak makes the curve leave zero slip with a slope of about bcd,
    // whatever the peak is. With no shape or peak the stiffness is 0 and so is the result.
    const float bStiff = cShape * dPeak != 0 ? bcd / (cShape * dPeak) : 0.f;
    const float bs = bStiff * slip;
    return dPeak * std::sin(cShape * Wheel::PseudoAtan(bs - eCurve * (bs - Wheel::PseudoAtan(bs))));
}

std::string_view PositionName(WheelPos position) {
    switch (position) {
    case WheelPos::FRONT_LEFT: return "FRONT_LEFT";
    case WheelPos::FRONT_RIGHT: return "FRONT_RIGHT";
    case WheelPos::REAR_LEFT: return "REAR_LEFT";
    case WheelPos::REAR_RIGHT: return "REAR_RIGHT";
    }
    // Reached only by a value outside the enumerators, such as one cast from a bad number.
    return "FRONT_LEFT";
}

float At(const std::vector<float>& values, std::size_t index) {
    // A coefficient missing from a short set counts as 0 instead of being read past the end.
    return index < values.size() ? values[index] : 0.f;
}

} // namespace

float Wheel::PseudoAtan(float x) {
    const float ax = std::fabs(x);
    return x * (1 + 1.1f * ax) / (1 + (2 / pi) * (1.1f * x * x + 1.6f * ax));
}

void Wheel::OnCreate() {
    // The force formulas read m_gripMaterial, so it needs a value before the first CalcForces
    // works out the adjusted grip.
    m_gripMaterial = gripMaterial;
    body = GetComponentInParent<engine::Rigidbody>().Get();
    cardynamics = GetComponentInParent<CarDynamics>().Get();
}

void Wheel::OnStart() {
    cardynamics = GetComponentInParent<CarDynamics>().Get();
    body = GetComponentInParent<engine::Rigidbody>().Get();
    drivetrain = GetComponentInParent<Drivetrain>().Get();
    gameplayValues = GetComponentInParent<GameplayValueCache>().Get();
    carController = GetComponentInParent<CarController>().Get();
    if (cardynamics) {
        const Vector3 carScale = cardynamics->GetTransform().LocalScale();
        const float scale = carScale.y * GetTransform().LocalScale().y;
        // Turns metres in the world into the model's local units for CalcWheelMovement: a car
        // scaled by 0.5 with an unscaled wheel gives 2. A scale of zero falls back to 1.
        localScale = scale != 0 ? 1 / scale : 1.f;
    }
    if (!model) {
        model = &engine::SceneObject::Create("temp_model", &GetTransform());
        engine::LogWarning("Kestrava: wheel model in {} is missing. Using empty object ({})", PositionName(wheelPos),
                           cardynamics ? cardynamics->Object().Name() : Object().Name());
    }
    radiusLoaded = radius;
    TakeProbe();
    const float q = cardynamics ? cardynamics->invFixedTimeStepScalar : 1.f;
    // With q at 1 a wheel of 20 kg is raised to 50 kg. This has to come before the inertia, and
    // before InitWheel, whose tyre damping is also worked out from the mass.
    mass = std::max(mass, 50 * q);
    // A missing inertia becomes that of a solid disc: 50 kg at a radius of 0.3 m gives 2.25.
    if (rotationalInertia <= 0)
        rotationalInertia = mass * radius * radius / 2;
    if (body)
        bodyMass = body->Mass();
    InitWheel();
    // OnFrame does nothing until this is set, so no frame draws a wheel that is half prepared.
    started = true;
}

void Wheel::OnEnable() {
    gameplayValues = GetComponentInParent<GameplayValueCache>().Get();
    StartRoutine(RegisterWhenMatchExists());
}

engine::Routine Wheel::RegisterWhenMatchExists() {
    while (!GameManager::Instance())
        co_await engine::NextFrame();
    co_await engine::NextFrame();
    // The wheel may have been switched off while the routine waited, and must not take a cast
    // handler then.
    if (IsActiveAndEnabled())
        Register();
}

void Wheel::Register() {
    const int carLayer = cardynamics ? cardynamics->Object().Layer() : Object().Layer();
    // The car's own layer and the wheel's are left out, or the probe would hit the car it belongs
    // to.
    layerMask = ~(
        engine::LayerMask::Only(carLayer) | engine::LayerMask::Only(Object().Layer()) |
        engine::LayerMask::Of({"FakeCarCollider", "Brick", "Ignore Raycast", "DamageProxy", "Joints", "WheelIgnore"}));
    // The check for an existing handler keeps a second registration from taking another one and
    // losing track of the first.
    if (SpherecastProcessor* processor = SpherecastProcessor::Instance(); processor && !spherecastHandler)
        spherecastHandler = processor->GetSpherecastHandler(
            &GetTransform(), Vector3(0, -1, 0),
            [this] {
                // Keeps the radius the cast was given, because TireForce has to add that very
                // radius to the distance the cast reports, even if the tyre's radius has changed
                // since.
                castRadius = ProbeRadius();
                return castRadius;
            },
            [this] { return ProbeLength(); }, [this] { return ProbeOffset(); }, layerMask);
}

void Wheel::OnDisable() {
    if (SpherecastProcessor* processor = SpherecastProcessor::Instance(); processor && spherecastHandler)
        processor->ReleaseHandler(*spherecastHandler);
    // Cleared even when the processor is already gone: Register takes a new handler only when
    // there is none, and InitValues reads a missing one as no ground.
    spherecastHandler = nullptr;
}

void Wheel::OnDestroy() {
    // Smoke left behind by a wheel knocked off goes with the wheel.
    if (skidSmoke && skidSmoke->GetTransform().Parent().Get() != &GetTransform())
        engine::Destroy(skidSmoke);
    skidSmoke = {};
    cardynamics = nullptr;
    drivetrain = nullptr;
    carController = nullptr;
    gameplayValues = nullptr;
    asyncUpdate = nullptr;
}

void Wheel::TakeProbe() {
    // The probe is the unloaded tyre: starting a radius above the wheel, it reaches a tyre's radius below the spring
    // at full travel. A sphere of the loaded radius would fall short of that by twice the squash, lose the ground
    // under a tyre pressed flat by a landing, and leave the car on its body.
    probeRadius = radius;
    probeLength = suspensionTravel + radius;
    // Besides a radius upwards, the start moves ahead by one step of the wheel's motion, so the
    // cast meets the ground the wheel is about to reach: at 20 m/s and a step of 0.02 s that is
    // 0.4 m.
    probeOffset = up * radius + wheelVelo * fixedDelta;
}

void Wheel::InitWheel() {
    camberRotation = engine::AngleAxis(-camber, forwardNormal);
    up = camber != 0 ? camberRotation * GetTransform().Up() : GetTransform().Up();
    SetTireStiffness();
    Vector3 euler = GetTransform().LocalEulerAngles();
    euler.z = camber;
    GetTransform().SetLocalEulerAngles(euler);
}

void Wheel::InitRadius() {
    // A wheel without a drawn model keeps its authored radius.
    if (const engine::Ref<engine::Renderer> renderer = GetComponentInChildren<engine::Renderer>()) {
        const Vector3 extents = renderer->WorldBoundsExtents();
        // The bounds give half sizes, and the largest is the radius whichever way the wheel faces:
        // 0.12, 0.35 and 0.35 give 0.35, and a rim of 0.21 below. Bounds of a centimetre or less
        // count as empty.
        const float measured = std::max({extents.x, extents.y, extents.z});
        if (measured > 0.01f)
            radius = measured;
    }
    rimRadius = 0.6f * radius;
    initRadius = radius;
    initRimRadius = rimRadius;
    initialized = true;
}

void Wheel::ResetWheel() {
    // Returns to the sizes InitRadius stored, so any change made to the radius since then is
    // undone.
    radius = initRadius;
    rimRadius = initRimRadius;
    Object().SetActive(true);
    isDetached = false;
}

void Wheel::SetTireStiffness() {
    sidewallHeight = radius - rimRadius;
    // A radius of 0.35, a rim of 0.21, a width of 0.2 and a pressure of 200 give a sidewall of
    // 0.14 and a stiffness of about 119000. A tyre without a sidewall or rim gets 0 instead of a
    // division by zero.
    verticalTireStiffness = sidewallHeight > 0 && rimRadius > 0
                                ? (radius / rimRadius) * 0.25f * width * pressure * 1000 / sidewallHeight
                                : 0.f;
    // This is 0.6 of critical damping, 2 * sqrt(mass * stiffness), so a squeezed tyre settles
    // after little bouncing. The inner limit keeps a negative product out of the square root.
    tireDampingRate = 0.6f * 2 * std::sqrt(std::max(mass * verticalTireStiffness, 0.f));
    if (pressure == 0) {
        lateralTireStiffness = 0;
    } else {
        // The bracket comes down to 1 - sidewall / width, which is negative for a tyre taller than
        // it is wide; the floor of 20000 catches that too. With the sizes above and an optimal
        // pressure of 200 the result is 59520. An exact 0 stays, and Grounded takes it to mean
        // that the tyre does not bend sideways.
        float x = (1 - (sidewallHeight / radius) * (radius / width)) * 4 * width *
                  (pressure + 0.24f * optimalPressure) * 1000;
        if (x != 0 && x < 20000)
            x = 20000;
        lateralTireStiffness = x;
    }
    longitudinalTireStiffness = 4 * lateralTireStiffness;
}

void Wheel::WheelUpdate() {
    // When PerformAsync() answers true the step is left to the asynchronous path, and none of the
    // three stages runs here.
    if (axlesNumber == 0 || skipWheelUpdate || (asyncUpdate && asyncUpdate->PerformAsync()))
        return;
    InitValues();
    PerformCalculations();
    ApplyForces();
}

void Wheel::InitValues() {
    if (!cardynamics)
        return;
    // Transform, body, physics and clock readings are copied into fields here, so that
    // PerformCalculations needs no calls to them. Anything new that it needs from the engine
    // belongs here as well.
    fixedDelta = engine::Time::FixedDelta();
    engine::Transform& transform = GetTransform();
    if (gameplayValues) {
        transformForward = gameplayValues->FixedForward;
        transformRight = gameplayValues->FixedRight;
        up = gameplayValues->FixedUp;
        gravity = gameplayValues->Gravity;
    } else {
        transformForward = transform.Forward();
        transformRight = transform.Right();
        up = transform.Up();
        gravity = engine::Physics::Instance().Gravity();
    }
    if (camber != 0 && deltaCamber != 0) {
        // RoadForce sets forwardNormal later in the step, so the tilt is about the previous step's
        // rolling direction.
        camberRotation = engine::AngleAxis(-camber, forwardNormal);
        up = camberRotation * up;
    }
    throttleInput = carController ? carController->throttleInput : 0.f;
    // A light brake holds a wheel that has almost stopped while the throttle is zero or below, as
    // the limit is the smallest normal positive float. The tyre speed tested is the previous
    // step's.
    add_brake = std::fabs(wheelTireVelo) < m_maxVeloFix && throttleInput < std::numeric_limits<float>::min()
                    ? m_additionalBrakeIntensity
                    : 0.f;
    velo = cardynamics->velo * 3.6f;
    // This point lies a radius above the wheel's centre, not on the road. The wheel's speed is
    // sampled here, and the bump-stop force acts here.
    contactPoint = transform.Position() + up * radius;
    modelPosition = model ? model->GetTransform().Position() : transform.Position();
    // RoadForce sets localRotation, so the steered axis follows the steering one step late.
    right = transform.TransformDirection(localRotation * Vector3(1, 0, 0));
    wheelVelo = body ? body->PointVelocity(contactPoint) : Vector3(0);
    velocity = gameplayValues ? gameplayValues->Velocity : (body ? body->Velocity() : Vector3(0));
    dampAbsRoadVelo = cardynamics->dampAbsRoadVelo;
    // Kept before Grounded measures the speed anew, since the change between the two steps feeds
    // the damper and the look ahead.
    oldNormalVelocity = normalVelocity;
    if (drivetrain) {
        drivetrainRatio = drivetrain->ratio;
        clutchPositionInput = drivetrain->clutch.clutch_position;
    }

    // The load is still the previous step's; after a step in the air it is 0, so there is no
    // rolling resistance on landing. A load of 4000 with a coefficient of 0.02 and a radius of 0.3
    // gives 24.
    rollingResistanceTorque = normalForce * rollingFrictionCoefficient * radiusLoaded;
    totalFrictionTorque = wheelFrictionTorque + rollingResistanceTorque + 2 * handbrakeFrictionTorque * handbrake +
                          2 * brakeFrictionTorque * Clamp01(brake + add_brake);
    totalFrictionTorqueImpulse = fixedDelta * totalFrictionTorque;
    totalRotationalInertia = rotationalInertia + drivetrainInertia;
    // The most speed that friction can take off the wheel in this step: a torque of 1000 over 0.02
    // s on an inertia of 2 gives 10 rad/s.
    frictionAngularDelta = totalRotationalInertia > 0 ? totalFrictionTorqueImpulse / totalRotationalInertia : 0.f;

    hitDown = spherecastHandler ? spherecastHandler->result : std::nullopt;
    // A hit with a normal of almost no length gives no ground plane to work with, so it counts as
    // a miss. The reset below keeps hitDown and onGroundDown in agreement, and Grounded reads
    // hitDown unchecked because of that.
    onGroundDown = hitDown && engine::SquaredLength(hitDown->normal) >= 1e-10f;
    if (!onGroundDown)
        hitDown.reset();
    // This is 1 while up is square to the car's forward and right, and drops slightly with camber:
    // a tilt of 5 degrees gives a dot of 0.087 and a factor of 0.996.
    sideNormal = std::cos(Dot(transformForward + transformRight, up));
    // On a moving or pushing surface the wheel's speed over the ground is its speed less the surface's.
    affectorVelocity = Vector3(0);
    onAffector = false;
    if (hitDown && hitDown->collider)
        if (const auto surface = hitDown->collider->GetComponentInParent<WheelAffector>()) {
            affectorVelocity = surface->GetVelocityAtPosition(hitDown->point);
            onAffector = true;
            wheelVelo -= affectorVelocity;
        }
}

void Wheel::PerformCalculations() {
    if (axlesNumber == 0)
        return;
    // A mark left over from a step whose forces were not applied must not be laid with this
    // step's.
    skidPending = false;
    if (!onGroundDown)
        Airborne();
    else
        Grounded();
}

void Wheel::Airborne() {
    // Contact results and force flags go back to zero, so ApplyForces pushes nothing and the next
    // landing does not start from an old load. The spring hangs at full travel, and a lastSkid of
    // -1 makes the next mark begin a new trail.
    Force1 = Force2 = Vector3(0);
    compression = normalForce = roadTorqueImpulse = wheelImpulse = wheelRoadVeloLat = absRoadVelo = 0;
    wheelTireVelo = suspensionForce = roadDistance = Fx = Fy = 0;
    slipRatio = slipAngle = longitudinalSlip = lateralSlip = 0;
    lateralSlipVelo = longitunalSlipVelo = slipVelo = 0;
    radiusLoaded = radius;
    springLength = suspensionTravel;
    wheelVelo = roadForce = Vector3(0);
    lastSkid = -1;
    overTurningMoment = 0;
    _f1 = _f2 = _f3 = _f4 = _f5 = _f6 = false;
    // The locking impulse pulls a powered wheel towards the others' mean speed in proportion to the gap. In the air
    // nothing else holds the wheel back, so on a light wheel a full impulse would carry it past that mean by more
    // than the gap was, further at each step, until it spun at absurd speeds: the step never goes past the mean.
    if (totalRotationalInertia > 0)
        angularVelocity += lockingTorqueImpulse /
                           std::max(totalRotationalInertia, Drivetrain::lockingStiffness * std::max(fixedDelta, 0.f));
    // Friction can stop the wheel but not turn it backwards: at 6 rad/s with 10 to take off the
    // result is 0, not -4.
    const float magnitude = std::max(std::fabs(angularVelocity) - frictionAngularDelta, 0.f);
    angularVelocity = std::copysign(magnitude, angularVelocity);
    if (!std::isfinite(angularVelocity))
        angularVelocity = 0;
}

void Wheel::Grounded() {
    const float q = cardynamics ? cardynamics->invFixedTimeStepScalar : 1.f;
    groundNormal = hitDown->normal;
    roadDistance = hitDown->distance;
    cos = Dot(groundNormal, up);

    // Positive while the wheel moves into the ground. Within about 8 degrees of the car's up axis
    // the speed is taken along the ground's normal, and beyond that along the car's up.
    normalVelocity = cos >= 0.99f ? cos * -Dot(wheelVelo, groundNormal) : -Dot(wheelVelo, up);
    deltaVelocity = normalVelocity - oldNormalVelocity;
    // Assumes the speed will change again as much as it just did, so that the bump stop can act
    // before the spring is fully closed.
    const float nextVelocity = normalVelocity + deltaVelocity;

    gripPressure = 1;
    pressureFactor = 1;
    if (pressure != 0 && tirePressureEnabled) {
        // Half the optimal pressure gives a grip of 0.71, and the floor stops it falling lower.
        // Pressure above the optimum brings no extra grip, as the root is capped at 1.
        pressureFactor = std::max(pressure / optimalPressure, 0.5f);
        gripPressure = std::min(std::sqrt(pressureFactor), 1.f);
    }
    // The spring length comes straight from the probe: a hit at 0.5 with a tyre of 0.35 leaves
    // 0.15. With a working tyre model SuspensionForce moves springLength on from step to step
    // instead.
    if (!tirePressureEnabled || tirePuncture)
        springLength = roadDistance - radiusLoaded;

    // With 0.2 of travel and a spring length of 0.15 the spring is squeezed by 0.05. The unclamped
    // value goes on to overTravel, which reaches 0 only when the spring is closed.
    const float x = (suspensionTravel - springLength) * sideNormal;
    nextCompression = x + fixedDelta * nextVelocity;
    overTravel = x - suspensionTravel;
    compression = std::clamp(x, 0.f, suspensionTravel + radiusLoaded);

    if (tirePressureEnabled) {
        // Must run before SuspensionForce, which weighs the spring against this tyre force.
        tireForce = TireForce();
    } else {
        tireDeflection = deflectionVelocity = tireForce = 0;
        // With no tyre model the wheel is rigid. The stiffnesses stay 0 afterwards, so turning
        // pressure on again needs them filled, as SetTireStiffness does.
        lateralTireStiffness = longitudinalTireStiffness = verticalTireStiffness = 0;
        radiusLoaded = radius;
    }
    suspensionForce = SuspensionForce(compression);

    float extra = 0;
    if (overTravel >= 0 || nextCompression >= suspensionTravel) {
        // Counts just what the bump stop adds beyond the spring, and a quarter of that is used: a
        // stop of 20000 over a spring of 12000 leaves 8000, so 2000 goes into Force1 and into the
        // load.
        extra = std::max(BumpStopForce(overTravel) - suspensionForce, 0.f);
        Force1 = up * (0.25f * extra);
        _f1 = true;
    } else {
        bumpStopForce = 0;
        _f1 = false;
    }
    normalForce = suspensionForce + 0.25f * extra;
    // Needs the finished load, and sets the slip, road speeds and torque impulse that the rest of
    // this method reads.
    roadForce = 1.5f * RoadForce(normalForce, groundNormal);

    oldAngularVelocity = angularVelocity;
    float omega = angularVelocity;
    if (totalRotationalInertia > 0)
        omega += 24 * fixedDelta * (lockingTorqueImpulse - roadTorqueImpulse) / totalRotationalInertia;
    // Friction that exceeds the speed stops the wheel, where a plain subtraction would make it
    // swing back and forth round zero.
    omega = std::fabs(omega) < frictionAngularDelta ? 0.f : omega - std::copysign(frictionAngularDelta, omega);
    // With q at 1 or more a twentieth of the change is kept: from 50 towards 60 the wheel reaches
    // 50.5. This damps the enlarged torque step above.
    angularVelocity = omega - 0.95f * Clamp01(q) * (omega - oldAngularVelocity);
    if (!std::isfinite(angularVelocity))
        angularVelocity = 0;

    overTurningMoment = 0;
    if (tirePressureEnabled && lateralTireStiffness != 0) {
        // A side force of 3000 on a stiffness of 59520 shifts the tyre by about 0.05 m, and a load
        // of 4000 acting there tips the car with about 200 Nm. Shifts up to a tenth of a
        // millimetre are ignored.
        lateralTireDeflection = Fy / lateralTireStiffness;
        if (std::fabs(lateralTireDeflection) <= 0.0001f) {
            lateralTireDeflection = 0;
        } else {
            overTurningMoment = -normalForce * lateralTireDeflection;
            Mz += Fx * lateralTireDeflection;
        }
    }

    Force2 = roadForce + groundNormal * suspensionForce;
    _f2 = true;
    // The surface also carries the car along with it a little at each step.
    _f3 = onAffector && bodyMass > 0;
    Force3 = _f3 ? affectorVelocity / bodyMass : Vector3(0);
    // Comes after RoadForce, whose rightNormal it pushes along.
    StandstillHold();

    longitunalSlipVelo = std::fabs(wheelTireVelo - wheelRoadVelo);
    lateralSlipVelo = Dot(wheelVelo, transformRight);
    slipVelo = std::sqrt(longitunalSlipVelo * longitunalSlipVelo + lateralSlipVelo * lateralSlipVelo);

    // Marks only on level ground, for a car the player can see, and never on a moving surface, which would carry
    // them away; they are laid on the main thread when the forces are applied. A wheel that rolls off the surface
    // starts a new trail rather than joining the one it left before it.
    const bool seen = !gameplayValues || gameplayValues->InCameraView;
    if (useSkidmarks && seen && !onAffector && slipVelo > slipVeloThreshold &&
        engine::SquaredLength(hitDown->normal - worldUp) < 1e-10f) {
        skidPending = true;
        // Moved ahead by one step of the car's travel, since the mark is laid later, when the
        // forces are applied.
        skidPoint = hitDown->point + velocity * fixedDelta;
        skidNormal = hitDown->normal;
        // Reaches 1 at 45 above the threshold: with a threshold of 5, a slip of 27.5 gives 0.5.
        skidIntensity = (slipVelo - slipVeloThreshold) / 45;
    } else {
        lastSkid = -1;
    }

    _f6 = false;
    // Past the ideal slip angle a steered wheel gets extra side force, growing with the excess: a
    // steering of 0.5, a setting of 1 and a lateral slip of 1.2 give 500. Rolling backwards turns
    // its direction round.
    if (std::fabs(lateralSlip) > 1 && additionalForceNm > 0 && steering != 0) {
        float s = steering * std::fabs(additionalForceNm) * (std::fabs(lateralSlip) - 1) * 5000;
        if (wheelRoadVelo < 0)
            s = -s;
        Force6 = rightNormal * s;
        _f6 = true;
    }
}

void Wheel::StandstillHold() {
    const float speedSquared = engine::SquaredLength(velocity);
    _f4 = _f5 = false;
    // Squared speeds: the sideways hold works up to 2 m/s, and the hold along the car needs a
    // brake and less than 1 m/s. A faster car is left to the tyre forces.
    if (speedSquared > 4)
        return;
    const float weight = CalculateFractionalMass() * engine::Length(gravity);
    const float m = std::max(brake, handbrake);
    Vector3 n = rightNormal;
    const bool braking = speedSquared < 1 && m > 0;
    // The more brake, the more the axis turns from the steered wheel's right to the car's own
    // right along the ground; the cross product points left, hence the minus.
    if (braking)
        n = (1 - m) * right - m * engine::Cross(transformForward, groundNormal);
    // Limits as magnitudes: a setup's grip or brake below zero must not turn the bounds round.
    const float limit = std::fabs(0.1f * staticFrictionCoefficient * m_gripMaterial * sidewaysGripFactor * weight);
    // The part of the weight that pulls sideways down the slope: 3000 N on a side slope of 5
    // degrees gives about 260 N. Force4 pushes back with as much, up to a tenth of the grip.
    const float h = std::clamp(cos * weight * -Dot(n, worldUp), -limit, limit);
    Force4 = -n * h;
    _f4 = true;
    if (!braking)
        return;
    const Vector3 p = engine::Cross(transformRight, groundNormal);
    const bool front = wheelPos == WheelPos::FRONT_LEFT || wheelPos == WheelPos::FRONT_RIGHT;
    const float balance = cardynamics ? cardynamics->frontRearBrakeBalance : 0.65f;
    const float handBalance = cardynamics ? cardynamics->frontRearHandBrakeBalance : 0.f;
    const float share = front ? balance : 1 - balance;
    // The brake balance counts only when it is extreme, and the limits below keep either factor
    // from falling under 1. With a hand balance of 0, a full handbrake doubles the rear wheels'
    // hold and leaves the front at 1.
    const float t = balance > 0.1f && balance < 0.9f ? 1.f : brake * 2 * share;
    const float handTerm = 2 * (front ? handBalance : 1 - handBalance);
    float g = m_gripMaterial * weight * Dot(p, worldUp) * forwardGripFactor *
              std::max(std::max(t, 1.f), std::max(handbrake * handTerm, 1.f));
    const float brakeLimit = std::fabs(0.1f * totalFrictionTorque);
    // The hold cannot exceed a tenth of the friction torque, so weak brakes still let the car
    // creep downhill.
    g = std::clamp(g, -brakeLimit, brakeLimit);
    Force5 = m * p * g;
    _f5 = true;
}

void Wheel::ApplyForces() {
    if (!body)
        return;
    const float dt = fixedDelta;
    // Part of the change since the last step is held back to soften jolts. At a step of 0.02 s it
    // is 4 percent here and 12 percent for Force2, so a rise from 4000 to 5000 there is applied as
    // 4880.
    if (_f1)
        body->AddForceAtPosition(Force1 - 2 * dt * (Force1 - Force1_last), contactPoint);
    if (_f2)
        body->AddForceAtPosition(Force2 - 6 * dt * (Force2 - Force2_last), modelPosition);
    if (_f3)
        body->AddForceAtPosition(Force3, modelPosition, engine::ForceMode::VelocityChange);
    if (_f4)
        body->AddForceAtPosition(Force4, modelPosition);
    if (_f5)
        body->AddForceAtPosition(Force5, modelPosition);
    if (_f6)
        body->AddForceAtPosition(Force6, modelPosition);
    if (overTurningMoment != 0)
        body->AddTorque(transformForward * overTurningMoment);
    Force1_last = Force1;
    Force2_last = Force2;
    // Copies for CalcWheelMovement, taken once the step is complete so that a frame does not draw
    // half-updated values. The cap on a powered wheel's spin affects the drawing and leaves
    // angularVelocity as it is.
    modelCompression = compression;
    modelDeflection = onGroundDown ? tireDeflection : 0.f;
    modelSpin = isPowered ? std::min(angularVelocity, maxAngularVelocity) : angularVelocity;
    modelRoadVelo = wheelRoadVelo;
    modelSteering = steering;
    // Prepares the next cast from this step's velocity and radius.
    TakeProbe();
    if (skidPending) {
        // The returned mark becomes the one the next mark joins, which makes a trail; -1 stands
        // for no previous mark.
        if (const auto marks = Skidmarks::Instance())
            lastSkid = marks->AddSkidMark(skidPoint, skidNormal, skidIntensity, lastSkid);
        skidPending = false;
    }
}

float Wheel::CalculateFractionalMass() const {
    float w = cardynamics ? cardynamics->frontRearWeightRepartition : 0.5f;
    // A share of 0 or 1 would leave one axle carrying nothing, so it is read as an even split.
    // With 0.6 on 1200 kg and two wheels to an axle, each front wheel carries 360 kg and each rear
    // one 240 kg.
    if (w == 0 || w == 1)
        w = 0.5f;
    const bool front = wheelPos == WheelPos::FRONT_LEFT || wheelPos == WheelPos::FRONT_RIGHT;
    return (front ? w : 1 - w) / static_cast<float>(std::max(axleWheelsLength, 1)) * bodyMass;
}

float Wheel::TireForce() {
    // The ground lies `roadDistance` + `castRadius` below the probe's start, which is a radius above the wheel's
    // centre; what remains below the spring is the tyre as the load squeezes it.
    const float measured = roadDistance + castRadius - radius - springLength;
    radiusLoaded = std::clamp(measured, radius - sidewallHeight, radius);
    tireDeflection = std::clamp(radius - radiusLoaded, 0.f, sidewallHeight);
    // The damping may go negative while the tyre springs back, but the road can only push, hence
    // the floor of 0.
    return std::max(deflectionVelocity * tireDampingRate + verticalTireStiffness * tireDeflection, 0.f);
}

float Wheel::SuspensionForce(float compressionMetres) {
    const float t = cardynamics ? cardynamics->transitionDamperVelo : 0.3f;
    const float q = cardynamics ? cardynamics->invFixedTimeStepScalar : 1.f;
    springForce = suspensionRate * compressionMetres;
    // Takes off the tyre's share of the motion and a little of the sudden change. The result stays
    // in the field, so the next step compares against this adjusted speed.
    normalVelocity = normalVelocity - 0.05f * deltaVelocity - deflectionVelocity;
    float d;
    // The damper changes slope at speed t and its two parts meet there: with t at 0.3, a rate of
    // 4000 and a fast factor of 0.5, a speed of 0.5 gives 1200 + 400 = 1600. Rebound mirrors this
    // with its own rates.
    if (normalVelocity > 0)
        d = normalVelocity < t ? normalVelocity * bumpRate
                               : t * bumpRate + (normalVelocity - t) * bumpRate * fastBumpFactor;
    else
        d = normalVelocity > -t ? normalVelocity * reboundRate
                                : (normalVelocity + t) * reboundRate * fastReboundFactor - t * reboundRate;
    const float force = std::max(springForce + d + antiRollBarForce, 0.f);
    float extra = 0;
    if (tirePressureEnabled && !tirePuncture) {
        // The wheel sits between spring and tyre, and the difference of their forces moves it. The
        // least mass of 150 * q keeps a light wheel from being flung about within one step.
        deflectionVelocity += fixedDelta * (force - tireForce) / std::max(mass, 150 * q);
        springLength += fixedDelta * (deflectionVelocity - normalVelocity);
        if (springLength <= 0) {
            springLength = 0;
            // A closed spring cannot shorten further, so the tyre's load passes straight to the
            // body in place of the spring's own force.
            extra = std::max(d + tireForce - force, 0.f);
        } else if (springLength > suspensionTravel) {
            springLength = suspensionTravel;
        }
        if (q >= 1)
            deflectionVelocity = 0;
    }
    return force + extra;
}

float Wheel::BumpStopForce(float overtravel) const {
    // The wheel's even share of the body's mass, with counts of at least 1 so that a car not yet
    // set up does not divide by zero.
    const float m =
        bodyMass / static_cast<float>(std::max(axlesNumber, 1)) / static_cast<float>(std::max(axleWheelsLength, 1));
    const float scalar = cardynamics ? cardynamics->fixedTimeStepScalar : 1.f;
    const float k = 32 * m * engine::Length(gravity) * Clamp01(2 * scalar) * static_cast<float>(axleWheelsLength);
    const float u = cos >= 0.8f ? cos * -Dot(wheelVelo, groundNormal) : -Dot(wheelVelo, up);
    // The 0.01 gives the stop some force from first contact, and 2 * sqrt(m * k) is critical
    // damping, which takes the bounce out. The result can be negative when the wheel moves away;
    // Grounded cuts that off.
    return (overtravel + 0.01f) * k + scalar * 2 * std::sqrt(m * k) * u;
}

Vector3 Wheel::RoadForce(float load, const Vector3& normal) {
    localRotation = engine::AngleAxis(maxSteeringAngle * steering, Vector3(0, 1, 0));
    const float s = Dot(normal, right);
    // Removing the part along the normal lays the steered axis flat on the road, and the cross
    // product then gives the rolling direction on the same plane.
    rightNormal = right - normal * s;
    forwardNormal = engine::Cross(rightNormal, normal);
    // Rounding can push the dot slightly past 1, where asin gives NaN, so it is limited first.
    inclination = std::clamp(-(std::asin(std::clamp(s, -1.f, 1.f)) * radToDeg + camber), -15.f, 15.f);
    wheelRoadVelo = Dot(forwardNormal, wheelVelo);
    wheelRoadVeloLat = Dot(rightNormal, wheelVelo);
    // The tyre curves see a load between 8000 and 15000, so a wheel carrying 3000 grips as if it
    // carried 8000. The scaling in CalcForces for loads above 20000 does not come into play from
    // here.
    const Vector3 forces = CalcForces(std::clamp(load, 8000.f, 15000.f));
    roadTorqueImpulse = forces.x * radiusLoaded * fixedDelta;
    wheelImpulse = 0;
    // With no gear ratio or a clutch position of 0 the wheel passes nothing back to the
    // drivetrain.
    if (drivetrainRatio != 0 && clutchPositionInput != 0)
        wheelImpulse =
            CalcWheelImpulse(totalFrictionTorqueImpulse, roadTorqueImpulse, totalRotationalInertia, angularVelocity);
    return forwardNormal * forces.x + rightNormal * forces.y;
}

float Wheel::CalcWheelImpulse(float frictionImpulse, float roadImpulse, float inertia, float angular) const {
    // Friction can take no more than the wheel's own momentum: an inertia of 2 at 60 rad/s holds
    // 120, so a friction impulse of 20 counts whole, while at 5 rad/s just 10 of it does.
    return -(std::clamp(inertia * angular, -frictionImpulse, frictionImpulse) * angularMomentumFactor +
             roadTorqueImpulseFactor * roadImpulse);
}

Vector3 Wheel::CalcForces(float load) {
    forcesScale = 1;
    float fz = load * 0.001f;
    if (fz > 20) {
        forcesScale = std::clamp(fz / 20, 1.f, 2.f);
        fz = 20;
    }
    if (!slipRatio_hat.empty() && !slipAngle_hat.empty())
        LookupIdealSlipRatioIdealSlipAngle(fz);
    wheelTireVelo = angularVelocity * radiusLoaded;
    absRoadVelo = std::fabs(wheelRoadVelo);
    const float k = std::max(0.02f * velo, 1.f);
    // The floor keeps the slip equations settling at a standstill, where the road speed alone
    // would give them no decay.
    const float v = std::max(absRoadVelo, dampAbsRoadVelo);
    const float q = cardynamics ? cardynamics->invFixedTimeStepScalar : 1.f;
    // The tyre's own relaxation lengths stay 0, so the floors set the lengths: lengths taken from the carcass
    // stiffness (metres rather than decimetres) let the driven wheels' slip lag behind the road until the power came
    // in surges from step to step.
    const float longLength = k * std::max(100 * relaxLong, 0.35f * q);
    const float latLength = k * std::max(100 * relaxLat, 0.5f * q);
    // Slip builds up over a rolling distance instead of at once, and settles at the speed
    // difference over v: a tyre at 22 on a road passing at 20 ends at 0.1.
    differentialSlipRatio += fixedDelta * (wheelTireVelo - wheelRoadVelo - v * differentialSlipRatio) / longLength;
    if (!std::isfinite(differentialSlipRatio))
        differentialSlipRatio = 0;
    slipRatio = std::clamp(differentialSlipRatio, -1.5f, 1.5f);

    float g = 1;
    const bool rear = wheelPos == WheelPos::REAR_LEFT || wheelPos == WheelPos::REAR_RIGHT;
    const float h = 0.5f * idealSlipAngle;
    // Below half the ideal slip angle a rear wheel's divisor g blends from factor at zero slip to
    // 1 at h: with h at 4, a factor of 0.5 and a slip of 2 it is 0.75. A divisor under 1 enlarges
    // the angle, so the tyre answers more sharply near straight ahead.
    if (rear && h != 0 && std::fabs(slipAngle) < h) {
        const float f = cardynamics ? cardynamics->factor : 1.f;
        g = (h * f + std::fabs(slipAngle) - std::fabs(slipAngle) * f) / h;
    }
    // Set before the force formulas run, as they read this grip.
    m_gripMaterial = (gripMaterial + gripSlip + gripVelo) * gripPressure * forcesScale;
    tanSlipAngle += fixedDelta * (wheelRoadVeloLat - v * tanSlipAngle) / latLength;
    if (!std::isfinite(tanSlipAngle))
        tanSlipAngle = 0;
    // The minus makes the force oppose the slide: 1 m/s to the side at 20 m/s forward settles near
    // -2.9 degrees with g at 1.
    slipAngle = g != 0 ? std::clamp(PseudoAtan(tanSlipAngle) * -radToDeg / g, -90.f, 90.f) : 0.f;

    lateralSlip = idealSlipAngle != 0 ? slipAngle / idealSlipAngle : 0.f;
    longitudinalSlip = idealSlipRatio != 0 ? slipRatio / idealSlipRatio : 0.f;
    // Braking and cornering share one grip budget. Each slip is measured against its ideal: 0.6
    // along and 0.8 across combine to 1, so both curves are read at their peak and give 60 and 80
    // percent of it. The floor avoids dividing 0 by 0.
    const float rho = std::max(std::sqrt(longitudinalSlip * longitudinalSlip + lateralSlip * lateralSlip), 0.0001f);
    Fx = CalcLongitudinalForce(fz, idealSlipRatio * rho) * longitudinalSlip / rho;
    Fy = CalcLateralForce(fz, idealSlipAngle * rho, inclination) * lateralSlip / rho;
    Mz = cardynamics && cardynamics->enableForceFeedback && maxSteeringAngle != 0
             ? CalcAligningForce(fz, slipAngle, inclination)
             : 0.f;
    // One NaN handed to the body would spread through the whole simulation, so a broken force is
    // dropped for this step.
    if (!std::isfinite(Fx))
        Fx = 0;
    if (!std::isfinite(Fy))
        Fy = 0;
    return {Fx, Fy, Mz};
}

float Wheel::CalcLongitudinalForce(float Fz, float slip) const {
    const float cShape = At(b, 0);
    const float dPeak = forwardGripFactor * m_gripMaterial * (At(b, 1) * Fz * Fz + At(b, 2) * Fz);
    const float bcd = (At(b, 3) * Fz * Fz + At(b, 4) * Fz) * std::exp(-At(b, 5) * Fz);
    const float eCurve = At(b, 6) * Fz * Fz + At(b, 7) * Fz + At(b, 8);
    // This curve takes slip in percent, so a ratio of 0.1 goes in as 10; the load is in thousands
    // of newtons.
    return MagicFormula(bcd, cShape, dPeak, eCurve, 100 * slip);
}

float Wheel::CalcLateralForce(float Fz, float slip, float inclinationDegrees) const {
    const float cShape = At(a, 0);
    const float dPeak = sidewaysGripFactor * m_gripMaterial * (At(a, 1) * Fz * Fz + At(a, 2) * Fz);
    const float bcd =
        At(a, 3) * std::sin(2 * PseudoAtan(Fz / At(a, 4))) * (1 - At(a, 5) * std::fabs(inclinationDegrees));
    const float eCurve = At(a, 6) * Fz + At(a, 7);
    // A shift that gives some side force even at zero slip. Its inclination part fades out below
    // 0.01 m/s, so a leaning wheel does not push a parked car sideways.
    const float sv =
        At(a, 13) + At(a, 12) * Fz - At(a, 11) * Fz * std::fabs(Clamp01(100 * absRoadVelo) * inclinationDegrees);
    return MagicFormula(bcd, cShape, dPeak, eCurve, slip) + sv;
}

float Wheel::CalcAligningForce(float Fz, float slip, float inclinationDegrees) const {
    const float cShape = At(c, 0);
    const float dPeak = sidewaysGripFactor * m_gripMaterial * (At(c, 1) * Fz * Fz + At(c, 2) * Fz);
    const float bcd = (At(c, 3) * Fz * Fz + At(c, 4) * Fz) * (1 - At(c, 6) * std::fabs(inclinationDegrees)) *
                      std::exp(-At(c, 5) * Fz);
    const float eCurve =
        (At(c, 7) * Fz * Fz + At(c, 8) * Fz + At(c, 9)) * (1 - At(c, 10) * std::fabs(inclinationDegrees));
    const float sv = (At(c, 14) * Fz * Fz + At(c, 15) * Fz) * inclinationDegrees + At(c, 16) * Fz + At(c, 17);
    return MagicFormula(bcd, cShape, dPeak, eCurve, slip) + sv;
}

// Entry i holds the best slips for a load of (i + 1) * 0.5, so entry 0 is 0.5 and entry 39 is 20.
// The lookup relies on this spacing. The peaks shift with the grip in force while the tables are
// built.
void Wheel::CalculateIdealSlipRatioIdealSlipAngle(int tableSize) {
    slipRatio_hat.resize(tableSize);
    slipAngle_hat.resize(tableSize);
    for (int i = 0; i < tableSize; ++i)
        FindIdealSlipRatioIdealSlipAngle(static_cast<float>(i + 1) * 0.5f, i, 400);
}

void Wheel::FindIdealSlipRatioIdealSlipAngle(float load, int index, int iterations) {
    float best = 0;
    for (float r = -2; r < 2; r += 4.f / static_cast<float>(iterations)) {
        const float force = CalcLongitudinalForce(load, r);
        // Only a positive force can win, so the braking side is passed over, and an entry whose
        // curve never rises above 0 keeps what it held. With 400 iterations the ratio moves by
        // 0.01 and the angle below by 0.1 degrees.
        if (force > best) {
            best = force;
            slipRatio_hat[index] = r;
        }
    }
    best = 0;
    for (float angle = -20; angle < 20; angle += 40.f / static_cast<float>(iterations)) {
        const float force = CalcLateralForce(load, angle, 0);
        if (force > best) {
            best = force;
            slipAngle_hat[index] = angle;
        }
    }
}

void Wheel::LookupIdealSlipRatioIdealSlipAngle(float load) {
    const int n = static_cast<int>(std::min(slipRatio_hat.size(), slipAngle_hat.size()));
    if (n == 0)
        return;
    if (load < 0.5f) {
        idealSlipRatio = slipRatio_hat[0];
        idealSlipAngle = slipAngle_hat[0];
    } else if (load >= 0.5f * static_cast<float>(n) || n == 1) {
        idealSlipRatio = slipRatio_hat[n - 1];
        idealSlipAngle = slipAngle_hat[n - 1];
    } else {
        // A load of 3.2 gives entry 5, which stands for 3.0, and t becomes 0.4: 60 percent of
        // entry 5 and 40 percent of entry 6.
        const int k = std::min(std::max(static_cast<int>(2 * load) - 1, 0), n - 2);
        const float t = 2 * (load - 0.5f * static_cast<float>(k + 1));
        idealSlipRatio = (1 - t) * slipRatio_hat[k] + t * slipRatio_hat[k + 1];
        idealSlipAngle = (1 - t) * slipAngle_hat[k] + t * slipAngle_hat[k + 1];
    }
}

float Wheel::DynamicSteeringAngle(float lowSpeedAngle, float highSpeedAngle, float maxVelo) const {
    // With a maxVelo of 20 the high-speed angle is reached at 200 km/h; between 40 and 20 degrees,
    // 100 km/h gives 30.
    return lowSpeedAngle + (highSpeedAngle - lowSpeedAngle) * Clamp01(std::fabs(velo) * 0.1f / maxVelo);
}

void Wheel::OnFrame() {
    if (!started)
        return;
    UpdateSkidSmoke();
    CalcWheelMovement(engine::Time::Delta());
}

void Wheel::EnableSkidSmoke() {
    if (!isPowered || skidParticle)
        return;
    const auto& node = GameplayVisualSettings::ConfigNode();
    SceneObjectReference* reference = node ? node->particleReferences.GetReferenceObject(skidSmokeID) : nullptr;
    const engine::Ref<engine::SceneObject> smoke = reference ? reference->GetInstanceCopy(0) : nullptr;
    if (!smoke)
        return;
    skidParticle = smoke->GetComponentInChildren<engine::ParticleSystem>(engine::Inactive::Include);
    if (!skidParticle)
        return;
    engine::ParticleSystem& system = *skidParticle;
    // The authored values have to be saved before they are zeroed below, because UpdateSkidSmoke
    // scales them. The smoke is switched on at the end, so it starts without a puff.
    smokeEmission = system.rateOverDistance;
    smokeSizeMin = system.startSize.min;
    smokeSizeMax = system.startSize.max;
    smokeLifetimeMin = system.startLifetime.min;
    smokeLifetimeMax = system.startLifetime.max;
    system.rateOverDistance = 0;
    system.startSize = {0, 0};
    system.startLifetime = {0, 0};
    skidSmoke = smoke;
    AttachSkidSmoke();
    smoke->SetActive(true);
}

void Wheel::AttachSkidSmoke() {
    skidSmoke->GetTransform().SetParent(GetTransform(), engine::Keep::LocalPose);
    // Just above the road, as seen from the wheel's centre.
    skidSmoke->GetTransform().SetLocalPosition({0, -0.85f * radius, 0});
    skidSmoke->GetTransform().SetLocalRotation(engine::Quaternion());
}

void Wheel::HandleWheelSetActive(bool value) {
    if (value) {
        ResetWheel();
        if (skidSmoke)
            AttachSkidSmoke();
        return;
    }
    if (skidSmoke)
        skidSmoke->GetTransform().SetParent({}, engine::Keep::WorldPose);
    if (skidParticle)
        skidParticle->rateOverDistance = 0;
}

void Wheel::UpdateSkidSmoke() {
    if (!skidParticle)
        return;
    engine::ParticleSystem& system = *skidParticle;
    const bool filmed = !gameplayValues || gameplayValues->InCameraView;
    if (!filmed || lastSkid < 0) {
        system.rateOverDistance = 0;
        return;
    }
    // A faint trail for a light slide, the full cloud at full intensity.
    const float x = 0.5f * std::clamp(skidIntensity, 0.f, 1.f) + 0.5f;
    // An intensity of 0.4 gives 0.7 of the authored rate, size and lifetime.
    system.rateOverDistance = x * smokeEmission;
    system.startSize = {x * smokeSizeMin, x * smokeSizeMax};
    system.startLifetime = {x * smokeLifetimeMin, x * smokeLifetimeMax};
}

void Wheel::CalcWheelMovement(float frameTime) {
    if (frameTime == 0 || !model)
        return;
    // Only the values taken after the step: the step itself may be running on the worker.
    engine::Transform& modelTransform = model->GetTransform();
    // The model is the unloaded tyre: drawn round about the squeezed tyre's centre it would sink into the road by
    // the squash, so it is drawn that much higher, resting on the road.
    const Vector3 target = worldUp * ((modelCompression + modelDeflection - suspensionTravel) * localScale);
    // The drawn tyre eases after the spring, except upwards: the ground stops the real one at once, and a tyre
    // that lagged behind a landing would be drawn sunk into the floor for several frames.
    Vector3 eased = modelTransform.LocalPosition() + 0.25f * (target - modelTransform.LocalPosition());
    if (Dot(eased - target, worldUp) < 0)
        eased = target;
    modelTransform.SetLocalPosition(eased);
    // An unpowered wheel is drawn rolling at road speed, whatever its simulated spin. The least
    // radius avoids a division by zero.
    rotation_new += (isPowered ? modelSpin : modelRoadVelo / std::max(radius, 0.01f)) * frameTime;
    if (!std::isfinite(rotation_new))
        rotation_new = 0;
    // Kept within one turn, since a float that kept growing would lose the precision for a smooth
    // spin.
    rotation_new = std::fmod(rotation_new, 2 * pi);
    const float steer = modelSteering * DynamicSteeringAngle(maxLowSteeringAngle, maxSteeringAngle, max_SteeringVelo);
    modelTransform.SetLocalRotation(engine::FromEuler(rotation_new * radToDeg, steer, 0));
}

void Describe(engine::TypeBuilder<WheelPos>& type) {
    type.Value("FRONT_LEFT", WheelPos::FRONT_LEFT)
        .Value("FRONT_RIGHT", WheelPos::FRONT_RIGHT)
        .Value("REAR_LEFT", WheelPos::REAR_LEFT)
        .Value("REAR_RIGHT", WheelPos::REAR_RIGHT);
}

void Wheel::Describe(engine::TypeBuilder<Wheel>& type) {
    type.Base<engine::Component>();
    type.Field("wheelPos", &Wheel::wheelPos);
    type.Field("model", &Wheel::model);
    type.Field("mass", &Wheel::mass);
    type.Field("radius", &Wheel::radius);
    type.Field("rimRadius", &Wheel::rimRadius);
    type.Field("width", &Wheel::width);
    type.Field("suspensionTravel", &Wheel::suspensionTravel);
    type.Field("tirePressureEnabled", &Wheel::tirePressureEnabled);
    type.Field("rollingFrictionCoefficient", &Wheel::rollingFrictionCoefficient);
    type.Field("slipVeloThreshold", &Wheel::slipVeloThreshold);
    type.Field("skidSmokeID", &Wheel::skidSmokeID);
    type.Field("m_additionalBrakeIntensity", &Wheel::m_additionalBrakeIntensity);
}

} // namespace holdvane
