#include "garage/garage_types.h"

#include "engine/reflect/type_builder.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/vehicles_info.h"

namespace holdvane {

void RegisterGarageTypes() {
    engine::TypeRegistry::Add<CarUpgradeValues, VehicleInfo, VehiclesInfoConfigNode, VehiclesInfo>();
}

} // namespace holdvane
