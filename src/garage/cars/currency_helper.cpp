/*
 * Answers what a currency is called, whether a balance covers a price, and how gains and item
 * grants reach the store. The balances stay with Core::Store, so without a store names fall back
 * to ids, payments are refused and grants do nothing. A payment passes CanAfford before the
 * balance is touched. ApplyBoost and AmountArriving share the IsBoosted test, so the amount shown
 * and the amount granted follow one rule.
 */
#include "garage/cars/currency_helper.h"

#include "app/persistence/sprite_handler.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "presentation/audio/core_audio_source.h"
#include "progression/live/features.h"
#include "progression/loot/loot_handler.h"
#include "store/store_service_interface.h"

namespace holdvane {

using namespace Velmoran;

std::shared_ptr<engine::Sprite> CurrencyHelper::SoftIcon() {
    return SpriteHandler::GetSpriteFromDefaultAtlas(SoftCurrencyIconID);
}

std::shared_ptr<engine::Sprite> CurrencyHelper::HardIcon() {
    return SpriteHandler::GetSpriteFromDefaultAtlas(HardCurrencyIconID);
}

std::string CurrencyHelper::CurrencyDisplayName(const std::string& currencyID) {
    // Without a store or a known currency the caller gets the id back; with a name key but no
    // localization it gets the raw key.
    const Currency* currency = Core::Store ? Core::Store->GetCurrency(currencyID) : nullptr;
    if (!currency || currency->nameLocaleKey.empty())
        return currencyID;
    return Core::Localization ? Core::Localization->GetString(currency->nameLocaleKey) : currency->nameLocaleKey;
}

bool CurrencyHelper::CanAfford(const std::string& currencyID, std::int64_t amount) {
    return Core::Store && Core::Store->GetCurrencyCount(currencyID) >= amount;
}

bool CurrencyHelper::TryPayWithCurrencyAndOpenStoreIfFailed(std::int64_t amount, const std::string& windowOnFailedID) {
    return TryPayWithCurrencyAndOpenStoreIfFailed(std::string(SoftCurrency), amount, windowOnFailedID);
}

bool CurrencyHelper::TryPayWithCurrencyAndOpenStoreIfFailed(const std::string& currencyID, std::int64_t amount,
                                                            const std::string& windowOnFailedID) {
    if (CanAfford(currencyID, amount)) {
        // CanAfford is false without a store, so the pointer holds here. The amount goes in
        // negated, and ApplyBoost ignores amounts that are not positive.
        Core::Store->AddCurrency(currencyID, -amount);
        return true;
    }
    // The refusal sounds even over a paused game, as a window that offers the purchase may have paused it.
    if (Core::Audio)
        if (const auto source = Core::Audio->Play("OptionFailed"))
            source->SetIgnoreListenerPause(true);
    Log::Error("TryPayWithCurrencyAndOpenStoreIfFailed");
    if (!Features::State(Features::StoreID))
        return false;
    // The hard currency needs both switches, the store's and that of its packs; other currencies
    // need only the store's.
    if (currencyID == HardCurrency && !Features::State(Features::IAPS_ConsumableID))
        return false;
    const std::string window = windowOnFailedID.empty() ? std::string(StoreWindowID) : windowOnFailedID;
    // A window that the UI does not have is skipped, and the payment still counts as refused.
    if (Core::UI && Core::UI->GetWindow(window))
        Core::UI->ShowWindow(window);
    return false;
}

bool CurrencyHelper::IsBoosted(const std::string& currencyID) {
    // Every stat and wheel upgrade currency has "Upgrade" in its id.
    const bool boostable =
        currencyID == SoftCurrency || currencyID == HardCurrency || currencyID.find("Upgrade") != std::string::npos;
    return boostable && LootHandler::IsCurrencyBoosted(currencyID);
}

void CurrencyHelper::ApplyBoost(const std::string& currencyID, std::int64_t amount) {
    // A gain of 50 in a boosted currency adds 50 more, 100 in all. The extra AddCurrency raises
    // the balance again, and the flag stops that nested call here; without it the doubling would
    // feed itself.
    if (amount <= 0 || boosting || !Core::Store || !IsBoosted(currencyID))
        return;
    boosting = true;
    Core::Store->AddCurrency(currencyID, amount);
    boosting = false;
}

std::int64_t CurrencyHelper::AmountArriving(const std::string& currencyID, std::int64_t amount) {
    // With the booster running 50 becomes 100, while zero and negative amounts pass through
    // unchanged.
    return amount > 0 && IsBoosted(currencyID) ? 2 * amount : amount;
}

void CurrencyHelper::AddItem(const std::string& itemID, int amount) {
    if (!Core::Store)
        return;
    const bool consumable = Core::Store->IsItemConsumable(itemID);
    // An amount of zero or less grants nothing.
    for (int grant = 0; grant < amount; ++grant) {
        if (consumable) {
            Core::Store->AddConsumableItems(itemID, 1);
            Core::Store->ConsumeItem(itemID, 1);
        } else {
            Core::Store->UnlockStoreItem(itemID);
        }
    }
}

std::string CurrencyHelper::GetDisplayPriceInUSD(const std::string& itemID) {
    return Core::Store ? Core::Store->GetItemFormattedPrice(itemID, {}, PriceFormat::Name) : std::string();
}

} // namespace holdvane
