/*
 * Loads the steering and camera settings of the current car and computes the camera views that
 * serve as defaults. A load that allows a backup tries the requested difficulty, then the default
 * one, then built-in values, and copies the outcome into `CurrentVehicleSettings`, which the
 * single manager shares with its users. The `Describe` methods register the fields of each
 * settings type under fixed names.
 */
#include "match/vehicle_settings_manager.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "match/difficulty.h"
#include "match/level_data_manager.h"
#include "vehicle/car_proximity_sensor.h"

namespace holdvane {

// The registered names are strings of their own: renaming a member does not change them.
void VehicleSteeringSettings::Describe(engine::TypeBuilder<VehicleSteeringSettings>& type) {
    type.Field("SteerTimeDeviation", &VehicleSteeringSettings::SteerTimeDeviation);
    type.Field("MaxSteeringWheelRotation", &VehicleSteeringSettings::MaxSteeringWheelRotation);
    type.Field("ManualReverse", &VehicleSteeringSettings::ManualReverse);
}

void OutsideCameraSetting::Describe(engine::TypeBuilder<OutsideCameraSetting>& type) {
    type.Field("RelativePosition", &OutsideCameraSetting::RelativePosition);
    type.Field("YawAngle", &OutsideCameraSetting::YawAngle);
    type.Field("Distance", &OutsideCameraSetting::Distance);
    type.Field("PitchAngle", &OutsideCameraSetting::PitchAngle);
    type.Field("Target", &OutsideCameraSetting::Target);
}

// The centre is compared as a whole value and gets yaw 0 and pitch 90, looking straight down;
// every other position gets pitch 19. Distance and target keep the member defaults, 34 m and the
// centre sensor.
OutsideCameraSetting::OutsideCameraSetting(RelativeCameraPosition position)
    : RelativePosition(position), YawAngle(position == RelativeCameraPosition::Center ? 0 : GenerateYawAngle(position)),
      PitchAngle(position == RelativeCameraPosition::Center ? 90.f : 19.f) {}

// The relative position and the pitch keep their member defaults, 1 and 19, whatever height and
// pitch are passed.
OutsideCameraSetting::OutsideCameraSetting(float yaw, float distance, float /*height*/, float /*pitch*/,
                                           CameraTarget target)
    : YawAngle(yaw), Distance(distance), Target(target) {}

bool OutsideCameraSetting::IsFlagSet(RelativeCameraPosition flags, RelativeCameraPosition flag) {
    // A `flag` of zero has no bits to share, so the answer for it is false.
    return (static_cast<std::int32_t>(flags) & static_cast<std::int32_t>(flag)) != 0;
}

// Starts from behind (0) or in front (180) and adds a sideways step. Back with left gives 0 + 45 =
// 45, left alone 90, front with left 180 - 45 = 135. Front with right gives 180 + 45 = 225, the
// same direction as -135, since the result is not wrapped.
float OutsideCameraSetting::GenerateYawAngle(RelativeCameraPosition position) {
    using P = RelativeCameraPosition;
    // The yaw turns the camera's gaze to the right, so a positive angle puts the camera at the car's left.
    float angle = IsFlagSet(position, P::Front) ? 180.f : 0.f;
    float side = IsFlagSet(position, P::Back) ? 45.f : 90.f;
    // Seen from the front, the way to the car's left runs back from 180 towards 90, so the step
    // changes sign. Unchanged, it would put a front left view at the car's right.
    if (IsFlagSet(position, P::Front))
        side = -(side / 2);
    if (IsFlagSet(position, P::Left))
        angle += side;
    if (IsFlagSet(position, P::Right))
        angle -= side;
    return angle;
}

CarCameraSettings CarCameraSettings::Defaults() {
    using P = RelativeCameraPosition;
    CarCameraSettings settings;
    // Each position goes through the constructor that takes only a position, which works out its
    // yaw and pitch.
    for (const P position : {P::Back, P::Front, P::Right, P::Left, P::Center, P::Free, P::Bonnet})
        settings.OutsideCameraPositions.emplace_back(position);
    return settings;
}

void CarCameraSettings::Describe(engine::TypeBuilder<CarCameraSettings>& type) {
    type.Field("OutsideCameraPositions", &CarCameraSettings::OutsideCameraPositions);
    type.Field("OutsideMinDistance", &CarCameraSettings::OutsideMinDistance);
    type.Field("OutsideMaxDistance", &CarCameraSettings::OutsideMaxDistance);
    type.Field("UseMirrors", &CarCameraSettings::UseMirrors);
    type.Field("UseMiddleMirror", &CarCameraSettings::UseMiddleMirror);
    type.Field("CabCameraPlacement", &CarCameraSettings::CabCameraPlacement);
}

void CabCameraPlacement::Describe(engine::TypeBuilder<CabCameraPlacement>& type) {
    type.Field("CabSensorOffset", &CabCameraPlacement::CabSensorOffset);
    type.Field("MirrorPlacement", &CabCameraPlacement::MirrorPlacement);
    type.Field("MirrorPlacementMiddle", &CabCameraPlacement::MirrorPlacementMiddle);
    type.Field("MirrorPlacementLeft", &CabCameraPlacement::MirrorPlacementLeft);
}

void MeshHiding::Describe(engine::TypeBuilder<MeshHiding>& type) {
    type.Field("enableMeshHiding", &MeshHiding::enableMeshHiding);
    type.Field("MeshHideDistance", &MeshHiding::MeshHideDistance);
    type.Field("meshObject", &MeshHiding::meshObject);
    type.Field("hideAllChildMesh", &MeshHiding::hideAllChildMesh);
}

void VehicleSettingsData::Describe(engine::TypeBuilder<VehicleSettingsData>& type) {
    type.Field("SteeringSettings", &VehicleSettingsData::SteeringSettings);
    type.Field("CameraSettings", &VehicleSettingsData::CameraSettings);
}

VehicleSettingsManager& VehicleSettingsManager::Instance() {
    // Created on the first call and kept until the program ends, so the current settings outlast a
    // single level.
    static VehicleSettingsManager manager;
    return manager;
}

std::string VehicleSettingsManager::CreateSettingsPath(const std::string& gameDifficulty,
                                                       const std::string& vehicleType) {
    // An empty difficulty with the vehicle "Van" gives
    // "VehicleSettings/Van_Normal_VehicleSettings"; the folder constant already ends in a slash.
    return std::string(PathInResources) + vehicleType + "_" + (gameDifficulty.empty() ? "Normal" : gameDifficulty) +
           "_" + std::string(DataFileName);
}

std::shared_ptr<VehicleSettingsData> VehicleSettingsManager::LoadVehicleSettings(const std::string& gameDifficulty,
                                                                                 const std::string& vehicleType,
                                                                                 bool loadBackup) {
    std::shared_ptr<VehicleSettingsData> loaded;
    // A vehicle name that is not plain is never put into a path. It counts as a missing document,
    // so with a backup allowed it ends at the built-in defaults.
    if (LevelDataManager::IsPlainName(vehicleType))
        loaded = LoadData<VehicleSettingsData>(CreateSettingsPath(gameDifficulty, vehicleType), false);
    if (!loaded && loadBackup) {
        engine::LogInfo("LOADING NORMAL, SPECIFIC NOT FOUND");
        if (LevelDataManager::IsPlainName(vehicleType))
            loaded = LoadData<VehicleSettingsData>(CreateSettingsPath(Difficulties::DefaultID(), vehicleType), false);
        // The last resort makes the result non-null whenever a backup is allowed, so the settings
        // of the previous car cannot stay in force.
        if (!loaded)
            loaded = std::make_shared<VehicleSettingsData>();
    }
    // Copied by value: a later change to the returned object does not reach the current settings.
    if (loaded)
        CurrentVehicleSettings = *loaded;
    return loaded;
}

const VehicleSettingsData& VehicleSettingsManager::LoadVehicleSettings(const std::string& gameDifficulty,
                                                                       const std::string& vehicleType) {
    // The returned pointer can be ignored because a load with backup always fills
    // `CurrentVehicleSettings`. The reference given out is to that member, so the next successful
    // load changes what its holder sees.
    LoadVehicleSettings(gameDifficulty, vehicleType, true);
    return CurrentVehicleSettings;
}

} // namespace holdvane
