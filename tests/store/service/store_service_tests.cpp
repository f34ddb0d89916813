/*
 * Checks the store service against a small catalogue: purchases for currency and for real money,
 * consumables and their bindings, balances, unlocks and the spending cohort. Balances and
 * ownership change through Store(), which reports by return values, events or callbacks, and
 * Restart shows what was saved. A real-money purchase holds the store in the Purchasing state
 * until a later frame, so its effects are read after its answer has come.
 */
#include "services/statistics/cohort_controller.h"
#include "store/store_test.h"

#include <gtest/gtest.h>

#include <vector>

namespace holdvane {
namespace {

using namespace Velmoran;

// The items cover the kinds the tests need: one price, two currencies at once, no price but a
// dependent item, a consumable that is used up at once, a lasting one for real money, and a
// consumable whose unit is kept.
constexpr std::string_view Catalogue = R"({
    "defaultCurrency": "Coins",
    "currencies": [{"id": "Coins", "initialCount": 500}, {"id": "Stars", "initialCount": 10}],
    "items": [
        {"itemID": "vehicle02", "costs": [{"currencyID": "Coins", "amount": 300}]},
        {"itemID": "combo", "costs": [{"currencyID": "Coins", "amount": 100}, {"currencyID": "Stars", "amount": 20}]},
        {"itemID": "free", "dependentItems": ["vehicle02"]},
        {"itemID": "coinPack", "consumable": true, "bindingClassName": "CurrencyBinding", "realMoneyPrice": "0.99",
         "bindingParameters": [{"name": "currencyID", "value": "Coins"}, {"name": "amount", "value": "2500"}]},
        {"itemID": "noAds", "realMoneyPrice": "4.99"},
        {"itemID": "keptPack", "consumable": true, "autoconsumeOnPurchase": false, "bindingClassName": "CurrencyBinding",
         "realMoneyPrice": "1.99",
         "bindingParameters": [{"name": "currencyID", "value": "Coins"}, {"name": "amount", "value": "100"}]}
    ]})";

class StoreServiceTest : public StoreTest {
protected:
    StoreServiceTest() {
        // Doubled braces stand for single ones in a format string. Catalogue comes in as an
        // argument, so its own braces are left as they are.
        nodes = FeatureSet() + fmt::format(R"("store": {}, "videoSkipTime": {{"entries": [
            {{"key": "CrateSkip", "skipTime": 30, "costPerMinute": 2}}]}})",
                                           Catalogue);
    }
};

TEST_F(StoreServiceTest, BuyingForCurrencyTakesThePriceOnceAndSurvivesARestart) {
    std::vector<std::string> bought;
    std::vector<std::int64_t> balances;
    Store().ItemPurchaseSuccess.Add(&listener, [&](const std::string& id) { bought.push_back(id); });
    Store().CurrencyCountChanged.Add(&listener,
                                     [&](const std::string&, std::int64_t count) { balances.push_back(count); });

    EXPECT_EQ(Store().GetCurrencyCount(), 500);
    EXPECT_EQ(Store().State(), StoreState::Idle);
    EXPECT_TRUE(Store().TryItemPurchaseForCurrency("vehicle02"));
    EXPECT_TRUE(Store().IsItemPurchased("vehicle02"));
    // An owned item is not sold again.
    EXPECT_FALSE(Store().TryItemPurchaseForCurrency("vehicle02"));
    EXPECT_EQ(Store().GetCurrencyCount("Coins"), 200);
    EXPECT_EQ(bought, std::vector<std::string>{"vehicle02"});
    // One event with 500 - 300 = 200: the refused second purchase announced no balance.
    EXPECT_EQ(balances, std::vector<std::int64_t>{200});

    // Too little of one of two currencies: nothing is taken.
    EXPECT_FALSE(Store().TryItemPurchaseForCurrency("combo"));
    // 200 coins would cover the 100 asked, but 10 stars do not cover 20. A charge made before both
    // costs were checked would leave 100 here.
    EXPECT_EQ(Store().GetCurrencyCount("Coins"), 200);
    EXPECT_EQ(Store().GetCurrencyCount("Stars"), 10);
    EXPECT_FALSE(Store().IsItemPurchased("combo"));
    // The handlers hold references to the local lists, so they are removed while those still
    // exist.
    Store().ItemPurchaseSuccess.RemoveAll(&listener);
    Store().CurrencyCountChanged.RemoveAll(&listener);

    Restart();
    EXPECT_TRUE(Store().IsItemPurchased("vehicle02"));
    EXPECT_EQ(Store().GetCurrencyCount("Coins"), 200);
    EXPECT_EQ(Store().GetCurrencyCount("Stars"), 10);
}

TEST_F(StoreServiceTest, BalancesAreSixtyFourBitAndReduceOnlyWhenHeld) {
    // This is more than 32 bits can hold, so a narrowing anywhere on the way would change the sum.
    Store().AddCurrency("Stars", 5'000'000'000);
    EXPECT_EQ(Store().GetCurrencyCount("Stars"), 5'000'000'010);
    // Saturates instead of wrapping to a negative balance.
    Store().AddCurrency("Stars", INT64_MAX);
    EXPECT_EQ(Store().GetCurrencyCount("Stars"), INT64_MAX);
    Store().SetCurrencyCount("Stars", 30);
    EXPECT_FALSE(Store().TryReduceCurrency("Stars", 31));
    // Taking away a negative amount would raise the balance, so it is refused.
    EXPECT_FALSE(Store().TryReduceCurrency("Stars", -1));
    EXPECT_TRUE(Store().TryReduceCurrency("Stars", 30));
    EXPECT_EQ(Store().GetCurrencyCount("Stars"), 0);
    // An unknown currency counts as -1, apart from an empty balance of 0, and nothing can be taken
    // from it, not even 0.
    EXPECT_EQ(Store().GetCurrencyCount("Gems"), -1);
    EXPECT_FALSE(Store().TryReduceCurrency("Gems", 0));
    Restart();
    EXPECT_EQ(Store().GetCurrencyCount("Stars"), 0);
}

TEST_F(StoreServiceTest, UnlockingReportsSuccessEvenWhenOwnedAndRefusesWhatItCannotUnlock) {
    engine::LogRecorder log;
    std::vector<std::string> succeeded, failed;
    Store().ItemPurchaseSuccess.Add(&listener, [&](const std::string& id) { succeeded.push_back(id); });
    Store().ItemPurchaseFail.Add(&listener, [&](const std::string& id) { failed.push_back(id); });

    Store().UnlockStoreItem("free");
    // The item is already owned, yet success is reported again, so a caller that waits for the
    // event gets its answer.
    Store().UnlockStoreItem("free");
    Store().UnlockStoreItem("nothing");
    // A consumable is not unlocked for good, so this fails as the unknown item does, with an error
    // logged for each.
    Store().UnlockStoreItem("coinPack");
    EXPECT_EQ(succeeded, (std::vector<std::string>{"free", "free"}));
    EXPECT_EQ(failed, (std::vector<std::string>{"nothing", "coinPack"}));
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 2u);
    EXPECT_TRUE(Store().IsItemPurchased("free"));
    EXPECT_TRUE(Store().IsItemUnlockDependent("free", "vehicle02"));
    EXPECT_FALSE(Store().IsItemUnlockDependent("nothing", "vehicle02"));
    Store().ItemPurchaseSuccess.RemoveAll(&listener);
    Store().ItemPurchaseFail.RemoveAll(&listener);
}

TEST_F(StoreServiceTest, ConsumingAUnitRunsItsBindingOnce) {
    EXPECT_FALSE(Store().ConsumeItem("coinPack", 1));
    EXPECT_TRUE(Store().AddConsumableItems("coinPack", 2));
    // Asking for 3 with 2 held takes none; otherwise the next call would find too few.
    EXPECT_FALSE(Store().ConsumeItem("coinPack", 3));
    EXPECT_TRUE(Store().ConsumeItem("coinPack", 2));
    // The binding runs once for each unit: 500 + 2 x 2,500 = 5,500.
    EXPECT_EQ(Store().GetCurrencyCount("Coins"), 500 + 2 * 2500);
    EXPECT_EQ(Store().GetConsumableCount("coinPack"), 0);
    EXPECT_FALSE(Store().IsItemPurchased("coinPack"));
    const auto parameters = Store().GetItemParameters("coinPack");
    ASSERT_TRUE(parameters);
    EXPECT_EQ(parameters->at("amount"), "2500");
}

TEST_F(StoreServiceTest, ARealMoneyPurchaseGrantsOnALaterFrameAndOnlyOneRunsAtATime) {
    std::vector<bool> outcomes;
    Store().TryItemPurchaseForRealMoney("coinPack", [&](bool success) { outcomes.push_back(success); });
    EXPECT_EQ(Store().State(), StoreState::Purchasing);
    Store().TryItemPurchaseForRealMoney("coinPack", [&](bool success) { outcomes.push_back(success); });
    // 500 coins would pay the 300, so the refusal comes from the purchase still running.
    EXPECT_FALSE(Store().TryItemPurchaseForCurrency("vehicle02"));
    EXPECT_TRUE(outcomes.empty());
    engine::LogRecorder log;
    ASSERT_TRUE(RunUntilReally([&] { return outcomes.size() == 2; }, 5));
    log.Take(engine::LogLevel::Error);
    // The refused second request answers false; the first grants its pack once.
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), true), 1);
    // Two answers came but one pack was paid: 500 + 2,500. A second grant would give 5,500.
    EXPECT_EQ(Store().GetCurrencyCount("Coins"), 3000);
    EXPECT_EQ(Store().State(), StoreState::Idle);
}

TEST_F(StoreServiceTest, RealMoneyItemsAreToldApartFromThoseSoldForCurrency) {
    EXPECT_EQ(Store().GetAllItemIDs(),
              (std::vector<std::string>{"vehicle02", "combo", "free", "coinPack", "noAds", "keptPack"}));
    struct Case {
        std::string id;
        bool inapp, autoconsume;
    };
    // A real-money price makes an item in-app. Being used up on purchase needs consumable as well:
    // noAds lacks it, and keptPack has it but turns autoconsumeOnPurchase off.
    for (const Case& c : std::vector<Case>{{"vehicle02", false, false},
                                           {"free", false, false},
                                           {"coinPack", true, true},
                                           {"noAds", true, false},
                                           {"keptPack", true, false}}) {
        const StoreItem* item = Store().GetStoreItem(c.id);
        ASSERT_NE(item, nullptr) << c.id;
        EXPECT_EQ(item->IsInapp(), c.inapp) << c.id;
        EXPECT_EQ(item->AutoconsumeOnPurchase(), c.autoconsume) << c.id;
    }

    ASSERT_TRUE(Store().TryItemPurchaseForCurrency("vehicle02"));
    int answers = 0;
    Store().TryItemPurchaseForRealMoney("noAds", [&](bool) { ++answers; });
    ASSERT_TRUE(RunUntilReally([&] { return answers == 1; }, 5));
    // Started after the first answer, since the store runs one real-money purchase at a time.
    Store().TryItemPurchaseForRealMoney("keptPack", [&](bool) { ++answers; });
    ASSERT_TRUE(RunUntilReally([&] { return answers == 2; }, 5));

    EXPECT_TRUE(Store().IsItemPurchasedForRealMoney("noAds"));
    EXPECT_TRUE(Store().IsItemPurchased("vehicle02"));
    EXPECT_FALSE(Store().IsItemPurchasedForRealMoney("vehicle02"));
    EXPECT_FALSE(Store().IsItemPurchasedForRealMoney("unknown"));
    // A pack that is not consumed on purchase keeps its unit and grants nothing yet.
    EXPECT_EQ(Store().GetConsumableCount("keptPack"), 1);
    // 500 - 300 for the car leaves 200; the pack's 100 coins are not in it.
    EXPECT_EQ(Store().GetCurrencyCount("Coins"), 200);
}

TEST_F(StoreServiceTest, TheSpendingCohortCountsOnlyWhatWasPaidInRealMoney) {
    Cohort::CohortController cohort;
    ASSERT_TRUE(Store().TryItemPurchaseForCurrency("vehicle02"));
    int answers = 0;
    for (const char* id : {"noAds", "coinPack", "keptPack"}) {
        Store().TryItemPurchaseForRealMoney(id, [&](bool) { ++answers; });
        ASSERT_TRUE(RunUntilReally([&] { return answers > 0; }, 5)) << id;
        // Reset so that the next wait isn't satisfied by this item's answer.
        answers = 0;
    }
    // The raw price is the platform's bare number; the desktop's stand-in asks the same of every product.
    EXPECT_EQ(Store().GetItemFormattedPrice("noAds", "", PriceFormat::Raw), "0.99");
    EXPECT_EQ(Store().GetItemFormattedPrice("noAds", "", PriceFormat::Symbol), "$4.99");
    // The pack used up on purchase counts; the pack whose unit is kept and the car bought with coins do not.
    for (const char* id : {"vehicle02", "noAds", "coinPack", "keptPack"})
        cohort.StoreOnItemPurchaseSuccess(id);
    // The handler is called by hand for four items, but 0.99 is added twice: for noAds and for
    // coinPack. The configured 4.99 plays no part, as the sum uses the raw price.
    EXPECT_NEAR(cohort.MoneySpent(), 2 * 0.99f, 1e-4f);
    // Counted afresh, only what stays owned is found.
    cohort.GetTotalMoneySpend();
    // A recount goes by ownership, and the used-up coinPack leaves none, so just noAds remains.
    EXPECT_NEAR(cohort.MoneySpent(), 0.99f, 1e-4f);
}

TEST_F(StoreServiceTest, SkipOffersReadTheirEntryAndAlwaysCallBack) {
    EXPECT_FLOAT_EQ(VideoSkipTime::GetSkipTime("CrateSkip"), 30);
    EXPECT_FLOAT_EQ(VideoSkipTime::GetSkipTimePerMinuteCost("CrateSkip"), 2);
    EXPECT_FLOAT_EQ(VideoSkipTime::GetSkipTime("missing"), 0);
    engine::LogRecorder log;
    std::vector<VideoPlaybackResult> results;
    VideoSkipTime::Show("CrateSkip", [&](VideoPlaybackResult result) { results.push_back(result); });
    VideoSkipTime::Show("missing", [&](VideoPlaybackResult result) { results.push_back(result); });
    // Both requests must answer, the unknown key included, so that a caller waiting on a skip
    // offer isn't left hanging.
    ASSERT_TRUE(RunUntil([&] { return results.size() == 2; }, 2));
    EXPECT_EQ(results[0], VideoPlaybackResult::Failed);
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 1u);
}

TEST_F(StoreServiceTest, AnAmountWithoutACurrencyGoesToTheDefaultOne) {
    Store().AddCurrency(50);
    EXPECT_EQ(Store().GetCurrencyCount("Coins"), 550);
    EXPECT_EQ(Store().GetCurrencyCount("Stars"), 10);
}

class StoreWithoutCurrenciesTest : public StoreTest {
protected:
    // No currency is listed and no default is named, so AddCurrency without an id has nowhere to
    // put its amount.
    StoreWithoutCurrenciesTest() { nodes = FeatureSet() + R"("store": {"currencies": [], "items": []})"; }
};

TEST_F(StoreWithoutCurrenciesTest, AnAmountForTheDefaultCurrencyIsDroppedWithTheReason) {
    engine::LogRecorder log;
    int changes = 0;
    Store().CurrencyCountChanged.Add(&listener, [&](const std::string&, std::int64_t) { ++changes; });
    Store().AddCurrency(50);
    EXPECT_EQ(log.Take(engine::LogLevel::Error), std::vector<std::string>{"Default Currency is undefined"});
    // No balance moved, so listeners must not hear of a change.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Store().GetCurrencyCount(""), -1);
    Store().CurrencyCountChanged.RemoveAll(&listener);
}

} // namespace
} // namespace holdvane
