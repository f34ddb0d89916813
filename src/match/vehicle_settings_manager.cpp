#include "match/vehicle_settings_manager.h"

#include "engine/reflect/type_builder.h"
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
}

void VehicleSettings::Describe(engine::TypeBuilder<VehicleSettings>& type) {
    type.Field("SteeringSettings", &VehicleSettings::SteeringSettings);
    type.Field("CameraSettings", &VehicleSettings::CameraSettings);
}

VehicleSettingsManager& VehicleSettingsManager::Instance() {
    static VehicleSettingsManager manager;
    return manager;
}

} // namespace holdvane
