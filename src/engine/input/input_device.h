#pragma once

#include "engine/core/ref.h"
#include "engine/input/keys.h"
#include "engine/math/vector.h"

#include <array>
#include <bitset>
#include <span>
#include <string>
#include <vector>

namespace engine {

enum class DeviceKind : std::uint8_t { Keyboard, Mouse, Touchscreen, Gamepad, Accelerometer, Gyroscope };

/// One source of input: the keyboard, the mouse, the touch screen, a pad or the accelerometer. The input system owns
/// them; a pad that is unplugged stays known, disconnected, so that players paired with it can get it back.
class InputDevice : public Tracked {
public:
    InputDevice(int id, DeviceKind kind, std::string name, std::string layout)
        : id(id), kind(kind), name(std::move(name)), layout(std::move(layout)) {}

    /// Unique while the program runs; never reused.
    int Id() const { return id; }
    DeviceKind Kind() const { return kind; }
    /// What the device calls itself: "Xbox 360 Controller".
    const std::string& Name() const { return name; }
    /// The most specific layout: "Keyboard", "DualSenseGamepadHID", "SwitchProControllerHID", "XInputController".
    const std::string& Layout() const { return layout; }
    /// Whether this device's layout is `base` or derives from it: every pad's is based on "Gamepad".
    bool IsLayoutBasedOn(std::string_view base) const { return IsLayoutBasedOn(layout, base); }
    /// The same for a layout by name, such as the one a binding's path names.
    static bool IsLayoutBasedOn(std::string_view layout, std::string_view base);
    bool Connected() const { return connected; }

    /// The value of one control below the device, such as "leftStick", "leftStick/x", "buttonSouth" or "space".
    /// A button gives 0 or 1 in x; none when the device has no such control.
    virtual std::optional<Vector2> ReadControl(std::string_view control) const = 0;
    /// What a player reads on that control: "Space", "A", "Cross", "Left Stick".
    virtual std::string DisplayName(std::string_view control) const;
    /// Whether any of its buttons went down in this update: for joining players and switching schemes.
    virtual bool AnyButtonPressedThisUpdate() const { return false; }

protected:
    friend class InputSystem;

    int id;
    DeviceKind kind;
    std::string name;
    std::string layout;
    bool connected = true;
};

/// Pressed states of a set of buttons, now and in the update before.
template <std::size_t N>
struct ButtonStates {
    std::bitset<N> now, before;

    bool Held(std::size_t button) const { return now[button]; }
    bool Pressed(std::size_t button) const { return now[button] && !before[button]; }
    bool Released(std::size_t button) const { return !now[button] && before[button]; }
    bool AnyPressed() const { return (now & ~before).any(); }
    /// Whether any button went down or up in this update.
    bool AnyChanged() const { return (now ^ before).any(); }
    void Advance() { before = now; }
};

class Keyboard final : public InputDevice {
public:
    using InputDevice::InputDevice;

    bool Held(Key key) const { return keys.Held(static_cast<std::size_t>(key)); }
    bool Pressed(Key key) const { return keys.Pressed(static_cast<std::size_t>(key)); }
    bool Released(Key key) const { return keys.Released(static_cast<std::size_t>(key)); }
    /// UTF-8 typed in this update.
    const std::string& TypedText() const { return typed; }

    std::optional<Vector2> ReadControl(std::string_view control) const override;
    std::string DisplayName(std::string_view control) const override;
    bool AnyButtonPressedThisUpdate() const override { return keys.AnyPressed(); }

private:
    friend class InputSystem;
    ButtonStates<static_cast<std::size_t>(Key::Count)> keys;
    std::string typed;
};

/// Positions are in pixels of the window, from its bottom left corner, y up.
class Mouse final : public InputDevice {
public:
    using InputDevice::InputDevice;

    Vector2 Position() const { return position; }
    /// Movement in this update, px.
    Vector2 Delta() const { return delta; }
    /// Wheel steps in this update, y away from the user.
    Vector2 Scroll() const { return scroll; }
    bool Held(MouseButton button) const { return buttons.Held(static_cast<std::size_t>(button)); }
    bool Pressed(MouseButton button) const { return buttons.Pressed(static_cast<std::size_t>(button)); }
    bool Released(MouseButton button) const { return buttons.Released(static_cast<std::size_t>(button)); }
    /// Whether the pointer is over the window.
    bool Present() const { return present; }

    std::optional<Vector2> ReadControl(std::string_view control) const override;
    std::string DisplayName(std::string_view control) const override;
    bool AnyButtonPressedThisUpdate() const override { return buttons.AnyPressed(); }

private:
    friend class InputSystem;
    Vector2 position, delta, scroll;
    ButtonStates<static_cast<std::size_t>(MouseButton::Count)> buttons;
    bool present = false;
};

/// One finger on the touch screen. A finger that lifted stays one update with phase Ended.
struct Touch {
    int fingerId = 0;      ///< Stays the same while the finger is down; the smallest free number at its start.
    Vector2 position;      ///< px, from the bottom left
    Vector2 delta;         ///< px in this update
    Vector2 startPosition; ///< px
    TouchPhase phase = TouchPhase::Began;
    double startTime = 0; ///< s, unscaled
};

class Touchscreen final : public InputDevice {
public:
    using InputDevice::InputDevice;

    /// In the order the fingers went down.
    std::span<const Touch> Touches() const { return touches; }
    const Touch* Find(int fingerId) const;

    /// "primaryTouch/position", "primaryTouch/press", "touch1/position", "position", "press".
    std::optional<Vector2> ReadControl(std::string_view control) const override;
    bool AnyButtonPressedThisUpdate() const override;

private:
    friend class InputSystem;
    std::vector<Touch> touches;
    /// The finger id that each of the system's fingers has, by the system's own number.
    std::vector<std::pair<std::int64_t, int>> fingers;
};

class Gamepad final : public InputDevice {
public:
    Gamepad(int id, std::string name, std::string layout, PadFamily family, bool isVirtual)
        : InputDevice(id, DeviceKind::Gamepad, std::move(name), std::move(layout)), family(family),
          isVirtual(isVirtual) {}

    PadFamily Family() const { return family; }
    /// Made by the program (as for scenarios), not by the system.
    bool IsVirtual() const { return isVirtual; }

    bool Held(PadButton button) const { return buttons.Held(static_cast<std::size_t>(button)); }
    bool Pressed(PadButton button) const { return buttons.Pressed(static_cast<std::size_t>(button)); }
    bool Released(PadButton button) const { return buttons.Released(static_cast<std::size_t>(button)); }
    /// With the dead zone applied: sticks read 0 within `deadZone` of the centre.
    float Axis(PadAxis axis) const;
    Vector2 LeftStick() const { return {Axis(PadAxis::LeftX), Axis(PadAxis::LeftY)}; }
    Vector2 RightStick() const { return {Axis(PadAxis::RightX), Axis(PadAxis::RightY)}; }
    Vector2 Dpad() const;

    /// Both motors 0 to 1, for that long; 0 stops them. Pads without motors ignore it.
    void Rumble(float lowFrequency, float highFrequency, float seconds);
    /// The latest request, for tools and tests.
    std::array<float, 2> RumbleLevels() const { return rumble; }

    float deadZone = 0.125f; ///< of a stick's full travel

    /// The gamepad control paths: "buttonSouth", "buttonEast", "start", "select", "leftShoulder", "leftTrigger",
    /// "leftStick", "leftStick/x", "leftStickPress", "dpad", "dpad/up" and their right-hand twins.
    std::optional<Vector2> ReadControl(std::string_view control) const override;
    std::string DisplayName(std::string_view control) const override;
    bool AnyButtonPressedThisUpdate() const override { return buttons.AnyPressed(); }

private:
    friend class InputSystem;
    PadFamily family;
    bool isVirtual;
    ButtonStates<static_cast<std::size_t>(PadButton::Count)> buttons;
    std::array<float, static_cast<std::size_t>(PadAxis::Count)> axes{};
    std::array<float, 2> rumble{};
    void* handle = nullptr;     ///< The system's controller, when it is a real one.
    std::int64_t systemId = -1; ///< The system's instance number.
    std::string guid;           ///< Equal for the same model, to give a lost pad's players the same kind back.
};

/// The device's acceleration in g, x right, y up, z towards the user, as the phone is held in landscape.
class Accelerometer final : public InputDevice {
public:
    using InputDevice::InputDevice;

    Vector3 Acceleration() const { return acceleration; }
    std::optional<Vector2> ReadControl(std::string_view control) const override;

private:
    friend class InputSystem;
    Vector3 acceleration{0, -1, 0};
};

/// The device's rate of turn in radians per second about x right, y up and z towards the user, as the phone is held
/// in landscape. Present once the system reports a gyroscope sensor or a rate is injected; zero until it is enabled.
class Gyroscope final : public InputDevice {
public:
    using InputDevice::InputDevice;

    bool Present() const { return present; }
    /// Off by default, as it costs power on a phone; rates arrive only while it is on.
    bool Enabled() const { return enabled; }
    Vector3 RotationRate() const { return enabled ? rotationRate : Vector3{0}; }
    std::optional<Vector2> ReadControl(std::string_view control) const override;

private:
    friend class InputSystem;
    bool present = false;
    bool enabled = false;
    Vector3 rotationRate{0};
};

} // namespace engine
