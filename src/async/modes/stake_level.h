#pragma once

#include <cstdint>
#include <string>

namespace QORVX {

/// One stake level of the stake mode: its id and the experience a game on it is worth.
// TODO(async): the rest of the stake level (its stake, winnings and unlock level) comes with the stake manager.
struct StakeLevel {
    std::string levelId;
    std::int32_t baseExperienceGain = 0;
};

} // namespace QORVX
