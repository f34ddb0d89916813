/*
 * Registers the two controllers and the button look with the reflection system; no driving logic
 * runs here.
 */
#include "vehicle/control/package_car_controllers.h"

#include "engine/reflect/type_builder.h"

namespace holdvane {

void MouseCarController::Describe(engine::TypeBuilder<MouseCarController>& type) {
    type.Base<CarController>();
}

void MobileCarController::TouchButton::Describe(engine::TypeBuilder<TouchButton>& type) {
    // The nested type gets a name qualified by its owner, so the plain name TouchButton stays free
    // for others.
    type.Name("MobileCarController.TouchButton");
    type.Field("alphaButtonDown", &TouchButton::alphaButtonDown);
    type.Field("alphaButtonReleased", &TouchButton::alphaButtonReleased);
}

// Each button is a field of the nested type, so its two opacities are reached through it.
void MobileCarController::Describe(engine::TypeBuilder<MobileCarController>& type) {
    type.Base<CarController>();
    type.Field("throttleButton", &MobileCarController::throttleButton);
    type.Field("brakeButton", &MobileCarController::brakeButton);
    type.Field("handbrakeButton", &MobileCarController::handbrakeButton);
    type.Field("gearUpButton", &MobileCarController::gearUpButton);
    type.Field("gearDownButton", &MobileCarController::gearDownButton);
}

} // namespace holdvane
