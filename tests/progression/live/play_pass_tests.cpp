/*
 * Checks how owning the pass product, or a tester's override, turns game features and the reward
 * multiplier, and how often the change event is raised. The fixture supplies a store with two
 * products and counts the events in a member. A test first waits for the purchase service's
 * products, because the pass is decided from them, then buys or overrides and reads the static
 * state of the pass and the features.
 */
#include "progression/live/features.h"
#include "progression/live/play_pass.h"
#include "store/in_app_purchases_service.h"
#include "store/purchase_sheet.h"
#include "store/store_test.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

class PlayPassTest : public StoreTest {
protected:
    // Interstitial ads are switched on by default here, so that a pass turning them off can be
    // seen. The searched text must occur in the flags exactly: replace throws std::out_of_range
    // when find returns npos.
    PlayPassTest() {
        std::string flags = FeatureSet();
        const std::string off = R"("ADS/Interstitial", "DefaultValue": false)";
        flags.replace(flags.find(off), off.size(), R"("ADS/Interstitial", "DefaultValue": true)");
        nodes = flags + R"("store": {"currencies": [{"id": "Coins"}],
            "items": [{"itemID": "noAdsPremium", "realMoneyPrice": "4.99"},
                      {"itemID": "coinPack", "consumable": true, "realMoneyPrice": "0.99"}]})";
    }
    void SetUp() override {
        StoreTest::SetUp();
        Listen();
    }
    // The override is static and would outlive the test, so it is cleared while the fixture is
    // still up.
    void TearDown() override {
        PlayPassModule::SetPlayPassDebug(std::nullopt);
        StoreTest::TearDown();
    }
    void Listen() {
        // Removing first lets a test call this again after a restart without one change being
        // counted twice.
        PlayPassModule::PlayPassActiveChanged.RemoveAll(&listener);
        PlayPassModule::PlayPassActiveChanged.Add(&listener, [this] { ++changes; });
    }
    /// Until the purchase service has its products and the pass has read them.
    void WaitForProducts() {
        const auto purchases = Velmoran::Core::GetService<IInAppPurchasesService>();
        ASSERT_TRUE(purchases);
        ASSERT_TRUE(
            RunUntilReally([&] { return purchases->ProductsInitialized(IInAppPurchasesService::ProviderID); }, 5));
        RunFrames(2);
    }
    int changes = 0;
};

TEST_F(PlayPassTest, ABoughtPassTurnsTheFeaturesAndIsOwnedAgainAfterARestart) {
    WaitForProducts();
    EXPECT_FALSE(PlayPassModule::PlayPassActive());
    EXPECT_EQ(PlayPassModule::PlayPassRewardMultiplier(), 1);
    EXPECT_FALSE(Features::State(Features::InstantCrateID));

    engine::LogRecorder log; // the state change is logged at error severity, by design
    PlayPassModule::PurchasePlayPass();
    ASSERT_TRUE(RunUntilReally([] { return ConfirmedPurchase() && PlayPassModule::PlayPassActive(); }, 5));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(PlayPassModule::PlayPassRewardMultiplier(), 50);
    EXPECT_TRUE(Features::State(Features::InstantCrateID));
    EXPECT_TRUE(Features::State(Features::ADS_VideoRewardForFreeID));
    // This feature defaults to on in the fixture's flags, so false here comes from the pass.
    EXPECT_FALSE(Features::State(Features::ADS_InterstitialID));

    // A consumable bought meanwhile is another product: nothing changes.
    bool bought = false;
    Store().TryItemPurchaseForRealMoney("coinPack", [&](bool) { bought = true; });
    ASSERT_TRUE(RunUntilReally([&] { return ConfirmedPurchase() && bought; }, 5));
    EXPECT_EQ(changes, 1);

    Restart();
    Listen();
    // Counting starts over, and the listener is in place before the products arrive, so the single
    // change expected below belongs to the new start.
    changes = 0;
    EXPECT_FALSE(PlayPassModule::PlayPassActive()) << "nothing is stored: the purchases decide at each start";
    WaitForProducts();
    EXPECT_TRUE(PlayPassModule::PlayPassActive());
    EXPECT_EQ(changes, 1);
    log.Take(engine::LogLevel::Error);
}

TEST_F(PlayPassTest, TheTestersOverrideWinsUntilItIsCleared) {
    WaitForProducts();
    engine::LogRecorder log;
    PlayPassModule::SetPlayPassDebug(true);
    EXPECT_TRUE(PlayPassModule::PlayPassActive());
    EXPECT_TRUE(Features::State(Features::InstantCrateID));
    EXPECT_FALSE(Features::State(Features::ADS_InterstitialID));
    PlayPassModule::SetPlayPassDebug(true);
    EXPECT_EQ(changes, 1) << "the same override raises nothing";
    // nullopt is not the same as false: it hands the decision back to the purchases. Nothing was
    // bought here, so the pass goes inactive and the count rises from 1 to 2.
    PlayPassModule::SetPlayPassDebug(std::nullopt);
    EXPECT_FALSE(PlayPassModule::PlayPassActive());
    EXPECT_FALSE(Features::State(Features::InstantCrateID)) << "the forces are lifted";
    EXPECT_TRUE(Features::State(Features::ADS_InterstitialID));
    EXPECT_EQ(changes, 2);
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
