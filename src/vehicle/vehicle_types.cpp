#include "vehicle/vehicle_types.h"

#include "engine/reflect/type_builder.h"
#include "vehicle/car_proximity_sensor.h"
#include "vehicle/skidmarks/skidmarks.h"
#include "vehicle/sound/sound_controller.h"
#include "vehicle/vehicle.h"

namespace holdvane {

void RegisterVehicleTypes() {
    engine::TypeRegistry::Add<Vehicle>();
    engine::TypeRegistry::Add<CarProximitySensor>();
    engine::TypeRegistry::Add<SoundController>();
    engine::TypeRegistry::Add<Skidmarks>();
}

} // namespace holdvane
