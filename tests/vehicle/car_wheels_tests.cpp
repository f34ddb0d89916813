#include "car_test.h"
#include "engine/resources/resources.h"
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

    // The off-road wheel: 0.06 m bigger than the street wheel that the car comes with, and 0.34 m wide.
    const auto models = engine::Resources::Load<WheelDataConfig>("Items/Wheels");
    ASSERT_TRUE(models);
    models->AdoptEntries();
    auto wheels = std::make_shared<WheelData>();
    wheels->modelData = models->GetItem("Offroad");
    ASSERT_TRUE(wheels->modelData);
    const float radius = collision.wheels[0]->radius;
    const float bigger = wheels->modelData->radius - radius;
    ASSERT_NEAR(bigger, 0.06f, 1e-5f);
    const float wheelY = collision.wheels[0]->GetTransform().LocalPosition().y;
    const float standY = stand.GetTransform().LocalPosition().y;
    collision.SwapWheels(wheels);
    EXPECT_NEAR(collision.bodyHeightDiff, 2 * bigger, 1e-5f);
    EXPECT_NEAR(collision.wheels[0]->GetTransform().LocalPosition().y, wheelY - bigger, 1e-5f);
    EXPECT_NEAR(stand.GetTransform().LocalPosition().y, standY - bigger, 1e-5f);
    EXPECT_FLOAT_EQ(stand.GetComponent<engine::BoxCollider>()->Size().x, 0.34f);
    // The radius is measured from the fitted model.
    EXPECT_NEAR(collision.wheels[0]->initRadius, 0.42f, 1e-3f);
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
