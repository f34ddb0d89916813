/*
 * Records waypoint visits, checkpoint switches and crane animations at chosen moments, then shows
 * earlier moments and resumes from them. The gate tests pass times straight to RecordFrame,
 * SetFrame and StopRewind, while the crane tests write the match clock, from which the crane
 * stamps its changes. SetFrame only shows a moment and keeps what was recorded; StopRewind drops
 * what lies after the given time.
 */
#include "engine/animation/animator.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "match/game_manager.h"
#include "match/rewind/game_state_recorder.h"
#include "match/rewind/state_recorders.h"
#include "match/waypoints/checkpoint.h"
#include "match/waypoints/waypoint.h"
#include "match/waypoints/waypoint_manager.h"
#include "services/remoteconfig/remote_parameters.h"
#include "support/engine_test.h"

#include <string>

namespace holdvane {
namespace {

/// A match scene with the time rewind and a route manager, before any route is placed.
class StateRecordersTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        RemoteParametersUtility::Reset();
        engine::SceneObject& host = engine::SceneObject::Create("Match");
        match = host.AddComponent<GameManager>();
        recorder = host.AddComponent<GameStateRecorder>();
        waypoints = engine::SceneObject::Create("Waypoints").AddComponent<WaypointManager>();
        engine::SceneObject::Create("Group").AddComponent<WaypointGroup>();
    }

    // The gate goes on the object before its recorder, and its index is set in the callback. The
    // tests run a frame after adding gates before they use them or count recorders.
    template <class Gate, class Recorder>
    std::pair<engine::Ref<Gate>, engine::Ref<Recorder>> AddGate(int index) {
        engine::SceneObject& object = engine::SceneObject::Create("Gate" + std::to_string(index));
        engine::Ref<Gate> gate = object.AddComponent<Gate>([&](Gate& made) { made.index = index; });
        return {gate, object.AddComponent<Recorder>()};
    }

    engine::Ref<GameManager> match;
    engine::Ref<GameStateRecorder> recorder;
    engine::Ref<WaypointManager> waypoints;
};

TEST_F(StateRecordersTest, AWaypointVisitIsUndoneBeforeItsTimeAndRecordedAnewAfterAResume) {
    auto [first, firstRecorder] = AddGate<Waypoint, WaypointStateRecorder>(0);
    AddGate<Waypoint, WaypointStateRecorder>(1);
    RunFrames(1);
    ASSERT_EQ(recorder->RecorderCount(), 2u);

    // A visit gets the time of the first RecordFrame that finds the gate visited, so here it is
    // stamped 12 and nothing is kept at 11.9.
    firstRecorder->RecordFrame(11.9f);
    EXPECT_FALSE(firstRecorder->VisitRecorded());
    first->SetIsVisited(true);
    firstRecorder->RecordFrame(12);
    ASSERT_TRUE(firstRecorder->VisitRecorded());
    waypoints->WaypointStateChanged(*first);
    ASSERT_EQ(waypoints->ActiveWaypointIndex(), 1);

    // Going back before the visit also moves the route manager back to gate 0; 12 itself already
    // counts as visited.
    firstRecorder->SetFrame(11.9f);
    EXPECT_FALSE(first->IsVisited());
    EXPECT_EQ(waypoints->ActiveWaypointIndex(), 0);
    firstRecorder->SetFrame(12);
    EXPECT_TRUE(first->IsVisited());
    EXPECT_EQ(waypoints->ActiveWaypointIndex(), 1);

    // SetFrame alone would keep the visit at 12; resuming at 11.9 is what forgets it, so the next
    // one can be stamped 14.
    firstRecorder->SetFrame(11.9f);
    firstRecorder->StopRewind(11.9f);
    EXPECT_FALSE(firstRecorder->VisitRecorded());
    first->SetIsVisited(true);
    firstRecorder->RecordFrame(14);
    firstRecorder->SetFrame(13);
    EXPECT_FALSE(first->IsVisited()) << "the new visit is at 14";
    log.Take(engine::LogLevel::Error);
}

TEST_F(StateRecordersTest, ACheckpointTakesBackItsEnabledStateAndForgetsTheFutureOnResume) {
    auto [checkpoint, checkpointRecorder] = AddGate<Checkpoint, CheckpointStateRecorder>(0);
    auto [idle, idleRecorder] = AddGate<Checkpoint, CheckpointStateRecorder>(1);
    RunFrames(1);

    checkpointRecorder->RecordFrame(1);
    checkpoint->SetIsVisited(true);
    checkpointRecorder->RecordFrame(2);
    checkpoint->SetEnabled(false);
    checkpointRecorder->RecordFrame(3);
    checkpoint->SetEnabled(true);
    checkpointRecorder->RecordFrame(8);
    // Held by reference, so the checks further down see the list after StopRewind has trimmed it.
    const auto& changes = checkpointRecorder->State()->scriptEnabledChanges;

    // The latest change up to 5 is the one at 3, so the checkpoint is off although it was switched
    // on again at 8. The visit at 2 has happened by then, but not yet at 1.5.
    checkpointRecorder->SetFrame(5);
    EXPECT_FALSE(checkpoint->Enabled()) << "as switched at 3";
    EXPECT_TRUE(checkpoint->IsVisited());
    checkpointRecorder->SetFrame(1.5f);
    EXPECT_FALSE(checkpoint->IsVisited());
    checkpointRecorder->SetFrame(5);
    checkpointRecorder->StopRewind(5);
    EXPECT_EQ(changes.Changes().size(), 3u) << "the change at 8 is gone";
    EXPECT_EQ(changes.Changes().back().atTime, 3);
    EXPECT_FALSE(changes.Changes().back().toValue);

    // Without a recorded visit the rewind leaves the enabled state alone.
    idle->SetEnabled(false);
    idleRecorder->SetFrame(0.5f);
    EXPECT_FALSE(idle->Enabled());
    log.Take(engine::LogLevel::Error);
}

TEST_F(StateRecordersTest, WithRecordingSwitchedOffNothingRegisters) {
    RemoteParametersUtility::ReceivedParameters({{"ENABLE_TIME_REWIND", "off"}});
    AddGate<Waypoint, WaypointStateRecorder>(0);
    AddGate<Checkpoint, CheckpointStateRecorder>(1);
    RunFrames(1);
    EXPECT_EQ(recorder->RecorderCount(), 0u);
    RemoteParametersUtility::Reset();
    log.Take(engine::LogLevel::Error);
}

/// A crane that opens and closes in 1 s, recorded as something enters and leaves its zone.
class AnimationStateRecorderTest : public StateRecordersTest {
protected:
    // AnimationStart leads to Otwieranie and AnimationBack to Zamykanie. Each state lasts 1 s, so
    // normalized time equals the seconds since the state began.
    void SetUp() override {
        StateRecordersTest::SetUp();
        auto controller = std::make_shared<engine::AnimatorController>();
        controller->parameters = {{"OnEntry", engine::AnimatorParameter::Kind::Trigger},
                                  {"OnExit", engine::AnimatorParameter::Kind::Trigger}};
        controller->states = {{"Start", 1}, {"Otwieranie", 1}, {"Zamykanie", 1}};
        engine::SceneObject& object = engine::SceneObject::Create("Crane");
        animator = object.AddComponent<engine::Animator>([&](engine::Animator& made) { made.controller = controller; });
        crane = object.AddComponent<AnimationStateRecorder>();
    }
    void At(float time) { match->ElapsedTime = time; }
    std::pair<std::string, float> Shown() const {
        const engine::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo();
        for (const char* name : {"Start", "Otwieranie", "Zamykanie"})
            if (state.IsName(name))
                return {name, state.normalizedTime};
        return {"?", state.normalizedTime};
    }

    engine::Ref<engine::Animator> animator;
    engine::Ref<AnimationStateRecorder> crane;
};

TEST_F(AnimationStateRecorderTest, OpensForTheFirstOccupantAndClosesForTheLast) {
    ASSERT_EQ(recorder->RecorderCount(), 1u);
    At(3);
    // Two enter and one leaves: the count goes 1, 2, 1, and only the step from 0 to 1 writes a
    // change. The second leaving brings it to 0 and writes the closing one.
    crane->AnimationStart();
    crane->AnimationStart();
    crane->AnimationBack();
    EXPECT_EQ(crane->Timeline().list.Changes().size(), 1u) << "one leaving of two keeps it open";
    At(4);
    crane->AnimationBack();
    EXPECT_EQ(crane->InZone(), 0);
    ASSERT_EQ(crane->Timeline().list.Changes().size(), 2u);
    EXPECT_FALSE(crane->Timeline().list.Changes().back().toValue.animStat);
    // Leaving an empty zone still closes.
    At(6);
    // The count stays at 0 instead of going to -1, which would keep the next entry from counting
    // as the first.
    crane->AnimationBack();
    EXPECT_EQ(crane->InZone(), 0);
    EXPECT_EQ(crane->Timeline().list.Changes().size(), 3u);
}

TEST_F(AnimationStateRecorderTest, ShowsEachMomentByPlayingTheChainOfFullAnimations) {
    crane->SetFrame(5);
    EXPECT_EQ(Shown(), std::make_pair(std::string("Zamykanie"), 1.f)) << "nothing recorded";

    At(10);
    crane->AnimationStart();
    At(10.4f);
    crane->AnimationBack();
    struct Case {
        float time;
        std::string state;
        float normalized;
    };
    // Closing was asked for at 10.4, but the opening runs its full second first, from 10 to 11,
    // and the closing from 11 to 12. So 11.2 is 0.2 into the closing, and from 12 on it stays at
    // its end.
    for (const Case& moment : {Case{10.5f, "Otwieranie", 0.5f}, Case{11.2f, "Zamykanie", 0.2f},
                               Case{12, "Zamykanie", 1}, Case{15, "Zamykanie", 1}}) {
        crane->SetFrame(moment.time);
        const auto [state, normalized] = Shown();
        EXPECT_EQ(state, moment.state) << "at " << moment.time;
        EXPECT_NEAR(normalized, moment.normalized, 1e-3) << "at " << moment.time;
    }

    // A resume trims the abandoned future once two frames have passed.
    crane->StopRewind(10.2f);
    // Both changes are still there; the three frames below cover the wait. The closing at 10.4
    // lies after 10.2 and goes, the opening at 10 stays.
    EXPECT_EQ(crane->Timeline().list.Changes().size(), 2u);
    RunFrames(3);
    EXPECT_EQ(crane->Timeline().list.Changes().size(), 1u);
}

} // namespace
} // namespace holdvane
