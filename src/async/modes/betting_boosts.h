#pragma once

namespace QORVX {

/// The stake mode's multipliers that other code sets to boost what a game gives.
// TODO(async): the currency and safety boosts, their clamped setters and ResetBoosts come with the stake coins.
class BettingBoosts {
public:
    static inline float experienceBoost = 1;
};

} // namespace QORVX
