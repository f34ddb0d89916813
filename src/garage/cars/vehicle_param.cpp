/*
 * Registers a component carrying a car id under the type name "Holdvane.VehicleParam", with
 * "vehicle" as its described field.
 */
#include "garage/cars/vehicle_param.h"

#include "engine/reflect/type_builder.h"

namespace holdvane {

void VehicleParam::Describe(engine::TypeBuilder<VehicleParam>& type) {
    type.Name("Holdvane.VehicleParam");
    type.Base<Velmoran::Events::EventParameterComponent>();
    type.Field("vehicle", &VehicleParam::vehicle);
}

} // namespace holdvane
