/*
 * Adds the component and data types of the camera code to the engine's type registry, in five
 * grouped calls that make up one function. Nothing happens at load time: the types become known to
 * the registry only once `RegisterCamerasTypes` has been called. It keeps no state of its own and
 * creates no cameras.
 */
#include "engine/reflect/type_builder.h"
#include "presentation/cameras/cabin_camera.h"
#include "presentation/cameras/cabin_elements.h"
#include "presentation/cameras/camera_free_move.h"
#include "presentation/cameras/camera_render_host.h"
#include "presentation/cameras/camera_rotation_swipe.h"
#include "presentation/cameras/car_cameras.h"
#include "presentation/cameras/object_transparency_controller.h"
#include "presentation/cameras/obstacles_check.h"
#include "presentation/cameras/show_element_with_camera_type.h"
#include "presentation/cameras/smart_rotate_to_camera.h"
#include "presentation/cameras/spectator_camera.h"
#include "presentation/cameras/time_scale_update.h"
#include "presentation/cameras/timeline_camera_controller.h"
#include "presentation/cameras/timeline_director_controller.h"
#include "presentation/cameras/vehicle_automatic_camera.h"
#include "presentation/cameras/virtual_camera_activator.h"
#include "presentation/presentation_types.h"

namespace holdvane {

// A new camera type needs its name in one of these lists and its full definition included above,
// since the types are passed as template arguments.
void RegisterCamerasTypes() {
    engine::TypeRegistry::Add<ObjectTransparencyController, CarCameras, ObstaclesCheck, CameraFreeMove,
                              CameraRotationSwipe, VirtualCameraActivator, SpectatorCamera, SpectatorOverrideView,
                              TimelineDirectorController, TimelineCameraController, TimeScaleUpdate>();
    engine::TypeRegistry::Add<CameraPlaneState, CameraRenderPlane, CameraRenderHost, CameraRenderClient,
                              CameraSettingsMod, CameraShadowSettingsMod, FlipVerticallyOnDevices>();
    engine::TypeRegistry::Add<DisableInCabin, HideElementInCabin, CabinWheel, CameraAnchor, ActionFocus>();
    // `MirrorCameras` is nested in `CabinCamera`, so it can be named here only with the whole
    // definition of that class in view; a forward declaration would not do.
    engine::TypeRegistry::Add<CabinCamera::MirrorCameras, CabinCamera, EnableInCabView, CabinWheelAnimation,
                              CameraDoFDinstance, CameraLootAtEditor, CabinAccelerometerCamera,
                              CarCameraPerformanceHelper>();
    engine::TypeRegistry::Add<SmartRotateToCamera, VehicleAutomaticCamera, ShowElementWithCameraType>();
}

} // namespace holdvane
