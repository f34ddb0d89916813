/*
 * Exercises the naming, scoring, healing and failing of stunts. The two naming tests work on a
 * bare StuntCheck; the others spawn a car and use its StuntCheck together with the damage and
 * collections managers that the fixture puts into the scene first. Results are read from the
 * check's public fields and from counters that the collections manager keeps under the car's
 * viewID. Tests that depend on the running check let game time pass before they set fields or
 * start a jump, and again before they read the outcome.
 */
#include "car_test.h"
#include "combat/powerups/power_up.h"
#include "level/voxel_level_element_container.h"
#include "match/collections_manager.h"
#include "match/game_rules_manager.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/stunts/stunt_check.h"

#include <algorithm>
#include <memory>

namespace holdvane {
namespace {

TEST(StuntNamesTest, FlipsAndBarrelsMakeTheNameAndTheCombinedScore) {
    struct Case {
        int flips, barrels;
        const char* name;
        int combined;
    };
    // Each count is capped at three before it is named and summed: -5 flips and 4 barrels read as
    // triple and triple, so the combined score is 3 + 3 = 6. The sign of the flips picks front or
    // back and does not lower the score.
    const Case cases[] = {
        {1, 0, " Frontflip!", 1},
        {-2, 0, " Double Backflip!", 2},
        {0, 1, "Barrel!", 1},
        {3, 2, "Double Barrel Triple Frontflip!", 5},
        {-5, 4, "Triple Barrel Triple Backflip!", 6},
    };
    for (const Case& c : cases) {
        StuntCheck check;
        EXPECT_EQ(check.ParseStuntResult(c.flips, c.barrels), c.name);
        EXPECT_EQ(check.combinedScore, c.combined);
    }
    EXPECT_EQ(StuntCheck::StuntToScoreValue(3), 7);
    // 9 lies above 6, the largest sum two capped counts can give, and still gets a value.
    EXPECT_EQ(StuntCheck::StuntToScoreValue(9), 20);
}

TEST(StuntNamesTest, ALandedStuntIsPraisedByItsCombinedScore) {
    StuntCheck check;
    // Leaves a combined score of 2 + 1 = 3 in the check. The message below takes its praise list
    // and its value of 7 from that score, not from the text it is given.
    check.ParseStuntResult(2, 1);
    const std::string praise = check.SuccessfulStuntMessage("Barrel Double Frontflip!");
    const std::vector<std::string> amazing{"AMAZING!", "WICKED!", "INSANE!"};
    EXPECT_EQ(check.tempPraiseMessages, amazing);
    // Which of the three texts comes back is left open, so the test accepts any of them.
    EXPECT_NE(std::find(amazing.begin(), amazing.end(), praise), amazing.end()) << praise;
    EXPECT_EQ(check.praiseScoreValue, 7);
    EXPECT_EQ(StuntCheck::StuntToPraiseTexts(2).back(), "SWEEEET!");
    EXPECT_EQ(StuntCheck::StuntToPraiseTexts(6).front(), "MOOOOONSTER!");
}

class StuntCheckTest : public CarTest {
protected:
    void SetUp() override {
        // The base set-up runs first because the holder is created in the scene it prepares.
        CarTest::SetUp();
        engine::SceneObject& holder = engine::SceneObject::Create("Scores");
        damage = &holder.AddComponent<CarDamageManager>();
        scores = &holder.AddComponent<CollectionsManager>();
    }

    CarDamageManager* damage = nullptr;
    CollectionsManager* scores = nullptr;
};

TEST_F(StuntCheckTest, AStuntHealSpendsOnlyTheChargeItsHealNeeds) {
    engine::SceneObject& car = SpawnCar();
    StuntCheck& check = *car.GetComponent<StuntCheck>();
    // The car may already have a damage state, so one is registered only when the lookup finds
    // none.
    CarDamageState* state = damage->GetCarByViewID(check.viewID);
    if (!state)
        state = damage->RegisterMultiplayerCar(check.viewID, 20000, 1);
    ASSERT_TRUE(state);

    check.ApplyHeal(4000);
    EXPECT_FLOAT_EQ(check.currentHealingAmount, 1) << "nothing lost, nothing healed";

    for (int i = 0; i < 500; ++i)
        state->NewDamageEntry(0, i);
    // The full heal would be 2,000 voxels; only 500 are missing, so a quarter of the charge goes.
    check.ApplyHeal(4000);
    // 500 missing of a possible 2,000 cost 0.25 of the charge, leaving 1 - 0.25.
    EXPECT_FLOAT_EQ(check.currentHealingAmount, 0.75f);
    // A 1,000-point stunt is worth a quarter of the charge, which 500 voxels need in full.
    check.ApplyHeal(1000);
    // 1,000 of 4,000 points allow 0.25 of the charge, so 0.75 drops to 0.5. The 500 voxels still
    // count as missing here, as no frame has run since the first heal.
    EXPECT_FLOAT_EQ(check.currentHealingAmount, 0.5f);
}

TEST_F(StuntCheckTest, AnEMPHoldsTheStuntRoutineAndItPicksUpWithinTwoSecondsOfTheRelease) {
    engine::SceneObject& car = SpawnCar();
    RunSeconds(1.2f);
    StuntCheck& check = *car.GetComponent<StuntCheck>();
    auto& match = *car.GetComponent<MultiplayerCarControllerVoxel>();
    check.recoverySpeed = 1;
    match.empApplied = true;
    // The routine gets two frames to notice the EMP before the charge is emptied; a refill already
    // under way could otherwise spoil the zero.
    RunFrames(2);
    check.currentHealingAmount = 0;
    RunSeconds(1);
    EXPECT_EQ(check.currentHealingAmount, 0) << "the charge refilled under the EMP";
    match.empApplied = false;
    // The tenth of a second above two seconds is the margin for the routine to wake and refill.
    RunSeconds(2.1f);
    EXPECT_GT(check.currentHealingAmount, 0);
}

TEST_F(StuntCheckTest, TheStabiliserFollowsTheRulesCurveAndWaitsForTheGreenLights) {
    // The curve is static and outlives a car, so it is emptied to keep a value from an earlier
    // test from passing this one.
    StuntCheck::stabilizerAngleDistribution = {};
    // The rules exist before the car is spawned, so their curve is there to be found when the car
    // starts.
    auto& rules = engine::SceneObject::Create("Rules").AddComponent<GameRulesManager>();
    rules.stabilizerDistributionCurve = engine::Curve::Linear(0, 0, 1, 0.5f);
    engine::SceneObject& car = SpawnCar();
    StuntCheck& check = *car.GetComponent<StuntCheck>();
    EXPECT_FLOAT_EQ(StuntCheck::stabilizerAngleDistribution.Evaluate(1), 0.5f) << "not the car's own curve";
    EXPECT_FALSE(check.bumpActive);
    VoxelLevelElementContainer::GreenLights.Raise();
    EXPECT_TRUE(check.bumpActive);
}

TEST_F(StuntCheckTest, DamageLateInAJumpFailsTheStuntAndDamageAtTakeOffDoesNot) {
    engine::SceneObject& car = SpawnCar();
    GameManager::Instance()->SetState(GameState::Playing);
    RunSeconds(1.2f);
    StuntCheck& check = *car.GetComponent<StuntCheck>();
    const int id = check.viewID;
    auto jump = std::make_shared<JumpPowerUp>();
    auto record = std::make_shared<JumpPowerUpData>();
    record->maxCharges = 2;
    jump->data = record;
    jump->Initialize();
    jump->jumpStrength = 500;
    ASSERT_TRUE(jump->ApplyPowerUp(car, id));

    jump->UsePowerUp();
    // The first damage arrives 0.3 s after the jump and is forgiven. The second arrives at about
    // 0.3 + 0.1 + 0.2 = 0.6 s and fails the stunt, so the limit lies between the two.
    RunSeconds(0.3f);
    ASSERT_TRUE(check.startedChecking);
    scores->NewCollect(id, {}, "DamageTaken", 5, false, false);
    RunSeconds(0.1f);
    EXPECT_EQ(scores->GetCarCollection(id).Get("StuntFailed"), 0);
    RunSeconds(0.2f);
    scores->NewCollect(id, {}, "DamageTaken", 5, false, false);
    RunSeconds(0.1f);
    EXPECT_EQ(scores->GetCarCollection(id).Get("StuntFailed"), 1);
    RunSeconds(2);
    EXPECT_FALSE(check.startedChecking);
    // A straight jump scores nothing worth counting.
    EXPECT_EQ(scores->GetCarCollection(id).Get("StuntsLanded"), 0);
}

TEST_F(StuntCheckTest, ALandedStuntCountsAndHealsHalfItsScoreButASmallOneGetsNothing) {
    engine::SceneObject& car = SpawnCar();
    GameManager::Instance()->SetState(GameState::Playing);
    RunSeconds(1.2f);
    StuntCheck& check = *car.GetComponent<StuntCheck>();
    const int id = check.viewID;
    CarDamageState* state = damage->GetCarByViewID(id);
    if (!state)
        state = damage->RegisterMultiplayerCar(id, 20000, 1);
    // 1,000 missing voxels are more than the 250 that a 500-point stunt can heal, so the score and
    // not the damage limits the heal.
    for (int i = 0; i < 1000; ++i)
        state->NewDamageEntry(0, i);
    // Fakes a stunt in progress while the car stands on its wheels, so the check's next passes
    // take it as just landed.
    const auto land = [&](float score) {
        check.startedChecking = true;
        check.stuntInterrupted = false;
        check.stuntScore = score;
        RunFrames(6);
        EXPECT_FALSE(check.startedChecking);
    };

    land(100);
    EXPECT_EQ(scores->GetCarCollection(id).Get("StuntsLanded"), 0);
    EXPECT_FLOAT_EQ(check.currentHealingAmount, 1);

    land(500);
    EXPECT_EQ(scores->GetCarCollection(id).Get("StuntsLanded"), 1);
    // The total is 500 and not 600: the 100-point landing was left out of the sum as well as the
    // count.
    EXPECT_EQ(scores->GetCarCollection(id).Get("StuntScoreTotal"), 500);
    // 500 of 4,000 points: an eighth of the 2,000-voxel heal, which is half the score.
    EXPECT_NEAR(check.currentHealingAmount, 1 - 0.125f, 1e-3f);
}

TEST_F(StuntCheckTest, ARollInTheAirScoresItsDegrees) {
    engine::SceneObject& car = SpawnCar();
    RunSeconds(1.2f);
    StuntCheck& check = *car.GetComponent<StuntCheck>();
    Body(car).SetVelocity({0, 14, 0});
    // 3.14 radians per second is about 180 degrees per second, which gives roughly 72 degrees in
    // 0.4 s. The upward speed keeps the car off the ground meanwhile.
    Body(car).SetAngularVelocity({0, 0, 3.14f});
    RunSeconds(0.4f);
    ASSERT_TRUE(check.startedChecking);
    // About 70 degrees of roll so far, each counted once with the multiplier 1.
    EXPECT_GT(check.stuntScore, 40);
    EXPECT_LT(check.stuntScore, 120);
    EXPECT_EQ(check.stuntMultiplier, 1);
}

} // namespace
} // namespace holdvane
