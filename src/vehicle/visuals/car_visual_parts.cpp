/*
 * Small components that dress up a car's visible parts: body tilt, facing the camera and showing
 * by health. The two tilting components share one scheme: measure motion, let Tilt update a target
 * and a smoothed strength for side and forward lean, then turn the local rotation towards the
 * result by a capped angle. Their strengths carry over from call to call, so the lean builds up
 * and dies away gradually.
 */
#include "vehicle/visuals/car_visual_parts.h"

#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "vehicle/gameplay_value_cache.h"
#include "vehicle/vehicle.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

/// A large turn rate counts by its square root, so that the tilt grows gently.
float SideTarget(float s, int sign) {
    // A value of 9 gives 3 and 0.5 stays 0.5; the two branches meet at 1, so there is no jump. The
    // sign of s is dropped here and has to come in through the other argument.
    const float magnitude = std::abs(s) > 1 ? std::sqrt(std::abs(s)) : std::abs(s);
    return magnitude * static_cast<float>(sign);
}

// The limit is per call, not per second. At 5 degrees apart and a limit of 0.2, Slerp gets the
// fraction 0.04.
void TurnTowards(engine::Transform& transform, const engine::Vector3& euler, float maxDegrees) {
    const engine::Quaternion target = engine::FromEuler(euler);
    const engine::Quaternion current = transform.LocalRotation();
    const float angle = engine::Angle(current, target);
    // Also covers an angle of zero, which must not reach the division below.
    if (angle <= maxDegrees)
        transform.SetLocalRotation(target);
    else
        transform.SetLocalRotation(engine::Slerp(current, target, maxDegrees / angle));
}

} // namespace

// RotationBySlipAngle ------------------------------------------------------------------------------------------

void RotationBySlipAngle::OnStart() {
    gameplayValues = GetComponentInParent<GameplayValueCache>();
    vehicleInstance = GetComponentInParent<Vehicle>();
}

void RotationBySlipAngle::OnLateFrame() {
    if (!gameplayValues || !vehicleInstance)
        return;
    const float driving = vehicleInstance->DrivingDirection();
    Tilt(gameplayValues->AngularVelocity.y, engine::Dot(gameplayValues->Forward, gameplayValues->Velocity),
         driving - lastVelo);
    // The smoothed strengths become Euler degrees here, pitch about x and roll about z; yaw stays
    // zero, so the part keeps its parent's heading.
    TurnTowards(GetTransform(), {-smoothForwardStrength * forwardRotationMod, 0, smoothSideStrength * sideRotationMod},
                0.2f);
    // Stored only after Tilt has used the difference from the previous late frame.
    lastVelo = driving;
}

// A yaw rate of 0.5 gives s = 4 and a side target of 2 driving forward, -2 in reverse. With no
// forward or backward motion the sign is 0 and the body settles level sideways.
void RotationBySlipAngle::Tilt(float yawRate, float forwardDot, float speedChange) {
    const float s = yawRate * 8;
    // Spinning one way while reversing leans the body as spinning the other way does while driving forward.
    int sign = forwardDot > 0 ? 1 : forwardDot < 0 ? -1 : 0;
    if (s < 0)
        sign = -sign;
    sideSign = sign;
    targetSideStrength = SideTarget(s, sign);
    // Closes a fraction of the gap on each call; clamping the factor to 0 to 1 keeps it from
    // overshooting.
    smoothSideStrength += (targetSideStrength - smoothSideStrength) * std::clamp(sideRotationSmoothTime, 0.f, 1.f);
    // A leaky sum: speed changes push it up, and without them it loses a third per call. From 0, a
    // change of 2 gives about 4, then 2.7, then 1.8. The clamp comes before the factor, so the
    // result stays within about 11.3.
    targetForwardStrength = std::clamp(targetForwardStrength + 3 * speedChange, -17.f, 17.f) * 0.666f;
    smoothForwardStrength +=
        (targetForwardStrength - smoothForwardStrength) * std::clamp(forwardRotationSmoothTime, 0.f, 1.f);
    veloDelta = speedChange;
}

// RotationByVelocity -------------------------------------------------------------------------------------------

void RotationByVelocity::OnStart() {
    parent = GetTransform().Parent();
    if (!parent)
        return;
    // The probe hangs from the parent, not from this object, so the tilt written here does not
    // move it.
    engine::SceneObject& probe = engine::SceneObject::Create("RotatedPosition", parent);
    probe.GetTransform().SetLocalPosition({0, 0, 1});
    rotatedPosition = &probe.GetTransform();
    previousAngularPosition = rotatedPosition->Position() - parent->Position();
    previousPosition = parent->Position();
}

void RotationByVelocity::OnStep() {
    if (!parent || !rotatedPosition)
        return;
    const float dt = engine::Time::FixedDelta();
    const engine::Vector3 own = GetTransform().Position();
    Velocity = (own - previousPosition) / dt;
    previousPosition = own;
    const engine::Vector3 arm = rotatedPosition->Position() - own;
    AngularVelocity = (arm - previousAngularPosition) / dt;
    previousAngularPosition = arm;
    // Speed along the object's forward axis, negative when it moves backwards.
    DrivingDirection = engine::Dot(GetTransform().Forward(), Velocity);
    Tilt(AngularVelocity.y, DrivingDirection - lastVelo);
    engine::Vector3 euler(-smoothForwardStrength * forwardRotationMod, 0, smoothSideStrength * sideRotationMod);
    if (useClamp) {
        // Limits the target angles after the modifiers are applied. Both limits must be zero or
        // more, since std::clamp needs its lower bound not above its upper one.
        euler.x = std::clamp(euler.x, -maxForwardPitch, maxForwardPitch);
        euler.z = std::clamp(euler.z, -maxSidePitch, maxSidePitch);
    }
    TurnTowards(GetTransform(), euler, 0.2f);
    lastVelo = DrivingDirection;
}

// Unlike the other Tilt, it takes no account of reversing and uses fixed smoothing factors.
void RotationByVelocity::Tilt(float yawRate, float speedChange) {
    const float s = yawRate * 8;
    sideSign = s < 0 ? -1 : 1;
    targetSideStrength = SideTarget(s, sideSign);
    smoothSideStrength += (targetSideStrength - smoothSideStrength) * 0.06f;
    // Under a steady speed change d this settles at 6d: with d = 0.5, (3 + 1.5) / 1.5 is 3 again.
    targetForwardStrength = std::clamp(targetForwardStrength + 3 * speedChange, -17.f, 17.f) / 1.5f;
    smoothForwardStrength += (targetForwardStrength - smoothForwardStrength) * 0.08f;
    veloDelta = speedChange;
}

// RotateTowardsCamera ------------------------------------------------------------------------------------------

void RotateTowardsCamera::OnStart() {
    if (const auto rig = engine::Scenes::FindWithTag("CarCamera"))
        if (const auto camera = rig->GetComponentInChildren<engine::Camera>())
            gameCamera = &camera->GetTransform();
}

// Copies the camera's rotation, so the object lies parallel to the view plane rather than pointing
// at the camera's position.
void RotateTowardsCamera::OnFrame() {
    if (gameCamera)
        GetTransform().SetRotation(gameCamera->Rotation());
}

// SetActiveBasedOnCarHealth ------------------------------------------------------------------------------------

void SetActiveBasedOnCarHealth::CheckValue(float value) {
    if (locked)
        return;
    const bool within = minHealth <= value && value <= maxHealth;
    Object().SetActive(within ? stateIfTrue : !stateIfTrue);
}

void RotationBySlipAngle::Describe(engine::TypeBuilder<RotationBySlipAngle>& type) {
    type.Base<engine::Component>();
    type.Field("sideRotationMod", &RotationBySlipAngle::sideRotationMod);
    type.Field("sideRotationSmoothTime", &RotationBySlipAngle::sideRotationSmoothTime);
    type.Field("forwardRotationMod", &RotationBySlipAngle::forwardRotationMod);
    type.Field("forwardRotationSmoothTime", &RotationBySlipAngle::forwardRotationSmoothTime);
}

// The smoothing factors of this component are constants in Tilt, so they are not among its fields.
void RotationByVelocity::Describe(engine::TypeBuilder<RotationByVelocity>& type) {
    type.Base<engine::Component>();
    type.Field("sideRotationMod", &RotationByVelocity::sideRotationMod);
    type.Field("forwardRotationMod", &RotationByVelocity::forwardRotationMod);
    type.Field("useClamp", &RotationByVelocity::useClamp);
    type.Field("maxForwardPitch", &RotationByVelocity::maxForwardPitch);
    type.Field("maxSidePitch", &RotationByVelocity::maxSidePitch);
}

void RotateTowardsCamera::Describe(engine::TypeBuilder<RotateTowardsCamera>& type) {
    type.Base<engine::Component>();
}

void SetActiveBasedOnCarHealth::Describe(engine::TypeBuilder<SetActiveBasedOnCarHealth>& type) {
    type.Base<engine::Component>();
    type.Field("minHealth", &SetActiveBasedOnCarHealth::minHealth);
    type.Field("maxHealth", &SetActiveBasedOnCarHealth::maxHealth);
    type.Field("stateIfTrue", &SetActiveBasedOnCarHealth::stateIfTrue);
    type.Field("locked", &SetActiveBasedOnCarHealth::locked);
    type.Command("CheckValue", &SetActiveBasedOnCarHealth::CheckValue);
}

} // namespace holdvane
