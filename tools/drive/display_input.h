#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace drive {

/// Keys and the mouse sent to the display as its own input, so that they reach the game the way a player's do:
/// through the X server and the window's event queue. Each call waits until the display has taken the event.
/// Needs a running display (as under a virtual X server) and the `xdotool` program.
class DisplayInput {
public:
    /// The display's name for a key named as the game names it ("Space", "W", "LeftArrow", "Digit1"); none for a
    /// key that has no such name here.
    static std::optional<std::string> KeyName(std::string_view key);

    /// Each gives the reason when the display did not take the event.
    static std::optional<std::string> Key(std::string_view displayKey, bool down);
    /// Moves the pointer to that place of the display, in its pixels from the top left.
    static std::optional<std::string> MovePointer(int x, int y);
    /// Where the last move put the pointer, in the display's pixels; none before the first.
    static std::optional<std::pair<int, int>> PointerPlace();
    static std::optional<std::string> LeftButton(bool down);
    /// One notch of the wheel, away from the player when `away`.
    static std::optional<std::string> Wheel(bool away);
};

} // namespace drive
