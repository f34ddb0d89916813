#pragma once

#include <cstdint>
#include <string_view>

namespace Velmoran {

/// The game's vocabulary of player inputs. Each name is also an action of the players' action asset.
enum class PlayerInputs : std::int32_t {
    Move = 0,
    Attack1 = 1,
    Attack2 = 2,
    Attack3 = 3,
    Attack4 = 4,
    Utility1 = 5,
    Utility2 = 6,
    LeftShoulder = 7,
    RightShoulder = 8,
    ToggleInputMap = 9,
    Submit = 10,
    Cancel = 11,
    LeftTrigger = 12,
    RightTrigger = 13,
    Utility3 = 14,
    Utility4 = 15,
    Look = 16,
    ScrollWheel = 17,
};

/// Its name, which is the name of its action.
std::string_view NameOf(PlayerInputs input);

} // namespace Velmoran
