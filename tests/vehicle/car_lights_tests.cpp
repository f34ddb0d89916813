/*
 * Checks the lights of a car made from its template, from the lamps on its body to the light that
 * stands for them. Lamps report being lit or knocked off through StateChangeEvent, and CarLights
 * moves its HeadLight or puts it out; the brake light and brake flares follow the pedal. The
 * quality settings must be chosen before Coupe makes the car, because they decide whether it gets
 * lights at all.
 */
#include "car_test.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "presentation/cameras/car_cameras.h"
#include "presentation/performance/device_performance_settings.h"
#include "presentation/visuals/small_visuals.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/visuals/brake_lights.h"
#include "vehicle/visuals/car_lights.h"
#include "voxel/objects/attachments/state_change_event.h"

#include <string>
#include <vector>

namespace holdvane {
namespace {

/// The coupe, whose body carries two head lamps at its nose and two brake lamps at its tail, on a device whose
/// quality lights every car.
class CarLightsTest : public CarTest {
protected:
    void SetUp() override {
        CarTest::SetUp();
        // activeQualitySettings is static and outlives the test, so the whole set is kept here and
        // put back in TearDown, whatever a test changes in it.
        saved = DevicePerformanceSettings::activeQualitySettings;
        DevicePerformanceSettings::activeQualitySettings.LightsOnPlayer = true;
        DevicePerformanceSettings::activeQualitySettings.LightsOnBots = true;
    }
    void TearDown() override {
        DevicePerformanceSettings::activeQualitySettings = saved;
        CarTest::TearDown();
    }

    engine::SceneObject& Coupe() {
        const auto original = engine::Resources::LoadTemplate("Prefabs/PerLevel/Vehicles/StarterCoupe/Normal/Car");
        EXPECT_TRUE(original);
        engine::SceneObject& car = engine::Instantiate(*original, {.position = engine::Vector3(0, 0.5f, 0)});
        GameManager::Instance()->SetVehicle(car.GetComponent<Vehicle>());
        EXPECT_TRUE(RunUntil([] { return GameManager::Instance()->IsLevelLoaded(); }, 10));
        GiveControl(car);
        // The car is placed 0.5 m up; this second lets it drop and settle before a test looks at
        // it.
        RunSeconds(1);
        return car;
    }

    static std::vector<engine::Ref<StateChangeEvent>> Lamps(engine::SceneObject& car, const std::string& name) {
        std::vector<engine::Ref<StateChangeEvent>> found;
        // Inactive lamps are included, so the count does not depend on their state. The name must
        // match in full, with its (Clone).
        for (const auto& lamp : car.GetComponentsInChildren<StateChangeEvent>(engine::Inactive::Include))
            if (lamp->Object().Name() == name)
                found.push_back(lamp);
        return found;
    }

    QualityClassParameters saved;
};

TEST_F(CarLightsTest, TheHeadLightSitsAmongItsLitLampsAndGoesOutWithTheLast) {
    engine::SceneObject& car = Coupe();
    const auto lights = car.GetComponent<CarLights>();
    ASSERT_TRUE(lights);
    const auto heads = Lamps(car, "HeadLight(Clone)");
    ASSERT_EQ(heads.size(), 2u);
    ASSERT_EQ(Lamps(car, "BrakeLight(Clone)").size(), 2u);
    ASSERT_TRUE(lights->HeadLight);
    EXPECT_TRUE(lights->HeadLight->Enabled());
    const engine::Vector3 at = lights->HeadLight->GetTransform().LocalPosition();
    EXPECT_NEAR(at.x, 0, 0.01f) << "between the two lamps";
    EXPECT_GT(at.z, 1.5f) << "at the nose";
    EXPECT_GT(engine::Dot(lights->HeadLight->GetTransform().Forward(), car.GetTransform().Forward()), 0.99f);

    // One lamp knocked off: the sum of the lit one over both lamps, half way to the middle.
    const engine::Vector3 left = car.GetTransform().InverseTransformPoint(heads[0]->GetTransform().Position());
    heads[1]->StateChanged(false);
    EXPECT_TRUE(lights->HeadLight->Enabled());
    EXPECT_NEAR(engine::Distance(lights->HeadLight->GetTransform().LocalPosition(), left / 2.f), 0, 1e-3f);
    heads[0]->StateChanged(false);
    EXPECT_FALSE(lights->HeadLight->Enabled());
    heads[0]->StateChanged(true);
    EXPECT_TRUE(lights->HeadLight->Enabled());

    // heads[0] is lit again at this point, so it is SetActive alone that puts the light out.
    lights->SetActive(false);
    EXPECT_FALSE(lights->HeadLight->Enabled());
}

TEST_F(CarLightsTest, TheBrakeLightFollowsThePedalAndStaysOffBelowAHundredthOfItsStrength) {
    engine::SceneObject& car = Coupe();
    const auto lights = car.GetComponent<CarLights>();
    ASSERT_TRUE(lights && lights->BrakeLight);
    EXPECT_FALSE(lights->BrakeLight->Enabled()) << "no brake at rest";
    EXPECT_LT(lights->BrakeLight->GetTransform().LocalPosition().z, -1.5f) << "at the tail";

    // Braking at a standstill drives backwards; the brake light shows a car that slows down.
    Drive(1, 0, 0);
    RunSeconds(2);
    Drive(0, 1, 0);
    // Twelve frames, a fifth of a second, are enough for the light to reach full strength, and
    // further down to go out.
    RunFrames(12);
    EXPECT_TRUE(lights->BrakeLight->Enabled());
    EXPECT_NEAR(lights->BrakeLight->intensity, lights->startIntensity, 1e-3f);
    Drive(0, 0, 0);
    RunFrames(12);
    EXPECT_FALSE(lights->BrakeLight->Enabled());

    // Set directly, 0.005 lies under the cut-off of 0.01 and puts the light out, while 0.5 lights
    // it.
    lights->SetBreakLightIntensity(0.005f);
    EXPECT_FALSE(lights->BrakeLight->Enabled());
    lights->SetBreakLightIntensity(0.5f);
    EXPECT_TRUE(lights->BrakeLight->Enabled());
}

TEST_F(CarLightsTest, BrakeFlaresSwellOnlyWhileAChaseCameraFilmsTheMatch) {
    engine::SceneObject& car = Coupe();
    ASSERT_TRUE(car.GetComponent<BrakeLights>());
    engine::SceneObject& flareObject = engine::SceneObject::Create("BrakeFlare", &car.GetTransform());
    // The callback hands the controller the flare's own transform as its particle, so the scale
    // that size() reads is the one it drives.
    auto& flare = flareObject.AddComponent<BrakeLightController>(
        [&](BrakeLightController& made) { made.particle = &flareObject.GetTransform(); });
    const auto size = [&] { return flareObject.GetTransform().LocalScale().x; };
    ASSERT_FALSE(CameraSettingsManager::Instance().CarCamera());
    Drive(1, 0, 0);
    RunSeconds(2);
    Drive(0, 1, 0);
    RunFrames(12);
    EXPECT_FLOAT_EQ(size(), 1) << "no chase camera, as in the garage";

    engine::SceneObject::Create("CarCamera").AddComponent<CarCameras>();
    ASSERT_TRUE(CameraSettingsManager::Instance().CarCamera());
    // The pedal is still held from above, so the camera is all that has changed: the flare now
    // takes its scale from Intensity().
    RunFrames(2);
    EXPECT_NEAR(size(), car.GetComponent<BrakeLights>()->Intensity(), 1e-5f);
    EXPECT_GT(size(), 1) << "the pedal is held";
    flare.SetEnabled(false);
}

TEST_F(CarLightsTest, TheBodysFlaresPulseOnlyWhileTheLightsAreOn) {
    engine::SceneObject& car = Coupe();
    const auto body = car.GetComponent<CarVoxelCollision>()->carBody;
    ASSERT_TRUE(body);
    engine::SceneObject& lamp = engine::SceneObject::Create("Flare");
    lamp.GetTransform().SetParent(&body->GetTransform());
    auto& flare = lamp.AddComponent<FlareBrightnessAnimation>();
    flare.SetEnabled(false);
    // The car's first CarLights was made before this flare existed. Its replacement has to find
    // the flare under the body and switch it on while being made, as no frame runs before the
    // check.
    engine::DestroyImmediately(car.GetComponent<CarLights>());
    RunFrames(1);
    auto& lights = car.AddComponent<CarLights>();
    EXPECT_TRUE(flare.Enabled());
    lights.SetActive(false);
    EXPECT_FALSE(flare.Enabled());
    lights.SetActive(true);
    EXPECT_TRUE(flare.Enabled());
}

TEST_F(CarLightsTest, TheInvulnerableLookRunsToItsEndAlsoWhenTheCarIsHiddenAndShownMeanwhile) {
    engine::SceneObject& car = Coupe();
    CarVoxelCollision& collision = *car.GetComponent<CarVoxelCollision>();
    ASSERT_TRUE(collision.CarMaterial);
    const auto metallic = [&] { return collision.CarMaterial->GetFloat("_Metallic"); };
    EXPECT_FLOAT_EQ(metallic(), 0);
    // The change takes up to 1.2 s, so hiding the car after two frames falls in the middle of it.
    // If it stopped there, _Metallic would stay short of 1.
    collision.SetInvulnerability(true);
    RunFrames(2);
    // As a spare car of a sequence is hidden until its turn.
    car.SetActive(false);
    RunFrames(1);
    car.SetActive(true);
    RunSeconds(1.2f);
    EXPECT_FLOAT_EQ(metallic(), 1);
    collision.SetInvulnerability(false);
    RunSeconds(1.2f);
    EXPECT_FLOAT_EQ(metallic(), 0);
}

TEST_F(CarLightsTest, NoLightsWhereTheDeviceAllowsNone) {
    // Both flags are cleared, so the result does not hang on whether the car counts as the
    // player's or a bot's.
    DevicePerformanceSettings::activeQualitySettings.LightsOnPlayer = false;
    DevicePerformanceSettings::activeQualitySettings.LightsOnBots = false;
    engine::SceneObject& car = Coupe();
    EXPECT_FALSE(car.GetComponent<CarLights>());
    EXPECT_FALSE(car.GetComponent<CarVoxelCollision>()->carLights);
}

} // namespace
} // namespace holdvane
