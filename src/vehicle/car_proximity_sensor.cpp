/*
 * Registers the marker's camera position with the engine's type builder, on top of the component
 * base.
 */
#include "vehicle/car_proximity_sensor.h"

#include "engine/reflect/type_builder.h"

namespace holdvane {

void CarProximitySensor::Describe(engine::TypeBuilder<CarProximitySensor>& type) {
    type.Base<engine::Component>();
    type.Field("relativePosition", &CarProximitySensor::relativePosition);
}

} // namespace holdvane
