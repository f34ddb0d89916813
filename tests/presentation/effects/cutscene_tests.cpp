/*
 * Plays the slam cutscene in a running match and checks what it touches: the time scale, the
 * music's pitch, the active camera, a waiting car reset and the vibrator. PlayCutscene may refuse,
 * and the static CutsceneActive flag tells whether a scene is on, so the tests start a scene, wait
 * on that flag and then look at what was put back. The last test leaves the cutscene aside and
 * checks the limits on vibration. Time scale, controller state and core are global, so the fixture
 * resets them around each test.
 */
#include "app/states/init_state.h"
#include "engine/animation/virtual_camera.h"
#include "engine/audio/audio_mixer_group.h"
#include "engine/core/time.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/modules/delayed_core_module.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/services/haptics_service.h"
#include "game_types.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "presentation/audio/vibrations.h"
#include "presentation/cameras/spectator_camera.h"
#include "presentation/cameras/timeline_director_controller.h"
#include "presentation/cameras/virtual_camera_activator.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "progression/live/features.h"
#include "support/engine_test.h"
#include "voxel/scheduling/voxel_collector.h"

namespace holdvane {
namespace {

using CameraType = VirtualCameraActivator::CameraType;
using Velmoran::Core;

/// The game as shipped, started, with a single-player match playing under the shipped match camera and spectator
/// rig, and a car that the player has just smashed.
class CutsceneTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        EngineTest::SetUp();
        Core::Setup();
        ASSERT_TRUE(RunUntil([] { return Core::IsInitialized() && GameplayVisualSettings::ConfigNode(); }, 10));
        // The start-up's own scenes come and go first.
        RunSeconds(2);
        // These classes keep static state that outlives a test, so it is cleared before the match
        // is built.
        TimelineDirectorController::ResetStatics();
        Vibrations::ResetForRestart();
        match = engine::SceneObject::Create("Match").AddComponent<GameManager>();
        // The level has to be loaded before the cameras are placed and the match is set to
        // playing.
        ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
        engine::Instantiate(*engine::Resources::LoadTemplate("Match/MatchCamera"));
        engine::Instantiate(*engine::Resources::LoadTemplate("Match/Spectator"));
        victim = engine::SceneObject::Create("Victim").GetTransform();
        victim->SetPosition({12, 1, 30});
        RunFrames(2);
        match->SetState(GameState::Playing);
        mixer = engine::Resources::Load<engine::AudioMixerGroup>("Audio/Mixer/Master");
    }
    void TearDown() override {
        // A test may end in the middle of slow motion. The time scale belongs to the engine and
        // not to the scene, so it goes back to normal before the shutdown is waited for.
        engine::Time::SetScale(1);
        bool stopped = !Core::IsInitialized();
        if (!stopped)
            Core::Deinitialize([&] { stopped = true; });
        EXPECT_TRUE(RunUntil([&] { return stopped; }, 5));
        RunFrames(2);
        Core::Reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        // The next test starts the game from nothing, as a new process does: its start-up runs in full again.
        InitState::ResetForRestart();
        Velmoran::DelayedCoreModule::ResetForRestart();
        EngineTest::TearDown();
    }
    bool Vibrating() const {
        const auto haptics = Core::GetService<Velmoran::Haptics::IHapticsService>();
        // A missing service or a missing vibrator counts as not vibrating, so neither is
        // dereferenced.
        return haptics && haptics->Vibrator() && haptics->Vibrator()->IsPlaying();
    }
    CameraType Kind() const { return VirtualCameraActivator::Instance()->CurrentCamera(); }

    engine::Ref<GameManager> match;
    engine::Ref<engine::Transform> victim;
    std::shared_ptr<engine::AudioMixerGroup> mixer;
};

TEST_F(CutsceneTest, AMegaSlamSlowsTheMatchAroundARealTimeClipAndPutsEverythingBack) {
    TimelineDirectorController::PlayCutscene(victim);
    // The flag, the target and the vibration are checked before a frame runs, so the call itself
    // must set them.
    ASSERT_TRUE(TimelineDirectorController::CutsceneActive);
    EXPECT_EQ(TimelineDirectorController::CutsceneTarget, victim);
    EXPECT_TRUE(Vibrating());
    RunFrames(1);
    // The clip's first signal hands the view to the spectator rig, which looks at the smashed car.
    EXPECT_EQ(Kind(), CameraType::Spectator);
    EXPECT_TRUE(SpectatorCamera::GetCamera()->IsLive());
    EXPECT_LT(engine::Distance(SpectatorCamera::GetCamera()->lookAt->Position(), victim->Position()), 2);

    RunSeconds(1);
    // A tenth of the way each frame, towards a hundredth of normal speed, and the music's pitch with it.
    EXPECT_NEAR(engine::Time::Scale(), 0.01f, 0.005f);
    // The pitch falls only half as far as the time scale: 0.505 is midway between 1 and 0.01.
    EXPECT_NEAR(mixer->pitch, 0.505f, 0.005f);
    EXPECT_TRUE(TimelineDirectorController::CutsceneActiveMixed());

    ASSERT_TRUE(RunUntil([] { return !TimelineDirectorController::CutsceneActive; }, 3));
    EXPECT_FLOAT_EQ(engine::Time::Scale(), 1);
    EXPECT_FLOAT_EQ(mixer->pitch, 1);
    // The view goes back a frame later than the time scale and the pitch do.
    RunFrames(1);
    EXPECT_EQ(Kind(), CameraType::Cabin);
    EXPECT_TRUE(VirtualCameraActivator::GetCamera()->IsLive());
}

TEST_F(CutsceneTest, ThePlayersCarResetAskedForDuringTheSlamSceneWaitsUntilTheSceneIsOver) {
    auto& car = engine::SceneObject::Create("Car").AddComponent<MultiplayerCarControllerVoxel>();
    car.IsLocalPlayersCar = true;
    RunFrames(1);
    struct Owner : engine::Tracked {
    } owner;
    int resets = 0;
    // The handler counts the resets carried out, which is how a reset that was merely asked for is
    // told from one that was done.
    car.CarReset.Add(&owner, [&](MultiplayerCarControllerVoxel&) { ++resets; });
    TimelineDirectorController::PlayCutscene(victim);
    RunFrames(1);
    car.ResetToSpawnPoint(false, false, false, {}, {}, false, true);
    // The reset stays pending through these frames: the car reports that it is resetting, but the
    // event has not fired.
    RunFrames(30);
    EXPECT_TRUE(car.Resetting());
    EXPECT_EQ(resets, 0);
    ASSERT_TRUE(RunUntil([] { return !TimelineDirectorController::CutsceneActive; }, 3));
    ASSERT_TRUE(RunUntil([&] { return resets == 1; }, 2));

    // A scene that goes before its end, as under a match that is left, holds nothing up.
    RunSeconds(4);
    TimelineDirectorController::PlayCutscene(victim);
    ASSERT_TRUE(TimelineDirectorController::CutsceneActive);
    const auto scene = engine::Scenes::FindComponent<TimelineDirectorController>();
    ASSERT_TRUE(scene);
    engine::Destroy(engine::Ref<engine::SceneObject>(scene->Object()));
    RunFrames(1);
    // The flag is static and would outlive the destroyed scene. If it stayed set, a car reset
    // waiting for the scene would wait on.
    EXPECT_FALSE(TimelineDirectorController::CutsceneActive);
}

TEST_F(CutsceneTest, NoSecondSlamSceneWithinThreeAndAHalfSecondsOfGameTimeNorWithTheOptionOff) {
    TimelineDirectorController::PlayCutscene(victim);
    ASSERT_TRUE(RunUntil([] { return !TimelineDirectorController::CutsceneActive; }, 4));
    // Slowed, the match has run far less than the window.
    TimelineDirectorController::PlayCutscene(victim);
    EXPECT_FALSE(TimelineDirectorController::CutsceneActive);
    // The window has run out by now, so the refusal below comes from the option alone. The last
    // call of the test confirms this, since it succeeds as soon as the option is back on.
    RunSeconds(3.5f);
    VirtualCameraActivator::SlamCamProperty()->SetValue(false);
    TimelineDirectorController::PlayCutscene(victim);
    EXPECT_FALSE(TimelineDirectorController::CutsceneActive);
    // A refused call must leave no trace, neither in the time scale nor in the camera.
    RunFrames(3);
    EXPECT_FLOAT_EQ(engine::Time::Scale(), 1);
    EXPECT_EQ(Kind(), CameraType::Cabin);
    VirtualCameraActivator::SlamCamProperty()->SetValue(true);
    TimelineDirectorController::PlayCutscene(victim);
    EXPECT_TRUE(TimelineDirectorController::CutsceneActive);
}

TEST_F(CutsceneTest, AMatchThatIsNoLongerPlayingKeepsItsTimeScaleUntilTheSlowMotionIsSwitchedOff) {
    TimelineDirectorController::PlayCutscene(victim);
    RunSeconds(0.5f);
    match->SetState(GameState::EndGameAnimation);
    // No frame runs between the state change and this reading, so it is the scale at which the
    // blend was stopped.
    const float slowed = engine::Time::Scale();
    ASSERT_LT(slowed, 0.1f);
    RunSeconds(0.5f);
    // Away from play the blend stops where it was.
    EXPECT_FLOAT_EQ(engine::Time::Scale(), slowed);
}

TEST_F(CutsceneTest, DamageBuzzesAtMostOncePerTenthOfASecondAndNothingVibratesWhenSwitchedOff) {
    const auto vibrator = Core::GetService<Velmoran::Haptics::IHapticsService>()->Vibrator();
    ASSERT_TRUE(vibrator);
    Vibrations::Damage(5);
    EXPECT_TRUE(vibrator->IsPlaying());
    // Cancelling first means that a vibrator found playing later can only have been started by a
    // later call.
    vibrator->Cancel();
    // This hit is stronger than the first and is still dropped, so the interval decides and not
    // the amount of damage.
    Vibrations::Damage(12);
    EXPECT_FALSE(vibrator->IsPlaying());
    // No frame has run since the first hit, so this is also the time of that hit on the
    // collector's clock.
    const float first = VoxelCollector::Time();
    ASSERT_TRUE(RunUntil([&] { return VoxelCollector::Time() >= first + Vibrations::damageInterval; }, 2));
    Vibrations::Damage(1);
    EXPECT_TRUE(vibrator->IsPlaying());
    vibrator->Cancel();

    Vibrations::SetEnabled(false);
    Vibrations::MegaSlam();
    Vibrations::Heavy();
    EXPECT_FALSE(vibrator->IsPlaying());
    Vibrations::SetEnabled(true);
    // Vibrations are enabled again just above, so the silence that follows comes from the feature
    // switch alone. Either switch is enough to stop them.
    Features::Get(Features::VibrationsID)->SetForceOff(true);
    Vibrations::MegaSlam();
    EXPECT_FALSE(vibrator->IsPlaying());
}

} // namespace
} // namespace holdvane
