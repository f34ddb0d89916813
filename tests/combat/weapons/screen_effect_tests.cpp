/*
 * Gives image-effect and nitro power-ups to a car and checks what they write into the camera's
 * vortex component and post-processing settings. SetUp loads a small config, builds the match, the
 * camera rig and the car, and waits for the level; Give then creates a power-up by its id and
 * broadcasts it to that car. The tests advance simulated time and read the results through the
 * references and pointers the fixture keeps. Since the effects fade, exact values are read only
 * after waits a little longer than the fade.
 */
#include "combat/powerups/power_up.h"
#include "combat/powerups/power_up_data.h"
#include "combat/powerups/power_up_sync.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/image_effect.h"
#include "engine/scene/scene_object.h"
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/offline_config.h"
#include "game_types.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "presentation/effects/camera_effect_controller.h"
#include "presentation/effects/camera_image_effects.h"
#include "presentation/effects/image_effect_power_up.h"
#include "presentation/effects/power_up_image_effect_manager.h"
#include "progression/live/features.h"
#include "support/engine_test.h"
#include "vehicle/damage/car_voxel_collision.h"

#include <gtest/gtest.h>

#include <set>

namespace holdvane {
namespace {

// Give looks power-ups up by the ids in this text, and each baseType names an entry of BaseTypes.
// Swirl's duration of 5 leaves room for the vortex test, which still expects the full angle after
// 0.5 + 0.6 + 2 = 3.1 s; a duration below that would break its hold check.
constexpr std::string_view configText = R"({
    "holdvane_powerUpDataConfig": {
        "BaseTypes": [{"type": "ImageEffect", "group": "Screen"}, {"type": "Nitro", "group": "Nitro"}],
        "powerUps": [
            {"core_InstanceType": "DrivetrainPowerUpData", "id": "Boost", "baseType": "Nitro", "maxCharges": 10,
             "useAmount": 0.01, "fumesReference": ""},
            {"core_InstanceType": "ImageEffectPowerUpData", "id": "Swirl", "baseType": "ImageEffect", "duration": 5,
             "transitionType": "Vortex"},
            {"core_InstanceType": "ImageEffectPowerUpData", "id": "Grey", "baseType": "ImageEffect", "duration": 5,
             "stackingAllowed": true, "transitionType": "Grayscale"}
        ]
    },
    "battleGame_FeatureSet": {"Predefined": [{"ID": "MinimalUI"}]}
})";

/// A match camera with the switchable effects, a post-processing profile and the transitions of every kind but
/// the tilt, and a car to give power-ups to.
class ScreenEffectTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The config names its record classes as strings in core_InstanceType, so the game types
        // are registered before it is loaded.
        RegisterGameTypes();
        Velmoran::Core::Config = Velmoran::Config::ConfigTools::LoadConfig(
            std::optional<std::string>(Velmoran::WithoutOutsideTimeServers(configText)));
        auto& host = engine::SceneObject::Create("Match");
        const engine::Ref<GameManager> match(&host.AddComponent<GameManager>());
        host.AddComponent<CollectionsManager>();
        engine::SceneObject::Create("PowerUpSync").AddComponent<PowerUpSync>();

        auto& camera = engine::SceneObject::Create("Camera");
        camera.AddComponent<engine::Camera>();
        profile = std::make_shared<engine::PostProcessProfile>();
        // The profile gets settings for colour grading, speed lines and lens distortion only. The
        // last test relies on there being none for Ripple, so adding some here would change its
        // result.
        grading = &profile->GetOrAdd<ColorGradingSettings>();
        speedLines = &profile->GetOrAdd<SpeedLinesSettings>();
        lens = &profile->GetOrAdd<LensDistortionSettings>();
        volume = camera.AddComponent<engine::PostProcessVolume>(
            [&](engine::PostProcessVolume& made) { made.profile = profile; });
        vortex = camera.AddComponent<VortexEffect>();
        controller = camera.AddComponent<CameraEffectController>(
            [&](CameraEffectController& made) { made.vortex = engine::Ref<engine::Component>(vortex); });
        manager = camera.AddComponent<PowerUpImageEffectManager>([&](PowerUpImageEffectManager& made) {
            // Only Vortex is given a component. Blackout has an empty reference like the
            // profile-based entries, yet the last test expects it to stay available with the
            // volume off, so an empty reference alone does not mean that a transition needs
            // post-processing.
            made.transitions = {{ImageEffectTransitionType::Vortex, engine::Ref<engine::Component>(vortex), 1},
                                {ImageEffectTransitionType::Grayscale, {}, 1},
                                {ImageEffectTransitionType::SpeedLines, {}, 1},
                                {ImageEffectTransitionType::LensBend, {}, 1},
                                {ImageEffectTransitionType::Blackout, {}, 1}};
        });
        auto& object = engine::SceneObject::Create("Car");
        object.AddComponent<engine::Rigidbody>();
        car = object.AddComponent<MultiplayerCarControllerVoxel>();
        // The collision component and the controller carry the same id, 4, which is also the id
        // Give passes on as myID.
        object.AddComponent<CarVoxelCollision>().viewID = 4;
        car->myID = 4;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // level that has not loaded.
        ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
    }
    void TearDown() override {
        // Core::Config is static and would otherwise carry these records into the next test.
        Velmoran::Core::Config = nullptr;
        EngineTest::TearDown();
    }

    // The id has to be one from configText, because the new instance is used at once. The caller
    // keeps the returned pointer to use or clear the power-up later.
    std::shared_ptr<PowerUp> Give(std::string_view id) {
        auto powerUp = PowerUpDataHandler::GetPowerUpInstance(id, car->myID);
        powerUp->BroadcastPowerUp(car->Object(), true, car->myID);
        return powerUp;
    }

    std::shared_ptr<engine::PostProcessProfile> profile;
    // The three settings pointers own nothing: they point into profile, which has to live as long
    // as they are read, and are null until SetUp fills them.
    ColorGradingSettings* grading = nullptr;
    SpeedLinesSettings* speedLines = nullptr;
    LensDistortionSettings* lens = nullptr;
    engine::Ref<engine::PostProcessVolume> volume;
    engine::Ref<VortexEffect> vortex;
    engine::Ref<CameraEffectController> controller;
    engine::Ref<PowerUpImageEffectManager> manager;
    engine::Ref<MultiplayerCarControllerVoxel> car;
};

TEST_F(ScreenEffectTest, AVortexFadesInOverASecondHoldsAndFadesOutWhenCleared) {
    EXPECT_FALSE(vortex->Enabled()) << "off until a transition switches it on";
    const auto swirl = Give("Swirl");
    ASSERT_TRUE(swirl->IsApplied());
    EXPECT_TRUE(vortex->Enabled());
    // Half-way through the fade only the open range between 0 and 60 is checked. That catches a
    // jump straight to 60 and a fade that never starts, without tying the test to the shape of the
    // curve.
    RunSeconds(0.5f);
    EXPECT_GT(vortex->angle, 0);
    EXPECT_LT(vortex->angle, 60);
    // 0.5 + 0.6 = 1.1 s, so the one-second fade is over and the angle can be compared exactly.
    RunSeconds(0.6f);
    EXPECT_FLOAT_EQ(vortex->angle, 60) << "fully in after 1 s";
    RunSeconds(2);
    EXPECT_FLOAT_EQ(vortex->angle, 60) << "held while the power-up lasts";
    swirl->ClearPowerUp();
    RunSeconds(1.1f);
    EXPECT_FLOAT_EQ(vortex->angle, 0);
    EXPECT_FALSE(vortex->Enabled()) << "switched off after the fade-out";
}

TEST_F(ScreenEffectTest, ANewImageEffectClearsTheOneBeforeAndGreyRestsAboveZero) {
    const auto swirl = Give("Swirl");
    // Swirl reaches its full angle first, so that the 0 read after Grey proves a fade-out rather
    // than an effect that never began.
    RunSeconds(1.1f);
    const auto grey = Give("Grey");
    EXPECT_FALSE(swirl->IsApplied()) << "only one image effect holds the view";
    EXPECT_TRUE(grey->IsApplied());
    RunSeconds(1.1f);
    EXPECT_FLOAT_EQ(vortex->angle, 0);
    EXPECT_FLOAT_EQ(grading->saturation.value, -100);
    grey->ClearPowerUp();
    RunSeconds(1.1f);
    // The override stays on after the clear, so 8.8 is a value the effect sets on purpose and not
    // one left behind by a released override.
    EXPECT_TRUE(grading->saturation.overridden);
    EXPECT_FLOAT_EQ(grading->saturation.value, 8.8f) << "a greyed view comes back slightly vivid, not at 0";
}

TEST_F(ScreenEffectTest, ANitroBoostBendsTheLensUnlessTheLookIsMinimal) {
    car->IsLocalPlayersCar = true;
    for (const bool minimal : {false, true}) {
        SCOPED_TRACE(minimal);
        Features::MinimalUI()->SetForceOn(minimal);
        const auto nitro = Give("Boost");
        ASSERT_TRUE(nitro->IsApplied());
        ASSERT_TRUE(nitro->UsePowerUp());
        RunSeconds(0.5f);
        EXPECT_GT(speedLines->strength.value, 0.1f) << "the speed lines run in both looks";
        // One comparison covers both looks. With minimal false the intensity has to be below -10;
        // with minimal true it has to be -10 or higher, so the lens is not bent that far.
        EXPECT_EQ(lens->intensity.value < -10, !minimal);
        nitro->UsePowerUpStopped();
        nitro->ClearPowerUp();
        // The wait also lets the second pass of the loop start with an unbent lens.
        RunSeconds(1.5f);
        EXPECT_FLOAT_EQ(lens->intensity.value, 0);
    }
}

TEST_F(ScreenEffectTest, WithoutPostProcessingOnlyTheCameraEffectsCanBePicked) {
    std::set<ImageEffectTransitionType> picked;
    // The choice is random, so it is drawn 60 times into a set. If the five transitions are
    // equally likely, one given transition stays undrawn with a chance of 0.8^60, about 1.5 in a
    // million.
    for (int i = 0; i < 60; ++i)
        picked.insert(manager->GetTransition(ImageEffectTransitionType::Random)->type);
    EXPECT_TRUE(picked.contains(ImageEffectTransitionType::SpeedLines));
    EXPECT_TRUE(picked.contains(ImageEffectTransitionType::Vortex));
    EXPECT_EQ(manager->GetTransition(ImageEffectTransitionType::Ripple), nullptr) << "no such settings in the profile";

    // With the volume off the whole set is compared, which shows both that the profile-based
    // transitions drop out and that the two others are still drawn. Asking for a dropped one by
    // name gives null, just as for Ripple.
    volume->SetEnabled(false);
    picked.clear();
    for (int i = 0; i < 60; ++i)
        picked.insert(manager->GetTransition(ImageEffectTransitionType::Random)->type);
    EXPECT_EQ(picked, (std::set{ImageEffectTransitionType::Vortex, ImageEffectTransitionType::Blackout}));
    EXPECT_EQ(manager->GetTransition(ImageEffectTransitionType::Grayscale), nullptr);
}

} // namespace
} // namespace holdvane
