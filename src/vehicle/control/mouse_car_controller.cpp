#include "vehicle/control/mouse_car_controller.h"

#include "engine/reflect/type_builder.h"

namespace holdvane {

void MouseCarController::Describe(engine::TypeBuilder<MouseCarController>& type) {
    type.Base<CarController>();
}

} // namespace holdvane
