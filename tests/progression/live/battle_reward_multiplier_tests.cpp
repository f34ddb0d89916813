/*
 * Tests the bar that multiplies a battle's reward: rounding and text of a single threshold first,
 * then a running bar. SetReward() starts the bar, frames or Run() move its value, and Claim() pays
 * the reward times the multiplier of the threshold reached, provided that a video counts as
 * watched. A frame advances a sixtieth of a second, so on a one-second bar the value follows
 * directly from the number of frames run.
 */
#include "engine/canvas/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "progression/live/battle_reward_multiplier.h"
#include "progression/live/features.h"
#include "store/store_test.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

using Threshold = BattleRewardMultiplier::Threshold;

TEST(BattleRewardThreshold, PaysTheMultipliedRewardWithHalvesToEven) {
    struct Case {
        float multiplier;
        std::int32_t reward, paid;
    };
    // 1.5 * 25 = 37.5 goes up to 38 and 2.5 * 5 = 12.5 goes down to 12, both to the even
    // neighbour; rounding halves up would give 13 for the second.
    for (const Case& c : {Case{1.5f, 25, 38}, Case{2.5f, 5, 12}, Case{1, 300, 300}, Case{3, 0, 0}, Case{2, 7, 14}})
        EXPECT_EQ((Threshold{0, c.multiplier}).CalculateReward(c.reward), c.paid) << c.multiplier << " x " << c.reward;
    EXPECT_EQ((Threshold{0, 1.5f}).CalculateRewardDiff(100), 50);
    EXPECT_EQ(MultiplierText(2), "2x");
    EXPECT_EQ(MultiplierText(1.5f), "1.5x");
}

/// A bar that fills linearly over one second, with markers at 0.25 (1.5x) and 0.75 (2x). Videos count as watched
/// when `freeVideos` is on.
class BattleRewardMultiplierTest : public StoreTest {
protected:
    BattleRewardMultiplierTest() {
        std::string flags = FeatureSet();
        const std::string off = R"("ADS/VideoRewardForFree", "DefaultValue": false)";
        flags.replace(flags.find(off), off.size(), R"("ADS/VideoRewardForFree", "DefaultValue": true)");
        nodes = flags + R"("store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]})";
    }
    void SetUp() override {
        StoreTest::SetUp();
        // Features are static: dropping them after the services are up makes the next lookup read
        // this fixture's flags, and tear-down drops them again before the services go.
        Features::Reset();
        engine::SceneObject& bar = engine::SceneObject::Create("Bar");
        multiplier = &bar.AddComponent<BattleRewardMultiplier>([](BattleRewardMultiplier& m) {
            m.Duration = 1;
            m.FillCurve = engine::Curve::Linear(0, 0, 1, 1);
            // Given out of order, so the rebuild has to sort them.
            m.Thresholds = {{0.75f, 2}, {0.25f, 1.5f}};
        });
        engine::SceneObject& markerTemplate = engine::SceneObject::Create("Marker");
        markerTemplate.AddComponent<BattleRewardMultiplierThreshold>();
        markerTemplate.SetActive(false);
        multiplier->ThresholdTemplate = &markerTemplate;
        multiplier->Parent = &bar.AddComponent<engine::RectTransform>();
        multiplier->RebuildThresholds();
        RunFrames(1);
    }
    void TearDown() override {
        Features::Reset();
        StoreTest::TearDown();
    }
    std::int64_t Coins() { return Store().GetCurrencyCount("Coins"); }

    BattleRewardMultiplier* multiplier = nullptr;
};

TEST_F(BattleRewardMultiplierTest, TheScaleIsSortedAndTheValueUnderTheBarPicksTheMultiplier) {
    ASSERT_EQ(multiplier->ThresholdObjects.size(), 2u);
    EXPECT_EQ(multiplier->ThresholdObjects[0]->Threshold.point, 0.25f);
    // Below the first marker the multiplier is 1, and a threshold counts from its own point on:
    // 0.25 already gives 1.5x, although the marker itself lights up just after the bar has moved
    // past it.
    for (auto [value, expected] : {std::pair{0.2f, 1.f}, {0.25f, 1.5f}, {0.74f, 1.5f}, {0.9f, 2.f}, {1.f, 2.f}})
        EXPECT_EQ(multiplier->ThresholdAtValue(value).multiplier, expected) << value;

    multiplier->SetReward(300, 0);
    multiplier->Run(0.25f);
    EXPECT_FALSE(multiplier->ThresholdObjects[0]->IsActive()) << "a marker exactly at the value is not passed yet";
    multiplier->Run(0.01f);
    EXPECT_TRUE(multiplier->ThresholdObjects[0]->IsActive());
    EXPECT_FALSE(multiplier->ThresholdObjects[1]->IsActive());
}

TEST_F(BattleRewardMultiplierTest, AWatchedVideoPaysTheBonusAtTheStopAndTheLastThresholdIsTheMaximum) {
    multiplier->SetReward(300, 120);
    EXPECT_TRUE(multiplier->IsRunning());
    RunFrames(54); // 0.9 s of a bar that takes 1 s
    const std::int64_t before = Coins();
    multiplier->Claim();
    EXPECT_FALSE(multiplier->IsRunning());
    // 300 * 2 = 600, since 0.9 is past the marker at 0.75. The 120 given as the second number of
    // SetReward() does not enter the payment.
    EXPECT_EQ(Coins() - before, 600);
    EXPECT_TRUE(multiplier->ThresholdObjects[1]->IsGranted());
    EXPECT_FALSE(multiplier->ThresholdObjects[0]->IsGranted());
    RunFrames(10);
    EXPECT_NEAR(multiplier->Value(), 0.9f, 0.02f) << "the bar stays where it was paid";
}

TEST_F(BattleRewardMultiplierTest, AVideoThatCannotPlayLetsTheBarMoveOnAndPaysNothing) {
    Features::Get(Features::ADS_VideoRewardForFreeID)->SetForceOff(true);
    multiplier->SetReward(300, 0);
    // 12 frames bring the bar to about 0.2; after the claim that pays nothing it must go on from
    // there, which the 6 frames below show.
    RunFrames(12);
    const std::int64_t before = Coins();
    multiplier->Claim();
    EXPECT_EQ(Coins(), before);
    EXPECT_TRUE(multiplier->IsRunning());
    const float stopped = multiplier->Value();
    RunFrames(6);
    EXPECT_GT(multiplier->Value(), stopped);
}

} // namespace
} // namespace holdvane
