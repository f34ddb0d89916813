#include "vehicle/vehicle.h"

#include "engine/reflect/type_builder.h"

namespace holdvane {

void Vehicle::Describe(engine::TypeBuilder<Vehicle>& type) {
    type.Base<engine::Component>();
    type.Field("manualReverse", &Vehicle::manualReverse);
    type.Field("steeringSensitivity", &Vehicle::steeringSensitivity);
}

} // namespace holdvane
