/*
 * Starts the whole game and checks how the stored graphics setting reaches the picture: the
 * post-process look, the fog permission, the HDR offset, the camera's depth textures, the graphics
 * window and the quality preview. The fixture builds one camera object whose controller, volume
 * and three looks are shared by the tests. Much of what is tested lives in static state, so the
 * fixture saves the quality settings on the way in, restores them on the way out and shuts the
 * core down before the next start.
 */
#include "app/states/init_state.h"
#include "data/service/data_service_interface.h"
#include "engine/render/camera.h"
#include "engine/render/image_effect.h"
#include "engine/render/render_settings.h"
#include "engine/render/shader.h"
#include "engine/scene/scene_object.h"
#include "foundation/modules/delayed_core_module.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "game_types.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/cameras/virtual_camera_activator.h"
#include "presentation/effects/camera_effect_controller.h"
#include "presentation/performance/device_performance_settings.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "support/engine_test.h"
#include "tutorial/tutorial_handler.h"
#include "ui/service/ui_service.h"

namespace holdvane {
namespace {

using Velmoran::Core;

/// The game as shipped, started, and a match camera with three looks.
class CameraEffectsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        EngineTest::SetUp();
        Core::Setup();
        ASSERT_TRUE(RunUntil([] { return Core::IsInitialized() && Core::Data; }, 10));
        RunSeconds(2);
        // Tests write to this static object, for example its fog flag and its list of graphics
        // options, so a copy is kept for TearDown to put back.
        quality = DevicePerformanceSettings::activeQualitySettings;
        auto& object = engine::SceneObject::Create("Camera");
        camera = object.AddComponent<engine::Camera>();
        volume = object.AddComponent<engine::PostProcessVolume>();
        for (int i = 0; i < 3; ++i)
            looks.push_back(std::make_shared<engine::PostProcessProfile>());
        // The initializer hands over the looks and the volume, so both have to exist before the
        // controller is added. The blackout component is created inside it, on the same object.
        controller = object.AddComponent<CameraEffectController>([&](CameraEffectController& c) {
            c.profiles2 = looks;
            c.volume = volume;
            c.blackout = object.AddComponent<EdgeArtifactCorrection>();
        });
    }
    void TearDown() override {
        DevicePerformanceSettings::activeQualitySettings = quality;
        // If the start-up failed, SetUp returned early and there is nothing to deinitialize. The
        // flag then starts as true and the wait below passes at once.
        bool stopped = !Core::IsInitialized();
        if (!stopped)
            Core::Deinitialize([&] { stopped = true; });
        // The callback writes to a local variable, so the shutdown is waited for here, and
        // Core::Reset runs only after it has had its chance to finish.
        EXPECT_TRUE(RunUntil([&] { return stopped; }, 5));
        RunFrames(2);
        Core::Reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        // The next test starts the game from nothing, as a new process does: its start-up runs in full again.
        InitState::ResetForRestart();
        Velmoran::DelayedCoreModule::ResetForRestart();
        EngineTest::TearDown();
    }

    QualityClassParameters quality;
    engine::Ref<engine::Camera> camera;
    engine::Ref<engine::PostProcessVolume> volume;
    engine::Ref<CameraEffectController> controller;
    std::vector<std::shared_ptr<engine::PostProcessProfile>> looks;
};

TEST_F(CameraEffectsTest, EachSettingPicksItsLookAndWhetherFogMayShow) {
    // With both fog switches on, what FogAllowed returns below depends on the chosen setting and
    // not on a switch that happened to be off.
    DevicePerformanceSettings::activeQualitySettings.Fog = true;
    GameplayVisualSettings::ActiveEnvironmentSettings.fog = true;
    // The offset under a look depends on the tutorial's stored state. Reading that state here lets
    // the test hold either way.
    const float trained = TutorialHandler::TutorialCompleted() ? 0.9f : 0.8f;
    struct Case {
        int setting;
        int look; ///< -1 for none
        float hdr;
    };
    // Setting numbers are not list positions: 0 gives look 0, but 4 gives look 1 and 5 gives look
    // 2. With -1 there is no look, the volume is off and the offset is 1.
    for (const Case& c : {Case{-1, -1, 1}, Case{0, 0, trained}, Case{4, 1, trained}, Case{5, 2, trained}}) {
        CameraEffectController::SetGraphicsSettings(c.setting);
        EXPECT_EQ(volume->Enabled(), c.look >= 0) << c.setting;
        if (c.look >= 0) {
            EXPECT_EQ(volume->profile, looks[static_cast<std::size_t>(c.look)]) << c.setting;
        }
        EXPECT_EQ(controller->GetActivePostProcessProfile(),
                  c.look >= 0 ? looks[static_cast<std::size_t>(c.look)] : nullptr)
            << c.setting;
        EXPECT_FLOAT_EQ(engine::Shader::GetGlobalFloat("_HDRoffset"), c.hdr) << c.setting;
        EXPECT_EQ(CameraEffectController::FogAllowed(), c.setting == -1);
        // No look carries a haze of its own, so the day's fog stays under every one of them.
        EXPECT_TRUE(engine::RenderSettings::Current().fog) << c.setting;
    }
    // A stored value past the looks has none, where reading it raw would run off the list.
    CameraEffectController::SetGraphicsSettings(7);
    EXPECT_EQ(controller->GetActivePostProcessProfile(), nullptr);
}

TEST_F(CameraEffectsTest, TheToggleCyclesAndTheDefaultIsTheMarkedLookOrZero) {
    // The cycle passes through "no look": from 1 the toggle goes to -1, and from there to 0.
    CameraEffectController::SetGraphicsSettings(1);
    CameraEffectController::ToggleGraphics();
    EXPECT_EQ(CameraEffectController::GetGraphicsSetting(), -1);
    CameraEffectController::ToggleGraphics();
    EXPECT_EQ(CameraEffectController::GetGraphicsSetting(), 0);

    // This is a reference, so the lists assigned below go straight into the active settings. The
    // marked entry wins with its own setting, 2. Without a mark the default is 0, even though the
    // only entry offered has setting 1.
    auto& available = DevicePerformanceSettings::activeQualitySettings.availableGraphics;
    available = {{"Low", 0, false}, {"High", 2, true}};
    EXPECT_EQ(CameraEffectController::DefaultSetting(), 2);
    available = {{"Low", 1, false}};
    EXPECT_EQ(CameraEffectController::DefaultSetting(), 0);
}

TEST_F(CameraEffectsTest, EffectsAskForTheDepthPicturesTheyNeedAndNoMore) {
    using Mode = engine::DepthTextureMode;
    controller->SetEffect(CameraEffects::Blackout, true);
    EXPECT_TRUE(controller->blackout->Enabled());
    EXPECT_EQ(camera->depthTextureMode, Mode::Depth);
    controller->SetEffect(CameraEffects::AO, true);
    // The depth mode is a bit mask. Switching on a second effect adds its bit and must keep the
    // one that the first effect still needs.
    EXPECT_EQ(static_cast<int>(camera->depthTextureMode),
              static_cast<int>(Mode::Depth) | static_cast<int>(Mode::DepthNormals));
    controller->SetEffect(CameraEffects::Blackout, false);
    controller->SetEffect(CameraEffects::AO, false);
    // The mask falls back to None once both effects are off, so no depth request outlives its
    // effect.
    EXPECT_EQ(camera->depthTextureMode, Mode::None);
    EXPECT_FALSE(controller->blackout->Enabled());
    // An effect without a component only keeps its state.
    controller->SetEffect(CameraEffects::Vortex, true);
    EXPECT_TRUE(controller->GetEffect(CameraEffects::Vortex));
    EXPECT_EQ(camera->depthTextureMode, Mode::None);
}

TEST_F(CameraEffectsTest, ThePopupOffersEveryLookOnceAndNoneWithASingleLook) {
    auto* ui = Velmoran::UI::UIService::Current();
    ASSERT_TRUE(ui);
    auto* window = ui->GetWindow<GraphicsWindow>();
    ASSERT_TRUE(window);
    // The list is copied before the window opens, so both button counts are measured against the
    // same number.
    const auto available = DevicePerformanceSettings::activeQualitySettings.availableGraphics;
    window->ShowWithoutTransition();
    RunFrames(2);
    EXPECT_EQ(window->ButtonCount(), static_cast<int>(available.size()));
    // The mark is compared with the stored property before and after the toggle, so the test does
    // not depend on which value the property starts with.
    EXPECT_EQ(window->slamCamOnMark->ActiveSelf(), VirtualCameraActivator::GetSlamCamProperty());
    window->ToggleSlamCam();
    EXPECT_EQ(window->slamCamOnMark->ActiveSelf(), VirtualCameraActivator::GetSlamCamProperty());
    // Opening the window a second time must not add another set of buttons beside the first.
    window->HideWithoutTransition();
    window->ShowWithoutTransition();
    RunFrames(2);
    EXPECT_EQ(window->ButtonCount(), static_cast<int>(available.size()));
}

TEST_F(CameraEffectsTest, TheQualityPreviewReadsItsLevelNeverBelowNoneAndFindsTheMatchCamerasController) {
    // The level is stored before the preview is created, so the preview finds it when it starts.
    // The stored -3 has to come out as 0.
    Core::Data
        ->GetProperty<std::int32_t>("previewQualitySetting", 0,
                                    Velmoran::Data::ContainerKey(Core::Data->DefaultCloudContainerKey()))
        ->SetValue(-3);
    MultiplayerInitVoxel::GameplayCamera = camera;
    auto& preview = engine::SceneObject::Create("Preview").AddComponent<ChangeGraphicsSettings>();
    RunFrames(1);
    EXPECT_EQ(preview.Current(), 0);
    EXPECT_EQ(preview.controller, controller);
    // The gameplay camera is static, while the camera belongs to this test's scene, so the
    // reference is cleared before the scene goes.
    MultiplayerInitVoxel::GameplayCamera = {};
}

TEST_F(CameraEffectsTest, AComponentGroupSwitchesItsComponentsTogetherAndGoesOffWhenItsGroupIsChosen) {
    auto& object = engine::SceneObject::Create("Debug");
    ComponentWithDescription group;
    group.Components = {object.AddComponent<ApplyFrameLimit>(), object.AddComponent<SetRenderPipeline>()};
    group.SelectGroup = 2;
    // The group starts switched off, so one switch turns on the group and both of its components.
    group.SwitchState();
    EXPECT_TRUE(group.Enabled);
    EXPECT_TRUE(group.Components[0]->Enabled() && group.Components[1]->Enabled());
    group.GroupSelected(1);
    EXPECT_TRUE(group.Enabled) << "another group's choice leaves it";
    group.GroupSelected(2);
    EXPECT_FALSE(group.Enabled);
    EXPECT_FALSE(group.Components[0]->Enabled() || group.Components[1]->Enabled());
}

} // namespace
} // namespace holdvane
