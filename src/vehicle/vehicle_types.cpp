#include "vehicle/vehicle_types.h"

#include "engine/reflect/type_builder.h"
#include "vehicle/vehicle.h"

namespace holdvane {

void RegisterVehicleTypes() {
    engine::TypeRegistry::Add<Vehicle>();
}

} // namespace holdvane
