#include "engine/reflect/type_builder.h"
#include "presentation/cameras/camera_free_move.h"
#include "presentation/cameras/camera_rotation_swipe.h"
#include "presentation/cameras/car_cameras.h"
#include "presentation/cameras/obstacles_check.h"
#include "presentation/cameras/virtual_camera_activator.h"
#include "presentation/presentation_types.h"

namespace holdvane {

void RegisterCamerasTypes() {
    engine::TypeRegistry::Add<CarCameras, ObstaclesCheck, CameraFreeMove, CameraRotationSwipe,
                              VirtualCameraActivator>();
}

} // namespace holdvane
