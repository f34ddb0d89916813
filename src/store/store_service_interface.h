#pragma once

#include "framework/core/core_service.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Velmoran {

enum class StoreState { NotInitialized = 0, Initializing = 1, Idle = 2, Restoring = 3, Purchasing = 4 };
enum class PriceFormat { Raw = 0, Name = 1, Symbol = 2 };

/// A named value handed to an item's binding, such as the currency and amount that a pack grants.
struct BindingParameter {
    std::string name;
    std::string value;
    static void Describe(engine::TypeBuilder<BindingParameter>& type);
};

/// A price of a store item in one currency.
struct CurrencyCost {
    std::string currencyID;
    std::int64_t amount = 0;
    static void Describe(engine::TypeBuilder<CurrencyCost>& type);
};

/// A currency of the store, as configured.
struct Currency {
    std::string id;
    std::string nameLocaleKey;
    /// The balance of a fresh profile.
    std::int64_t initialCount = 0;

    const std::string& CurrencyID() const { return id; }
    const std::string& CurrencyNameLocaleKey() const { return nameLocaleKey; }
    static void Describe(engine::TypeBuilder<Currency>& type);
};

/// Something the store sells or unlocks, as configured. A consumable is owned in units and hands out its goods
/// through its binding each time a unit is consumed; any other item is owned once and binds when unlocked.
struct StoreItem {
    std::string itemID;
    std::string nameLocaleKey;
    bool consumable = false;
    std::vector<CurrencyCost> costs;
    /// Items whose unlock this one depends on.
    std::vector<std::string> dependentItems;
    /// The binding that grants the goods; empty for none. Known names: "CurrencyBinding" (parameters: the currency
    /// id, then the amount).
    std::string bindingClassName;
    std::vector<BindingParameter> bindingParameters;
    /// Shown as the real-money price when the purchase plug-in knows none.
    std::string realMoneyPrice;
    /// A consumable bought for real money hands out its goods at once rather than keeping the unit.
    bool autoconsumeOnPurchase = true;

    const std::string& ItemID() const { return itemID; }
    const std::string& ItemNameLocaleKey() const { return nameLocaleKey; }
    bool IsConsumable() const { return consumable; }
    /// Sold for real money: it has a shop price and no price in any currency.
    bool IsInapp() const { return costs.empty() && !realMoneyPrice.empty(); }
    bool AutoconsumeOnPurchase() const { return consumable && autoconsumeOnPurchase; }
    /// The price in that currency; -1 when the item has no price in it.
    std::int64_t GetCurrencyCost(const std::string& currencyID) const;
    static void Describe(engine::TypeBuilder<StoreItem>& type);
};

/// How a store item grants its goods.
class IStoreItemBinding {
public:
    virtual ~IStoreItemBinding() = default;
    virtual void Bind(const StoreItem& item) = 0;
    /// After the item was bought or unlocked, or one unit of a consumable was consumed.
    virtual void ItemPurchased(const StoreItem& item) = 0;
    virtual void Unbind(const StoreItem& item) = 0;
};

/// The player's currencies and store items: balances, ownership, purchases for currency and for real money. Only one
/// purchase runs at a time; a purchase asked for while another runs fails. Everything is kept in the player's data
/// and saved after each change.
class IStoreService : public virtual ICoreService {
public:
    engine::Event<> StoreInitializationSuccess;
    /// After a purchase or an unlock, also of an item already owned.
    engine::Event<const std::string&> ItemPurchaseSuccess;
    engine::Event<const std::string&> ItemPurchaseFail;
    /// A purchase screen for the item opened; what it shows is the screen's own.
    engine::Event<const std::string&> ItemPurchasePopupOpened;
    /// A purchase for real money went to the platform's store; its success or failure follows later.
    engine::Event<const std::string&> ItemPurchaseStart;
    /// (item, units consumed)
    engine::Event<const std::string&, int> ItemConsumed;
    /// (currency, count) after every change of a balance.
    engine::Event<const std::string&, std::int64_t> CurrencyCountChanged;
    /// (currency, count, previous count)
    engine::Event<const std::string&, std::int64_t, std::int64_t> CurrencyCountChangedFrom;

    virtual StoreState State() const = 0;

    /// -1 for a currency the store does not know.
    virtual std::int64_t GetCurrencyCount(const std::string& currencyID) const = 0;
    std::int64_t GetCurrencyCount() const { return GetCurrencyCount(DefaultCurrency()); }
    /// A negative count is refused with an error line, and the balance stays.
    virtual void SetCurrencyCount(const std::string& currencyID, std::int64_t count) = 0;
    /// A negative amount subtracts; one that would take the balance below zero is refused.
    virtual void AddCurrency(const std::string& currencyID, std::int64_t amount) = 0;
    /// Into the default currency; without one the amount is dropped with an error line.
    void AddCurrency(std::int64_t amount);
    /// Lowers the balance when it holds the amount; otherwise changes nothing and answers false.
    virtual bool TryReduceCurrency(const std::string& currencyID, std::int64_t amount) = 0;
    bool TryReduceCurrency(std::int64_t amount) { return TryReduceCurrency(DefaultCurrency(), amount); }
    virtual const std::string& DefaultCurrency() const = 0;
    /// Null for an unknown currency.
    virtual const Currency* GetCurrency(const std::string& currencyID) const = 0;

    virtual bool IsItemDefined(const std::string& itemID) const = 0;
    /// Not consumable, and owned.
    virtual bool IsItemPurchased(const std::string& itemID) const = 0;
    /// Owned, and sold for real money.
    bool IsItemPurchasedForRealMoney(const std::string& itemID) const {
        const StoreItem* item = GetStoreItem(itemID);
        return item && item->IsInapp() && IsItemPurchased(itemID);
    }
    virtual bool IsItemUnlockDependent(const std::string& itemID, const std::string& dependencyItemID) const = 0;
    virtual bool IsItemConsumable(const std::string& itemID) const = 0;
    /// Null for an unknown item.
    virtual const StoreItem* GetStoreItem(const std::string& itemID) const = 0;
    /// In configuration order.
    virtual const std::vector<StoreItem>& GetAllItems() const = 0;
    /// The ids of `GetAllItems`, in the same order.
    std::vector<std::string> GetAllItemIDs() const {
        std::vector<std::string> ids;
        for (const StoreItem& item : GetAllItems())
            ids.push_back(item.itemID);
        return ids;
    }
    /// -1 when the item or that price is missing.
    virtual std::int64_t GetItemCurrencyCost(const std::string& itemID, const std::string& currencyID) const = 0;
    std::int64_t GetItemCurrencyCost(const std::string& itemID) const {
        return GetItemCurrencyCost(itemID, DefaultCurrency());
    }
    /// An empty `currencyID` asks for the real-money price.
    virtual std::string GetItemFormattedPrice(const std::string& itemID, const std::string& currencyID,
                                              PriceFormat format) const = 0;
    /// None when the item is unknown or has no parameters.
    virtual std::optional<std::map<std::string, std::string>> GetItemParameters(const std::string& itemID) const = 0;

    /// Owns a non-consumable item at no cost and runs its binding; reports success also for an item already owned.
    virtual void UnlockStoreItem(const std::string& itemID) = 0;
    virtual bool AddConsumableItems(const std::string& itemID, int count) = 0;
    /// Runs the binding once per unit; false, consuming nothing, when fewer units are owned.
    virtual bool ConsumeItem(const std::string& itemID, int count) = 0;
    virtual int GetConsumableCount(const std::string& itemID) const = 0;
    /// Pays the item's price `amount` times in every currency it names, then unlocks it (or adds the units of a
    /// consumable). False, with nothing changed, when the player cannot pay or another purchase runs.
    virtual bool TryItemPurchaseForCurrency(const std::string& itemID, int amount = 1) = 0;
    /// The outcome arrives through the purchase events and `callback`, on a later frame.
    virtual void TryItemPurchaseForRealMoney(const std::string& itemID, std::function<void(bool)> callback = {}) = 0;
};

} // namespace Velmoran
