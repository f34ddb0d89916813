/*
 * Starts the game and checks how the look of a match is chosen and applied. AssignSetting fills
 * tiers, GetEnvironmentID resolves them to one look, ChangeSettings makes a look active and may
 * turn it into night, and ApplySettings carries it on to gravity, fog and the sun. The colour
 * effect takes its own path, from SetColorType to the colour matrix of two cameras. Much of this
 * state is static, so SetUp brings it to a known start and TearDown puts back what the tests
 * change.
 */
#include "app/states/gameplay_state.h"
#include "engine/math/date_time.h"
#include "engine/physics/physics.h"
#include "engine/reflect/type_of.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "engine/scene/scene_object.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "game_types.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "presentation/performance/device_performance_settings.h"
#include "presentation/visuals/game_light.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "progression/live/special_event_module.h"
#include "support/engine_test.h"

namespace holdvane {
namespace {

using Velmoran::Core;
using Tier = GameplayVisualSettingTiers;

/// The game as shipped, started up to its menu, outside the Christmas weeks.
class GameplayVisualSettingsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        EngineTest::SetUp();
        Core::Setup();
        ASSERT_TRUE(RunUntil([] { return Core::IsInitialized(); }, 5));
        ASSERT_TRUE(
            RunUntil([] { return GameplayVisualSettings::ConfigNode() && SpecialEventModule::Instance(); }, 10));
        // A fixed day in July keeps the Christmas override out of the results, whatever day the
        // tests run on.
        SpecialEventModule::Instance()->CheckDate(engine::DateTime(2026, 7, 1));
        // The tests switch NightMode and Fog in these static settings, so TearDown needs the
        // values found here to put them back.
        quality = DevicePerformanceSettings::activeQualitySettings;
        GameplayVisualSettings::AssignedSettings.clear();
    }
    void TearDown() override {
        DevicePerformanceSettings::activeQualitySettings = quality;
        GameplayState::SetIsInGame(false);
        GameplayVisualSettings::AssignedSettings.clear();
        bool stopped = !Core::IsInitialized();
        if (!stopped)
            Core::Deinitialize([&] { stopped = true; });
        EXPECT_TRUE(RunUntil([&] { return stopped; }, 5));
        RunFrames(2);
        Core::Reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }

    QualityClassParameters quality;
};

TEST_F(GameplayVisualSettingsTest, TheHighestTierNamingAConfiguredLookWinsAndChristmasOverridesThemAll) {
    struct Step {
        Tier tier;
        std::string id;
        std::string expected;
    };
    // The steps build on one another, so their order matters. "Default" at the player's tier beats
    // "Night" at the scenery tier, and "Night" comes back once the player's tier is emptied,
    // because the lower tier kept its entry all along.
    const Step steps[] = {
        {Tier::SceneryTier, "Night", "Night"},
        {Tier::PlayersChoiceTier, "Default", "Default"},
        {Tier::LevelTierForce, "Nowhere", "Default"}, // names no environment: ignored at any tier
        {Tier::SceneryTierForce, "Xmas", "Xmas"},
        {Tier::SceneryTierForce, "", "Default"}, // an emptied tier no longer competes
        {Tier::PlayersChoiceTier, "", "Night"},
        {Tier::SceneryTier, "", ""},
    };
    for (const Step& step : steps) {
        GameplayVisualSettings::AssignSetting(step.tier, step.id);
        EXPECT_EQ(GameplayVisualSettings::GetEnvironmentID(), step.expected)
            << "after tier " << static_cast<int>(step.tier) << " = \"" << step.id << '"';
    }
    // No valid assignment: the default look, with the lookup's complaint.
    GameplayVisualSettings::ChangeSettings("");
    EXPECT_EQ(GameplayVisualSettings::ActiveEnvironmentSettings.ID, "Default");
    EXPECT_TRUE(log.Contains("Environment settings with ID  not found, returning Default"));
    log.Take(engine::LogLevel::Error);

    GameplayVisualSettings::AssignSetting(Tier::LevelTierForce, "Night");
    // "Night" sits in a forcing tier at this point, yet 24 December still gives "Xmas": the date
    // is asked before any tier counts.
    SpecialEventModule::Instance()->CheckDate(engine::DateTime(2026, 12, 24));
    EXPECT_EQ(GameplayVisualSettings::GetEnvironmentID(), "Xmas");
}

TEST_F(GameplayVisualSettingsTest, NightComesByChanceOnlyWhereTheDeviceAllowsItAndTheLookHasAChance) {
    const auto nights = [](const std::string& id, bool allowed) {
        DevicePerformanceSettings::activeQualitySettings.NightMode = allowed;
        int count = 0;
        // Each ChangeSettings call draws for night anew, and IsNight adds 1 or 0 to the count.
        for (int i = 0; i < 200; ++i) {
            GameplayVisualSettings::ChangeSettings(id);
            count += GameplayVisualSettings::IsNight();
        }
        return count;
    };
    EXPECT_EQ(nights("Default", false), 0);
    EXPECT_EQ(nights("Xmas", true), 0) << "a chance of 0 never gives night";
    const int some = nights("Default", true);
    // A chance of a quarter gives about 50 nights in 200 draws, with a standard deviation near 6.
    // The bounds of 20 and 100 lie almost five and more than eight deviations away, so chance
    // alone practically never fails the test.
    EXPECT_GT(some, 20);
    EXPECT_LT(some, 100) << "about a quarter of the draws";
}

TEST_F(GameplayVisualSettingsTest, AppliedInAMatchTheLookSetsGravityFogAndTheSun) {
    GameplayState::SetIsInGame(true);
    auto& sunObject = engine::SceneObject::Create("Sun");
    auto& sun = sunObject.AddComponent<engine::Light>();
    sunObject.AddComponent<GameLight>();
    int applied = 0;
    engine::Tracked listener;
    GameplayVisualSettings::SettingsApplied.Add(&listener, [&] { ++applied; });
    // With night ruled out, "Default" cannot turn into night by chance and bring the fog that the
    // first check expects to be missing.
    DevicePerformanceSettings::activeQualitySettings.NightMode = false;
    DevicePerformanceSettings::activeQualitySettings.Fog = false;

    GameplayVisualSettings::ApplySettings("Default");
    EXPECT_EQ(engine::Physics::Instance().Gravity(), engine::Vector3(0, -20, 0));
    EXPECT_FALSE(engine::RenderSettings::Current().fog) << "the device draws no fog";
    EXPECT_FLOAT_EQ(sun.intensity, 1.15f);
    EXPECT_TRUE(sun.Enabled());

    GameplayVisualSettings::ApplySettings("Night");
    EXPECT_TRUE(engine::RenderSettings::Current().fog) << "night brings its fog on any device";
    EXPECT_FLOAT_EQ(engine::RenderSettings::Current().fogDensity, 0.006f);

    // The loop takes the environments by reference, so the configuration node itself changes and
    // the next ApplySettings reads the new intensity.
    for (auto& environment : GameplayVisualSettings::ConfigNode()->environmentSettings)
        if (environment.ID == "Default")
            environment.DirectionalIntensity = 0.001f;
    GameplayVisualSettings::ApplySettings("Default");
    EXPECT_FALSE(sun.Enabled()) << "a light of 0.001 or less is off";
    // One notice for each of the three ApplySettings calls, including the one that switched the
    // sun off.
    EXPECT_EQ(applied, 3);
}

TEST_F(GameplayVisualSettingsTest, TheChosenColourEffectColoursTheMatchsPictureFromItsLoadOrAtOnceDuringIt) {
    auto& camera = engine::SceneObject::Create("Match camera").AddComponent<engine::Camera>();
    auto& cabin = engine::SceneObject::Create("Cabin camera").AddComponent<engine::Camera>();
    // The effect is expected on both the match camera and the cabin camera, so both are registered
    // before a colour is chosen.
    MultiplayerInitVoxel::GameplayCamera = camera;
    CameraSettingsManager::Instance().RegisterCabinCam(cabin);
    // Sends the orange (1, 0.5, 0) through each camera's colour matrix and compares the three
    // channels. The fourth component of 1 lets a constant offset in the matrix take part. Negative
    // needs that: 1 - 1 = 0, 1 - 0.5 = 0.5 and 1 - 0 = 1.
    const auto expectOrangeBecomes = [&](engine::Vector3 expected, const std::string& why) {
        for (const engine::Camera* view : {&camera, &cabin}) {
            const engine::Vector3 colour(view->colorMatrix * engine::Vector4(1, 0.5f, 0, 1));
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(colour[channel], expected[channel], 0.002f)
                    << why << ", " << view->Object().Name() << ", channel " << channel;
        }
    };

    // Chosen in the menu, it waits for the match.
    GameplayVisualSettings::SetColorType(ColorTypeOverride::Grayscale);
    expectOrangeBecomes({1, 0.5f, 0}, "in the menu");
    GameplayState::SetIsInGame(true);
    GameplayVisualSettings::ApplySettings("Default");
    // The grey agrees with the plain mean, (1 + 0.5 + 0) / 3 = 0.5. The usual luma weights would
    // give about 0.59.
    expectOrangeBecomes({0.5f, 0.5f, 0.5f}, "grey, once the match has loaded");

    // Chosen during the match, it shows at once.
    const struct {
        ColorTypeOverride type;
        engine::Vector3 orange;
    } effects[] = {
        {ColorTypeOverride::Negative, {0, 0.5f, 1}},
        {ColorTypeOverride::Sepia, {0.5925f, 0.692f, 0.539f}},
        {ColorTypeOverride::Default, {1, 0.5f, 0}},
        {ColorTypeOverride::Grayscale, {0.5f, 0.5f, 0.5f}},
    };
    for (const auto& effect : effects) {
        GameplayVisualSettings::SetColorType(effect.type);
        expectOrangeBecomes(effect.orange, engine::EnumName(effect.type));
    }
    // The camera references outlive this test in static and shared objects, so they are emptied
    // before the two cameras go.
    MultiplayerInitVoxel::GameplayCamera = {};
    CameraSettingsManager::Instance().RegisterCabinCam({});
}

} // namespace
} // namespace holdvane
