#pragma once

#include <cstdint>
#include <string>

namespace QORVX {

/// The coins of the stake mode. The balance is the store's count of the configured currency; what is kept here is
/// the pot of the game in progress and whether the next stake is free.
class BettingCoinsManager {
public:
    /// Twice the player's stake less tax, so that a win pays both stakes.
    static inline std::int32_t stakedMoney = 0;
    /// The next stake is not charged; set at start-up.
    static inline bool isBetFree = true;

    static std::int64_t coins();
    static void SetCoins(std::int64_t value);
    static std::int64_t secondaryCoins();
    static void SetSecondaryCoins(std::int64_t value);
    /// The name locale keys of the two currencies.
    static std::string coinsName();
    static std::string secondaryCoinsName();

    static void AddCoins(std::int32_t amount);
    /// The store refuses a count below zero, which leaves the balance as it was.
    static void TakeCoins(std::int32_t amount);
    static void AddSecondaryCoins(std::int32_t amount);

    /// Charges the stake (nothing when the stake is free) and fills the pot with both stakes less the tax share.
    /// A stake that the balance does not cover is refused: nothing is charged, the pot stays empty and the answer
    /// is false.
    static bool BetMoney(std::int32_t amount, float tax);
    /// The balance covers a stake of that amount, or the stake is free.
    static bool CanAfford(std::int32_t amount) { return isBetFree || coins() >= amount; }
    static void MakeFreeBet() { isBetFree = true; }
    static void CancelFreeBet() { isBetFree = false; }
    static bool IsBetFree() { return isBetFree; }

    /// The pot, boosted, goes to the player, counts in the statistics and as league points.
    static void WinBetMoney();
    /// The safety boost's share of the player's half of the pot comes back.
    static void LoseBetMoney();
    /// Half of the pot comes back: a draw or a game that did not take place.
    static void TakeBackPlayersBet();

    /// Start-up state: an empty pot and a free first stake.
    static void Reset() {
        stakedMoney = 0;
        isBetFree = true;
    }
};

} // namespace QORVX
