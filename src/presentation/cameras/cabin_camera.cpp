/*
 * Follows the match's events to seat the cabin rig in the player's car and to take it out again.
 * VehicleLoaded parents the rig to the car and applies the camera and mirror poses from the car's
 * settings; a finish, a restart or a level preload lets it go through Release. Placement also sets
 * angleX and angleY, and OnFrame keeps turning the camera toward them, so other code steers the
 * view by writing these two and not the camera's rotation.
 */
#include "presentation/cameras/cabin_camera.h"

#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "match/game_manager.h"
#include "match/vehicle_settings_manager.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "vehicle/vehicle.h"

#include <algorithm>

namespace holdvane {

namespace {

void Place(engine::Transform& transform, engine::Vector3 position, engine::Vector3 euler) {
    transform.SetLocalPosition(position);
    transform.SetLocalRotation(engine::FromEuler(euler));
}

void Enable(const engine::Ref<engine::Camera>& camera, bool on) {
    if (camera)
        camera->SetEnabled(on);
}

} // namespace

void CabinCamera::OnCreate() {
    if (cabCam)
        if (const auto camera = cabCam->GetComponent<engine::Camera>()) {
            CameraSettingsManager& settings = CameraSettingsManager::Instance();
            settings.RegisterCabinCam(camera);
            // Drawn only in the in-car view; the manager switches it with the view from now on.
            camera->SetEnabled(settings.CurrentCamType() == CameraSettingsManager::CameraType::Cabin);
        }
    if (const auto manager = GameManager::Instance()) {
        // A lambda, because PlaceCabinCamera has two overloads and its bare name would be
        // ambiguous; OnDestroy takes it off by its owner.
        manager->VehicleLoaded.Add(this, [this] { PlaceCabinCamera(); });
        manager->GameFinished.Add(this, &CabinCamera::Release);
        manager->GameRestart.Add(this, &CabinCamera::Release);
        manager->LevelPreload.Add(this, &CabinCamera::Release);
    }
}

void CabinCamera::OnDestroy() {
    // The handlers are bound to this component, so they must be gone before it is.
    if (const auto manager = GameManager::Instance()) {
        manager->VehicleLoaded.RemoveAll(this);
        manager->GameFinished.RemoveAll(this);
        manager->GameRestart.RemoveAll(this);
        manager->LevelPreload.RemoveAll(this);
    }
}

void CabinCamera::PlaceCabinCamera() {
    const auto manager = GameManager::Instance();
    const auto vehicle = manager ? manager->Vehicle() : engine::Ref<Vehicle>();
    if (!vehicle)
        return;
    engine::Transform& rig = GetTransform();
    // The pose the rig had when it was released does not matter, as the next lines reset it: the
    // rig's origin becomes the car's, from which the placement offsets count.
    rig.SetParent(&vehicle->GetTransform(), engine::Keep::LocalPose);
    rig.SetLocalRotation({1, 0, 0, 0});
    rig.SetLocalPosition(engine::Vector3(0));
    rig.SetLocalScale(engine::Vector3(1));
    const CarCameraSettings& settings = VehicleSettingsManager::Instance().CurrentVehicleSettings.CameraSettings;
    PlaceCabinCamera(settings.CabCameraPlacement, settings.UseMirrors, settings.UseMiddleMirror);
}

void CabinCamera::PlaceCabinCamera(const CabCameraPlacement& placement, bool useMirrors, bool useMiddleMirror) {
    if (cabCam) {
        Place(*cabCam, placement.CabSensorOffset.position, placement.CabSensorOffset.rotation);
        // The look angles start at the seat's own pitch and yaw; otherwise OnFrame would turn the
        // camera away from the seat's pose to the last angles.
        angleX = placement.CabSensorOffset.rotation.x;
        angleY = placement.CabSensorOffset.rotation.y;
    }
    const TransformValue& side = placement.MirrorPlacement;
    // Reflection flips x and the turns about y and z but not the pitch: a right mirror at (0.9,
    // 1.1, 0.4) turned (5, -20, 2) gives a left one at (-0.9, 1.1, 0.4) turned (5, 20, -2). With
    // useMirrors off the pose is left alone and only the camera is switched.
    if (const auto& left = mirrorCameras.leftMirror) {
        // The left mirror is the right one reflected across the car's middle.
        if (useMirrors)
            Place(left->GetTransform(), {-side.position.x, side.position.y, side.position.z},
                  {side.rotation.x, -side.rotation.y, -side.rotation.z});
        Enable(left, useMirrors);
    }
    if (const auto& right = mirrorCameras.rightMirror) {
        if (useMirrors)
            Place(right->GetTransform(), side.position, side.rotation);
        Enable(right, useMirrors);
    }
    if (const auto& middle = mirrorCameras.middleMirror) {
        // The middle mirror needs both flags; useMiddleMirror alone does not show it.
        const bool on = useMirrors && useMiddleMirror;
        if (on)
            Place(middle->GetTransform(), placement.MirrorPlacementMiddle.position,
                  placement.MirrorPlacementMiddle.rotation);
        Enable(middle, on);
    }
}

void CabinCamera::Release() {
    // Set free from the car, so that the rig outlives it, and kept in the match's own scene: the car may stand in a
    // level's scene that goes before the next car comes.
    GetTransform().SetParent({}, engine::Keep::WorldPose);
    // If no such scene is found, the rig is still free of the car but is not moved.
    if (const auto scene = engine::Scenes::Find(matchSceneName))
        engine::Scenes::Move(Object(), *scene);
}

void CabinCamera::OnFrame() {
    if (!cabCam)
        return;
    // At 60 frames a second and an angleSpeed of 3.5 this is about 0.058 of the remaining way; the
    // clamp keeps a frame longer than about 0.29 s from turning past the goal.
    const float t = std::clamp(engine::Time::Delta() * angleSpeed, 0.f, 1.f);
    cabCam->SetLocalRotation(engine::Lerp(cabCam->LocalRotation(), engine::FromEuler(angleX, angleY, 0), t));
}

void CabinCamera::MirrorCameras::Describe(engine::TypeBuilder<MirrorCameras>& type) {
    type.Field("leftMirror", &MirrorCameras::leftMirror);
    type.Field("rightMirror", &MirrorCameras::rightMirror);
    type.Field("middleMirror", &MirrorCameras::middleMirror);
}

void CabinCamera::Describe(engine::TypeBuilder<CabinCamera>& type) {
    type.Base<engine::Component>();
    type.Field("angleX", &CabinCamera::angleX);
    type.Field("angleY", &CabinCamera::angleY);
    type.Field("angleSpeed", &CabinCamera::angleSpeed);
    type.Field("cabCam", &CabinCamera::cabCam);
    type.Field("mirrorCameras", &CabinCamera::mirrorCameras);
    type.Command("PlaceCabinCamera", static_cast<void (CabinCamera::*)()>(&CabinCamera::PlaceCabinCamera));
}

} // namespace holdvane
