/*
 * Turns keyboard, text, mouse, touch, pad, sensor and window events into device state that holds
 * still for a frame. SDL's events and injected ones share one queue and one path through Apply.
 * BeginFrame comes first in a frame: it drops the last frame's changes, takes SDL's events and
 * applies the queue in order, stopping at an event that would hide a change already made.
 * DispatchInput then tells players about pads that came or went, updates them, lets new ones join
 * and runs their handlers. Action blocking and the clipboard, at the end, keep state of their own.
 */
#include "engine/input/input_system.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/injected_input.h"
#include "engine/input/input.h"
#include "engine/input/named_axes.h"
#include "engine/input/player_input.h"
#include "engine/render/window.h"

#include <SDL.h>

#include <algorithm>
#include <deque>
#include <utility>
#include <variant>

namespace engine {

namespace {

struct KeyEvent {
    Key key;
    bool down;
};
struct TextEvent {
    std::string text;
};
struct PointerMoveEvent {
    Vector2 position;
};
struct PointerButtonEvent {
    MouseButton button;
    bool down;
};
struct ScrollEvent {
    Vector2 steps;
};
struct PointerPresenceEvent {
    bool present;
};
// The finger number is the system's or an injected one, not the small id that readers of the
// touchscreen see; Apply maps the one to the other.
struct TouchEvent {
    std::int64_t finger;
    TouchPhase phase;
    Vector2 position;
};
struct PadConnectionEvent {
    int deviceId;
    bool connected;
};
// The device id in the pad events is the engine's own, which survives unplugging, not SDL's
// instance id.
struct PadButtonEvent {
    int deviceId;
    PadButton button;
    bool down;
};
struct PadAxisEvent {
    int deviceId;
    PadAxis axis;
    float value;
};
struct AccelerationEvent {
    Vector3 acceleration;
};
struct RotationRateEvent {
    Vector3 rate;
};
enum class WindowChange { Close, Minimised, Restored, FocusGained, FocusLost };
struct WindowEvent {
    WindowChange change;
};

using RawEvent = std::variant<KeyEvent, TextEvent, PointerMoveEvent, PointerButtonEvent, ScrollEvent,
                              PointerPresenceEvent, TouchEvent, PadConnectionEvent, PadButtonEvent, PadAxisEvent,
                              AccelerationEvent, RotationRateEvent, WindowEvent>;

// Injected fingers get system numbers of their own, apart from those of real touch screens.
constexpr std::int64_t injectedFingerBase = std::int64_t{1} << 40;
// The fixed devices take ids 1 to 5, so pad ids counted up from here cannot meet them in
// FindDevice.
constexpr int firstPadId = 100;

} // namespace

// Everything the input system keeps between frames. Devices are written by Advance and Apply; code
// that produces events pushes to the queue instead, so that changes land at one point of the frame
// and in order.
struct InputSystem::State {
    Keyboard keyboard{1, DeviceKind::Keyboard, "Keyboard", "Keyboard"};
    Mouse mouse{2, DeviceKind::Mouse, "Mouse", "Mouse"};
    Touchscreen touchscreen{3, DeviceKind::Touchscreen, "Touchscreen", "Touchscreen"};
    Accelerometer accelerometer{4, DeviceKind::Accelerometer, "Accelerometer", "Accelerometer"};
    Gyroscope gyroscope{5, DeviceKind::Gyroscope, "Gyroscope", "Gyroscope"};
    // Pads stay in this list after they are unplugged, marked as not connected, so an id stays
    // valid and a returning pad can take its old place. Each is held by pointer, so references to
    // a pad survive growth of the list.
    std::vector<std::unique_ptr<Gamepad>> pads;
    int nextPadId = firstPadId;

    // Events wait here in order of arrival. Some may stay over from one frame to the next, and the
    // front one is then the first to be tried again.
    std::deque<RawEvent> queue;
    std::uint64_t updateCount = 0;
    Ref<InputDevice> lastUsed;
    // True once SDL's subsystems have been started here; BeginFrame polls SDL, and the destructor
    // shuts it down, on this condition.
    bool systemEvents = false;
    // Remembers what was last passed to Engine::SetPaused, so that a repeated minimise or a
    // restore without a minimise changes nothing.
    bool minimised = false;
    std::vector<SDL_Sensor*> sensors;
    /// Pads that came or went in this frame, for the players.
    std::vector<std::pair<int, bool>> connectionChanges;

    Gamepad* FindPad(int id) {
        for (auto& pad : pads)
            if (pad->Id() == id)
                return pad.get();
        return nullptr;
    }
    // Matches SDL's instance id, which SDL hands out afresh at each plugging in. Pads that are not
    // connected are passed over.
    Gamepad* FindPadBySystemId(std::int64_t systemId) {
        for (auto& pad : pads)
            if (pad->systemId == systemId && pad->Connected())
                return pad.get();
        return nullptr;
    }
    // Adds the pad at once, without the queue, and notes the arrival for the next DispatchInput.
    // The caller for real pads takes that note back, because its connection goes through the
    // queue.
    Gamepad& AddPad(std::string name, std::string layout, PadFamily family, bool isVirtual) {
        pads.push_back(std::make_unique<Gamepad>(nextPadId++, std::move(name), std::move(layout), family, isVirtual));
        connectionChanges.emplace_back(pads.back()->Id(), true);
        return *pads.back();
    }

    void Advance();
    /// False when the event must wait for the next frame.
    bool Apply(const RawEvent& event);
    void Used(InputDevice& device) { lastUsed = device; }
};

namespace {

// Must give the same names as FamilyOf for the same kind of pad. PadFamily does not tell a PS4 pad
// from a PS5 one, so an injected Playstation pad gets the PS4 layout.
std::string LayoutOf(PadFamily family) {
    switch (family) {
    case PadFamily::Xbox: return "XInputController";
    case PadFamily::Playstation: return "DualShock4GamepadHID";
    case PadFamily::Switch: return "SwitchProControllerHID";
    case PadFamily::Generic: break;
    }
    return "Gamepad";
}

std::string DefaultPadName(PadFamily family) {
    switch (family) {
    case PadFamily::Xbox: return "Xbox Controller";
    case PadFamily::Playstation: return "PS4 Controller";
    case PadFamily::Switch: return "Nintendo Switch Pro Controller";
    case PadFamily::Generic: break;
    }
    return "Gamepad";
}

InputSystem::State& Internals() {
    return Engine::System<InputSystem>().Internal();
}

void Queue(RawEvent event) {
    Internals().queue.push_back(std::move(event));
}

} // namespace

// Closes the last update: changes of buttons, typed text, pointer movement and scroll are dropped,
// while held buttons, positions and stick values stay. It has to run before new events are
// applied, or their changes would be wiped before being read.
void InputSystem::State::Advance() {
    keyboard.keys.Advance();
    keyboard.typed.clear();
    mouse.buttons.Advance();
    mouse.delta = {};
    mouse.scroll = {};
    for (auto& pad : pads)
        pad->buttons.Advance();
    auto& touches = touchscreen.touches;
    // The index moves on only when the touch is kept, since an erase puts the next touch in the
    // same place.
    for (std::size_t i = 0; i < touches.size();) {
        Touch& touch = touches[i];
        if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
            // The finger's mapping goes before the touch itself: touch refers into the vector, and
            // after the erase it would name another element. From here on the same finger may
            // begin again, and its small id is free.
            std::erase_if(touchscreen.fingers, [&](const auto& finger) { return finger.second == touch.fingerId; });
            touches.erase(touches.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // A touch that gets no event in the coming update reads as stationary; Apply turns it to
        // Moved if one comes.
        touch.phase = TouchPhase::Stationary;
        touch.delta = {};
        ++i;
    }
}

// Applies one event to the devices. A false return leaves the state as it was, so the same event
// can be tried again in the next frame; an event that is to be ignored must return true, or it
// would hold up the queue.
bool InputSystem::State::Apply(const RawEvent& raw) {
    // The branch is chosen at compile time by event type. A new type in RawEvent without a branch
    // here still compiles and is dropped silently by the final return.
    return std::visit(
        [&](const auto& event) -> bool {
            using E = std::decay_t<decltype(event)>;
            if constexpr (std::is_same_v<E, KeyEvent>) {
                const auto index = static_cast<std::size_t>(event.key);
                auto& keys = keyboard.keys;
                // A key can show one change per update. With down and up queued together, the down
                // is applied now and the up waits, so a short tap is seen as a press in one update
                // and a release in the next.
                if (event.down ? keys.Released(index) : keys.Pressed(index))
                    return false;
                keys.now[index] = event.down;
                // A release does not count as use, so letting go of a key after picking up a pad
                // does not make the keyboard the last used device again.
                if (event.down)
                    Used(keyboard);
            } else if constexpr (std::is_same_v<E, TextEvent>) {
                keyboard.typed += event.text;
            } else if constexpr (std::is_same_v<E, PointerMoveEvent>) {
                // A move after a press or a release of this update waits for the next: the update reads one
                // place for the pointer, and the press or release is to be seen where it happened, not where the
                // pointer went after it. On a slow frame a click and the move away from the button come together.
                if (mouse.buttons.AnyChanged())
                    return false;
                // Several moves in one update add up: from x 10 to 14 and then to 11 gives a delta
                // of 1, the net way travelled.
                mouse.delta += event.position - mouse.position;
                mouse.position = event.position;
                mouse.present = true;
                Used(mouse);
            } else if constexpr (std::is_same_v<E, PointerButtonEvent>) {
                const auto index = static_cast<std::size_t>(event.button);
                auto& buttons = mouse.buttons;
                // Same rule as for keys: the opposite change of the same button waits for the next
                // update.
                if (event.down ? buttons.Released(index) : buttons.Pressed(index))
                    return false;
                buttons.now[index] = event.down;
                Used(mouse);
            } else if constexpr (std::is_same_v<E, ScrollEvent>) {
                mouse.scroll += event.steps;
                Used(mouse);
            } else if constexpr (std::is_same_v<E, PointerPresenceEvent>) {
                mouse.present = event.present;
            } else if constexpr (std::is_same_v<E, TouchEvent>) {
                auto& fingers = touchscreen.fingers;
                auto mapped = std::find_if(fingers.begin(), fingers.end(),
                                           [&](const auto& finger) { return finger.first == event.finger; });
                // Find hands out a const pointer, but the touch belongs to this State and is not
                // const itself, so it may be written through the cast.
                Touch* touch = mapped == fingers.end() ? nullptr : const_cast<Touch*>(touchscreen.Find(mapped->second));
                if (event.phase == TouchPhase::Began) {
                    if (touch)
                        return false; // the finger's last lift shows first
                    int id = 0;
                    // Takes the smallest id not in use. With 0 and 1 down the next finger gets 2;
                    // once 0 has lifted and Advance has dropped it, the next finger gets 0 again.
                    // A touch that ended in this update still holds its id.
                    while (touchscreen.Find(id))
                        ++id;
                    fingers.emplace_back(event.finger, id);
                    touchscreen.touches.push_back(
                        {id, event.position, {}, event.position, TouchPhase::Began, Time::PreciseUnscaledNow()});
                } else {
                    // Moves and lifts of a finger that is not down are dropped. Returning true
                    // matters, as no later event could make them fit.
                    if (!touch)
                        return true;
                    const bool ending = event.phase == TouchPhase::Ended || event.phase == TouchPhase::Canceled;
                    // A tap that begins and ends within one frame keeps its Began for this update;
                    // the lift is applied in the next, after Advance has set the phase to
                    // Stationary.
                    if (ending && touch->phase == TouchPhase::Began)
                        return false;
                    // The touch is already over but still on show. The event waits one update, by
                    // which time Advance has removed the touch, and is then dropped as belonging
                    // to no finger.
                    if (touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled)
                        return false;
                    touch->delta += event.position - touch->position;
                    touch->position = event.position;
                    // A move in the same update as the start changes position and delta but leaves
                    // the phase at Began, so readers do not miss the start.
                    if (ending)
                        touch->phase = event.phase;
                    else if (touch->phase != TouchPhase::Began)
                        touch->phase = TouchPhase::Moved;
                }
                Used(touchscreen);
            } else if constexpr (std::is_same_v<E, PadConnectionEvent>) {
                Gamepad* pad = FindPad(event.deviceId);
                // Unknown ids and repeats of the current state are ignored, so players are not
                // told twice about one change.
                if (!pad || pad->connected == event.connected)
                    return true;
                pad->connected = event.connected;
                // Events for an unconnected pad are dropped, so a release that comes later could
                // not clear a held button; the whole state is zeroed here instead.
                if (!event.connected) {
                    pad->buttons = {};
                    pad->axes = {};
                }
                connectionChanges.emplace_back(pad->Id(), event.connected);
            } else if constexpr (std::is_same_v<E, PadButtonEvent>) {
                Gamepad* pad = FindPad(event.deviceId);
                if (!pad || !pad->connected)
                    return true;
                const auto index = static_cast<std::size_t>(event.button);
                if (event.down ? pad->buttons.Released(index) : pad->buttons.Pressed(index))
                    return false;
                pad->buttons.now[index] = event.down;
                if (event.down)
                    Used(*pad);
            } else if constexpr (std::is_same_v<E, PadAxisEvent>) {
                Gamepad* pad = FindPad(event.deviceId);
                if (!pad || !pad->connected)
                    return true;
                // Triggers run from 0 to 1 and sticks from -1 to 1. A value that is not finite
                // becomes 0, which keeps it out of the sums of whoever reads the axis.
                const bool trigger = event.axis == PadAxis::LeftTrigger || event.axis == PadAxis::RightTrigger;
                const float value = std::isfinite(event.value) ? Clamp(event.value, trigger ? 0.f : -1.f, 1) : 0;
                pad->axes[static_cast<std::size_t>(event.axis)] = value;
                // The value is stored in any case, but within the dead zone it does not count as
                // use. With a dead zone of 0.2, a stick resting at 0.05 leaves the last used
                // device alone.
                if (std::abs(value) > pad->deadZone)
                    Used(*pad);
            } else if constexpr (std::is_same_v<E, AccelerationEvent>) {
                if (IsFinite(event.acceleration))
                    accelerometer.acceleration = event.acceleration;
            } else if constexpr (std::is_same_v<E, RotationRateEvent>) {
                // Set by the first reading too, so an injected rotation rate makes a gyroscope
                // present on a machine without one.
                gyroscope.present = true;
                if (IsFinite(event.rate))
                    gyroscope.rotationRate = event.rate;
            } else if constexpr (std::is_same_v<E, WindowEvent>) {
                switch (event.change) {
                case WindowChange::Close: Engine::Quit(); break;
                case WindowChange::Minimised:
                    // The assignment inside the call sets the flag and passes the same value on.
                    if (!minimised)
                        Engine::SetPaused(minimised = true);
                    break;
                case WindowChange::Restored:
                    // Maximising a window also arrives as Restored; the flag keeps that from
                    // unpausing an engine that was not paused by a minimise.
                    if (minimised)
                        Engine::SetPaused(minimised = false);
                    break;
                case WindowChange::FocusGained: Engine::SetFocused(true); break;
                case WindowChange::FocusLost:
                    // Whatever was held when the window lost the keys is let go, or it would stay held for ever.
                    keyboard.keys.now.reset();
                    // Only keys and mouse buttons are cleared here. Pads keep their state, since
                    // the constructor asks SDL to go on reporting them without focus.
                    mouse.buttons.now.reset();
                    Engine::SetFocused(false);
                    break;
                }
            }
            return true;
        },
        raw);
}

// The window's events.

namespace {

// Scancodes name the place of a key, not the letter printed on it, so bindings keep their position
// across keyboard layouts. Keys without a match give Key::None, and the caller then queues
// nothing.
Key KeyFromScancode(SDL_Scancode code) {
    // The four ranges rely on Key listing its letters, digits, function keys and numpad digits in
    // the same unbroken order as SDL. SDL_SCANCODE_C is two past A, so it becomes the Key two past
    // Key::A; reordering the enum would break this without a compile error.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDL_SCANCODE_A));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (code - SDL_SCANCODE_1));
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDL_SCANCODE_F1));
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
        return static_cast<Key>(static_cast<int>(Key::Numpad1) + (code - SDL_SCANCODE_KP_1));
    // Zero is listed here, on both the main row and the numpad, because SDL places it after 9 and
    // not before 1.
    static constexpr std::pair<SDL_Scancode, Key> table[]{
        {SDL_SCANCODE_0, Key::Digit0},
        {SDL_SCANCODE_RETURN, Key::Enter},
        {SDL_SCANCODE_ESCAPE, Key::Escape},
        {SDL_SCANCODE_BACKSPACE, Key::Backspace},
        {SDL_SCANCODE_TAB, Key::Tab},
        {SDL_SCANCODE_SPACE, Key::Space},
        {SDL_SCANCODE_MINUS, Key::Minus},
        {SDL_SCANCODE_EQUALS, Key::Equals},
        {SDL_SCANCODE_LEFTBRACKET, Key::LeftBracket},
        {SDL_SCANCODE_RIGHTBRACKET, Key::RightBracket},
        {SDL_SCANCODE_BACKSLASH, Key::Backslash},
        {SDL_SCANCODE_SEMICOLON, Key::Semicolon},
        {SDL_SCANCODE_APOSTROPHE, Key::Quote},
        {SDL_SCANCODE_GRAVE, Key::Backquote},
        {SDL_SCANCODE_COMMA, Key::Comma},
        {SDL_SCANCODE_PERIOD, Key::Period},
        {SDL_SCANCODE_SLASH, Key::Slash},
        {SDL_SCANCODE_CAPSLOCK, Key::CapsLock},
        {SDL_SCANCODE_PRINTSCREEN, Key::PrintScreen},
        {SDL_SCANCODE_SCROLLLOCK, Key::ScrollLock},
        {SDL_SCANCODE_PAUSE, Key::Pause},
        {SDL_SCANCODE_INSERT, Key::Insert},
        {SDL_SCANCODE_HOME, Key::Home},
        {SDL_SCANCODE_PAGEUP, Key::PageUp},
        {SDL_SCANCODE_DELETE, Key::Delete},
        {SDL_SCANCODE_END, Key::End},
        {SDL_SCANCODE_PAGEDOWN, Key::PageDown},
        {SDL_SCANCODE_RIGHT, Key::RightArrow},
        {SDL_SCANCODE_LEFT, Key::LeftArrow},
        {SDL_SCANCODE_DOWN, Key::DownArrow},
        {SDL_SCANCODE_UP, Key::UpArrow},
        {SDL_SCANCODE_NUMLOCKCLEAR, Key::NumLock},
        {SDL_SCANCODE_KP_DIVIDE, Key::NumpadDivide},
        {SDL_SCANCODE_KP_MULTIPLY, Key::NumpadMultiply},
        {SDL_SCANCODE_KP_MINUS, Key::NumpadMinus},
        {SDL_SCANCODE_KP_PLUS, Key::NumpadPlus},
        {SDL_SCANCODE_KP_ENTER, Key::NumpadEnter},
        {SDL_SCANCODE_KP_0, Key::Numpad0},
        {SDL_SCANCODE_KP_PERIOD, Key::NumpadPeriod},
        {SDL_SCANCODE_LCTRL, Key::LeftCtrl},
        {SDL_SCANCODE_LSHIFT, Key::LeftShift},
        {SDL_SCANCODE_LALT, Key::LeftAlt},
        {SDL_SCANCODE_LGUI, Key::LeftMeta},
        {SDL_SCANCODE_RCTRL, Key::RightCtrl},
        {SDL_SCANCODE_RSHIFT, Key::RightShift},
        {SDL_SCANCODE_RALT, Key::RightAlt},
        {SDL_SCANCODE_RGUI, Key::RightMeta},
        {SDL_SCANCODE_AC_BACK, Key::Back},
        {SDL_SCANCODE_MENU, Key::Menu},
        {SDL_SCANCODE_APPLICATION, Key::Menu},
    };
    for (const auto& [scancode, key] : table)
        if (scancode == code)
            return key;
    return Key::None;
}

// Further buttons give no value, and the caller then drops the event together with its position.
std::optional<MouseButton> ButtonFromSdl(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    case SDL_BUTTON_X1: return MouseButton::Back;
    case SDL_BUTTON_X2: return MouseButton::Forward;
    default: return std::nullopt;
    }
}

// Face buttons are named by where they sit, so game code can ask for the lower one whatever the
// pad prints on it. Buttons missing from the table are not reported.
std::optional<PadButton> PadButtonFromSdl(Uint8 button) {
    static constexpr std::pair<SDL_GameControllerButton, PadButton> table[]{
        {SDL_CONTROLLER_BUTTON_A, PadButton::South},
        {SDL_CONTROLLER_BUTTON_B, PadButton::East},
        {SDL_CONTROLLER_BUTTON_X, PadButton::West},
        {SDL_CONTROLLER_BUTTON_Y, PadButton::North},
        {SDL_CONTROLLER_BUTTON_BACK, PadButton::Select},
        {SDL_CONTROLLER_BUTTON_GUIDE, PadButton::Home},
        {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, PadButton::LeftStick},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PadButton::RightStick},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::RightShoulder},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::DpadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::DpadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::DpadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::DpadRight},
    };
    for (const auto& [sdl, ours] : table)
        if (sdl == button)
            return ours;
    return std::nullopt;
}

std::optional<PadAxis> PadAxisFromSdl(Uint8 axis) {
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: return PadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY: return PadAxis::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX: return PadAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY: return PadAxis::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return PadAxis::LeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return PadAxis::RightTrigger;
    default: return std::nullopt;
    }
}

// Gives the family together with the layout name, since PS4 and PS5 pads share a family but differ
// in layout. Types not listed become Generic.
std::pair<PadFamily, std::string> FamilyOf(SDL_GameController* controller) {
    switch (SDL_GameControllerGetType(controller)) {
    case SDL_CONTROLLER_TYPE_PS3:
    case SDL_CONTROLLER_TYPE_PS4: return {PadFamily::Playstation, "DualShock4GamepadHID"};
    case SDL_CONTROLLER_TYPE_PS5: return {PadFamily::Playstation, "DualSenseGamepadHID"};
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO: return {PadFamily::Switch, "SwitchProControllerHID"};
    case SDL_CONTROLLER_TYPE_XBOX360:
    case SDL_CONTROLLER_TYPE_XBOXONE: return {PadFamily::Xbox, "XInputController"};
    default: return {PadFamily::Generic, "Gamepad"};
    }
}

/// The window's height, to turn SDL's top-down y into ours.
float WindowHeight(Uint32 windowId) {
    // Stays 0 when the window is already gone.
    int width = 0, height = 0;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId))
        SDL_GetWindowSize(window, &width, &height);
    return static_cast<float>(height);
}

// The size is in window units, not in pixels, to match the units SDL uses for the mouse.
Vector2 WindowSize(Uint32 windowId) {
    int width = 0, height = 0;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId))
        SDL_GetWindowSize(window, &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

} // namespace

// Without an engine, without video or when SDL fails to start, the system still works on injected
// events alone. Pads already plugged in are not searched for here: SDL reports them with added
// events once its subsystem runs.
InputSystem::InputSystem() : state(std::make_unique<State>()) {
    if (!Engine::Exists() || Engine::Options().video == EngineOptions::Video::None)
        return;
    // Both hints stop SDL from making mouse events out of touches and touches out of mouse events;
    // otherwise one tap would arrive twice, through two devices.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != 0) {
        LogError("Input: the window's events cannot be read: {}", SDL_GetError());
        return;
    }
    state->systemEvents = true;
    // A sensor sends updates only while it is open, so the accelerometers and gyroscopes are
    // opened here and kept until the destructor.
    for (int i = 0; i < SDL_NumSensors(); ++i)
        if (const SDL_SensorType type = SDL_SensorGetDeviceType(i); type == SDL_SENSOR_ACCEL || type == SDL_SENSOR_GYRO)
            if (SDL_Sensor* sensor = SDL_SensorOpen(i)) {
                state->sensors.push_back(sensor);
                if (type == SDL_SENSOR_GYRO)
                    state->gyroscope.present = true;
            }
}

InputSystem::~InputSystem() {
    if (!state->systemEvents)
        return;
    // Pads and sensors are closed before the subsystems that own them are shut down. Injected pads
    // and unplugged ones have no handle and are passed over.
    for (auto& pad : state->pads)
        if (pad->handle)
            SDL_GameControllerClose(static_cast<SDL_GameController*>(pad->handle));
    for (SDL_Sensor* sensor : state->sensors)
        SDL_SensorClose(sensor);
    SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
}

// Translates SDL's events into queue entries without touching keys, pointer or touches. Window
// sizes and the opening and closing of pads are dealt with on the spot, because they work on SDL's
// objects and not on input state.
void InputSystem::TakeSystemEvents() {
    State& s = *state;
    SDL_Event event;
    // The queue may still hold events deferred from the last frame: these go behind them.
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        // Closing the last window makes SDL send both a close and a quit, so Engine::Quit may be
        // asked for twice.
        case SDL_QUIT: s.queue.push_back(WindowEvent{WindowChange::Close}); break;
        case SDL_APP_WILLENTERBACKGROUND: s.queue.push_back(WindowEvent{WindowChange::Minimised}); break;
        case SDL_APP_DIDENTERFOREGROUND: s.queue.push_back(WindowEvent{WindowChange::Restored}); break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE: s.queue.push_back(WindowEvent{WindowChange::Close}); break;
            case SDL_WINDOWEVENT_MINIMIZED: s.queue.push_back(WindowEvent{WindowChange::Minimised}); break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED: s.queue.push_back(WindowEvent{WindowChange::Restored}); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: s.queue.push_back(WindowEvent{WindowChange::FocusGained}); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: s.queue.push_back(WindowEvent{WindowChange::FocusLost}); break;
            case SDL_WINDOWEVENT_ENTER: s.queue.push_back(PointerPresenceEvent{true}); break;
            case SDL_WINDOWEVENT_LEAVE: s.queue.push_back(PointerPresenceEvent{false}); break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                if (SDL_Window* window = SDL_GetWindowFromID(event.window.windowID)) {
                    int width = 0, height = 0;
                    // The new size is taken in pixels: on a display with a scale of 2, a window
                    // 800 units wide reports 1600.
                    SDL_GL_GetDrawableSize(window, &width, &height);
                    Engine::System<Window>().NoteResized({width, height});
                }
                break;
            default: break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Repeats of a held key are left out, so holding it counts as one press. Typed text
            // comes separately and does repeat.
            if (!event.key.repeat)
                if (const Key key = KeyFromScancode(event.key.keysym.scancode); key != Key::None)
                    s.queue.push_back(KeyEvent{key, event.type == SDL_KEYDOWN});
            break;
        // The text is copied into the event, because SDL's buffer is overwritten by the next poll.
        case SDL_TEXTINPUT: s.queue.push_back(TextEvent{event.text.text}); break;
        case SDL_MOUSEMOTION:
            // SDL measures y from the top: in a window 600 high, an SDL y of 450 becomes 150.
            if (event.motion.which != SDL_TOUCH_MOUSEID)
                s.queue.push_back(PointerMoveEvent{
                    {float(event.motion.x), WindowHeight(event.motion.windowID) - float(event.motion.y)}});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID)
                break;
            if (const auto button = ButtonFromSdl(event.button.button)) {
                // The place of the click goes ahead of the button, so the press is seen where it
                // happened even if SDL sent no move before it.
                s.queue.push_back(PointerMoveEvent{
                    {float(event.button.x), WindowHeight(event.button.windowID) - float(event.button.y)}});
                s.queue.push_back(PointerButtonEvent{*button, event.type == SDL_MOUSEBUTTONDOWN});
            }
            break;
        case SDL_MOUSEWHEEL: {
            // With reversed scrolling SDL hands over negated values; turning them back gives the
            // same sign whatever the user's setting, so 1.5 flipped becomes -1.5.
            const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            s.queue.push_back(ScrollEvent{{event.wheel.preciseX * flip, event.wheel.preciseY * flip}});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions of the window from the top left. At a height
            // of 800, a y of 0.25 becomes 0.75 * 800 = 600.
            const Vector2 size = WindowSize(event.tfinger.windowID);
            const TouchPhase phase = event.type == SDL_FINGERDOWN ? TouchPhase::Began
                                     : event.type == SDL_FINGERUP ? TouchPhase::Ended
                                                                  : TouchPhase::Moved;
            s.queue.push_back(TouchEvent{std::int64_t(event.tfinger.fingerId),
                                         phase,
                                         {event.tfinger.x * size.x, (1 - event.tfinger.y) * size.y}});
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            // In an added event, which is a device index, while in the removed, button and axis
            // events it is an instance id. The instance id is therefore read from the opened
            // joystick.
            SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
            if (!controller) {
                LogWarning("Input: a pad cannot be opened: {}", SDL_GetError());
                break;
            }
            SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller);
            const std::int64_t systemId = SDL_JoystickInstanceID(joystick);
            // Opening a controller that is already open only raises SDL's count for it, so this
            // extra opening is given back.
            if (s.FindPadBySystemId(systemId)) {
                SDL_GameControllerClose(controller);
                break;
            }
            char guid[64];
            SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick), guid, sizeof guid);
            auto [family, layout] = FamilyOf(controller);
            const char* name = SDL_GameControllerName(controller);
            // The same model that was unplugged comes back as the same device.
            Gamepad* pad = nullptr;
            for (auto& known : s.pads)
                if (!known->Connected() && !known->IsVirtual() && known->guid == guid) {
                    pad = known.get();
                    break;
                }
            if (!pad) {
                pad = &s.AddPad(name ? name : "Gamepad", layout, family, false);
                pad->guid = guid;
                // The arrival is undone here because the queued connection event does it in its
                // turn: Apply ignores an event that matches the pad's state, and it adds the note
                // for the players itself.
                s.connectionChanges.pop_back();
                pad->connected = false;
            }
            pad->handle = controller;
            pad->systemId = systemId;
            s.queue.push_back(PadConnectionEvent{pad->Id(), true});
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            if (Gamepad* pad = s.FindPadBySystemId(event.cdevice.which)) {
                SDL_GameControllerClose(static_cast<SDL_GameController*>(pad->handle));
                pad->handle = nullptr;
                // SDL's later events no longer find this pad, while its state and the players'
                // notice follow when the queued event is applied.
                pad->systemId = -1;
                s.queue.push_back(PadConnectionEvent{pad->Id(), false});
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (Gamepad* pad = s.FindPadBySystemId(event.cbutton.which))
                if (const auto button = PadButtonFromSdl(event.cbutton.button))
                    s.queue.push_back(PadButtonEvent{pad->Id(), *button, event.type == SDL_CONTROLLERBUTTONDOWN});
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (Gamepad* pad = s.FindPadBySystemId(event.caxis.which))
                if (const auto axis = PadAxisFromSdl(event.caxis.axis)) {
                    // The lowest raw value, -32768, comes out slightly below -1; Apply clamps it.
                    float value = event.caxis.value / 32767.f;
                    // SDL's sticks point y down.
                    if (*axis == PadAxis::LeftY || *axis == PadAxis::RightY)
                        value = -value;
                    s.queue.push_back(PadAxisEvent{pad->Id(), *axis, value});
                }
            break;
        case SDL_SENSORUPDATE: {
            // SDL gives acceleration in metres per second squared. Dividing makes it multiples of
            // gravity, so a device at rest reads a length of about 1. Rotation rates pass through
            // unchanged.
            constexpr float gravity = 9.80665f;
            const float* data = event.sensor.data;
            SDL_Sensor* sensor = SDL_SensorFromInstanceID(event.sensor.which);
            if (sensor && SDL_SensorGetType(sensor) == SDL_SENSOR_GYRO)
                s.queue.push_back(RotationRateEvent{{data[0], data[1], data[2]}});
            else
                s.queue.push_back(AccelerationEvent{{data[0] / gravity, data[1] / gravity, data[2] / gravity}});
            break;
        }
        default: break;
        }
    }
}

// Stops at the first event that must wait and leaves everything behind it too, since skipping
// ahead would change the order. Down, up, down, up of one key, queued at once, is played out over
// four frames.
void InputSystem::ApplyQueue() {
    State& s = *state;
    while (!s.queue.empty()) {
        if (!s.Apply(s.queue.front()))
            break;
        s.queue.pop_front();
    }
}

// The count goes up after the events are in, so DispatchInput passes on the number of the update
// whose state it reads.
void InputSystem::BeginFrame() {
    state->Advance();
    if (state->systemEvents)
        TakeSystemEvents();
    ApplyQueue();
    ++state->updateCount;
}

void InputSystem::DispatchInput() {
    State& s = *state;
    // The list is taken out before players are told, so a change noted while they react is kept
    // for the next frame instead of altering the list being walked.
    const auto changes = std::exchange(s.connectionChanges, {});
    for (const auto& [id, connected] : changes) {
        Gamepad* pad = s.FindPad(id);
        if (!pad)
            continue;
        // A copy, because players may react by changing the list that All gives.
        const std::vector<PlayerInput*> players(PlayerInput::All().begin(), PlayerInput::All().end());
        if (!connected) {
            for (PlayerInput* player : players)
                player->NoteDeviceRemoved(*pad);
            continue;
        }
        // Its own players first, then anyone who lost a pad.
        if (std::none_of(players.begin(), players.end(),
                         [&](PlayerInput* p) { return p->NoteDeviceAdded(*pad, true); }))
            std::any_of(players.begin(), players.end(),
                        [&](PlayerInput* p) { return p->NoteDeviceAdded(*pad, false); });
    }

    // Players and named axes are brought up to date before joining and before handlers run, so a
    // handler sees this frame's values for all of them.
    for (PlayerInput* player : PlayerInput::All())
        player->Update(s.updateCount);
    detail::UpdateNamedAxes(s.updateCount);

    if (Ref<PlayerInputManager> manager = PlayerInputManager::Instance();
        manager && manager->IsActiveAndEnabled() && manager->joiningEnabled &&
        manager->joinBehavior == PlayerJoinBehavior::JoinOnButtonPress) {
        // Devices pressed in the same update are handed over in one call, the fixed ones first,
        // then pads in the order they were added.
        std::vector<InputDevice*> pressed;
        for (InputDevice* device : std::initializer_list<InputDevice*>{&s.keyboard, &s.mouse, &s.touchscreen})
            if (device->AnyButtonPressedThisUpdate())
                pressed.push_back(device);
        for (auto& pad : s.pads)
            if (pad->Connected() && pad->AnyButtonPressedThisUpdate())
                pressed.push_back(pad.get());
        if (!pressed.empty())
            manager->JoinFromDevices(pressed);
    }

    // A handler may make or destroy players.
    const std::vector<Ref<PlayerInput>> players(PlayerInput::All().begin(), PlayerInput::All().end());
    for (const Ref<PlayerInput>& player : players)
        if (player)
            player->Dispatch();
}

Keyboard& InputSystem::GetKeyboard() {
    return state->keyboard;
}
Mouse& InputSystem::GetMouse() {
    return state->mouse;
}
Touchscreen& InputSystem::GetTouchscreen() {
    return state->touchscreen;
}
Accelerometer& InputSystem::GetAccelerometer() {
    return state->accelerometer;
}
Gyroscope& InputSystem::GetGyroscope() {
    return state->gyroscope;
}
// Asking for a gyroscope that is not present leaves it off, and the request is not remembered for
// later.
void InputSystem::EnableGyroscope(bool on) {
    state->gyroscope.enabled = on && state->gyroscope.present;
}

// Includes pads that are unplugged, so FindDevice can still resolve their ids; Gamepads leaves
// them out.
std::vector<Ref<InputDevice>> InputSystem::Devices() const {
    std::vector<Ref<InputDevice>> all{state->keyboard, state->mouse, state->touchscreen, state->accelerometer,
                                      state->gyroscope};
    for (auto& pad : state->pads)
        all.emplace_back(pad.get());
    return all;
}

std::vector<Ref<Gamepad>> InputSystem::Gamepads() const {
    std::vector<Ref<Gamepad>> connected;
    for (auto& pad : state->pads)
        if (pad->Connected())
            connected.emplace_back(pad.get());
    return connected;
}

Ref<InputDevice> InputSystem::FindDevice(int id) const {
    for (const Ref<InputDevice>& device : Devices())
        if (device->Id() == id)
            return device;
    return {};
}

std::uint64_t InputSystem::UpdateCount() const {
    return state->updateCount;
}

Ref<InputDevice> InputSystem::LastUsedDevice() const {
    return state->lastUsed;
}

// The clamped strengths are stored before the handle is looked at, so an injected pad shows what
// was asked of it although nothing shakes.
void InputSystem::Rumble(Gamepad& pad, float low, float high, float seconds) {
    pad.rumble = {Clamp01(low), Clamp01(high)};
    if (!pad.handle)
        return;
    // At most 60 seconds, that is 60000 milliseconds. A strength of 0.5 becomes 32767 of 65535.
    const auto ms = static_cast<Uint32>(Clamp(seconds, 0, 60) * 1000);
    SDL_GameControllerRumble(static_cast<SDL_GameController*>(pad.handle), Uint16(pad.rumble[0] * 0xffff),
                             Uint16(pad.rumble[1] * 0xffff), ms);
}

void Gamepad::Rumble(float lowFrequency, float highFrequency, float seconds) {
    Engine::System<InputSystem>().Rumble(*this, lowFrequency, highFrequency, seconds);
}

// Injection.

void InjectedInput::Key(engine::Key key, bool down) {
    // Each value indexes the key state in Apply, so None and values past the end are stopped
    // before they are queued.
    if (key != Key::None && key < Key::Count)
        Queue(KeyEvent{key, down});
}
void InjectedInput::Text(std::string_view utf8) {
    Queue(TextEvent{std::string(utf8)});
}
void InjectedInput::PointerMove(Vector2 position) {
    Queue(PointerMoveEvent{position});
}
// Queued as a move and a button, the same pair a real click gives.
void InjectedInput::PointerButton(Vector2 position, MouseButton button, bool down) {
    Queue(PointerMoveEvent{position});
    Queue(PointerButtonEvent{button, down});
}
void InjectedInput::Scroll(Vector2 steps) {
    Queue(ScrollEvent{steps});
}
// Takes two frames: the first applies the move and the press, the second move then waits because a
// button has changed, and the release follows it in the next frame.
void InjectedInput::Click(Vector2 position) {
    PointerButton(position, MouseButton::Left, true);
    PointerButton(position, MouseButton::Left, false);
}
void InjectedInput::Touch(int finger, TouchPhase phase, Vector2 position) {
    Queue(TouchEvent{injectedFingerBase + finger, phase, position});
}
// The pad exists as soon as this returns, so its id can be used for events straight away. Removing
// and reconnecting, in contrast, go through the queue.
int InjectedInput::AddPad(PadFamily family, std::string name) {
    return Internals()
        .AddPad(name.empty() ? DefaultPadName(family) : std::move(name), LayoutOf(family), family, true)
        .Id();
}
void InjectedInput::RemovePad(int deviceId) {
    Queue(PadConnectionEvent{deviceId, false});
}
// Brings back a pad with its old id. An unknown id, or a pad that is still connected, has no
// effect.
void InjectedInput::ReconnectPad(int deviceId) {
    Queue(PadConnectionEvent{deviceId, true});
}
void InjectedInput::PadButton(int deviceId, engine::PadButton button, bool down) {
    if (button < PadButton::Count)
        Queue(PadButtonEvent{deviceId, button, down});
}
void InjectedInput::PadAxis(int deviceId, engine::PadAxis axis, float value) {
    if (axis < PadAxis::Count)
        Queue(PadAxisEvent{deviceId, axis, value});
}
void InjectedInput::Acceleration(Vector3 acceleration) {
    Queue(AccelerationEvent{acceleration});
}
void InjectedInput::RotationRate(Vector3 rate) {
    Queue(RotationRateEvent{rate});
}
void InjectedInput::CloseWindow() {
    Queue(WindowEvent{WindowChange::Close});
}
void InjectedInput::Minimise(bool minimised) {
    Queue(WindowEvent{minimised ? WindowChange::Minimised : WindowChange::Restored});
}
void InjectedInput::Focus(bool focused) {
    Queue(WindowEvent{focused ? WindowChange::FocusGained : WindowChange::FocusLost});
}

} // namespace engine

namespace engine {

namespace {

// Counts the blocks in force, so independent callers can overlap: after two blocks, one release
// still leaves actions blocked.
int actionBlocks = 0;
std::string ownClipboard;

} // namespace

void Input::BlockActions(bool block) {
    // An extra release stops at 0 instead of going to -1, where it would cancel the next block.
    actionBlocks = std::max(0, actionBlocks + (block ? 1 : -1));
}

bool Input::ActionsBlocked() {
    return actionBlocks > 0;
}

void Input::SetClipboardText(std::string_view text) {
    // The copy is kept for reading back when there is no system clipboard, and it gives SDL the
    // terminating zero that a string_view need not have.
    ownClipboard.assign(text);
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(ownClipboard.c_str()) != 0)
        LogWarning("The clipboard refused the text: {}", SDL_GetError());
}

std::string Input::ClipboardText() {
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
        char* text = SDL_GetClipboardText();
        std::string copy = text ? text : "";
        // SDL allocates this text for the caller, so it has to be given back with SDL's own free
        // after copying.
        SDL_free(text);
        return copy;
    }
    // Reached when video is not running or the system clipboard holds no text; it gives the last
    // text set through this class.
    return ownClipboard;
}

} // namespace engine
