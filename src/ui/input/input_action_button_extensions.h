#pragma once

#include "engine/input/input_actions.h"

namespace Velmoran {

/// An action read as a button, its value as a level.
class InputActionButtonExtensions {
public:
    static bool GetButton(const engine::InputAction& action) { return action.ReadFloat() > 0; }
    /// It changed in this frame and is held.
    static bool GetButtonDown(const engine::InputAction& action) {
        return action.Triggered() && action.ReadFloat() > 0;
    }
    /// It changed in this frame and rests.
    static bool GetButtonUp(const engine::InputAction& action) { return action.Triggered() && action.ReadFloat() == 0; }
};

} // namespace Velmoran
