#pragma once

#include "vehicle/control/car_controller.h"

namespace holdvane {

/// A driver steered with the mouse on a desktop; it drives without input smoothing. Its inputs are written by
/// whoever holds the mouse, as a bot writes a plain controller's.
class MouseCarController : public CarController {
public:
    static void Describe(engine::TypeBuilder<MouseCarController>& type);
};

/// A driver for phones that steer by tilting, with on-screen pedals and gear buttons. Its inputs are written by the
/// touch layer.
class MobileCarController : public CarController {
public:
    /// How opaque an on-screen button is while held and while released.
    struct TouchButton {
        float alphaButtonDown = 0.2f;
        float alphaButtonReleased = 0.3f;
        static void Describe(engine::TypeBuilder<TouchButton>& type);
    };

    TouchButton throttleButton, brakeButton, handbrakeButton, gearUpButton, gearDownButton;

    static void Describe(engine::TypeBuilder<MobileCarController>& type);
};

} // namespace holdvane
