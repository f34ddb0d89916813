#pragma once

#include "foundation/modules/delayed_core_module.h"
#include "services/analytics/crm_sdk.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Velmoran {
template <class T>
class SmartProperty;
namespace TestPlugins {
struct FacebookLoginResult;
namespace Store {
struct TestPurchaseArgs;
}
} // namespace TestPlugins
} // namespace Velmoran

namespace holdvane {
struct ActiveSpecialOffer;
class RandomizedItemData;
class VehiclesInfoConfigNode;
} // namespace holdvane

namespace ExponeaImplementation {

/// Where a reward came from; reported by name.
enum class RewardSources : std::int32_t {
    LootCrate = 0,
    EndScreenGotcha = 1,
    Advertisment = 2,
    Achievement = 3,
    DailyReward = 4,
    StorePurchase = 5,
    GaragePurchase = 6,
    Gameplay_Challenge = 7,
    Gameplay_Battle = 8,
    DebugButton = 9
};
/// Where a crate came from; a crate reward reports this in place of its reward source.
enum class CrateSources : std::int32_t {
    Gameplay_Battle = 0,
    BattleEvent = 1,
    Gameplay_Challenge = 2,
    DailyChallenge = 3,
    DailyRanking = 4,
    LeaguePromotion = 5,
    DailyReward = 6,
    DebugButton = 7
};
enum class RewardTypes : std::int32_t {
    Currency = 0,
    Wheel = 1,
    WheelHub = 2,
    Modifier = 3,
    LootCrate = 4,
    CarPart = 5
};
/// What in-game currency was spent on.
enum class SpendingSources : std::int32_t {
    CarPurchase = 0,
    CrateTimerSkip = 1,
    EventTimeSkip = 2,
    Upgrade_Car_Engine = 3,
    Upgrade_Car_Damage = 4,
    Upgrade_Car_Armor = 5,
    Upgrade_Car_Health = 6,
    Upgrade_Car_Nitro = 7,
    Upgrade_Wheel_Grip = 8,
    Upgrade_Wheel_Healing = 9,
    Upgrade_Wheel_Jumping = 10,
    EndScreenGotcha = 11,
    StorePurchase = 12
};
enum class SpendingLocations : std::int32_t {
    GarageScreen = 0,
    LeagueScreen = 1,
    CratePopup = 2,
    EndScreen = 3,
    StoreScreen = 4
};

std::string_view NameOf(RewardSources value);
std::string_view NameOf(CrateSources value);
std::string_view NameOf(RewardTypes value);
std::string_view NameOf(SpendingSources value);
std::string_view NameOf(SpendingLocations value);

/// The last ad that said where it was shown.
struct LastAdData {
    std::optional<std::string> location;
    std::optional<std::string> reward_type;
    std::int32_t reward_amount = 0;
};

/// The reward being reported. Callers set what they know; what they leave keeps an earlier caller's value, so a
/// source labels every later reward until another is set.
struct LastRewardData {
    std::optional<std::string> name;
    std::optional<std::string> source;
    std::int64_t amount = 0;
    std::optional<std::string> type;
    std::optional<std::string> crateSource;
};

/// The in-game spending being reported, kept the same way.
struct LastSpendingData {
    std::optional<std::string> purchased_item;
    std::optional<std::string> cause;
    std::int64_t price = 0;
    std::optional<std::string> location;
    std::optional<std::string> type;
};

/// Turns what the player gains and spends, tutorial steps and ownership into CRM events, and keeps the counters that
/// other modules read: the owned cars and the real money spent.
class ExponeaWrapper : public Velmoran::DelayedCoreModule {
public:
    ~ExponeaWrapper() override {
        // A module dropped without being stopped must not be reached through a stale pointer.
        if (instance == this)
            instance = nullptr;
    }
    /// The initialised module, or null.
    static ExponeaWrapper* Instance() { return instance; }

    void Initialize() override;
    void Deinitialize() override;

    /// The hand-off to the CRM service.
    static void ExponeaCall(const std::string& eventName, const CrmProperties& properties) {
        CrmSdk::Track(eventName, properties);
    }
    static void ExponeaCall(const std::string& eventName) { CrmSdk::Track(eventName, {}); }

    static void SetRewardSource(RewardSources source) { myLastReward.source = std::string(NameOf(source)); }
    static void SetCrateSource(CrateSources source) { myLastReward.crateSource = std::string(NameOf(source)); }
    static void SetRewardType(RewardTypes type) { myLastReward.type = std::string(NameOf(type)); }
    /// Also the item of the next spending, since a purchase is both.
    static void SetRewardName(const std::string& name) {
        myLastReward.name = name;
        myLastSpending.purchased_item = name;
    }
    static void SetRewardAmount(std::int32_t amount) { myLastReward.amount = amount; }

    static void SetSpendingSource(SpendingSources source) { myLastSpending.cause = std::string(NameOf(source)); }
    static void SetSpendingLocation(SpendingLocations location) {
        myLastSpending.location = std::string(NameOf(location));
    }
    static void SetSpendingType(const std::string& type) { myLastSpending.type = type; }
    static void SetSpendingItem(const std::string& item) { myLastSpending.purchased_item = item; }
    static void SetSpendingPrice(std::int32_t price) { myLastSpending.price = price; }
    /// What buying a store item in the store labels the reward and the spending that follow with.
    static void LabelStorePurchase(const std::string& itemID) {
        SetRewardName(itemID);
        SetRewardSource(RewardSources::StorePurchase);
        SetSpendingSource(SpendingSources::StorePurchase);
        SetSpendingLocation(SpendingLocations::StoreScreen);
    }

    /// "reward" from the kept reward; a crate reports its crate source as the source.
    static void ReportReward();
    /// A crate reward of one crate.
    static void RewardCrate(const std::string& crateID);
    /// "virtual_payment" from the kept spending.
    static void ReportSpending();
    static void ReportRunOutOfMoney();
    /// Counts the step, then reports it with the count.
    static void ReportTutorialStep(const std::string& stepName, std::int32_t stepIndex);
    static void ResetTutorialStep(std::int32_t startIndex);

    // The builders below report nothing before the module has started.

    /// "ad_view". An empty location reports the location, reward type and amount of the last ad that named one.
    static void ReportAd(const std::string& action, const std::string& location, const std::string& reward_type,
                         std::int32_t reward_amount, const std::string& ad_type);
    /// A reward reported in one call; coins won also add to "total_winnings". A name holding "vehicle" is a car's
    /// store key and is reported as the car's id.
    static void ReportReward(const std::string& type, std::int32_t value, const std::string& source,
                             const std::string& name, bool double_coins);
    static void ReportSpecialOffer(const std::string& source, const std::string& interaction_type,
                                   const std::string& offer_type, const std::string& offer_name, float base_cost,
                                   std::int32_t gem_cost, std::int32_t gold_cost, bool is_free, bool last_chance);
    /// The welcome offer clicked in the menu.
    static void ReportSpecialOffer(const std::string& offer_name, float base_cost, std::int32_t gem_cost,
                                   std::int32_t gold_cost, bool is_free);
    static void ReportExceptionOccured(const std::string& condition, const std::string& stackTrace);
    static void ReportShopItemClicked(const std::string& price_type, const std::string& id);
    static void ReportStoreOpened();
    /// Once at start-up: the tutorial and steering variants drawn and the device's quality class.
    static void ReportExperiments();
    static void ReportMultiplayerOpened(const std::string& fromWhere);
    /// The ad networks last reported for each kind of ad.
    void PluginManager_InterstitialClickedEvent(const std::string& provider);
    void PluginManager_VideoClickedEvent(const std::string& provider);
    void PluginManager_InterstitialDisplayedEvent(const std::string& provider);
    void PluginManager_VideoDisplayedEvent(const std::string& provider);

    /// Adds real money spent to the stored total and saves it at once.
    static void RegisterCashSpent(float amount);
    /// The base cost that the remote parameters give an item; 0 when they give none.
    static float GetItemBaseCost(const std::string& itemID);

    /// Owned cars, counted again at most once a frame.
    int GetRefreshedCarCount();
    int GetCarCount() const { return carCount; }
    /// Counts the owned cars now: a handler of the same purchase may run before this module's own one.
    void UpdateCarCount();
    /// Real money spent, as stored.
    static float GetCashSpent();
    /// The report name of a gem or coin pack; empty for any other id.
    static std::string GetCoinValue(std::string_view itemID);
    /// The id of the configured car sold under that store key; "notFound" when none is.
    std::string GetCarName(const std::string& vehicleStoreItemKey) const;

    void Core_Store_ItemPurchaseSuccess(const std::string& itemID);
    void SpecialOfferModule_NewOfferStarted(const std::shared_ptr<holdvane::ActiveSpecialOffer>& offer);
    /// An item entered the player's inventory: a modifier, or any other kind but car slots, which counts as a wheel.
    void RandomizedItemDataBase_ItemGenerated(const std::shared_ptr<holdvane::RandomizedItemData>& item);
    /// A gain is a reward; a loss or no change is a spending, and running dry is reported after it.
    void Store_CurrencyCountChangedFrom(const std::string& currencyID, std::int64_t newCount, std::int64_t oldCount);
    /// "facebook_connect" with the player's id there and this device's; the login's own result is not read.
    void Core_Plugins_Social_Facebook_LoginSuccess(const Velmoran::TestPlugins::FacebookLoginResult& result);

    // Handlers that nothing in the game is subscribed to: the store's real-money purchase, and the push
    // notifications' arrival and the start that one of them brought.
    void Store_PurchaseSucceeded(const std::string& itemID, const Velmoran::TestPlugins::Store::TestPurchaseArgs& args);
    /// A real-money purchase: the cash spent grows by its base cost (not for a restore) and "payment" is reported.
    void HandleInappBought(const std::string& itemID, const Velmoran::TestPlugins::Store::TestPurchaseArgs* args);
    void Core_Plugins_PushNotification_NotificationReceived(const std::string& type, const std::string& title,
                                                            const std::string& message);
    void Core_Plugins_PushNotification_LaunchAfterNotificationWithParams(const std::string& parameters);
    /// Asks for the customer attributes again; they go nowhere, as nothing receives them.
    void Exponea_UpdateExponeaParametersEvent();
    /// The player's customer attributes: progress, balances, league and name.
    void UpdatePriorityOne(CrmProperties& properties);
    void UpdatePriorityTwo(CrmProperties&) {}
    void UpdateDefaultParameters() {}
    /// Levels of every mode and difficulty that are open and have at least one star.
    int GetDoneLevelCount() const;

    static inline std::string interstitialProvider;
    static inline std::string videoProvider;
    static inline LastAdData myLastAdData;
    static inline LastRewardData myLastReward;
    static inline LastSpendingData myLastSpending;

    static void Describe(engine::TypeBuilder<ExponeaWrapper>& type);
    /// Forgets the kept records, for a process that starts the game again.
    static void Reset();

private:
    std::shared_ptr<holdvane::VehiclesInfoConfigNode> vehicleConfig;
    int frameRefreshed = -1;
    int carCount = 0;

    static inline ExponeaWrapper* instance = nullptr;
};

void RegisterAnalyticsTypes();

} // namespace ExponeaImplementation
