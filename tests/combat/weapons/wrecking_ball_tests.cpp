/*
 * Hangs a wrecking ball on a car and checks how the chain is attached, who simulates it, what ends
 * it and whom it hurts. WreckingBallTest extends the weapons fixture: Hang gives the power-up, and
 * CheckHanging follows the chain from its first joint to the ball's body and its hit component.
 * The damage tests set that component's velocityCache by hand and call the hit code directly, so
 * the result does not depend on how the ball happens to swing.
 */
#include "combat/bots/ai_builder.h"
#include "combat/powerups/power_up_data.h"
#include "combat/powerups/power_up_sync.h"
#include "combat/powerups/wrecking_ball_controller.h"
#include "combat/powerups/wrecking_ball_power_up.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/transform.h"
#include "match/gameplay_settings.h"
#include "multiplayer/networking.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "voxel/storage/volume.h"
#include "weapons_fixture.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

class WreckingBallTest : public WeaponsTest {
protected:
    // The ball is expected to be applied as soon as Give returns, without the wait that guns and
    // mines need. The null checks inside the expectations turn a failed cast into a reported
    // failure instead of a crash at this point.
    std::shared_ptr<WreckingBallPowerUp> Hang(MultiplayerCarControllerVoxel& car) {
        auto ball = std::dynamic_pointer_cast<WreckingBallPowerUp>(Give(car, "WreckingBall"));
        EXPECT_TRUE(ball && ball->IsApplied());
        EXPECT_TRUE(ball && ball->BallController());
        return ball;
    }
    /// The first link holds on to the car's body, the ball is free to swing and has come to hang behind, and its
    /// hits count for the car.
    static void CheckHanging(MultiplayerCarControllerVoxel& car, WreckingBallController& controller) {
        const auto body = car.GetComponent<engine::Rigidbody>();
        ASSERT_TRUE(controller.joint1);
        EXPECT_EQ(controller.joint1->ConnectedBody().Get(), body.Get());
        ASSERT_TRUE(controller.myRigidbody);
        EXPECT_FALSE(controller.myRigidbody->IsKinematic());
        // The ball's position is converted into the car's own space, so that behind means negative
        // z whichever way the car has turned. The ball has to hang more than 3 behind the car's
        // origin and less than 2 to either side.
        const engine::Vector3 local =
            car.GetTransform().InverseTransformPoint(controller.myRigidbody->GetTransform().Position());
        EXPECT_LT(local.z, -3.f);
        EXPECT_LT(std::abs(local.x), 2.f);
        const auto hit = controller.GetComponentInChildren<WreckingBallVoxelCollision>();
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->viewID, car.myID);
    }
    // Asks the power-up registry instead of the power-up, so a test can tell whether the car still
    // counts as its holder.
    static bool Held(const MultiplayerCarControllerVoxel& car) {
        return static_cast<bool>(PowerUpSync::IsPowerUpActive(car.myID, "WreckingBall", true));
    }
};

TEST_F(WreckingBallTest, TheBallHangsOnTheRearAndSwingsBehindTheCar) {
    const auto cars = SpawnCars({{0, 1, 0}, {0, 1, 40}});
    const auto ball = Hang(*cars[0]);
    const auto controller = ball->BallController();
    RunSeconds(2);
    ASSERT_TRUE(controller);
    EXPECT_TRUE(controller->isControlledLocally);
    CheckHanging(*cars[0], *controller);
}

TEST_F(WreckingBallTest, ABallTakenStraightFromThePoolIsBoundToTheAttachmentAndPutAway) {
    const auto ball =
        std::dynamic_pointer_cast<WreckingBallPowerUp>(PowerUpDataHandler::GetPowerUpInstance("WreckingBall", 0));
    ASSERT_TRUE(ball);
    // The ball is fetched directly, without a broadcast to a car. That is why it is expected to be
    // bound to its attachment but inactive and not controlled locally.
    ball->GetBall();
    const auto controller = ball->BallController();
    ASSERT_TRUE(controller);
    ASSERT_TRUE(controller->attachmentData);
    EXPECT_EQ(controller->attachment, controller->attachmentData->attachments.front());
    EXPECT_FALSE(controller->Object().ActiveSelf());
    EXPECT_FALSE(controller->isControlledLocally) << "nothing hangs it on a car";
}

TEST_F(WreckingBallTest, OnlineABallOfThisDevicesOwnPoolIsSimulatedByItsDriver) {
    const auto cars = SpawnCars({{0, 1, 0}, {0, 1, 40}});
    // The match goes online once its cars are in.
    GameplaySettings::GameplayType.SetValue(GameplayType::Multiplayer);
    // The mode is static, so the old value is kept to be put back.
    const engine::SessionMode modeBefore = Networking::GameMode();
    Networking::SetGameMode(engine::SessionMode::Shared);
    const auto ball = Hang(*cars[0]);
    const auto controller = ball->BallController();
    RunSeconds(2);
    // Both settings are restored before the first assertion that can end the test early; otherwise
    // a failure would leave the following tests in online mode.
    Networking::SetGameMode(modeBefore);
    GameplaySettings::GameplayType.SetValue(GameplayType::Singleplayer);
    ASSERT_TRUE(controller);
    EXPECT_TRUE(controller->isControlledLocally) << "the ball would hang in the air where its pool keeps it";
    CheckHanging(*cars[0], *controller);
}

TEST_F(WreckingBallTest, LosingTheRearVoxelOrAResetEndsItAndTheChainFallsApart) {
    const auto cars = SpawnCars({{0, 1, 0}, {0, 1, 40}});
    // The same car gets a new ball in the second round, so the first one has to be gone completely
    // for that round to work.
    for (const bool reset : {false, true}) {
        const auto ball = Hang(*cars[0]);
        RunFrames(5);
        const auto controller = ball->BallController();
        ASSERT_TRUE(controller);
        // The two rounds end the ball in different ways: first by switching off the state of the
        // voxel attachment that holds it, then by raising the car's reset event.
        if (reset)
            cars[0]->CarReset.Raise(*cars[0]);
        else
            controller->attachmentData->ChangeState(false);
        EXPECT_FALSE(ball->IsApplied());
        EXPECT_FALSE(Held(*cars[0]));
        EXPECT_FALSE(controller->Object().ActiveSelf());
        // The power-up ends at once, but the chain needs a few frames to come apart. The
        // controller can still be read then because its object is only inactive.
        RunFrames(3);
        // Softened joints give way at once.
        EXPECT_FALSE(controller->joint3);
    }
}

TEST_F(WreckingBallTest, TheBallDamagesOtherCarsButNotItsOwn) {
    const auto cars = SpawnCars({{0, 1, 0}, {0, 1, 40}});
    const auto ball = Hang(*cars[0]);
    RunFrames(5);
    const auto hit = ball->BallController()->GetComponentInChildren<WreckingBallVoxelCollision>();
    ASSERT_TRUE(hit);
    // A speed of 30 is set by hand, as after five frames the ball may hardly be moving.
    hit->velocityCache = {0, 0, 30};
    auto& own = *cars[0]->GetComponent<CarVoxelCollision>()->carBody;
    auto& other = *cars[1]->GetComponent<CarVoxelCollision>()->carBody;
    // Both calls pass the same cell and differ in whose body is hit, so the different results come
    // down to ownership.
    EXPECT_EQ(hit->HandleHit(own, {4, 2, 0}, own.GetTransform().Position()), WreckingBallVoxelCollision::HitKind::None);
    EXPECT_EQ(hit->HandleHit(other, {4, 2, 0}, other.GetTransform().Position()),
              WreckingBallVoxelCollision::HitKind::Car);
    // The damage does not show in the health at once, so it gets a second to work through.
    RunSeconds(1);
    EXPECT_LT(Health(*cars[1]), 1.f);
    EXPECT_FLOAT_EQ(Health(*cars[0]), 1.f);
}

TEST_F(WreckingBallTest, TheBallHitsACarHarderComingStraightAtItThanSwingingAway) {
    const auto cars = SpawnCars({{0, 1, 0}, {0, 1, 40}});
    const auto ball = Hang(*cars[0]);
    RunFrames(5);
    const auto hit = ball->BallController()->GetComponentInChildren<WreckingBallVoxelCollision>();
    ASSERT_TRUE(hit);
    auto& victim = *cars[1]->GetComponent<CarVoxelCollision>();
    // The direction from the ball to the victim is brought to length 1. Multiplied by 30 and by
    // -30 it gives two velocities of equal speed, so only the direction can account for a
    // difference in damage.
    const engine::Vector3 towards = engine::Normalized(victim.GetPosition() - hit->GetPosition());
    hit->velocityCache = towards * 30.f;
    // No frame runs between the two measurements, so the cars and the ball are in the same places
    // for both.
    const int headOn = victim.RelativeDamageSize(*hit);
    hit->velocityCache = towards * -30.f;
    const int away = victim.RelativeDamageSize(*hit);
    EXPECT_GT(headOn, away);
    // The comparison above would also hold for 0 against a negative size, so the head-on hit has
    // to do some damage in its own right.
    EXPECT_GT(headOn, 0);
    EXPECT_EQ(hit->CallerID(), cars[0]->myID) << "the damage is the swinging car's";
}

} // namespace
} // namespace holdvane
