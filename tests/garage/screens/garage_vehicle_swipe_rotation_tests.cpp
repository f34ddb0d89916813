#include "engine/math/quaternion.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/scene/garage_test.h"
#include "garage/scene/garage_vehicle.h"
#include "garage/screens/car_upgrade_ui.h"
#include "garage/screens/garage_vehicle_swipe_rotation.h"
#include "match/gameplay_settings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace holdvane {
namespace {

class SwipeRotationTest : public GarageTest {
protected:
    void SetUp() override {
        GarageTest::SetUp();
        manager = &MakeGarage();
        RunSeconds(1);
        swipe = &engine::SceneObject::Create("Swipe").AddComponent<GarageVehicleSwipeRotation>(
            [](GarageVehicleSwipeRotation& area) { area.automaticRotationSpeed = 1; });
        RunFrames(1);
    }

    /// The platform's turn about the vertical since the last call, in degrees, -180 to 180.
    float Turned() {
        const float now = engine::ToEuler(manager->carPlatform->Rotation()).y;
        const float step = std::remainder(now - last, 360.f);
        last = now;
        return step;
    }
    void Down(float x) {
        data.position = {x, 300};
        swipe->OnPointerDown(data);
    }
    void Drag(float x) {
        data.position = {x, 300};
        swipe->OnDrag(data);
    }
    void Up() { swipe->OnPointerUp(data); }

    GarageManager* manager = nullptr;
    GarageVehicleSwipeRotation* swipe = nullptr;
    engine::PointerEventData data;
    float last = 0;
};

TEST_F(SwipeRotationTest, ASwipeSpinsTheCarDiesAwayAndTheCarRestsUntilSixSecondsAfterTheRelease) {
    ASSERT_TRUE(CarSettingsHandler::CurrentGarageVehicle());
    Turned();
    int closed = 0;
    CarUpgradeUI::CloseAll.Add(&listener, [&] { ++closed; });
    Down(400);
    EXPECT_EQ(closed, 1);
    // Dragging right turns the car by a negative angle: 0.2 degrees a pixel of the last step.
    Drag(420);
    RunFrames(1);
    EXPECT_NEAR(Turned(), -20 * 0.2f, 1e-3f);
    // A finger held still keeps the last step's speed.
    RunFrames(1);
    EXPECT_NEAR(Turned(), -20 * 0.2f, 1e-3f);

    Up();
    RunFrames(1);
    EXPECT_NEAR(Turned(), -20 * 0.95f * 0.2f, 1e-3f);
    // 20 px decays below 0.01 px after about 149 frames.
    RunFrames(150);
    EXPECT_EQ(swipe->Distance(), 0);
    Turned();
    RunSeconds(3);
    EXPECT_NEAR(Turned(), 0, 1e-4f);
    EXPECT_TRUE(swipe->WasPressed());
    // Six seconds after the release the slow turn builds up again from standing, by 5 % of the gap a frame.
    RunSeconds(3.5f);
    EXPECT_FALSE(swipe->WasPressed());
    EXPECT_GT(swipe->CurrentRotationSpeed(), 0);
    EXPECT_LT(swipe->CurrentRotationSpeed(), 1);
    RunSeconds(3);
    EXPECT_NEAR(swipe->CurrentRotationSpeed(), 1, 0.01f);
    Turned();
    RunFrames(1);
    EXPECT_NEAR(Turned(), 1, 0.01f);
    CarUpgradeUI::CloseAll.RemoveAll(&listener);
}

TEST_F(SwipeRotationTest, ATouchPausesTheTurnAndAnotherCarEndsThePauseButTheSameCarDoesNot) {
    RunSeconds(2);
    ASSERT_GT(swipe->CurrentRotationSpeed(), 0.5f);
    Down(400);
    Up();
    EXPECT_EQ(swipe->CurrentRotationSpeed(), 0);
    RunFrames(1);
    Turned();
    RunSeconds(1);
    EXPECT_NEAR(Turned(), 0, 1e-4f);

    // The car already shown changes nothing: the pause goes on.
    GameplaySettings::VehicleType.SetValue("StarterCoupe");
    RunFrames(1);
    EXPECT_TRUE(swipe->WasPressed());
    // Another car starts its own turn at once.
    GameplaySettings::VehicleType.SetValue("Roadster");
    EXPECT_FALSE(swipe->WasPressed());
    Turned();
    RunFrames(1);
    EXPECT_NEAR(Turned(), 0.05f, 1e-3f);
}

TEST_F(SwipeRotationTest, WithoutAShownCarNothingTurnsButTheSwipeStillDiesAndThePauseEnds) {
    CarSettingsHandler::SetCurrentGarageVehicle({});
    Turned();
    Down(400);
    Drag(460);
    Up();
    RunSeconds(4);
    EXPECT_EQ(swipe->Distance(), 0);
    EXPECT_TRUE(swipe->WasPressed());
    RunSeconds(2.5f);
    EXPECT_FALSE(swipe->WasPressed());
    EXPECT_EQ(swipe->CurrentRotationSpeed(), 0);
    EXPECT_NEAR(Turned(), 0, 1e-4f);
}

} // namespace
} // namespace holdvane
