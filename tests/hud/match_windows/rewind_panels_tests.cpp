/*
 * Drives the rewind recorder of a running match and checks that the HUD follows it. The fixture
 * loads a level, lets one body be recorded for a while and only then builds the panel with its
 * play button. The tests start a rewind, move its time and stop it directly on the recorder, then
 * read the button's active flag, the panel's valueChanged and the window's visibility.
 */
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "framework/effects/effect.h"
#include "game_types.h"
#include "hud/rewind/rewind_controls.h"
#include "hud/rewind/rewind_panels.h"
#include "match/game_manager.h"
#include "match/rewind/game_state_recorder.h"
#include "match/rewind/rigidbody_state_recorder.h"
#include "presentation/performance/device_performance.h"
#include "services/remoteconfig/remote_parameters.h"
#include "support/engine_test.h"

namespace holdvane {
namespace {

using State = GameStateRecorder::RecorderState;

/// A running match that has recorded a few seconds of a body, and a rewind panel with its play button.
class RewindPanelTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        RemoteParametersUtility::ReceivedParameters({});
        DevicePerformance::SetPlayersChoice(DevicePerformanceClass::Fast);
        DevicePerformance::Instance().InitPerformance();
        match = engine::SceneObject::Create("Match").AddComponent<GameManager>();
        // A failed ASSERT here ends SetUp; the test body is then skipped, but TearDown still runs.
        ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
        recorder = engine::SceneObject::Create("Rewind").AddComponent<GameStateRecorder>();
        recorder->ResetRecorderState();
        match->StartWaitingForPlayer();
        match->SetState(GameState::Playing);
        engine::SceneObject& body = engine::SceneObject::Create("Body");
        body.AddComponent<engine::SphereCollider>();
        body.AddComponent<engine::Rigidbody>([](engine::Rigidbody& made) { made.SetUseGravity(false); });
        body.AddComponent<RigidbodyStateRecorder>();
        // Playing past 5 leaves room for the step of 2 that the first test goes back from the
        // newest moment.
        ASSERT_TRUE(RunUntil([&] { return match->ElapsedTime > 5; }, 10));

        engine::SceneObject& panelObject = engine::SceneObject::Create("Panel");
        panelObject.AddComponent<Velmoran::Effects::Effect>();
        engine::SceneObject& playObject = engine::SceneObject::Create("Play", panelObject.GetTransform());
        play = playObject;
        auto& playEffect = playObject.AddComponent<Velmoran::Effects::Effect>();
        panel = panelObject.AddComponent<RewindPanelAnimationController>(
            [&](RewindPanelAnimationController& made) { made.playButtonEffect = playEffect; });
        RunFrames(1);
    }
    void TearDown() override {
        RemoteParametersUtility::ReceivedParameters({});
        EngineTest::TearDown();
        // The Fast choice made in SetUp is not held by the scene, so it has to be reset separately
        // or it would carry over into later tests.
        DevicePerformance::ResetForRestart();
    }

    engine::Ref<GameManager> match;
    engine::Ref<GameStateRecorder> recorder;
    engine::Ref<RewindPanelAnimationController> panel;
    engine::Ref<engine::SceneObject> play;
};

TEST_F(RewindPanelTest, ThePlayButtonShowsOnlyOnceTheRewindHasGoneBackAndHidesAgainAfterIt) {
    EXPECT_FALSE(play->ActiveSelf());
    EXPECT_TRUE(panel->effect);

    recorder->StartRewind();
    ASSERT_EQ(recorder->State(), State::Rewinding);
    // Staying at the newest moment offers nothing to play on from.
    recorder->SetTime(recorder->RecordingEndTime());
    EXPECT_FALSE(play->ActiveSelf());
    EXPECT_FALSE(panel->valueChanged);

    // No frame runs between this call and the two checks, so the panel has to react within SetTime
    // itself.
    recorder->SetTime(recorder->RecordingEndTime() - 2);
    EXPECT_TRUE(play->ActiveSelf());
    EXPECT_TRUE(panel->valueChanged);

    recorder->StopRewind();
    EXPECT_FALSE(play->ActiveSelf());

    // The next rewind starts without the button again.
    RunFrames(3);
    // The flag was true in the last rewind. It has to be false again at once, before any time is
    // set.
    recorder->StartRewind();
    EXPECT_FALSE(play->ActiveSelf());
    EXPECT_FALSE(panel->valueChanged);
}

TEST_F(RewindPanelTest, TheRewindWindowShowsOnlyWhileTheMatchIsRewound) {
    auto& window = engine::SceneObject::Create("TimeRewind").AddComponent<TimeRewindHud>();
    window.TryInitialize();
    RunFrames(1);
    EXPECT_FALSE(window.IsVisible() || window.IsShowing());

    recorder->StartRewind();
    // Unlike the button, the window gets time to appear and to go. It counts as gone when it is
    // neither visible nor showing.
    ASSERT_TRUE(RunUntil([&] { return window.IsVisible(); }, 2));
    recorder->StopRewind();
    EXPECT_TRUE(RunUntil([&] { return !window.IsVisible() && !window.IsShowing(); }, 2));
}

} // namespace
} // namespace holdvane
