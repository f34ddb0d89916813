/*
 * Drives coroutine routines on a component of a live scene and checks in which frame each piece of
 * them runs. The routines append words to one shared list; a test starts them through the host,
 * moves time on by frames or seconds, then takes the list and compares it. Taking also empties it,
 * so a comparison sees only what ran since the last take. Starting a routine already runs it to
 * its first wait, so some steps are there before a frame has passed.
 */
#include "engine/core/routine_scheduler.h"
#include "engine/core/time.h"
#include "engine/scene/scene.h"
#include "support/engine_test.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace engine {
namespace {

// Kept outside the component, so that the locals of a routine can still append while their host is
// being destroyed.
std::vector<std::string> steps;

/// Hosts the routines of a test.
class Host : public Component {
public:
    // Appends before it waits: Count(3) writes "count 1" in the starting call and the other two in
    // the next two frames. It then still waits once more, so it finishes in the third frame, not
    // with its last word.
    Routine Count(int upTo) {
        for (int i = 1; i <= upTo; ++i) {
            steps.push_back(fmt::format("count {}", i));
            co_await NextFrame();
        }
    }

    Routine Outer() {
        steps.push_back("outer begins");
        // The inner routine begins within this same step, and the outer one goes on in the frame
        // in which the inner one ends.
        co_await Inner();
        steps.push_back("outer ends");
    }

    Routine Inner() {
        steps.push_back("inner begins");
        co_await NextFrame();
        steps.push_back("inner ends");
    }

    Routine Sleep(float seconds) {
        // Counts game time, so the time scale stretches or stops this wait.
        co_await Seconds(seconds);
        steps.push_back("slept");
    }

    Routine SleepReally(float seconds) {
        co_await RealSeconds(seconds);
        steps.push_back("slept really");
    }

    Routine AwaitOther(Routine other) {
        co_await other;
        steps.push_back("other ended");
    }

    Routine StopSelf() {
        steps.push_back("stopping");
        // Stops the routine that is running right now, by the name of its function. The body still
        // runs on to the next co_await, and that is where it stays.
        StopRoutine("StopSelf");
        co_await NextFrame();
        steps.push_back("never");
    }

    Routine DestroyOwner() {
        // Lives in the frame of the coroutine, so its destructor tells when that frame is torn
        // down.
        struct Witness {
            ~Witness() { steps.push_back("locals gone"); }
        } witness;
        DestroyImmediately(Object());
        co_await NextFrame();
        steps.push_back("never");
    }

    /// Its local reads the host as it goes.
    Routine Watch() {
        struct Witness {
            // The destructor reads the object's name through this pointer, so the coroutine must
            // be torn down while the host and its object still exist.
            const Host* host;
            ~Witness() { steps.push_back("gone from " + host->Object().Name()); }
        } witness{this};
        while (true)
            co_await NextFrame();
    }

    // Pauses three times, at two yields with a plain wait between them, so stepping by hand can
    // tell a yielded value from none.
    Routine Yields() {
        co_yield 2.5f;
        co_await NextFrame();
        co_yield 7;
    }

    Routine Throws() {
        // Waits first, so that the exception comes from a later step and not from the call that
        // starts the routine.
        co_await NextFrame();
        throw std::runtime_error("bad step");
    }

    Routine EachStep() {
        while (true) {
            // Waiting comes first, so nothing is written before the first physics step.
            co_await NextPhysicsStep();
            steps.push_back(fmt::format("step {:.2f} {:.2f}", Time::Now(), Time::Delta()));
        }
    }
};

class RoutineTest : public EngineTest {
protected:
    // The list outlives a single test, so what an earlier one left must go before the next begins.
    RoutineTest() { steps.clear(); }
    void SetUp() override {
        EngineTest::SetUp();
        host = &SceneObject::Create("Host").AddComponent<Host>();
    }
    // Hands over the list and leaves an empty one behind in a single move.
    std::vector<std::string> TakeSteps() { return std::exchange(steps, {}); }

    Host* host = nullptr;
};

TEST_F(RoutineTest, TheFirstStepRunsAtOnceAndNestedRoutinesRunInside) {
    host->StartRoutine(host->Outer());
    EXPECT_THAT(TakeSteps(), ElementsAre("outer begins", "inner begins"));
    RunFrames(1);
    EXPECT_THAT(TakeSteps(), ElementsAre("inner ends", "outer ends"));
}

// Count(3) ends in the third frame and the routine awaiting it goes on in that same frame. The
// sleeper has had only 3/60 = 0.05 s by then and needs three frames more.
TEST_F(RoutineTest, WaitsEndWithGameTimeRealTimeOrAnotherRoutine) {
    const Routine counting = host->StartRoutine(host->Count(3));
    host->StartRoutine(host->AwaitOther(counting));
    host->StartRoutine(host->Sleep(0.1f));
    RunFrames(3);
    EXPECT_THAT(TakeSteps(), ElementsAre("count 1", "count 2", "count 3", "other ended"));
    EXPECT_TRUE(RunUntil([&] { return !steps.empty(); }, 1));
    EXPECT_NEAR(Time::Now(), 0.1, 1e-4) << "six frames of 1/60 s";

    TakeSteps();
    Time::SetScale(0);
    host->StartRoutine(host->Sleep(0.1f));
    host->StartRoutine(host->SleepReally(0.1f));
    RunSeconds(1);
    EXPECT_THAT(TakeSteps(), ElementsAre("slept really")) << "game time stands still";

    // At this scale 9 s of real time make 0.09 s of game time, short of the 0.1 s asked for;
    // another 1.1 s bring it to 0.101 s.
    Time::SetScale(0.01f);
    RunSeconds(9);
    EXPECT_THAT(TakeSteps(), IsEmpty());
    RunSeconds(1.1f);
    EXPECT_THAT(TakeSteps(), ElementsAre("slept"));
}

TEST_F(RoutineTest, RoutinesStopByHandleNameOrAllAndResumeWhereTheyWere) {
    const Routine first = host->StartRoutine(host->Count(5));
    const Routine second = host->StartRoutine(host->Count(5));
    EXPECT_EQ(first.Name(), "Count");
    // Drops the two "count 1" that the starts wrote.
    TakeSteps();
    // Both routines have the same name, so only the handle can pick one; the name then stops the
    // one that is left.
    host->StopRoutine(first);
    EXPECT_FALSE(first.IsRunning());
    RunFrames(1);
    EXPECT_THAT(TakeSteps(), ElementsAre("count 2"));
    host->StopRoutine("Count");
    RunFrames(1);
    EXPECT_THAT(TakeSteps(), IsEmpty());

    // A stopped routine keeps its place, so starting its handle again goes on at once after "count
    // 1".
    host->StartRoutine(first);
    EXPECT_THAT(TakeSteps(), ElementsAre("count 2"));
    host->StartRoutine(host->Count(1));
    host->StopAllRoutines();
    RunFrames(2);
    EXPECT_THAT(TakeSteps(), ElementsAre("count 1"));
    // Stopped is not finished: the handle could be started again.
    EXPECT_TRUE(second.IsRunning() == false && !second.IsFinished());
}

TEST_F(RoutineTest, DeactivationEndsRoutinesAndInactiveObjectsStartNone) {
    const Routine counting = host->StartRoutine(host->Count(5));
    host->Object().SetActive(false);
    RunFrames(2);
    EXPECT_THAT(TakeSteps(), ElementsAre("count 1"));
    EXPECT_FALSE(counting.IsRunning());

    // Refused with an error in the log, and not one step of the routine runs.
    host->StartRoutine(host->Count(1));
    EXPECT_THAT(log.Take(LogLevel::Error), ElementsAre(::testing::HasSubstr("inactive object")));
    host->Object().SetActive(true);
    // Deactivation stopped this routine but kept its place, so it goes on with "count 2".
    host->StartRoutine(counting);
    EXPECT_THAT(TakeSteps(), ElementsAre("count 2"));
}

TEST_F(RoutineTest, ARoutineMayStopItselfOrOutliveItsOwner) {
    const Routine stopping = host->StartRoutine(host->StopSelf());
    RunFrames(2);
    EXPECT_THAT(TakeSteps(), ElementsAre("stopping"));
    EXPECT_FALSE(stopping.IsRunning());

    // Taken before the owner goes, since the plain host pointer must not be followed after that;
    // the reference then tests false.
    const Ref<Host> owner = *host;
    const Routine orphan = host->StartRoutine(host->DestroyOwner());
    EXPECT_FALSE(owner);
    EXPECT_TRUE(orphan.IsFinished());
    RunFrames(2);
    EXPECT_THAT(TakeSteps(), ElementsAre("locals gone"));
}

TEST_F(RoutineTest, ARoutineEndsBeforeTheMemoryOfItsDestroyedOwnerIsFreed) {
    const Routine watching = host->StartRoutine(host->Watch());
    // Unlike DestroyImmediately, the effect is looked for only after a frame. The name in the word
    // shows that the object could still be read when the routine's local went.
    Destroy(host->Object());
    RunFrames(1);
    EXPECT_THAT(TakeSteps(), ElementsAre("gone from Host"));
    EXPECT_TRUE(watching.IsFinished());
}

TEST_F(RoutineTest, ARoutineCanBeSteppedByHand) {
    // Calling the function only makes the routine; nothing of it runs until Step.
    const Routine routine = host->Yields();
    EXPECT_EQ(routine.Yielded(), 0);
    EXPECT_TRUE(routine.Step());
    EXPECT_EQ(routine.Yielded(), 2.5f);
    EXPECT_TRUE(routine.Step());
    // Paused at the plain wait, the routine no longer shows the 2.5 yielded before.
    EXPECT_EQ(routine.Yielded(), 0);
    EXPECT_TRUE(routine.Step());
    EXPECT_EQ(routine.Yielded(), 7);
    // Step returns true when the routine has paused again and false when it ran to its end;
    // stepping a finished one just gives false again.
    EXPECT_FALSE(routine.Step());
    EXPECT_FALSE(routine.Step());
    EXPECT_TRUE(routine.IsFinished());

    const Routine failing = host->Throws();
    EXPECT_TRUE(failing.Step());
    // Stepped by hand, the exception reaches the caller; under the scheduler it goes to the log
    // instead.
    EXPECT_THROW(failing.Step(), std::runtime_error);
}

TEST_F(RoutineTest, AFailingRoutineIsLoggedAndEnds) {
    const Routine failing = host->StartRoutine(host->Throws());
    RunFrames(2);
    EXPECT_THAT(log.Take(LogLevel::Fault), ElementsAre(::testing::HasSubstr("bad step")));
    EXPECT_TRUE(failing.IsFinished());
}

TEST_F(RoutineTest, InsideAStepTheClocksAreTheSteps) {
    host->StartRoutine(host->EachStep());
    // Four frames reach 0.0667 s, so the steps at 0.02, 0.04 and 0.06 s fit and the one at 0.08 s
    // does not.
    RunFrames(4);
    // Frames end at 1/60, 2/60, 3/60 and 4/60 s; steps of 0.02 s fit into them.
    EXPECT_THAT(TakeSteps(), ElementsAre("step 0.02 0.02", "step 0.04 0.02", "step 0.06 0.02"));
    // Outside the steps the delta is that of the frame again, not 0.02.
    EXPECT_NEAR(Time::Delta(), 1.0 / 60, 1e-6);
    EXPECT_NEAR(Time::SmoothDelta(), 1.0 / 60, 1e-6);
    EXPECT_EQ(Time::FrameCount(), 4);
}

TEST_F(RoutineTest, DelayedAndRepeatingCallsGoOnWhileInactive) {
    int once = 0, repeated = 0;
    host->CallAfter(
        0.1f, [&] { ++once; }, "once");
    // The first call comes after 0.05 s and then one every 0.1 s: 0.05, 0.15, 0.25, 0.35 and 0.45
    // make five within half a second.
    host->CallRepeating(
        0.05f, 0.1f, [&] { ++repeated; }, "repeated");
    host->Object().SetActive(false);
    EXPECT_TRUE(host->HasPendingCall("once"));
    RunSeconds(0.5f);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 5);
    EXPECT_FALSE(host->HasPendingCall("once"));
    // Without a name it asks for any pending call, and the repeating one is still there.
    EXPECT_TRUE(host->HasPendingCall());

    host->CancelCalls("repeated");
    RunSeconds(0.5f);
    EXPECT_EQ(repeated, 5);
    EXPECT_FALSE(host->HasPendingCall());

    host->CallAfter(0.1f, [&] { ++once; });
    DestroyImmediately(host->Object());
    RunSeconds(0.5f);
    EXPECT_EQ(once, 1) << "calls end with their component";
}

} // namespace
} // namespace engine
