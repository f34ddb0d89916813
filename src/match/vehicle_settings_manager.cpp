#include "match/vehicle_settings_manager.h"

#include "engine/reflect/type_builder.h"

namespace holdvane {

void VehicleSteeringSettings::Describe(engine::TypeBuilder<VehicleSteeringSettings>& type) {
    type.Field("SteerTimeDeviation", &VehicleSteeringSettings::SteerTimeDeviation);
    type.Field("MaxSteeringWheelRotation", &VehicleSteeringSettings::MaxSteeringWheelRotation);
    type.Field("ManualReverse", &VehicleSteeringSettings::ManualReverse);
}

void VehicleSettings::Describe(engine::TypeBuilder<VehicleSettings>& type) {
    type.Field("SteeringSettings", &VehicleSettings::SteeringSettings);
}

VehicleSettingsManager& VehicleSettingsManager::Instance() {
    static VehicleSettingsManager manager;
    return manager;
}

} // namespace holdvane
