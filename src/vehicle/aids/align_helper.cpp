/*
 * Adds torques, impulses and a scripted half-turn to a car's body. OnStart caches the body,
 * controller and wheel transforms that the other methods test before use; the stepping methods are
 * called from outside. Air control and bumps share airDuration: a bump sets it to -3, and torques
 * wait until it has climbed back to 0.35. The back turn is a routine of its own, guarded by
 * `turning`, which stays set through the hold that follows the rotation.
 */
#include "vehicle/aids/align_helper.h"

#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/gameplay_global_settings.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "presentation/cameras/camera_rotation_swipe.h"
#include "presentation/cameras/timeline_director_controller.h"
#include "ui/input/player_input.h"
#include "vehicle/control/car_controller.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/vehicle.h"
#include "vehicle/wheels/wheel.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

engine::Ref<engine::Transform> TransformOf(Wheel* wheel) {
    // An axle may lack a wheel; the empty reference then makes HelperBump leave that side out.
    return wheel ? engine::Ref<engine::Transform>(&wheel->GetTransform()) : engine::Ref<engine::Transform>();
}

bool IsLocalPlayersCar(const engine::Component& car) {
    const auto match = GameManager::Instance();
    // Compares scene objects rather than components, as the match's vehicle and the caller are
    // different components of one car.
    return match && match->Vehicle() && &match->Vehicle()->Object() == &car.Object();
}

} // namespace

void AlignHelper::OnStart() {
    rb = GetComponent<engine::Rigidbody>();
    controller = GetComponent<CarController>();
    axles = GetComponent<Axles>();
    if (rb) {
        mass = rb->Mass();
        angularDragOnGround = rb->AngularDrag();
        rb->SetMaxAngularVelocity(maxAngularVelocity * 2);
    }
    // Scales the torques with the car's weight: 1200 kg gives 0.3. Without a body the default 1000
    // kg stays and gives 0.25.
    multiplierForce = mass / 1000 * 0.25f;
    if (axles) {
        frontWheel1 = TransformOf(axles->frontAxle.left);
        frontWheel2 = TransformOf(axles->frontAxle.right);
        rearWheel1 = TransformOf(axles->rearAxle.left);
        rearWheel2 = TransformOf(axles->rearAxle.right);
    }
    vectorUp = {0, 1, 0};
    globalMultiplier = GameplayGlobalSettingsConfigNode::Get()->AirRotationMultiplier;
}

void AlignHelper::OnDestroy() {
    // The turn is stopped before the references are dropped, so it cannot resume on a component
    // that is being taken down.
    backTurn.Stop();
    rb = {};
    controller = {};
    axles = {};
}

float AlignHelper::PlayerThrottle() const {
    return Velmoran::PlayerInput::Instance().Throttle();
}

float AlignHelper::PlayerBrake() const {
    return Velmoran::PlayerInput::Instance().Brakes();
}

float AlignHelper::SelfRighting() const {
    const engine::Transform& transform = GetTransform();
    // Grows with the tilt away from upright: 0 when level, 50 at 60 degrees, 100 on the side and
    // 200 upside down, before maxLength bounds it.
    const float c = (1 - engine::Dot(transform.Up(), vectorUp)) * 100;
    const engine::Vector3 localUp = engine::Inverse(transform.Rotation()) * vectorUp;
    // The tilt itself has no direction, so the sign comes from world up as seen along the car's
    // own z axis.
    return std::clamp(localUp.z >= 0 ? c : -c, -maxLength, maxLength);
}

void AlignHelper::HandleAirStuntRotation() {
    const float dt = engine::Time::FixedDelta();
    // Short hops get no torque. From the -3 left by a bump, the count needs 3.35 s of air steps to
    // get through here.
    if (airDuration < 0.35f) {
        airDuration += dt;
        return;
    }
    if (!rb)
        return;
    const engine::Transform& transform = GetTransform();
    length = SelfRighting();
    if (!moveByInputs) {
        rb->AddTorque(transform.Right() * (length * 100));
        return;
    }
    const float throttleIn = controller ? controller->throttleInput : 0.f;
    const float brakeIn = controller ? controller->brakeInput : 0.f;
    const float forwardStr = throttleIn + brakeIn;
    if (forwardStr != 0) {
        // Closes 2% of the gap to twice the pedal sum on each call, so a full pedal gives 0.04,
        // then about 0.079, and nears 2 slowly. The torque builds up instead of jerking the car.
        forwardStrengthUsed += (2 * forwardStr - forwardStrengthUsed) * 0.02f;
        const float t = globalMultiplier * forwardStrengthUsed * multiplierForce * dt * 7000;
        // The pedals pull in opposite directions, so with equal weights and both fully down they
        // cancel, although the strength above keeps building.
        const float inp = PlayerBrake() * toRearStrength - PlayerThrottle() * toFrontStrength;
        rb->AddTorque(-transform.Right() * (inp * t));
    } else {
        forwardStrengthUsed *= 0.92f;
    }
    const float sideStr = controller ? controller->steerInput : 0.f;
    if (sideStr != 0) {
        // The side is carried by the eased strength and not by the input, whose absolute value is
        // used below. Reversing the steering therefore eases through zero: from 2, the first
        // opposite step gives 1.96.
        const float target = sideStr >= 0 ? 2.f : -2.f;
        sideStrengthUsed += (target - sideStrengthUsed) * 0.01f;
        const float inp = std::abs(sideStr) * toLeftRightStrength;
        const float t = globalMultiplier * sideStrengthUsed * multiplierForce * dt * 10000;
        rb->AddTorque(transform.Up() * (inp * t));
    } else {
        sideStrengthUsed *= 0.92f;
    }
}

void AlignHelper::HelperBump(float s) {
    bumpDuration += engine::Time::FixedDelta();
    // The first two seconds of being stuck only count up; no impulse is given.
    if (bumpDuration < 2)
        return;
    const float forwardBump = PlayerThrottle() - PlayerBrake();
    if (forwardBump != 0) {
        const int a = forwardBump > 0 ? 1 : -1;
        currentBump = a;
        // Changing between throttle and brake starts the strength from zero again, so the old push
        // does not carry over to the other end of the car. The time stuck is kept.
        if (lastBump != a)
            forwardBumpUsed = 0;
        lastBump = a;
        // The easing rate rises with the time stuck: 0.0004 per step at 2 s, 0.01 at 26 s. The
        // longer the car is stuck, the faster its impulses grow.
        const float fraction = std::clamp((bumpDuration - 1) / 25 * 0.01f, 0.f, 1.f);
        forwardBumpUsed += (static_cast<float>(a) - forwardBumpUsed) * fraction;
    } else {
        // Without a net pedal the time shrinks by a tenth, so 2 s becomes 1.8 s and the next bump
        // has to wait for the count to pass 2 again.
        ResetBump();
    }
    if (!rb)
        return;
    const float u = forwardBumpUsed;
    const engine::Vector3 forward = GetTransform().Forward();
    if (u > 0) {
        airDuration = -3;
        const engine::Vector3 d = engine::Normalized(forward + 2.f * vectorUp);
        // A level car (s = 1) gets 0.1 d + 2 up, almost pure lift; a steeply pitched one (s = 0)
        // gets 1.1 d, which also drives it forward. The full impulse is given at each front wheel
        // found, not shared between them.
        _force = mass * u * ((1.1f - s) * d + 2 * s * vectorUp);
        for (const auto& wheel : {frontWheel1, frontWheel2})
            if (wheel)
                rb->AddForceAtPosition(_force, wheel->Position(), engine::ForceMode::Impulse);
    } else if (u < 0) {
        airDuration = -3;
        const engine::Vector3 d = engine::Normalized(2.f * vectorUp - forward);
        // The mirror of the front case, pushing up and backwards. u is negative here, so its sign
        // is turned to keep the lift upward.
        _force = mass * -u * ((1 - s) * d + 2 * s * vectorUp);
        for (const auto& wheel : {rearWheel1, rearWheel2})
            if (wheel)
                rb->AddForceAtPosition(_force, wheel->Position(), engine::ForceMode::Impulse);
    }
}

void AlignHelper::ResetBump() {
    bumpDuration *= 0.9f;
    forwardBumpUsed *= 0.9f;
    // The hold after a bump runs out at the pace of time on the ground, so air control returns 3 s after the last
    // bump at the latest.
    if (airDuration < 0)
        airDuration = std::min(0.f, airDuration + engine::Time::FixedDelta());
}

void AlignHelper::ResetStrength() {
    // This also ends a hold left by a bump, since a negative count is set to zero as well.
    airDuration = 0;
    forwardStrengthUsed *= 0.92f;
    sideStrengthUsed *= 0.92f;
}

void AlignHelper::DoWheelie() {
    if (!rb)
        return;
    length = SelfRighting();
    rb->SetMaxAngularVelocity(2 * maxAngularVelocity);
    // Signs and weights are swapped against the air control, so the same pedal pitches the car the
    // other way. Full throttle at 0.25 force and a 1/60 s frame gives 900 * 0.25 / 60 * 6000 =
    // 22500.
    const float inp = PlayerThrottle() * toRearStrength - PlayerBrake() * toFrontStrength;
    rb->AddTorque(-GetTransform().Right() * (inp * rotationStrength * multiplierForce * engine::Time::Delta() * 6000));
}

void AlignHelper::HandleRigidbodyChangeAngularDrag(int wheelsOnGround) {
    if (rb)
        rb->SetAngularDrag(wheelsOnGround > 3 ? angularDragOnGround : angularDragInAir);
}

bool AlignHelper::TriggerBackTurn() {
    if (turning || !Object().ActiveInHierarchy())
        return false;
    if (const auto match = GetComponent<MultiplayerCarControllerVoxel>(); match && match->empApplied)
        return false;
    // Set before the routine starts, because the routine clears it when a cut-scene is on; setting
    // it afterwards could leave further turns refused. The caller gets true in that case too.
    turning = true;
    backTurn = StartRoutine(BackTurn());
    return true;
}

void AlignHelper::CountBackSpin() {
    const auto ledger = CollectionsManager::Instance();
    const auto car = GetComponent<CarVoxelCollision>();
    if (ledger && car)
        ledger->NewCollect(car->viewID, GetTransform().Position(), "BackSpin", 1, true, false);
}

engine::Routine AlignHelper::BackTurn() {
    if (TimelineDirectorController::CutsceneActiveMixed()) {
        // No turn under a cut-scene, and none held back by it afterwards either.
        turning = false;
        co_return;
    }
    isInBackTurn = true;
    const bool local = IsLocalPlayersCar(*this);
    // The camera belongs to the local player, so other cars turn without touching it.
    const auto swipe = local ? CameraRotationSwipe::Instance() : engine::Ref<CameraRotationSwipe>();
    if (swipe) {
        swipe->turnBackBoost = 5;
        swipe->turnBackActive = true;
    }
    if (local)
        CountBackSpin();
    const engine::Transform& transform = GetTransform();
    const engine::Quaternion start = transform.Rotation();
    // Both ends are fixed once, before the loop, so bumps during the turn do not shift the goal.
    // Using world up also takes out any roll, so a leaning car comes out without it.
    const engine::Quaternion target = engine::LookRotation(-transform.Forward(), vectorUp);
    float progress = 0;
    while (progress < 1) {
        co_await engine::NextPhysicsStep();
        progress += engine::Time::FixedDelta() * 3;
        // With a 0.02 s step, progress rises by 0.06 and passes 1 on the 17th step, at 1.02; the
        // cap makes that step land exactly on the target.
        const engine::Quaternion rotation = engine::Slerp(start, target, std::min(progress, 1.f));
        if (rb)
            rb->SetRotation(rotation);
        else
            GetTransform().SetRotation(rotation);
    }
    // The rotation is done, but `turning` stays set through the wait below, so a new request is
    // still refused.
    isInBackTurn = false;
    if (swipe)
        swipe->turnBackBoost = 1;
    co_await engine::Seconds(2);
    if (swipe)
        swipe->turnBackActive = false;
    turning = false;
    OnBackTurnCompleted();
}

void AlignHelper::Describe(engine::TypeBuilder<AlignHelper>& type) {
    type.Base<engine::Component>();
    type.Field("toRearStrength", &AlignHelper::toRearStrength);
    type.Field("toFrontStrength", &AlignHelper::toFrontStrength);
    type.Field("toLeftRightStrength", &AlignHelper::toLeftRightStrength);
    type.Field("maxAngularVelocity", &AlignHelper::maxAngularVelocity);
    type.Field("maxLength", &AlignHelper::maxLength);
    type.Field("moveByInputs", &AlignHelper::moveByInputs);
    type.Field("rotationStrength", &AlignHelper::rotationStrength);
    type.Field("angularDragInAir", &AlignHelper::angularDragInAir);
    type.Field("airDuration", &AlignHelper::airDuration);
    type.Command("TriggerBackTurn", &AlignHelper::TriggerBackTurn);
    type.Command("IsInBackTurn", &AlignHelper::IsInBackTurn);
}

} // namespace holdvane
