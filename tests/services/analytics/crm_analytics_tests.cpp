#include "foundation/modules/delayed_core_module.h"
#include "progression/items/randomized_item_data.h"
#include "progression/live/battle_loop_handler.h"
#include "services/analytics/exponea_wrapper.h"
#include "store/store_test.h"

#include <gmock/gmock.h>

#include <vector>

namespace ExponeaImplementation {
namespace {

using holdvane::StoreTest;

struct Sent {
    std::string name;
    CrmProperties properties;

    /// The property's text, or its number as text.
    std::string operator[](std::string_view key) const {
        for (const auto& [k, v] : properties)
            if (k == key)
                return std::visit(
                    [](const auto& value) -> std::string {
                        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>)
                            return value;
                        else
                            return std::to_string(value);
                    },
                    v);
        return "<none>";
    }
};

/// Three cars, the first free, and a "deluxe" pack that unlocks the third.
class CrmAnalyticsTest : public StoreTest {
protected:
    CrmAnalyticsTest() {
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
        CrmSdk::Handed.Add(&listener, [this](const std::string& name, const CrmProperties& properties) {
            sent.push_back({name, properties});
        });
    }
    void TearDown() override {
        ExponeaWrapper::Reset();
        StoreTest::TearDown();
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& event : sent)
            names.push_back(event.name);
        return names;
    }

    std::vector<Sent> sent;
};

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
    const char* sources[] = {"", "Gameplay_Battle", "Gameplay_Battle", "", "BattleEvent", "BattleEvent"};
    for (std::size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(sent[i]["source"], sources[i]) << i;
    EXPECT_EQ(sent[5]["name"], "Crate_T3");
    EXPECT_EQ(sent[5]["type"], "LootCrate");
    EXPECT_EQ(sent[5]["amount"], "1");
}

TEST_F(CrmAnalyticsTest, GainsAreRewardsAndLossesSpendingsThatMayRunDry) {
    Store().AddCurrency("Coins", 20);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "reward");
    EXPECT_EQ(sent[0]["name"], "coins");
    EXPECT_EQ(sent[0]["amount"], "20");
    EXPECT_EQ(sent[0]["type"], "Currency");

    sent.clear();
    ExponeaWrapper::Instance()->Store_CurrencyCountChangedFrom("Stars", 5, 5);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "virtual_payment");
    EXPECT_EQ(sent[0]["type"], "gems");
    EXPECT_EQ(sent[0]["price"], "0");

    sent.clear();
    ExponeaWrapper::SetSpendingItem("CrateTimerSkip");
    Store().SetCurrencyCount("Coins", 0);
    EXPECT_THAT(Names(), testing::ElementsAre("virtual_payment", "run_out_of_money"));
    EXPECT_EQ(sent[0]["price"], "520");
    EXPECT_EQ(sent[1]["currency"], "coins");
    EXPECT_EQ(sent[1]["last_spend"], "CrateTimerSkip");
}

TEST_F(CrmAnalyticsTest, BuyingACarRecountsTheCarsAndSomePurchasesReportNothing) {
    ExponeaWrapper& crm = *ExponeaWrapper::Instance();
    EXPECT_EQ(crm.GetRefreshedCarCount(), 0) << "a defined car counts once bought";
    ASSERT_TRUE(Store().TryItemPurchaseForCurrency("vehicle02"));
    EXPECT_EQ(crm.GetCarCount(), 1) << "counted at the purchase, not at the next frame";
    const auto reward = std::ranges::find(sent, std::string("reward"), &Sent::name);
    ASSERT_NE(reward, sent.end());
    EXPECT_EQ((*reward)["type"], "Vehicle");
    EXPECT_EQ((*reward)["name"], "vehicle02");

    sent.clear();
    ASSERT_TRUE(Store().TryItemPurchaseForCurrency("CoinsForDiamons1"));
    EXPECT_THAT(Names(), testing::ElementsAre("virtual_payment"));

    // What the deluxe pack unlocks is not reported as a purchase of its own.
    ASSERT_TRUE(Store().TryItemPurchaseForCurrency("deluxe"));
    sent.clear();
    crm.Core_Store_ItemPurchaseSuccess("vehicle03");
    EXPECT_TRUE(sent.empty());
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                testing::Contains("SKIPPING SENDING EVENT, UNLOCKING THINGS FROM DELUXE MODE"));
    EXPECT_EQ(crm.GetCarCount(), 1);
}

TEST_F(CrmAnalyticsTest, GrantedItemsAreWheelsOrModifiersAndCarSlotsAreSilent) {
    using holdvane::RandomizedItemTypes;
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

    ExponeaWrapper::ResetTutorialStep(4);
    ExponeaWrapper::ReportTutorialStep("Garage", 2);
    Restart();
    ExponeaWrapper::ReportTutorialStep("Garage", 3);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["step_name"], "Garage_2");
    EXPECT_EQ(sent[0]["step_number"], "5");
    EXPECT_EQ(sent[1]["step_number"], "6") << "the counter survives a restart";
}

TEST_F(CrmAnalyticsTest, AnAdWithoutALocationReportsTheLastOneAndCoinsWonAddUp) {
    ExponeaWrapper& crm = *ExponeaWrapper::Instance();
    crm.PluginManager_VideoDisplayedEvent("NetA");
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
    ExponeaWrapper::ReportReward("coins", 0, "Battle", "x", false); // nothing won
    ExponeaWrapper::ReportReward("coins", 30, "Battle", "x", true);
    ExponeaWrapper::ReportReward("coins", 12, "Battle", "x", false);
    ExponeaWrapper::ReportReward("car", 1, "Store", "vehicle02", false);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2]["name"], "Brute");
    EXPECT_EQ(Velmoran::Core::Data->GetProperty<std::int32_t>("total_winnings")->Value(), 42);
}

/// Ten cars at one coin each, and the battle loop that reads the count for the league.
class LeagueCarCountTest : public StoreTest {
protected:
    LeagueCarCountTest() {
        std::string items, cars;
        for (int i = 1; i <= 10; ++i) {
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
    ASSERT_TRUE(loop && ExponeaWrapper::Instance());
    for (int i = 1; i <= 9; ++i)
        ASSERT_TRUE(Store().TryItemPurchaseForCurrency(fmt::format("vehicle{:02}", i)));
    EXPECT_EQ(loop->GetCurrentLeague(), 0);
    EXPECT_EQ(loop->CarsToNextTier(), 1); // counted in this frame, before the last purchase
    ASSERT_TRUE(Store().TryItemPurchaseForCurrency("vehicle10"));
    EXPECT_EQ(loop->GetCurrentLeague(), 1);
    EXPECT_EQ(ExponeaWrapper::Instance()->GetRefreshedCarCount(), 10);
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace ExponeaImplementation
