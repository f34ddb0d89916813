/*
 * Turns the outside view between back and front each frame to suit the way the filmed car drives.
 */
#include "presentation/cameras/vehicle_automatic_camera.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "match/game_manager.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "vehicle/vehicle.h"

namespace holdvane {

void VehicleAutomaticCamera::OnCreate() {
    // A vehicle already set in the scene is kept; otherwise the one on the same object is used.
    if (!Vehicle)
        Vehicle = GetComponent<holdvane::Vehicle>();
}

void VehicleAutomaticCamera::OnFrame() {
    using P = RelativeCameraPosition;
    CameraSettingsManager& cameras = CameraSettingsManager::Instance();
    if (!Vehicle || cameras.CurrentCamType() != CameraSettingsManager::CameraType::Outside)
        return;
    // Every car wears this; only the one the match films turns the view, not a rival backing off a wall.
    const auto match = GameManager::Instance();
    if (!match || match->Vehicle().Get() != Vehicle.Get())
        return;
    const P position = cameras.CurrentCameraPosition();
    // A view from another position is the player's choice and is left alone.
    if (position != P::Back && position != P::Front)
        return;
    // Between the two thresholds the present view stays. With a buffer of 1.1, a reading of -1.2
    // turns the view to the front, and -0.5 or 0.8 then changes nothing; it takes more than 1.1 to
    // bring it back behind the car.
    const float direction = Vehicle->DrivingDirection();
    if (direction > switchBuffer && position != P::Back)
        cameras.SetCameraPosition(P::Back);
    else if (direction < -switchBuffer && position != P::Front)
        cameras.SetCameraPosition(P::Front);
}

void VehicleAutomaticCamera::Describe(engine::TypeBuilder<VehicleAutomaticCamera>& type) {
    type.Base<engine::Component>();
    type.Field("Vehicle", &VehicleAutomaticCamera::Vehicle);
    type.Field("switchBuffer", &VehicleAutomaticCamera::switchBuffer);
}

} // namespace holdvane
