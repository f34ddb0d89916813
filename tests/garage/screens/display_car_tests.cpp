#include "app/launch.h"
#include "app/launched_game_test.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/wheel_data_config_node.h"
#include "garage/scene/garage_vehicle.h"
#include "garage/scene/garage_vehicles_list.h"
#include "match/game_manager.h"
#include "match/gameplay_commands.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "progression/items/wheels_handler.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/vehicle.h"
#include "vehicle/wheels/wheel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace holdvane {
namespace {

/// The hubs hung under a wheel: the renderers below each of its tyre meshes that shows (the other one, kept for
/// the next change of wheels, stands shrunk to nothing at the wheel's middle).
std::vector<engine::Transform*> HubsOf(const engine::Transform& wheel) {
    std::vector<engine::Transform*> hubs;
    if (wheel.ChildCount() == 0)
        return hubs;
    const engine::Transform& pivot = wheel.Child(0);
    for (int tyre = 0; tyre < pivot.ChildCount(); ++tyre)
        if (pivot.Child(tyre).LocalScale().x > 0)
            for (int child = 0; child < pivot.Child(tyre).ChildCount(); ++child)
                if (engine::Transform& hub = pivot.Child(tyre).Child(child);
                    hub.Object().GetComponent<engine::MeshRenderer>())
                    hubs.push_back(&hub);
    return hubs;
}

using DisplayCarTest = LaunchedGameTest;

// A car on the garage's platform shows its hubs on the outside of every wheel, the right-hand ones too, whichever
// side the player turns it to.
TEST_F(DisplayCarTest, EveryHubStandsOnTheOutsideOfItsWheel) {
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    const engine::Ref<GarageVehiclesList> list = GarageVehiclesList::Instance();
    ASSERT_TRUE(list);
    // The starter coupe has four wheels from the common display, the six-wheeler two more of its own.
    for (const std::string car : {"StarterCoupe", "Sixwheeler"}) {
        ASSERT_TRUE(list->TryShowSpecificVehicle(car)) << car;
        const engine::Ref<GarageVehicle> shown = list->CurrentGarageVehicle();
        ASSERT_TRUE(shown && shown->vehicleType == car);
        ASSERT_TRUE(RunUntil([&] { return !HubsOf(*shown->wheels.front()).empty(); }, 5)) << car << " has no hubs";
        const engine::Transform& body = shown->GetTransform();
        for (const engine::Ref<engine::Transform>& wheel : shown->wheels) {
            ASSERT_TRUE(wheel);
            const float wheelSide = body.InverseTransformPoint(wheel->Position()).x;
            const std::vector<engine::Transform*> hubs = HubsOf(*wheel);
            EXPECT_FALSE(hubs.empty()) << car << " " << wheel->Object().Name();
            for (const engine::Transform* hub : hubs) {
                const float hubSide = body.InverseTransformPoint(hub->Position()).x;
                EXPECT_GT(std::abs(hubSide), std::abs(wheelSide) + 0.05f) << car << " " << wheel->Object().Name();
                EXPECT_GT(hubSide * wheelSide, 0.f) << car << " " << wheel->Object().Name();
            }
        }
    }
}

using MatchCarHubsTest = LaunchedMatchTest;

// The hub that the car wears in the garage goes with it into a match, on the outer face of every wheel.
TEST_F(MatchCarHubsTest, TheWornHubShowsOnTheOutsideOfEveryWheelInAMatch) {
    ASSERT_NO_FATAL_FAILURE(StartFreeDriveLevel());
    const CarSettingsState* worn = CarSettingsHandler::CurrentCar();
    ASSERT_TRUE(worn);
    const std::string hub = worn->GetCarGameplaySetup().WheelHubsID;
    ASSERT_FALSE(hub.empty()) << "a new player's car wears the default hub";
    const engine::Ref<Vehicle> car = GameManager::Instance()->Vehicle();
    ASSERT_TRUE(car);
    const engine::Ref<CarVoxelCollision> collision = car->GetComponent<CarVoxelCollision>();
    ASSERT_TRUE(collision);
    ASSERT_EQ(collision->WheelCount(), 4);
    const engine::Transform& body = car->GetTransform();
    for (const auto& wheel : collision->wheels) {
        ASSERT_TRUE(wheel->model && wheel->model->GetTransform().ChildCount() > 0);
        const engine::Transform& tyre = wheel->model->GetTransform().Child(0);
        const float wheelSide = body.InverseTransformPoint(tyre.Position()).x;
        int hubs = 0;
        for (int child = 0; child < tyre.ChildCount(); ++child) {
            const engine::Transform& each = tyre.Child(child);
            if (each.Object().Name() != hub || !each.Object().GetComponent<engine::MeshRenderer>())
                continue;
            ++hubs;
            const float hubSide = body.InverseTransformPoint(each.Position()).x;
            EXPECT_GT(std::abs(hubSide), std::abs(wheelSide) + 0.05f) << wheel->Object().Name();
            EXPECT_GT(hubSide * wheelSide, 0.f) << wheel->Object().Name();
        }
        EXPECT_EQ(hubs, 1) << wheel->Object().Name();
    }
    log.Take(engine::LogLevel::Error);
}

// Another player's car is prepared before his record arrives: the record's wheels then replace the template's, on
// the car and on the loose copies that a lost wheel throws off, and the hub stays one a wheel.
TEST_F(MatchCarHubsTest, WheelsNamedByARecordThatArrivesLaterReplaceThoseFitted) {
    ASSERT_NO_FATAL_FAILURE(StartFreeDriveLevel());
    const engine::Ref<Vehicle> car = GameManager::Instance()->Vehicle();
    ASSERT_TRUE(car);
    const engine::Ref<CarVoxelCollision> collision = car->GetComponent<CarVoxelCollision>();
    const engine::Ref<MultiplayerCarControllerVoxel> controller = car->GetComponent<MultiplayerCarControllerVoxel>();
    ASSERT_TRUE(collision && controller);
    CarGameplaySetup record = collision->WornSetup();
    std::shared_ptr<WheelData> other;
    for (const auto& kind : WheelsHandler::WheelConfig().GetAllWheels())
        if (kind && kind->modelData && kind->GetID() != record.WheelID &&
            kind->modelData != collision->fittedWheelModel)
            other = kind;
    ASSERT_TRUE(other) << "the game has more than one kind of wheel";
    record.CarName = controller->vehicleType;
    record.WheelID = other->GetID();
    controller->carGameplaySetup = record;

    collision->FitWornWheels();

    const engine::Transform& body = car->GetTransform();
    ASSERT_EQ(collision->WheelCount(), 4);
    for (std::size_t i = 0; i < collision->wheels.size(); ++i) {
        const Wheel& wheel = *collision->wheels[i];
        EXPECT_NEAR(wheel.radius, other->modelData->radius, 1e-4f) << wheel.Object().Name();
        const auto shown = wheel.GetComponentInChildren<engine::MeshRenderer>(engine::Inactive::Include);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->GetMesh(), other->modelData->GetMesh()) << wheel.Object().Name();
        ASSERT_TRUE(collision->poppedWheels[i]);
        const auto loose = collision->poppedWheels[i]->GetComponent<engine::MeshRenderer>();
        ASSERT_TRUE(loose);
        EXPECT_EQ(loose->GetMesh(), other->modelData->GetMesh()) << wheel.Object().Name();
        // The hub is placed by the new model, on the outside of the wheel.
        const engine::Transform& tyre = wheel.model->GetTransform().Child(0);
        int hubs = 0;
        for (int child = 0; child < tyre.ChildCount(); ++child)
            if (tyre.Child(child).Object().Name() == record.WheelHubsID) {
                ++hubs;
                const float hubSide = body.InverseTransformPoint(tyre.Child(child).Position()).x;
                EXPECT_GT(hubSide * body.InverseTransformPoint(tyre.Position()).x, 0.f) << wheel.Object().Name();
            }
        EXPECT_EQ(hubs, 1) << wheel.Object().Name();
    }
    EXPECT_EQ(collision->fittedWheelModel, other->modelData);
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
