#include "engine/scene/scene_object.h"
#include "engine/session/session_fixture.h"
#include "game_types.h"
#include "hud/panels/target_pointer.h"
#include "hud/placement.h"
#include "hud/start_lights.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_mode_type.h"
#include "match/game_rules_manager.h"
#include "match/rules/gameplay_monitor.h"
#include "match/waypoints/waypoint.h"
#include "match/waypoints/waypoint_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_player.h"
#include "multiplayer/player_entity.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/reset/reset_platform_manager.h"

namespace holdvane {
namespace {

using engine::Vector3;

/// A race of two laps round four gates on the corners of a 100-unit square, run in the session's single mode: the
/// player (entity 0) and two bots, each with its networked player.
class RacePlacementTest : public engine::SessionTest {
protected:
    RacePlacementTest() { RegisterGameTypes(); }

    void SetUp() override {
        SessionTest::SetUp();
        GameRules::SetGameModeType(GameModeType::Race);
        auto& host = engine::SceneObject::Create("Match");
        match = host.AddComponent<GameManager>();
        host.AddComponent<CollectionsManager>();
        host.AddComponent<ResetPlatformManager>();
        host.AddComponent<GameplayMonitor>();
        damage = host.AddComponent<CarDamageManager>();
        ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));

        engine::SceneObject::Create("Waypoints").AddComponent<WaypointManager>();
        engine::SceneObject::Create("Group").AddComponent<WaypointGroup>();
        for (int index = 0; index < 4; ++index) {
            auto& gate = engine::SceneObject::Create("Gate" + std::to_string(index));
            gate.GetTransform().SetPosition(gates[index]);
            gate.AddComponent<Waypoint>([&](Waypoint& made) { made.index = index; });
        }

        WriteContent("Net/Player.template", R"({"components": {"SessionObject": {}, "NetworkPlayer": {}}})");
        engine::Session& session = MakePeer();
        ASSERT_TRUE(StartAll({&session}, Options(engine::SessionMode::Single, 0)));
        for (int entity = 0; entity < 3; ++entity) {
            auto& car = engine::SceneObject::Create("Car " + std::to_string(entity))
                            .AddComponent<MultiplayerCarControllerVoxel>();
            car.myID = 10 + entity;
            car.entityID = entity;
            car.AI = entity != 0;
            car.IsLocalPlayersCar = entity == 0;
            damage->RegisterMultiplayerCar(car.myID, 100, 1);
            cars.push_back(&car);
            players.push_back(session.Spawn("Net/Player", {}, engine::Quaternion(1, 0, 0, 0))
                                  ->Object()
                                  .GetComponent<NetworkPlayer>());
            players.back()->totalLaps = 2;
        }
        RunFrames(2);
        ASSERT_EQ(MultiplayerInitVoxel::PlayerEntities.size(), 3u);
        for (int entity = 0; entity < 3; ++entity)
            MultiplayerInitVoxel::GetEntity(entity)->networkPlayer = players[static_cast<std::size_t>(entity)];
        placement = engine::SceneObject::Create("Placement").AddComponent<Placement>();
        RunFrames(1);
        match->SetState(GameState::Playing);
        StartLights::onGreenLights = true;
    }
    void TearDown() override {
        StartLights::onGreenLights = false;
        NetworkPlayer::Local = {};
        EngineTest::TearDown();
    }

    /// Puts a racer `share` of the way along the leg to gate `next` of lap `lap`.
    void Drive(int entity, int lap, int next, float share) {
        NetworkPlayer& player = *players[static_cast<std::size_t>(entity)];
        player.currentLap = lap;
        player.currentWaypoint = next;
        const Vector3 from = gates[(next + 3) % 4], to = gates[next];
        cars[static_cast<std::size_t>(entity)]->GetTransform().SetPosition(from + (to - from) * share);
    }
    float Progress(int entity) { return MultiplayerInitVoxel::GetEntity(entity)->gameProgress(); }
    int Place(int entity) { return MultiplayerInitVoxel::GetEntity(entity)->RoomPlacement(); }

    const Vector3 gates[4] = {Vector3(0, 0, 0), Vector3(100, 0, 0), Vector3(100, 0, 100), Vector3(0, 0, 100)};
    engine::Ref<GameManager> match;
    engine::Ref<CarDamageManager> damage;
    engine::Ref<Placement> placement;
    std::vector<engine::Ref<MultiplayerCarControllerVoxel>> cars;
    std::vector<engine::Ref<NetworkPlayer>> players;
};

TEST_F(RacePlacementTest, ProgressIsTheShareOfTheRaceCoveredAndRanksTheRacers) {
    Drive(0, 0, 1, 0.5f); // one gate passed and half the next leg: 1.5 of 8 legs
    Drive(1, 1, 0, 0);    // the whole first lap, still at its last gate
    Drive(2, 0, 2, 0.25f);
    RunSeconds(1);

    EXPECT_NEAR(Progress(0), 1.5f / 8, 1e-4f);
    EXPECT_NEAR(Progress(1), 0.5f, 1e-4f);
    EXPECT_NEAR(Progress(2), 2.25f / 8, 1e-4f);
    EXPECT_EQ(players[0]->totalWaypoints, 4);
    EXPECT_EQ((std::vector<int>{Place(0), Place(1), Place(2)}), (std::vector<int>{3, 1, 2}));
    const auto& order = placement->sortedEntities;
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order.back()->EntityID, 1);

    // Driving backwards past the gate behind never takes a racer below the gates it has passed.
    cars[0]->GetTransform().SetPosition(Vector3(-300, 0, 0));
    RunSeconds(0.5f);
    EXPECT_NEAR(Progress(0), 1.f / 8, 1e-4f);
}

TEST_F(RacePlacementTest, AFinishedRacerCountsAsDoneAndStaysAhead) {
    // The bot crossed the line: its counters run past the route, and the car is back at the start.
    NetworkPlayer& finisher = *players[1];
    finisher.currentLap = 2;
    finisher.currentWaypoint = 4;
    finisher.raceFinished = true;
    Drive(2, 1, 3, 0.99f); // a whisker from the line
    Drive(0, 0, 1, 0);
    RunSeconds(1);
    EXPECT_FLOAT_EQ(Progress(1), 1);
    EXPECT_GT(Progress(2), 0.99f);
    EXPECT_EQ(Place(1), 1);
    EXPECT_EQ(Place(2), 2);

    // Once the player is over the line too, the feed stops with the player counted as done.
    players[0]->raceFinished = true;
    RunSeconds(1);
    EXPECT_FLOAT_EQ(Progress(0), 1);
    EXPECT_TRUE(placement->raceFinished);
}

/// The local car's arrow points at its next gate, and the finish gate on the last leg.
TEST_F(RacePlacementTest, TheWaypointArrowFollowsTheNextGate) {
    auto& holder = engine::SceneObject::Create("TargetPointer");
    const engine::Ref<TargetPointer> pointer = &holder.AddComponent<TargetPointer>();
    RunFrames(1);
    MultiplayerInitVoxel::MultiplayerGameReady.Raise();
    RunFrames(1);
    const auto target = [&]() -> Vector3 {
        const auto found = pointer->Pointers().find("CurrentWaypoint");
        if (found == pointer->Pointers().end() || !found->second->targetTransform)
            return Vector3(-1);
        return found->second->targetTransform->Position();
    };
    EXPECT_EQ(pointer->PointerCount(), 1);
    EXPECT_EQ(target(), gates[0]);
    for (const auto& [passed, gate] : std::vector<std::pair<int, int>>{{1, 1}, {3, 3}, {4, 3}}) {
        players[0]->currentWaypoint = passed;
        cars[0]->OnWaypointVisited();
        EXPECT_EQ(target(), gates[gate]) << passed;
    }
    EXPECT_EQ(pointer->PointerCount(), 1);
}

} // namespace
} // namespace holdvane
