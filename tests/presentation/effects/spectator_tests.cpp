#include "engine/animation/virtual_camera.h"
#include "engine/canvas/canvas.h"
#include "engine/core/time.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "hud/start_lights.h"
#include "level/hazards/gravity_handler.h"
#include "level/hazards/gravity_trigger.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/gameplay_settings.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"
#include "presentation/cameras/spectator_camera.h"
#include "presentation/cameras/virtual_camera_activator.h"
#include "support/engine_test.h"
#include "vehicle/car_proximity_sensor.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/reset/reset_platform_manager.h"
#include "vehicle/vehicle.h"

namespace holdvane {
namespace {

using CameraType = VirtualCameraActivator::CameraType;

/// A loaded match with its referee, the shipped match camera and spectator rig, and three participants each with
/// one car; entity 0 is the player. Two canvas groups stand for the HUD.
class SpectatorTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        auto& host = engine::SceneObject::Create("Match");
        match = host.AddComponent<GameManager>();
        host.AddComponent<CollectionsManager>();
        host.AddComponent<ResetPlatformManager>();
        referee = host.AddComponent<GameplayMonitor>();
        ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
        for (int entity = 0; entity < 3; ++entity) {
            auto& car = engine::SceneObject::Create("Car").AddComponent<MultiplayerCarControllerVoxel>();
            car.myID = 10 + entity;
            car.entityID = entity;
            car.AI = entity != 0;
            car.GetTransform().SetPosition({20.f * static_cast<float>(entity), 1, 0});
            cars.emplace_back(&car);
        }
        RunFrames(1);
        ASSERT_EQ(MultiplayerInitVoxel::PlayerEntities.size(), 3u);
        GameplaySettings::GameplayType.SetValue(GameplayType::Multiplayer);
        engine::Instantiate(*engine::Resources::LoadTemplate("Match/MatchCamera"));
        auto& rig = engine::Instantiate(*engine::Resources::LoadTemplate("Match/Spectator"));
        spectator = rig.GetComponent<SpectatorCamera>();
        for (int i = 0; i < 2; ++i)
            spectator->hudCanvas.push_back(engine::SceneObject::Create("Hud").AddComponent<engine::CanvasGroup>());
        RunFrames(1);
        for (const auto& car : cars)
            car->SetIsAlive(true);
        for (const auto& entity : MultiplayerInitVoxel::PlayerEntities)
            entity->CurrentCar = entity->GetAllCars().front().second;
        match->TimeLimit = 120;
        match->SetState(GameState::Playing);
        // Everyone is in, as the session says once all the players have loaded.
        MultiplayerInitVoxel::MultiplayerGameReady.Raise();
    }
    void TearDown() override {
        StartLights::onGreenLights = false;
        GameplaySettings::GameplayType.SetValue(GameplayType::Singleplayer);
        EngineTest::TearDown();
    }
    CameraType Kind() const { return VirtualCameraActivator::Instance()->CurrentCamera(); }
    float HudAlpha() const { return spectator->hudCanvas.front()->Alpha(); }
    engine::Ref<engine::Transform> Filmed() const { return SpectatorCamera::GetCamera()->lookAt; }

    engine::Ref<GameManager> match;
    engine::Ref<GameplayMonitor> referee;
    engine::Ref<SpectatorCamera> spectator;
    std::vector<engine::Ref<MultiplayerCarControllerVoxel>> cars;
};

TEST_F(SpectatorTest, AnEliminatedPlayerIsFilmedAfterTheDelayWithNewTargetsUntilTheCarLivesAgain) {
    // Out, the player has no car; the match goes on between the others, as it does online among other players.
    referee->PlayerEliminated.RemoveAll(referee.Get());
    // Its last car wrecked, the player is out and the referee says so.
    MultiplayerInitVoxel::GetLocalEntity()->carSequence = nullptr;
    cars[0]->SetIsAlive(false);
    RunSeconds(2.7f);
    EXPECT_EQ(Kind(), CameraType::Cabin);
    EXPECT_FLOAT_EQ(HudAlpha(), 1);
    RunSeconds(0.2f);
    ASSERT_EQ(Kind(), CameraType::Spectator);
    EXPECT_FLOAT_EQ(HudAlpha(), 0);
    EXPECT_TRUE(SpectatorCamera::GetCamera()->IsLive());
    // Only the two bots are alive, so they take turns.
    const auto first = Filmed();
    ASSERT_TRUE(first);
    EXPECT_NE(first.Get(), &cars[0]->GetTransform());
    const float left = spectator->TimeLeft();
    EXPECT_TRUE(left > 3.8f && left <= 5) << left;
    RunSeconds(left - 0.2f);
    EXPECT_EQ(Filmed(), first);
    RunSeconds(0.4f);
    EXPECT_NE(Filmed(), first);
    EXPECT_NE(Filmed().Get(), &cars[0]->GetTransform());

    cars[0]->SetIsAlive(true);
    RunFrames(2);
    EXPECT_EQ(Kind(), CameraType::Cabin);
    EXPECT_FLOAT_EQ(HudAlpha(), 1);
    EXPECT_TRUE(VirtualCameraActivator::GetCamera()->IsLive());
    EXPECT_FALSE(spectator->HasView());
}

TEST_F(SpectatorTest, NoSpectatorWithThreeSecondsLeftOrForAnotherParticipant) {
    referee->PlayerEliminated.Raise(1);
    match->ElapsedTime = match->TimeLimit - 3;
    referee->PlayerEliminated.Raise(0);
    RunSeconds(3.2f);
    EXPECT_EQ(Kind(), CameraType::Cabin);
}

TEST_F(SpectatorTest, OutsideBattlesAPlayerPutOutIsFilmedAfterTheDelayAndAnExtraLifeBringsTheCarBack) {
    GameplaySettings::GameplayType.SetValue(GameplayType::Singleplayer);
    auto& sensor = engine::SceneObject::Create("Center", cars[0]->GetTransform()).AddComponent<CarProximitySensor>();
    sensor.relativePosition = RelativeCameraPosition::Center;
    auto& vehicle = cars[0]->Object().AddComponent<Vehicle>();
    cars[0]->IsLocalPlayersCar = true;
    RunFrames(1);
    match->SetVehicle(vehicle);
    match->NotifyLevelLoaded();
    StartLights::OnFirstLight.Raise();
    RunFrames(5);
    const auto activator = VirtualCameraActivator::Instance();
    const auto player = MultiplayerInitVoxel::GetLocalEntity();

    // Before green nothing reacts.
    player->SetFinished(true);
    RunSeconds(3.5f);
    EXPECT_EQ(Kind(), CameraType::Cabin);
    player->SetFinished(false);
    RunFrames(2);

    // Its last car wrecked, the player is out; the referee's own reaction is left out, so that the match goes on.
    StartLights::onGreenLights = true;
    referee->PlayerEliminated.RemoveAll(referee.Get());
    player->carSequence = nullptr;
    cars[0]->SetIsAlive(false);
    ASSERT_TRUE(player->isFinished());
    RunSeconds(3.2f);
    EXPECT_TRUE(activator->IsFinised());
    EXPECT_EQ(Kind(), CameraType::Cabin);
    RunSeconds(0.2f);
    EXPECT_EQ(Kind(), CameraType::Spectator);
    // An extra life puts the player back in the car view at once, before the car is back.
    player->SetFinished(false);
    RunFrames(2);
    EXPECT_EQ(Kind(), CameraType::Cabin);
    EXPECT_FALSE(activator->IsFinised());

    // Put out with the match nearly over, the player keeps the car view.
    match->ElapsedTime = match->TimeLimit - 3.4f;
    player->SetFinished(true);
    RunSeconds(3.35f);
    EXPECT_EQ(Kind(), CameraType::Cabin);
}

TEST_F(SpectatorTest, InAGravityZoneASlowCarLevelsTheViewToItsOwnHeadingUntilGreenAndKeepsThatHeadingAfter) {
    GameplaySettings::GameplayType.SetValue(GameplayType::Singleplayer);
    auto& sensor = engine::SceneObject::Create("Center", cars[0]->GetTransform()).AddComponent<CarProximitySensor>();
    sensor.relativePosition = RelativeCameraPosition::Center;
    auto& vehicle = cars[0]->Object().AddComponent<Vehicle>();
    auto& collision = cars[0]->Object().AddComponent<CarVoxelCollision>();
    cars[0]->IsLocalPlayersCar = true;
    RunFrames(1);
    match->SetVehicle(vehicle);
    match->NotifyLevelLoaded();
    StartLights::OnFirstLight.Raise();
    RunFrames(5);
    auto& zone = engine::SceneObject::Create("Zone").AddComponent<GravityTrigger>();
    GravityHandler::HandleCarEnter(collision, zone, nullptr);
    const auto heading = [] { return VirtualCameraActivator::WorldRotation() * engine::Axis::forward; };

    // Standing still before green, the car turns to the right and the levelled frame turns with it.
    cars[0]->GetTransform().SetRotation(engine::FromEuler(0, 90, 0));
    RunFrames(300);
    EXPECT_GT(engine::Dot(heading(), engine::Axis::right), 0.95f);
    // Once the race is on, a slow car turning on the spot leaves the frame where it was.
    StartLights::onGreenLights = true;
    cars[0]->GetTransform().SetRotation(engine::FromEuler(0, 180, 0));
    RunFrames(300);
    EXPECT_GT(engine::Dot(heading(), engine::Axis::right), 0.95f);
    GravityHandler::HandleCarExit(collision, zone, nullptr);
    GravityHandler::UnregisterCar(collision);
}

TEST_F(SpectatorTest, TheParticipantCycleSkipsTheDeadAndGivesUpAfterTenTries) {
    cars[1]->SetIsAlive(false);
    EXPECT_EQ(spectator->NextParticipant().Get(), &cars[2]->GetTransform());
    EXPECT_EQ(spectator->NextParticipant().Get(), &cars[0]->GetTransform());
    cars[0]->SetIsAlive(false);
    cars[2]->SetIsAlive(false);
    EXPECT_FALSE(spectator->NextParticipant());
}

TEST_F(SpectatorTest, TheHighSideViewStaysBetweenTenAboveTheTargetAndFiveHundred) {
    auto& low = engine::SceneObject::Create("Low").GetTransform();
    auto& high = engine::SceneObject::Create("High").GetTransform();
    high.SetPosition({0, 480, 0});
    // Upside down, the view's own up points into the ground.
    low.SetRotation(engine::FromEuler(180, 0, 0));
    for (int i = 0; i < 40; ++i) {
        for (auto* target : {&low, &high}) {
            spectator->ChangeTargetWithFade(*target, {});
            const float y = spectator->sensor->Position().y;
            EXPECT_GE(y, target->Position().y + SpectatorCamera::topMinAbove - 1e-3f);
            EXPECT_LE(y, SpectatorCamera::topMaxHeight);
        }
    }
}

TEST_F(SpectatorTest, LevelAnchorsReplaceTheViewsAndAreClearedWhenTheMatchFinishes) {
    auto& anchor = engine::SceneObject::Create("Anchor").GetTransform();
    anchor.SetPosition({5, 30, 5});
    SpectatorCamera::Override({anchor});
    cars[0]->SetIsAlive(false);
    VirtualCameraActivator::SetCameraType(CameraType::Spectator);
    RunFrames(1);
    RunSeconds(3.1f); // the rig's first view lasts three seconds
    EXPECT_EQ(SpectatorCamera::GetCamera()->lookAt.Get(), &anchor);
    EXPECT_NEAR(engine::Distance(spectator->sensor->Position(), anchor.Position() - anchor.Forward()), 0, 1e-3f);
    EXPECT_GE(spectator->TimeLeft(), 5.9f);
    match->GameFinished.Raise();
    EXPECT_FALSE(SpectatorCamera::Overriden());
}

} // namespace
} // namespace holdvane
