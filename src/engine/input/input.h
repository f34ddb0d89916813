#pragma once

#include "engine/input/input_device.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

/// The state of every device in this frame, and the named axes and buttons. Reading it before the input system has
/// run gives neutral values. Main thread only.
///
/// Named axes and buttons come from "Settings/InputAxes" (see `InputAxes`), with "Horizontal", "Vertical", "Submit",
/// "Cancel", "Mouse X", "Mouse Y" and "Mouse ScrollWheel" built in.
class Input {
public:
    static const engine::Keyboard& Keyboard();
    static const engine::Mouse& Mouse();
    static const engine::Touchscreen& Touchscreen();
    static const engine::Accelerometer& Accelerometer();
    static const engine::Gyroscope& Gyroscope();
    /// Turns the gyroscope's readings on or off; nothing without one.
    static void EnableGyroscope(bool on);
    /// Connected ones, in the order they came.
    static std::vector<Ref<Gamepad>> Gamepads();
    /// All known devices, disconnected pads included.
    static std::vector<Ref<InputDevice>> Devices();
    static Ref<InputDevice> FindDevice(int id);

    static bool GetKey(Key key) { return Keyboard().Held(key); }
    static bool GetKeyDown(Key key) { return Keyboard().Pressed(key); }
    static bool GetKeyUp(Key key) { return Keyboard().Released(key); }
    static bool GetMouseButton(MouseButton button) { return Mouse().Held(button); }
    static bool GetMouseButtonDown(MouseButton button) { return Mouse().Pressed(button); }
    static bool GetMouseButtonUp(MouseButton button) { return Mouse().Released(button); }
    static Vector2 MousePosition() { return Mouse().Position(); }
    static std::span<const Touch> Touches() { return Touchscreen().Touches(); }

    /// -1 to 1; 0 for a name that is not defined, which logs an error once.
    static float GetAxis(std::string_view name);
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);

    /// Grows by one in each frame in which the devices were read: "this frame" in actions means this count.
    static std::uint64_t UpdateCount();
    /// The device that gave the latest press or movement.
    static Ref<InputDevice> LastUsedDevice();

    /// While a holder blocks them, the players' action maps read at rest, so that a tool that takes the keys (a
    /// console being typed in) does not drive the game. Holders nest; the devices above still read as they are.
    static void BlockActions(bool block);
    static bool ActionsBlocked();

    /// The system's clipboard where there is a window; a text of the process's own otherwise, so that copying works
    /// the same without a display.
    static void SetClipboardText(std::string_view text);
    static std::string ClipboardText();
};

} // namespace engine
