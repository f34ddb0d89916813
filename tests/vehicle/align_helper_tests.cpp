/*
 * Checks the aids that get a stuck or wrongly facing car going again, and the touch pedals that
 * set off turns, nitro and jumps. The first tests call AlignHelper directly or let time run; one
 * call of its step methods counts 0.02 s. The pedal tests go through InputDown and InputUp and
 * read the outcome from the car's components. To bind nitro and jump, they set the vehicle, show
 * the start lights and run a frame.
 */
#include "car_test.h"
#include "engine/canvas/image.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "hud/powerups/power_up_button.h"
#include "hud/start_lights.h"
#include "vehicle/abilities/ability_pedals.h"
#include "vehicle/abilities/base_car_abilities.h"
#include "vehicle/aids/align_helper.h"
#include "vehicle/aids/pedals.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/damage/car_voxel_collision.h"

namespace holdvane {
namespace {

using AlignHelperTest = CarTest;

TEST_F(AlignHelperTest, AirControlWaitsAndABumpRampsUpAfterTwoSecondsStuck) {
    engine::SceneObject& car = SpawnCar();
    AlignHelper& align = *car.GetComponent<AlignHelper>();
    align.airDuration = 0;
    align.HandleAirStuntRotation();
    EXPECT_NEAR(align.airDuration, 0.02f, 1e-6f);

    Drive(1, 0, 0);
    // Each call counts 0.02 s, so 94 calls make 1.88 s and the 7 after them 2.02 s, just past the
    // two seconds of being stuck. No frame runs in between, so only the calls move the count.
    for (int step = 0; step < 94; ++step)
        align.HelperBump(1);
    EXPECT_EQ(align.forwardBumpUsed, 0) << "stuck for 1.88 s";
    for (int step = 0; step < 7; ++step)
        align.HelperBump(1);
    EXPECT_GT(align.forwardBumpUsed, 0);
    EXPECT_LT(align.forwardBumpUsed, 0.01f);
    EXPECT_EQ(align.airDuration, -3) << "a bump holds air control back";
    const float forward = align.forwardBumpUsed;
    align.HelperBump(1);
    EXPECT_GT(align.forwardBumpUsed, forward);

    Drive(0, 1, 0);
    // One call is enough after the switch to the brake: the two seconds are not waited for again.
    // The push built up forwards must be dropped first, or the value would still be above zero.
    align.HelperBump(1);
    EXPECT_LT(align.forwardBumpUsed, 0);
    EXPECT_GT(align.forwardBumpUsed, -0.01f) << "the new direction starts from nothing";
}

TEST_F(AlignHelperTest, ABackTurnFacesTheCarAboutAndRefusesAnotherUntilItsHoldEnds) {
    engine::SceneObject& car = SpawnCar();
    AlignHelper& align = *car.GetComponent<AlignHelper>();
    const engine::Vector3 forward = car.GetTransform().Forward();
    ASSERT_TRUE(align.TriggerBackTurn());
    EXPECT_FALSE(align.TriggerBackTurn());
    RunSeconds(0.4f);
    EXPECT_FALSE(align.IsInBackTurn());
    EXPECT_LT(engine::Dot(car.GetTransform().Forward(), forward), -0.95f);
    // Counted from the first turn, the checks fall at 0.4, 1.9 and 2.5 s, so the hold ends between
    // the last two. The refused calls must not start it afresh, or the last request could fail
    // too.
    RunSeconds(1.5f);
    EXPECT_FALSE(align.TriggerBackTurn());
    RunSeconds(0.6f);
    EXPECT_TRUE(align.TriggerBackTurn());
}

/// With the shipped configuration, which names every car's own jump and nitro.
class PedalTest : public CarTest {
protected:
    void SetUp() override {
        CarTest::SetUp();
        Velmoran::Core::Config = Velmoran::Config::ConfigTools::LoadConfig(true);
    }
    void TearDown() override {
        // Config is a static pointer, so it is cleared here to keep this configuration out of the
        // next test.
        Velmoran::Core::Config = nullptr;
        CarTest::TearDown();
    }

    template <class T>
    T& MakePedal() {
        return engine::SceneObject::Create(std::string(engine::TypeOf<T>().name)).template AddComponent<T>();
    }
};

TEST_F(PedalTest, OnlyTwoCloseTapsTurnTheCarAndOnlyWhileTheMatchIsPlayed) {
    engine::SceneObject& car = SpawnCar();
    AlignHelper& align = *car.GetComponent<AlignHelper>();
    BackTurnPedal& pedal = MakePedal<BackTurnPedal>();
    RunFrames(1);
    pedal.InputDown();
    pedal.InputUp();
    RunSeconds(0.2f);
    pedal.InputDown();
    pedal.InputUp();
    EXPECT_FALSE(align.BackTurnRunning()) << "not while the match is not played";

    GameManager::Instance()->SetState(GameState::Playing);
    pedal.InputDown();
    pedal.InputUp();
    RunSeconds(0.5f);
    // This tap is too late to pair with the one before, but counts as the first of a new pair: the
    // next, 0.3 s later, turns the car. The limit lies between 0.3 and 0.5 s.
    pedal.InputDown();
    pedal.InputUp();
    EXPECT_FALSE(align.BackTurnRunning()) << "0.5 s apart";
    RunSeconds(0.3f);
    pedal.InputDown();
    pedal.InputUp();
    EXPECT_TRUE(align.BackTurnRunning());
}

TEST_F(PedalTest, TheNitroPedalWaitsThreeSecondsOnANewCarAndADeadCarDoesNotJump) {
    engine::SceneObject& car = SpawnCar({0, 0.25f, 0}, false);
    NitroPedal& nitroPedal = MakePedal<NitroPedal>();
    JumpPedal& jumpPedal = MakePedal<JumpPedal>();
    RunFrames(1);
    GameManager::Instance()->SetState(GameState::Playing);
    GameManager::Instance()->SetVehicle(car.GetComponent<Vehicle>());
    StartLights::Appear();
    RunFrames(1);
    BaseCarNitro& nitro = *car.GetComponent<BaseCarNitro>();
    ASSERT_TRUE(nitroPedal.Bound()) << "the pedal takes the car's nitro once it has one";

    nitroPedal.InputDown();
    EXPECT_FALSE(nitro.Active);
    nitroPedal.InputUp();
    RunSeconds(3.1f);
    nitroPedal.InputDown();
    EXPECT_TRUE(nitro.Active);
    nitroPedal.InputUp();
    EXPECT_FALSE(nitro.Active);

    ASSERT_TRUE(jumpPedal.Bound());
    // The damage state is found by viewID, so it is registered under this very car's id. The
    // charge is read before the press, since a refused jump must not cost any.
    auto& damage = engine::SceneObject::Create("Damage").AddComponent<CarDamageManager>();
    CarDamageState* state = damage.RegisterMultiplayerCar(car.GetComponent<CarVoxelCollision>()->viewID, 100, 1);
    ASSERT_TRUE(state);
    state->carCurrHealth = 0;
    const float fill = car.GetComponent<BaseCarJump>()->Fill();
    jumpPedal.InputDown();
    EXPECT_FALSE(car.GetComponent<BaseCarJump>()->Active);
    EXPECT_EQ(car.GetComponent<BaseCarJump>()->Fill(), fill);
}

TEST_F(PedalTest, ThePedalsChargeIsDrawnOnTheArcOfAPowerUpButton) {
    engine::SceneObject& car = SpawnCar();
    JumpPedal& pedal = MakePedal<JumpPedal>();
    pedal.fill = engine::SceneObject::Create("Fill").AddComponent<engine::Image>();
    RunFrames(1);
    GameManager::Instance()->SetVehicle(car.GetComponent<Vehicle>());
    StartLights::Appear();
    RunFrames(2);
    ASSERT_TRUE(pedal.Bound());
    const float charge = car.GetComponent<BaseCarJump>()->Fill();
    EXPECT_FLOAT_EQ(pedal.fill->FillAmount(), PowerUpButton::GetFill(charge))
        << "the ring leaves the button's cut empty";
}

} // namespace
} // namespace holdvane
