#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "hud/panels/score_panels.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "progression/items/player_gameplay_properties.h"
#include "support/engine_test.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/drift/drift_points_manager.h"
#include "vehicle/vehicle.h"
#include "vehicle/wheels/wheel.h"

namespace holdvane {
namespace {

constexpr int CarID = 7;

/// A played match with a ledger and car health, and one car whose collision component has given it its scorer.
class DriftPointsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        engine::SceneObject& match = engine::SceneObject::Create("Match");
        GameManager& game = match.AddComponent<GameManager>();
        damage = &match.AddComponent<CarDamageManager>();
        ledger = &match.AddComponent<CollectionsManager>();
        engine::SceneObject& object = engine::SceneObject::Create("Car");
        object.AddComponent<engine::Rigidbody>();
        object.AddComponent<Car>();
        controller = &object.AddComponent<MultiplayerCarControllerVoxel>();
        controller->IsLocalPlayersCar = true;
        collision = &object.AddComponent<CarVoxelCollision>();
        wheel = &engine::SceneObject::Create("Wheel", &object.GetTransform()).AddComponent<Wheel>();
        wheel->isPowered = true;
        engine::SceneObject::Create("Unpowered", &object.GetTransform()).AddComponent<Wheel>();
        collision->InitCar(CarID);
        scorer = object.GetComponent<DriftPointsManager>().Get();
        state = damage->RegisterMultiplayerCar(CarID, 20000, 1);
        RunFrames(1);
        game.SetState(GameState::Playing);
    }

    int Count(std::string_view key) { return ledger->GetCarCollectionCount(CarID, key); }
    void LoseVoxels(int count) {
        for (int i = 0; i < count; ++i)
            state->NewDamageEntry(0, i);
    }

    CarDamageManager* damage = nullptr;
    CollectionsManager* ledger = nullptr;
    MultiplayerCarControllerVoxel* controller = nullptr;
    CarVoxelCollision* collision = nullptr;
    Wheel* wheel = nullptr;
    DriftPointsManager* scorer = nullptr;
    CarDamageState* state = nullptr;
};

TEST_F(DriftPointsTest, TheCarsCollisionComponentBindsAScorerToItsPoweredWheels) {
    ASSERT_TRUE(scorer);
    EXPECT_EQ(scorer->viewID, CarID);
    EXPECT_TRUE(scorer->isLocalPlayer);
    ASSERT_EQ(scorer->poweredWheels.size(), 1u);
    EXPECT_EQ(scorer->poweredWheels[0].Get(), wheel);
    collision->SetActive(false);
    EXPECT_FALSE(scorer->Enabled());
    collision->SetActive(true);
    EXPECT_TRUE(scorer->Enabled());
}

TEST_F(DriftPointsTest, OnlyDriftsAbove249PointsAreRoundedUpAndRecorded) {
    struct Case {
        int points;
        int recorded;
    };
    for (const Case c : {Case{249, 0}, Case{251, 275}, Case{600, 600}}) {
        ledger->ResetCollections();
        scorer->StartDrift();
        scorer->currentPoints = c.points;
        scorer->driftStartTime -= 3.9f;
        scorer->EndDrift();
        EXPECT_FALSE(scorer->IsDrifting());
        EXPECT_EQ(Count("DriftScoreTotal"), c.recorded) << c.points;
        EXPECT_EQ(Count("DriftScoreHighest"), c.recorded) << c.points;
        EXPECT_EQ(Count("DriftTimeLongest"), c.recorded ? 3 : 0) << "whole seconds of a 3.9 s drift";
        EXPECT_EQ(Count("DriftTimeTotal"), c.recorded ? 3 : 0);
        EXPECT_EQ(Count("DriftsPerformed"), c.recorded ? 1 : 0);
        EXPECT_EQ(scorer->currentPointsMultiplier, 1);
    }
    EXPECT_EQ(scorer->GetTotalPoints(), 875);
    scorer->DecPoints(1000);
    EXPECT_EQ(scorer->GetTotalPoints(), 0);
}

TEST_F(DriftPointsTest, ACollisionOrAResetCancelsADriftWithoutScore) {
    engine::SceneObject::Create("HUD").AddComponent<HUDDriftPanel>();
    scorer->StartDrift();
    scorer->currentPoints = 600;
    HUDDriftPanel::Instance()->SetDriftValues(600, 2);
    ASSERT_TRUE(HUDDriftPanel::Instance()->IsActive());
    collision->VehicleCollision.Raise(nullptr);
    EXPECT_FALSE(scorer->IsDrifting());
    EXPECT_TRUE(HUDDriftPanel::Instance()->IsEnding()) << "the fail animation plays";
    scorer->EndDrift();

    scorer->StartDrift();
    scorer->currentPoints = 600;
    controller->CarReset.Raise(*controller);
    EXPECT_FALSE(scorer->IsDrifting());
    EXPECT_EQ(Count("DriftScoreTotal"), 0);
    EXPECT_EQ(Count("DriftsPerformed"), 0);
    EXPECT_EQ(damage->GetDamageTaken(CarID), 0);
}

TEST_F(DriftPointsTest, ADriftHealsNoMoreThanTheDamageAndSpendsThePool) {
    EXPECT_EQ(scorer->HealFromDrift(3750), 0) << "nothing lost, nothing healed";
    EXPECT_FLOAT_EQ(scorer->currentHealingAmount, 1);

    LoseVoxels(100);
    EXPECT_EQ(scorer->HealFromDrift(3750), 100) << "the 100 lost, not 500";
    EXPECT_FLOAT_EQ(scorer->currentHealingAmount, 0.9f) << "a fifth of the half-pool heal was needed";

    scorer->currentHealingAmount = 1;
    LoseVoxels(600);
    EXPECT_EQ(scorer->HealFromDrift(3750), 500);
    EXPECT_FLOAT_EQ(scorer->currentHealingAmount, 0.5f);

    scorer->currentHealingAmount = 0;
    EXPECT_EQ(scorer->HealFromDrift(7500), 0) << "a drained pool heals nothing";
    // Each frame refills 0.02 of a fixed step's worth.
    RunFrames(100);
    const float refill = 100 * engine::Time::FixedDelta() * 0.02f;
    EXPECT_NEAR(scorer->currentHealingAmount, refill, 1e-4f);
    const int owed = static_cast<int>(scorer->currentHealingAmount * 1000);
    EXPECT_EQ(scorer->HealFromDrift(7500), owed);
}

TEST_F(DriftPointsTest, OnlyTheLocalPlayersCarFillsThePanel) {
    const HUDDriftPanel& panel = engine::SceneObject::Create("HUD").AddComponent<HUDDriftPanel>();
    scorer->isLocalPlayer = false;
    scorer->currentHealingAmount = 0.25f;
    RunFrames(3);
    EXPECT_GT(scorer->currentHealingAmount, 0.25f);
    EXPECT_FLOAT_EQ(panel.HealingFill(), 1) << "a bot's pool leaves the local panel alone";
    scorer->isLocalPlayer = true;
    RunFrames(1);
    EXPECT_FLOAT_EQ(panel.HealingFill(), scorer->currentHealingAmount);
}

TEST_F(DriftPointsTest, ADriftStartsOnlyWhenFastSlidingAndSpinning) {
    engine::Rigidbody& body = *controller->GetComponent<engine::Rigidbody>();
    body.SetUseGravity(false);
    wheel->slipAngle = 30;
    wheel->slipRatio = 0.5f;
    body.SetVelocity({9, 0, 0});
    RunSeconds(0.1f);
    scorer->Track();
    EXPECT_FALSE(scorer->IsDrifting()) << "too slow, whatever the slip";
    body.SetVelocity({20, 0, 0});
    scorer->Track();
    EXPECT_TRUE(scorer->IsDrifting());
    EXPECT_FLOAT_EQ(scorer->currentSlip, 30);
    EXPECT_EQ(scorer->currentPoints, 0) << "the starting step scores nothing";
    scorer->Track();
    // 20 x 0.1 + 30 x 0.05 = 3.5, counted with the multiplier of 1 and rounded up.
    EXPECT_EQ(scorer->currentPoints, 4);
    EXPECT_EQ(scorer->currentPointsMultiplier, 2);
    body.SetVelocity({4, 0, 0});
    scorer->Track();
    EXPECT_FALSE(scorer->IsDrifting()) << "slowing below 5 ends it";
}

TEST_F(DriftPointsTest, AStepsPointsAreReckonedInSinglePrecision) {
    engine::Rigidbody& body = *controller->GetComponent<engine::Rigidbody>();
    body.SetUseGravity(false);
    wheel->slipAngle = 30;
    wheel->slipRatio = 0.5f;
    body.SetVelocity({20, 0, 0});
    RunSeconds(0.1f);
    scorer->Track();
    ASSERT_TRUE(scorer->IsDrifting());
    // A step worth 20 x 0.05 = 1 at the multiplier 3 and a score factor of 4/3: 4 in single precision, where the
    // exact product lies a hair above 4 and would round up to 5.
    scorer->velocityFactor = 0.05f;
    scorer->angleFactor = 0;
    scorer->scoreMultiplier = 4.f / 3;
    scorer->currentPointsMultiplier = 3;
    scorer->Track();
    EXPECT_EQ(scorer->currentPoints, 4);
}

} // namespace
} // namespace holdvane
