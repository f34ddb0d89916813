/*
 * Offers camera actions as commands with plain arguments. The four SetCameraType variants meet in
 * Switch, which hands Target and Follow to the switcher; the others prepare those two points or
 * this object's own place, so they belong before the switch that uses them.
 * TransitionTimelineToCabinCamera leaves the work to the spectator rig.
 */
#include "presentation/cameras/timeline_camera_controller.h"

#include "engine/animation/virtual_camera.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/cameras/spectator_camera.h"
#include "presentation/cameras/timeline_director_controller.h"
#include "presentation/cameras/virtual_camera_activator.h"

namespace holdvane {

using CameraType = VirtualCameraActivator::CameraType;

void TimelineCameraController::Switch(int type, bool fade, bool hud) {
    // The number is checked before the cast, with Timeline taken as the highest kind. A kind added
    // behind it would be refused here.
    if (type < 0 || type > static_cast<int>(CameraType::Timeline))
        return;
    // Without hud an empty optional is passed, not false: the call then makes no demand about the
    // HUD instead of hiding it.
    VirtualCameraActivator::SetCameraType(static_cast<CameraType>(type), Target, Follow, fade,
                                          hud ? std::optional<bool>(true) : std::nullopt);
}

void TimelineCameraController::SetCameraType(int type) {
    Switch(type, false, false);
}
void TimelineCameraController::SetCameraTypeWithTransition(int type) {
    Switch(type, true, false);
}
void TimelineCameraController::SetCameraTypeWithHudEnabled(int type) {
    Switch(type, false, true);
}
void TimelineCameraController::SetCameraTypeWithTransitionWithHudEnabled(int type) {
    Switch(type, true, true);
}

void TimelineCameraController::MoveToPlayersCar(bool alignRotation) {
    const auto car = MultiplayerInitVoxel::GetCurrentLocalCar();
    if (!car)
        return;
    GetTransform().SetPosition(car->GetTransform().Position());
    if (alignRotation)
        GetTransform().SetRotation(car->GetTransform().Rotation());
}

void TimelineCameraController::SetTargetOnGameplayTarget() {
    const auto view = VirtualCameraActivator::GetCamera();
    // Copies the position once. Target is moved, not replaced, and does not follow the car view's
    // subject afterwards.
    if (view && view->lookAt && Target)
        Target->SetPosition(view->lookAt->Position());
}

void TimelineCameraController::SetFollowOnGameplayCamera() {
    // Uses the place of the gameplay camera itself, so a following switch can begin where that
    // camera stands.
    if (const auto& camera = MultiplayerInitVoxel::GameplayCamera; camera && Follow)
        Follow->SetPosition(camera->GetTransform().Position());
}

void TimelineCameraController::SetTargetOnCutsceneTarget() {
    // Replaces the reference instead of moving the object, so a later SetTargetOnGameplayTarget
    // moves the shared cutscene target. A view already started keeps the point it was given.
    Target = TimelineDirectorController::CutsceneTarget;
}

void TimelineCameraController::TransitionTimelineToCabinCamera(float duration) {
    // The points that glide are those the rig stored at its last timeline activation, which may
    // differ from this object's present Target and Follow. Without a rig nothing happens, and no
    // switch to the cabin view follows.
    if (const auto spectator = SpectatorCamera::Instance())
        spectator->StartTransitionTimelineToCabinView(duration);
}

void TimelineCameraController::Describe(engine::TypeBuilder<TimelineCameraController>& type) {
    type.Base<engine::Component>();
    type.Field("Target", &TimelineCameraController::Target);
    type.Field("Follow", &TimelineCameraController::Follow);
    type.Command("SetCameraType", &TimelineCameraController::SetCameraType);
    type.Command("SetCameraTypeWithTransition", &TimelineCameraController::SetCameraTypeWithTransition);
    type.Command("SetCameraTypeWithHudEnabled", &TimelineCameraController::SetCameraTypeWithHudEnabled);
    type.Command("SetCameraTypeWithTransitionWithHudEnabled",
                 &TimelineCameraController::SetCameraTypeWithTransitionWithHudEnabled);
    type.Command("MoveToPlayersCar", &TimelineCameraController::MoveToPlayersCar);
    type.Command("SetTargetOnGameplayTarget", &TimelineCameraController::SetTargetOnGameplayTarget);
    type.Command("SetFollowOnGameplayCamera", &TimelineCameraController::SetFollowOnGameplayCamera);
    type.Command("SetTargetOnCutsceneTarget", &TimelineCameraController::SetTargetOnCutsceneTarget);
    type.Command("TransitionTimelineToCabinCamera", &TimelineCameraController::TransitionTimelineToCabinCamera);
    type.Command("GC", &TimelineCameraController::GC);
    type.Command("SetTimelineActive", &TimelineCameraController::SetTimelineActive);
}

} // namespace holdvane
