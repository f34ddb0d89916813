/*
 * Turns pointer drags into camera movement, with the touches held in `touches` as the state shared
 * by the three handlers. A begun drag switches the camera settings to free mode and records the
 * finger; each drag step then goes to one of three places: the pinch zoom, the chase camera's
 * angles or the in-car look. The end of a drag forgets the finger and raises `CameraMoved`.
 * `Ignored` is asked in each handler, so a drag can become ignored halfway through.
 */
#include "presentation/cameras/camera_free_move.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "presentation/cameras/cabin_camera.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "presentation/cameras/car_cameras.h"
#include "ui/input/player_input.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

engine::Ref<CameraFreeMove> CameraFreeMove::Instance() {
    if (!instance) {
        engine::LogError("FOOOOOT");
        instance = engine::Scenes::FindComponent<CameraFreeMove>();
    }
    return instance;
}

void CameraFreeMove::OnCreate() {
    instance = *this;
}

void CameraFreeMove::OnStart() {
    if (!carCamera)
        carCamera = CameraSettingsManager::Instance().CarCamera();
}

void CameraFreeMove::OnDestroy() {
    // A newer component may have taken over `instance` in its own OnCreate; only the one still
    // registered clears it.
    if (instance.Get() == this)
        instance = {};
}

bool CameraFreeMove::Ignored() const {
    return disabled || CameraSettingsManager::Instance().CurrentCameraPosition() == RelativeCameraPosition::Bonnet;
}

void CameraFreeMove::OnBeginDrag(engine::PointerEventData& eventData) {
    if (Ignored())
        return;
    CameraSettingsManager::Instance().SetCameraPosition(RelativeCameraPosition::Free);
    const auto same = [&](const Touch& touch) { return touch.pointerId == eventData.pointerId; };
    if (std::none_of(touches.begin(), touches.end(), same))
        touches.push_back({eventData.pointerId, eventData.position});
    // The pinch needs a starting spread, or its first step would measure against an old gesture
    // and jump.
    if (touches.size() == 2)
        lastSqrMagnitude = engine::SquaredLength(touches[0].position - touches[1].position);
}

void CameraFreeMove::OnDrag(engine::PointerEventData& eventData) {
    if (Ignored())
        return;
    for (Touch& touch : touches)
        if (touch.pointerId == eventData.pointerId)
            touch.position = eventData.position;
    // The absolute value keeps the lower bound from passing the upper one, which `std::clamp`
    // requires. With the limit at 30, a movement of 4 gives 20 and one of 10 gives 50, cut to 30.
    const float limit = std::abs(maxCameraRotationIncrease);
    deltaPosition = {std::clamp(5 * eventData.delta.x, -limit, limit),
                     -std::clamp(5 * eventData.delta.y, -limit, limit), 0};
    if (Velmoran::PlayerInput::Instance().ReverseSteering().Value())
        deltaPosition.x = -deltaPosition.x;
    if (!carCamera)
        return;
    const bool pinching = touches.size() >= 2 &&
                          (touches[0].pointerId == eventData.pointerId || touches[1].pointerId == eventData.pointerId);
    if (pinching) {
        // Fingers moving apart bring the camera closer.
        const float s = engine::SquaredLength(touches[0].position - touches[1].position);
        // Limits may cross once a car's size raises the minimum: the minimum wins, as in the follow step.
        const float wanted =
            std::max(std::min(carCamera->distance + (lastSqrMagnitude - s) / 100, carCamera->distanceMax),
                     carCamera->distanceMin);
        // Covers a share of the way, 0.8 times the frame time; the clamp stops a frame longer than
        // 1.25 s from overshooting.
        carCamera->distance +=
            (wanted - carCamera->distance) * std::clamp(engine::Time::Delta() * distanceChangeSpeed, 0.f, 1.f);
        carCamera->OnDistanceChanged(false);
        lastSqrMagnitude = s;
        return;
    }
    if (freezeCabCameraSwipe) {
        carCamera->yawAngle += deltaPosition.x / 3;
        carCamera->pitchAngle += deltaPosition.y / 3;
    } else if (cabinCamera &&
               CameraSettingsManager::Instance().CurrentCamType() == CameraSettingsManager::CameraType::Cabin) {
        // A full step of 30 turns the look by 3 degrees, so five such steps go from the centre to
        // the sideways limit of 15.
        cabinCamera->angleY = std::clamp(cabinCamera->angleY + deltaPosition.x / 10, cabinPanYMin, cabinPanYMax);
        cabinCamera->angleX = std::clamp(cabinCamera->angleX + deltaPosition.y / 10, cabinPanXMin, cabinPanXMax);
    }
}

void CameraFreeMove::OnEndDrag(engine::PointerEventData& eventData) {
    if (cabinCamera && !freezeCabCameraSwipe) {
        // The in-car look springs back to straight ahead when the finger lifts.
        engine::LogInfo("freeze: {}", freezeCabCameraSwipe);
        cabinCamera->angleX = 0;
        cabinCamera->angleY = 0;
    }
    // Runs even when drags are ignored: a finger lifted after `disabled` was set would otherwise
    // stay in the list and count towards a later pinch.
    std::erase_if(touches, [&](const Touch& touch) { return touch.pointerId == eventData.pointerId; });
    if (!Ignored())
        OnCameraMoved();
}

void CameraFreeMove::Describe(engine::TypeBuilder<CameraFreeMove>& type) {
    type.Base<engine::Component>();
    type.Field("disabled", &CameraFreeMove::disabled);
    type.Field("carCamera", &CameraFreeMove::carCamera);
    type.Field("cabinCamera", &CameraFreeMove::cabinCamera);
    type.Field("freezeCabCameraSwipe", &CameraFreeMove::freezeCabCameraSwipe);
    type.Field("maxCameraRotationIncrease", &CameraFreeMove::maxCameraRotationIncrease);
}

} // namespace holdvane
