/*
 * Checks the analytics events that store, ad, tutorial, login and match code give off, by reading
 * what reaches the CRM SDK's hand-over event. A listener copies each name and property list into
 * one vector, which the tests clear between phases and then read by index and key. The reporting
 * class is driven in two ways: through static setters, whose labels stay until overwritten, and
 * through its instance handlers, called directly or by real purchases. The order of calls inside a
 * test is therefore part of what is tested. The match tests add a level and a match manager to the
 * same listener, while the league test has a store of its own and compares car counts instead of
 * events.
 */
#include "app/widgets/display_widgets.h"
#include "data/service/data_service_interface.h"
#include "devtools/testplugins/social_plugins.h"
#include "devtools/testplugins/store_native.h"
#include "engine/canvas/text.h"
#include "engine/scene/scene_object.h"
#include "foundation/modules/delayed_core_module.h"
#include "garage/cars/car_sequence.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "match/match_types.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/multiplayer_types.h"
#include "platform/device_identity.h"
#include "progression/items/randomized_item_data.h"
#include "progression/live/battle_loop_handler.h"
#include "services/analytics/exponea_in_game_tracker.h"
#include "services/analytics/exponea_wrapper.h"
#include "store/coin_store_window.h"
#include "store/store_test.h"
#include "tutorial/tutorial_manager.h"
#include "vehicle/reset/reset_platform_manager.h"
#include "vehicle/vehicle_types.h"

#include <gmock/gmock.h>

#include <vector>

namespace ExponeaImplementation {
namespace {

using holdvane::StoreTest;

// An event as it was handed over. Expectations compare property values as text, so a number 520 is
// matched by "520" whatever type it was sent with.
struct Sent {
    std::string name;
    CrmProperties properties;

    /// The property's text, or its number as text.
    std::string operator[](std::string_view key) const {
        // The scan returns at the first match, so if a key were present twice the earlier value
        // would be the one read.
        for (const auto& [k, v] : properties)
            if (k == key)
                return std::visit(
                    [](const auto& value) -> std::string {
                        // The branch has to be chosen at compile time: the lambda is instantiated
                        // for each type in the variant, and std::to_string has no overload for a
                        // string.
                        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>)
                            return value;
                        else
                            return std::to_string(value);
                    },
                    v);
        // Tells an absent property from one sent with empty text. A test that expects "" therefore
        // also proves that the property was there.
        return "<none>";
    }
};

/// Three cars, the first free, and a "deluxe" pack that unlocks the third.
class CrmAnalyticsTest : public StoreTest {
protected:
    CrmAnalyticsTest() {
        // Built in the constructor, so the configuration exists before SetUp runs. The amounts
        // matter to the tests: 500 Coins are the balance that later sums start from, and Stars,
        // which has no initial count, starts at 0. The names Starter, Brute and Gold belong to the
        // store keys vehicle01 to vehicle03, and reports may carry either form.
        nodes = holdvane::FeatureSet() + R"(
            "store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins", "initialCount": 500}, {"id": "Stars"}],
                "items": [{"itemID": "vehicle01"},
                          {"itemID": "vehicle02", "costs": [{"currencyID": "Coins", "amount": 100}]},
                          {"itemID": "vehicle03", "costs": [{"currencyID": "Stars", "amount": 5}],
                           "dependentItems": ["deluxe"]},
                          {"itemID": "deluxe", "costs": [{"currencyID": "Coins", "amount": 1}]},
                          {"itemID": "CoinsForDiamons1", "costs": [{"currencyID": "Coins", "amount": 1}]}]},
            "holdvane_vehiclesInfo": {"items": [{"id": "Starter", "vehicleStoreItemKey": "vehicle01"},
                                                {"id": "Brute", "vehicleStoreItemKey": "vehicle02"},
                                                {"id": "Gold", "vehicleStoreItemKey": "vehicle03"}]})";
    }
    void SetUp() override {
        StoreTest::SetUp();
        Velmoran::DelayedCoreModule::InitializeNow();
        ASSERT_TRUE(ExponeaWrapper::Instance());
        // Subscribed after initialisation and the instance check, so an event sent before this
        // point does not shift the indexes the tests use.
        CrmSdk::Handed.Add(&listener, [this](const std::string& name, const CrmProperties& properties) {
            sent.push_back({name, properties});
        });
    }
    // The labels live in static state, so the class is reset here, while the base fixture is still
    // up, and the next test starts without them.
    void TearDown() override {
        ExponeaWrapper::Reset();
        StoreTest::TearDown();
    }

    // Names in sending order, so one ElementsAre checks the order, the number of events and the
    // lack of extra ones.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& event : sent)
            names.push_back(event.name);
        return names;
    }

    // Grows through the whole test. Clear it before a phase whose events are read from index 0.
    std::vector<Sent> sent;
};

// Reports do not use up a label. The six events come from three plain rewards and three crates,
// and the two kinds keep separate sources: the fourth event has an empty source although a reward
// source was set two reports earlier.
TEST_F(CrmAnalyticsTest, ASourceLabelsEveryLaterRewardAndACrateTakesTheLastCrateSource) {
    ExponeaWrapper::SetRewardName("Key");
    ExponeaWrapper::ReportReward();
    ExponeaWrapper::SetRewardSource(RewardSources::Gameplay_Battle);
    ExponeaWrapper::ReportReward();
    ExponeaWrapper::SetRewardType(RewardTypes::Currency);
    ExponeaWrapper::ReportReward();
    ExponeaWrapper::RewardCrate("NormalCrate"); // no crate source yet
    ExponeaWrapper::SetCrateSource(CrateSources::BattleEvent);
    ExponeaWrapper::RewardCrate("Crate_T2");
    ExponeaWrapper::RewardCrate("Crate_T3");
    ASSERT_EQ(sent.size(), 6u);
    // One expected source for each event, in sending order. Adding a report above means adding an
    // entry here, or the loop would read past the end of the array.
    const char* sources[] = {"", "Gameplay_Battle", "Gameplay_Battle", "", "BattleEvent", "BattleEvent"};
    for (std::size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(sent[i]["source"], sources[i]) << i;
    // A crate brings its own name and type: the earlier "Key" and Currency labels do not show in
    // it.
    EXPECT_EQ(sent[5]["name"], "Crate_T3");
    EXPECT_EQ(sent[5]["type"], "LootCrate");
    EXPECT_EQ(sent[5]["amount"], "1");
}

TEST_F(CrmAnalyticsTest, GainsAreRewardsAndLossesSpendingsThatMayRunDry) {
    // Takes the balance from 500 to 520, which is the sum spent further down. The currency id
    // "Coins" is reported in lower case.
    Store().AddCurrency("Coins", 20);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "reward");
    EXPECT_EQ(sent[0]["name"], "coins");
    EXPECT_EQ(sent[0]["amount"], "20");
    EXPECT_EQ(sent[0]["type"], "Currency");

    sent.clear();
    // An unchanged count, 5 to 5, falls on the spending side with a price of 0, not on the reward
    // side. It also shows that Stars are reported under the name gems, and that no dry-run event
    // follows while the count is above zero.
    ExponeaWrapper::Instance()->Store_CurrencyCountChangedFrom("Stars", 5, 5);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "virtual_payment");
    EXPECT_EQ(sent[0]["type"], "gems");
    EXPECT_EQ(sent[0]["price"], "0");

    sent.clear();
    // Must come before the balance changes, because the events are sent during the change and take
    // the label as it is then.
    ExponeaWrapper::SetSpendingItem("CrateTimerSkip");
    Store().SetCurrencyCount("Coins", 0);
    // The payment is sent first, with 520 - 0 = 520 as its price. Reaching zero adds the second
    // event, which names the currency and the last item paid for.
    EXPECT_THAT(Names(), testing::ElementsAre("virtual_payment", "run_out_of_money"));
    EXPECT_EQ(sent[0]["price"], "520");
    EXPECT_EQ(sent[1]["currency"], "coins");
    EXPECT_EQ(sent[1]["last_spend"], "CrateTimerSkip");
}

TEST_F(CrmAnalyticsTest, BuyingACarRecountsTheCarsAndSomePurchasesReportNothing) {
    ExponeaWrapper& crm = *ExponeaWrapper::Instance();
    EXPECT_EQ(crm.GetRefreshedCarCount(), 0) << "a defined car counts once bought";
    // Costs 100 of the 500 coins. The free vehicle01 did not raise the count before this, so the
    // result is 1 and not 2.
    ASSERT_TRUE(Store().TryItemPurchaseForCurrency("vehicle02"));
    EXPECT_EQ(crm.GetCarCount(), 1) << "counted at the purchase, not at the next frame";
    // The coins spent are reported as well, so the reward is searched for by name instead of
    // relying on its place among the events.
    const auto reward = std::ranges::find(sent, std::string("reward"), &Sent::name);
    ASSERT_NE(reward, sent.end());
    EXPECT_EQ((*reward)["type"], "Vehicle");
    EXPECT_EQ((*reward)["name"], "vehicle02");

    sent.clear();
    // Taking the coin is reported, but no reward follows for this item, so a single event is left.
    ASSERT_TRUE(Store().TryItemPurchaseForCurrency("CoinsForDiamons1"));
    EXPECT_THAT(Names(), testing::ElementsAre("virtual_payment"));

    // What the deluxe pack unlocks is not reported as a purchase of its own.
    ASSERT_TRUE(Store().TryItemPurchaseForCurrency("deluxe"));
    // Buying the pack may report events of its own. They are dropped so that the emptiness check
    // below concerns the direct handler call alone.
    sent.clear();
    // Calls the success handler without a store purchase. vehicle03 lists "deluxe" as a dependent
    // item and the pack is now owned, which is the case that gets skipped.
    crm.Core_Store_ItemPurchaseSuccess("vehicle03");
    EXPECT_TRUE(sent.empty());
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                testing::Contains("SKIPPING SENDING EVENT, UNLOCKING THINGS FROM DELUXE MODE"));
    // Still the one car bought at the top: the skipped unlock adds nothing to the count.
    EXPECT_EQ(crm.GetCarCount(), 1);
}

TEST_F(CrmAnalyticsTest, TheProfilesCarCountShowsTheCarsCountedWhenItComesUp) {
    // Bought before the label exists, so the expected "1" can come from the count taken at the
    // purchase.
    ASSERT_TRUE(Store().TryItemPurchaseForCurrency("vehicle02"));
    engine::SceneObject& line = engine::SceneObject::Create("CarsOwned");
    // Kept inactive while it is put together, so that the display component has its text target
    // before it comes up.
    line.SetActive(false);
    auto& text = line.AddComponent<engine::Text>();
    line.AddComponent<holdvane::DisplayCarsOwned>([&](holdvane::DisplayCarsOwned& d) { d.text = text; });
    line.SetActive(true);
    // The fixture loads no texts, so the label stays its key.
    EXPECT_EQ(text.GetText(), holdvane::ProfileLine("settings_carsOwned", "1"));
}

TEST_F(CrmAnalyticsTest, ARealMoneyPurchaseAddsItsBaseCostUnlessRestoredAndAttributesReadTheBalances) {
    ExponeaWrapper& crm = *ExponeaWrapper::Instance();
    using Velmoran::TestPlugins::Store::TestProductInfo;
    using Velmoran::TestPlugins::Store::TestPurchaseArgs;
    // The price shown to the player and the base cost are separate texts. The first goes into the
    // event unchanged, comma and currency sign included, while the second is the one read as a
    // number for the sum.
    TestPurchaseArgs bought;
    bought.ProductInfo = std::make_shared<TestProductInfo>();
    bought.ProductInfo->Price = "4,99 €";
    bought.ProductInfo->CurrencyCode = "EUR";
    bought.BaseCost = "4.99";
    crm.Store_PurchaseSucceeded("coinPack2", bought);
    // The copy has the same product and cost and differs in the flag alone. If restored purchases
    // were added, the sum would be 9.98 instead of 4.99.
    TestPurchaseArgs restored = bought;
    restored.Restored = true;
    crm.Store_PurchaseSucceeded("starterBundle", restored);
    // "free" cannot be read as a number and adds nothing, yet the purchase still gives an event.
    TestPurchaseArgs unpriced;
    unpriced.BaseCost = "free";
    crm.Store_PurchaseSucceeded("starterBundle", unpriced);
    // A null product is accepted here: the fourth event is sent with an empty base cost.
    crm.HandleInappBought("starterBundle", nullptr);

    // Of four reported purchases one reaches the sum: the second is restored, the third has no
    // numeric cost and the fourth has no product.
    EXPECT_FLOAT_EQ(ExponeaWrapper::GetCashSpent(), 4.99f) << "only the first purchase was new money";
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0]["productId"], "") << "a coin pack is reported by its pack name, which only gem packs have";
    EXPECT_EQ(sent[0]["type"], "coinOffer");
    EXPECT_EQ(sent[0]["gross_amount"], "4,99 €");
    EXPECT_EQ(sent[0]["currency"], "EUR");
    EXPECT_EQ(sent[1]["productId"], "starterBundle");
    EXPECT_EQ(sent[1]["type"], "storeOffer");
    EXPECT_EQ(sent[3]["base_cost"], "");
    EXPECT_THAT(log.Take(engine::LogLevel::Error), testing::Contains("##### HandleInappBought coinPack2"));

    sent.clear();
    crm.Core_Plugins_PushNotification_NotificationReceived("daily", "Title", "Come back");
    crm.Core_Plugins_PushNotification_LaunchAfterNotificationWithParams("{}");
    // ASSERT rather than EXPECT, because the next line reads an element that must exist. The
    // reported message is the third argument of the notification, not its title.
    ASSERT_EQ(Names(), (std::vector<std::string>{"notification_send", "notification_open"}));
    EXPECT_EQ(sent[0]["message"], "Come back");

    CrmProperties attributes;
    // Appends to the caller's list instead of sending an event, so the result is checked without
    // the listener.
    crm.UpdatePriorityOne(attributes);
    // Wrapped in an event with no name just to reuse the lookup by key.
    Sent customer{"", attributes};
    // Still the initial 500: the purchases above went straight to the handlers, and no coins moved
    // in the store.
    EXPECT_EQ(customer["coins_balance"], "500");
    EXPECT_EQ(customer["gems_balance"], "0");
    EXPECT_EQ(customer["car_balance"], "0");
    EXPECT_EQ(customer["league_number"], "1");
}

TEST_F(CrmAnalyticsTest, BuyingInTheStoreLabelsTheRewardAndTheSpendingAsAStorePurchase) {
    // A car bought in the garage first, so that the labels below cannot be left over from nothing.
    ExponeaWrapper::SetSpendingSource(SpendingSources::CarPurchase);
    // Together with the lines around it, this gives each label a value other than the expected
    // one. The checks can then pass only if Buy overwrites them.
    ExponeaWrapper::SetSpendingLocation(SpendingLocations::GarageScreen);
    ExponeaWrapper::SetRewardSource(RewardSources::GaragePurchase);
    engine::SceneObject& object = engine::SceneObject::Create("Row");
    auto& row = object.AddComponent<holdvane::CoinStoreRow>();
    // Lets the new row go through a frame before it is given an item.
    RunFrames(1);
    row.SetItem("CoinsForDiamons1");
    sent.clear();
    row.Buy();
    // This item sends a payment and no reward, so the payment shows the spending labels while the
    // reward source needs the separate report below.
    ASSERT_THAT(Names(), testing::ElementsAre("virtual_payment"));
    EXPECT_EQ(sent[0]["purchased_item"], "CoinsForDiamons1");
    EXPECT_EQ(sent[0]["cause"], "StorePurchase");
    EXPECT_EQ(sent[0]["location"], "StoreScreen");
    // Sent by hand to make the reward source visible, since that label has no getter used here and
    // appears in reward events.
    ExponeaWrapper::SetRewardName("Key");
    ExponeaWrapper::ReportReward();
    EXPECT_EQ(sent.back()["source"], "StorePurchase");
}

TEST_F(CrmAnalyticsTest, StartingATutorialStartsItsStepCountAgainAndReportsTheStepItStartsAt) {
    // Leaves a high count behind, as from another tutorial. If it were carried over, the first
    // step reported below would be number 10.
    ExponeaWrapper::ResetTutorialStep(9);
    engine::SceneObject& object = engine::SceneObject::Create("Tutorial");
    auto& tutorial = object.AddComponent<holdvane::TutorialManager>();
    tutorial.tutorialName = "Garage";
    RunFrames(1);
    // Drops whatever the tutorial reported while it came up in the frame above.
    sent.clear();
    // The step name uses the index as given, while the number is one higher: index 2 gives
    // "Garage_2" and 3, and index 0 gives "Garage_0" and 1. Going back to an earlier step makes
    // the number go back too.
    tutorial.StartAt(2);
    tutorial.StartAt(0);
    ASSERT_THAT(Names(), testing::ElementsAre("tutorial_step", "tutorial_step"));
    EXPECT_EQ(sent[0]["step_name"], "Garage_2");
    EXPECT_EQ(sent[0]["step_number"], "3");
    EXPECT_EQ(sent[1]["step_name"], "Garage_0");
    EXPECT_EQ(sent[1]["step_number"], "1");
}

TEST_F(CrmAnalyticsTest, GrantedItemsAreWheelsOrModifiersAndCarSlotsAreSilent) {
    using holdvane::RandomizedItemTypes;
    // Pairs each kind with the type expected in its event. A null pointer marks a kind that must
    // send nothing. A hat counts as a wheel in the reports.
    const std::pair<RandomizedItemTypes, const char*> kinds[] = {{RandomizedItemTypes::WheelHub, "Wheel"},
                                                                 {RandomizedItemTypes::Hat, "Wheel"},
                                                                 {RandomizedItemTypes::Modifier, "Modifier"},
                                                                 {RandomizedItemTypes::CarSlots, nullptr}};
    for (const auto& [kind, reported] : kinds) {
        sent.clear();
        auto item = holdvane::RandomizedItemData::Create(kind);
        ASSERT_TRUE(item);
        item->Type = kind;
        ExponeaWrapper::Instance()->RandomizedItemDataBase_ItemGenerated(item);
        // The loop has to move on here, because the checks below read the first event and a silent
        // kind leaves the vector empty.
        if (!reported) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]["type"], reported);
        EXPECT_EQ(sent[0]["name"], "GameplayItem");
    }
}

TEST_F(CrmAnalyticsTest, NamesOfPacksAndCarsAndTheTutorialStepCounter) {
    // An id without a known value gives empty text, not an error. This differs from the car lookup
    // below, which answers an unknown key with "notFound".
    const std::pair<const char*, const char*> packs[] = {{"diamondsPack1", "gems250"},
                                                         {"diamondsPack3", "gems2k"},
                                                         {"diamondsPack5", "coins120k"},
                                                         {"diamondsPack6", ""},
                                                         {"coinPack1", ""}};
    for (const auto& [id, name] : packs)
        EXPECT_EQ(ExponeaWrapper::GetCoinValue(id), name) << id;
    EXPECT_EQ(ExponeaWrapper::Instance()->GetCarName("vehicle02"), "Brute");
    EXPECT_EQ(ExponeaWrapper::Instance()->GetCarName("vehicle09"), "notFound");
    EXPECT_FLOAT_EQ(ExponeaWrapper::GetCashSpent(), 0);

    // The counter goes up before it is reported, so 4 gives 5 for the first step. The index passed
    // to the report, 2 and then 3, ends up in the step name and has no effect on the number.
    ExponeaWrapper::ResetTutorialStep(4);
    ExponeaWrapper::ReportTutorialStep("Garage", 2);
    // The second event still arrives in the same vector, so the listener outlives the restart just
    // as the counter does.
    Restart();
    ExponeaWrapper::ReportTutorialStep("Garage", 3);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["step_name"], "Garage_2");
    EXPECT_EQ(sent[0]["step_number"], "5");
    EXPECT_EQ(sent[1]["step_number"], "6") << "the counter survives a restart";
}

TEST_F(CrmAnalyticsTest, AnAdWithoutALocationReportsTheLastOneAndCoinsWonAddUp) {
    ExponeaWrapper& crm = *ExponeaWrapper::Instance();
    // Comes before any ad has named a place, so its location is empty.
    crm.PluginManager_VideoDisplayedEvent("NetA");
    // Sets the location and reward amount that the click below repeats. The ad source is not
    // repeated: the click brings its own, "NetB".
    ExponeaWrapper::ReportAd("rewarded", "EndScreen", "coins", 50, "video");
    crm.PluginManager_InterstitialClickedEvent("NetB");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0]["location"], "");
    EXPECT_EQ(sent[0]["ad_source"], "NetA");
    EXPECT_EQ(sent[2]["action"], "clicked");
    EXPECT_EQ(sent[2]["location"], "EndScreen");
    EXPECT_EQ(sent[2]["reward_amount"], "50");
    EXPECT_EQ(sent[2]["ad_source"], "NetB");

    sent.clear();
    // An amount of 0 sends no event, which is why four calls leave three events.
    ExponeaWrapper::ReportReward("coins", 0, "Battle", "x", false); // nothing won
    ExponeaWrapper::ReportReward("coins", 30, "Battle", "x", true);
    ExponeaWrapper::ReportReward("coins", 12, "Battle", "x", false);
    // The id of a car is turned into its display name. Its amount of 1 is not money and stays out
    // of the total.
    ExponeaWrapper::ReportReward("car", 1, "Store", "vehicle02", false);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2]["name"], "Brute");
    // The sum is 0 + 30 + 12 = 42, with the last argument making no difference to it. It is read
    // from the stored data, not from an event.
    EXPECT_EQ(Velmoran::Core::Data->GetProperty<std::int32_t>("total_winnings")->Value(), 42);
}

TEST_F(CrmAnalyticsTest, ASocialLoginReportsThePlayersIdThereAndThisDevicesOwn) {
    const auto plugins = Velmoran::Core::GetService<Velmoran::TestPlugins::TestPluginsService>();
    ASSERT_TRUE(plugins);
    plugins->Node()->social.facebook.loginResult = Velmoran::TestPlugins::ActionResult::Success;
    plugins->Node()->social.facebook.userId = "fb42";
    plugins->Social().facebook.Login();
    // The answer need not come within the call itself, so frames run until an event arrives or the
    // limit is reached.
    ASSERT_TRUE(RunUntil([&] { return !sent.empty(); }, 2));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "facebook_connect");
    EXPECT_EQ(sent[0]["fb_id"], "fb42");
    EXPECT_EQ(sent[0]["device_id"], holdvane::platform::DeviceUniqueIdentifier());

    // The device's identifier is stable, its own to this game, and empty for a machine without an id.
    const engine::TemporaryFolder folder;
    // The trailing newline is what such a file normally ends with.
    const auto machine = folder.Write("machine-id", "0123456789abcdef0123456789abcdef\n");
    const std::string id = holdvane::platform::DeviceUniqueIdentifier(machine);
    // As long as the machine id itself, so the length alone would not tell a derived identifier
    // from a plain copy. The search for the raw digits below does that.
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id, holdvane::platform::DeviceUniqueIdentifier(machine));
    EXPECT_EQ(id.find("0123456789abcdef"), std::string::npos);
    // A file with nothing but a newline is treated like a missing one: both give an empty
    // identifier instead of one that all such machines would share.
    EXPECT_EQ(holdvane::platform::DeviceUniqueIdentifier(folder.Write("empty-id", "\n")), "");
    EXPECT_EQ(holdvane::platform::DeviceUniqueIdentifier(folder.Path() / "no-such-file"), "");
}

/// A match manager that loads no level content: it reports its level loaded on its first frames.
class LevelTrackerTest : public CrmAnalyticsTest {
protected:
    void SetUp() override {
        // The types are registered before the base fixture starts up, so they are known by the
        // time a match is created.
        holdvane::RegisterMatchTypes();
        holdvane::RegisterVehicleTypes();
        holdvane::RegisterMultiplayerTypes();
        CrmAnalyticsTest::SetUp();
        ASSERT_TRUE(ExponeaInGameTracker::Instance());
        using holdvane::GameplaySettings;
        // Set before a match is loaded, because the start event reports them: "level3" becomes
        // level number 3 and the scenery becomes the map type.
        GameplaySettings::LevelGroup.SetValue("Battles");
        GameplaySettings::LevelName.SetValue("level3");
        GameplaySettings::SceneryName.SetValue("Desert");
        auto cars = std::make_shared<holdvane::CarSequence>();
        // The gaps are deliberate. Empty places are skipped, so Brute and Gold are reported as
        // car1 and car2, and the car fields left over are sent empty.
        cars->Cars = {"", "Brute", "", "Gold"};
        ExponeaInGameTracker::SetPlayersCarSequence(cars);
    }
    // Creates the match and runs frames until its level counts as loaded, which is also what makes
    // the tracker open an attempt and send level_start. A failure is recorded with EXPECT, since
    // ASSERT cannot be used in a function that returns a value.
    engine::Ref<holdvane::GameManager> LoadMatch() {
        engine::Ref<holdvane::GameManager> match =
            engine::SceneObject::Create("Match").AddComponent<holdvane::GameManager>();
        EXPECT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
        return match;
    }
    std::vector<std::string> Values(std::string_view key) const {
        std::vector<std::string> values;
        for (const auto& event : sent)
            values.push_back(event.name + ":" + event[key]);
        return values;
    }
};

// Two attempts are traced. The unload closes the first with the stored result "win". The restart
// then stores its own cause, which the second attempt carries at its start and at its end.
TEST_F(LevelTrackerTest, AnAttemptPerLevelWithTheCausesThatStartedAndEndedIt) {
    const engine::Ref<holdvane::GameManager> match = LoadMatch();
    ASSERT_EQ(sent.size(), 1u) << "a manager reached both at its creation and through the cars reports once";
    EXPECT_EQ(sent[0].name, "level_start");
    EXPECT_EQ(sent[0]["start_cause"], "menu");
    EXPECT_EQ(sent[0]["map_type"], "Desert");
    EXPECT_EQ(sent[0]["level_number"], "3");
    EXPECT_EQ(sent[0]["car1_name"], "Brute");
    EXPECT_EQ(sent[0]["car2_name"], "Gold");
    EXPECT_EQ(sent[0]["car3_name"], "");
    EXPECT_EQ(sent[0]["hand"], "right");

    // A restart: the attempt ends with the cause stored so far, and the reloaded level starts as a restart.
    ExponeaInGameTracker::WillUnloadLevel();
    // Raised after the unload has closed the first attempt, so the new cause applies from the next
    // attempt on.
    match->GameRestart.Raise();
    match->LevelLoaded.Raise();
    // Set while the second attempt is open, so that its end carries this cause in place of the
    // default "outOfTime".
    ExponeaInGameTracker::Instance()->FailCause()->SetValue("outOfLives");
    match->GameFinished.Raise();
    match->GameFinished.Raise(); // nothing is open any more
    // Sends no event, since the attempt is closed already. Afterwards the start cause is "menu"
    // again, and the next run ends its first attempt with "quit".
    ExponeaInGameTracker::WillUnloadGame();
    EXPECT_THAT(Values("start_cause"),
                testing::ElementsAre("level_start:menu", "level_end:menu", "level_start:restart", "level_end:restart"));
    EXPECT_THAT(Values("result"),
                testing::ElementsAre("level_start:<none>", "level_end:win", "level_start:<none>", "level_end:restart"));
    EXPECT_EQ(sent[1]["fail_cause"], "outOfTime") << "no result and no other cause";
    EXPECT_EQ(sent[3]["fail_cause"], "outOfLives");
    EXPECT_EQ(sent[3]["car4_name"], "") << "the start's properties come first";
    // The counter's name starts with the level group chosen in SetUp.
    EXPECT_EQ(Velmoran::Core::Data->GetProperty<std::int32_t>("Battles_tries")->Value(), 1);
    EXPECT_EQ(ExponeaInGameTracker::Instance()->StartCause()->Value(), "menu");

    // The end cause keeps its last value across runs.
    sent.clear();
    Restart();
    // The restart took the modules down with it, so they are brought up again before the tracker
    // is asked for.
    Velmoran::DelayedCoreModule::InitializeNow();
    ASSERT_TRUE(ExponeaInGameTracker::Instance());
    LoadMatch();
    ExponeaInGameTracker::WillUnloadLevel();
    EXPECT_THAT(Values("result"), testing::ElementsAre("level_start:<none>", "level_end:quit"));
    EXPECT_EQ(sent[1]["fail_cause"], "outOfTime") << "a new attempt forgets the last fail cause";
}

TEST_F(LevelTrackerTest, TheEndOfAMatchReportsThePlayersResultAndCounts) {
    const engine::Ref<holdvane::GameManager> match = LoadMatch();
    using namespace holdvane;
    CollectionsManager& collections = match->Object().AddComponent<CollectionsManager>();
    match->Object().AddComponent<ResetPlatformManager>();
    const engine::Ref<GameplayMonitor> referee = match->Object().AddComponent<GameplayMonitor>();
    // Entity 0 is the player and the other two are AI cars. The ids 10 to 12 differ from the
    // entity numbers 0 to 2 on purpose, so mixing up the two would show.
    for (int entity = 0; entity < 3; ++entity) {
        auto& car = engine::SceneObject::Create("Car").AddComponent<MultiplayerCarControllerVoxel>();
        car.myID = 10 + entity;
        car.entityID = entity;
        car.AI = entity != 0;
    }
    RunFrames(1);
    GameRules::SetGameModeType(GameModeType::DeathMatch);
    match->StartWaitingForPlayer();
    match->SetState(GameState::Playing);
    // Collections are booked under the car's id, 10 for the player, while the eliminations below
    // go by entity number.
    collections.NewCollect(10, engine::Vector3(0), "KillingBlow", 2, false, true);
    collections.NewCollect(10, engine::Vector3(0), "DamageDealt", 140, false, true);
    // Drops the level_start from loading and anything sent since, so the wait below ends on an
    // event caused by the eliminations.
    sent.clear();
    // An AI car goes out first and then the player. Entity 2 is still in, so it is the player's
    // own exit that ends the match here.
    referee->OnPlayerEliminated(1);
    referee->OnPlayerEliminated(0);
    ASSERT_TRUE(RunUntil([&] { return !sent.empty(); }, 2));
    ASSERT_EQ(sent.back().name, "level_end");
    EXPECT_EQ(sent.back()["result"], "Finished");
    EXPECT_EQ(sent.back()["player_kills"], "2");
    EXPECT_EQ(sent.back()["damage_dealt"], "140");
    EXPECT_EQ(sent.back()["fail_cause"], "outOfTime") << "alone, a player out ends the match rather than losing lives";
    // The game mode is static and would otherwise stay on for tests that run later in the same
    // process.
    GameRules::SetGameModeType(GameModeType::Race);
    log.Take(engine::LogLevel::Error);
}

/// Ten cars at one coin each, and the battle loop that reads the count for the league.
class LeagueCarCountTest : public StoreTest {
protected:
    LeagueCarCountTest() {
        std::string items, cars;
        for (int i = 1; i <= 10; ++i) {
            // Doubled braces are literal ones in the format text. Numbers are padded to two
            // digits, giving vehicle01 to vehicle10, and a comma goes before each entry but the
            // first, so the list stays valid JSON. All ten cars cost 10 of the 50 coins.
            items += fmt::format(R"({}{{"itemID": "vehicle{:02}", "costs": [{{"currencyID": "Coins", "amount": 1}}]}})",
                                 i > 1 ? ", " : "", i);
            cars +=
                fmt::format(R"({}{{"id": "Car{}", "vehicleStoreItemKey": "vehicle{:02}"}})", i > 1 ? ", " : "", i, i);
        }
        nodes =
            holdvane::FeatureSet() +
            fmt::format(R"("store": {{"defaultCurrency": "Coins", "currencies": [{{"id": "Coins", "initialCount": 50}}],
                                "items": [{}]}},
                               "holdvane_vehiclesInfo": {{"items": [{}]}})",
                        items, cars);
    }
    engine::LogRecorder log; // the battle loop logs its events at error severity
};

TEST_F(LeagueCarCountTest, TheTenthCarPromotesToLeagueOneWithinTheFrameOfItsPurchase) {
    Velmoran::DelayedCoreModule::InitializeNow();
    auto* loop = holdvane::BattleLoopHandler::Instance();
    // Both are needed: the count is kept by one and turned into a league by the other.
    ASSERT_TRUE(loop && ExponeaWrapper::Instance());
    for (int i = 1; i <= 9; ++i)
        ASSERT_TRUE(Store().TryItemPurchaseForCurrency(fmt::format("vehicle{:02}", i)));
    EXPECT_EQ(loop->GetCurrentLeague(), 0);
    // Ten cars are needed and nine are owned, so one is missing.
    EXPECT_EQ(loop->CarsToNextTier(), 1); // counted in this frame, before the last purchase
    ASSERT_TRUE(Store().TryItemPurchaseForCurrency("vehicle10"));
    // No frame is run after the tenth purchase, so the league has to follow from the purchase
    // itself or from this query.
    EXPECT_EQ(loop->GetCurrentLeague(), 1);
    EXPECT_EQ(ExponeaWrapper::Instance()->GetRefreshedCarCount(), 10);
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace ExponeaImplementation
