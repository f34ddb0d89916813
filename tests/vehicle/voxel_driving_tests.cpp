#include "car_test.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"

namespace holdvane {
namespace {

/// The car on a meshed voxel slab, whose chunk colliders have inner edges and seams for the tyres to catch on.
class VoxelDrivingTest : public CarTest {
protected:
    Volume& Slab(int size) {
        VolumeConfig config;
        config.xSize = config.zSize = size;
        config.ySize = 16;
        Volume& volume = Volume::Setup(config, {}, {}, false, false);
        volume.AddColliders();
        RunFrames(2);
        for (int x = 0; x < size; ++x)
            for (int z = 0; z < size; ++z)
                for (int y = 0; y < 2; ++y)
                    volume.SetValueAndColor(x, y, z, 1, 1);
        EXPECT_TRUE(RunUntil(
            [&] {
                for (const auto& chunk : volume.Chunks())
                    if (chunk->Data()->Status() != RebuildStatus::Idle)
                        return false;
                return VoxelCollector::GetQueuedActionsCount() == 0;
            },
            20));
        return volume;
    }
};

TEST_F(VoxelDrivingTest, SettlesAndDrivesOverChunkSeams) {
    Slab(96);
    // The floor box of the fixture lies below the slab, out of the way.
    engine::SceneObject& car = SpawnCar({48, 2.3f, 10});
    RunSeconds(1);
    EXPECT_EQ(car.GetComponent<Axles>()->wheelsOnGroundCount, 4);
    EXPECT_LT(engine::Length(Body(car).Velocity()), 0.1f);
    Drive(1, 0, 0);
    float lowestUp = 1;
    for (int i = 0; i < 240; ++i) {
        RunFrames(1);
        lowestUp = std::min(lowestUp, car.GetTransform().Up().y);
    }
    EXPECT_GT(ForwardSpeed(car), 15);
    EXPECT_GT(lowestUp, 0.95f);
    EXPECT_NEAR(car.GetTransform().Position().x, 48, 1.5f);
}

} // namespace
} // namespace holdvane
