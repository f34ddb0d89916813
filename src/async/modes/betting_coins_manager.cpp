/*
 * Keeps the player's betting money in the store's currencies and carries a stake from bet to
 * outcome. BetMoney takes the stake and puts the pot into the shared stakedMoney; then
 * WinBetMoney, LoseBetMoney or TakeBackPlayersBet pays from it and sets it to 0, so settling twice
 * does not pay twice. Balances are read from and written to the store at each call.
 */
#include "async/modes/betting_coins_manager.h"

#include "async/client/client.h"
#include "async/modes/betting_boosts.h"
#include "async/modes/betting_manager.h"
#include "async/modes/betting_statistics.h"
#include "async/modes/qorvx_config.h"
#include "engine/core/log.h"
#include "framework/core/core.h"
#include "store/store_service_interface.h"

namespace QORVX {

namespace {

std::string CurrencyId(const std::optional<std::string>& currency) {
    return currency.value_or(std::string());
}

std::int64_t Count(const std::optional<std::string>& currency) {
    // Without a store the count is 0, while SetCount does nothing.
    const auto& store = Velmoran::Core::Store;
    return store ? store->GetCurrencyCount(CurrencyId(currency)) : 0;
}

void SetCount(const std::optional<std::string>& currency, std::int64_t value) {
    if (const auto& store = Velmoran::Core::Store)
        store->SetCurrencyCount(CurrencyId(currency), value);
}

std::string NameKey(const std::optional<std::string>& currency) {
    const auto& store = Velmoran::Core::Store;
    const auto* found = store ? store->GetCurrency(CurrencyId(currency)) : nullptr;
    return found ? found->CurrencyNameLocaleKey() : std::string();
}

} // namespace

std::int64_t BettingCoinsManager::coins() {
    return Count(Betting::Config().bettingCurrency);
}

void BettingCoinsManager::SetCoins(std::int64_t value) {
    SetCount(Betting::Config().bettingCurrency, value);
}

std::int64_t BettingCoinsManager::secondaryCoins() {
    return Count(Betting::Config().bettingSecondaryCurrency);
}

void BettingCoinsManager::SetSecondaryCoins(std::int64_t value) {
    SetCount(Betting::Config().bettingSecondaryCurrency, value);
}

std::string BettingCoinsManager::coinsName() {
    return NameKey(Betting::Config().bettingCurrency);
}

std::string BettingCoinsManager::secondaryCoinsName() {
    return NameKey(Betting::Config().bettingSecondaryCurrency);
}

void BettingCoinsManager::AddCoins(std::int32_t amount) {
    SetCoins(coins() + amount);
}

void BettingCoinsManager::TakeCoins(std::int32_t amount) {
    SetCoins(coins() - amount);
}

void BettingCoinsManager::AddSecondaryCoins(std::int32_t amount) {
    SetSecondaryCoins(secondaryCoins() + amount);
}

bool BettingCoinsManager::BetMoney(std::int32_t amount, float tax) {
    if (!CanAfford(amount)) {
        engine::LogWarning("A stake of {} coins is refused: the player has {}", amount, coins());
        // Drops any earlier pot, so settling after a refusal pays nothing.
        stakedMoney = 0;
        return false;
    }
    // A free bet is used up by one stake. It takes no coins yet builds the same pot as a paid one.
    if (isBetFree)
        isBetFree = false;
    else
        TakeCoins(amount);
    // Both stakes less the tax: the winner takes the opponent's stake besides his own.
    const float kept = (1.0f - tax) * static_cast<float>(amount);
    // Cut to whole coins before doubling, so the pot is even: 25 at a tax of 0.1 keeps 22.5, cut
    // to 22, and the pot is 44, not 45.
    stakedMoney = 2 * static_cast<std::int32_t>(kept);
    return true;
}

void BettingCoinsManager::WinBetMoney() {
    // A pot of 44 with a boost of 1.5 pays 66. The boost starts at 0, so ResetBoosts must have run
    // before a win can pay.
    stakedMoney = static_cast<std::int32_t>(BettingBoosts::currencyBoost * static_cast<float>(stakedMoney));
    AddCoins(stakedMoney);
    const auto stats = BettingStatistics::GetStats();
    stats->SetTotalWinnings(stats->totalWinnings() + stakedMoney);
    BettingStatistics::SetStats(*stats);
    if (Betting::Config().isLevellingEnabled) {
        if (Client* client = Client::Instance()) {
            const auto& opponent = BettingManager::opponentData;
            client->AddLeaguePointsRequest(stakedMoney, opponent ? opponent->id : std::nullopt);
        }
    }
    // Kept aside because the pot is cleared before the event, whose handlers then find the coins
    // added and no stake open.
    const std::int32_t won = stakedMoney;
    stakedMoney = 0;
    Betting::CoinsWon.Raise(won);
}

void BettingCoinsManager::LoseBetMoney() {
    // Half the pot is the player's own part: with 44 and a boost of 0.5, 11 coins come back. The
    // event is raised even for 0.
    const float share = BettingBoosts::betSafetyBoost * static_cast<float>(stakedMoney) * 0.5f;
    const auto refund = static_cast<std::int32_t>(share);
    AddCoins(refund);
    stakedMoney = 0;
    Betting::CoinsReturnedByBetSafetyBoost.Raise(refund);
}

void BettingCoinsManager::TakeBackPlayersBet() {
    // An even pot halves without a remainder, so 44 gives back 22.
    AddCoins(stakedMoney / 2);
    stakedMoney = 0;
}

} // namespace QORVX
