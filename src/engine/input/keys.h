#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// A key by its place on a US keyboard, whatever the layout prints on it. In control paths a key is named by its
/// enumerator with a small first letter: "<Keyboard>/space", "<Keyboard>/leftArrow", "<Keyboard>/digit1".
enum class Key : std::uint8_t {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Space,
    Enter,
    Escape,
    Backspace,
    Tab,
    Minus,
    Equals,
    LeftBracket,
    RightBracket,
    Backslash,
    Semicolon,
    Quote,
    Backquote,
    Comma,
    Period,
    Slash,
    CapsLock,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    PrintScreen,
    ScrollLock,
    Pause,
    Insert,
    Home,
    PageUp,
    Delete,
    End,
    PageDown,
    RightArrow,
    LeftArrow,
    DownArrow,
    UpArrow,
    NumLock,
    NumpadDivide,
    NumpadMultiply,
    NumpadMinus,
    NumpadPlus,
    NumpadEnter,
    Numpad0,
    Numpad1,
    Numpad2,
    Numpad3,
    Numpad4,
    Numpad5,
    Numpad6,
    Numpad7,
    Numpad8,
    Numpad9,
    NumpadPeriod,
    LeftCtrl,
    LeftShift,
    LeftAlt,
    LeftMeta,
    RightCtrl,
    RightShift,
    RightAlt,
    RightMeta,
    /// The back button of a phone arrives as this key.
    Back,
    /// A phone's menu button, and the context-menu key of a PC keyboard.
    Menu,
    Count
};

enum class MouseButton : std::uint8_t { Left, Right, Middle, Back, Forward, Count };

/// Pad buttons by position, as on an Xbox pad: South is A there, Cross on a PlayStation pad and B on a Switch pad.
enum class PadButton : std::uint8_t {
    South,
    East,
    West,
    North,
    Select,
    Start,
    Home,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};

/// Sticks give -1 to 1 with y up; triggers 0 to 1.
enum class PadAxis : std::uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

/// The pad families whose glyphs differ.
enum class PadFamily : std::uint8_t { Xbox, Playstation, Switch, Generic };

/// The control name of a key in paths ("leftArrow"), and back; none for a name that is no key.
std::string KeyControlName(Key key);
std::optional<Key> KeyFromControlName(std::string_view name);
/// What a player reads on the key: "W", "Space", "Left Arrow".
std::string KeyDisplayName(Key key);

} // namespace engine
