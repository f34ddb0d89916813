#pragma once

namespace QORVX {

/// The stake mode's multipliers that other code sets to boost what a game gives. All 0 until `ResetBoosts`, which
/// the stake manager's start-up runs.
class BettingBoosts {
public:
    /// Multiplies the experience of a game.
    static inline float experienceBoost = 0;
    /// Multiplies the pot of a won game.
    static inline float currencyBoost = 0;
    /// The share, 0..1, of the lost half of the pot that comes back after a loss.
    static inline float betSafetyBoost = 0;
    /// The opponent's safety boost; kept for the game, read by nothing here.
    static inline float opponentBetSafetyBoost = 0;

    static void SetExperienceBoost(float value) { experienceBoost = value <= 0 ? 0 : value; }
    static void SetCurrencyBoost(float value) { currencyBoost = value <= 0 ? 0 : value; }
    static void SetBetSafetyBoost(float value) { betSafetyBoost = Share(value); }
    static void SetOpponentBetSafetyBoost(float value) { opponentBetSafetyBoost = Share(value); }

    static void ResetBoosts() {
        experienceBoost = 1;
        currencyBoost = 1;
        betSafetyBoost = 0;
        opponentBetSafetyBoost = 0;
    }

private:
    static float Share(float value) { return value < 0 ? 0 : value > 1 ? 1 : value; }
};

} // namespace QORVX
