/*
 * Supplies the config records and the fixture that the weapon and wrecking-ball tests run on.
 * SetUp loads the records and creates the floor, the managers and the weapons module; SpawnCars
 * then makes spawn points and cars, creates the projectile pools and starts the match, so tests
 * that need cars or shots call it first. Give hands a car its power-up, and Collected and Health
 * read the outcome by the car's myID. The config and the voxel rebuilder are reached through
 * statics, so TearDown has to release them between tests.
 */
#pragma once

#include "combat/bots/ai_spawner.h"
#include "combat/powerups/power_up.h"
#include "combat/powerups/power_up_data.h"
#include "combat/powerups/power_up_sync.h"
#include "combat/weapons/weapons_module.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/offline_config.h"
#include "game_types.h"
#include "level/multiplayer_spawn_point_voxel.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/visuals/physics_cast_processors.h"
#include "support/engine_test.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/processing/car_async_processor.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/scheduling/voxel_collector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace holdvane {

/// The records of the tests: the shipped templates, with numbers the tests name.
inline constexpr std::string_view weaponsConfigText = R"({
    "holdvane_Weapons": {
        "projectilsReferences": {"allowNone": true, "objects": [
            {"ID": "Bullet", "path": "Weapons/Projectiles/Bullet"},
            {"ID": "Meteor", "path": "Weapons/Projectiles/Meteor"}
        ]}
    },
    "holdvane_powerUpDataConfig": {
        "BaseTypes": [
            {"type": "Cannons", "group": "Weapon"},
            {"type": "Mines", "group": "Mines"},
            {"type": "EMP", "group": "Special"},
            {"type": "MeteorShower", "group": "Shower"},
            {"type": "WreckingBall", "group": "Ball"}
        ],
        "powerUps": [
            {"core_InstanceType": "CannonPowerUpData", "id": "Cannons", "baseType": "Cannons", "maxCharges": 6,
             "useAmount": 1, "removeOnDepleted": true,
             "references": {"objects": [{"ID": "Cannon", "path": "Weapons/Cannon"}]},
             "anchors": [
                {"id": "Left", "userID": "Cannon", "bounds": {"x": 0, "y": 0.45, "z": 0.6}, "boundsSide": 5,
                 "position": {"x": -2, "y": 0, "z": 0}, "scale": {"x": 0.8, "y": 0.8, "z": 0.8}},
                {"id": "Right", "userID": "Cannon", "bounds": {"x": 1, "y": 0.45, "z": 0.6}, "boundsSide": 4,
                 "position": {"x": 3, "y": 0, "z": 0}, "scale": {"x": 0.8, "y": 0.8, "z": 0.8}}]},
            {"core_InstanceType": "MinePowerUpData", "id": "Mines", "baseType": "Mines", "maxCharges": 3,
             "useAmount": 1, "reference": {"path": "Weapons/Mine"}, "anchors": [{"id": "Rear", "position": {"x": 0, "y": 0, "z": -6}}]},
            {"core_InstanceType": "EMPPowerUpData", "id": "EMP", "baseType": "EMP", "maxCharges": 1, "useAmount": 1,
             "removeOnDepleted": true},
            {"core_InstanceType": "MeteorShowerPowerUpData", "id": "MeteorShower", "baseType": "MeteorShower",
             "reference": {"path": "Weapons/MeteorShower"}},
            {"core_InstanceType": "WreckingBallPowerUpData", "id": "WreckingBall", "baseType": "WreckingBall",
             "duration": 20, "reference": "Prefabs/PowerUps/WreckingBall",
             "anchors": [{"id": "Hook", "position": {"x": 0.5, "y": 0.5, "z": 0}, "rotationEuler": {"x": 40, "y": 0, "z": 0}}]}
        ]
    }
})";

/// A flat floor with spawn points along a line, the match's managers, the voxel worker, the power-up registry and
/// the weapons module with its projectile pools: real cars, bodies and shots on simulated time.
class WeaponsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The records below name their classes as strings, so the classes are registered before
        // the config is read.
        RegisterGameTypes();
        Velmoran::Core::Config = Velmoran::Config::ConfigTools::LoadConfig(
            std::optional<std::string>(Velmoran::WithoutOutsideTimeServers(weaponsConfigText)));
        engine::SceneObject& floor = engine::SceneObject::Create("Floor");
        // The box is 1 high and centred at -0.5, which puts the floor's surface at y = 0. Spawn
        // heights such as 0.3 or 1 are therefore heights above the ground.
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        // The floor reaches 300 to each side of the origin; cars and targets have to be placed
        // within that.
        floor.AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) { box.SetSize({600, 1, 600}); });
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
        engine::SceneObject::Create("PowerUpSync").AddComponent<PowerUpSync>();
        GameRules::SetGameModeType(GameModeType::DeathMatch);
        // The module is kept in a member because SpawnCars needs it later to create the projectile
        // spawners.
        module = std::make_shared<WeaponsModule>();
        module->Initialize();
        Velmoran::DelayedCoreModule::InitializeNow();
    }

    void TearDown() override {
        // The rebuilder is stopped first, so that voxel work does not run on while the config and
        // the scene are being taken down.
        VoxelCollector::KillRebuilder();
        Velmoran::Core::Config = nullptr;
        EngineTest::TearDown();
    }

    /// One car per position, all facing +z, spawned as the level's spawner spawns bots, with the match running.
    std::vector<engine::Ref<MultiplayerCarControllerVoxel>> SpawnCars(const std::vector<engine::Vector3>& at) {
        // All spawn points are made in a loop of their own, because they are sorted as a whole
        // before the first car is spawned. The index ties each point to its position in the list
        // passed in.
        for (std::size_t i = 0; i < at.size(); ++i) {
            engine::SceneObject& point = engine::SceneObject::Create("SpawnPoint");
            point.GetTransform().SetPosition(at[i]);
            point.AddComponent<MultiplayerSpawnPointVoxel>(
                [i](MultiplayerSpawnPointVoxel& made) { made.index = static_cast<int>(i); });
        }
        MultiplayerInitVoxel::SortSpawnPoints();
        for (std::size_t i = 0; i < at.size(); ++i) {
            // A sequence with a single car gives exactly one car per spawn point.
            AISpawner::BotSequence sequence;
            AICarID car;
            car.name = "StarterCoupe";
            sequence.cars.push_back(car);
            // The cars get AIType::None; a test that wants a bot to act switches on its PowerUpAI
            // itself.
            AISpawner::SpawnAIEntity(sequence, *MultiplayerInitVoxel::spawnPoints[i], AIType::None, {});
        }
        // GoogleTest's ASSERT macros can't be used in a function that returns a value, so a
        // timeout is recorded as a failure and the function goes on. Callers may then get fewer
        // cars than they asked for.
        EXPECT_TRUE(RunUntil([] { return GameManager::Instance()->IsLevelLoaded(); }, 20));
        EXPECT_TRUE(RunUntil(
            [&] {
                // The count is compared first because all_of is true for an empty list: without it
                // the wait could end before a single car has registered. An empty reference counts
                // as not ready.
                const auto& all = MultiplayerCarControllerVoxel::AllCars();
                return all.size() == at.size() && std::all_of(all.begin(), all.end(), [](const auto& car) {
                           return car && car->IsCarInitialized();
                       });
            },
            20));
        // The spawners are created once every car is initialised and before the match is set to
        // playing, so the pools are there when the first shot is fired.
        module->CreateProjectileSpawners();
        GameManager::Instance()->SetState(GameState::Playing);
        // Cars are spawned above the floor, and this second lets them come down before a test
        // reads their positions.
        RunSeconds(1);
        std::vector<engine::Ref<MultiplayerCarControllerVoxel>> cars;
        for (const auto& car : MultiplayerCarControllerVoxel::AllCars())
            cars.push_back(car);
        // The cars are sorted because tests pick them by index: spawned at z 0, 40 and -40, they
        // come back as -40, 0, 40, whatever order they were passed in. Two cars at the same z
        // would have no fixed order, so tests should give each its own z.
        std::sort(cars.begin(), cars.end(), [](const auto& a, const auto& b) {
            return a->GetTransform().Position().z < b->GetTransform().Position().z;
        });
        return cars;
    }

    /// The id's power-up, offered to the car as a pickup would.
    static std::shared_ptr<PowerUp> Give(MultiplayerCarControllerVoxel& car, std::string_view id) {
        // When no instance is made the null is returned without a broadcast, and the test has to
        // check for it. A power-up that has to find its place on the car first, such as the guns
        // or the mines, may not be applied yet when this returns.
        auto powerUp = PowerUpDataHandler::GetPowerUpInstance(id, car.myID);
        if (powerUp)
            powerUp->BroadcastPowerUp(car.Object(), true, car.myID);
        return powerUp;
    }

    // The key is the name of a counter, such as ProjectileHitsTaken, counted separately for each
    // car id.
    static int Collected(int car, std::string_view key) {
        return CollectionsManager::Instance()->GetCarCollectionCount(car, key);
    }

    static float Health(const MultiplayerCarControllerVoxel& car) {
        // A car without a damage state reads as full health, 1. A reading of 1 is therefore no
        // proof that the car is known to the manager, while a reading below 1 does come from a
        // real state.
        const CarDamageState* state = CarDamageManager::Instance()->GetCarByViewID(car.myID);
        return state ? state->GetPercentageHealth() : 1.f;
    }

    std::shared_ptr<WeaponsModule> module;
};

} // namespace holdvane
