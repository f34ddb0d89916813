#pragma once

#include "devtools/testplugins/test_plugins_service.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmoran::TestPlugins::Store {

enum class ProductType { None = 0, Consumable = 1, Nonconsumable = 2, Subscription = 3 };

struct TestProductInfo {
    std::optional<std::string> ProductKey;
    std::optional<std::string> ProductId;
    bool Initialized = false;
    std::optional<std::string> Price;
    double PriceAmount = 0;
    std::optional<std::string> CurrencyCode;
    ProductType Type = ProductType::None;
    std::optional<std::string> OriginalJson;
};

/// A simulated purchase. Dates are 100 ns ticks from year 1; 0 is the zero date.
struct TestPurchaseArgs {
    std::shared_ptr<TestProductInfo> ProductInfo;
    std::optional<std::string> PurchaseToken;
    std::int64_t PurchaseDate = 0;
    bool Restored = false;
    std::optional<std::string> BaseCost;
    bool Sandboxed = false;
    bool Consumed = false;
    bool Acknowledged = false;
};

/// A store without a store: products, purchases and restores answer the configured outcome after a short delay,
/// prices come from the configured table.
class StoreNative {
public:
    engine::Event<const std::string&, bool> PurchaseSuccess; ///< item, restored
    engine::Event<const std::string&, const TestPurchaseArgs&> PurchaseSucceeded;
    engine::Event<const std::string&> PurchaseFail;
    engine::Event<> RestoreSuccess;
    engine::Event<> RestoreFail;
    engine::Event<> InitItemsSuccess;
    engine::Event<> InitItemsFail;
    /// Never raised.
    engine::Event<const std::string&> SubscriptionStarted;
    engine::Event<const std::string&> SubscriptionStopped;

    /// Needed before items are initialized, bought or restored.
    void Initialize();
    void Deinitialize() {}
    /// The ids count as initialized at once; the outcome follows later. They stay even after a failure.
    void InitItems(const std::vector<std::string>& items);
    bool IsItemInitialized(std::string_view itemId) const;
    void RestoreItems();
    /// Asks the player first, as a device's store sheet does, where the vendors' windows show; a purchase that he
    /// cancels fails.
    void PurchaseItem(const std::string& itemId, bool isConsumable);
    std::string GetItemFormattedPrice(std::string_view itemId) const;
    std::string GetItemFormattedPriceWithName(std::string_view itemId) const;
    /// The default price, whatever the item.
    std::string GetItemPrice(std::string_view itemId) const;
    void OpenApplicationStorePage(std::string_view appId);
    void OpenApplicationStorePage();
    void OpenSubscriptionManagementScreen();
    void OpenSubscriptionManagementScreen(std::string_view inAppId);
    bool IsSubscriptionsActive(std::string_view itemId) const;
    std::int64_t GetSubscriptionExpirationDate(std::string_view) const { return 0; }
    SubscriptionState GetSubscriptionState(std::string_view itemId) const;

private:
    std::string ItemPrice(std::string_view itemId) const;
    void Purchased(const std::string& itemId, bool restored);
    void Charge(const std::string& itemId);

    std::shared_ptr<TestPluginsConfigNode> node;
    std::vector<std::string> initializedItems;
    TestEvent initialization;
    TestEvent restore;
    /// Tells an answer of the player's that comes after the store went.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace Velmoran::TestPlugins::Store
