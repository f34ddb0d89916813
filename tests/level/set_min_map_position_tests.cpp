/*
 * Checks that level offsets move the kill floor and the chase camera's lowest height together, add
 * up while several exist, and are taken back when their objects are destroyed. The fixture links
 * the camera to the rig by parenting and publishes it through a static reference, and each test
 * runs a frame before reading the effect.
 */
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "level/hazards/falling_trigger.h"
#include "level/set_min_map_position.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/cameras/car_cameras.h"
#include "support/engine_test.h"

namespace holdvane {
namespace {

/// A match camera under its chase rig, whose lowest height starts at 1.
class FloorOffsetTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        auto& rig = engine::SceneObject::Create("Rig");
        chase = rig.AddComponent<CarCameras>();
        chase->minY = 1;
        auto& camera = engine::SceneObject::Create("Camera");
        camera.GetTransform().SetParent(rig.GetTransform());
        MultiplayerInitVoxel::GameplayCamera = camera.AddComponent<engine::Camera>();
    }
    void TearDown() override {
        // The static reference outlives the test, so it is cleared before the scene goes, or the
        // next test would start with this camera.
        MultiplayerInitVoxel::GameplayCamera = {};
        EngineTest::TearDown();
    }
    engine::SceneObject& Offset(float amount) {
        auto& object = engine::SceneObject::Create("Offset");
        // The amount is set after the component is added, so it must be in place before the next
        // frame runs.
        object.AddComponent<SetLevelMinMapPosition>().minPosition = amount;
        return object;
    }

    engine::Ref<CarCameras> chase;
};

// Floor: -40 + 5 - 2 = -37. Camera: 1 + 5 - 2 = 4. The logged -35 is the floor after the first
// offset alone, which shows that they are applied one by one.
TEST_F(FloorOffsetTest, ALevelsOffsetsRaiseTheKillFloorAndTheCameraWhileTheyLastAndAddUp) {
    auto& floor = engine::SceneObject::Create("Floor");
    floor.GetTransform().SetPosition({0, -40, 0});
    floor.AddComponent<FallingTrigger>();
    engine::LogRecorder log;
    auto& first = Offset(5);
    auto& second = Offset(-2);
    RunFrames(1);
    EXPECT_FLOAT_EQ(floor.GetTransform().Position().y, -37);
    EXPECT_FLOAT_EQ(chase->minY, 4);
    EXPECT_TRUE(log.Contains("FallingTrigger position (0, -35, 0)"));
    log.Take(engine::LogLevel::Error);

    // Removing the 5 leaves only the -2, so the floor drops to -42 and the camera to -1, below
    // where both began.
    engine::Destroy(engine::Ref<engine::SceneObject>(first));
    RunFrames(1);
    EXPECT_FLOAT_EQ(floor.GetTransform().Position().y, -42);
    EXPECT_FLOAT_EQ(chase->minY, -1);
    engine::Destroy(engine::Ref<engine::SceneObject>(second));
    RunFrames(1);
    EXPECT_FLOAT_EQ(floor.GetTransform().Position().y, -40);
    EXPECT_FLOAT_EQ(chase->minY, 1);
}

TEST_F(FloorOffsetTest, WithoutAKillFloorTheCameraIsStillRaised) {
    engine::LogRecorder log;
    Offset(5);
    RunFrames(1);
    EXPECT_FLOAT_EQ(chase->minY, 6);
    EXPECT_TRUE(log.Contains("FallingTrigger null"));
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
