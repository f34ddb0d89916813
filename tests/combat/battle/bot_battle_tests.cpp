#include "combat/bots/ai_builder.h"
#include "combat/bots/ai_manager_handler.h"
#include "combat/bots/ai_spawner.h"
#include "combat/bots/car_controller_ai.h"
#include "combat/bots/path_ai.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "hud/start_lights.h"
#include "level/multiplayer_spawn_point_voxel.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"
#include "presentation/visuals/physics_cast_processors.h"
#include "support/engine_test.h"
#include "vehicle/control/touch_screen_car_controller.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/processing/car_async_processor.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/scheduling/voxel_collector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace holdvane {
namespace {

using engine::Vector3;

/// Half the side of the walled yard, m.
constexpr float yard = 30;
constexpr int botCount = 8;
constexpr int carsPerBot = 4;
/// Seconds of play in one match.
constexpr float matchSeconds = 100;
/// A bot that moves less than this in `stuckWindow` counts as stuck, m and s. A bot that sees a car ahead backs off
/// and tries again, and one slowed for 5 s is put back on a spawn point, so a jam between two cars can hold a bot
/// in one place for a little over 10 s before it is freed; where the workers' timing on a loaded machine has the
/// jam's two cars rock to and fro within two metres, each back-off restarts the slow count, and one seed's jam held
/// a bot for 13.1 s. A bot stuck for good stands still for the rest of the 100 s match.
constexpr float stuckDistance = 2;
constexpr float stuckWindow = 15;

/// What the test saw of one bot, in whichever car it drives, during a match.
struct Watch {
    Vector3 start{0};
    float travelled = 0;
    Vector3 last{0};
    /// Where the car was at the start of the current stuck window, and when that was.
    Vector3 windowStart{0};
    float windowStartTime = 0;
    float longestStill = 0;
    int hitsDealt = 0;
};

/// A walled yard on a flat floor with a walkable navigation mesh, eight spawn points in a ring, and the match's
/// managers; eight bots fight in it with real cars, physics and damage, on simulated time without drawing.
class BotBattleTest : public engine::EngineTest, public ::testing::WithParamInterface<std::uint32_t> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        engine::Random::Shared().SetSeed(GetParam());
        BuildYard();
        engine::SceneObject& match = engine::SceneObject::Create("Match");
        match.AddComponent<GameManager>();
        match.AddComponent<SpherecastProcessor>();
        match.AddComponent<RaycastProcessor>();
        match.AddComponent<CarAsyncProcessor>();
        match.AddComponent<CarDamageManager>();
        match.AddComponent<CollectionsManager>();
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
            collector.colorsConfig = ColorPalette::Default();
        });
        GameRules::SetGameModeType(GameModeType::DeathMatch);
        AIManagerHandler::SetDifficulty(AIDifficulty::Medium);
    }

    void TearDown() override {
        VoxelCollector::KillRebuilder();
        EngineTest::TearDown();
    }

    void BuildYard() {
        engine::SceneObject& floor = engine::SceneObject::Create("Floor");
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) {
            box.SetSize({2 * yard + 400, 1, 2 * yard + 400});
        });
        const int wallLayer = engine::Layers::Index("Destructible");
        for (int side = 0; side < 4; ++side) {
            engine::SceneObject& wall = engine::SceneObject::Create("Wall");
            wall.SetLayer(wallLayer);
            const bool alongX = side % 2 == 0;
            const float sign = side < 2 ? 1.f : -1.f;
            wall.GetTransform().SetPosition(alongX ? Vector3(0, 3, sign * (yard + 4))
                                                   : Vector3(sign * (yard + 4), 3, 0));
            wall.AddComponent<engine::BoxCollider>([&](engine::BoxCollider& box) {
                box.SetSize(alongX ? Vector3(2 * yard + 12, 6, 10) : Vector3(10, 6, 2 * yard + 12));
            });
        }
        engine::NavMeshBuildSource ground;
        ground.shape = engine::NavMeshBuildSource::Shape::Box;
        ground.size = Vector3(2 * yard - 2, 1, 2 * yard - 2);
        ground.transform = glm::translate(engine::Matrix4(1), Vector3(0, -0.5f, 0));
        const auto data = std::make_shared<engine::NavMeshData>();
        ASSERT_TRUE(engine::NavMesh::Build(data, engine::NavMesh::GetSettings(0), {ground}));
        engine::NavMesh::AddData(data);
        // The ring is turned by the seed, so that each match starts differently.
        const float turn = static_cast<float>(GetParam()) * 0.7f;
        for (int i = 0; i < botCount; ++i) {
            const float a = turn + 2 * std::numbers::pi_v<float> * static_cast<float>(i) / botCount;
            const Vector3 at(20 * std::sin(a), 0.3f, 20 * std::cos(a));
            engine::SceneObject& point = engine::SceneObject::Create("SpawnPoint");
            point.GetTransform().SetPosition(at);
            point.GetTransform().LookAt(Vector3(0, 0.3f, 0));
            point.AddComponent<MultiplayerSpawnPointVoxel>([i](MultiplayerSpawnPointVoxel& made) { made.index = i; });
        }
    }

    /// Spawns the bots as the level's spawner would, each with a sequence of four cars so that a bot that dies
    /// drives on in its next one, waits for the match to load and gives the green light.
    void StartMatch() {
        static const char* cars[] = {"StarterCoupe", "Buggy", "MuscleCar", "PickupTruck",
                                     "RallyCar",     "Van",   "SportsCar", "MonsterTruck"};
        MultiplayerInitVoxel::SortSpawnPoints();
        for (int i = 0; i < botCount; ++i) {
            AISpawner::BotSequence sequence;
            for (int slot = 0; slot < carsPerBot; ++slot) {
                AICarID car;
                car.name = cars[(i + slot * 3) % botCount];
                sequence.cars.push_back(car);
            }
            const auto point = MultiplayerInitVoxel::spawnPoints[static_cast<std::size_t>(i)];
            ASSERT_TRUE(point);
            AISpawner::SpawnAIEntity(sequence, *point, AIType::None, {});
        }
        ASSERT_TRUE(RunUntil([] { return GameManager::Instance()->IsLevelLoaded(); }, 20));
        ASSERT_TRUE(RunUntil(
            [] {
                const auto& all = MultiplayerCarControllerVoxel::AllCars();
                return all.size() == botCount * carsPerBot && std::all_of(all.begin(), all.end(), [](const auto& car) {
                           return car && car->IsCarInitialized();
                       });
            },
            20));
        RunSeconds(1);
        // The bots' controllers took the place of the touch controls and stay off until the cars may be driven.
        for (const auto& car : MultiplayerCarControllerVoxel::AllCars()) {
            const auto controller = car->GetComponent<CarControllerAI>();
            ASSERT_TRUE(controller) << car->vehicleType;
            EXPECT_FALSE(controller->Enabled()) << car->vehicleType;
            EXPECT_FALSE(car->GetComponent<TouchScreenCarController>()) << car->vehicleType;
        }
        GameManager::Instance()->SetState(GameState::Playing);
        StartLights::onFirstLight = true;
        StartLights::OnFirstLight.Raise();
        StartLights::onGreenLights = true;
        StartLights::OnGreenLights.Raise();
        MultiplayerInitVoxel::EnableAllPlayersControls();
        for (const auto& entity : MultiplayerInitVoxel::PlayerEntities) {
            const auto car = entity->GetCurrentCar();
            ASSERT_TRUE(car);
            EXPECT_TRUE(car->GetComponent<CarControllerAI>()->Enabled()) << car->vehicleType;
        }
    }

    /// Keyed by entity id.
    void Observe(std::map<int, Watch>& watches) {
        const float now = engine::Time::Now();
        for (const auto& entity : MultiplayerInitVoxel::PlayerEntities) {
            const auto car = entity ? entity->GetCurrentCar() : nullptr;
            if (!car)
                continue;
            const Vector3 position = car->GetTransform().Position();
            auto [entry, added] = watches.try_emplace(entity->EntityID);
            Watch& watch = entry->second;
            if (added) {
                watch.start = watch.last = watch.windowStart = position;
                watch.windowStartTime = now;
            }
            // A wreck or a car being put back on a spawn point neither travels nor stands stuck.
            if (car->IsPlaying())
                watch.travelled += engine::Distance(watch.last, position);
            watch.last = position;
            if (!car->IsPlaying() || engine::Distance(watch.windowStart, position) > stuckDistance) {
                watch.windowStart = position;
                watch.windowStartTime = now;
            }
            watch.longestStill = std::max(watch.longestStill, now - watch.windowStartTime);
        }
        for (const auto& car : MultiplayerCarControllerVoxel::AllCars()) {
            if (!car || car->lastDamageDealer < 0 || car->lastDamageTime == lastSeenDamageTime[car->myID])
                continue;
            lastSeenDamageTime[car->myID] = car->lastDamageTime;
            if (const auto dealer = MultiplayerInitVoxel::GetCar(car->lastDamageDealer))
                ++watches[dealer->EntityID()].hitsDealt;
        }
    }

    /// Per car view id, the damage time last counted.
    std::map<int, float> lastSeenDamageTime;
};

TEST_P(BotBattleTest, EveryBotTravelsRamsTheOthersNeverStaysStuckAndSomeDie) {
    StartMatch();
    for (const auto& car : MultiplayerCarControllerVoxel::AllCars()) {
        ASSERT_TRUE(car->GetComponent<AIBuilder>()) << car->vehicleType;
        ASSERT_TRUE(car->GetComponent<PathAI>()) << car->vehicleType;
    }
    std::map<int, Watch> watches;
    const int frames = static_cast<int>(matchSeconds * 60);
    for (int frame = 0; frame < frames; ++frame) {
        RunFrames(1);
        Observe(watches);
    }
    ASSERT_EQ(watches.size(), static_cast<std::size_t>(botCount));
    for (const auto& [entity, watch] : watches) {
        EXPECT_GT(watch.travelled, 100.f) << "bot " << entity << " hardly moved";
        EXPECT_GT(watch.hitsDealt, 0) << "bot " << entity << " never damaged another car";
        EXPECT_LE(watch.longestStill, stuckWindow) << "bot " << entity << " stood still too long";
    }
    // Each death within a few seconds of a ram credits the rammer with the kill.
    EXPECT_GT(CollectionsManager::Instance()->GetTotalCollectionCount("KillingBlow"), 0)
        << "nobody was rammed to death";
}

TEST_P(BotBattleTest, ABotsFirstCarStartsOnItsSpawnPointAndTheLineUpWaitsHighAboveIt) {
    // A line-up made on the spawn point itself bursts apart there and throws the first car into the air.
    StartMatch();
    ASSERT_EQ(MultiplayerInitVoxel::PlayerEntities.size(), static_cast<std::size_t>(botCount));
    for (const auto& entity : MultiplayerInitVoxel::PlayerEntities) {
        const auto current = entity->GetCurrentCar();
        ASSERT_TRUE(current);
        const Vector3 first = current->GetTransform().Position();
        const auto point = std::min_element(MultiplayerInitVoxel::spawnPoints.begin(),
                                            MultiplayerInitVoxel::spawnPoints.end(), [&](const auto& a, const auto& b) {
                                                return engine::Distance(a->GetTransform().Position(), first) <
                                                       engine::Distance(b->GetTransform().Position(), first);
                                            });
        const Vector3 start = (*point)->GetTransform().Position();
        EXPECT_LT(std::hypot(first.x - start.x, first.z - start.z), 1.f) << current->vehicleType;
        EXPECT_LT(first.y, start.y + 2) << current->vehicleType;
        const auto body = current->GetComponent<engine::Rigidbody>();
        ASSERT_TRUE(body);
        EXPECT_LT(engine::Length(body->Velocity()), 2.f) << current->vehicleType;
        for (const int id : entity->GetAllCarIDs()) {
            const auto waiting = entity->GetCar(id);
            if (waiting && waiting != current) {
                EXPECT_GT(waiting->GetTransform().Position().y, start.y + 1000) << waiting->vehicleType;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, BotBattleTest, ::testing::Values(1u, 2u, 3u, 4u, 5u));

} // namespace
} // namespace holdvane
