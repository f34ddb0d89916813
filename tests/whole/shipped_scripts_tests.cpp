#include "app/launch.h"
#include "app/launched_game_test.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "hud/windows/popup_hud.h"
#include "level/scripting/custom_object.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_car.h"
#include "ui/service/ui_service.h"
#include "vehicle/damage/car_voxel_collision.h"

#include <string>

namespace holdvane {
namespace {

/// The scripted objects of the shipped free-drive yard, as the player meets them.
class ShippedScriptsTest : public LaunchedMatchTest {
protected:
    void SetUp() override {
        LaunchedMatchTest::SetUp();
        // The presets come from the shipped configuration, read afresh.
        CustomObject::SetPresetConfig(nullptr);
    }
    static void Place(MultiplayerCarControllerVoxel& car, const engine::Vector3& at) {
        engine::Transform& transform = car.GetTransform();
        transform.SetPosition(at);
        if (const auto body = car.GetComponent<engine::Rigidbody>()) {
            body->SetVelocity(engine::Vector3(0));
            body->SetAngularVelocity(engine::Vector3(0));
        }
        if (const auto network = car.GetComponent<NetworkCar>())
            network->MoveCar(transform.Position(), transform.Rotation());
    }
    static std::string Header() {
        auto* message = Velmoran::UI::UIService::Current()->GetWindow<CustomHUDMessage>();
        return message ? message->CurrentHeader() : std::string();
    }
};

TEST_F(ShippedScriptsTest,
       TheDirectorGreetsFromThePresetsAndArmsTheShieldPadWhoseGiftsLastTillFiveSecondsAfterLeaving) {
    ASSERT_NO_FATAL_FAILURE(StartFreeDriveLevel());
    for (const char* id : {"TimeGate", "Teleporter", "BotGate", "FinishLine", "ShieldPad", "Director", "Scatter"}) {
        const auto object = CustomObject::FindCustomSpawn(id);
        ASSERT_TRUE(object) << id;
        EXPECT_EQ(object->Object().Name(), id);
    }
    const auto pad = CustomObject::FindCustomSpawn("ShieldPad");
    const int index = pad->FindTriggerByKey("Shield");
    ASSERT_GE(index, 0);
    const std::shared_ptr<CustomTrigger> shield = pad->customTriggers[static_cast<std::size_t>(index)];
    ASSERT_FALSE(shield->AutoInit) << "the pad's trigger does not arm itself";

    // The match starts with the start lights: the director greets with the preset that it names (no action of the
    // level's own) and arms the pad.
    ASSERT_TRUE(RunUntil([] { return Header() == "Free drive"; }, 5)) << Header();
    EXPECT_TRUE(shield->Initialized);
    GameManager::Instance()->SetState(GameState::Playing);

    const auto car = MultiplayerInitVoxel::GetLocalCar();
    ASSERT_TRUE(car);
    const auto collision = car->GetComponent<CarVoxelCollision>();
    ASSERT_TRUE(collision);
    const std::int32_t held = collision->invulnerability.Value();
    const auto stunts = [&] { return CollectionsManager::Instance()->GetCarCollectionCount(car->myID, "Stunts"); };
    const engine::Vector3 start = car->GetTransform().Position();

    Place(*car, {64, 5, 120});
    ASSERT_TRUE(RunUntil([&] { return collision->invulnerability.Value() == held + 1; }, 2)) << "the shield";
    EXPECT_EQ(stunts(), 5);
    // Five stunt points are the goal that the director's collection trigger watches.
    EXPECT_TRUE(RunUntil([] { return Header() == "Stunts"; }, 8)) << Header();

    Place(*car, start);
    RunSeconds(3);
    EXPECT_EQ(collision->invulnerability.Value(), held + 1) << "the pad clears five seconds after the car leaves";
    EXPECT_EQ(stunts(), 5);
    EXPECT_TRUE(RunUntil([&] { return collision->invulnerability.Value() == held; }, 4));
    EXPECT_EQ(stunts(), 0) << "the points go back with the clear";
    log.Take(engine::LogLevel::Error);
}

TEST_F(ShippedScriptsTest, TheFinishPadOnlySaysSoInAFreeDriveAndTheMatchsEndDisarmsTheShieldPad) {
    ASSERT_NO_FATAL_FAILURE(StartFreeDriveLevel());
    const auto pad = CustomObject::FindCustomSpawn("ShieldPad");
    ASSERT_TRUE(pad);
    const std::shared_ptr<CustomTrigger> shield =
        pad->customTriggers[static_cast<std::size_t>(pad->FindTriggerByKey("Shield"))];
    ASSERT_TRUE(RunUntil([&] { return shield->Initialized; }, 5)) << "armed as the match starts";
    GameManager::Instance()->SetState(GameState::Playing);
    RunSeconds(1);
    const auto car = MultiplayerInitVoxel::GetLocalCar();
    ASSERT_TRUE(car);

    // The pad's end-game action asks the referee to end the match, which a free drive never does.
    Place(*car, {36, 5, 76});
    EXPECT_TRUE(RunUntil([] { return Header() == "Finish"; }, 8)) << Header();
    ASSERT_TRUE(GameplayMonitor::Exists());
    RunSeconds(1);
    EXPECT_EQ(GameManager::Instance()->State(), GameState::Playing);

    // The director's start trigger clears its actions when the match finishes, the arming among them.
    GameManager::Instance()->FinishMultiplayerGame();
    EXPECT_TRUE(RunUntil([&] { return !shield->Initialized; }, 2));
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
