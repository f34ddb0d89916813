/*
 * Applies animation actions to bare scene objects and samples their transforms at chosen game
 * times. Single continuous animations take their phase from the game clock, so their tests wait
 * for a cycle to begin and measure from there, while timed runs and sequences count from the
 * moment they are applied. A sequence names its animations by id, so they are given to the same
 * custom object and played only through the sequence. Tolerances are wide in mid-motion, where a
 * frame's timing shows, and tight where a value should be exact.
 */
#include "foundation/timing/timing_update.h"
#include "level/scripting/actions/animation_modification.h"
#include "level/scripting/actions/animation_sequence_modification.h"
#include "scripting_fixture.h"

#include <gmock/gmock.h>

#include <cmath>

namespace holdvane {
namespace {

class AnimationTest : public ScriptingTest {
protected:
    // Sets nothing but the id and the end vector; a test that needs a duration, move type or
    // offset sets it before handing the action to Make.
    static std::shared_ptr<AnimationModification> Move(std::string id, engine::Vector3 to) {
        auto animation = Element<AnimationModification>(std::move(id));
        animation->toVec = Velmoran::Float3(to);
        return animation;
    }

    // Builds one segment per id, each holding a single animation and lasting the same `seconds`.
    // The ids are moved out of the by-value list.
    static std::shared_ptr<AnimationSequenceModification> Path(std::vector<std::string> segments, float seconds,
                                                               SequenceMoveType type) {
        auto sequence = Element<AnimationSequenceModification>("Path");
        sequence->moveType = type;
        // The entry list is optional and has to exist before the loop can append to it.
        sequence->sequenceEntries.emplace();
        for (std::string& key : segments) {
            auto animation = std::make_shared<CustomAnimation>();
            animation->animationIDs = std::vector<std::string>{std::move(key)};
            auto segment = std::make_shared<CustomAnimationSequenceEntry>();
            segment->duration = seconds;
            segment->animations = std::vector{animation};
            sequence->sequenceEntries->push_back(segment);
        }
        return sequence;
    }

    engine::SceneObject& Box(engine::Vector3 at = engine::Vector3(0)) {
        auto& box = engine::SceneObject::Create("Box");
        box.GetTransform().SetPosition(at);
        return box;
    }

    /// Waits for the start of a cycle of the game clock that continuous animations follow, and gives its time.
    float Align(float period) {
        // The time returned may lie up to 0.02 s into the cycle. For a slide of 10 units in 2 s
        // that is an error of 0.1, within the 0.3 the tests allow.
        EXPECT_TRUE(RunUntil([&] { return std::fmod(Velmoran::TimingUpdate::Now(), period) < 0.02f; }, period + 1));
        return Velmoran::TimingUpdate::Now();
    }

    /// Runs until `seconds` of game time have passed since `start`.
    void RunTo(float start, float seconds) {
        // The goal is counted from `start`, not from the last call, so frame overshoot does not
        // add up over several calls.
        EXPECT_TRUE(RunUntil([&] { return Velmoran::TimingUpdate::Now() >= start + seconds; }, seconds + 1));
    }
};

TEST_F(AnimationTest, ALoopRestartsEveryCycleAndAWaveComesBackAfterTwo) {
    for (const MoveType move : {MoveType::Loop, MoveType::Wave}) {
        SCOPED_TRACE(move == MoveType::Loop ? "loop" : "wave");
        auto slide = Move("Slide", {10, 0, 0});
        slide->moveType = move;
        slide->duration = 2;
        CustomObject& object = Make(move == MoveType::Loop ? "Looper" : "Waver", {}, {}, {slide});
        engine::SceneObject& box = Box();
        // A wave of duration 2 needs 4 s to go out and return, and 4 s is also two whole loops, so
        // both kinds start at phase zero.
        const float start = Align(4);
        object.customActions[0]->ApplyModification(box, nullptr);
        const auto x = [&] { return box.GetTransform().LocalPosition().x; };
        RunTo(start, 1);
        EXPECT_NEAR(x(), 5, 0.3f);
        RunTo(start, 2);
        // After 2 s the loop has wrapped to 0 while the wave is at its far end, 10; this is the
        // sample that tells them apart.
        EXPECT_NEAR(x(), move == MoveType::Loop ? 0 : 10, 0.3f);
        RunTo(start, 4);
        EXPECT_NEAR(x(), 0, 0.3f);
        // The clear names no target and still stops the box.
        object.customActions[0]->ClearModification({}, nullptr);
        RunFrames(2);
        const float stopped = x();
        RunSeconds(0.5f);
        EXPECT_EQ(x(), stopped) << "a clear stops where it is";
    }
}

TEST_F(AnimationTest, PhasesStepPerApplicationAndClearingOneTargetStopsOnlyItsRoutine) {
    auto slide = Move("Slide", {9, 0, 0});
    slide->duration = 3;
    // Each further application starts a third of a cycle ahead, which is 9 / 3 = 3 units along the
    // slide.
    slide->offset = 1.f / 3.f;
    CustomObject& object = Make("Row", {}, {}, {slide});
    CustomAction& action = *object.customActions[0];
    engine::SceneObject& a = Box();
    engine::SceneObject& b = Box();
    engine::SceneObject& c = Box();
    // Starting near phase zero puts the boxes at about 0, 3 and 6. Begun at 0.4 of a cycle, the
    // third would already have wrapped and the difference from the second would be -6.
    Align(3);
    action.ApplyModification(a, nullptr);
    action.ApplyModification(b, nullptr);
    action.ApplyModification(c, nullptr);
    RunFrames(1);
    EXPECT_NEAR(b.GetTransform().LocalPosition().x - a.GetTransform().LocalPosition().x, 3, 0.3f);
    EXPECT_NEAR(c.GetTransform().LocalPosition().x - b.GetTransform().LocalPosition().x, 3, 0.3f);

    action.ClearModification(a, nullptr);
    RunFrames(2);
    const float held = a.GetTransform().LocalPosition().x;
    const float moving = b.GetTransform().LocalPosition().x;
    RunSeconds(0.5f);
    EXPECT_EQ(a.GetTransform().LocalPosition().x, held);
    // The second box must still be moving, which shows that the clear did not reach the whole
    // action.
    EXPECT_NE(b.GetTransform().LocalPosition().x, moving);
}

TEST_F(AnimationTest, RotationKeepsWholeTurnsAndScaleIsAbsolute) {
    auto spin = Element<AnimationModification>("Spin");
    spin->animType = AnimationModTypes::Rotation;
    // Two whole turns end in the orientation they began with, so blending between the end
    // orientations would show no motion; the angles themselves have to be interpolated.
    spin->toVec = Velmoran::Float3(0, 720, 0);
    spin->duration = 4;
    auto grow = Element<AnimationModification>("Grow");
    grow->animType = AnimationModTypes::Scale;
    grow->fromVec = Velmoran::Float3(1, 1, 1);
    grow->toVec = Velmoran::Float3(2, 2, 2);
    grow->duration = 4;
    grow->moveType = MoveType::Wave;
    CustomObject& object = Make("Spinner", {}, {}, {spin, grow});
    engine::SceneObject& box = Box();
    box.GetTransform().SetLocalScale(engine::Vector3(7));
    // The scale wave takes 4 s each way, so 8 s is the shortest period that starts both actions at
    // phase zero.
    const float start = Align(8);
    object.customActions[0]->ApplyModification(box, nullptr);
    object.customActions[1]->ApplyModification(box, nullptr);
    RunTo(start, 1);
    // A quarter of the cycle is half of two turns: the box faces backwards.
    EXPECT_NEAR(engine::Dot(box.GetTransform().Forward(), {0, 0, -1}), 1, 0.05f);
    // A quarter of the way from 1 to 2 is 1.25.
    EXPECT_NEAR(box.GetTransform().LocalScale().x, 1.25f, 0.05f) << "from the authored scale, not the box's 7";
    RunTo(start, 4);
    EXPECT_NEAR(box.GetTransform().LocalScale().x, 2, 0.05f);
}

TEST_F(AnimationTest, ATimedRunRaisesItsClearedEventsOnceWhenItsTimerFinishes) {
    auto slide = Move("Once", {4, 0, 0});
    slide->timerData = std::make_shared<Velmoran::TimerData>();
    slide->timerData->duration = 1;
    slide->timerData->timerType = Velmoran::TimerType::FiniteLoop;
    CustomObject& object = Make("Timed", {}, {}, {slide});
    int cleared = 0;
    engine::Tracked owner;
    object.customActions[0]->PostCleared.Add(&owner, [&] { ++cleared; });
    engine::SceneObject& box = Box();
    // No alignment is needed: the checks look only at the state after the one-second timer has
    // ended.
    object.customActions[0]->ApplyModification(box, nullptr);
    RunSeconds(1.5f);
    EXPECT_EQ(cleared, 1);
    EXPECT_NEAR(box.GetTransform().LocalPosition().x, 4, 1e-3f);
    // A further second would expose a run that started over or raised its event again.
    RunSeconds(1);
    EXPECT_EQ(cleared, 1);
}

TEST_F(AnimationTest, ALoopSequenceTracesAnLAndJumpsBackWhileAContinuousOneClimbs) {
    for (const SequenceMoveType type : {SequenceMoveType::Loop, SequenceMoveType::Continuous}) {
        SCOPED_TRACE(type == SequenceMoveType::Loop ? "loop" : "continuous");
        CustomObject& object = Make(type == SequenceMoveType::Loop ? "Ell" : "Stairs", {}, {},
                                    {Move("Right", {5, 0, 0}), Move("Up", {0, 5, 0}), Path({"Right", "Up"}, 1, type)});
        engine::SceneObject& box = Box();
        const auto at = [&] { return box.GetTransform().LocalPosition(); };
        // The sequence runs from its application, so the start is simply the current time.
        const float start = Velmoran::TimingUpdate::Now();
        object.customActions[2]->ApplyModification(box, nullptr);
        RunTo(start, 0.5f);
        EXPECT_NEAR(at().x, 2.5f, 0.4f);
        EXPECT_NEAR(at().y, 0, 1e-3f);
        RunTo(start, 1.5f);
        EXPECT_NEAR(at().x, 5, 1e-3f) << "the first leg was snapped to its end";
        EXPECT_NEAR(at().y, 2.5f, 0.4f);
        // One pass lasts 2 s, so this is half a second into the second pass. The loop is at 2.5
        // again; the continuous one adds 2.5 to the 5 already reached.
        RunTo(start, 2.5f);
        if (type == SequenceMoveType::Loop) {
            EXPECT_NEAR(at().x, 2.5f, 0.4f) << "back to the start of the L";
            EXPECT_NEAR(at().y, 0, 1e-3f);
        } else {
            EXPECT_NEAR(at().x, 7.5f, 0.4f) << "the next step starts where the last ended";
            EXPECT_NEAR(at().y, 5, 1e-3f);
        }
        // The sequence is never cleared here; each pass ends by destroying the box it moves.
        engine::DestroyImmediately(engine::Ref<engine::SceneObject>(box));
    }
}

TEST_F(AnimationTest, SegmentsOwnTheirShareOfThePassUpToTheirEnd) {
    auto sequence = Path({"A", "B"}, 1, SequenceMoveType::Loop);
    (*sequence->sequenceEntries)[1]->duration = 3;
    // The total is set by hand because the sequence is never applied. With 1 s and 3 s it is 4 s,
    // so the first segment owns progress up to 1 / 4.
    sequence->totalDuration = sequence->GetTotalDuration();
    EXPECT_EQ(sequence->GetSequenceIndexBasedOnProgress(0.1f), 0);
    // The boundary itself still belongs to the segment that ends there.
    EXPECT_EQ(sequence->GetSequenceIndexBasedOnProgress(0.25f), 0);
    EXPECT_EQ(sequence->GetSequenceIndexBasedOnProgress(0.26f), 1);
    // Progress beyond the whole pass stays on the last segment instead of giving an index out of
    // range.
    EXPECT_EQ(sequence->GetSequenceIndexBasedOnProgress(1.5f), 1);
}

TEST_F(AnimationTest, AReversedScaleSegmentDividesAndAFiniteSequenceClearsOnceAtItsEnd) {
    auto grow = Element<AnimationModification>("Grow");
    grow->animType = AnimationModTypes::Scale;
    grow->toVec = Velmoran::Float3(2, 2, 2);
    auto sequence = Path({"Grow"}, 0.5f, SequenceMoveType::Loop);
    (*(*sequence->sequenceEntries)[0]->animations)[0]->reversed = true;
    sequence->moveTypeRepetition = MoveTypeRepetition::Finite;
    // Two passes of 0.5 s end after one second, well inside the two seconds run below.
    sequence->moveRepeats = 2;
    CustomObject& object = Make("Shrinker", {}, {}, {grow, sequence});
    int cleared = 0;
    engine::Tracked owner;
    object.customActions[1]->PostCleared.Add(&owner, [&] { ++cleared; });
    engine::SceneObject& box = Box();
    box.GetTransform().SetLocalScale(engine::Vector3(4));
    object.customActions[1]->ApplyModification(box, nullptr);
    RunSeconds(2);
    EXPECT_EQ(cleared, 1);
    // Reversed growth by 2 divides, 4 / 2 = 2. The second pass starts from 4 again; carrying on
    // from the first would have ended at 1.
    EXPECT_NEAR(box.GetTransform().LocalScale().x, 2, 1e-3f);
}

} // namespace
} // namespace holdvane
