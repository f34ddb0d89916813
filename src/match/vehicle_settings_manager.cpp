#include "match/vehicle_settings_manager.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "match/difficulty.h"
#include "match/level_data_manager.h"
#include "vehicle/car_proximity_sensor.h"

namespace holdvane {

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

CarCameraSettings CarCameraSettings::Defaults() {
    using P = RelativeCameraPosition;
    CarCameraSettings settings;
    settings.OutsideCameraPositions = {
        {P::Back, 0, 12, 14, CameraTarget::SensorCenter},   {P::Front, 180, 12, 14, CameraTarget::SensorCenter},
        {P::Right, 90, 12, 14, CameraTarget::SensorCenter}, {P::Left, -90, 12, 14, CameraTarget::SensorCenter},
        {P::Bonnet, 0, 5, 0, CameraTarget::SensorBonnet},
    };
    return settings;
}

void CarCameraSettings::Describe(engine::TypeBuilder<CarCameraSettings>& type) {
    type.Field("OutsideCameraPositions", &CarCameraSettings::OutsideCameraPositions);
    type.Field("OutsideMaxDistance", &CarCameraSettings::OutsideMaxDistance);
    type.Field("UseMirrors", &CarCameraSettings::UseMirrors);
    type.Field("UseMiddleMirror", &CarCameraSettings::UseMiddleMirror);
    type.Field("CabCameraPlacement", &CarCameraSettings::CabCameraPlacement);
}

void CabCameraPlacement::Describe(engine::TypeBuilder<CabCameraPlacement>& type) {
    type.Field("CabSensorOffset", &CabCameraPlacement::CabSensorOffset);
    type.Field("MirrorPlacement", &CabCameraPlacement::MirrorPlacement);
    type.Field("MirrorPlacementMiddle", &CabCameraPlacement::MirrorPlacementMiddle);
}

void VehicleSettings::Describe(engine::TypeBuilder<VehicleSettings>& type) {
    type.Field("SteeringSettings", &VehicleSettings::SteeringSettings);
    type.Field("CameraSettings", &VehicleSettings::CameraSettings);
}

VehicleSettingsManager& VehicleSettingsManager::Instance() {
    static VehicleSettingsManager manager;
    return manager;
}

std::string VehicleSettingsManager::CreateSettingsPath(const std::string& gameDifficulty,
                                                       const std::string& vehicleType) {
    return std::string(PathInResources) + vehicleType + "_" + (gameDifficulty.empty() ? "Normal" : gameDifficulty) +
           "_" + std::string(DataFileName);
}

std::shared_ptr<VehicleSettings> VehicleSettingsManager::LoadVehicleSettings(const std::string& gameDifficulty,
                                                                             const std::string& vehicleType,
                                                                             bool loadBackup) {
    std::shared_ptr<VehicleSettings> loaded;
    if (LevelDataManager::IsPlainName(vehicleType))
        loaded = LoadData<VehicleSettings>(CreateSettingsPath(gameDifficulty, vehicleType), false);
    if (!loaded && loadBackup) {
        engine::LogInfo("LOADING NORMAL, SPECIFIC NOT FOUND");
        if (LevelDataManager::IsPlainName(vehicleType))
            loaded = LoadData<VehicleSettings>(CreateSettingsPath(Difficulties::DefaultID(), vehicleType), false);
        if (!loaded)
            loaded = std::make_shared<VehicleSettings>();
    }
    if (loaded)
        CurrentVehicleSettings = *loaded;
    return loaded;
}

const VehicleSettings& VehicleSettingsManager::LoadVehicleSettings(const std::string& gameDifficulty,
                                                                   const std::string& vehicleType) {
    LoadVehicleSettings(gameDifficulty, vehicleType, true);
    return CurrentVehicleSettings;
}

} // namespace holdvane
