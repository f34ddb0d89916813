/*
 * Plays a match with one gliding body, rewinds it and compares where the body is shown with where
 * it really was. The fixture loads a match, adds the recorder and starts play; PlayUntil then
 * notes the body's x against the match clock in a map. That map is the reference, and TrackAt
 * reads it back for a time the recorder has set. A body has to be added before PlayUntil runs, and
 * a rewind started before SetTime has an effect.
 */
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "hud/rewind/rewind_controls.h"
#include "match/game_manager.h"
#include "match/rewind/game_state_recorder.h"
#include "match/rewind/rigidbody_state_recorder.h"
#include "presentation/performance/device_performance.h"
#include "services/remoteconfig/remote_parameters.h"
#include "support/engine_test.h"

#include <map>

namespace holdvane {
namespace {

using State = GameStateRecorder::RecorderState;

/// A running match with the time rewind, and a body gliding along x at 1 m/s with no gravity.
class GameStateRecorderTest : public engine::EngineTest {
protected:
    // The device class is chosen before the recorder exists; the slow-device test changes it later
    // and therefore calls InitParameters again. Play starts only once the level has loaded.
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        RemoteParametersUtility::Reset();
        DevicePerformance::SetPlayersChoice(DevicePerformanceClass::Fast);
        DevicePerformance::Instance().InitPerformance();
        match = engine::SceneObject::Create("Match").AddComponent<GameManager>();
        ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
        recorder = engine::SceneObject::Create("Rewind").AddComponent<GameStateRecorder>();
        recorder->ResetRecorderState();
        match->StartWaitingForPlayer();
        match->SetState(GameState::Playing);
    }
    void TearDown() override {
        RemoteParametersUtility::Reset();
        EngineTest::TearDown();
        DevicePerformance::ResetForRestart();
    }

    // Must run before PlayUntil or X, which both go through `body`. Without gravity the body moves
    // only by the velocity the tests give it.
    RigidbodyStateRecorder& AddBody() {
        engine::SceneObject& object = engine::SceneObject::Create("Body");
        object.AddComponent<engine::SphereCollider>();
        body = object.AddComponent<engine::Rigidbody>([](engine::Rigidbody& made) { made.SetUseGravity(false); });
        return object.AddComponent<RigidbodyStateRecorder>();
    }
    /// Runs the match until its clock reads `seconds`, noting where the body was at each frame.
    void PlayUntil(float seconds) {
        // Ends on the first frame at or past `seconds`, so the clock may read slightly more. The
        // velocity is set again on each frame to hold 1 m/s. The clock has to be running, or the
        // loop would not end.
        while (match->ElapsedTime < seconds) {
            body->SetVelocity({1, 0, 0});
            RunFrames(1);
            track[match->ElapsedTime] = body->Object().GetTransform().Position().x;
        }
    }
    /// The body's recorded path at a moment, between the frames around it.
    float TrackAt(float time) const {
        // Interpolates between the first frame at or after `time` and the one before it. With x =
        // 5.0 at 2.0 s and 5.5 at 2.5 s, a time of 2.1 gives 5.0 + 0.5 * 0.1 / 0.5 = 5.1. The time
        // must not lie past the last noted frame.
        const auto after = track.lower_bound(time);
        if (after == track.begin())
            return after->second;
        const auto before = std::prev(after);
        return before->second +
               (after->second - before->second) * (time - before->first) / (after->first - before->first);
    }
    float X() const { return body->Object().GetTransform().Position().x; }

    engine::Ref<GameManager> match;
    engine::Ref<GameStateRecorder> recorder;
    engine::Ref<engine::Rigidbody> body;
    std::map<float, float> track;
    engine::Tracked owner;
};

TEST_F(GameStateRecorderTest, RewindsABodyThroughTheLastThirtySecondsAndGoesOnFromThere) {
    RigidbodyStateRecorder& samples = AddBody();
    ASSERT_TRUE(recorder->Enabled());
    EXPECT_EQ(samples.RecordCount(), 300u);
    // 300 samples over 30 s are 0.1 s apart. After 45 s the oldest 15 s are overwritten, and the
    // window runs from about 15 to 45.
    PlayUntil(45);
    const float endX = X();

    recorder->StartRewind();
    EXPECT_EQ(recorder->State(), State::Rewinding);
    EXPECT_TRUE(match->IsPaused());
    EXPECT_NEAR(recorder->RecordingStartTime(), match->ElapsedTime - 30, 1e-4);
    EXPECT_FLOAT_EQ(recorder->RecordingEndTime(), match->ElapsedTime);

    // Half way along the window is 30 s; the body lies between the two samples around it.
    float shown = -1;
    recorder->TimeSet.Add(&owner, [&](float time) { shown = time; });
    recorder->SetTime(recorder->RecordingStartTime() + 0.5f * recorder->WindowLength());
    EXPECT_NEAR(shown, 30.f, 0.02f);
    EXPECT_NEAR(X(), TrackAt(shown), 0.02f);
    // Outside the window the clock stops at its ends.
    recorder->SetTime(100);
    EXPECT_FLOAT_EQ(match->ElapsedTime, recorder->RecordingEndTime());
    EXPECT_NEAR(X(), endX, 0.02f);
    recorder->SetTime(0);
    EXPECT_FLOAT_EQ(match->ElapsedTime, recorder->RecordingStartTime());

    recorder->SetTime(20);
    // Seven frames are about 0.117 s, enough for exactly one 0.1 s sample, so the index must move
    // on by one; the remainder covers the wrap from 299 to 0.
    const int next = samples.CurrentRecordIndex();
    recorder->StopRewind();
    EXPECT_EQ(recorder->State(), State::Recording);
    EXPECT_FALSE(match->IsPaused());
    // The clock goes on from 20 s, and the next sample overwrites the one after 20 s.
    RunFrames(7);
    EXPECT_NEAR(match->ElapsedTime, 20 + 7 / 60.f, 1e-3);
    EXPECT_EQ(samples.CurrentRecordIndex(), (next + 1) % 300);
    // No velocity is set after the resume, so the body must have its recorded one back. Standing
    // still, it would miss by about 0.117 m, more than the tolerance.
    EXPECT_NEAR(X(), TrackAt(20) + 7 / 60.f, 0.05f);
}

TEST_F(GameStateRecorderTest, AnEarlyRewindOpensTheWindowFromTheStart) {
    AddBody();
    PlayUntil(5);
    recorder->StartRewind();
    // 5 - 30 would be -25, so the start is held at 0.
    EXPECT_FLOAT_EQ(recorder->RecordingStartTime(), 0);
    EXPECT_FLOAT_EQ(recorder->RecordingEndTime(), match->ElapsedTime);
    // Scrubbing only works while rewinding.
    recorder->StopRewind();
    // 1 s lies inside the recorded window, so it is the state and not the range that makes SetTime
    // do nothing.
    const float clock = match->ElapsedTime;
    recorder->SetTime(1);
    EXPECT_FLOAT_EQ(match->ElapsedTime, clock);
}

TEST_F(GameStateRecorderTest, AnEndLimitIsReachedByAJumpInRealTime) {
    AddBody();
    PlayUntil(45);
    // The limit must be set before StartRewind, which uses it up: the window ends at 40, and the
    // limit reads -1 again.
    recorder->SetTimeEndLimit(40);
    recorder->StartRewind();
    EXPECT_EQ(recorder->State(), State::ForcingRewind);
    EXPECT_FLOAT_EQ(recorder->RecordingEndTime(), 40);
    EXPECT_FLOAT_EQ(recorder->RewindTimeEndLimit(), -1);
    // After 15 frames, 0.25 s, the clock is still on its way; after 35 frames, about 0.58 s, it
    // has arrived and scrubbing is open.
    RunFrames(15);
    EXPECT_GT(match->ElapsedTime, 40.5f);
    EXPECT_LT(match->ElapsedTime, 44.5f);
    RunFrames(20);
    EXPECT_EQ(recorder->State(), State::Rewinding);
    EXPECT_FLOAT_EQ(match->ElapsedTime, 40);
    EXPECT_NEAR(X(), TrackAt(40), 0.02f);
}

TEST_F(GameStateRecorderTest, TheMatchEndingStopsRecordingAndAJump) {
    AddBody();
    PlayUntil(3);
    recorder->SetTimeEndLimit(2);
    recorder->StartRewind();
    ASSERT_EQ(recorder->State(), State::ForcingRewind);
    match->GameFinished.Raise();
    EXPECT_EQ(recorder->State(), State::Idle);
    const float clock = match->ElapsedTime;
    RunFrames(40);
    EXPECT_EQ(recorder->State(), State::Idle);
    EXPECT_FLOAT_EQ(match->ElapsedTime, clock);
}

TEST_F(GameStateRecorderTest, TheRemoteSwitchDecidesWhetherAnythingRecords) {
    for (const auto& [value, records] : std::vector<std::pair<std::string, bool>>{
             {"", true}, {"TRUE", true}, {"true", true}, {"false", false}, {"no", false}}) {
        RemoteParametersUtility::ReceivedParameters({{"ENABLE_TIME_REWIND", value}});
        EXPECT_EQ(GameStateRecorder::RecordingEnabled(), records) << '"' << value << '"';
    }
    RemoteParametersUtility::ReceivedParameters({{"ENABLE_TIME_REWIND", "false"}});
    AddBody();
    EXPECT_FALSE(recorder->HasRecording());
    EXPECT_FALSE(recorder->Enabled());
}

TEST_F(GameStateRecorderTest, ASlowDeviceRecordsTenSecondsInThirtyFourSamples) {
    DevicePerformance::SetPlayersChoice(DevicePerformanceClass::Medium_Slow);
    // Runs before the body is added, so that its recorder gets the new count: 34 samples over 10
    // s, about 0.3 s apart.
    recorder->InitParameters();
    RigidbodyStateRecorder& samples = AddBody();
    EXPECT_EQ(samples.RecordCount(), 34u);
    PlayUntil(15);
    recorder->StartRewind();
    EXPECT_NEAR(recorder->WindowLength(), 10, 1e-4);
    // The last going disables the recorder.
    engine::Destroy(&samples.Object());
    RunFrames(1);
    EXPECT_FALSE(recorder->HasRecording());
    EXPECT_FALSE(recorder->Enabled());
}

TEST_F(GameStateRecorderTest, TheSliderSetsTheClockAndOffersPlayOnceTheMomentLiesASecondBack) {
    AddBody();
    engine::SceneObject& play = engine::SceneObject::Create("Play");
    auto& binding = engine::SceneObject::Create("Slider").AddComponent<GameRewindSliderBinding>(
        [&](GameRewindSliderBinding& made) { made.playButton = &play; });
    RunFrames(1);
    binding.HandleValueChanged(0.2f);
    EXPECT_TRUE(play.ActiveSelf()) << "nothing happens before a rewind";
    PlayUntil(31);
    recorder->StartRewind();
    EXPECT_FALSE(play.ActiveSelf()) << "a rewind starts at its newest moment";
    ASSERT_NEAR(recorder->WindowLength(), 30, 1e-4);
    // What counts is the distance to the window's end: 0.95 of 30 s is 1.5 s back and shows the
    // button, 0.97 is 0.9 s back and hides it.
    for (const auto& [value, offered] :
         std::vector<std::pair<float, bool>>{{0.95f, true}, {0.97f, false}, {0.5f, true}}) {
        binding.HandleValueChanged(value);
        EXPECT_EQ(play.ActiveSelf(), offered) << value;
        EXPECT_NEAR(match->ElapsedTime, recorder->RecordingStartTime() + 30 * value, 1e-3) << value;
    }
}

} // namespace
} // namespace holdvane
