#pragma once

#include <array>
#include <string_view>

namespace holdvane {

/// The scenery scenes that a phone's build downloads in bundles instead of carrying them in the game itself.
struct ScenesInBundles {
    static constexpr std::array<std::string_view, 5> names = {"game_LasVegas", "game_NewYorkTimesSquare",
                                                              "game_WinterHills", "game_Trellwick", "game_LakeSide"};
};

} // namespace holdvane
