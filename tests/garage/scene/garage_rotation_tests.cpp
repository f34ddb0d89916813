#include "engine/canvas/screen.h"
#include "engine/input/injected_input.h"
#include "engine/input/input.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "garage/scene/garage_rotation.h"
#include "support/engine_test.h"

#include <gtest/gtest.h>

#include <cmath>

namespace holdvane {
namespace {

using engine::Vector3;

class GarageRotationTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        EngineTest::SetUp();
    }

    GarageRotation& Make(GarageRotation::RotableObjects what) {
        pivot = &engine::SceneObject::Create("Pivot").GetTransform();
        return engine::SceneObject::Create("Drag").AddComponent<GarageRotation>([&](GarageRotation& rotation) {
            rotation.rotableObject = what;
            rotation.platformParent = *pivot;
        });
    }
    /// The pivot's turn about the vertical, in degrees, where the default axis turns it negatively.
    float Yaw() const { return pivot->LocalEulerAngles().y; }
    void Drag(GarageRotation& rotation, float x) {
        data.position = {x, 10};
        rotation.OnDrag(data);
        RunFrames(1);
    }

    engine::Transform* pivot = nullptr;
    engine::PointerEventData data;
};

TEST_F(GarageRotationTest, IdleThePlatformTurnsSlowlyAndNoneTurnsNothing) {
    Make(GarageRotation::RotableObjects::Platform);
    RunFrames(10);
    // 0.15 degrees a frame about the down axis.
    EXPECT_NEAR(std::fmod(360 - Yaw(), 360), 1.5f, 0.05f);

    GarageRotation& none = Make(GarageRotation::RotableObjects::None);
    none.platformParent = *pivot;
    none.OnBeginDrag(data);
    Drag(none, 100);
    Drag(none, 600);
    EXPECT_NEAR(Yaw(), 0, 1e-4f);
}

TEST_F(GarageRotationTest, ADragTurnsAtItsSpeedAndAStillFingerStopsThePlatform) {
    GarageRotation& rotation = Make(GarageRotation::RotableObjects::Platform);
    const float tenth = std::max(engine::Screen::Size().x, 1.f) / 10;
    data.position = {200, 10};
    rotation.OnBeginDrag(data);
    // The first frame of a drag has no earlier position: the idle turn goes on.
    RunFrames(1);
    EXPECT_NEAR(rotation.PlatformRotationAngle(), 0.15f, 1e-5f);
    // A tenth of the screen's width a frame asks for the largest turn; the turn covers a fifth of the gap a frame.
    Drag(rotation, 200 + tenth);
    EXPECT_NEAR(rotation.PlatformRotationAngle(), 0.15f + (10 - 0.15f) * 0.2f, 1e-4f);
    float x = 200 + tenth;
    for (int i = 0; i < 40; ++i)
        Drag(rotation, x += tenth);
    EXPECT_NEAR(rotation.PlatformRotationAngle(), 10, 0.01f);
    // Moving by at most 0.1 px counts as holding still, which brings the turn towards 0.
    for (int i = 0; i < 40; ++i)
        Drag(rotation, x + (i % 2 ? 0.05f : -0.05f));
    EXPECT_NEAR(rotation.PlatformRotationAngle(), 0, 0.01f);
    // After release it eases back to the idle turn.
    rotation.OnEndDrag(data);
    RunFrames(200);
    EXPECT_NEAR(rotation.PlatformRotationAngle(), 0.15f, 0.01f);
}

TEST(GarageAccelerometerCameraTest, TheTiltStaysWithinItsLimitsAndDecays) {
    Vector3 rotation{0}, used{0};
    for (int i = 0; i < 1000; ++i)
        GarageAccelerometerCamera::Tilt({-500, 500, 7}, 0.2f, rotation, used);
    EXPECT_FLOAT_EQ(rotation.x, -15 * 0.99f);
    EXPECT_FLOAT_EQ(rotation.y, 30 * 0.99f);
    EXPECT_EQ(rotation.z, 0);
    EXPECT_GE(used.x, -15);
    EXPECT_LE(used.y, 30);
    for (int i = 0; i < 3000; ++i)
        GarageAccelerometerCamera::Tilt({0, 0, 0}, 0.2f, rotation, used);
    EXPECT_NEAR(used.x, 0, 0.05f);
    EXPECT_NEAR(used.y, 0, 0.05f);
}

TEST_F(GarageRotationTest, TheGarageCameraTurnsWithTheDevicesGyroscopeAndStaysStillWithoutOne) {
    auto& still = engine::SceneObject::Create("Camera").AddComponent<GarageAccelerometerCamera>();
    RunFrames(3);
    EXPECT_EQ(still.GetTransform().LocalEulerAngles(), Vector3(0));
    EXPECT_FALSE(engine::Input::Gyroscope().Enabled());

    engine::InjectedInput::RotationRate({-100, 100, 0});
    RunFrames(1);
    auto& tilted = engine::SceneObject::Create("Camera").AddComponent<GarageAccelerometerCamera>();
    EXPECT_TRUE(engine::Input::Gyroscope().Enabled());
    RunFrames(30);
    const Vector3 angles = tilted.GetTransform().LocalEulerAngles();
    // Down and to the right, a little more each frame: Euler angles read back in 0..360.
    EXPECT_GT(angles.x, 340);
    EXPECT_GT(angles.y, 0.5f);
    EXPECT_LT(angles.y, 30);
}

} // namespace
} // namespace holdvane
