/*
 * Moves the chase rig once per late frame. `Follow` picks one of three ways to stand: on the
 * target itself in the bonnet view, at the `follow` point looking at the target, or behind the
 * target at a smoothed distance, rotation and focus. `TargetRotation` supplies the angle for the
 * last of these, and `Fall` may then override the pose when the target is below `minY`. The car's
 * components are looked up lazily and cached, so a change of car has to clear them. The look-at
 * and look-from routines turn only the child camera, never the rig.
 */
#include "presentation/cameras/car_cameras.h"

#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "presentation/cameras/obstacles_check.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/gameplay_value_cache.h"
#include "vehicle/vehicle.h"

#include <cmath>

namespace holdvane {

using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr float leadFactor = 0.04f; ///< Per frame, not per second: the lead settles in about 25 frames.

} // namespace

// Wraps by a single turn only, then clamps. With limits of -2 and 90, an angle of 400 becomes 40,
// while 800 becomes 440 and ends at 90.
float CarCameras::ClampAngle(float angle, float min, float max) {
    if (angle < -360)
        angle += 360;
    if (angle > 360)
        angle -= 360;
    // The lower limit wins when the limits cross.
    return std::max(std::min(angle, max), min);
}

void CarCameras::SetCarAsTarget(Vehicle& car) {
    if (const auto match = GameManager::Instance())
        match->SetVehicle(car);
    // The old car's event is released before `carVoxel` is cleared, because afterwards there is no
    // reference left to unsubscribe through. The cleared references make `FindCar` and
    // `TargetRotation` look up the new car's parts.
    target = car.GetTransform();
    if (carVoxel)
        carVoxel->CarReset.Remove(this, &CarCameras::OnCarReset);
    carVoxel = {};
    rigid = {};
    carDynamics = {};
    gameplayValues = {};
    // Comes before the jump below, since `Follow` asks the manager for the position and in the
    // bonnet view would put the rig on the car itself.
    CameraSettingsManager::Instance().SetCameraPosition(RelativeCameraPosition::Back);
    SetInPlaceImmediately();
}

// Past and present focus are both set to the target, so the follow step at the end sees no
// movement to catch up with from an earlier place. Without a target only the smoothed distance
// changes.
void CarCameras::SetInPlaceImmediately() {
    currentDistance = distance;
    if (target) {
        targetPosition = lastTargetPosition = target->Position();
        GetTransform().SetRotation(TargetRotation());
    }
    Follow(engine::Time::Delta());
}

void CarCameras::SetDistance(float value) {
    distance = currentDistance = value;
}

// The detour through the obstacle check is taken only while that check serves this very camera and
// is pulling it in; at other times the camera's own fields are the true ones.
CarCameras::Distances CarCameras::Underneath() const {
    if (obstacles && obstacles->carCamera.Get() == this && obstacles->IsForcingDistance())
        return obstacles->Underneath();
    return {distance, distanceMin, distanceMax};
}

void CarCameras::SetUnderneath(const Distances& values) {
    if (obstacles && obstacles->carCamera.Get() == this && obstacles->IsForcingDistance())
        return obstacles->SetUnderneath(values);
    distance = values.distance;
    distanceMin = values.distanceMin;
    distanceMax = values.distanceMax;
}

void CarCameras::OnCreate() {
    camera = GetComponentInChildren<engine::Camera>(engine::Inactive::Include);
    CameraSettingsManager::Instance().RegisterCarCam(*this);
    // The rig's camera films the match: debris, decorations and the view tests of destruction follow it.
    if (camera)
        MultiplayerInitVoxel::GameplayCamera = camera;
}

void CarCameras::OnDestroy() {
    if (carVoxel)
        carVoxel->CarReset.Remove(this, &CarCameras::OnCarReset);
    // Cleared only while it still names this rig's camera, so that a rig which has taken over in
    // the meantime keeps its place.
    if (camera && MultiplayerInitVoxel::GameplayCamera == camera)
        MultiplayerInitVoxel::GameplayCamera = {};
}

void CarCameras::OnLateFrame() {
    Follow(engine::Time::Delta());
}

// Runs on every chase step, and repeats each lookup until it succeeds. The reset event is
// subscribed to only at the moment the controller is found, hence once per car.
void CarCameras::FindCar() {
    if (!rigid)
        rigid = target->GetComponentInParent<engine::Rigidbody>();
    // Found this frame, the car's ground flag is read from the next one on.
    if (carDynamics)
        targetOnGround = carDynamics->AllWheelsOnGround();
    else
        carDynamics = target->GetComponentInParent<CarDynamics>();
    // A car that is put back on the track is no longer out of the camera's reach.
    if (!carVoxel)
        if ((carVoxel = target->GetComponentInParent<MultiplayerCarControllerVoxel>())) {
            // Remembers which target the subscription belongs to, as `target` is public and can be
            // changed without going through `SetCarAsTarget`.
            initTarget = target;
            carVoxel->CarReset.Add(this, &CarCameras::OnCarReset);
        }
}

void CarCameras::OnCarReset(MultiplayerCarControllerVoxel& car) {
    // The camera has moved on to another car since: this one no longer concerns it.
    if (target != initTarget) {
        car.CarReset.Remove(this, &CarCameras::OnCarReset);
        return;
    }
    ResetCarOut();
}

Vector3 CarCameras::SmoothApproach(const Vector3& pastPosition, const Vector3& pastTarget, const Vector3& newTarget,
                                   float rate, float frameTime) const {
    // A frame without length would divide by zero below, so the position simply holds.
    if (frameTime <= 0)
        return pastPosition;
    // An exponential follow of a target that moves in a straight line between the two samples: at a steady speed
    // it trails by speed / rate.
    const float t = frameTime * rate;
    // The distance trailed at steady speed, as a vector: at 20 m/s and a rate of 5 it is 4 m long.
    // `f` is how far the past position was from that steady state, and it is the only part that
    // decays.
    const Vector3 v = (newTarget - pastTarget) / t;
    const Vector3 f = pastPosition - pastTarget + v;
    return newTarget - v + f * std::exp(-t);
}

// Gives the goal rotation without smoothing. On the ground it is the car's own rotation turned by
// yaw and pitch, which is also kept in `baseRotation` as the fallback for the air. In the air the
// view looks along the level part of the velocity and ignores the yaw; at 2 m/s or slower it uses
// both angles relative to the world.
Quaternion CarCameras::TargetRotation() {
    cameraMode = CameraMode::TargetRelative;
    if (targetOnGround) {
        const Quaternion yawTurn = engine::AngleAxis(yawAngle, target->Up());
        // Pitch turns about the right axis as the yaw has left it, so the camera tilts up and down
        // from whichever side it views the car.
        const Quaternion pitchTurn = engine::AngleAxis(pitchAngle, yawTurn * target->Right());
        baseRotation = pitchTurn * yawTurn * target->Rotation();
        return baseRotation;
    }
    if (!rigid)
        return baseRotation;
    const Vector3 velocity = rigid->Velocity();
    if (engine::Length(velocity) > 2) {
        if (!gameplayValues)
            gameplayValues = target->GetComponentInParent<GameplayValueCache>();
        // A car in a gravity zone falls its own way: level the view to that.
        const Vector3 gravity = gameplayValues && engine::SquaredLength(gameplayValues->Gravity) > 1e-6f
                                    ? gameplayValues->Gravity
                                    : engine::Physics::Instance().Gravity();
        // Turns world down onto gravity. Undoing that turn puts the fall along y, where it can be
        // struck out: with gravity straight down, a velocity of (3, -10, 4) leaves (3, 0, 4).
        const Quaternion down = engine::FromToRotation(-engine::Axis::up, gravity);
        Vector3 flat = engine::Inverse(down) * velocity;
        flat.y = 0;
        const Vector3 flatVelo = down * flat;
        // A car falling straight along gravity has no level direction to look in, so the last view
        // from the ground stays.
        if (engine::SquaredLength(flatVelo) < 1e-8f)
            return baseRotation;
        return engine::LookRotation(flatVelo, -gravity) * engine::AngleAxis(pitchAngle, engine::Axis::right);
    }
    return engine::FromEuler(pitchAngle, yawAngle, 0);
}

void CarCameras::Follow(float frameTime) {
    if (!target)
        return;
    engine::Transform& rig = GetTransform();
    Vector3 cameraPosition;
    Quaternion cameraRotation;
    // The bonnet view has no smoothing: the rig takes the car's pose outright. Focus and distance
    // are kept up to date all the same, so a later chase step starts from the car and not from an
    // old place.
    if (CameraSettingsManager::Instance().CurrentCameraPosition() == RelativeCameraPosition::Bonnet) {
        pitchAngle = 0;
        distance = currentDistance = distanceMin;
        rig.SetPose(target->Position(), target->Rotation());
        targetPosition = lastTargetPosition = target->Position();
        if (hasMinPosition)
            Fall();
        return;
    }
    if (follow) {
        const Vector3 look = target->Position() - follow->Position();
        // With both points in the same place there is no direction to look in, so the rig keeps
        // its rotation.
        const Quaternion goal = engine::SquaredLength(look) > 1e-8f ? engine::LookRotation(look) : rig.Rotation();
        const Quaternion rotation = engine::Slerp(rig.Rotation(), goal, 1 - std::exp(-rotationDampening * deltaTime));
        targetPosition =
            SmoothApproach(targetPosition, lastTargetPosition, follow->Position(), targetPositionDampening, frameTime);
        cameraPosition = targetPosition;
        cameraRotation = rotation;
        lastTargetPosition = follow->Position();
    } else {
        FindCar();
        // The limits are applied to the public field itself, and the lower one wins when they
        // cross. An obstacle pull can bring `distanceMax` below `distanceMin`.
        distance = std::max(std::min(distance, distanceMax), distanceMin);
        // Closes a share of the gap that depends on the frame time: with a damping of 5 and 0.02
        // s, about 9.5 percent.
        currentDistance +=
            (distance - currentDistance) * std::clamp(1 - std::exp(-distanceDamping * deltaTime), 0.f, 1.f);
        // Never nearer than 8 m, whatever the lower limit says: closer the car fills the screen.
        currentDistance = std::clamp(currentDistance, 8.f, 99999.f);
        // The floor keeps the rotation below turning even in a frame of no length, whereas the
        // focus uses the raw `frameTime` and stands still.
        deltaTime = std::max(frameTime, 0.005f);
        if (rigid) {
            if (targetOnGround) {
                const Vector3 velocity = rigid->Velocity();
                // Half a second of travel, but at most 85 percent of the distance: 30 m/s asks for
                // 15 m, which a camera 10 m away cuts to 8.5 m.
                const float lead = std::min(0.85f * currentDistance, 0.5f * engine::Length(velocity));
                // Negative when the car moves against the view, so a car reversing away from its
                // usual heading is led backwards.
                const float sign = engine::Dot(rig.Forward(), velocity) >= 0 ? 1.f : -1.f;
                veloCorrection += (target->Forward() * lead * sign - veloCorrection) * leadFactor;
            } else {
                veloCorrection += (Vector3{} - veloCorrection) * leadFactor;
            }
        }
        targetPosition = SmoothApproach(targetPosition, lastTargetPosition, target->Position() + veloCorrection,
                                        targetPositionDampening, frameTime);
        pitchAngle = ClampAngle(pitchAngle, pitchAngleMin, pitchAngleMax);
        const Quaternion rotation = engine::Slerp(rig.Rotation(), angularRotation * TargetRotation(),
                                                  1 - std::exp(-rotationDampening * deltaTime));
        // The camera sits straight back along its own view, which keeps the focus in the middle of
        // the picture while distance and rotation change independently.
        cameraPosition = targetPosition + rotation * Vector3{0, 0, -currentDistance};
        cameraRotation = rotation;
        lastTargetPosition = target->Position();
    }
    rig.SetPose(cameraPosition, cameraRotation);
    // Has to follow `SetPose`, because it records the finished position or replaces it.
    if (hasMinPosition)
        Fall();
}

// While the target is at or above `minY`, records where the rig stands and levels the child
// camera. Below it, the rig retreats from that recorded place and the child camera is aimed at the
// target. `carOut` and the retreat last until `ResetCarOut`, even if the target rises again.
void CarCameras::Fall() {
    if (target->Position().y >= minY) {
        if (camera)
            camera->GetTransform().SetLocalRotation(Quaternion{});
        lastPos = GetTransform().Position();
        return;
    }
    if (!carOut) {
        beforeCarOutPos = camera ? camera->GetTransform().Position() : GetTransform().Position();
        carOut = true;
    }
    Vector3 from = camera ? camera->GetTransform().Position() : GetTransform().Position();
    // The viewpoint counts as no lower than `minY`, so the direction is taken from the height of
    // the arena's limit even if the camera is under it.
    from.y = std::max(from.y, minY);
    Vector3 dir = target->Position() - from;
    const float length = engine::Length(dir);
    dir = length < 0.00001f ? Vector3{} : dir / length;
    // Backs away from where the car left the arena while watching it fall.
    GetTransform().SetPosition(lastPos - dir * carOutDis);
    // Grows per step, not per second: the first step stays at `lastPos`, and the 41st is 10 m away
    // from it.
    carOutDis += 0.25f;
    if (camera && engine::SquaredLength(dir) > 0)
        camera->GetTransform().SetRotation(engine::LookRotation(dir));
}

void CarCameras::StartLookAtAnimation(Vector3 crashPosition, float animationDuration) {
    // The interrupted animation is over: it would otherwise refuse every later start.
    if (isAnimatingLookFrom) {
        StopAllRoutines();
        isAnimatingLookFrom = false;
    }
    // A refused start raises no `LookAtAnimationFinished`, so a caller that waits for the event
    // needs a camera to be present.
    if (isAnimatingLookAt || !camera)
        return;
    isAnimatingLookAt = true;
    StartRoutine(LookAt(crashPosition, animationDuration));
}

// The crash position is taken by value because the routine outlives the call that started it. All
// three ways out of the loop, arrival, time-out and a crash at the rig's own position, clear the
// flag and raise the event.
engine::Routine CarCameras::LookAt(Vector3 crashPosition, float animationDuration) {
    const double start = engine::Time::Realtime();
    engine::Transform& view = camera->GetTransform();
    while (true) {
        const float elapsed = static_cast<float>(engine::Time::Realtime() - start);
        // Measured anew each frame, since the rig goes on following its target during the
        // animation.
        const Vector3 aim = crashPosition - GetTransform().Position();
        if (engine::SquaredLength(aim) < 1e-8f)
            break;
        const Quaternion goal = engine::LookRotation(aim);
        const Vector3 a = engine::ToEuler(goal), b = engine::ToEuler(view.Rotation());
        if (engine::SquaredLength(a - b) <= 0.1f || elapsed >= animationDuration)
            break;
        // The weight applies to what is left of the turn and grows with time, from 0.03 at 0.1 s
        // to 0.3 at 1 s, so the turn starts gently.
        view.SetRotation(engine::Lerp(view.Rotation(), goal, elapsed * 0.3f));
        co_await engine::NextFrame();
    }
    isAnimatingLookAt = false;
    LookAtAnimationFinished.Raise();
}

void CarCameras::StartLookFromAnimation() {
    if (isAnimatingLookAt) {
        StopAllRoutines();
        isAnimatingLookAt = false;
    }
    if (isAnimatingLookFrom || !camera)
        return;
    isAnimatingLookFrom = true;
    StartRoutine(LookFrom());
}

// Blends from a fixed starting rotation, so the turn is half done after 0.25 s. It raises the same
// event as `LookAt`, and listeners are not told which of the two has ended.
engine::Routine CarCameras::LookFrom() {
    const double start = engine::Time::Realtime();
    engine::Transform& view = camera->GetTransform();
    const Quaternion from = view.LocalRotation();
    float elapsed = 0;
    while (elapsed < 0.5f) {
        view.SetLocalRotation(engine::Lerp(from, Quaternion{}, elapsed / 0.5f));
        co_await engine::NextFrame();
        elapsed = static_cast<float>(engine::Time::Realtime() - start);
    }
    // The last blended frame falls short of the goal, so the exact rotation is set here.
    view.SetLocalRotation(Quaternion{});
    isAnimatingLookFrom = false;
    LookAtAnimationFinished.Raise();
}

void CarCameras::ResetCarOut() {
    carOut = false;
    carOutDis = 0;
}

// Lists the settings only. The smoothed state is left out, as is `obstacles`, which the obstacle
// check fills in when it is created.
void CarCameras::Describe(engine::TypeBuilder<CarCameras>& type) {
    type.Base<engine::Component>();
    type.Field("target", &CarCameras::target);
    type.Field("follow", &CarCameras::follow);
    type.Field("distance", &CarCameras::distance);
    type.Field("yawAngle", &CarCameras::yawAngle);
    type.Field("pitchAngle", &CarCameras::pitchAngle);
    type.Field("hasMinPosition", &CarCameras::hasMinPosition);
    type.Field("minY", &CarCameras::minY);
    type.Field("rotationDampening", &CarCameras::rotationDampening);
    type.Field("targetPositionDampening", &CarCameras::targetPositionDampening);
    type.Field("distanceDamping", &CarCameras::distanceDamping);
    type.Field("pitchAngleMin", &CarCameras::pitchAngleMin);
    type.Field("pitchAngleMax", &CarCameras::pitchAngleMax);
    type.Field("distanceMin", &CarCameras::distanceMin);
    type.Field("distanceMax", &CarCameras::distanceMax);
    type.Field("angularRotation", &CarCameras::angularRotation);
    type.Field("cameraMode", &CarCameras::cameraMode);
}

} // namespace holdvane
