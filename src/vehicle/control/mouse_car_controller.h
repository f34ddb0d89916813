#pragma once

#include "vehicle/control/car_controller.h"

namespace holdvane {

/// A driver steered with the mouse on a desktop; it drives without input smoothing. Its inputs are written by
/// whoever holds the mouse, as a bot writes a plain controller's.
class MouseCarController : public CarController {
public:
    static void Describe(engine::TypeBuilder<MouseCarController>& type);
};

} // namespace holdvane
