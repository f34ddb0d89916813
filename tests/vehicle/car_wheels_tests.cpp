#include "car_test.h"
#include "garage/widgets/wheel_data.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/visuals/car_visual_parts.h"

#include <memory>

namespace holdvane {
namespace {

using CarWheelsTest = CarTest;

TEST_F(CarWheelsTest, ThePlatformSpansTheWheelsAndABiggerModelLowersEachWheel) {
    engine::SceneObject& car = SpawnCar();
    CarVoxelCollision& collision = *car.GetComponent<CarVoxelCollision>();
    ASSERT_EQ(collision.WheelCount(), 4);
    EXPECT_NEAR(collision.platformSize.x, 3.5f * 0.85f, 1e-3f);
    EXPECT_EQ(collision.platformSize.y, 5);
    EXPECT_NEAR(collision.platformSize.z, 3.5f * 1.35f, 1e-3f);

    for (const auto& wheel : collision.wheels) {
        engine::SceneObject& each = engine::SceneObject::Create("WheelCollider", &car.GetTransform());
        each.GetTransform().SetPosition(wheel->GetTransform().Position());
        each.AddComponent<engine::BoxCollider>();
    }
    collision.MapWheelColliders();
    ASSERT_TRUE(collision.wheelColliders[0]);
    ASSERT_NE(collision.wheelColliders[0], collision.wheelColliders[1]);
    engine::SceneObject& stand = collision.wheelColliders[0]->Object();

    auto wheels = std::make_shared<WheelData>();
    wheels->modelData = std::make_shared<WheelResourceData>();
    const float radius = collision.wheels[0]->radius;
    wheels->modelData->radius = radius + 0.1f;
    wheels->modelData->width = 0.4f;
    const float wheelY = collision.wheels[0]->GetTransform().LocalPosition().y;
    const float standY = stand.GetTransform().LocalPosition().y;
    collision.SwapWheels(wheels);
    EXPECT_NEAR(collision.bodyHeightDiff, 0.2f, 1e-5f);
    EXPECT_NEAR(collision.wheels[0]->GetTransform().LocalPosition().y, wheelY - 0.1f, 1e-5f);
    EXPECT_NEAR(stand.GetTransform().LocalPosition().y, standY - 0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(stand.GetComponent<engine::BoxCollider>()->Size().x, 0.4f);
    EXPECT_FLOAT_EQ(collision.wheels[0]->initRadius, radius + 0.1f);
}

TEST_F(CarWheelsTest, PoppedWheelsComeBackAndFreezeTheHealthPartsMeanwhile) {
    engine::SceneObject& car = SpawnCar();
    CarVoxelCollision& collision = *car.GetComponent<CarVoxelCollision>();
    EXPECT_EQ(collision.PopAWheel(1), 1);
    EXPECT_EQ(collision.PopAWheel(1), -1) << "already off";
    EXPECT_TRUE(collision.WheelDetached(1));
    EXPECT_FALSE(collision.wheels[1]->Object().ActiveSelf());
    EXPECT_EQ(collision.wheels[1]->radius, 0);
    collision.ResetWheel(0);
    EXPECT_FALSE(collision.WheelDetached(0)) << "an attached wheel is left alone";

    collision.PopAllWheels();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(collision.WheelDetached(i));
    EXPECT_EQ(collision.PopAWheel(-1), -1);
    collision.ResetAllWheels();
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(collision.WheelDetached(i));
        EXPECT_GT(collision.wheels[static_cast<std::size_t>(i)]->radius, 0);
    }
    RunSeconds(1);
    EXPECT_TRUE(car.GetComponent<Axles>()->AllActiveWheelsOnGround());
}

} // namespace
} // namespace holdvane
