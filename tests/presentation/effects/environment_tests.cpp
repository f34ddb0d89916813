/*
 * Checks scenery components by what they leave behind on lights, materials, cameras and property
 * blocks: view culling, lamps, scrolling and low-poly water, and lens flare. Tests on the fixture
 * build scene objects, run a few frames or raise an event, then read the result. Quality and
 * environment settings are statics, so a test writes them before the step that takes them up, and
 * the fixture resets them afterwards. The lens flare test needs no scene and calls the factor
 * functions directly.
 */
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "presentation/performance/device_performance_settings.h"
#include "presentation/visuals/environment_components.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "presentation/visuals/small_visuals.h"
#include "support/engine_test.h"

#include <cmath>

namespace holdvane {
namespace {

class EnvironmentTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        // The active quality is static and outlives the test, so the values found here are kept
        // and written back in TearDown.
        quality = DevicePerformanceSettings::activeQualitySettings;
    }
    void TearDown() override {
        DevicePerformanceSettings::activeQualitySettings = quality;
        GameplayVisualSettings::ActiveEnvironmentSettings = {};
        EngineTest::TearDown();
    }
    QualityClassParameters quality;
};

TEST_F(EnvironmentTest, TheViewIsWorkedOutAgainOnlyPastFiveDegreesOrFiveMetres) {
    auto& eye = engine::SceneObject::Create("Eye");
    eye.AddComponent<engine::Camera>();
    auto& culling = eye.AddComponent<FrustumCulling>();
    RunFrames(1);
    const int first = culling.Recomputations();
    eye.GetTransform().SetRotation(engine::FromEuler(0, 5, 0));
    RunFrames(1);
    EXPECT_EQ(culling.Recomputations(), first);
    // The turn is measured from the last recomputation, not from the previous frame: 5.1 degrees
    // is just 0.1 more than a frame ago, yet it is enough because the view was last worked out at
    // 0.
    eye.GetTransform().SetRotation(engine::FromEuler(0, 5.1f, 0));
    RunFrames(1);
    EXPECT_EQ(culling.Recomputations(), first + 1);
    eye.GetTransform().SetPosition({0, 0, 4.9f});
    RunFrames(1);
    EXPECT_EQ(culling.Recomputations(), first + 1);

    auto& ahead = engine::SceneObject::Create("Ahead");
    ahead.GetTransform().SetPosition({0, 0, 50});
    auto& behind = engine::SceneObject::Create("Behind");
    behind.GetTransform().SetPosition({0, 0, -30});
    auto& nearBehind = engine::SceneObject::Create("NearBehind");
    nearBehind.GetTransform().SetPosition({0, 0, -10});
    // The view was last worked out at the origin, before the 4.9 m move. From either place the
    // outcome is the same: Behind is 30 or 34.9 m away, NearBehind 10 or 14.9 m.
    EXPECT_TRUE(culling.IsObjectVisible(ahead));
    EXPECT_FALSE(culling.IsObjectVisible(behind));
    // Within the 22 m allowance.
    EXPECT_TRUE(culling.IsObjectVisible(nearBehind));
}

TEST_F(EnvironmentTest, LampsFollowTheQualityAndTheNight) {
    auto& lamp = engine::SceneObject::Create("Lamp");
    auto& light = lamp.AddComponent<engine::Light>();
    auto& environment = lamp.AddComponent<EnvironmentLight>([&](EnvironmentLight& e) { e.light = light; });
    struct Case {
        bool lamps, nightOnly, night, lit;
    };
    // Having lamps off wins over everything, so the first case is dark even at night; the night
    // matters only once nightOnly is set.
    for (const Case& c : {Case{false, false, true, false}, Case{true, false, false, true},
                          Case{true, true, false, false}, Case{true, true, true, true}}) {
        DevicePerformanceSettings::activeQualitySettings.LampLights = c.lamps;
        DevicePerformanceSettings::activeQualitySettings.LampsNightOnly = c.nightOnly;
        GameplayVisualSettings::ActiveEnvironmentSettings.ID =
            std::string(c.night ? GameplayVisualSettings::NightID : "Default");
        // No frame runs between this event and the check, so the lamp has to switch while the
        // event is being raised.
        GameplayVisualSettings::SettingsApplied.Raise();
        EXPECT_EQ(light.Enabled(), c.lit) << c.lamps << c.nightOnly << c.night;
    }
    // The last case left the light on. A disabled component no longer answers the event, so the
    // light stays lit although lamps are now off.
    environment.SetEnabled(false);
    DevicePerformanceSettings::activeQualitySettings.LampLights = false;
    GameplayVisualSettings::SettingsApplied.Raise();
    EXPECT_TRUE(light.Enabled());
}

TEST_F(EnvironmentTest, WaterScrollsWithinOneTextureWidthKeepingTheDirectionOfItsSpeed) {
    auto& sea = engine::SceneObject::Create("Sea");
    auto material = std::make_shared<engine::Material>();
    sea.AddComponent<engine::MeshRenderer>([&](engine::MeshRenderer& r) { r.SetSharedMaterial(material); });
    auto& water = sea.AddComponent<WaterAnimation>([](WaterAnimation& w) {
        w.primaryXSpeed = -0.7f;
        w.secondaryYSpeed = 0.45f;
    });
    RunSeconds(3);
    EXPECT_LE(water.PrimaryOffset().x, 0);
    EXPECT_GT(water.PrimaryOffset().x, -1);
    // fmod keeps the sign of its dividend: -0.7 * 3 = -2.1 gives -0.1, and 0.45 * 3 = 1.35 gives
    // 0.35.
    EXPECT_NEAR(water.PrimaryOffset().x, std::fmod(-0.7f * 3, 1.f), 0.05f);
    EXPECT_NEAR(water.SecondaryOffset().y, std::fmod(0.45f * 3, 1.f), 0.05f);
    EXPECT_EQ(material->GetVector("_MainTex_ST").z, water.PrimaryOffset().x);
    EXPECT_EQ(material->GetVector("_DetailAlbedoMap_ST").w, water.SecondaryOffset().y);

    // This object has no renderer and so no material to scroll; the component switches itself off
    // within one frame.
    auto& dry = engine::SceneObject::Create("Dry").AddComponent<WaterAnimation>();
    RunFrames(1);
    EXPECT_FALSE(dry.Enabled());
}

TEST_F(EnvironmentTest, HighQualityWaterReplacesTheMaterialOnlyWhereTheQualityAllowsIt) {
    const auto plain = std::make_shared<engine::Material>();
    const auto fine = std::make_shared<engine::Material>();
    for (const bool allowed : {false, true}) {
        DevicePerformanceSettings::activeQualitySettings.HQWater = allowed;
        auto& lake = engine::SceneObject::Create("Lake");
        auto& renderer = lake.AddComponent<engine::MeshRenderer>();
        auto& water = lake.AddComponent<LowPolyWater>([&](LowPolyWater& w) { w.material = plain; });
        // Refraction is asked for in both rounds, so the round without HQWater shows that the
        // request is dropped together with the fine material.
        lake.AddComponent<WaterQualityController>([&](WaterQualityController& c) {
            c.hqWater = fine;
            c.enableRefraction = true;
        });
        RunFrames(1);
        EXPECT_EQ(renderer.SharedMaterial(), allowed ? fine : plain) << allowed;
        EXPECT_EQ(water.enableReflection, allowed) << allowed;
        EXPECT_EQ(water.enableRefraction, allowed) << allowed;
    }
}

TEST_F(EnvironmentTest, WaterMirrorsTheMainCameraInItsSurfaceAndLooksUnderItFromTheSamePlace) {
    auto& eye = engine::SceneObject::Create("Eye");
    eye.SetTag("MainCamera");
    eye.GetTransform().SetPosition({3, 10, -20});
    eye.GetTransform().SetRotation(engine::FromEuler(20, 10, 0));
    auto& main = eye.AddComponent<engine::Camera>();
    auto& lake = engine::SceneObject::Create("Lake");
    lake.SetLayer(4);
    lake.GetTransform().SetPosition({0, 2, 0});
    auto& renderer = lake.AddComponent<engine::MeshRenderer>();
    auto& water = lake.AddComponent<LowPolyWater>([](LowPolyWater& w) {
        w.enableReflection = w.enableRefraction = true;
        w.reflectionLayers = w.refractionLayers = engine::LayerMask::All();
    });
    RunFrames(1);
    const auto mirror = water.ReflectionCamera(), under = water.RefractionCamera();
    ASSERT_TRUE(mirror && under);
    ASSERT_TRUE(mirror->Enabled() && under->Enabled());
    const engine::Vector3 forward = eye.GetTransform().Forward();
    // Mirroring in the plane y = 2 turns a height of 10 into 2 * 2 - 10 = -6 and flips only the
    // vertical part of the view direction.
    EXPECT_NEAR(engine::Distance(mirror->GetTransform().Position(), {3, -6, -20}), 0, 1e-4f);
    EXPECT_NEAR(engine::Distance(mirror->GetTransform().Forward(), {forward.x, -forward.y, forward.z}), 0, 1e-4f);
    EXPECT_EQ(under->GetTransform().Position(), eye.GetTransform().Position());
    for (const auto& camera : {mirror, under}) {
        EXPECT_LT(camera->depth, main.depth) << "drawn before the view that shows them";
        // Layer 4 is the lake's own. Both layer masks were set to All, so the component has to
        // take that layer out itself.
        EXPECT_FALSE(camera->cullingMask.Contains(4)) << "the water is never in its own pictures";
        EXPECT_EQ(camera->targetTexture->Size(), main.PixelSize() / 2);
    }
    // Near each camera lies what the other side of the surface holds; only its own side is drawn.
    const auto drawn = [](const engine::Camera& camera, float metres) {
        // A point on the camera's axis can only be cut off by the near or far plane, so testing -w
        // <= z <= w in clip space is enough.
        const engine::Vector3 point = camera.GetTransform().Position() + camera.GetTransform().Forward() * metres;
        const engine::Vector4 clip =
            camera.ProjectionMatrix() * camera.WorldToCameraMatrix() * engine::Vector4(point, 1);
        return clip.z >= -clip.w && clip.z <= clip.w;
    };
    // The eye is 8 m above the surface and looks down at 20 degrees, so its axis meets the water
    // after 8 / sin 20 = 23.4 m; the mirrored axis does the same from below. 3 m lies before that
    // crossing, 40 m beyond it.
    EXPECT_FALSE(drawn(*mirror, 3)) << "under the water, in front of the mirrored eye";
    EXPECT_TRUE(drawn(*mirror, 40)) << "above it";
    EXPECT_FALSE(drawn(*under, 3)) << "above the water, in front of the eye";
    EXPECT_TRUE(drawn(*under, 40)) << "under it";

    const engine::MaterialPropertyBlock& block = renderer.PropertyBlock();
    EXPECT_EQ(block.GetFloat("_ReflectionOn"), 1);
    EXPECT_EQ(block.GetFloat("_RefractionOn"), 1);
    EXPECT_EQ(block.GetTexture("_ReflectionTex"), mirror->targetTexture);
    EXPECT_EQ(block.GetTexture("_RefractionTex"), under->targetTexture);

    // A changed flag is taken up on the next frame, whereas disabling the component below has to
    // stop the mirror camera at once.
    water.enableRefraction = false;
    RunFrames(1);
    EXPECT_FALSE(under->Enabled());
    EXPECT_EQ(renderer.PropertyBlock().GetFloat("_RefractionOn"), 0);
    water.SetEnabled(false);
    EXPECT_FALSE(mirror->Enabled()) << "a water switched off costs no pass";
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

TEST(LensFlare, FadesFromTwentyFiveToAHundredAndFiftyMetresAndWhenFacingAway) {
    struct Case {
        float distance, factor;
    };
    // The fade is linear between its ends, (150 - 87.5) / (150 - 25) = 0.5, and is held at 1 and 0
    // outside them.
    for (const Case& c : {Case{10, 1}, Case{25, 1}, Case{87.5f, 0.5f}, Case{150, 0}, Case{400, 0}})
        EXPECT_NEAR(LensFlareController::DistanceFactor(c.distance), c.factor, 1e-5f) << c.distance;
    LensFlareController flare;
    EXPECT_FLOAT_EQ(flare.AngleFactor(-0.5f), 0);
    EXPECT_FLOAT_EQ(flare.AngleFactor(0.7f), 0.7f);
    // This curve is 2 * t, so a factor of 1 is its value at 0.5: an input of 0 falls in the middle
    // of the curve, not at its start.
    flare.distribution = engine::Curve::Linear(0, 0, 1, 2);
    EXPECT_FLOAT_EQ(flare.AngleFactor(0), 1);
}

} // namespace
} // namespace holdvane
