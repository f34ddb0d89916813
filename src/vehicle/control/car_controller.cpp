/*
 * Turns a driver's raw inputs into steering, throttle and brake values for the car, in three
 * stages that share this object's fields. The frame reads the inputs, blanks them under an EMP and
 * notes gear requests. The step smooths them, applies the driving aids and pushes a stuck car
 * free. CopyInputs then hands the results to the drivetrain and wheels and refreshes `feedback`,
 * the only view of the drivetrain's state that the frame and the step work from, so their
 * decisions rest on values from the last copy.
 */
#include "vehicle/control/car_controller.h"

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "ui/input/player_input.h"
#include "vehicle/drivetrain/drivetrain.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/gameplay_value_cache.h"
#include "vehicle/wheels/wheel.h"
#include "voxel/navigation/voxel_map_nav_mesh_source.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

using engine::Vector3;

namespace {

// Lands exactly on the target once it is within reach, so the value never swings past it: from
// 0.95 towards 1 with a reach of 0.2 gives 1, not 1.15.
float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta)
        return target;
    return current + std::copysign(maxDelta, target - current);
}

// A car at rest has no direction of travel. Zero keeps the division out of trouble and makes the
// dot product in AutomaticReverse 0, which counts as neither forwards nor backwards.
Vector3 UnitOrZero(const Vector3& v) {
    const float length = engine::Length(v);
    return length > 0.00001f ? v / length : Vector3(0);
}

} // namespace

void CarController::OnCreate() {
    if (const auto source = GetComponentInChildren<VoxelMapNavMeshSource>())
        engine::Destroy(engine::Ref<engine::Component>(*source));
    if (const auto updater = GetComponentInChildren<NavMeshBuildSourcePositionUpdater>())
        engine::Destroy(engine::Ref<engine::Component>(*updater));
}

void CarController::OnStart() {
    drivetrain = GetComponent<Drivetrain>().Get();
    dynamics = GetComponent<CarDynamics>().Get();
    values = GetComponent<GameplayValueCache>().Get();
    match = GetComponent<MultiplayerCarControllerVoxel>();
}

void CarController::OnFrame() {
    // Starting from the present gear means that a GetInput which leaves the gear alone asks for no
    // shift.
    targetGear = feedback.gear;
    GetInput();
    // This must follow GetInput, which would overwrite the zeros, and precede AutomaticReverse, so
    // that a held car does not change direction.
    HoldInputsUnderEmp();
    if (!drivetrain)
        return;
    if (!feedback.changingGear && targetGear != feedback.gear)
        requestedShift = targetGear;
    AutomaticReverse();
}

void CarController::HoldInputsUnderEmp() {
    if (!match || !match->empApplied)
        return;
    // The first frame past the release time clears the flag and leaves the inputs just read in
    // place, so control returns in that same frame.
    if (engine::Time::Now() > match->empReleaseTime) {
        match->empApplied = false;
        return;
    }
    steerInput = throttleInput = brakeInput = handbrakeInput = 0;
}

// Chooses between forwards and reverse from the pedals, then swaps the pedals while reversing. A
// full brake at rest sets `reverse`, asks for the reverse gear and leaves as throttle 1, brake 0.
// The swap changes the raw inputs in place, so it relies on GetInput writing them afresh each
// frame; left-over values would be swapped back on the next.
void CarController::AutomaticReverse() {
    if (!feedback.automatic || !feedback.autoReverse) {
        reverse = false;
        return;
    }
    const float velo = veloMs;
    if (!reverse) {
        // The speed is the last step's and `dot` the last frame's, as it is renewed further down.
        // Up to 2.5 m/s (9 km/h) the brake selects reverse; above that it goes on braking, unless
        // the car already rolls backwards.
        if (brakeInput > 0 && (velo <= 2.5f || dot < 0)) {
            reverse = true;
            if (feedback.gear != feedback.firstReverse)
                requestedShift = feedback.firstReverse;
        }
    } else if (throttleInput > 0 && (velo <= 2.5f || dot > 0)) {
        reverse = false;
        // The clutch starts forward afresh: an engagement left over from reversing would bite from wherever the
        // engine stood, instead of letting it rev up first.
        if (drivetrain)
            drivetrain->engaging = false;
        if (feedback.gear != feedback.first)
            requestedShift = feedback.first;
        std::swap(throttleInput, brakeInput);
    }
    const Vector3 velocity = values ? values->Velocity : Vector3(0);
    const Vector3 forward = values ? values->Forward : GetTransform().Forward();
    dot = engine::Dot(UnitOrZero(velocity), forward);
    if (reverse) {
        std::swap(throttleInput, brakeInput);
        // The car already moves backwards with a gear of 1 or more in, so the gear is set outright
        // instead of going through a shift. The branch below does the same for a car rolling
        // forwards in reverse gear.
        if (dot < 0 && feedback.gear >= 1)
            forcedGear = 0;
    } else if (dot > 0 && feedback.gear == 0) {
        forcedGear = feedback.first;
    }
}

// Works out one step's outputs. The order matters: smoothing comes first, steering assistance then
// limits the smoothed steering, stability control and ABS choose brakes per wheel, and the final
// clamps come before the stuck test, which reads the finished throttle and brake.
void CarController::OnStep() {
    if (!drivetrain || !dynamics)
        return;
    const float frameTime = engine::Time::Delta();
    oldSteering = steering;
    veloMs = feedback.velo;
    const float veloKmh = 3.6f * veloMs;
    const bool grounded = feedback.onGround;

    const Vector3 velocity = values ? values->Velocity : Vector3(0);
    const Vector3 fixedForward = values ? values->FixedForward : GetTransform().Forward();
    const Vector3 fixedRight = values ? values->FixedRight : GetTransform().Right();
    const float l = engine::Dot(velocity, fixedForward);
    // Positive when the car slides to its left.
    const float s = -engine::Dot(velocity, fixedRight);
    // The absolute value gives the same angle driving forwards or backwards, within -90 to 90
    // degrees. The test keeps 0/0 out at rest. A slide of 5 m/s at 10 m/s forwards gives
    // atan(0.5), about 26.6 degrees, which is over the default limit of 20 and counts as a drift.
    const float angle = l != 0 || s != 0 ? std::atan(s / std::fabs(l)) * 57.29578f : 0.f;
    float correction = 0;
    isInDrift = false;
    // With the defaults, 30 degrees at 15 m/s gives 0.5 * (30 / 20) * (15 / 20), about 0.56 of
    // steering to take off the driver's input. The speed share is full from 20 m/s.
    if (std::isfinite(angle) && engine::Length(velocity) > 10)
        correction =
            driftHelperFactor * (angle / optimalAngle) * std::clamp(veloMs / (driftFixedSteerMinVelo + 10), 0.f, 1.f);
    isInDrift = std::isfinite(angle) && std::fabs(angle) > optimalAngle;

    // Smoothing runs twice per step, as the rates are tuned for.
    for (int pass = 0; pass < 2; ++pass) {
        if (smoothInput) {
            // The first pass still follows the raw input; only the second pulls towards the
            // corrected one, by at most 8 units of steering per second.
            if (pass == 1 && UseDriftFixedSteer && isInDrift)
                steering = MoveTowards(steering, std::clamp(steerInput - correction, -maxSteer, maxSteer),
                                       std::clamp(8 * frameTime, 0.f, 1.f));
            else
                SmoothSteer(frameTime, veloMs);
            SmoothThrottle(frameTime);
            SmoothBrakes(frameTime);
        } else {
            steering = steerInput;
            brake = brakeInput;
            throttle = feedback.automatic && feedback.changingGear ? 0.f : throttleInput;
        }
    }

    const float side = s >= 0 ? 1.f : -1.f;
    slipDirInput = std::fabs(steerInput + side);
    // The sum is 0 only at full lock with the sign opposite to `side`, such as -1 against 1; the
    // assistance then leaves the driver's steering alone.
    if (steerInput + side != 0 && !isInDrift && steerAssistance && feedback.ratio > 0 &&
        veloKmh > SteerAssistanceMinVelocity) {
        SteerAssistance(frameTime);
    } else {
        // Resetting the timer makes the assistance fade in from nothing the next time it is
        // needed.
        steerTimer = 0;
        maxSteer = 1;
    }

    const std::size_t wheelCount = feedback.longitudinalSlips.size();
    // A value of -1 means that the wheel takes the common brake; CopyInputs replaces it only with
    // entries of 0 or more.
    wheelBrakes.assign(wheelCount, -1.f);
    if (ESP && feedback.ratio > 0 && grounded && veloKmh > ESPMinVelocity && values && veloMs > 1) {
        const Vector3 p = UnitOrZero(engine::ProjectOnPlane(velocity, values->FixedUp));
        // The signed angle in radians between the heading and the path over the ground, from the
        // sine that the cross product gives. The clamp matters because rounding could push the
        // sine just past 1, where asin has no answer. At d = -0.2 with a brake of 0.3 and a
        // strength of 2, wheel 0 gets 0.7.
        const float d = std::asin(std::clamp(engine::Dot(engine::Cross(fixedForward, p), values->FixedUp), -1.f, 1.f));
        if (d < -0.1f && wheelCount > 0)
            wheelBrakes[0] = std::clamp(brake + std::fabs(d) * ESPStrength, 0.f, 1.f);
        else if (d > 0.1f && wheelCount > 1)
            wheelBrakes[1] = std::clamp(brake + std::fabs(d) * ESPStrength, 0.f, 1.f);
    }
    absActive = ABS && brake > 0 && veloKmh > ABSMinVelocity && grounded && brakeInput > 0;
    // ABS writes each wheel's entry, so while it is active it replaces what stability control
    // chose above. With a threshold of 0, a slip of -1.2 frees the wheel for this step and one of
    // -0.5 keeps the brake on.
    if (absActive)
        for (std::size_t i = 0; i < wheelCount; ++i)
            wheelBrakes[i] = -feedback.longitudinalSlips[i] >= ABSThreshold + 1 ? 0.f : brake;

    // The limiter cuts the throttle at once, and its release jumps straight back to the pedal
    // instead of climbing at the smoothing rate. Otherwise the throttle stays at idle or above;
    // the inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    if (feedback.revLimiterTriggered)
        throttle = 0;
    else if (feedback.revLimiterReleased)
        throttle = throttleInput;
    else
        throttle = std::clamp(throttle, feedback.idlethrottle, std::max(maxThrottleInForward, feedback.idlethrottle));
    // The smoothing subtracts without a floor when a pedal is up, so values below 0 are caught
    // here.
    brake = std::clamp(brake, 0.f, 1.f);
    steering = std::clamp(steering, -1.f, 1.f);
    deltaSteering = steering - oldSteering;
    Stuck();
}

// Moves the steering towards the input at a rate that falls with speed. With the defaults the rate
// is 1 / 0.1 = 10 per second at rest and 1 / (0.1 + 0.05 * 20), about 0.9, at 20 m/s.
void CarController::SmoothSteer(float frameTime, float velo) {
    const float target = steerInput;
    float rate;
    // Returning covers both easing off and crossing over: from 0.5, a target of 0.2 and one of
    // -0.5 both use the release times.
    const bool returning = (steering > 0 && target < steering) || (steering < 0 && target > steering);
    if (returning) {
        rate = 1 / (steerReleaseTime + veloSteerReleaseTime * velo);
        if ((target > 0) != (steering > 0))
            rate *= 1 + steerCorrectionFactor * std::fabs(steerInput + steering);
    } else {
        rate = 1 / (steerTime + veloSteerTime * velo);
    }
    const float scale = engine::Time::Scale();
    // At a time scale of 0.5 each step steers twice as far, so slowed time does not slow the hands
    // by the same factor. At 0.05 or below the steering holds still, which also keeps the division
    // away from zero.
    if (scale > 0.05f)
        steering = MoveTowards(steering, target, rate * frameTime / scale);
}

// An automatic gear change lets the throttle fall as if the pedal were up. The change per call is
// the step's share of the full travel: 0.02 s over 0.1 s moves 0.2, twice per step.
void CarController::SmoothThrottle(float frameTime) {
    if (throttleInput > 0 && !(feedback.automatic && feedback.changingGear)) {
        const float time = throttleInput > throttle ? throttleTime : throttleReleaseTime;
        throttle = MoveTowards(throttle, throttleInput, frameTime / time);
    } else {
        throttle -= frameTime / throttleReleaseTime;
    }
}

void CarController::SmoothBrakes(float frameTime) {
    if (brakeInput > 0) {
        const float time = brakeInput > brake ? brakesTime : brakesReleaseTime;
        brake = MoveTowards(brake, brakeInput, frameTime / time);
    } else {
        brake -= frameTime / brakesReleaseTime;
    }
}

void CarController::SteerAssistance(float frameTime) {
    const float a = feedback.meanLateralSlip;
    // The more the wheels slip sideways, the less lock is allowed: a mean slip of 0.4 leaves 0.6,
    // and one of 1.5 gives -0.5, which turns the limit into forced steering below.
    maxSteer = std::clamp(1 - std::fabs(a), -1.f, 1.f);
    if (steerTimer <= 1) {
        steerTimer += frameTime;
        // Blends the limit in over about a second: halfway, a limit of 0.6 acts as 0.5 + 0.5 * 0.6
        // = 0.8.
        maxSteer = (1 - steerTimer) + steerTimer * maxSteer;
    }
    const float before = steering;
    if (maxSteer > 0)
        steering = std::clamp(steering, -maxSteer, maxSteer);
    else
        steering = a >= 0 ? maxSteer : -maxSteer;
    const float steeringVelo = steering - before;
    // Gives back part of the change just made, to soften it. Steering cut from 0.8 to 0.6 in a
    // 0.02 s step with a scalar of 1 regains 30 * 0.2 * 0.02 = 0.12 and ends at 0.72.
    steering += -30 * feedback.fixedTimeStepScalar * steeringVelo * frameTime;
}

// Counts steps in which a pedal is pressed past 0.75 while the car moves slower than 1 m/s, and
// pushes once the count passes 100. Reaching 1 m/s starts the count over; lifting the pedals at a
// standstill only pauses it.
void CarController::Stuck() {
    if (!MayFreeStuckCar()) {
        stuck = false;
        return;
    }
    engine::Rigidbody* body = GetComponent<engine::Rigidbody>().Get();
    if (!body || !values)
        return;
    const float s = engine::Length(body->Velocity());
    bool pedal = false;
    bool held = false;
    if (throttle > 0.75f) {
        pedal = true;
        lastPosCounter = s < 1 ? lastPosCounter + 1 : 0;
        held = lastPosCounter > 100;
    } else if (s >= 1) {
        lastPosCounter = 0;
        pedal = brake > 0.75f;
    } else if (brake > 0.75f) {
        pedal = true;
        held = ++lastPosCounter > 100;
    }
    angle = engine::Angle(Vector3(0, 1, 0), values->FixedUp);
    stuck = false;
    // A car held still with a pedal down, as against the face of a pit where its wheels alone cannot climb, is pushed
    // the way the pedal asks. One that only moves slowly on a slope is not: pushed along its nose as it noses down
    // into a pit, it would be driven into the pit's floor and held there.
    if (!(held && s < 3 && pedal && (FreedOffTheGround() || feedback.wheelsOnGround > 2)))
        return;
    const bool inReverse = feedback.gear == 0;
    // While the gearbox has yet to take the way the driver asks (reverse for a brake held at a stand, say), or stands
    // between reverse and first, a push would go against the way the car is about to drive.
    const bool autoReverse = feedback.automatic && feedback.autoReverse;
    if (feedback.changingGear || (autoReverse && reverse != inReverse) ||
        (!inReverse && feedback.gear < feedback.first))
        return;
    // Tilt limit of the push: 10 degrees from upright in reverse, 45 otherwise.
    if (angle >= (inReverse ? 10.f : 45.f))
        return;
    stuck = true;
    // Scaling by the mass gives light and heavy cars the same acceleration. The full push goes in
    // at each of two wheels: wheels 0 and 1 going forwards, 2 and 3 in reverse, hence the test for
    // four wheels.
    const Vector3 push = values->FixedForward * force * body->Mass() * (inReverse ? -1.f : 1.f);
    Axles* axles = GetComponent<Axles>().Get();
    if (!axles || axles->allWheels.size() < 4)
        return;
    const std::size_t firstWheel = inReverse ? 2 : 0;
    for (std::size_t i = firstWheel; i < firstWheel + 2; ++i)
        body->AddForceAtPosition(push, axles->allWheels[i]->GetTransform().Position());
}

void CarController::CopyInputs(Drivetrain& train) {
    // These are read before the gear requests below are applied, so a gear set here shows in
    // `feedback` only from the next copy.
    feedback.gear = train.gear;
    feedback.first = train.first;
    feedback.firstReverse = train.firstReverse;
    feedback.automatic = train.automatic;
    feedback.autoReverse = train.autoReverse;
    feedback.changingGear = train.changingGear;
    feedback.revLimiterTriggered = train.revLimiterTriggered;
    feedback.revLimiterReleased = train.revLimiterReleased;
    feedback.idlethrottle = train.idlethrottle;
    feedback.ratio = train.ratio;
    feedback.onGround = train.OnGround();
    feedback.velo = train.carDynamics ? train.carDynamics->velo : train.velo;
    feedback.fixedTimeStepScalar = train.carDynamics ? train.carDynamics->fixedTimeStepScalar : 1.f;

    // A forced gear skips the shift, and one outside the gearbox is dropped. Both kinds of request
    // last for one copy: a shift asked for while the gears are changing is forgotten, not queued.
    if (forcedGear >= 0 && forcedGear < static_cast<int>(train.gearRatios.size()))
        train.gear = forcedGear;
    forcedGear = -1;
    if (requestedShift >= 0 && !train.changingGear)
        train.Shift(requestedShift);
    requestedShift = -1;

    train.throttle = throttle;
    // The pedal works in reverse of the clutch position: 0 gives 1, and fully down gives 0. An
    // automatic clutch is left to itself until the driver touches the pedal.
    if (clutchInput != 0 || !train.autoClutch) {
        train.clutch.SetClutchPosition(1 - clutchInput);
        train.clutchPosition = 1 - clutchInput;
    }
    train.startEngine = startEngineInput;

    // The values follow the field order of CarInputs, so a field added or moved there has to be
    // matched here.
    stepInputs = {throttleInput, brakeInput, steerInput, clutchInput, steering, reverse, isInDrift};

    if (!train.axles)
        return;
    const auto& wheels = train.axles->allWheels;
    // This size also sets how many wheel brakes the next OnStep works out.
    feedback.longitudinalSlips.resize(wheels.size());
    feedback.wheelsOnGround = 0;
    float lateral = 0;
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        Wheel& wheel = *wheels[i];
        feedback.longitudinalSlips[i] = wheel.longitudinalSlip;
        lateral += wheel.lateralSlip;
        feedback.wheelsOnGround += wheel.onGroundDown ? 1 : 0;
        // The size test covers copies made before the first step, when no wheel has a brake of its
        // own yet.
        const float wheelBrake = i < wheelBrakes.size() && wheelBrakes[i] >= 0 ? wheelBrakes[i] : brake;
        wheel.brake = wheelBrake;
        wheel.handbrake = 0;
        wheel.steering = steering;
        wheel.deltaSteering = deltaSteering;
    }
    feedback.meanLateralSlip = wheels.empty() ? 0.f : lateral / static_cast<float>(wheels.size());
}

void CarController::Describe(engine::TypeBuilder<CarController>& type) {
    type.Base<engine::Component>();
    type.Command("SteerInput", &CarController::SteerInput);
    type.Command("ThrottleInput", &CarController::ThrottleInput);
    type.Command("BrakeInput", &CarController::BrakeInput);
    type.Field("smoothInput", &CarController::smoothInput);
    type.Field("throttleTime", &CarController::throttleTime);
    type.Field("throttleReleaseTime", &CarController::throttleReleaseTime);
    type.Field("brakesTime", &CarController::brakesTime);
    type.Field("brakesReleaseTime", &CarController::brakesReleaseTime);
    type.Field("steerTime", &CarController::steerTime);
    type.Field("steerReleaseTime", &CarController::steerReleaseTime);
    type.Field("veloSteerTime", &CarController::veloSteerTime);
    type.Field("veloSteerReleaseTime", &CarController::veloSteerReleaseTime);
    type.Field("steerCorrectionFactor", &CarController::steerCorrectionFactor);
    type.Field("maxThrottleInForward", &CarController::maxThrottleInForward);
    type.Field("maxThrottleInReverse", &CarController::maxThrottleInReverse);
    type.Field("TCS", &CarController::TCS);
    type.Field("TCSThreshold", &CarController::TCSThreshold);
    type.Field("TCSMinVelocity", &CarController::TCSMinVelocity);
    type.Field("steerAssistance", &CarController::steerAssistance);
    type.Field("SteerAssistanceMinVelocity", &CarController::SteerAssistanceMinVelocity);
    type.Field("ABS", &CarController::ABS);
    type.Field("ABSThreshold", &CarController::ABSThreshold);
    type.Field("ABSMinVelocity", &CarController::ABSMinVelocity);
    type.Field("ESP", &CarController::ESP);
    type.Field("ESPStrength", &CarController::ESPStrength);
    type.Field("ESPMinVelocity", &CarController::ESPMinVelocity);
    type.Field("UseDriftFixedSteer", &CarController::UseDriftFixedSteer);
    type.Field("driftHelperFactor", &CarController::driftHelperFactor);
    type.Field("optimalAngle", &CarController::optimalAngle);
    type.Field("force", &CarController::force);
    // The last three are results that the step writes, not tuning.
    type.Field("stuck", &CarController::stuck);
    type.Field("angle", &CarController::angle);
    type.Field("slipDirInput", &CarController::slipDirInput);
}

bool CarController::HasGateGearbox() const {
    return drivetrain && drivetrain->shifter;
}

int CarController::ShiftedGear(std::string_view shiftUp, std::string_view shiftDown, bool gate) const {
    // OnFrame has just set this to the present gear, so the shift buttons step from there, and
    // both in one frame cancel out. Stepping down from 0 gives -1, which CopyInputs ignores as no
    // request.
    int gear = targetGear;
    if (engine::Input::GetButtonDown(shiftUp))
        ++gear;
    if (engine::Input::GetButtonDown(shiftDown))
        --gear;
    if (!gate)
        return gear;
    static constexpr std::string_view gateButtons[] = {"reverse", "neutral", "first", "second",
                                                       "third",   "fourth",  "fifth", "sixth"};
    // The place in the list is the gear number, from 0 for reverse to 7 for sixth, so the order
    // must not change. With several held, the lowest gear wins.
    for (int i = 0; i < static_cast<int>(std::size(gateButtons)); ++i)
        if (engine::Input::GetButton(gateButtons[i]))
            return i;
    return 1;
}

// Writes the raw inputs afresh each frame, as the pedal swap in AutomaticReverse needs, and clamps
// them to the ranges that the smoothing counts on.
void AxisCarController::GetInput() {
    Velmoran::PlayerInput& input = Velmoran::PlayerInput::Instance();
    steerInput = std::clamp(input.Steer(), -1.f, 1.f);
    throttleInput = std::clamp(input.Throttle(), 0.f, 1.f);
    brakeInput = std::clamp(input.Brakes(), 0.f, 1.f);
    handbrakeInput = std::clamp(input.HandBrake(), 0.f, 1.f);
    clutchInput = std::clamp(engine::Input::GetAxis(clutchAxis), 0.f, 1.f);
    startEngineInput = true;
    targetGear = ShiftedGear(shiftUpButton, shiftDownButton, HasGateGearbox());
}

void AxisCarController::Describe(engine::TypeBuilder<AxisCarController>& type) {
    type.Base<CarController>();
    type.Field("throttleAxis", &AxisCarController::throttleAxis);
    type.Field("brakeAxis", &AxisCarController::brakeAxis);
    type.Field("steerAxis", &AxisCarController::steerAxis);
    type.Field("handbrakeAxis", &AxisCarController::handbrakeAxis);
    type.Field("clutchAxis", &AxisCarController::clutchAxis);
    type.Field("shiftUpButton", &AxisCarController::shiftUpButton);
    type.Field("shiftDownButton", &AxisCarController::shiftDownButton);
    type.Field("startEngineButton", &AxisCarController::startEngineButton);
}

} // namespace holdvane
