/*
 * Runs the loot module on the store and the data service with small crates written as JSON, and
 * checks the crate queue, its timer, the rolls, the rewards and the boosters. LootTest sets its
 * nodes in the constructor, writes the hub assets, and then starts the store and after it the
 * delayed modules. Its tests work through slot taps and compare currency counts before and after.
 * CrateRollTest builds configurations in code and rolls them with a handler of its own. Taking
 * messages from the log empties it, so the place of each Take call decides which messages a check
 * sees.
 */
#include "async/client/player_profile.h"
#include "foundation/modules/delayed_core_module.h"
#include "foundation/util/object_serializer.h"
#include "framework/util/smart_property.h"
#include "progression/items/modifiable_property_data.h"
#include "progression/items/randomized_item_data_base.h"
#include "progression/items/wheels_handler.h"
#include "progression/live/features.h"
#include "progression/loot/crate_opening_sequence.h"
#include "progression/loot/loot_crate.h"
#include "progression/loot/loot_crate_item.h"
#include "progression/loot/loot_handler.h"
#include "progression/loot/loot_system_config_node.h"
#include "progression/loot/timed_booster.h"
#include "store/store_test.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using Item = std::shared_ptr<LootCrateItem>;

// Builds a currency entry as a configuration would hold it. The entry's ID is made from the
// currency and the base amount, such as "Coins 10", so two calls with the same pair give entries
// that count as the same one.
std::shared_ptr<LootCrateItemCurrency> Currency(std::string id, int base, bool guaranteed = false, float chance = 1) {
    auto item = std::make_shared<LootCrateItemCurrency>();
    item->CurrencyID = std::move(id);
    item->yieldValue.valueBase = base;
    item->guaranteedDrop = guaranteed;
    item->chance = chance;
    return item;
}

/// The loot module on the store and the data service, with a few small crates.
class LootTest : public StoreTest {
protected:
    LootTest() {
        // The numbers here are what the tests compute with: 1000 coins and 30 stars at the start,
        // timers of 240 and 630 seconds, and four crate slots. The coin packs stand out of order
        // by amount, and one has an amount that is no number, so that the pack lookup has to sort
        // and filter them. Small must stay the first crate, since an unknown ID falls back to
        // index 0.
        nodes = FeatureSet() + R"(
            "store": {"defaultCurrency": "Coins", "currencies": [
                {"id": "Coins", "initialCount": 1000}, {"id": "Stars", "initialCount": 30},
                {"id": "CarUpgrades_Health"}],
              "items": [
                {"itemID": "coinPack01", "consumable": true, "bindingClassName": "CurrencyBinding",
                 "bindingParameters": [{"name": "currencyID", "value": "Coins"}, {"name": "amount", "value": "500"}]},
                {"itemID": "coinPack03", "consumable": true, "bindingClassName": "CurrencyBinding",
                 "bindingParameters": [{"name": "currencyID", "value": "Coins"}, {"name": "amount", "value": "6500"}]},
                {"itemID": "coinPack02", "consumable": true, "bindingClassName": "CurrencyBinding",
                 "bindingParameters": [{"name": "currencyID", "value": "Coins"}, {"name": "amount", "value": "1200"}]},
                {"itemID": "coinPackOdd", "consumable": true, "bindingClassName": "CurrencyBinding",
                 "bindingParameters": [{"name": "currencyID", "value": "Coins"}, {"name": "amount", "value": "lots"}]},
                {"itemID": "deluxe"},
                {"itemID": "incomeBooster24", "consumable": true, "costs": [{"currencyID": "Stars", "amount": 1}]}]},
            "videoSkipTime": {"entries": [{"key": "CrateSkip", "skipTime": 30, "costPerMinute": 2}]},
            "holdvane_modifiersDataConfig": {"modifiers": [{"type": "Damage"}]},
            "holdvane_wheelHubDataConfigContainer": {"DefaultConfig": "Hubs", "DefaultItem": "Disc",
                                                     "references": ["Test/Hubs", "Test/CountryHubs"]},
            "holdvane_LootSystem": {"CrateSlotsCount": 4, "configs": [
                {"ID": "Small", "OpeningTime": 240, "items": [
                    {"core_InstanceType": "LootCrateItemCurrency", "guaranteedDrop": true, "CurrencyID": "Coins",
                     "yieldValue": {"valueBase": 150}},
                    {"core_InstanceType": "LootCrateItemCurrency", "guaranteedDrop": true, "CurrencyID": "CarUpgrades_Health",
                     "yieldValue": {"valueBase": 2}}]},
                {"ID": "Slow", "OpeningTime": 630, "items": [
                    {"core_InstanceType": "LootCrateItemCurrency", "guaranteedDrop": true, "CurrencyID": "Coins"}]},
                {"ID": "Instant", "OpeningTime": 0, "items": [
                    {"core_InstanceType": "LootCrateItemCurrency", "guaranteedDrop": true, "CurrencyID": "Stars",
                     "yieldValue": {"valueBase": 3}}]}]})";
    }
    // The two hub assets are named by the references in the nodes, so they are written before the
    // store and the modules start.
    void SetUp() override {
        WriteContent("Test/Hubs.asset", R"({"$type": "WheelHubDataConfig", "ID": "Hubs",
            "itemResourceData": [{"ID": "Disc"}]})");
        WriteContent("Test/CountryHubs.asset", R"({"$type": "WheelHubDataConfig", "ID": "WH_Countries",
            "itemResourceData": [{"ID": "UK"}, {"ID": "France"}, {"ID": "Japan"}]})");
        StoreTest::SetUp();
        StartModules();
    }
    // Starts the modules that wait for the store, at the first start and again after a restart.
    void StartModules() {
        Velmoran::DelayedCoreModule::InitializeNow();
        ASSERT_TRUE(LootHandler::Instance && LootHandler::Instance->IsInitialized());
    }
    void RestartAll() {
        Restart();
        StartModules();
    }
    // The handler is reached through a static, so it would outlive the fixture and carry one
    // test's state into the next without these resets.
    void TearDown() override {
        StoreTest::TearDown();
        LootHandler::Reset();
        RandomizedItemDataBase::Reset();
        ModifiersDataConfig::Reset();
    }

    // Looks the instance up at each call, so a test can go on using Loot() and Queue() after
    // RestartAll without holding an old reference.
    LootHandler& Loot() { return *LootHandler::Instance; }
    CrateOpeningSequence& Queue() { return *Loot().OpeningSequence(); }
    std::int64_t Count(const std::string& currency) { return Store().GetCurrencyCount(currency); }
};

// Follows one crate through its whole course: awarded, timer started by a tap, restart in the
// middle, timer run out, reward claimed. The states passed are Timer, ClaimReward and Idle.
TEST_F(LootTest, AnAwardedCrateTimesOutOnTheWallClockAcrossARestartAndGrantsItsRewardsOnce) {
    Loot().AwardCrate("Small");
    ASSERT_EQ(Queue().CratesInQueue, std::vector<std::string>{"Small"});
    Loot().CrateSlotClicked(0);
    // The timer need not be running when the tap returns, so the state is polled.
    ASSERT_TRUE(RunUntil([&] { return Queue().State() == CrateOpeningStage::Timer; }, 5));
    const engine::DateTime target = Queue().TimeOutTarget;
    EXPECT_EQ((target - Queue().TimerStartTime).TotalSeconds(), 240);

    RestartAll();
    EXPECT_EQ(Queue().State(), CrateOpeningStage::Timer);
    // The end is stored as a point in time and not as seconds left, so the time spent closed
    // counts and the target comes back unchanged.
    EXPECT_EQ(Queue().TimeOutTarget, target);
    Loot().CrateSlotClicked(0); // while the timer runs, a tap opens nothing
    EXPECT_EQ(Queue().CratesInQueue.size(), 1u);
    // The limit of 250 lies just above the opening time of 240.
    ASSERT_TRUE(RunUntil([&] { return Queue().State() == CrateOpeningStage::ClaimReward; }, 250));

    // Read after the restart and before the claim, so the differences below are the crate's
    // rewards alone.
    const auto coins = Count("Coins"), health = Count("CarUpgrades_Health");
    Loot().CrateSlotClicked(0);
    // The first tap has emptied the queue, so this second one must pay nothing.
    Loot().CrateSlotClicked(0);
    EXPECT_EQ(Count("Coins"), coins + 150);
    EXPECT_EQ(Count("CarUpgrades_Health"), health + 2);
    EXPECT_TRUE(Queue().CratesInQueue.empty());
    EXPECT_EQ(Queue().State(), CrateOpeningStage::Idle);
}

// The price comes from the CrateSkip entry of the nodes: 2 for each minute that is left. The test
// goes from the full timer of 630 seconds to its last half minute and then pays the rest away.
TEST_F(LootTest, SkippingTheRestOfATimerCostsTheMinutesLeftAtTheVariantsPrice) {
    Loot().AwardCrate("Slow");
    // A crate whose timer has not started has nothing to skip and costs 0.
    EXPECT_EQ(Queue().GetSkipCost("CrateSkip"), 0);
    Loot().CrateSlotClicked(0);
    ASSERT_TRUE(RunUntil([&] { return Queue().GetTimeLeft().TotalSeconds() > 0; }, 5));
    // 10 min 29 s at 2 a minute is 20.97.
    EXPECT_EQ(Queue().GetSkipCost("CrateSkip"), 21);
    EXPECT_TRUE(Queue().CanAffordSkip("CrateSkip"));

    Queue().SkipTimeForVideo(10.9f); // whole minutes only: 10
    // Ten minutes off about 629 seconds leave 29. Had the 0.9 minute counted as well, 654 seconds
    // would have gone and the timer would be over.
    ASSERT_TRUE(RunUntil([&] { return Queue().GetTimeLeft().TotalSeconds() < 30; }, 3));
    EXPECT_EQ(Queue().GetSkipCost("CrateSkip"), 1); // below half a star still costs one
    Queue().PaidToSkipTimer();
    // The payment ends the timer within the call, so no frames are run before the check.
    EXPECT_EQ(Queue().State(), CrateOpeningStage::ClaimReward);
}

TEST_F(LootTest, CratesWithoutTimerOpenOnTheFirstTapAndFullSlotsKeepNothingMore) {
    Loot().AwardCrate("Instant");
    Loot().AwardCrate("Gone"); // no longer configured: it has no timer and rolls the first crate
    const auto stars = Count("Stars");
    Loot().CrateSlotClicked(0);
    EXPECT_EQ(Count("Stars"), stars + 3);
    // The claimed crate leaves the front of the queue and the next one moves up to slot 0.
    EXPECT_EQ(Queue().CratesInQueue, std::vector<std::string>{"Gone"});
    Loot().CrateSlotClicked(0);
    // The roll that falls back to the first crate logs the missing ID.
    EXPECT_THAT(log.Take(engine::LogLevel::Error), testing::Contains(testing::HasSubstr("Crate with ID Gone")));

    // Five awards meet four slots: the fifth is dropped, and the queue stays at CrateSlotsCount.
    for (int i = 0; i < 5; ++i)
        Loot().AwardCrate("Small");
    EXPECT_EQ(Queue().CratesInQueue.size(), 4u);
    EXPECT_FALSE(Loot().AreCrateSlotsAvailable());
}

// The queue lives in the data service as text under one key. Writing that property makes the
// handler read the text at once, so the test can feed it stored states without a restart.
TEST_F(LootTest, AStoredQueueThatDoesNotReadIsReplacedByAnEmptyOne) {
    Loot().AwardCrate("Small");
    auto stored = Velmoran::Core::Data->GetProperty<std::string>(std::string(LootHandler::OpeningSequenceKey));
    stored->SetValue("not a queue");
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                testing::Contains(testing::AllOf(testing::HasSubstr("IMPORTANT: Failed to Validate Crate Sequence!"),
                                                 testing::HasSubstr("\"CrateOpeningSequence\""))));
    EXPECT_TRUE(Queue().CratesInQueue.empty());
    // What did not read is set aside rather than lost with the next save of the empty queue.
    EXPECT_EQ(Velmoran::Core::Data->GetProperty<std::string>(std::string(LootHandler::DamagedSequenceKey))->Value(),
              "not a queue");

    // A queue whose slot in progress lies outside it starts idle.
    CrateOpeningSequence hostile;
    // One crate in the queue, with index 7 in progress and a reward to claim: the text reads well,
    // but the index points at no crate.
    hostile.CratesInQueue = {"Small"};
    hostile.stage = CrateOpeningStage::ClaimReward;
    hostile.currentOpeningIndex = 7;
    // Goes through the same serializer and property as a saved queue, so the checks on reading are
    // the ones that run here.
    stored->SetValue(Velmoran::ObjectSerializer::Serialize(std::make_shared<CrateOpeningSequence>(hostile)));
    EXPECT_EQ(Queue().State(), CrateOpeningStage::Idle);
    // An index of -1 stands for no crate in progress.
    EXPECT_EQ(Queue().currentOpeningIndex, -1);
}

// A full ID is the configuration's ID, an underscore and the entry's ID, as in "Hubs_Disc". The
// lookup by one string has to split it again, while the lookup by two strings does not, which is
// why "WH_Countries" works in the second form alone.
TEST_F(LootTest, HubEntriesAreFoundByTheirFullIdsOfConfigurationAndEntry) {
    const WheelHubsContainer& hubs = WheelsHandler::WheelHubsContainer();
    log.Take(engine::LogLevel::Error); // what the modules said at their start
    // The IDs come in the order of the references and, within a configuration, in the order of its
    // entries.
    EXPECT_THAT(hubs.GetAllItemIDs(),
                testing::ElementsAre("Hubs_Disc", "WH_Countries_UK", "WH_Countries_France", "WH_Countries_Japan"));
    const auto disc = hubs.GetItem("Hubs_Disc");
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->GetFullID(), "Hubs_Disc");
    // Both ways must lead to the same object, as pointers are compared here.
    EXPECT_EQ(hubs.GetItem("WH_Countries", "Japan"), hubs.GetFirstItemWithIDFromAnyContainer("Japan"));
    EXPECT_FALSE(hubs.GetItem("Hubs", "Japan")) << "a configuration without the entry gives none, unlogged";
    EXPECT_TRUE(log.Take(engine::LogLevel::Error).empty());

    // An id holding '_' cannot be told apart from the joint; a configuration that is not there is named.
    EXPECT_FALSE(hubs.GetItem("WH_Countries_UK"));
    // This one splits well into Rims and Sport, so the message names both parts instead of blaming
    // the format.
    EXPECT_FALSE(hubs.GetItem("Rims_Sport"));
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                testing::ElementsAre("ITEM DATA ERROR: FullID provided wasn't in correct format: WH_Countries_UK",
                                     "ITEM DATA ERROR: Item not found, containerID: Rims / itemID: Sport"));
}

// The lookups differ in what they do with a bad key. A crate asked for by ID falls back to the
// first one, while a crate by index and a configuration by ID give none. Each case leaves its own
// message in the log.
TEST_F(LootTest, LookupsByIdOrIndexFallBackOrGiveNone) {
    ASSERT_TRUE(LootHandler::GetLootCrate("Nope", 1, 1));
    EXPECT_EQ(LootHandler::GetLootCrate("Nope", 1, 1)->crateID, "Small");
    // There are three crates, so index 3 is one past the end.
    EXPECT_FALSE(LootHandler::GetLootCrateByIndex(3, 1, 1));
    EXPECT_FALSE(LootHandler::GetLootCrateConfig("Nope"));
    EXPECT_EQ(LootHandler::GetLootCrateConfig("Slow")->OpeningTime, 630);
    const auto errors = log.Take(engine::LogLevel::Error);
    EXPECT_THAT(errors, testing::Contains("Crate with ID Nope not found, retuning crate with index 0"));
    EXPECT_THAT(errors, testing::Contains("Crate Index out of range, returning null"));
    EXPECT_THAT(errors, testing::Contains("Crate Config with ID Nope not found, retuning null"));

    // Packs of 500, 1200 and 6500 coins; "lots" is no number.
    EXPECT_EQ(LootHandler::coinPacks.size(), 3u);
    // The smallest pack that covers the amount wins: 500 is too little for 1000, so it is the pack
    // of 1200.
    EXPECT_EQ(LootHandler::GetMinimumCoinsPackID(1000), "coinPack02");
    // No pack reaches 10000, so the largest one is given.
    EXPECT_EQ(LootHandler::GetMinimumCoinsPackID(10000), "coinPack03");
    EXPECT_EQ(LootHandler::GetMinimumCoinsPackID(1), "coinPack01");
}

// Compares the same gain of 100 coins before and during the booster: 1000 becomes 1100 without it,
// and 1100 becomes 1300 with it.
TEST_F(LootTest, TheCoinBoosterDoublesGainsOnceAndItsPurchaseAddsUp) {
    Store().AddCurrency("Coins", 100);
    EXPECT_EQ(Count("Coins"), 1100);

    // Paid in stars, so the coin count stays at 1100 for the check further down.
    ASSERT_TRUE(Store().TryItemPurchaseForCurrency("incomeBooster24"));
    ASSERT_TRUE(Store().TryItemPurchaseForCurrency("incomeBooster24"));
    const auto booster = Loot().CoinBooster();
    ASSERT_TRUE(RunUntil([&] { return booster->IsActive(); }, 5));
    RunFrames(2);
    // Two purchases of 24 hours make 48. The tolerance of 0.1 hour leaves room for the time that
    // the test itself takes.
    const double hours = (booster->timeOutTarget - engine::DateTime::Now()).TotalMinutes() / 60;
    EXPECT_NEAR(hours, 48, 0.1);
    // The same purchase starts the gem booster as well.
    EXPECT_TRUE(Loot().GemBooster()->IsActive());

    Store().AddCurrency("Coins", 100);
    EXPECT_EQ(Count("Coins"), 1300);
    Store().AddCurrency("Coins", -50); // spending is never boosted
    EXPECT_EQ(Count("Coins"), 1250);

    RestartAll();
    // The booster is fetched anew after the restart and becomes active again from what was stored.
    ASSERT_TRUE(RunUntil([&] { return Loot().CoinBooster()->IsActive(); }, 5));
}

// The booster has two effects, and two crates are queued to see both: the first has its timer cut
// short, the second opens without one.
TEST_F(LootTest, TheInstantCrateBoosterEndsARunningTimerAndLetsNewCratesOpenAtOnce) {
    Loot().AwardCrate("Slow");
    Loot().AwardCrate("Small");
    Loot().CrateSlotClicked(0);
    ASSERT_TRUE(RunUntil([&] { return Queue().State() == CrateOpeningStage::Timer; }, 5));
    Loot().AddInstantAccessBoosterTimeMinutes(30);
    // The Slow crate needs 630 seconds, so reaching the claim within 5 shows that the booster
    // ended the timer.
    ASSERT_TRUE(RunUntil([&] { return Queue().State() == CrateOpeningStage::ClaimReward; }, 5));
    Loot().CrateSlotClicked(0);
    EXPECT_EQ(Queue().CratesInQueue, std::vector<std::string>{"Small"});
    const auto coins = Count("Coins");
    // Small has an opening time of 240, so without the booster this tap would start a timer and
    // pay nothing yet.
    Loot().CrateSlotClicked(0); // no timer while the booster runs
    EXPECT_EQ(Count("Coins"), coins + 150);
    EXPECT_TRUE(Queue().CratesInQueue.empty());
}

TEST_F(LootTest, TheDisplayNameOfACrateFollowsItsTier) {
    // An unknown crate has no tier and gives an empty name instead of a fallback.
    EXPECT_EQ(LootSystemConfigNode::GetCrateDisplayName("Nope"), "");
    EXPECT_EQ(LootSystemConfigNode::GetCrateDisplayName("Small"), "Currency_Chest_T1");
}

/// The roll on crates built here, with the store for currency names and store items.
class CrateRollTest : public LootTest {
protected:
    // Each roll uses a new handler, so no state passes from one roll to the next through it.
    std::shared_ptr<LootCrate> Roll(const LootCrateConfig& config, float luck = 1, int multiplier = 1) {
        LootCrateHandler handler;
        handler.Initialize(config);
        return handler.GetLootCrate(luck, multiplier);
    }
    // Keeps the order of the crate's items, which the sorting test relies on.
    static std::vector<std::string> IDs(const LootCrate& crate) {
        std::vector<std::string> ids;
        for (const auto& item : crate.items)
            ids.push_back(item->ID());
        return ids;
    }
};

// The chances are tried in turn, and the number that pass is the number of extra slots. With 1, 1
// and 0.5 at luck 1 the first two pass every time and the third in half of the rolls, so the count
// is 2 or 3.
TEST_F(CrateRollTest, ExtraSlotsPassOneChanceAfterAnotherScaledByLuck) {
    LootCrateConfig config;
    config.extraItemChances = {1, 1, 0.5f};
    config.items = {Currency("Coins", 5)};
    // Lets the single entry fill several slots; otherwise the second slot would stay empty.
    config.items.front()->multipleAllowed = true;
    LootCrateHandler handler;
    handler.Initialize(config);
    std::map<int, int> counts;
    for (int i = 0; i < 400; ++i)
        ++counts[handler.GetExtraItemsCount(1)];
    EXPECT_EQ(counts.size(), 2u);
    // The count has a standard deviation of 10 over 400 rolls, so a margin of 50 makes a chance
    // failure very rare.
    EXPECT_NEAR(counts[2], 200, 50);
    EXPECT_NEAR(counts[3], 200, 50);
    // Luck 2 lifts the last chance from 0.5 to 1, so all three slots pass in every roll.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(handler.GetExtraItemsCount(2), 3);
    // Luck 0 brings even a chance of 1 down to 0.
    EXPECT_EQ(handler.GetExtraItemsCount(0), 0);
    EXPECT_EQ(Roll(config)->items.size() >= 2, true);
}

// All chances are 1 in these cases, so the slots are sure to be offered and the number of items
// depends on the limits alone.
TEST_F(CrateRollTest, SlotsHonourIdentityAndCategoryLimits) {
    // One entry that may appear once: the second slot fails and stays empty.
    LootCrateConfig once;
    once.extraItemChances = {1, 1};
    once.items = {Currency("Coins", 10)};
    EXPECT_EQ(Roll(once)->items.size(), 1u);

    // The same currency and base amount as a guaranteed entry is never added.
    LootCrateConfig twin;
    twin.extraItemChances = {1};
    twin.items = {Currency("Coins", 10, true), Currency("Coins", 10)};
    EXPECT_EQ(IDs(*Roll(twin)), std::vector<std::string>{"Coins 10"});

    // Entries of a category of limit 2 fill two of five slots, whichever entry rolls.
    LootCrateConfig limited;
    limited.extraItemChances = {1, 1, 1, 1, 1};
    limited.categories.categories = {{"upgrades", 2}};
    // The two base amounts give the entries different IDs, and both may repeat, so the category
    // limit is the one thing that can stop them.
    for (int base : {1, 2}) {
        auto item = Currency("CarUpgrades_Health", base);
        item->multipleAllowed = true;
        item->uniqueCategory = "upgrades";
        limited.items.push_back(item);
    }
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Roll(limited)->items.size(), 2u);
    // A category that is not listed reports a limit of 0.
    EXPECT_EQ(limited.categories.GetLimit("other"), 0);

    // Chances without a random entry leave the slots empty.
    LootCrateConfig bare;
    bare.extraItemChances = {1, 1};
    bare.items = {Currency("Coins", 3, true)};
    EXPECT_EQ(Roll(bare)->items.size(), 1u);
}

// Currencies come before randomized items, and these before store items. The entries are
// configured in another order, so the crate has to sort them.
TEST_F(CrateRollTest, ItemsSortByKindThenOffset) {
    LootCrateConfig config;
    auto store = std::make_shared<LootCrateItemStoreItem>();
    store->ItemID = "deluxe";
    store->guaranteedDrop = true;
    auto modifier = std::make_shared<LootCrateItemRandomized>();
    modifier->typeIDs = {"Modifier"};
    modifier->guaranteedDrop = true;
    auto late = Currency("Stars", 1, true);
    late->mainSortingOffset = 1500; // past the randomized band
    // The offset moves Stars behind the randomized item but not behind the store item, which keeps
    // the last place.
    config.items = {store, late, modifier, Currency("Coins", 2, true)};
    EXPECT_EQ(IDs(*Roll(config)), (std::vector<std::string>{"Coins 2", "RandomizedItem", "Stars 1", "deluxe"}));
}

// An entry computes its amount for the roll's multiplier and remembers that it was granted. Rolls
// and clones work on copies, so the configured entry can serve any number of crates.
TEST_F(CrateRollTest, CurrencyRewardsAreComputedAndGrantedOnce) {
    LootCrateConfig config;
    config.items = {Currency("Coins", 7, true)};
    auto item = std::static_pointer_cast<LootCrateItemCurrency>(config.items.front()->Clone());
    EXPECT_EQ(item->DisplayReward(), "7 Coins");
    // At multiplier 3 the base of 7 gives 21.
    const auto crate = Roll(config, 1, 3);
    const auto& rolled = static_cast<LootCrateItemCurrency&>(*crate->items.front());
    EXPECT_EQ(rolled.DisplayReward(), "21 Coins");
    EXPECT_EQ(rolled.DisplayAmount(), 21);
    crate->items.front()->GrantReward();
    crate->items.front()->GrantReward();
    // The second grant of the same item adds nothing: 1000 + 21 = 1021.
    EXPECT_EQ(Count("Coins"), 1021);

    item->GrantReward(); // never computed: granted at multiplier 1
    // The clone pays its 7 on top, 1021 + 7 = 1028, as its granted state is separate from the
    // rolled item's.
    EXPECT_EQ(Count("Coins"), 1028);
    EXPECT_FALSE(config.items.front()->WasRewardGranted()); // the configured entry is never touched
    // The guaranteed flag is not part of the ID; the base amount is, as the next check shows.
    EXPECT_EQ(Currency("Coins", 7)->ID(), item->ID());
    EXPECT_NE(Currency("Coins", 8)->ID(), item->ID());
}

TEST_F(CrateRollTest, YieldsRoundToReadableSteps) {
    // Small amounts such as 7 stay as they are, larger ones are rounded more coarsely. The result
    // can go down, as from 1234 to 1200, or up, as from 123456 to 124000.
    const std::pair<int, int> cases[] = {{7, 7}, {13, 12}, {150, 150}, {1234, 1200}, {5250, 5000}, {123456, 124000}};
    for (const auto& [base, yield] : cases) {
        LootCrateItemYield value;
        value.valueBase = base;
        EXPECT_EQ(value.GetItemYield(), yield) << base;
    }
}

// An item that can be owned once is available until the player has it. The same object is reused
// for the three states: not owned, owned and unknown to the store.
TEST_F(CrateRollTest, StoreItemsGrantAtLeastOneAndOnlyWhileNotOwned) {
    LootCrateItemStoreItem item;
    item.ItemID = "deluxe";
    item.Count = 0;
    EXPECT_TRUE(item.IsAvailable(0));
    item.GrantReward();
    // A configured count of 0 is raised to 1 by the grant.
    EXPECT_EQ(item.Count, 1);
    EXPECT_TRUE(Store().IsItemPurchased("deluxe"));
    EXPECT_FALSE(item.IsAvailable(0));
    item.ItemID = "unknown";
    // An ID that the store does not list is not available, so a roll cannot offer it.
    EXPECT_FALSE(item.IsAvailable(0));
}

TEST_F(CrateRollTest, RandomizedEntriesGenerateItemsThatJoinTheInventoryWhenGranted) {
    auto wheel = std::make_shared<LootCrateItemRandomized>();
    wheel->typeIDs = {"Modifier"};
    // Asks for three stats on purpose, to show that the kind of the item overrides the range.
    wheel->MinStats = wheel->MaxStats = 3;
    ASSERT_TRUE(wheel->IsAvailable(0));
    ASSERT_TRUE(wheel->Data());
    EXPECT_EQ(wheel->Data()->GetModCount(), 1); // a modifier item holds exactly one modifier
    // The generated item belongs to the entry alone until the grant puts it into the inventory.
    EXPECT_TRUE(RandomizedItemDataBase::GetAllItemsOfType(RandomizedItemTypes::Modifier, "").empty());
    wheel->GrantReward();
    wheel->GrantReward();
    // The second grant must not add the item again.
    EXPECT_EQ(RandomizedItemDataBase::GetAllItemsOfType(RandomizedItemTypes::Modifier, "").size(), 1u);
    EXPECT_FALSE(wheel->Clone()->WasRewardGranted());
    // A clone starts without a generated item, so it does not hand out the one its source made.
    EXPECT_FALSE(std::static_pointer_cast<LootCrateItemRandomized>(wheel->Clone())->Data());

    LootCrateItemRandomized nothing;
    nothing.typeIDs = {"NoSuchKind"};
    // An unknown kind makes the entry unavailable and is named in the log, instead of giving an
    // empty item.
    EXPECT_FALSE(nothing.IsAvailable(0));
    EXPECT_THAT(log.Take(engine::LogLevel::Error), testing::Contains(testing::HasSubstr("NoSuchKind")));
}

TEST_F(CrateRollTest, OneHubInTenIsACountryHubMostlyOfThePlayersOwnCountry) {
    // The country code GB belongs to the hub entry UK, so UK is the player's own country here.
    QORVX::PlayerProfile::SetCountry("GB");
    LootCrateItemRandomized hubs;
    hubs.typeIDs = {"WheelHub"};
    hubs.wheelHubConfigIDs = {"Hubs"};
    std::map<std::string, int> counts;
    for (int i = 0; i < 600; ++i)
        if (const auto item = hubs.GetRandomItem(0))
            ++counts[item->ID];
    // One roll in ten is a country hub, which leaves 540 of 600 for Disc. The standard deviation
    // is about 7, so 40 is a wide margin.
    EXPECT_NEAR(counts["Disc"], 540, 40);
    // France and Japan still turn up, but the own country must outweigh both together by more than
    // three to one.
    EXPECT_GT(counts["UK"], 3 * (counts["France"] + counts["Japan"]));
    EXPECT_EQ(counts.count(""), 0u); // a country whose hub is not configured gets a hub of the listed ones
}

// The entries of a crate are of different classes behind one base pointer. Packing them into text
// and reading them back must restore each entry's class, which the IDs at the end show.
TEST_F(CrateRollTest, StoredCrateListsReadBackWithTheirKinds) {
    LootSystemConfigNode node;
    LootCrateConfig crate;
    crate.ID = "Packed";
    crate.items = {Currency("Coins", 9, true), std::make_shared<LootCrateItemRandomized>()};
    node.configs = {crate};
    node.OnWillSerialize();
    LootSystemConfigNode read;
    // Just the packed text is handed over, so what the second node holds afterwards can come from
    // nowhere else.
    read.configsSerialized = node.configsSerialized;
    read.OnDeserialization();
    ASSERT_EQ(read.configs.size(), 1u);
    // The text is dropped once it has been read.
    EXPECT_FALSE(read.configsSerialized);
    EXPECT_EQ(read.configs[0].items[0]->ID(), "Coins 9");
    EXPECT_EQ(read.configs[0].items[1]->ID(), "RandomizedItem");

    read.configsSerialized = "garbage";
    read.OnDeserialization();
    // A failed read keeps the crate from the read before, and it also keeps the text that could
    // not be read.
    EXPECT_EQ(read.configs.size(), 1u);
    EXPECT_TRUE(read.configsSerialized);
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                testing::Contains(testing::HasSubstr("ERROR: Failed to deserialize Loot Crate Configs")));
}

} // namespace
} // namespace holdvane
