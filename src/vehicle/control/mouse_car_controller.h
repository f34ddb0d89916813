#pragma once

#include "vehicle/control/car_controller.h"

#include <string>

namespace holdvane {

/// A driver steered with the mouse on a desktop: the pointer's distance from the middle of the screen steers, the
/// left button is the throttle, the right one the brake and the middle one the hand brake. Clutch and gears come
/// from named input axes and buttons.
class MouseCarController : public CarController {
public:
    std::string clutchAxis = "Clutch";
    std::string shiftUpButton = "ShiftUp";
    std::string shiftDownButton = "ShiftDown";
    /// Kept with the bindings; the engine keeps running, as with the axis driver.
    std::string startEngineButton = "StartEngine";

    static void Describe(engine::TypeBuilder<MouseCarController>& type);

protected:
    void GetInput() override;
};

} // namespace holdvane
