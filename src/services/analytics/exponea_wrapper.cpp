/*
 * Turns game happenings such as purchases, rewards, ads, offers, tutorial steps and logins into
 * named events with property lists, passed to ExponeaCall. Initialize subscribes handlers to the
 * store, item, offer and social events, and Deinitialize takes them off again. Most event data
 * comes straight from arguments, but ad, reward and spending details are kept between calls, so
 * one call may report what an earlier one left behind. Running totals such as cash spent and coins
 * won live in stored properties and not in the object. Many of the reports do nothing until
 * Initialize has set the shared instance.
 */
#include "services/analytics/exponea_wrapper.h"

#include "async/client/player_profile.h"
#include "data/service/data_service_interface.h"
#include "data/service/stored_property.h"
#include "devtools/testplugins/social_plugins.h"
#include "devtools/testplugins/store_native.h"
#include "engine/core/time.h"
#include "engine/math/number_text.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/util/smart_property.h"
#include "garage/cars/vehicle_info.h"
#include "match/difficulty.h"
#include "match/game_config.h"
#include "match/level_loader.h"
#include "platform/device_identity.h"
#include "presentation/performance/device_performance.h"
#include "progression/items/randomized_item_data.h"
#include "progression/items/randomized_item_data_base.h"
#include "progression/live/battle_loop_handler.h"
#include "progression/live/level_sequences_handler.h"
#include "progression/live/special_offer_module.h"
#include "progression/records/level_score_data_manager.h"
#include "progression/records/mission_counters.h"
#include "services/analytics/exponea_in_game_tracker.h"
#include "services/remoteconfig/plugin_manager_util.h"
#include "services/remoteconfig/remote_parameters.h"
#include "store/special_offer_config.h"
#include "store/store_service_interface.h"

#include <algorithm>
#include <array>

namespace ExponeaImplementation {

using Velmoran::CloudProperty;
using Velmoran::Core;
using Velmoran::Log;

namespace {

// The result points into the plugin service, so callers fetch it anew for each use and do not keep
// it. It is null when the service is absent, which every caller checks.
Velmoran::TestPlugins::Facebook* SocialNetwork() {
    const auto plugins = Core::GetService<Velmoran::TestPlugins::TestPluginsService>();
    return plugins ? &plugins->Social().facebook : nullptr;
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

/// A kept text that was never set is reported, and from then on kept, as the empty text.
std::string& Filled(std::optional<std::string>& value) {
    // Callers get a reference to a text that certainly exists, so event lists can be built without
    // testing each optional. The write is lasting: after the first report the optional holds a
    // value.
    if (!value)
        value.emplace();
    return *value;
}

// Looks a number up in a table of N names. A number outside 0 to N - 1 gives an empty view instead
// of reading past the table: with six names, 5 gives the last one, while 6 and -1 give empty text.
template <std::size_t N>
std::string_view Named(const std::array<std::string_view, N>& names, std::int32_t value) {
    return value >= 0 && static_cast<std::size_t>(value) < N ? names[static_cast<std::size_t>(value)]
                                                             : std::string_view();
}

} // namespace

// The enumerator's number is the index into the table, so the names must stay in the order of the
// enumerators. Inserting a value in the enum without a name at the same place would shift every
// later name in the reports. The same holds for the other NameOf overloads.
std::string_view NameOf(RewardSources value) {
    static constexpr std::array<std::string_view, 10> names = {
        "LootCrate",     "EndScreenGotcha", "Advertisment",       "Achievement",     "DailyReward",
        "StorePurchase", "GaragePurchase",  "Gameplay_Challenge", "Gameplay_Battle", "DebugButton"};
    return Named(names, static_cast<std::int32_t>(value));
}

// Shares some texts with the reward sources, but at other positions: "DailyReward" is entry 6 here
// and entry 4 there. The two enums' numbers are therefore not interchangeable.
std::string_view NameOf(CrateSources value) {
    static constexpr std::array<std::string_view, 8> names = {"Gameplay_Battle", "BattleEvent",  "Gameplay_Challenge",
                                                              "DailyChallenge",  "DailyRanking", "LeaguePromotion",
                                                              "DailyReward",     "DebugButton"};
    return Named(names, static_cast<std::int32_t>(value));
}

// The text "LootCrate" is also compared literally in ReportReward to choose which source is
// reported, so renaming it here means changing it there too.
std::string_view NameOf(RewardTypes value) {
    static constexpr std::array<std::string_view, 6> names = {"Currency", "Wheel",     "WheelHub",
                                                              "Modifier", "LootCrate", "CarPart"};
    return Named(names, static_cast<std::int32_t>(value));
}

// The array size is written out: a name left out at the end would compile and be reported as empty
// text, while one too many fails to compile.
std::string_view NameOf(SpendingSources value) {
    static constexpr std::array<std::string_view, 13> names = {
        "CarPurchase",        "CrateTimerSkip",        "EventTimeSkip",         "Upgrade_Car_Engine",
        "Upgrade_Car_Damage", "Upgrade_Car_Armor",     "Upgrade_Car_Health",    "Upgrade_Car_Nitro",
        "Upgrade_Wheel_Grip", "Upgrade_Wheel_Healing", "Upgrade_Wheel_Jumping", "EndScreenGotcha",
        "StorePurchase"};
    return Named(names, static_cast<std::int32_t>(value));
}

std::string_view NameOf(SpendingLocations value) {
    static constexpr std::array<std::string_view, 5> names = {"GarageScreen", "LeagueScreen", "CratePopup", "EndScreen",
                                                              "StoreScreen"};
    return Named(names, static_cast<std::int32_t>(value));
}

// Module

void ExponeaWrapper::Initialize() {
    // When the start is put off, nothing below has run yet: no instance is set and no handler is
    // added, so the static reports that test the instance stay silent until a later call gets
    // through.
    if (DelayInit())
        return;
    instance = this;
    // Without a configuration the pointer keeps its earlier state. If that is null, the car count
    // is 0 and GetCarName answers "notFound".
    if (Core::Config)
        vehicleConfig =
            Core::Config->GetConfigNode<holdvane::VehiclesInfoConfigNode>(holdvane::VehiclesInfoConfigNode::ConfigKey);
    // Bound now so that they exist with their defaults in the player's data.
    CloudProperty<std::int32_t>("tutorialCallIndex", -1);
    CloudProperty<float>("TotalCashSpent", 0);
    CloudProperty<std::int32_t>("total_winnings", 0);
    CloudProperty<std::int32_t>("matchesTotal", 0);
    CloudProperty<std::int32_t>("attemptsTotal", 0);
    // Unlike the properties above, these two are bound in the default local container, which needs
    // Core::Data itself to be there.
    if (Core::Data)
        for (const char* key : {"multiplayerWinTotal", "winStreak"})
            Core::Data->GetProperty<std::int32_t>(key, 0,
                                                  Velmoran::Data::ContainerKey(Core::Data->DefaultLocalContainerKey()));
    // Has to follow the lookup of vehicleConfig, because the count is taken from its items.
    UpdateCarCount();
    if (Core::Store) {
        // Each handler is added under this object as its key. Deinitialize removes by the same
        // key, so a subscription added here needs its counterpart there.
        Core::Store->ItemPurchaseSuccess.Add(this, &ExponeaWrapper::Core_Store_ItemPurchaseSuccess);
        Core::Store->CurrencyCountChangedFrom.Add(this, &ExponeaWrapper::Store_CurrencyCountChangedFrom);
    }
    holdvane::RandomizedItemDataBase::ItemGrantedToPlayer.Add(this,
                                                              &ExponeaWrapper::RandomizedItemDataBase_ItemGenerated);
    if (auto* facebook = SocialNetwork())
        facebook->LoginSuccess.Add(this, &ExponeaWrapper::Core_Plugins_Social_Facebook_LoginSuccess);
    holdvane::SpecialOfferModule::NewOfferStarted.Add(this, &ExponeaWrapper::SpecialOfferModule_NewOfferStarted);
    SetIsInitialized(true);
}

// Undoes the subscriptions of Initialize. The item and offer events are static and can outlive
// this object, so a handler left on them could be called after the object is gone. The store and
// the social plugin are tested again, since either may be absent by now.
void ExponeaWrapper::Deinitialize() {
    if (Core::Store) {
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
        Core::Store->CurrencyCountChangedFrom.RemoveAll(this);
    }
    holdvane::RandomizedItemDataBase::ItemGrantedToPlayer.RemoveAll(this);
    holdvane::SpecialOfferModule::NewOfferStarted.RemoveAll(this);
    if (auto* facebook = SocialNetwork())
        facebook->LoginSuccess.RemoveAll(this);
    // Clears the pointer just when it still refers to this object, so that shutting down an older
    // wrapper does not disconnect a newer one.
    if (instance == this)
        instance = nullptr;
    SetIsInitialized(false);
}

// Drops the details carried from one report to the next. Subscriptions, the vehicle configuration,
// the car count and the stored totals are left alone.
void ExponeaWrapper::Reset() {
    myLastAdData = {};
    myLastReward = {};
    myLastSpending = {};
    interstitialProvider.clear();
    videoProvider.clear();
}

// Reports

void ExponeaWrapper::ReportReward() {
    // Sends whatever myLastReward holds at this moment, so the caller must have set name, amount
    // and type first. The source is not set by the handlers here: it stays as last kept, or is
    // empty if it was never set.
    std::string source = Filled(myLastReward.source);
    // A crate has its own kept source, separate from that of other rewards, so reporting one does
    // not need the general source to be overwritten.
    if (myLastReward.type == "LootCrate")
        source = Filled(myLastReward.crateSource);
    ExponeaCall("reward", {{"name", Filled(myLastReward.name)},
                           {"source", source},
                           {"amount", myLastReward.amount},
                           {"type", Filled(myLastReward.type)}});
}

// Setting the type first matters, as ReportReward uses it to pick the crate source. That source
// must have been kept before this call, or an earlier one, or empty text, is reported.
void ExponeaWrapper::RewardCrate(const std::string& crateID) {
    SetRewardType(RewardTypes::LootCrate);
    myLastReward.name = crateID;
    myLastReward.amount = 1;
    ReportReward();
}

// The currency handler below fills the type and price just before calling this. The item, cause
// and location must already be in myLastSpending when the currency changes; otherwise they are
// those of an earlier spending, or empty.
void ExponeaWrapper::ReportSpending() {
    ExponeaCall("virtual_payment", {{"purchased_item", Filled(myLastSpending.purchased_item)},
                                    {"cause", Filled(myLastSpending.cause)},
                                    {"price", myLastSpending.price},
                                    {"location", Filled(myLastSpending.location)},
                                    {"type", Filled(myLastSpending.type)}});
}

// Reads the same kept spending as ReportSpending, so the currency and item named are those of the
// payment that used up the balance.
void ExponeaWrapper::ReportRunOutOfMoney() {
    ExponeaCall("run_out_of_money",
                {{"currency", Filled(myLastSpending.type)}, {"last_spend", Filled(myLastSpending.purchased_item)}});
}

// The step number counts calls and is independent of stepIndex, which just becomes part of the
// name: "shift" with index 3 is reported as "shift_3".
void ExponeaWrapper::ReportTutorialStep(const std::string& stepName, std::int32_t stepIndex) {
    std::int32_t count = 0;
    if (const auto index = CloudProperty<std::int32_t>("tutorialCallIndex", -1)) {
        // The counter starts at -1 and is raised before it is read, so the first step reports 0
        // and the second 1. As the counter is a stored property, the numbering does not depend on
        // this object's lifetime.
        index->SetValue(index->Value() + 1);
        count = index->Value();
    }
    ExponeaCall("tutorial_step", {{"step_name", stepName + "_" + std::to_string(stepIndex)}, {"step_number", count}});
}

// Takes the number before the next one to be reported: after a reset to 4, the next step reports
// 5, and a reset to -1 makes it start again at 0.
void ExponeaWrapper::ResetTutorialStep(std::int32_t startIndex) {
    if (const auto index = CloudProperty<std::int32_t>("tutorialCallIndex", -1))
        index->SetValue(startIndex);
}

// A call with a location starts a new ad context; one with an empty location continues the kept
// context. In the second case the reward type and amount passed in are ignored and the kept ones
// are sent.
void ExponeaWrapper::ReportAd(const std::string& action, const std::string& location, const std::string& reward_type,
                              std::int32_t reward_amount, const std::string& ad_type) {
    if (!instance)
        return;
    // The three values are replaced together, so a location is not paired with the reward of
    // another ad. If an ad is played at "game" with "none" and 0, a following click with an empty
    // location still reports "game", "none" and 0.
    if (!location.empty()) {
        myLastAdData.location = location;
        myLastAdData.reward_type = reward_type;
        myLastAdData.reward_amount = reward_amount;
    }
    // An ad_type other than exactly "video" takes the interstitial provider. Ad details that were
    // never set are sent as empty text.
    ExponeaCall("ad_view", {{"action", action},
                            {"location", myLastAdData.location.value_or("")},
                            {"reward_type", myLastAdData.reward_type.value_or("")},
                            {"reward_amount", myLastAdData.reward_amount},
                            {"ad_source", ad_type == "video" ? videoProvider : interstitialProvider},
                            {"ad_type", ad_type}});
}

// The provider is stored before the report because ReportAd reads it from the member and has no
// argument for it.
void ExponeaWrapper::PluginManager_InterstitialClickedEvent(const std::string& provider) {
    interstitialProvider = provider;
    ReportAd("clicked", "", "none", 0, "interstitial");
}

// The provider passed in is not used: ad_source stays the one that the last displayed video
// stored.
void ExponeaWrapper::PluginManager_VideoClickedEvent(const std::string&) {
    ReportAd("clicked", "", "none", 0, "video");
}

// Passes a location, so it replaces the kept ad context, including any reward kept for an earlier
// video.
void ExponeaWrapper::PluginManager_InterstitialDisplayedEvent(const std::string& provider) {
    interstitialProvider = provider;
    ReportAd("played", holdvane::LevelLoader::IsGameplayState() ? "game" : "menu", "none", 0, "interstitial");
}

// Passes no location, so the place and the reward come from the last ReportAd call that had one.
// Whoever offers the video has to make that call before it is displayed.
void ExponeaWrapper::PluginManager_VideoDisplayedEvent(const std::string& provider) {
    videoProvider = provider;
    ReportAd("played", "", "none", 0, "video");
}

// Reports from its arguments alone and leaves myLastReward untouched, unlike the overload without
// parameters.
void ExponeaWrapper::ReportReward(const std::string& type, std::int32_t value, const std::string& source,
                                  const std::string& name, bool double_coins) {
    if (!instance)
        return;
    if (type == "coins") {
        // Coin amounts of zero or less are dropped whole: neither the total nor the event sees
        // them. Other types are reported with any amount.
        if (value < 1)
            return;
        // Just this path raises the total: with 50 stored, a reward of 20 coins makes it 70. Coins
        // reported by the currency handler go through the other overload and are not added.
        if (const auto winnings = CloudProperty<std::int32_t>("total_winnings", 0))
            winnings->SetValue(winnings->Value() + value);
    }
    // A name containing "vehicle" is taken as a store key and replaced by the car's id, or by
    // "notFound" if no car has that key. The lookup reads the instance's vehicle configuration.
    const std::string reported = Contains(name, "vehicle") ? instance->GetCarName(name) : name;
    ExponeaCall(
        "reward",
        {{"type", type}, {"amount", value}, {"source", source}, {"name", reported}, {"double_coins", double_coins}});
}

void ExponeaWrapper::ReportSpecialOffer(const std::string& source, const std::string& interaction_type,
                                        const std::string& offer_type, const std::string& offer_name, float,
                                        std::int32_t gem_cost, std::int32_t gold_cost, bool is_free, bool last_chance) {
    if (!instance)
        return;
    ExponeaCall("offer_interaction", {{"source", source},
                                      {"interaction_type", interaction_type},
                                      {"offer_type", offer_type},
                                      {"offer_name", offer_name},
                                      {"gem_cost", gem_cost},
                                      {"gold_cost", gold_cost},
                                      {"is_free", is_free},
                                      {"last_chance", last_chance}});
}

// The shorter form is for the welcome offer clicked in the menu: source, interaction and offer
// type are fixed. It sends no "last_chance" property at all, rather than sending it as false.
void ExponeaWrapper::ReportSpecialOffer(const std::string& offer_name, float, std::int32_t gem_cost,
                                        std::int32_t gold_cost, bool is_free) {
    if (!instance)
        return;
    ExponeaCall("offer_interaction", {{"source", std::string("menu")},
                                      {"interaction_type", std::string("click")},
                                      {"offer_type", std::string("welcome_offer")},
                                      {"offer_name", offer_name},
                                      {"gem_cost", gem_cost},
                                      {"gold_cost", gold_cost},
                                      {"is_free", is_free}});
}

void ExponeaWrapper::ReportExceptionOccured(const std::string& condition, const std::string& stackTrace) {
    if (instance)
        ExponeaCall("exception_caught", {{"condition", condition}, {"stackTrace", stackTrace}});
}

void ExponeaWrapper::ReportShopItemClicked(const std::string& price_type, const std::string& id) {
    if (instance)
        ExponeaCall("shop_item_clicked",
                    {{"price_type", price_type}, {"id", Contains(id, "coinPack") ? GetCoinValue(id) : id}});
}

void ExponeaWrapper::ReportExperiments() {
    if (!instance)
        return;
    CrmProperties properties;
    // An empty variant leaves the property out, so a player without one is not recorded as having
    // a variant with an empty name.
    if (std::string tutorial = holdvane::LevelSequencesHandler::TutorialVariant(); !tutorial.empty())
        properties.emplace_back("tutorial_variant", std::move(tutorial));
    properties.emplace_back("steering_variant", holdvane::RemoteParametersUtility::GetSteeringVariant());
    // The performance class goes out as its enumerator's number, so reordering that enum would
    // change the meaning of reported values.
    properties.emplace_back("experiment_quality_settings",
                            static_cast<std::int32_t>(holdvane::DevicePerformance::Instance().PerformanceClass()));
    ExponeaCall("experiments", properties);
}

void ExponeaWrapper::ReportStoreOpened() {
    if (instance)
        ExponeaCall("shop_opened");
}

void ExponeaWrapper::ReportMultiplayerOpened(const std::string& fromWhere) {
    if (instance)
        ExponeaCall("mutliplayer_opened", {{"fromWhere", fromWhere}});
}

// Adds to the stored total and saves that one property at once, without waiting for a general
// save. Without the property there is nothing to add to, and the amount is not counted.
void ExponeaWrapper::RegisterCashSpent(float amount) {
    const auto spent = CloudProperty<float>("TotalCashSpent", 0);
    if (!spent)
        return;
    spent->SetValue(spent->Value() + amount);
    Core::Data->SaveProperty("TotalCashSpent");
}

// The item's id is appended to a fixed prefix, so "deluxe" is looked up as "base_cost_deluxe". The
// 0 is the default handed to the lookup.
float ExponeaWrapper::GetItemBaseCost(const std::string& itemID) {
    return holdvane::PluginManagerUtil::GetRemoteParameterFloat("base_cost_" + itemID, 0);
}

// Queries

int ExponeaWrapper::GetRefreshedCarCount() {
    // Counting walks all cars, so repeated queries in one frame share a single count. A change
    // later in the same frame shows up here if something calls UpdateCarCount, as the purchase
    // handler does for vehicles; otherwise it shows in the next frame.
    if (engine::Time::FrameCount() != frameRefreshed) {
        frameRefreshed = engine::Time::FrameCount();
        UpdateCarCount();
    }
    return carCount;
}

// Counts anew from the configuration each time instead of adding one per purchase, so calling it
// twice for the same purchase does no harm.
void ExponeaWrapper::UpdateCarCount() {
    carCount = vehicleConfig
                   ? static_cast<int>(std::ranges::count_if(
                         vehicleConfig->items, [](const holdvane::VehicleInfo& car) { return car.IsOwned(); }))
                   : 0;
}

float ExponeaWrapper::GetCashSpent() {
    const auto spent = CloudProperty<float>("TotalCashSpent", 0);
    return spent ? spent->Value() : 0.0f;
}

// Compares whole ids, so "diamondsPack3" gives "gems2k", but a longer id that merely contains it
// gives empty text, as does any id not in the table.
std::string ExponeaWrapper::GetCoinValue(std::string_view itemID) {
    static constexpr std::pair<std::string_view, std::string_view> packs[] = {{"diamondsPack1", "gems250"},
                                                                              {"diamondsPack2", "gems500"},
                                                                              {"diamondsPack3", "gems2k"},
                                                                              {"diamondsPack4", "gems10k"},
                                                                              {"diamondsPack5", "coins120k"}};
    for (const auto& [id, name] : packs)
        if (id == itemID)
            return std::string(name);
    return {};
}

// Walks the cars in order, and the first with an equal store key wins. The fallback is an ordinary
// text that ends up in the event, so callers need no separate failure test.
std::string ExponeaWrapper::GetCarName(const std::string& vehicleStoreItemKey) const {
    if (vehicleConfig)
        for (const auto& car : vehicleConfig->items)
            if (car.vehicleStoreItemKey == vehicleStoreItemKey)
                return car.id;
    return "notFound";
}

// Handlers

void ExponeaWrapper::SpecialOfferModule_NewOfferStarted(const std::shared_ptr<holdvane::ActiveSpecialOffer>& offer) {
    // An offer the configuration no longer has was ended before it could start; nothing is read from nothing.
    const auto data = offer ? offer->GetOfferData() : nullptr;
    if (!data)
        return;
    // Without a store the price is -1, which keeps an unknown price apart from an offer that costs
    // 0.
    const std::int64_t price = Core::Store ? Core::Store->GetItemCurrencyCost(data->storeKey) : -1;
    Log::ErrorFormat("##### SpecialOfferModule_NewOfferStarted {0} / {1}", offer->offerID, price);
    ExponeaCall("special_offer_started", {{"offerID", offer->offerID}, {"price", price}});
}

void ExponeaWrapper::Core_Store_ItemPurchaseSuccess(const std::string& itemID) {
    // Done before the exits below, so a car that came with the deluxe purchase is counted even
    // though no event is sent for it.
    if (Contains(itemID, "vehicle"))
        UpdateCarCount();
    if (!Core::Store)
        return;
    // Buying "deluxe" unlocks further items, and each would otherwise be reported as a reward of
    // its own. The purchase of "deluxe" itself is let through by the first test. This exit also
    // skips the save at the end.
    if (itemID != "deluxe" && Core::Store->IsItemPurchased("deluxe") &&
        Core::Store->IsItemUnlockDependent(itemID, "deluxe")) {
        Log::Error("SKIPPING SENDING EVENT, UNLOCKING THINGS FROM DELUXE MODE");
        return;
    }
    const Velmoran::StoreItem* item = Core::Store->GetStoreItem(itemID);
    // An item the store does not know is treated like one that is not an in-app product and
    // reported as a reward. In-app products go straight to the save; their payment event is sent
    // by HandleInappBought.
    if (!item || !item->IsInapp()) {
        if (Contains(itemID, "CoinsForDiamons"))
            return;
        myLastReward.name = itemID;
        myLastReward.amount = 1;
        // Anything but a vehicle uses its own id as the reward type as well as the name.
        myLastReward.type = Contains(itemID, "vehicle") ? std::string("Vehicle") : itemID;
        ReportReward();
    }
    if (Core::Data)
        Core::Data->SaveAll();
}

void ExponeaWrapper::RandomizedItemDataBase_ItemGenerated(const std::shared_ptr<holdvane::RandomizedItemData>& item) {
    using holdvane::RandomizedItemTypes;
    // Car slots are left out of the reward events, and so is a missing item.
    if (!item || item->Type == RandomizedItemTypes::CarSlots)
        return;
    // Every remaining type except Modifier is reported as a wheel, so a new item type would count
    // as one until it gets a case here.
    SetRewardType(item->Type == RandomizedItemTypes::Modifier ? RewardTypes::Modifier : RewardTypes::Wheel);
    myLastReward.amount = 1;
    myLastReward.name = "GameplayItem";
    ReportReward();
}

// Derives earning or spending from the two balances alone. From 100 to 130 it reports a reward of
// 30; from 100 to 60 it reports a payment of 40. A currency other than the two renamed ones keeps
// its id as its name.
void ExponeaWrapper::Store_CurrencyCountChangedFrom(const std::string& currencyID, std::int64_t newCount,
                                                    std::int64_t oldCount) {
    std::string name = currencyID;
    if (currencyID == "Coins")
        name = "coins";
    else if (currencyID == "Stars")
        name = "gems";
    if (newCount - oldCount >= 1) {
        myLastReward.name = name;
        // Name, amount and type are set here, but not the source, which has to be kept before the
        // balance changes.
        myLastReward.amount = newCount - oldCount;
        myLastReward.type = "Currency";
        ReportReward();
        return;
    }
    // Reached when the balance did not rise. An unchanged balance also comes here, with a price of
    // 0.
    myLastSpending.type = name;
    myLastSpending.price = oldCount - newCount;
    ReportSpending();
    // Follows the payment report, so the event for the emptied balance arrives after the payment
    // that caused it.
    if (newCount <= 0)
        ReportRunOutOfMoney();
}

// The user id is asked from the plugin and not taken from the login result. If the plugin is gone,
// the event is still sent, with an empty id.
void ExponeaWrapper::Core_Plugins_Social_Facebook_LoginSuccess(const Velmoran::TestPlugins::FacebookLoginResult&) {
    const auto* facebook = SocialNetwork();
    ExponeaCall("facebook_connect", {{"fb_id", facebook ? facebook->GetUserId() : std::string()},
                                     {"device_id", holdvane::platform::DeviceUniqueIdentifier()}});
}

void ExponeaWrapper::Store_PurchaseSucceeded(const std::string& itemID,
                                             const Velmoran::TestPlugins::Store::TestPurchaseArgs& args) {
    HandleInappBought(itemID, &args);
}

// The purchase details may be null: the event is still sent, with empty cost, price and currency,
// and nothing is added to the cash total.
void ExponeaWrapper::HandleInappBought(const std::string& itemID,
                                       const Velmoran::TestPlugins::Store::TestPurchaseArgs* args) {
    // Kept as text because the event reports it unchanged. A cost that does not parse as a number
    // adds nothing to the cash total but still appears in the event. A restored purchase likewise
    // skips the total and still sends the event.
    const std::string baseCost = args && args->BaseCost ? *args->BaseCost : std::string();
    // A restore gives back what was paid for before: it is no new spending.
    if (args && !args->Restored)
        if (const std::optional<float> cost = engine::ParseFloat(baseCost))
            RegisterCashSpent(*cost);
    Log::Error("##### HandleInappBought " + itemID);
    const bool coins = Contains(itemID, "coin");
    const auto* product = args ? args->ProductInfo.get() : nullptr;
    ExponeaCall("payment", {{"productId", coins ? GetCoinValue(itemID) : itemID},
                            {"type", std::string(coins ? "coinOffer" : "storeOffer")},
                            {"base_cost", baseCost},
                            {"gross_amount", product && product->Price ? *product->Price : std::string()},
                            {"currency", product && product->CurrencyCode ? *product->CurrencyCode : std::string()}});
}

void ExponeaWrapper::Core_Plugins_PushNotification_NotificationReceived(const std::string& type, const std::string&,
                                                                        const std::string& message) {
    ExponeaCall("notification_send", {{"type", type}, {"message", message}});
}

void ExponeaWrapper::Core_Plugins_PushNotification_LaunchAfterNotificationWithParams(const std::string&) {
    ExponeaCall("notification_open");
}

void ExponeaWrapper::Exponea_UpdateExponeaParametersEvent() {
    CrmProperties attributes;
    UpdatePriorityOne(attributes);
    UpdatePriorityTwo(attributes);
    UpdateDefaultParameters();
}

// Every value has a fallback, so the list has the same properties whichever services are absent.
// Without league data the player counts as being in league 1 with scores of 0.
void ExponeaWrapper::UpdatePriorityOne(CrmProperties& properties) {
    const auto maxLevel = CloudProperty<std::int32_t>("lastUnlockedGroupIndex", 0);
    const auto balance = [](const char* currency) -> std::int64_t {
        return Core::Store ? Core::Store->GetCurrencyCount(currency) : 0;
    };
    const holdvane::BattleLoopHandler* league = holdvane::BattleLoopHandler::Instance();
    properties.emplace_back("max_level", maxLevel ? maxLevel->Value() : 0);
    properties.emplace_back("coins_balance", balance("Coins"));
    properties.emplace_back("gems_balance", balance("Stars"));
    properties.emplace_back("challenge_currency_balance", balance("ChallengeProgress"));
    // The league is counted from 0 inside the game and from 1 in the report, so league 0 is sent
    // as 1.
    properties.emplace_back("league_number", league ? league->GetCurrentLeague() + 1 : 1);
    properties.emplace_back("league_score", league ? league->GetLeagueCombinedScore() : 0);
    properties.emplace_back("league_elo", league ? league->GetLeagueELOScore() : 0);
    // Uses the count as last taken, without walking the cars again.
    properties.emplace_back("car_balance", static_cast<std::int32_t>(carCount));
    properties.emplace_back("player_uid", QORVX::PlayerProfile::generatedName());
}

// Adds up the passed levels over each pairing of mode and difficulty: two modes and three
// difficulties mean six score tables loaded. That makes it costly to call often. A mode without a
// configuration is loaded with an empty vehicle type.
int ExponeaWrapper::GetDoneLevelCount() const {
    int done = 0;
    for (const auto& [mode, config] : holdvane::GameConfigDataManager::Instance().Config().ModeConfigs)
        for (const std::string& difficulty : holdvane::Difficulties::GetAllIDs())
            done += holdvane::PassedLevels(holdvane::Scoring::LevelScoreDataManager::Instance().LoadModeScores(
                mode, difficulty, config ? config->VehicleType : std::string()));
    return done;
}

void ExponeaWrapper::Describe(engine::TypeBuilder<ExponeaWrapper>& type) {
    type.Name("ExponeaImplementation.ExponeaWrapper");
    type.Base<Velmoran::DelayedCoreModule>();
    // Initialize subscribes to the store and skips that step when there is none, so starting
    // before the store service would leave purchases and currency changes unreported.
    type.Attribute(Velmoran::InitializeAfterServices{{"OstivStore.StoreService"}});
}

// Adds the in-game tracker along with the wrapper, so this one call covers both analytics modules.
void RegisterAnalyticsTypes() {
    engine::TypeRegistry::Add<ExponeaWrapper>();
    engine::TypeRegistry::Add<ExponeaInGameTracker>();
}

} // namespace ExponeaImplementation
