#pragma once

#include "engine/math/quaternion.h"
#include "engine/scene/component.h"
#include "presentation/cameras/camera_controller.h"

namespace engine {
class Camera;
class Rigidbody;
} // namespace engine

namespace holdvane {

class CarDynamics;
class GameplayValueCache;
class MultiplayerCarControllerVoxel;
class ObstaclesCheck;

/// The chase camera: keeps its camera at a smoothed distance behind or around a target, leads it along the car's
/// velocity, levels itself to the car's travel while airborne, and backs away when the car falls out of the arena.
/// The camera settings manager sets its angles, distance and target from the car's outside camera settings.
class CarCameras : public engine::Component, public ICameraController {
public:
    enum class CameraMode { WorldRelative = 0, TargetRelative = 1 };

    void EnableCameraController() override { SetEnabled(true); }
    void DisableCameraController() override { SetEnabled(false); }
    void SetInPositionImmediately() override { SetInPlaceImmediately(); }
    void SetCarAsTarget(Vehicle& car) override;
    void ToggleView() override {}

    /// Distance, focus and rotation jump to their goals, then one follow step runs.
    void SetInPlaceImmediately();
    /// Both the wanted and the smoothed distance, without smoothing.
    void SetDistance(float value);
    void OnDistanceChanged(bool allowIncrease) { DistanceChanged.Raise(allowIncrease); }
    /// Back into -360..360 once, then clamped.
    static float ClampAngle(float angle, float min, float max);
    /// An angle above 180 degrees as the same turn the other way round.
    static float FixAngle(float a) { return a > 180 ? a - 360 : a; }
    /// One follow step, as after a frame of `frameTime` s.
    void Follow(float frameTime);

    const engine::Ref<engine::Camera>& GetCamera() const { return camera; }
    float CurrentDistance() const { return currentDistance; }
    const engine::Vector3& TargetPosition() const { return targetPosition; }
    bool CarOut() const { return carOut; }
    void ResetCarOut();

    /// Turns the camera towards a crash over at most `animationDuration` s of real time, then raises
    /// `LookAtAnimationFinished`. Stops a look-from animation; refused while a look-at one runs.
    void StartLookAtAnimation(engine::Vector3 crashPosition, float animationDuration);
    /// Turns the camera back to the rig's own view over 0.5 s of real time, then raises `LookAtAnimationFinished`.
    void StartLookFromAnimation();
    engine::Event<> LookAtAnimationFinished;

    /// Raised with false by the pinch zoom and with true whenever a camera setting is applied.
    engine::Event<bool> DistanceChanged;

    /// The wanted distance and its limits.
    struct Distances {
        float distance = 0, distanceMin = 0, distanceMax = 0;
    };
    /// The distances as they stand beneath the pull of an obstacle in the view: the camera's own while nothing is in
    /// the way, else those it gets back when the view clears. What changes them for a while, as a camera zone,
    /// reads and writes them here, so that a pull that starts or ends meanwhile neither keeps nor gives back the
    /// other's values.
    Distances Underneath() const;
    void SetUnderneath(const Distances& values);
    /// The obstacle check that pulls this camera in; it names itself here.
    engine::Ref<ObstaclesCheck> obstacles;

    engine::Ref<engine::Transform> target;
    /// When set, the camera stands here and looks at `target`.
    engine::Ref<engine::Transform> follow;
    float distance = 10;  ///< m, wanted
    float yawAngle = 0;   ///< degrees around the target's up axis
    float pitchAngle = 0; ///< degrees, within the pitch limits
    bool hasMinPosition = false;
    float minY = 0;                    ///< m; a target below counts as fallen out of the arena
    float rotationDampening = 4;       ///< 1/s
    float targetPositionDampening = 5; ///< 1/s
    float distanceDamping = 5;         ///< 1/s
    float pitchAngleMin = -2, pitchAngleMax = 90;
    float distanceMin = 5, distanceMax = 100; ///< m
    engine::Quaternion angularRotation;
    CameraMode cameraMode = CameraMode::WorldRelative;

    static void Describe(engine::TypeBuilder<CarCameras>& type);

private:
    void OnCreate() override;
    void OnDestroy() override;
    void OnLateFrame() override;

    engine::Quaternion TargetRotation();
    engine::Vector3 SmoothApproach(const engine::Vector3& pastPosition, const engine::Vector3& pastTarget,
                                   const engine::Vector3& newTarget, float rate, float frameTime) const;
    void FindCar();
    void Fall();
    engine::Routine LookAt(engine::Vector3 crashPosition, float animationDuration);
    engine::Routine LookFrom();
    void OnCarReset(MultiplayerCarControllerVoxel& car);

    engine::Ref<engine::Camera> camera;
    engine::Vector3 targetPosition, lastTargetPosition, veloCorrection, lastPos;
    float currentDistance = 0;
    float deltaTime = 0; ///< The clamped frame time of the previous chase step.
    bool targetOnGround = true;
    engine::Ref<engine::Rigidbody> rigid;
    engine::Ref<CarDynamics> carDynamics;
    engine::Ref<GameplayValueCache> gameplayValues;
    /// The match controller of the car followed, found with the target it had then.
    engine::Ref<MultiplayerCarControllerVoxel> carVoxel;
    engine::Ref<engine::Transform> initTarget;
    engine::Quaternion baseRotation;
    bool carOut = false;
    float carOutDis = 0;
    engine::Vector3 beforeCarOutPos;
    bool isAnimatingLookAt = false, isAnimatingLookFrom = false;
};

} // namespace holdvane
