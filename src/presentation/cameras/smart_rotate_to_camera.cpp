/*
 * Keeps an object roughly aligned with the chase camera without copying its small movements.
 * OnFrame measures the angle between the two forward directions, starts a turn once it passes
 * startRotationAngle and eases the object round until the rest is small. Changes of view and
 * loaded levels bypass the easing through SnapToCamera. Without a chase camera the object keeps
 * its rotation.
 */
#include "presentation/cameras/smart_rotate_to_camera.h"

#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "match/game_manager.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "presentation/cameras/car_cameras.h"

#include <cmath>

namespace holdvane {

namespace {

/// Below this, and no longer closing faster, the object counts as facing the camera's way.
constexpr float FacingStopAngle = 3; ///< degrees

engine::Ref<engine::Transform> ChaseCameraTransform() {
    const auto& chase = CameraSettingsManager::Instance().CarCamera();
    if (!chase)
        return {};
    return chase->GetTransform();
}

/// Each angle from 0 up to 360.
engine::Vector3 PositiveEulerAngles(const engine::Quaternion& rotation) {
    engine::Vector3 angles = engine::ToEuler(rotation);
    // The second fmod is needed because the first keeps the sign: -30 becomes 330, while 360 and 0
    // both end as 0.
    for (int i = 0; i < 3; ++i)
        angles[i] = std::fmod(std::fmod(angles[i], 360.f) + 360.f, 360.f);
    return angles;
}

/// Each angle of `from` moved the fraction t toward `to` along the shorter way round, so that a turn across 0° takes
/// the few degrees between the two rather than the rest of the circle.
engine::Vector3 TowardEulerAngles(const engine::Vector3& from, const engine::Vector3& to, float t) {
    engine::Vector3 angles;
    for (int i = 0; i < 3; ++i) {
        // The remainder lies between -180 and 180, so from 350 to 10 it is 20 rather than -340,
        // and a t of 0.25 gives 355. Results may leave the 0 to 360 range, which does no harm to
        // an angle.
        const float apart = std::remainder(to[i] - from[i], 360.f);
        angles[i] = from[i] + apart * t;
    }
    return angles;
}

} // namespace

void SmartRotateToCamera::OnCreate() {
    lastTime = engine::Time::UnscaledNow();
    CameraSettingsManager::Instance().CameraPositionChanged.Add(this, [this](auto, auto) { SnapToCamera(); });
    if (const auto match = GameManager::Instance())
        Subscribe(*match);
    else
        GameManager::InstanceInit.Add(this, &SmartRotateToCamera::Subscribe);
}

void SmartRotateToCamera::Subscribe(GameManager& match) {
    if (subscribed.Get() == &match)
        return;
    if (subscribed)
        subscribed->LevelLoaded.RemoveAll(this);
    subscribed = match;
    match.LevelLoaded.Add(this, &SmartRotateToCamera::SnapToCamera);
}

void SmartRotateToCamera::OnDestroy() {
    CameraSettingsManager::Instance().CameraPositionChanged.RemoveAll(this);
    GameManager::InstanceInit.RemoveAll(this);
    if (subscribed)
        subscribed->LevelLoaded.RemoveAll(this);
}

void SmartRotateToCamera::SnapToCamera() {
    if (const auto camera = ChaseCameraTransform())
        GetTransform().SetRotation(engine::FromEuler(PositiveEulerAngles(camera->Rotation())));
}

void SmartRotateToCamera::OnFrame() {
    const auto camera = ChaseCameraTransform();
    const float now = engine::Time::UnscaledNow();
    if (camera) {
        cameraForward = camera->Forward();
        const engine::Vector3 forward = GetTransform().Forward();
        currentAngle = engine::SquaredLength(forward) < 1e-12f || engine::SquaredLength(cameraForward) < 1e-12f
                           ? 0.f
                           : engine::Angle(forward, cameraForward);
        if (isRotating) {
            targetRotation = engine::FromEuler(PositiveEulerAngles(camera->Rotation()));
            const engine::Vector3 from = PositiveEulerAngles(GetTransform().Rotation());
            const engine::Vector3 to = PositiveEulerAngles(targetRotation);
            // The share grows with real time, so slow motion does not slow the turn: 0.02 s at 5
            // per second takes a tenth of what is left. The clamp makes a long frame land on the
            // goal instead of swinging past it.
            const float t = std::clamp((now - lastTime) * rotationDampening, 0.f, 1.f);
            GetTransform().SetRotation(engine::FromEuler(TowardEulerAngles(from, to, t)));
            // Both angles were measured before the turn of their frame. Being within 3 degrees is
            // not enough while the gap still shrinks by 3 or more a frame.
            if (currentAngle < FacingStopAngle && lastAngle - currentAngle < FacingStopAngle)
                isRotating = false;
        } else if (currentAngle > startRotationAngle) {
            isRotating = true;
        }
    }
    lastAngle = currentAngle;
    // Stored on idle frames too, so the first step of a new turn covers one frame and not the
    // whole wait before it.
    lastTime = now;
}

void SmartRotateToCamera::Describe(engine::TypeBuilder<SmartRotateToCamera>& type) {
    type.Base<engine::Component>();
    type.Field("startRotationAngle", &SmartRotateToCamera::startRotationAngle);
    type.Field("rotationDampening", &SmartRotateToCamera::rotationDampening);
}

} // namespace holdvane
