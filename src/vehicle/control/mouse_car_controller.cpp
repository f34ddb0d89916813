/*
 * Polls the mouse and the named bindings and overwrites the inputs inherited from CarController;
 * pedals read as 0 or 1, with nothing between.
 */
#include "vehicle/control/mouse_car_controller.h"

#include "engine/canvas/screen.h"
#include "engine/input/input.h"
#include "engine/reflect/type_builder.h"

#include <algorithm>

namespace holdvane {

void MouseCarController::GetInput() {
    using engine::Input;
    using engine::MouseButton;
    throttleInput = Input::GetMouseButton(MouseButton::Left) ? 1.f : 0.f;
    brakeInput = Input::GetMouseButton(MouseButton::Right) ? 1.f : 0.f;
    handbrakeInput = Input::GetMouseButton(MouseButton::Middle) ? 1.f : 0.f;
    const float width = engine::Screen::Size().x;
    // Maps the pointer to -1 at the left edge and 1 at the right: at x 1440 on a screen 1920 wide
    // it gives 0.5. The clamp covers a pointer outside the window, and the width test avoids
    // dividing by zero.
    steerInput = width > 0 ? std::clamp(2 * (Input::MousePosition().x - width / 2) / width, -1.f, 1.f) : 0.f;
    clutchInput = std::clamp(Input::GetAxis(clutchAxis), 0.f, 1.f);
    startEngineInput = true;
    targetGear = ShiftedGear(shiftUpButton, shiftDownButton, false);
}

void MouseCarController::Describe(engine::TypeBuilder<MouseCarController>& type) {
    type.Base<CarController>();
    type.Field("clutchAxis", &MouseCarController::clutchAxis);
    type.Field("shiftUpButton", &MouseCarController::shiftUpButton);
    type.Field("shiftDownButton", &MouseCarController::shiftDownButton);
    type.Field("startEngineButton", &MouseCarController::startEngineButton);
}

} // namespace holdvane
