/*
 * Checks two ways of gaining something in the store: watching a rewarded video for currency, and
 * buying the vehicle that the currency menu proposes. Both tests start from the catalogue that the
 * fixture's constructor writes into nodes, then check balances after each path. CurrencyMenus and
 * VideoBehaviour keep static state, so the fixture clears it after each test.
 */
#include "ads/policy/scripted_units.h"
#include "ads/policy/video_behaviour.h"
#include "progression/live/features.h"
#include "store/currency_menus.h"
#include "store/store_test.h"
#include "store/video_for_currency.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace holdvane {
namespace {

using namespace Velmoran;

class CurrencyOffersTest : public StoreTest {
protected:
    CurrencyOffersTest() {
        // vehicle02 lists no cost here, so its price comes from the vehicle entry that points to
        // it: 2 x 1 x 2 chunks at 300 each make the 1,200 that the purchase test expects.
        nodes = FeatureSet() +
                R"("store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins", "initialCount": 1000},
                       {"id": "Stars", "initialCount": 0}],
                   "items": [{"itemID": "vehicle02"}]},
                   "holdvane_vehiclesInfo": {"items": [{"id": "Rookie"},
                       {"id": "Brute", "vehicleStoreItemKey": "vehicle02", "division": {"x": 2, "y": 1, "z": 2},
                        "missingChunksPrice": 300}]},
                   "videoForCurrency": {"offers": [{"key": "coins", "currencyID": "Coins", "reward": 250},
                       {"key": "stars", "currencyID": "Stars", "reward": 3}]})";
    }
    void TearDown() override {
        VideoBehaviour::Reset();
        CurrencyMenus::vehicleType.clear();
        StoreTest::TearDown();
    }
};

TEST_F(CurrencyOffersTest, AVideoPaysItsOfferOnlyWhenWatchedToTheEnd) {
    EXPECT_EQ(VideoForCurrency::GetVideoReward("stars"), 3);
    // An unknown key prices as the first offer, but cannot be shown.
    EXPECT_EQ(VideoForCurrency::GetVideoReward("missing"), 250);

    Features::ADS_Video()->SetForceOn(true);
    auto unit = std::make_shared<RewardedUnit>();
    VideoBehaviour::UseController(unit);
    std::vector<VideoPlaybackResult> results;
    const auto record = [&](VideoPlaybackResult result) { results.push_back(result); };

    // The first play is cut short and the second runs to its end, so Stars go from 0 to 3 once,
    // not to 6. One unit serves both, each Show being finished before the next begins.
    VideoForCurrency::Show("stars", record);
    unit->Finish(false);
    VideoForCurrency::Show("stars", record);
    unit->Finish(true);
    engine::LogRecorder log;
    VideoForCurrency::Show("missing", record);
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 1u);

    EXPECT_EQ(results,
              (std::vector{VideoPlaybackResult::Failed, VideoPlaybackResult::Finished, VideoPlaybackResult::Failed}));
    EXPECT_EQ(Store().GetCurrencyCount("Stars"), 3);
    // The fallback price of 250 for an unknown key must not be paid out, so Coins stay at the
    // starting 1,000.
    EXPECT_EQ(Store().GetCurrencyCount("Coins"), 1000);
}

TEST_F(CurrencyOffersTest, TheProposedCarIsBoughtOnceForItsPriceAndARefusalChangesNothing) {
    int bought = 0;
    CurrencyMenus::SpecificGarageVehicleBought.Add(&listener, [&] { ++bought; });
    engine::LogRecorder log;

    CurrencyMenus::OpenCommon("Nobody");
    EXPECT_EQ(CurrencyMenus::vehicleType, "");
    EXPECT_EQ(CurrencyMenus::Price("Nobody"), -1);

    // Four chunks at 300: the balance of 1,000 falls short.
    CurrencyMenus::OpenCommon("Brute");
    EXPECT_EQ(CurrencyMenus::vehicleType, "Brute");
    EXPECT_EQ(CurrencyMenus::Price("Brute"), 1200);
    EXPECT_FALSE(CurrencyMenus::BuyProposed());
    EXPECT_EQ(Store().GetCurrencyCount("Coins"), 1000);
    EXPECT_FALSE(Store().IsItemPurchased("vehicle02"));

    Store().AddCurrency("Coins", 300);
    EXPECT_TRUE(CurrencyMenus::BuyProposed());
    EXPECT_FALSE(CurrencyMenus::BuyProposed());
    // 1,000 + 300 - 1,200 leaves 100, and the refused second call takes nothing more.
    EXPECT_EQ(Store().GetCurrencyCount("Coins"), 100);
    EXPECT_TRUE(Store().IsItemPurchased("vehicle02"));
    EXPECT_EQ(bought, 1);
    // The event is static and its handler writes to the local bought, so it has to go before the
    // test returns.
    CurrencyMenus::SpecificGarageVehicleBought.RemoveAll(&listener);
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
