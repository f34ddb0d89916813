#include "car_test.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace holdvane {
namespace {

/// Each of the garage's cars on a flat voxel slab, driven through the figures every car must meet; it prints one row
/// of the cars' table per car.
class CarRosterTest : public CarTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        CarTest::SetUp();
        BuildSlab();
    }

    /// 160 m long and 48 m wide, two voxels thick, its top at 2 m; the fixture's floor lies under it.
    void BuildSlab() {
        VolumeConfig config;
        slabSize = {48, 2, 160};
        config.xSize = 48;
        config.zSize = 160;
        config.ySize = 16;
        Volume& volume = Volume::Setup(config, {}, {}, false, false);
        slab = &volume;
        volume.AddColliders();
        RunFrames(2);
        for (int x = 0; x < config.xSize; ++x)
            for (int z = 0; z < config.zSize; ++z)
                for (int y = 0; y < 2; ++y)
                    volume.SetValueAndColor(x, y, z, 1, 1);
        ASSERT_TRUE(RunUntil(
            [&] {
                for (const auto& chunk : volume.Chunks())
                    if (chunk->Data()->Status() != RebuildStatus::Idle)
                        return false;
                return VoxelCollector::GetQueuedActionsCount() == 0;
            },
            30));
    }

    int SlabVoxels() const {
        int solid = 0;
        for (int x = 0; x < slabSize.x; ++x)
            for (int z = 0; z < slabSize.z; ++z)
                for (int y = 0; y < slabSize.y; ++y)
                    solid += slab->GetValue(x, y, z) != 0;
        return solid;
    }

    engine::Vector3Int slabSize{};
    Volume* slab = nullptr;

    engine::SceneObject& Spawn(engine::Vector3 position) {
        const engine::Ref<engine::SceneObject> original =
            engine::Resources::LoadTemplate(std::string("Prefabs/PerLevel/Vehicles/") + GetParam() + "/Normal/Car");
        EXPECT_TRUE(original);
        engine::SceneObject& car = engine::Instantiate(*original, {.position = position});
        GameManager::Instance()->SetVehicle(car.GetComponent<Vehicle>());
        EXPECT_TRUE(RunUntil([] { return GameManager::Instance()->IsLevelLoaded(); }, 10));
        GiveControl(car);
        RunSeconds(2);
        return car;
    }
};

TEST_P(CarRosterTest, MeetsTheFiguresOfEveryCar) {
    // Set down half a metre above the slab, as a spawn point does.
    engine::SceneObject& car = Spawn({24, 2.5f, 12});
    Axles& axles = *car.GetComponent<Axles>();

    // At rest: four wheels down, no creeping and no shaking.
    const engine::Vector3 rest = car.GetTransform().Position();
    float restSpeed = 0;
    for (int i = 0; i < 60; ++i) {
        RunFrames(1);
        restSpeed = std::max(restSpeed, engine::Length(Body(car).Velocity()));
    }
    const float creep = engine::Distance(car.GetTransform().Position(), rest);
    EXPECT_EQ(axles.wheelsOnGroundCount, axles.NumberOfAllWheels());
    EXPECT_LT(restSpeed, 0.05f);
    EXPECT_LT(creep, 0.02f);

    // Full throttle to 25 m/s, then full brakes.
    Drive(1, 0, 0);
    float accelerating = 0;
    while (accelerating < 8 && ForwardSpeed(car) < 25) {
        RunFrames(1);
        accelerating += 1.f / 60;
    }
    EXPECT_LT(accelerating, 5) << "reached " << ForwardSpeed(car) << " m/s";
    const engine::Vector3 brakeStart = car.GetTransform().Position();
    Drive(0, 1, 0);
    EXPECT_TRUE(RunUntil([&] { return ForwardSpeed(car) < 0.5f; }, 10));
    const float braking = engine::Distance(car.GetTransform().Position(), brakeStart);
    EXPECT_LT(braking, 40);
    Drive(0, 0, 0);
    RunSeconds(1);

    // Back to the start, then full lock at 25 m/s on the open floor beside the slab.
    Body(car).SetPosition({-60, 1.0f, -200});
    Body(car).SetRotation({});
    Body(car).SetVelocity(engine::Vector3(0));
    Body(car).SetAngularVelocity(engine::Vector3(0));
    RunSeconds(1);
    Drive(1, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return ForwardSpeed(car) >= 25; }, 10));
    // Straight on at speed: how far the heading drifts in two seconds, and how fast the car slides sideways.
    const auto heading = [&] {
        const engine::Vector3 forward = car.GetTransform().Forward();
        return std::atan2(forward.x, forward.z) * 57.2958f;
    };
    const float headingStart = heading();
    float slide = 0;
    for (int i = 0; i < 120; ++i) {
        RunFrames(1);
        slide = std::max(slide, std::fabs(engine::Dot(Body(car).Velocity(), car.GetTransform().Right())));
    }
    const float wander = std::fabs(heading() - headingStart);
    const float topSpeed = ForwardSpeed(car);
    EXPECT_LT(wander, 3) << "wanders off its line";
    EXPECT_LT(slide, 0.5f) << "slides sideways";

    Drive(0.3f, 0, 1);
    float lowestUp = 1, yaw = 0;
    for (int i = 0; i < 120; ++i) {
        RunFrames(1);
        lowestUp = std::min(lowestUp, car.GetTransform().Up().y);
        yaw += Body(car).AngularVelocity().y / 60;
    }
    EXPECT_GT(lowestUp, 0.5f) << "rolled over";
    std::printf("| %s | %.1f kg | rest %.3f m/s, %.3f m | 0-25 m/s %.2f s | 25-0 m/s %.1f m | speed %.1f m/s, "
                "heading drift %.1f deg, slide %.2f m/s | full lock: lowest up %.2f, turned %.0f deg |\n",
                GetParam(), Body(car).Mass(), restSpeed, creep, accelerating, braking, topSpeed, wander, slide,
                lowestUp, yaw * 57.3f);
}

TEST_P(CarRosterTest, LandsWithoutDiggingIn) {
    // Dropped from 3 m onto the slab, as a car lands off a ramp: the wheel boxes take the blow when the springs are
    // squeezed flat, so the body does not come down through its wheels and the floor loses no voxel. Without them a
    // start grid or a landing spot fills with pits and loose bricks that catch the next cars.
    engine::SceneObject& car = Spawn({24, 2.5f, 12});
    const float restHeight = car.GetTransform().Position().y;
    const int before = SlabVoxels();
    Body(car).SetPosition(car.GetTransform().Position() + engine::Vector3(0, 3, 0));
    Body(car).SetVelocity(engine::Vector3(0));
    float lowest = restHeight;
    for (int i = 0; i < 120; ++i) {
        RunFrames(1);
        lowest = std::min(lowest, car.GetTransform().Position().y);
    }
    EXPECT_GT(lowest, restHeight - 0.3f) << "the body came down through its wheels";
    EXPECT_EQ(SlabVoxels(), before) << "the landing dug into the floor";
}

TEST_P(CarRosterTest, DrawsItsTyresOnTheFloorAfterAHardLanding) {
    // A tyre squashed by the landing springs back as the car comes to rest: none is left drawn sunk into the slab.
    engine::SceneObject& car = Spawn({24, 2.5f, 12});
    Body(car).SetPosition(car.GetTransform().Position() + engine::Vector3(0, 3, 0));
    Body(car).SetVelocity(engine::Vector3(0));
    RunSeconds(3);
    const float floorTop = 2;
    for (const auto& wheel : car.GetComponentsInChildren<Wheel>()) {
        ASSERT_TRUE(wheel->model);
        const float lowest = wheel->model->GetTransform().Position().y - wheel->radius;
        EXPECT_GT(lowest, floorTop - 0.02f)
            << wheel->Object().Name() << " is drawn " << floorTop - lowest << " m into the floor, loaded radius "
            << wheel->radiusLoaded << " of " << wheel->radius;
    }
}

INSTANTIATE_TEST_SUITE_P(Garage, CarRosterTest,
                         ::testing::Values("StarterCoupe", "Roadster", "PickupTruck", "Buggy", "Hatchback", "MuscleCar",
                                           "Jeep", "Van", "RallyCar", "MonsterTruck", "Limousine", "SportsCar",
                                           "TowTruck", "Hotrod", "Tractor", "CitySedan", "DuneRacer", "SchoolBus",
                                           "Sixwheeler", "Interceptor"));

} // namespace
} // namespace holdvane
