#pragma once

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "presentation/visuals/physics_cast_processors.h"
#include "support/engine_test.h"
#include "ui/input/player_input.h"
#include "vehicle/control/car_controller.h"
#include "vehicle/drivetrain/drivetrain.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/processing/car_async_processor.h"
#include "vehicle/vehicle.h"
#include "vehicle/wheels/wheel.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/scheduling/voxel_collector.h"

#include <cmath>

namespace holdvane {

/// A match scene with its cast and car processors, the voxel collector that builds car bodies, a flat floor, and the
/// base car driven through the player's axes.
class CarTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        engine::SceneObject& floor = engine::SceneObject::Create("Floor");
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) { box.SetSize({2000, 1, 2000}); });
        engine::SceneObject& match = engine::SceneObject::Create("Match");
        match.AddComponent<GameManager>();
        match.AddComponent<SpherecastProcessor>();
        match.AddComponent<CarAsyncProcessor>();
        // The cars' bodies are painted from the game's palette.
        if (const auto palette = ColorPalette::Default())
            VoxelCollector::SetColors(palette->colors);
        else
            VoxelCollector::SetColors({engine::Color::white, engine::Color(0.3f, 0.7f, 0.3f)});
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>();
        Velmoran::PlayerInput::Instance().UseRemote = true;
        Drive(0, 0, 0);
    }

    void TearDown() override {
        VoxelCollector::KillRebuilder();
        Drive(0, 0, 0);
        Velmoran::PlayerInput::Instance().UseRemote = false;
        EngineTest::TearDown();
    }

    /// The base car, standing on the floor once the match has switched it on, given a second to come to rest.
    engine::SceneObject& SpawnCar(engine::Vector3 position = {0, 0.25f, 0}, bool player = true) {
        const engine::Ref<engine::SceneObject> original =
            engine::Resources::LoadTemplate("Prefabs/PerLevel/Vehicles/BaseCar");
        EXPECT_TRUE(original);
        engine::SceneObject& car = engine::Instantiate(*original, {.position = position});
        if (player)
            GameManager::Instance()->SetVehicle(car.GetComponent<Vehicle>());
        EXPECT_TRUE(RunUntil([] { return GameManager::Instance()->IsLevelLoaded(); }, 10));
        GiveControl(car);
        RunSeconds(1);
        return car;
    }

    static void Drive(float throttle, float brake, float steer) {
        Velmoran::PlayerInput& input = Velmoran::PlayerInput::Instance();
        input.SetThrottle(throttle);
        input.SetBrakes(brake);
        input.SetSteer(steer);
    }

    /// What the start lights do at green: the driver may drive.
    static void GiveControl(engine::SceneObject& car) {
        if (const auto match = car.GetComponent<MultiplayerCarControllerVoxel>())
            match->EnablePlayerControl();
    }

    static engine::Rigidbody& Body(engine::SceneObject& car) { return *car.GetComponent<engine::Rigidbody>(); }
    static Drivetrain& Train(engine::SceneObject& car) { return *car.GetComponent<Drivetrain>(); }
    static float ForwardSpeed(engine::SceneObject& car) {
        return engine::Dot(Body(car).Velocity(), car.GetTransform().Forward());
    }
};

} // namespace holdvane
