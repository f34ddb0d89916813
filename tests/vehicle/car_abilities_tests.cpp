/*
 * Runs jump and nitro power-ups on a simulated car and checks the motion and the charges they
 * cost. Each is given its data record, then Initialize, then the car through ApplyPowerUp, before
 * UsePowerUp spends from it. A jump is one throw per use, while nitro pushes and drains until
 * UsePowerUpStopped.
 */
#include "car_test.h"
#include "combat/powerups/power_up.h"
#include "vehicle/abilities/base_car_abilities.h"
#include "vehicle/control/touch_screen_car_controller.h"

#include <memory>

namespace holdvane {
namespace {

using CarAbilitiesTest = CarTest;

// The record is attached before Initialize, and the jump then holds all its charges: with 2 of
// them and a useAmount of 1, one use leaves a fill of 0.5 and a third is refused.
std::shared_ptr<JumpPowerUp> MakeJump(float strength, float charges) {
    auto record = std::make_shared<JumpPowerUpData>();
    record->id = "Jump";
    record->baseType = "Jumping";
    record->maxCharges = charges;
    record->useAmount = 1;
    record->jumpStrength = strength;
    auto jump = std::make_shared<JumpPowerUp>();
    jump->data = record;
    jump->Initialize();
    return jump;
}

TEST_F(CarAbilitiesTest, AJumpThrowsTheCarUpOnceAndSpendsACharge) {
    engine::SceneObject& car = SpawnCar();
    auto jump = MakeJump(400, 2);
    ASSERT_TRUE(jump->ApplyPowerUp(car, 0));
    EXPECT_TRUE(jump->UsePowerUp());
    EXPECT_FLOAT_EQ(jump->GetFill(), 0.5f);
    RunFrames(2);
    // One physics step of 400 m/s² against gravity.
    EXPECT_NEAR(Body(car).Velocity().y, 8 - 20 * 0.02f, 1.5f);
    EXPECT_LT(std::abs(Body(car).Velocity().x) + std::abs(Body(car).Velocity().z), 0.5f);
    EXPECT_TRUE(jump->UsePowerUp());
    EXPECT_FALSE(jump->UsePowerUp());
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

TEST_F(CarAbilitiesTest, AJumpingCarLandsOnItsWheelsAndComesToRest) {
    engine::SceneObject& car = SpawnCar();
    GameManager::Instance()->SetState(GameState::Playing);
    auto jump = MakeJump(400, 2);
    ASSERT_TRUE(jump->ApplyPowerUp(car, 0));
    jump->UsePowerUp();
    // Thrown up at about 7.6 m/s against a gravity of 20 m/s², the car is 7.6 x 0.5 - 10 x 0.25 =
    // 1.3 m above its start after half a second and down again after about 0.76 s.
    RunSeconds(0.5f);
    EXPECT_GT(car.GetTransform().Position().y, 1.2f);
    RunSeconds(3);
    EXPECT_LT(engine::Length(Body(car).Velocity()), 0.5f);
    EXPECT_GT(car.GetTransform().Up().y, 0.99f);
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

TEST_F(CarAbilitiesTest, AHeldNitroPushesTheCarBeyondFullThrottleAndDrainsUntilReleased) {
    engine::SceneObject& boosted = SpawnCar({0, 0.25f, 0});
    engine::SceneObject& plain = SpawnCar({12, 0.25f, 0}, false);
    GameManager::Instance()->SetState(GameState::Playing);
    // Both drivers hold the nitro pedal, which holds their throttle down; only one car has charges.
    for (engine::SceneObject* car : {&boosted, &plain}) {
        auto& controller = *car->GetComponent<TouchScreenCarController>();
        controller.nitro = car->GetComponent<BaseCarNitro>();
        controller.nitro->Active = true;
    }
    auto record = std::make_shared<DrivetrainPowerUpData>();
    record->maxCharges = 3;
    record->useAmount = 0.01f;
    record->nitroStrength = 1;
    auto nitro = std::make_shared<DrivetrainPowerUp>();
    nitro->data = record;
    nitro->Initialize();
    ASSERT_TRUE(nitro->ApplyPowerUp(boosted, 0));
    // The push grows with mass and fades with speed: a 1500 kg body gets 15 at a standstill and
    // 0.75 at 95 % of maxSpeed.
    EXPECT_NEAR(nitro->PushStrength(0), 10.f * (Body(boosted).Mass() / 1000), 1e-3f);
    EXPECT_NEAR(nitro->PushStrength(0.95f * nitro->maxSpeed), 0.05f * nitro->PushStrength(0), 1e-3f);

    nitro->UsePowerUp();
    RunSeconds(2);
    EXPECT_GT(ForwardSpeed(boosted), ForwardSpeed(plain) + 5);
    // At one use of 0.01 per 0.02 s step, two seconds take 100 x 0.01 = 1 of the 3 charges and
    // leave a fill of about 0.67.
    EXPECT_LT(nitro->GetFill(), 0.7f);
    nitro->UsePowerUpStopped();
    const float left = nitro->amount;
    RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(nitro->amount, left);
}

} // namespace
} // namespace holdvane
