/*
 * Keeps the player's currency balances and owned items: a configured catalogue says what exists,
 * and properties of the player's data say what the player has. The service holds the catalogue
 * node beside maps of those properties and of the bindings that hand out goods. Buying or
 * consuming an item ends in its binding, and CurrencyBinding turns that into more currency.
 */
#pragma once

#include "framework/config/config_node.h"
#include "store/store_service_interface.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velmoran {
// A forward declaration is enough because the properties are held only through shared_ptr; code
// that reads or writes one needs the full definition.
template <class T>
class SmartProperty;
}

namespace holdvane {

/// The store's catalogue: its currencies and items.
class StoreConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "store";
    std::string Key() const override { return std::string(ConfigKey); }

    /// The first currency when empty.
    std::string defaultCurrency;
    // Order matters: with defaultCurrency empty, moving another entry to the front changes the
    // default.
    std::vector<Velmoran::Currency> currencies;
    std::vector<Velmoran::StoreItem> items;

    static void Describe(engine::TypeBuilder<StoreConfigNode>& type);
};

/// Grants a currency each time its item is bought or a unit of it consumed: parameter 1 names the currency, parameter
/// 2 the amount.
class CurrencyBinding : public Velmoran::IStoreItemBinding {
public:
    // Bind and Unbind have nothing to do because the class holds no state; the parameters arrive
    // with the item given to ItemPurchased.
    void Bind(const Velmoran::StoreItem&) override {}
    void ItemPurchased(const Velmoran::StoreItem& item) override;
    void Unbind(const Velmoran::StoreItem&) override {}
};

/// The store over the player's data. Balances and item states are properties of the default container, one per
/// currency ("Store_Currency_" + id) and per item ("Store_Item_" + id: 1 when owned, or the units of a consumable).
class StoreService : public Velmoran::CoreService, public Velmoran::IStoreService {
public:
    Velmoran::StoreState State() const override { return state; }

    // Overriding one overload hides the base's others, so the using-declaration brings back the
    // form without a currency id.
    std::int64_t GetCurrencyCount(const std::string& currencyID) const override;
    using IStoreService::GetCurrencyCount;
    void SetCurrencyCount(const std::string& currencyID, std::int64_t count) override;
    using IStoreService::AddCurrency;
    void AddCurrency(const std::string& currencyID, std::int64_t amount) override;
    bool TryReduceCurrency(const std::string& currencyID, std::int64_t amount) override;
    using IStoreService::TryReduceCurrency;
    const std::string& DefaultCurrency() const override { return defaultCurrency; }
    const Velmoran::Currency* GetCurrency(const std::string& currencyID) const override;

    bool IsItemDefined(const std::string& itemID) const override { return GetStoreItem(itemID) != nullptr; }
    bool IsItemPurchased(const std::string& itemID) const override;
    bool IsItemUnlockDependent(const std::string& itemID, const std::string& dependencyItemID) const override;
    bool IsItemConsumable(const std::string& itemID) const override;
    const Velmoran::StoreItem* GetStoreItem(const std::string& itemID) const override;
    const std::vector<Velmoran::StoreItem>& GetAllItems() const override;
    // Test for -1 before comparing with a balance, since a missing price would otherwise look
    // affordable.
    std::int64_t GetItemCurrencyCost(const std::string& itemID, const std::string& currencyID) const override;
    using IStoreService::GetItemCurrencyCost;
    std::string GetItemFormattedPrice(const std::string& itemID, const std::string& currencyID,
                                      Velmoran::PriceFormat format) const override;
    std::optional<std::map<std::string, std::string>> GetItemParameters(const std::string& itemID) const override;

    void UnlockStoreItem(const std::string& itemID) override;
    bool AddConsumableItems(const std::string& itemID, int count) override;
    bool ConsumeItem(const std::string& itemID, int count) override;
    int GetConsumableCount(const std::string& itemID) const override;
    // A price of 50 with amount 3 costs 150. Default arguments follow the static type of the
    // caller's pointer, so this 1 must stay equal to the one in IStoreService.
    bool TryItemPurchaseForCurrency(const std::string& itemID, int amount = 1) override;
    void TryItemPurchaseForRealMoney(const std::string& itemID, std::function<void(bool)> callback = {}) override;

    static void Describe(engine::TypeBuilder<StoreService>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    using Balance = Velmoran::SmartProperty<std::int64_t>;
    using ItemState = Velmoran::SmartProperty<std::int32_t>;

    bool DataReady(std::string_view what, const std::string& itemID) const;
    void Save();
    void RunBinding(const Velmoran::StoreItem& item);
    void ChangeBalance(const std::string& currencyID, std::int64_t count);
    void RealMoneyPurchaseEnded(const std::string& itemID, bool success, const std::function<void(bool)>& callback);

    std::shared_ptr<StoreConfigNode> node;
    std::string defaultCurrency;
    Velmoran::StoreState state = Velmoran::StoreState::NotInitialized;
    std::unordered_map<std::string, std::shared_ptr<Balance>> balances;
    // The item's consumable flag decides how a value reads: 1 is ownership for an ordinary item
    // but one unit for a consumable, so changing the flag gives stored numbers another meaning.
    std::unordered_map<std::string, std::shared_ptr<ItemState>> items;
    std::unordered_map<std::string, std::unique_ptr<Velmoran::IStoreItemBinding>> bindings;
};

} // namespace holdvane
