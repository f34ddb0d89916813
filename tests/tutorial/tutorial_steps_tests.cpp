/*
 * Plays single tutorial steps inside a running match and checks what they do to cars, bots,
 * messages and HUD. The first fixture builds its match by hand from managers and two cars, while
 * the second launches the game for the steps that need a HUD layout. A step starts working once
 * its component is added and frames run, and it reports its end through Done or leaves when its
 * object goes. Bot throttle, the current message and the HUD layout are static, so the fixtures
 * put back the ones their tests change.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "combat/bots/remote_car_ai.h"
#include "engine/math/quaternion.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "hud/frame/hud_controller.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "progression/items/player_gameplay_properties.h"
#include "support/engine_test.h"
#include "tutorial/tutorial_v2.h"
#include "tutorial/tutorial_v2_steps.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/reset/reset_platform_manager.h"
#include "voxel/objects/general/general.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_data.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

/// A match in play with the player's car (id 0) and a remote bot's (id 1); the player's body is a voxel cube that
/// the damage manager counts.
class TutorialStepTest : public engine::EngineTest {
protected:
    // The order matters: the palette is set while the collector is being added, before Recollect
    // runs, and the cars come last, after the level has loaded and the match is in play. The
    // closing frame lets the new components start before a test adds its step.
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
            collector.colorsConfig = ColorPalette::Default();
        });
        VoxelCollector::Recollect();
        damage = engine::SceneObject::Create("CarDamageManager").AddComponent<CarDamageManager>();
        CarDamageManager::Init(0.4f);
        auto& host = engine::SceneObject::Create("Match");
        match = host.AddComponent<GameManager>();
        host.AddComponent<CollectionsManager>();
        host.AddComponent<ResetPlatformManager>();
        ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
        match->SetState(GameState::Playing);
        player = &Car(0, 0, false);
        bot = &Car(1, 1, true);
        bot->Object().AddComponent<RemoteCarAI>();
        RunFrames(1);
    }
    void TearDown() override {
        // The healing step writes this static, so it is cleared here even if a test stops halfway.
        RemoteCarAI::Throttle = 0;
        EngineTest::TearDown();
    }

    // Cars stand 100 units apart along x, id 0 at x 0 and id 1 at x 100, and without gravity they
    // stay at height 50 with no ground needed.
    MultiplayerCarControllerVoxel& Car(int id, int entity, bool isBot) {
        auto& object = engine::SceneObject::Create("Car " + std::to_string(id));
        object.GetTransform().SetPosition({100.f * static_cast<float>(id), 50, 0});
        object.AddComponent<engine::Rigidbody>().SetUseGravity(false);
        object.AddComponent<engine::BoxCollider>().SetSize({2, 1, 4});
        auto& car = object.AddComponent<MultiplayerCarControllerVoxel>();
        car.myID = id;
        car.entityID = entity;
        car.AI = isBot;
        car.vehicleType = "vehicle01";
        return car;
    }

    /// Gives the player a 16-voxel cube for a body and knocks most of it out, below a third of its health.
    CarDamageState& BatteredBody() {
        // The cube holds 16 x 16 x 16 = 4096 voxels, all set to 1 below. The damage manager is
        // given the same 4096 as the car's total, so its health starts from a whole body.
        VolumeConfig settings;
        settings.xSize = settings.ySize = settings.zSize = 16;
        Volume& volume = Volume::Setup(settings, {}, {}, false, false);
        for (const engine::Ref<Chunk>& chunk : volume.Chunks())
            chunk->Initiate();
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 16; ++y)
                for (int z = 0; z < 16; ++z)
                    volume.SetValueClean(x, y, z, 1);
        // The volume's view id and the id used for registering are both 0, the player's myID; they
        // have to agree for damage to the volume to count against this car.
        volume.Data()->viewID = 0;
        CarDamageState* state = damage->RegisterMultiplayerCar(0, 16 * 16 * 16, 1);
        damage->SetCarBody(0, volume.Data());
        General::CollapseSphere(3, volume, {8, 8, 8}, 8, true, false, VolumeDamageReport::Car, false);
        // The collapse goes through the collector's queue, so health is read after the queue has
        // drained and two more frames have passed.
        EXPECT_TRUE(RunUntil([] { return VoxelCollector::GetQueuedActionsCount() == 0; }, 5));
        RunFrames(2);
        EXPECT_LT(state->GetPercentageHealth(), 0.3f);
        return *state;
    }

    engine::Ref<CarDamageManager> damage;
    engine::Ref<GameManager> match;
    MultiplayerCarControllerVoxel* player = nullptr;
    MultiplayerCarControllerVoxel* bot = nullptr;
};

// The step is followed through its phases: bots ram at full throttle with a damage bonus of 30,
// the player's car is then reset with part of its health mended, and control returns. The plain
// damage values are read before the step exists, since afterwards the bot's already contains the
// bonus.
TEST_F(TutorialStepTest, TheHealingLessonLetsTheBotsRamThenHandsTheCarBackAtAThirdOfItsHealth) {
    CarDamageState& health = BatteredBody();
    const float plainDamage = bot->GetPlayerProperties().Damage.GetModifiedValue();
    const float playerDamage = player->GetPlayerProperties().Damage.GetModifiedValue();
    auto& step = engine::SceneObject::Create("Healing").AddComponent<TutorialV2StepHealing>();
    EXPECT_TRUE(TutorialV2StepHealing::IsActive());
    RunFrames(1);
    EXPECT_EQ(RemoteCarAI::Throttle, 1.f);
    EXPECT_FLOAT_EQ(bot->GetPlayerProperties().Damage.GetModifiedValue(), plainDamage + 30);
    EXPECT_FLOAT_EQ(player->GetPlayerProperties().Damage.GetModifiedValue(), playerDamage)
        << "only the bots hit harder";

    // The two waits bracket the end of the ramming: it still goes on after 3.3 seconds and must be
    // over within one more. Throttle and reset are tested in one condition, so both have to hold
    // in the same frame.
    RunSeconds(3.3f);
    EXPECT_EQ(RemoteCarAI::Throttle, 1.f);
    ASSERT_TRUE(RunUntil([&] { return RemoteCarAI::Throttle == 0 && player->IsResetting; }, 1));
    ASSERT_TRUE(RunUntil([&] { return step.Done(); }, 10));
    EXPECT_TRUE(player->playerControlEnabled);
    // The body began below 0.3, so reaching that mark proves some mending, and staying under 0.8
    // proves that this reset did not restore everything.
    EXPECT_GE(health.GetPercentageHealth(), 0.3f);
    EXPECT_LT(health.GetPercentageHealth(), 0.8f) << "mended only part of the way";

    // Once the lesson is over, its bonus goes and a reset mends the car whole again.
    step.Object().SetActive(false);
    EXPECT_FALSE(TutorialV2StepHealing::IsActive());
    EXPECT_FLOAT_EQ(bot->GetPlayerProperties().Damage.GetModifiedValue(), plainDamage);
    // With the step inactive the same car comes back at exactly 1, which ties the partial mending
    // above to the running lesson.
    player->ResetToSpawnPoint(true, false, true, {}, {}, true, false);
    ASSERT_TRUE(RunUntil([&] { return !player->ResetRunning() && !player->IsResetting; }, 10));
    EXPECT_EQ(health.GetPercentageHealth(), 1.f);
}

// The step adds up signed turning. Six turns of 30 and six of -30 sum to 0; eleven more of -30
// make -330, still short; two more make -390, past a whole turn. Were amounts added without their
// sign, the first twelve turns would already give 360.
TEST_F(TutorialStepTest, TheSpinStepEndsAfterAWholeTurnOneWayAndTurningBackUndoesIt) {
    auto& tutorialObject = engine::SceneObject::Create("Tutorial");
    tutorialObject.AddComponent<TutorialV2>();
    // Message and confirm flag are set while the component is being added, so they are in place
    // when the step starts.
    auto& step = engine::SceneObject::Create("Spin").AddComponent<TutorialV2StepSpin>([](TutorialV2StepSpin& spin) {
        spin.otherMessage = "Tutorial_Spin";
        spin.confirm = true;
    });
    RunFrames(1);
    EXPECT_EQ(TutorialV2::MessageMain(), "Tutorial_Spin");
    EXPECT_TRUE(TutorialV2::RunningAwaitsConfirm());
    const auto turnBy = [&](float degrees, int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            // The yaw is read back from the rotation every time, so turns build on each other. A
            // frame after each turn lets the step see 30 degrees at a time; in one big jump the
            // direction of the turn would be lost.
            const float yaw = engine::ToEuler(player->GetTransform().Rotation()).y + degrees;
            player->GetTransform().SetRotation(engine::FromEuler(0, yaw, 0));
            RunFrames(1);
        }
    };
    turnBy(30, 6);
    turnBy(-30, 6);
    EXPECT_FALSE(step.Done()) << "half a turn there and back is no spin";
    turnBy(-30, 11);
    EXPECT_FALSE(step.Done());
    turnBy(-30, 2);
    EXPECT_TRUE(step.Done());
    EXPECT_FALSE(TutorialV2::RunningAwaitsConfirm()) << "the finished step lets the player go";
}

/// The shipped game in a match with its HUD.
class TutorialHudTest : public LaunchedMatchTest {
protected:
    void TearDown() override {
        // The layout is chosen through static calls, so it is reset here while the launched game
        // still stands, before the base class takes it down.
        HUDController::ResetForRestart();
        LaunchedMatchTest::TearDown();
    }
};

TEST_F(TutorialHudTest, AStepTurnsTheHudToTheKeysAndItsMarkerFollowsTheElementOfTheLayout) {
    StartFreeDriveLevel();
    // Beginning with the button layout makes the keyboard layout seen below the step's own doing.
    HUDController::SetCurrentLayout("Buttons");
    auto& step = engine::SceneObject::Create("Start").AddComponent<TutorialV2StepStart>([](TutorialV2StepStart& s) {
        s.keyboardMessage = "Tutorial_Start_Keys";
        s.otherMessage = "Tutorial_Start_Touch";
    });
    RunFrames(1);
    EXPECT_TRUE(HUDController::CurrentLayoutIsKeyboard()) << "a desktop has keys";
    EXPECT_EQ(TutorialV2::MessageMain(), "Tutorial_Start_Keys");
    // Destroy takes effect with the frame that follows, which is when the step's message is
    // cleared.
    engine::Destroy(step.Object());
    RunFrames(1);
    EXPECT_EQ(TutorialV2::MessageMain(), "");

    // One marker's settings with the layout it meets, and whether it should be seen there.
    struct Case {
        const char* layout;
        const char* element;
        bool keyboardOnly;
        bool shown;
    };
    // Rows two and three differ in keyboardOnly alone, which hides the marker in the button
    // layout. Row four asks for an element that row one finds in the other layout, so the search
    // must stay within the current one. Row five has a layout that does not exist and expects a
    // hidden marker, not a failure.
    const Case cases[] = {{"Keyboard", "KeyboardHints", false, true},
                          {"Buttons", "NitroButton", false, true},
                          {"Buttons", "NitroButton", true, false},
                          {"Buttons", "KeyboardHints", false, false},
                          {"NoSuchLayout", "NitroButton", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.element);
        HUDController::SetCurrentLayout(c.layout);
        auto& object = engine::SceneObject::Create("Marker");
        // The arrow is made a child before the marker component is added, so the marker finds it
        // when it starts; it is child 0 in the check further down.
        engine::SceneObject::Create("Arrow").GetTransform().SetParent(object.GetTransform());
        auto& marker = object.AddComponent<TutorialHUDElement>([&](TutorialHUDElement& m) {
            m.elementName = c.element;
            m.keyboardOnly = c.keyboardOnly;
        });
        RunFrames(2);
        EXPECT_EQ(marker.Shown(), c.shown);
        // A hidden marker has no promised target or position, so those are checked for shown ones.
        if (c.shown) {
            ASSERT_TRUE(marker.Target());
            EXPECT_EQ(object.GetTransform().Position(), marker.Target()->GetTransform().Position());
            EXPECT_TRUE(object.GetTransform().Children()[0]->Object().ActiveSelf());
        }
        // Removed at once, so that this marker is gone before the next row changes the layout.
        engine::DestroyImmediately(object);
    }
}

} // namespace
} // namespace holdvane
