/*
 * Simulates a car's engine, clutch, gearbox and differential in fixed steps, and adds an arcade
 * push and brake force on the body. StartUp derives the working values through SetUp, overrides
 * some in ApplyArcadeTuning, then has StepAs register the car with the processor. A step must run
 * InitValues, PerformCalculations and ApplyForces in that order: the first copies body, clock and
 * input values, the second works on the copies, and the last puts the result on the body. Engine
 * speed, differential speed and clutch position carry over between steps, so each step begins from
 * what the previous one left.
 */
#include "vehicle/drivetrain/drivetrain.h"

#include "data/service/data_service_interface.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/scalar.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/util/smart_property.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "presentation/performance/device_performance_settings.h"
#include "vehicle/control/car_controller.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/fuel/fuel_tank.h"
#include "vehicle/gameplay_value_cache.h"
#include "vehicle/processing/car_async_processor.h"
#include "vehicle/setup/setup.h"
#include "vehicle/vehicle.h"
#include "vehicle/wheels/wheel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace holdvane {

using engine::Vector3;

// One curve is shared by all cars; PerformCalculations reads it at the car's speed divided by
// `additionalAccelerationMaxVelo`.
engine::Curve Drivetrain::accelerationDistribution;

namespace {

// The tolerance grows with the values compared. Against 0 only zero or a vanishingly small number
// passes, which is how EngageClutch uses it to guard its divisions.
bool Approximately(float a, float b) {
    return std::fabs(a - b) <
           std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)), 8 * std::numeric_limits<float>::min());
}

float Clamp01(float value) {
    return std::clamp(value, 0.f, 1.f);
}

} // namespace

// Finds the impulse that would bring both sides of the clutch to one speed, then limits it to what
// the clutch can carry. With no other impulses, engine inertia 10, wheel-side inertia 40, ratio 2
// and a speed gap of 10, `w` is 10 and the impulse 50: the engine loses 5 and the drive side gains
// 5 as seen at the clutch. `ratio` must not be 0.
float Clutch::GetDragImpulse(float engineSpeed, float driveSpeed, float engineInertia, float totalRotationalInertia,
                             float ratio, float wheelImpulse, float engineTorqueImpulse, float t) {
    const float w = totalRotationalInertia / (ratio * ratio);
    speedDiff = engineSpeed - driveSpeed;
    impulseLimit = clutch_position * maxTorque * t;
    const float impulse =
        (w * engineTorqueImpulse + engineInertia * w * speedDiff - engineInertia * wheelImpulse / ratio) /
        (engineInertia + w);
    return std::clamp(impulse, -impulseLimit, impulseLimit);
}

// Component pointers are taken here, and the rear wheels serve as powered wheels until
// SetTransmission rebuilds the list. `blockWheels` keeps the drivetrain off the wheels until the
// car is handed to a driver.
void Drivetrain::OnCreate() {
    engineTorqueFromFile = false;
    torqueRPMValues.clear();
    body = GetComponent<engine::Rigidbody>().Get();
    carDynamics = GetComponent<CarDynamics>().Get();
    carController = GetComponent<CarController>().Get();
    axles = GetComponent<Axles>().Get();
    gameplayValues = GetComponent<GameplayValueCache>().Get();
    if (axles)
        poweredWheels = axles->rearAxle.Wheels();
    blockWheels = true;
}

void Drivetrain::OnEnable() {
    // This is an index into `gearRatios`, not a ratio; which gear it means depends on where the 0
    // entry stands.
    gear = 1;
}

void Drivetrain::OnStart() {
    // StartUp raises `startCalled` before its first wait, so a start that is already under way is
    // not begun again.
    if (!startCalled)
        StartRoutine(StartUp());
}

void Drivetrain::OnDestroy() {
    // The car leaves the processor before its pointers are cleared, so that it is no longer
    // registered for stepping when they go.
    if (CarAsyncProcessor* processor = CarAsyncProcessor::Instance())
        processor->RemoveCar(*this);
    carDynamics = nullptr;
    carController = nullptr;
    axles = nullptr;
    gameplayValues = nullptr;
    asyncUpdate = nullptr;
    poweredWheels.clear();
}

engine::Routine Drivetrain::StartUp() {
    startCalled = true;
    co_await engine::NextFrame();
    // The cache may have been added to the car after OnCreate looked for it.
    if (!gameplayValues)
        gameplayValues = GetComponent<GameplayValueCache>().Get();
    // A setup text being applied to the car must land before the values below are derived from it.
    for (engine::Ref<Setup> setup = GetComponent<Setup>(); setup && setup->Enabled() && setup->loadingSetup;
         setup = GetComponent<Setup>())
        co_await engine::Seconds(0.02f);
    SetUp();
    co_await engine::NextFrame();
    // This has to follow SetUp: the clutch torque and idle throttle are derived from the car's own
    // figures, and only then are the rpm limits and shift time replaced.
    ApplyArcadeTuning();
    startedUp = true;
    const engine::Ref<GameManager> match = GameManager::Instance();
    // The scene objects are compared, so the match's vehicle is recognised although it is a
    // different component on the same object.
    const bool player = match && match->Vehicle() && &match->Vehicle()->Object() == &Object();
    if (player && Velmoran::Core::Data)
        rpmNormalizedProperty = Velmoran::Core::Data->GetProperty<float>("tachometer", 0.f);
    // A match car is taken in by its match state, which hands it over once the car is readied and frees the wheels
    // when its driver may drive; any other car drives from here on.
    if (!GetComponent<MultiplayerCarControllerVoxel>()) {
        blockWheels = false;
        driver = player ? CarDriver::LocalPlayer : CarDriver::LocalBot;
    }
    // A driver named through StepAs during the waits above was only remembered; the car is
    // registered for it now.
    if (driver)
        StepAs(*driver);
}

// May be called before the start has finished. The driver is then stored, and StartUp calls again
// once the values exist.
void Drivetrain::StepAs(CarDriver by) {
    driver = by;
    if (!startedUp)
        return;
    if (CarAsyncProcessor* processor = CarAsyncProcessor::Instance())
        processor->RegisterCar(*this, by);
}

void Drivetrain::SetUp() {
    // Found here rather than at creation, so that tanks hung on the car as it is assembled count too.
    fuelTanks = GetComponentsInChildren<FuelTank>(engine::Inactive::Include);
    // This comes first because the lines below read its results: the shift-up rpm falls back on
    // `maxPowerRPM`, and the clutch torque needs `maxNetTorque`.
    CalcValues(1, engineTorqueFromFile);
    if (shiftUpRPM == 0)
        shiftUpRPM = maxPowerRPM;
    bool found = false;
    // Gears are found relative to the 0 entry. With ratios -3, 0, 3, 2 the neutral gear is index
    // 1, first is 2 and first reverse is 0. If there were several zeros, the last would win.
    for (int i = 0; i < static_cast<int>(gearRatios.size()); ++i) {
        if (gearRatios[i] == 0) {
            neutral = i;
            first = i + 1;
            firstReverse = i - 1;
            found = true;
        }
    }
    if (!found)
        engine::LogError("Kestrava: Neutral gear (a gear with value 0) is missing in gearRatios array. Neutral gear "
                         "is mandatory ({})",
                         Object().Name());
    SetTransmission(transmission);
    // Here and for the shift values a 0 means not set, so a figure given by the car is kept.
    if (clutch.maxTorque == 0)
        CalcClutchTorque();
    if (shiftTime == 0)
        shiftTime = 0.5f;
    RPMAtSpeedInLastGear = CalcRPMAtSpeedInLastGear(FuelConsumptionSpeed());
    // Seconds needed for 100 km at the reference speed: at 100 km/h that is 3600. BurnFuel divides
    // by it to turn a figure per 100 km into one per second.
    secondsToCover100Km = 100 / FuelConsumptionSpeed() * 3600;
    CalcIdleThrottle();
    // The clutch is opened before the engine is started, so the engine turns without the load of
    // the wheels.
    clutch.SetClutchPosition(0);
    clutchPosition = 0;
    StartEngine();
}

void Drivetrain::ApplyArcadeTuning() {
    RPMAtSpeedInLastGear = CalcRPMAtSpeedInLastGear(FuelConsumptionSpeed());
    minRPM = 1000;
    shiftDownRPM = 7000;
    shiftTime = 0.01f;
    const float radius = poweredWheels.empty() ? 0.34f : poweredWheels.front()->radius;
    // A radius of 0.34 gives 0.068, which is raised to 0.15; the lower bound holds for all radii
    // up to 0.75. InitValues replaces the result once the first powered wheel reports itself
    // initialized.
    engineInertia = std::clamp(0.2f * radius, 0.15f, 0.5f);
    // The wide gap between the two limits keeps the automatic clutch from flapping: it starts to
    // close at 5100 rpm and opens again only at 2100.
    engageRPM = 5100;
    disengageRPM = 2100;
}

void Drivetrain::SkipWheelsUpdate(bool skip) {
    if (axles)
        for (Wheel* wheel : axles->allWheels)
            wheel->skipWheelUpdate = skip;
}

void Drivetrain::SetAllWheelsActive(bool active) {
    if (axles)
        for (Wheel* wheel : axles->allWheels)
            wheel->SetEnabled(active);
}

void Drivetrain::AddCarControllerToWheels() {
    // The controller is searched for upwards through the parents, whereas OnCreate looks only on
    // the car's own object.
    CarController* found = GetComponentInParent<CarController>().Get();
    if (!axles || !found)
        return;
    for (Wheel* wheel : axles->allWheels)
        if (wheel)
            wheel->carController = found;
}

void Drivetrain::EnableSkidmarks() {
    if (!axles)
        return;
    const bool smoke = DevicePerformanceSettings::activeQualitySettings.SkidmarkSmoke;
    for (Wheel* wheel : axles->allWheels) {
        wheel->useSkidmarks = true;
        if (smoke)
            wheel->EnableSkidSmoke();
    }
}

void Drivetrain::StartEngine() {
    // The engine starts at one and a half times the minimum rpm, but at most at 90% of
    // `engageRPM`, so starting it does not by itself make the clutch engage.
    engineAngularVelo = std::clamp(1.5f * minRPM * RPM2angularVelo, 0.f, 0.9f * engageRPM / angularVelo2RPM);
}

void Drivetrain::DisengageClutch() {
    clutch.SetClutchPosition(0);
    // `clutchPosition` mirrors the clutch's own position, so both are written together here and in
    // EngageClutch.
    clutchPosition = 0;
}

void Drivetrain::DrivetrainUpdate() {
    // When the asynchronous update reports that it performs the step, the direct calculation below
    // is left out.
    if (asyncUpdate && asyncUpdate->PerformAsync())
        return;
    InitValues();
    PerformCalculations();
    ApplyForces();
}

// Gathers what the calculation needs, so that PerformCalculations can use stored copies of the
// body's state and the clock. The cached gameplay values are preferred; without them the transform
// and body are read directly, and gravity keeps its last value.
void Drivetrain::InitValues() {
    if (gameplayValues) {
        transformForward = gameplayValues->FixedForward;
        bodyVelocity = gameplayValues->Velocity;
        currentGravity = gameplayValues->Gravity;
    } else {
        transformForward = GetTransform().Forward();
        if (body)
            bodyVelocity = body->Velocity();
    }
    fixedDelta = engine::Time::FixedDelta();
    deltaTime = engine::Time::Delta();
    time = engine::Time::Now();
    timeScale = engine::Time::Scale();
    if (body) {
        mass = body->Mass();
        centerOfMassWorld = body->WorldCenterOfMass();
    }
    // The wheel's `initialized` flag is used up here, so the inertias are derived once per wheel
    // initialization. A radius of 0.34 and a mass of 20 give 0.17 and 13.6, which the bounds raise
    // to a friction factor of 0.4 and an inertia of 20.
    if (!poweredWheels.empty() && poweredWheels.front()->initialized) {
        Wheel& wheel = *poweredWheels.front();
        engineInertia = 0.1f;
        engineFrictionFactor = std::clamp(0.5f * wheel.radius, 0.4f, 0.8f);
        drivetrainInertia = std::clamp(2 * wheel.radius * wheel.mass, 20.f, 60.f);
        wheel.initialized = false;
    }
    platformVelocity = carDynamics ? carDynamics->GetRigidPlatformVelocity() : Vector3(0);
    // Speed is taken relative to the platform under the car, so standing on a moving one counts as
    // standing still. `velo` has no sign; reversing at 10 m/s also reads 10.
    const Vector3 relative = bodyVelocity - platformVelocity;
    velo = std::fabs(engine::Dot(relative, transformForward));
    if (carController)
        carController->CopyInputs(*this);
}

// Advances the drivetrain by one step. The `rpm` read in the first half is the one the previous
// step computed; it is renewed only after the engine torque is known, and the clutch impulse then
// changes the engine speed for the next step.
void Drivetrain::PerformCalculations() {
    if (shifter)
        automatic = false;
    // The gear is pulled back into range before it is used as an index. With no ratios at all the
    // ratio becomes 0, which the code below treats as neutral.
    if (gear < 0 || gear >= static_cast<int>(gearRatios.size()))
        gear = std::clamp(gear, 0, std::max(0, static_cast<int>(gearRatios.size()) - 1));
    ratio = gearRatios.empty() ? 0 : gearRatios[gear] * finalDriveRatio;
    if (axles)
        axles->CalculateSurfaceNormal();

    // The idle throttle fades as the engine climbs: full at or below `minRPM`, half at 250 rpm
    // above it. With a `maxRPM` of 8000 it is cut to 0 beyond 400 rpm above, where a fifth is
    // still left.
    idlethrottle =
        rpm <= minRPM + 0.05f * maxRPM ? (minRPM + 500 - std::max(rpm, minRPM)) * 0.002f * idlethrottleMinRPMDown : 0.f;

    // The turbo closes part of its gap to the target each step: with 0.02 s at normal time scale
    // that is 8%. Clamping the fraction to 1 prevents a long step from overshooting.
    turbo_rpm += (2 * rpm * throttle - turbo_rpm) * Clamp01(4 * deltaTime * timeScale);
    turbo_rpm = std::min(turbo_rpm, turbo_maxrpm);
    turbo_pressure = turbo_rpm / turbo_maxrpm;

    const CarInputs inputs = carController ? carController->StepInputs() : CarInputs{};
    // Cleared every step, so that a car in the air or at rest does not keep the last push.
    Force1 = Vector3(0);
    carControllerThrottleInput = inputs.throttleInput;
    carControllerBrakeInput = inputs.brakeInput;
    carControllerReverse = inputs.reverse;
    // `wheelTireVelo` is still the previous step's mean, as it is summed again further down. At
    // least two wheels must touch the ground.
    if (axles && axles->wheelsOnGroundCount > 1 && std::fabs(wheelTireVelo) > 0.1f) {
        l = velo / additionalAccelerationMaxVelo;
        const float k = accelerationDistribution.Evaluate(l);
        additionalForceN = k;
        float acc = 0, brk = 0;
        if (std::fabs(wheelTireVelo) > 1) {
            acc = inputs.throttleInput * k * additionalAccelerationForce * (inputs.reverse ? -1.f : 1.f);
            // Braking grows as the push fades: a curve value of 1 gives three times the braking
            // force, a value of 0 gives four times.
            brk = inputs.brakeInput * (4 - k) * additionalBrakingForce;
        }
        const Vector3 accVector = transformForward * acc;
        const float speed = engine::Length(bodyVelocity);
        // The brake acts against the actual direction of travel, not the car's nose, so it slows a
        // sideways slide as well. The speed test avoids dividing by zero at rest.
        const Vector3 brakeVector = speed > 0.00001f ? bodyVelocity / speed * brk : Vector3(0);
        // Full steering halves the force and a drift halves it again, which leaves a quarter when
        // both apply.
        Force1 =
            (accVector - brakeVector) * (1 - 0.5f * std::fabs(inputs.steerInput)) * (inputs.isInDrift ? 0.5f : 1.f);
    }

    // Once begun, engaging goes on even if the rpm falls back below `engageRPM`; that is what
    // `engaging` remembers.
    if ((rpm >= engageRPM || engaging) && autoClutch && inputs.clutchInput == 0 && clutch.clutch_position != 1 &&
        ratio != 0)
        EngageClutch();
    if (rpm <= disengageRPM && !engaging && autoClutch)
        DisengageClutch();
    // Index 1 is left directly, without the timed shift. Where index 1 is neutral, this takes a
    // revving car into its first forward gear.
    if (gear == 1 && rpm >= shiftUpRPM && gearRatios.size() > 2)
        gear = 2;
    if (changingGear)
        DoGearShifting();
    else
        lastShiftTime = 0;
    if (automatic) {
        autoClutch = true;
        AutomaticGearbox();
    }

    float averageSpeed = 0;
    if (!blockWheels) {
        wheelImpulse = rotationalInertia = wheelTireVelo = 0;
        for (const Wheel* wheel : poweredWheels) {
            wheelImpulse += wheel->wheelImpulse;
            rotationalInertia += wheel->rotationalInertia;
            wheelTireVelo += wheel->wheelTireVelo;
            averageSpeed += wheel->angularVelocity;
        }
        // `drivetrainFraction` is one over the number of powered wheels, which turns the sum into
        // a mean.
        averageSpeed *= drivetrainFraction;
    }
    wheelTireVelo *= drivetrainFraction;
    // With the engine practically at rest and no starter torque left from the previous step,
    // nothing is passed through the drivetrain.
    if (rpm < 20 && startTorque == 0)
        differentialSpeed = wheelImpulse = 0;
    clutchSpeed = differentialSpeed * ratio;
    BurnFuel();

    // `startThrottle` is the value Starter set in the previous step. It must be used before the
    // next line but one clears it and Starter sets it anew.
    torque = (fuel ? 1.f : 0.f) * CalcEngineTorque(powerMultiplier, rpm) * (throttle + startThrottle);
    const float friction = CalcEngineFrictionTorque(powerMultiplier, rpm);
    startTorque = startThrottle = 0;
    // Below 20 rpm neither combustion nor friction counts; only the starter torque can turn the
    // engine.
    netTorque = rpm < 20 ? 0 : torque - friction;
    bool switchedOff = false;
    Starter(switchedOff);
    netTorqueImpulse = (netTorque + startTorque) * fixedDelta;

    const float maxAngular = maxRPM * RPM2angularVelo;
    const float minAngular = minRPM * RPM2angularVelo;
    // Without a limiter time the speed is simply held at the maximum. Otherwise the trigger is
    // set, and the end of this method either times it or, with the limiter off, clears it.
    if (engineAngularVelo >= maxAngular) {
        if (revLimiterTime == 0 && revLimiter)
            engineAngularVelo = maxAngular;
        else
            revLimiterTriggered = true;
    } else if (engineAngularVelo <= minAngular && !canStall) {
        engineAngularVelo = minAngular;
    } else if (engineAngularVelo < 0) {
        engineAngularVelo = 0;
    }
    // This stands after the limits because the floor for engines that cannot stall would otherwise
    // keep a switched-off engine at its minimum speed.
    if (switchedOff)
        engineAngularVelo = 0;
    rpm = engineAngularVelo * angularVelo2RPM;
    tachometer = maxRPM > 0 ? rpm / maxRPM : 0;

    const float engineI = engineInertia * powerMultiplier * externalMultiplier;
    const float driveI = drivetrainInertia * powerMultiplier * externalMultiplier;
    const float wheelI = rotationalInertia;
    if (ratio == 0 || clutch.clutch_position == 0) {
        clutchDragImpulse = 0;
        // With no connection the differential follows the wheels, so that a clutch closing later
        // starts from their real speed and not from an outdated one.
        differentialSpeed = averageSpeed;
        if (autoClutch)
            DisengageClutch();
    } else {
        // The same balance as in Clutch::GetDragImpulse, with the wheel-side inertia seen through
        // the gear ratio. The branch above has already ruled out a ratio of 0.
        const float w = (driveI + wheelI) / (ratio * ratio);
        clutch.speedDiff = engineAngularVelo - clutchSpeed;
        const float limit =
            clutch.clutch_position * clutch.maxTorque * (carDynamics ? carDynamics->invFixedTimeStepScalar : 1.f);
        clutch.impulseLimit = limit;
        clutchDragImpulse = std::clamp(
            (w * netTorqueImpulse + engineI * w * clutch.speedDiff - engineI * wheelImpulse / ratio) / (engineI + w),
            -limit, limit);
    }
    // The clutch takes from the engine the impulse that the differential receives below,
    // multiplied by the ratio.
    engineAngularVelo += (netTorqueImpulse - clutchDragImpulse) / engineI;
    if (engineAngularVelo * angularVelo2RPM > 20000)
        engineAngularVelo = 20000 / angularVelo2RPM;
    // Engine speed is carried into the next step, so a value that is not finite would spoil all
    // later ones; it restarts from the minimum speed instead.
    if (!std::isfinite(engineAngularVelo))
        engineAngularVelo = minAngular;
    differentialSpeed += (ratio * clutchDragImpulse + wheelImpulse) / (driveI + wheelI);
    if (!std::isfinite(differentialSpeed))
        differentialSpeed = 0;
    slipRatio = idealSlipRatio = 0;

    if (!blockWheels && axles) {
        for (Wheel* wheel : axles->allWheels) {
            if (wheel->isPowered) {
                // The wheel speed that matches `maxRPM` in this gear: 8000 rpm at a total ratio of
                // 10 allows 800 rpm at the wheel. Neutral sets no limit.
                const float limit =
                    ratio != 0 ? maxRPM / (std::fabs(ratio) * angularVelo2RPM) : std::numeric_limits<float>::max();
                if (revLimiter)
                    wheel->angularVelocity = std::min(wheel->angularVelocity, limit);
                wheel->lockingTorqueImpulse = deltaTime * lockingStiffness * (averageSpeed - wheel->angularVelocity);
                lockingTorqueImpulse = wheel->lockingTorqueImpulse;
                // Each powered wheel is shifted by the same amount, which keeps the differences
                // between them. Wheels at 10 and 14 with a mean of 12 and a differential speed of
                // 13 become 11 and 15.
                wheel->angularVelocity += differentialSpeed - averageSpeed;
                wheel->maxAngularVelocity = limit;
                // The wheel's share of the driveline inertia as felt through the gear; it vanishes
                // in neutral and with an open clutch.
                wheel->drivetrainInertia = ratio * ratio * driveI * drivetrainFraction * clutch.clutch_position;
                slipRatio += drivetrainFraction * wheel->slipRatio;
                idealSlipRatio += drivetrainFraction * wheel->idealSlipRatio;
            } else {
                wheel->additionalForceNm = additionalForceN;
            }
        }
        Wheel* rearLeft = axles->rearAxle.left;
        Wheel* rearRight = axles->rearAxle.right;
        // When driving nearly straight above 10 m/s outside a drift, a large difference between
        // the rear wheels is removed by copying the right wheel to the left, so it cannot turn the
        // car.
        if (!inputs.isInDrift && std::fabs(inputs.steering) < 0.02f && velo > 10 && rearLeft && rearRight &&
            std::fabs(rearLeft->wheelImpulse - rearRight->wheelImpulse) > 50) {
            rearLeft->wheelImpulse = rearRight->wheelImpulse;
            rearLeft->angularVelocity = rearRight->angularVelocity;
        }
    }

    if (revLimiter) {
        revLimiterReleased = false;
        if (revLimiterTriggered) {
            timer += deltaTime;
            if (timer >= revLimiterTime) {
                timer = 0;
                revLimiterTriggered = false;
                // The release flag lasts a single step, since it is cleared at the top of this
                // block each time.
                revLimiterReleased = true;
            }
        }
    } else {
        revLimiterTriggered = revLimiterReleased = false;
    }
}

// Cranks a slow engine in bursts: torque for about 0.1 s, then a pause of 0.2 s, until `minRPM` is
// reached. `startTorque` works in the same step, `startThrottle` in the next. `switchedOff`
// reports that the ignition is off, and the caller then stops the engine.
void Drivetrain::Starter(bool& switchedOff) {
    if (rpm < minRPM) {
        // The slower the engine, the more throttle: with a minimum of 1000 rpm, 250 rpm gives
        // 0.75.
        startThrottle = 1 - rpm / minRPM;
        if (startEngine && time > nextStartImpulse) {
            if (duration == 0)
                duration = time + 0.1f;
            if (time > duration)
                nextStartImpulse = time + 0.2f;
            startThrottle = 1;
            startTorque = fuel ? idleNetTorque : 0;
        } else if (startEngine) {
            duration = 0;
        } else {
            duration = 0;
            switchedOff = true;
        }
    } else {
        duration = 0;
        switchedOff = !startEngine;
    }
}

void Drivetrain::AutomaticGearbox() {
    bool blocked = false;
    if (!CanShiftAgain) {
        // The share of the lockout after a shift that has passed: 0.004 s into a shift time of
        // 0.01 s gives 0.4 and still blocks. It is updated even while a gear change is running.
        const float p = (time - ShiftDelay) / shiftTime;
        if (p < 0) {
            TimeToShiftAgain = 0;
            blocked = true;
        } else if (p < 1) {
            TimeToShiftAgain = p;
            blocked = true;
        } else {
            TimeToShiftAgain = 1;
            CanShiftAgain = true;
        }
    }
    if (changingGear)
        return;
    const int count = static_cast<int>(gearRatios.size());
    // Slip is measured against its ideal. Above 1 the wheels spin past their best grip, and
    // shifting up is held back because the rpm then says little about the car's speed.
    const float slip = idealSlipRatio != 0 ? std::fabs(slipRatio / idealSlipRatio) : 0.f;
    if (rpm >= shiftUpRPM) {
        if (gear >= 0 && gear < count - 1 && slip <= 1 && clutch.clutch_position != 0 && clutch.speedDiff < 100 &&
            !engaging) {
            // Higher gears lie away from neutral on both sides, so the index rises for positive
            // ratios and falls for negative ones. Shift refuses an index outside the list.
            if (!blocked && OnGround())
                Shift(gearRatios[gear] > 0 ? gear + 1 : gear - 1);
            CanShiftAgain = false;
            ShiftDelay = time;
        }
    } else if (rpm <= shiftDownRPM && gear != first && gear != firstReverse && gear != neutral && gear >= 1 &&
               gear < count && clutch.clutch_position != 0 && std::fabs(clutch.speedDiff) < 100 && !engaging &&
               !blocked && OnGround()) {
        // Below 5 m/s the box goes straight to first; otherwise it drops one gear. With ratios -3,
        // 0, 3, 2, 1.4 it goes from index 4 to 3, or to 2 when slow.
        if (velo < 5)
            Shift(first);
        else
            Shift(gearRatios[gear] > 0 ? gear - 1 : gear + 1);
        CanShiftAgain = false;
        ShiftDelay = time;
    }
}

void Drivetrain::ApplyForces() {
    // A force shorter than 0.00001 is not applied. Acting at the centre of mass, the push moves
    // the car without turning it.
    if (body && engine::SquaredLength(Force1) >= 1e-10f)
        body->AddForceAtPosition(Force1, carDynamics ? carDynamics->CenterOfMassWorld() : centerOfMassWorld);
    if (rpmNormalizedProperty)
        rpmNormalizedProperty->SetValue(tachometer);
}

// Moves the clutch one step towards closed. `clutchEngageSpeed` is a time for the full travel: at
// 0.1 s, a step of 0.02 s adds 0.2, so five steps close it.
void Drivetrain::EngageClutch() {
    engaging = true;
    float direction = 1;
    if (rpm < 0.5f * maxPowerRPM) {
        if (!Approximately(netTorqueImpulse, 0)) {
            // At low rpm the travel time follows the part of the engine's impulse the clutch
            // already takes, between nine fixed steps and one second. If the clutch takes more
            // than the engine gives, the direction turns and it opens a little.
            clutchEngageSpeed = std::clamp(clutchDragImpulse / netTorqueImpulse, 9 * fixedDelta, 1.f);
            direction = clutchDragImpulse < netTorqueImpulse || netTorque < 1 ? 1.f : -1.f;
        }
    } else {
        clutchEngageSpeed = 0.1f;
    }
    if (!Approximately(clutchEngageSpeed, 0)) {
        const float position = Clamp01(clutch.clutch_position + direction * deltaTime / clutchEngageSpeed);
        clutch.SetClutchPosition(position);
        clutchPosition = position;
    }
    // The position is clamped, so it reaches exactly 1. A closed clutch also ends a gear change
    // still in progress.
    if (clutch.clutch_position == 1) {
        engaging = false;
        changingGear = false;
    }
}

// Only records the request; DoGearShifting carries it out in later steps. Requests are dropped for
// an index out of range, during another change, or with a manual clutch that is not fully open.
void Drivetrain::Shift(int gearIndex) {
    if (gearIndex < 0 || gearIndex >= static_cast<int>(gearRatios.size()) || changingGear)
        return;
    if (!autoClutch && clutch.clutch_position != 0)
        return;
    soundPlayed = false;
    // While time is stopped no change begins, as its timed phases could not advance.
    changingGear = timeScale != 0;
    nextGear = gearIndex;
    // Going into neutral, leaving it for first or reverse, and using the shifter skip the timed
    // phases.
    shiftImmediately =
        gearIndex == neutral || (gear == neutral && (gearIndex == first || gearIndex == firstReverse)) || shifter;
}

void Drivetrain::DoGearShifting() {
    if (shiftImmediately) {
        gear = nextGear;
        shiftTriggered = nextGear != neutral;
        changingGear = false;
        return;
    }
    // The automatic waits until the throttle is down near idle before it goes on with the change.
    if (automatic && throttle > 1.2f * idlethrottle)
        return;
    if (lastShiftTime == 0)
        lastShiftTime = time;
    // The change spans five shift times. With 0.5 s that is 2.5 s: neutral from about 0.83 s, the
    // new gear from 1.65 s, and the clutch held open to the end.
    const float s = (time - lastShiftTime) / (5 * shiftTime);
    if (s < 1)
        DisengageClutch();
    if (s >= 0.33f)
        gear = neutral;
    if (s >= 0.66f) {
        gear = nextGear;
        // This block runs on each later step of the change, so the flag lets the shift be
        // announced only once.
        if (!soundPlayed) {
            shiftTriggered = true;
            soundPlayed = true;
        }
    }
    const float clutchInput = carController ? carController->StepInputs().clutchInput : 0.f;
    // If the engine is fast enough to engage and the pedal is up, the change is left open here and
    // EngageClutch ends it when the clutch has closed.
    if (s >= 1 && (rpm < engageRPM || clutchInput > 0))
        changingGear = false;
}

// Every wheel is first stripped of its drive, then the chosen axles are powered and their wheels
// listed again. Without that reset, wheels of an earlier layout would stay driven. Without axles
// only the kind is stored.
void Drivetrain::SetTransmission(Transmissions kind) {
    transmission = kind;
    if (!axles)
        return;
    for (Wheel* wheel : axles->allWheels) {
        wheel->isPowered = false;
        wheel->lockingTorqueImpulse = 0;
        wheel->drivetrainInertia = 0;
    }
    poweredWheels.clear();
    auto power = [&](Axle& axle, bool on) {
        axle.powered = on;
        if (on)
            for (Wheel* wheel : axle.Wheels()) {
                wheel->isPowered = true;
                poweredWheels.push_back(wheel);
            }
    };
    switch (kind) {
    case Transmissions::RWD:
        power(axles->frontAxle, false);
        power(axles->rearAxle, true);
        for (Axle& axle : axles->otherAxles)
            axle.powered = false;
        break;
    case Transmissions::FWD:
        power(axles->frontAxle, true);
        power(axles->rearAxle, false);
        for (Axle& axle : axles->otherAxles)
            axle.powered = false;
        break;
    case Transmissions::AWD:
        power(axles->frontAxle, true);
        power(axles->rearAxle, true);
        for (Axle& axle : axles->otherAxles)
            power(axle, true);
        break;
    // This layout keeps each axle's own `powered` flag and only rebuilds the wheels from it.
    case Transmissions::XWD:
        power(axles->frontAxle, axles->frontAxle.powered);
        power(axles->rearAxle, axles->rearAxle.powered);
        for (Axle& axle : axles->otherAxles)
            power(axle, axle.powered);
        break;
    }
    // Four powered wheels give 0.25 each; with none the share is 0, which avoids a division by
    // zero.
    drivetrainFraction = poweredWheels.empty() ? 0.f : 1.f / static_cast<float>(poweredWheels.size());
}

bool Drivetrain::OnGround() const {
    // One powered wheel touching the ground is enough. With no powered wheels the answer is false,
    // and the automatic gearbox does not shift.
    return std::any_of(poweredWheels.begin(), poweredWheels.end(), [](const Wheel* w) { return w->onGroundDown; });
}

float Drivetrain::CalcEngineTorque(float factor, float engineRpm) const {
    return engineTorqueFromFile ? CalcEngineTorqueExt(factor, engineRpm) : CalcEngineTorqueInt(factor, engineRpm);
}

// Returns the first point strictly to the right of the rpm, or the list size if there is none. The
// points must be in ascending rpm order.
int Drivetrain::FindRightPoint(float engineRpm) const {
    for (int i = 0; i < static_cast<int>(torqueRPMValues.size()); ++i)
        if (torqueRPMValues[i].x > engineRpm)
            return i;
    return static_cast<int>(torqueRPMValues.size());
}

// Interpolates linearly between two table points: with 100 at 2000 rpm and 200 at 4000, 3000 rpm
// gives 150. Below the first point, and at or above the last, the torque is 0.
float Drivetrain::CalcEngineTorqueExt(float factor, float engineRpm) const {
    const int a = FindRightPoint(engineRpm);
    if (torqueRPMValues.empty() || a == 0 || a == static_cast<int>(torqueRPMValues.size()))
        return 0;
    const engine::Vector2 low = torqueRPMValues[a - 1];
    const engine::Vector2 high = torqueRPMValues[a];
    return ((engineRpm - high.x) / (low.x - high.x) * low.y - (engineRpm - low.x) / (low.x - high.x) * high.y) * factor;
}

float Drivetrain::CalcEngineTorqueInt(float factor, float engineRpm) const {
    float t;
    if (engineRpm < maxTorqueRPM) {
        // Below the peak the torque follows a parabola from 0 at standstill to `maxTorque`: at
        // half the peak rpm it is 75%.
        const float x = engineRpm / maxTorqueRPM - 1;
        t = maxTorque * (1 - x * x);
    } else {
        const float angular = maxPowerAngVel > 0 ? maxPowerAngVel : maxPowerRPM * RPM2angularVelo;
        // This equals minus the square of the gap between the two peak speeds. At `maxPowerRPM`
        // the quotient is therefore -1 and the torque is exactly the one that yields `maxPower`.
        // If both speeds are equal it is 0, and the torque stays flat.
        const float denominator =
            2 * maxTorqueRPM * maxPowerRPM - maxPowerRPM * maxPowerRPM - maxTorqueRPM * maxTorqueRPM;
        const float d = engineRpm - maxTorqueRPM;
        t = denominator != 0 ? maxTorque + d * d * (maxTorque - 1000 * maxPower * CV2KW / angular) / denominator
                             : maxTorque;
        if (t <= 0)
            t = 0;
    }
    if (t < 0 || engineRpm < 0)
        return 0;
    return t * factor;
}

float Drivetrain::CalcEngineFrictionTorque(float factor, float engineRpm) const {
    // The base share falls from 1 at standstill to 0.1 at `minRPM` and stays there, so the two
    // parts join without a jump. At `maxRPM` the whole factor is 1 again.
    const float a = engineRpm < minRPM ? 1 - 0.9f * engineRpm / minRPM : 0.1f;
    return factor * maxPowerEngineTorque * engineFrictionFactor * (a + (1 - a) * engineRpm / maxRPM);
}

float Drivetrain::CalcEnginePower(float engineRpm, bool total, float factor) const {
    float t = CalcEngineTorque(factor, engineRpm);
    if (total)
        t -= CalcEngineFrictionTorque(factor, engineRpm);
    // Torque times angular speed is power in watts; the 0.001 makes kilowatts before the change to
    // CV. With `total` set the engine's own friction is taken off first.
    return KW2CV * (t * engineRpm * RPM2angularVelo * 0.001f);
}

// The order matters: the built-in curve uses `maxPowerAngVel`, and the friction in both scans
// below uses `maxPowerEngineTorque`.
void Drivetrain::CalcValues(float externalFactor, bool setMaxPower) {
    maxPowerAngVel = maxPowerRPM * RPM2angularVelo;
    maxPowerKW = maxPower * CV2KW * externalFactor;
    P1 = maxPowerKW / maxPowerAngVel;
    P2 = maxPowerKW / (maxPowerAngVel * maxPowerAngVel);
    P3 = -maxPowerKW / (maxPowerAngVel * maxPowerAngVel * maxPowerAngVel);
    maxPowerEngineTorque = CalcEngineTorque(1, maxPowerRPM);
    CalcengineMaxTorque(1, setMaxPower);
    CalcEngineMaxPower(1, setMaxPower);
    originalMaxPower = maxPower;
}

// Walks the range in steps of 1 rpm and keeps the value after the last rise, which is the peak for
// a curve with a single hump. The gross peak is stored only on request; SetUp asks for it when the
// torque comes from the table, because the built-in curve takes `maxTorque` as input.
void Drivetrain::CalcengineMaxTorque(float multiplier, bool setMaxTorque) {
    for (float r = minRPM; r < maxRPM; r += 1) {
        const float net0 = CalcEngineTorque(multiplier, r) - CalcEngineFrictionTorque(multiplier, r);
        const float net1 = CalcEngineTorque(multiplier, r + 1) - CalcEngineFrictionTorque(multiplier, r + 1);
        if (net1 > net0)
            maxNetTorque = net1;
        if (setMaxTorque) {
            const float gross1 = CalcEngineTorque(multiplier, r + 1);
            if (gross1 > CalcEngineTorque(multiplier, r)) {
                maxTorque = gross1;
                maxTorqueRPM = r + 1;
            }
        }
    }
}

void Drivetrain::CalcEngineMaxPower(float multiplier, bool setMaxPower) {
    float maxNetPower = 0;
    for (float r = minRPM; r < maxRPM; r += 1) {
        const float net1 = CalcEnginePower(r + 1, true, multiplier);
        if (net1 > CalcEnginePower(r, true, multiplier))
            maxNetPower = net1;
        if (setMaxPower) {
            const float gross1 = CalcEnginePower(r + 1, false, multiplier);
            if (gross1 > CalcEnginePower(r, false, multiplier)) {
                maxPower = gross1;
                maxPowerRPM = r + 1;
            }
        }
    }
    (void)maxNetPower;
}

void Drivetrain::CalcIdleThrottle() {
    // The friction formula of CalcEngineFrictionTorque, written out for `minRPM`.
    const float f = powerMultiplier * maxPowerEngineTorque * engineFrictionFactor * (0.9f * minRPM / maxRPM + 0.1f);
    const float t = CalcEngineTorque(powerMultiplier, minRPM);
    idleNetTorque = t - f;
    float idle = 0;
    // Raises the throttle in small steps until the torque covers the friction: 200 against 30
    // stops at about 0.15. An engine too weak for it ends at 1.
    if (f > 0)
        while (t * idle < f && idle < 1)
            idle += 0.0001f;
    idlethrottle = idlethrottleMinRPMDown = std::min(idle, 1.f);
}

void Drivetrain::CalcClutchTorque() {
    // The clutch carries 1.6 times the best net torque, rounded: 300 gives 480. CalcValues must
    // have run before.
    const float c = std::nearbyint(1.6f * maxNetTorque);
    clutchMaxTorque = clutch.maxTorque = c * powerMultiplier;
}

// Works out the momentary consumption and whether any tank still holds fuel; it takes nothing out
// of the tanks itself. A car without tanks always has fuel.
void Drivetrain::BurnFuel() {
    fuel = true;
    if (fuelTanks.empty())
        return;
    // The figure at constant speed is scaled by the square of the speed (never below 50 km/h) and by how hard the
    // engine works against the top gear's rpm at that speed.
    if (RPMAtSpeedInLastGear != 0) {
        // Converts m/s to km/h and compares it with the reference speed. At twice that speed the
        // factor is 2, and the consumption below grows fourfold.
        const float speed = std::max(3.6f * velo, 50.f) / FuelConsumptionSpeed();
        istantConsumption = speed * speed * rpm * throttle * FuelConsumptionAtCostantSpeed() /
                            (RPMAtSpeedInLastGear * secondsToCover100Km);
    }
    fuel = std::any_of(fuelTanks.begin(), fuelTanks.end(),
                       [](const engine::Ref<FuelTank>& tank) { return tank && tank->CurrentFuel() != 0; });
}

float Drivetrain::CalcRPMAtSpeedInLastGear(float speedKmh) const {
    if (speedKmh <= 0 || !axles || !axles->frontAxle.left || gearRatios.empty())
        return 0;
    const float r = axles->frontAxle.left->radius;
    // With a radius of 0.34, a total ratio of 4 and 100 km/h this gives about 3121 rpm. The 0
    // returned above when a value is missing makes BurnFuel skip its consumption figure.
    return speedKmh / (r * 2 * 0.1885f / (std::fabs(gearRatios.back()) * finalDriveRatio));
}

void Describe(engine::TypeBuilder<Drivetrain::Transmissions>& type) {
    using T = Drivetrain::Transmissions;
    type.Value("RWD", T::RWD).Value("FWD", T::FWD).Value("AWD", T::AWD).Value("XWD", T::XWD);
}

// Registers the settings that describe the car; running state such as the rpm and current gear is
// not among them.
void Drivetrain::Describe(engine::TypeBuilder<Drivetrain>& type) {
    type.Base<engine::Component>();
    type.Field("engineTorqueFromFile", &Drivetrain::engineTorqueFromFile);
    type.Field("torqueRPMValues", &Drivetrain::torqueRPMValues);
    type.Field("maxPower", &Drivetrain::maxPower);
    type.Field("maxPowerRPM", &Drivetrain::maxPowerRPM);
    type.Field("maxTorque", &Drivetrain::maxTorque);
    type.Field("maxTorqueRPM", &Drivetrain::maxTorqueRPM);
    type.Field("minRPM", &Drivetrain::minRPM);
    type.Field("maxRPM", &Drivetrain::maxRPM);
    type.Field("canStall", &Drivetrain::canStall);
    type.Field("revLimiter", &Drivetrain::revLimiter);
    type.Field("revLimiterTime", &Drivetrain::revLimiterTime);
    type.Field("engineInertia", &Drivetrain::engineInertia);
    type.Field("drivetrainInertia", &Drivetrain::drivetrainInertia);
    type.Field("engineFrictionFactor", &Drivetrain::engineFrictionFactor);
    type.Field("engineOrientation", &Drivetrain::engineOrientation);
    type.Field("differentialLockCoefficient", &Drivetrain::differentialLockCoefficient);
    type.Field("transmission", &Drivetrain::transmission);
    type.Field("gearRatios", &Drivetrain::gearRatios);
    type.Field("finalDriveRatio", &Drivetrain::finalDriveRatio);
    type.Field("shifter", &Drivetrain::shifter);
    type.Field("automatic", &Drivetrain::automatic);
    type.Field("autoReverse", &Drivetrain::autoReverse);
    type.Field("shiftDownRPM", &Drivetrain::shiftDownRPM);
    type.Field("shiftUpRPM", &Drivetrain::shiftUpRPM);
    type.Field("shiftTime", &Drivetrain::shiftTime);
    type.Field("autoClutch", &Drivetrain::autoClutch);
    type.Field("engageRPM", &Drivetrain::engageRPM);
    type.Field("disengageRPM", &Drivetrain::disengageRPM);
    type.Field("additionalAccelerationForce", &Drivetrain::additionalAccelerationForce);
    type.Field("additionalBrakingForce", &Drivetrain::additionalBrakingForce);
    type.Field("additionalAccelerationMaxVelo", &Drivetrain::additionalAccelerationMaxVelo);
}

} // namespace holdvane
