#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Sprite;
}

namespace holdvane {

/// The game's two main currencies over the store: their names and icons, affordability, payment that opens the
/// store when it fails, booster doubling of gains and the granting of store items. It keeps no state of its own.
class CurrencyHelper {
public:
    static constexpr std::string_view SoftCurrency = "Coins";
    static constexpr std::string_view HardCurrency = "Stars";
    static constexpr std::string_view SoftCurrencyIconID = "ico_coin";
    static constexpr std::string_view HardCurrencyIconID = "ico_gem";
    /// The window shown when a payment fails and the caller names none.
    static constexpr std::string_view StoreWindowID = "CoinsStore";

    static std::shared_ptr<engine::Sprite> SoftIcon();
    static std::shared_ptr<engine::Sprite> HardIcon();
    /// The localized name of the currency; the id itself when it has no name key.
    static std::string CurrencyDisplayName(const std::string& currencyID);
    static bool CanAfford(const std::string& currencyID, std::int64_t amount);
    /// Pays when the balance holds the amount. Otherwise plays the failure sound and, when the store is switched on
    /// (for the hard currency, when its packs are), shows `windowOnFailedID` or the coin store.
    static bool TryPayWithCurrencyAndOpenStoreIfFailed(std::int64_t amount, const std::string& windowOnFailedID = {});
    static bool TryPayWithCurrencyAndOpenStoreIfFailed(const std::string& currencyID, std::int64_t amount,
                                                       const std::string& windowOnFailedID = {});
    /// Called with each rise of a balance: a gain while its booster runs is granted once more. Spending, and the
    /// extra grant itself, are never boosted.
    static void ApplyBoost(const std::string& currencyID, std::int64_t amount);
    /// What a gain of `amount` brings now: twice as much while the currency's booster runs, so that a reward shows
    /// the amount that arrives.
    static std::int64_t AmountArriving(const std::string& currencyID, std::int64_t amount);
    /// Grants a store item `amount` times; a consumable is added and consumed per unit, so its binding runs each time.
    static void AddItem(const std::string& itemID, int amount);
    static std::string GetDisplayPriceInUSD(const std::string& itemID);

private:
    static bool IsBoosted(const std::string& currencyID);

    static inline bool boosting = false;
};

} // namespace holdvane
