/*
 * Reads controls by name, such as "leftStick/x", on each kind of device, and turns control names
 * into the labels a player sees. Each ReadControl returns a two-component value, or none for a
 * name the device does not know. Compound names are cut at the first slash, and what follows picks
 * a component or direction of the vector. The Input functions at the end forward to the input
 * system while the engine exists and otherwise return resting devices, empty results or zero.
 */
#include "engine/input/input_device.h"

#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/reflect/type_builder.h"

#include <charconv>

namespace engine {

namespace {

/// Each layout and the one it derives from.
constexpr std::pair<std::string_view, std::string_view> layoutBases[]{
    {"XInputController", "Gamepad"},
    {"DualShockGamepad", "Gamepad"},
    {"DualShock4GamepadHID", "DualShockGamepad"},
    {"DualSenseGamepadHID", "DualShockGamepad"},
    {"SwitchProControllerHID", "Gamepad"},
};

// One step up the chain of layouts. The empty result for a layout without a base, such as
// "Gamepad", is what ends the walk in IsLayoutBasedOn.
std::string_view BaseOf(std::string_view layout) {
    for (const auto& [derived, base] : layoutBases)
        if (derived == layout)
            return base;
    return {};
}

/// "leftStick/x" gives "leftStick" and "x".
std::pair<std::string_view, std::string_view> SplitFirst(std::string_view path) {
    // Only the first slash counts, so "primaryTouch/position/x" leaves "position/x" to be split
    // again. Both views point into the caller's characters and live no longer than those.
    const auto slash = path.find('/');
    if (slash == std::string_view::npos)
        return {path, {}};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

/// A part of a vector control: "x", "y", "up", "down", "left", "right".
std::optional<Vector2> VectorPart(Vector2 vector, std::string_view part) {
    // An empty part gives the whole vector. A single part is always put in x, even "y", in the
    // same form as a button's value. The four directions are one-sided: with y at -0.6, "down"
    // gives 0.6, "up" gives 0 and "y" gives -0.6.
    if (part.empty())
        return vector;
    if (part == "x")
        return Vector2(vector.x, 0);
    if (part == "y")
        return Vector2(vector.y, 0);
    if (part == "up")
        return Vector2(std::max(vector.y, 0.f), 0);
    if (part == "down")
        return Vector2(std::max(-vector.y, 0.f), 0);
    if (part == "left")
        return Vector2(std::max(-vector.x, 0.f), 0);
    if (part == "right")
        return Vector2(std::max(vector.x, 0.f), 0);
    return std::nullopt;
}

Vector2 Button(bool held) {
    return {held ? 1.f : 0.f, 0};
}

// Starts a new word at each capital and at the first digit of a number: "leftStick" becomes "Left
// Stick" and "touch12" becomes "Touch 12". The first character has its own branch, so name[i - 1]
// always exists where it is read.
std::string Capitalised(std::string_view name) {
    std::string shown;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (i == 0)
            shown += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        else if (std::isupper(static_cast<unsigned char>(c)) ||
                 (std::isdigit(static_cast<unsigned char>(c)) &&
                  !std::isdigit(static_cast<unsigned char>(name[i - 1]))))
            shown += ' ', shown += c;
        else
            shown += c;
    }
    return shown;
}

struct PadControl {
    std::string_view name;
    PadButton button;
};
// The directional pad is not listed here, because ReadControl reads it as a vector with parts.
constexpr PadControl padButtons[]{
    {"buttonSouth", PadButton::South},
    {"buttonEast", PadButton::East},
    {"buttonWest", PadButton::West},
    {"buttonNorth", PadButton::North},
    {"select", PadButton::Select},
    {"start", PadButton::Start},
    {"home", PadButton::Home},
    {"leftStickPress", PadButton::LeftStick},
    {"rightStickPress", PadButton::RightStick},
    {"leftShoulder", PadButton::LeftShoulder},
    {"rightShoulder", PadButton::RightShoulder},
};

} // namespace

// Walks from the layout towards its root, the layout itself included: "DualSenseGamepadHID",
// "DualShockGamepad", "Gamepad", then empty. An empty layout matches nothing, not even an empty
// base. The walk ends only because layoutBases has no cycle, so a new entry must not create one.
bool InputDevice::IsLayoutBasedOn(std::string_view layout, std::string_view base) {
    for (std::string_view at = layout; !at.empty(); at = BaseOf(at))
        if (at == base)
            return true;
    return false;
}

std::string InputDevice::DisplayName(std::string_view control) const {
    return Capitalised(control);
}

std::optional<Vector2> Keyboard::ReadControl(std::string_view control) const {
    // Tested before the key lookup. It reads the held state, so it stays 1 for as long as at least
    // one key is down.
    if (control == "anyKey")
        return Button(keys.now.any());
    // A known key that is up gives 0, while an unknown name gives none, so a caller can tell a
    // control at rest from a missing one.
    if (const auto key = KeyFromControlName(control))
        return Button(Held(*key));
    return std::nullopt;
}

std::string Keyboard::DisplayName(std::string_view control) const {
    if (const auto key = KeyFromControlName(control))
        return KeyDisplayName(*key);
    return InputDevice::DisplayName(control);
}

std::optional<Vector2> Mouse::ReadControl(std::string_view control) const {
    const auto [head, part] = SplitFirst(control);
    if (head == "position")
        return VectorPart(position, part);
    if (head == "delta")
        return VectorPart(delta, part);
    if (head == "scroll")
        return VectorPart(scroll, part);
    // "press" is the left button under the name that the touch screen uses too, so one pointer
    // path can read either device.
    static constexpr std::pair<std::string_view, MouseButton> buttonNames[]{
        {"leftButton", MouseButton::Left},       {"rightButton", MouseButton::Right},
        {"middleButton", MouseButton::Middle},   {"backButton", MouseButton::Back},
        {"forwardButton", MouseButton::Forward}, {"press", MouseButton::Left},
    };
    // Buttons have no parts, so "leftButton/x" finds nothing here and ends as none.
    if (part.empty())
        for (const auto& [name, button] : buttonNames)
            if (name == head)
                return Button(Held(button));
    return std::nullopt;
}

std::string Mouse::DisplayName(std::string_view control) const {
    if (control == "leftButton" || control == "press")
        return "LMB";
    if (control == "rightButton")
        return "RMB";
    if (control == "middleButton")
        return "MMB";
    return InputDevice::DisplayName(control);
}

// The pointer leads into the list of touches and is valid only until that list changes.
const Touch* Touchscreen::Find(int fingerId) const {
    for (const Touch& touch : touches)
        if (touch.fingerId == fingerId)
            return &touch;
    return nullptr;
}

std::optional<Vector2> Touchscreen::ReadControl(std::string_view control) const {
    auto [head, part] = SplitFirst(control);
    // Names without a touch prefix, like those with "primaryTouch", read the first touch in the
    // list, which is the finger that has been down longest.
    const Touch* touch = touches.empty() ? nullptr : &touches.front();
    // "touch1/position/x" looks up the finger with id 1, not the second entry of the list, and
    // goes on with "position" and "x". Digits that are missing or too large for an int give none.
    // A finger that is not on the screen reads as zero instead, since the control itself exists.
    if (head.starts_with("touch") && head.size() > 5) {
        int finger = 0;
        const auto digits = head.substr(5);
        if (std::from_chars(digits.data(), digits.data() + digits.size(), finger).ec != std::errc())
            return std::nullopt;
        touch = Find(finger);
        std::tie(head, part) = SplitFirst(part);
    } else if (head == "primaryTouch") {
        std::tie(head, part) = SplitFirst(part);
    }
    // A lifted finger is still listed for one update, so its phase has to be checked too: "press"
    // already reads 0 then, while its position can still be read.
    const bool down = touch && touch->phase != TouchPhase::Ended && touch->phase != TouchPhase::Canceled;
    if (head == "press")
        return Button(down);
    if (head == "position")
        return VectorPart(touch ? touch->position : Vector2(), part);
    if (head == "delta")
        return VectorPart(touch ? touch->delta : Vector2(), part);
    return std::nullopt;
}

bool Touchscreen::AnyButtonPressedThisUpdate() const {
    return std::any_of(touches.begin(), touches.end(),
                       [](const Touch& touch) { return touch.phase == TouchPhase::Began; });
}

// Triggers are returned as stored. A stick axis is scaled by the length of its whole stick: with a
// dead zone of 0.125, a stick at (0.5625, 0) has 0.4375 of the remaining 0.875 and reads 0.5.
float Gamepad::Axis(PadAxis axis) const {
    const float value = axes[static_cast<std::size_t>(axis)];
    if (axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger)
        return value;
    // The dead zone is radial, over both axes of the stick, and the rest is stretched back to full travel.
    const bool left = axis == PadAxis::LeftX || axis == PadAxis::LeftY;
    // Slots 0 to 3 are taken as left x, left y, right x and right y, so the order of PadAxis has
    // to stay in step with this.
    const Vector2 stick = left ? Vector2(axes[0], axes[1]) : Vector2(axes[2], axes[3]);
    const float length = Length(stick);
    // Returning here also keeps a centred stick, of length 0, away from the division by length
    // below.
    if (length <= deadZone)
        return 0;
    // The clamp limits the stick to length 1: a corner at (1, 1) reads about (0.71, 0.71).
    // Dividing by the length makes this a factor for one axis, so the stick's direction is kept.
    const float scaled = Clamp01((length - deadZone) / (1 - deadZone)) / length;
    return value * scaled;
}

// Opposite directions held together cancel to 0. A diagonal is not normalised: right and up give
// (1, 1).
Vector2 Gamepad::Dpad() const {
    return {(Held(PadButton::DpadRight) ? 1.f : 0.f) - (Held(PadButton::DpadLeft) ? 1.f : 0.f),
            (Held(PadButton::DpadUp) ? 1.f : 0.f) - (Held(PadButton::DpadDown) ? 1.f : 0.f)};
}

std::optional<Vector2> Gamepad::ReadControl(std::string_view control) const {
    const auto [head, part] = SplitFirst(control);
    // Names are compared whole, so "leftStickPress" is the button and "leftStick" falls through to
    // the vector below.
    if (part.empty())
        for (const PadControl& entry : padButtons)
            if (entry.name == head)
                return Button(Held(entry.button));
    if (head == "leftStick")
        return VectorPart(LeftStick(), part);
    if (head == "rightStick")
        return VectorPart(RightStick(), part);
    if (head == "dpad")
        return VectorPart(Dpad(), part);
    if (head == "leftTrigger" && part.empty())
        return Vector2(Axis(PadAxis::LeftTrigger), 0);
    if (head == "rightTrigger" && part.empty())
        return Vector2(Axis(PadAxis::RightTrigger), 0);
    return std::nullopt;
}

std::string Gamepad::DisplayName(std::string_view control) const {
    struct Names {
        std::string_view control, xbox, playstation, nintendo;
    };
    static constexpr Names names[]{
        {"buttonSouth", "A", "Cross", "B"},   {"buttonEast", "B", "Circle", "A"},
        {"buttonWest", "X", "Square", "Y"},   {"buttonNorth", "Y", "Triangle", "X"},
        {"leftShoulder", "LB", "L1", "L"},    {"rightShoulder", "RB", "R1", "R"},
        {"leftTrigger", "LT", "L2", "ZL"},    {"rightTrigger", "RT", "R2", "ZR"},
        {"start", "Menu", "Options", "+"},    {"select", "View", "Share", "-"},
        {"leftStickPress", "LS", "L3", "LS"}, {"rightStickPress", "RS", "R3", "RS"},
    };
    // Families other than PlayStation and Switch get the Xbox names. Controls outside the table,
    // such as "leftStick", get the general spelling, "Left Stick".
    for (const Names& entry : names)
        if (entry.control == control)
            return std::string(family == PadFamily::Playstation ? entry.playstation
                               : family == PadFamily::Switch    ? entry.nintendo
                                                                : entry.xbox);
    return InputDevice::DisplayName(control);
}

std::optional<Vector2> Accelerometer::ReadControl(std::string_view control) const {
    const auto [head, part] = SplitFirst(control);
    if (head != "acceleration")
        return std::nullopt;
    // The vector result has no room for z, so z is reachable only by naming it. Without a part, x
    // and y are returned.
    if (part == "z")
        return Vector2(acceleration.z, 0);
    return VectorPart({acceleration.x, acceleration.y}, part);
}

// Key names.

std::string KeyControlName(Key key) {
    // The enumerator with its first letter in lower case, which KeyFromControlName reverses. An
    // empty name is passed through, as it has no first letter to change.
    std::string name = EnumName(key);
    if (!name.empty())
        name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    return name;
}

std::optional<Key> KeyFromControlName(std::string_view name) {
    if (name.empty())
        return std::nullopt;
    std::string enumerator(name);
    enumerator[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(enumerator[0])));
    const auto key = ParseEnum<Key>(enumerator);
    // None and Count are enumerators but not keys. Count would also index one past the end of the
    // keyboard's bit set.
    if (!key || *key == Key::None || *key == Key::Count)
        return std::nullopt;
    return key;
}

std::string KeyDisplayName(Key key) {
    const std::string name = EnumName(key);
    // Drops the five letters of the prefix, so "Digit1" is shown as "1".
    if (name.starts_with("Digit"))
        return name.substr(5);
    return Capitalised(name);
}

// The devices of the running engine, or resting ones without it.

namespace {

InputSystem* Running() {
    return Engine::Exists() ? &Engine::System<InputSystem>() : nullptr;
}

// One instance for each device type, built on first use and kept until the program ends, so the
// reference stays valid. The arguments matter only in the first call for a type. The instance is
// const and has id 0.
template <class Device>
const Device& Resting(DeviceKind kind, const char* name) {
    static const Device device(0, kind, name, name);
    return device;
}

} // namespace

const Keyboard& Input::Keyboard() {
    InputSystem* system = Running();
    // The engine:: prefix is needed because inside Input the plain name means this member
    // function, not the device class.
    return system ? system->GetKeyboard() : Resting<engine::Keyboard>(DeviceKind::Keyboard, "Keyboard");
}
const Mouse& Input::Mouse() {
    InputSystem* system = Running();
    return system ? system->GetMouse() : Resting<engine::Mouse>(DeviceKind::Mouse, "Mouse");
}
const Touchscreen& Input::Touchscreen() {
    InputSystem* system = Running();
    return system ? system->GetTouchscreen() : Resting<engine::Touchscreen>(DeviceKind::Touchscreen, "Touchscreen");
}
std::optional<Vector2> Gyroscope::ReadControl(std::string_view control) const {
    const auto [head, part] = SplitFirst(control);
    if (head != "rotationRate")
        return std::nullopt;
    // Goes through RotationRate rather than the field, so a gyroscope that is not enabled reads as
    // zero and not as a missing control.
    const Vector3 rate = RotationRate();
    if (part == "z")
        return Vector2(rate.z, 0);
    return VectorPart({rate.x, rate.y}, part);
}

const Accelerometer& Input::Accelerometer() {
    InputSystem* system = Running();
    return system ? system->GetAccelerometer()
                  : Resting<engine::Accelerometer>(DeviceKind::Accelerometer, "Accelerometer");
}
const Gyroscope& Input::Gyroscope() {
    InputSystem* system = Running();
    return system ? system->GetGyroscope() : Resting<engine::Gyroscope>(DeviceKind::Gyroscope, "Gyroscope");
}
// Without a running engine the request is dropped, not kept for later.
void Input::EnableGyroscope(bool on) {
    if (InputSystem* system = Running())
        system->EnableGyroscope(on);
}
std::vector<Ref<Gamepad>> Input::Gamepads() {
    InputSystem* system = Running();
    return system ? system->Gamepads() : std::vector<Ref<Gamepad>>{};
}
std::vector<Ref<InputDevice>> Input::Devices() {
    InputSystem* system = Running();
    return system ? system->Devices() : std::vector<Ref<InputDevice>>{};
}
Ref<InputDevice> Input::FindDevice(int id) {
    InputSystem* system = Running();
    return system ? system->FindDevice(id) : Ref<InputDevice>{};
}
std::uint64_t Input::UpdateCount() {
    InputSystem* system = Running();
    return system ? system->UpdateCount() : 0;
}
Ref<InputDevice> Input::LastUsedDevice() {
    InputSystem* system = Running();
    return system ? system->LastUsedDevice() : Ref<InputDevice>{};
}

} // namespace engine
