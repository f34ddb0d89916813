/*
 * Drives routines through a per-frame host and checks when they are stepped, parked, paused and
 * dropped. Registering a routine takes its first step at once, and later steps come from the
 * host's passes as RunFrames advances the frames, so expected counts are usually one plus the
 * number of frames. The value that a routine yields tells the host when to resume it. The cases
 * use both the shared host, reached through static calls, and hosts added to single objects, and
 * check that these do not disturb each other.
 */
#include "engine/core/time.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/foundation_types.h"
#include "foundation/timing/timing_update.h"
#include "support/engine_test.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace Velmoran {
namespace {

using engine::LogLevel;
using engine::Time;

// Length in seconds of the frames that the time limits below count in.
constexpr float frame = 1.f / 60;

/// Notes the clock at each of its steps, then asks to be stepped again after `wait` seconds.
Routine Recorder(std::shared_ptr<std::vector<float>> steps, float wait) {
    // Never returns by itself; it ends when it is killed or its host goes.
    while (true) {
        steps->push_back(Time::Now());
        const float next = TimingUpdate::WaitForSeconds(wait);
        co_yield next;
    }
}

// The yielded value is a resume time: 0 has already passed, so the routine is due in every pass,
// while infinity never comes. Parameters are taken by value because a coroutine copies them into
// its frame; a reference could dangle once the starting expression ends.
Routine YieldsForever(std::shared_ptr<int> steps, float value) {
    while (true) {
        ++*steps;
        co_yield value;
    }
}

// Needs one step more than `steps`, since "done" is written on the resume after the last yield.
// With `steps` at 0 it finishes within its very first step.
Routine Finishes(std::shared_ptr<std::vector<std::string>> trace, std::string name, int steps) {
    for (int step = 0; step < steps; ++step) {
        trace->push_back(name + std::to_string(step));
        co_yield 0.f;
    }
    trace->push_back(name + " done");
}

// Gets through the step taken at registration and throws on the next one, inside a pass of the
// host.
Routine Fails() {
    co_yield 0.f;
    throw std::runtime_error("the wheel came off");
}

// Registers another routine from within its own first step, while the host is still busy with this
// one.
Routine Starts(std::shared_ptr<int> innerSteps) {
    TimingUpdate::RunCoroutine(YieldsForever(innerSteps, 0));
    co_yield 0.f;
}

/// Waits for `other` at its first step, as the garage's wheel swap does.
Routine WaitsFor(std::shared_ptr<std::vector<std::string>> trace, std::string name, Routine other) {
    // The wait is registered by the call, but the routine stops only at the yield, so the returned
    // value must be yielded next.
    const float wait = TimingUpdate::WaitUntilDone(other);
    co_yield wait;
    trace->push_back(name + " goes on");
}

/// The same on a host of an object's own.
Routine WaitsOn(TimingHost* host, std::shared_ptr<std::vector<std::string>> trace, std::string name, Routine other) {
    // The host is held as a raw pointer and must still exist when this step runs.
    const float wait = host->WaitUntilDone(other, true, host);
    co_yield wait;
    trace->push_back(name + " goes on");
}

class TimingUpdateTest : public engine::EngineTest {
protected:
    TimingUpdateTest() { RegisterFoundationTypes(); }
};

TEST_F(TimingUpdateTest, StepsEachRoutineWhenItsResumeTimeHasCome) {
    auto everyFrame = std::make_shared<int>(0);
    auto never = std::make_shared<int>(0);
    auto delayed = std::make_shared<std::vector<float>>();
    TimingUpdate::RunCoroutine(YieldsForever(everyFrame, 0));
    const Routine parked = TimingUpdate::RunCoroutine(YieldsForever(never, std::numeric_limits<float>::infinity()));
    TimingUpdate::RunCoroutine(Recorder(delayed, 2));

    // 150 frames are 2.5 seconds: enough for one wait of 2 seconds to end, too few for a second.
    RunFrames(150);

    EXPECT_EQ(*everyFrame, 151); // the first step at registration, then one per frame
    EXPECT_EQ(*never, 1);
    ASSERT_GE(delayed->size(), 2u);
    EXPECT_GE((*delayed)[1], (*delayed)[0] + 2);
    EXPECT_LT((*delayed)[1], (*delayed)[0] + 2 + frame * 1.5f);

    // A routine that waits forever still holds its place, so the first kill finds it and the
    // second does not.
    EXPECT_TRUE(TimingUpdate::KillCoroutine(parked));
    EXPECT_FALSE(TimingUpdate::KillCoroutine(parked));
}

TEST_F(TimingUpdateTest, DropsRoutinesThatFailOrYieldNaNWithNothingToWaitFor) {
    auto steps = std::make_shared<int>(0);
    TimingUpdate::RunCoroutine(YieldsForever(steps, std::numeric_limits<float>::quiet_NaN()));
    TimingUpdate::RunCoroutine(Fails());
    RunFrames(3);

    // NaN without a registered wait drops the routine after its first step, and does so silently:
    // the one error logged belongs to the routine that threw.
    EXPECT_EQ(*steps, 1);
    const std::vector<std::string> errors = log.Take(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], testing::StartsWith("Exception while running coroutine. (Aborting coroutine)\n"
                                               "the wheel came off\n"));
}

TEST_F(TimingUpdateTest, ARoutineStartedDuringAPassIsSteppedOnceInThatPass) {
    auto inner = std::make_shared<int>(0);
    TimingUpdate::Instance();
    RunFrames(1);
    // Registered between frames, so its first step runs at once; the one that it starts runs in the next pass.
    TimingUpdate::RunCoroutine(Starts(inner));
    // The inner routine takes its first step while the outer one is being registered. The frame
    // that follows adds exactly one; a count of 3 would mean it was stepped twice in that pass.
    EXPECT_EQ(*inner, 1);
    RunFrames(1);
    EXPECT_EQ(*inner, 2);
}

TEST_F(TimingUpdateTest, GrowsByAChunkAndReclaimsFinishedSlotsInOrder) {
    auto trace = std::make_shared<std::vector<std::string>>();
    auto steps = std::make_shared<int>(0);
    TimingUpdate& host = TimingUpdate::Instance();
    // Fills the 512 slots with 256 finishing routines in the even slots and 256 endless ones in
    // the odd slots, so that the finished ones leave gaps all over the array.
    for (int i = 0; i < 512; ++i)
        host.RunCoroutineOnInstance(i % 2 ? YieldsForever(steps, 0) : Finishes(trace, "f", 1));
    EXPECT_EQ(host.SlotCapacity(), 512);
    EXPECT_TRUE(log.Take(LogLevel::Error).empty());

    // The 513th routine does not fit, so the array grows by 128 slots. The growth is reported as
    // an error, yet the routine is accepted.
    host.RunCoroutineOnInstance(Finishes(trace, "last", 100));
    EXPECT_EQ(host.SlotCapacity(), 640);
    EXPECT_THAT(log.Take(LogLevel::Error), testing::ElementsAre("Expanding Size on TimingUpdate"));

    // By now the 256 finished routines have lost their slots. The 256 endless ones and "last"
    // remain, moved together without gaps, so the next free slot is 257.
    RunFrames(65);
    EXPECT_EQ(host.NextUpdateProcessSlot(), 257);
    EXPECT_EQ(host.NumberOfUpdateCoroutines(), 257);
    const std::size_t before = trace->size();
    RunFrames(1);
    EXPECT_EQ(trace->size(), before + 1); // the last one still goes on after the others
    // "last0" was written at registration and each of the 66 frames added one entry, so moving the
    // routine to a lower slot neither skipped nor repeated a step.
    EXPECT_EQ(trace->back(), "last66");
}

TEST_F(TimingUpdateTest, KillingByNameTakesOnlyTheLowerSlot) {
    // Killing by name when there is no shared host answers false and must not create one as a side
    // effect.
    EXPECT_FALSE(TimingUpdate::KillCoroutine("YieldsForever"));
    EXPECT_FALSE(TimingUpdate::HasInstance());
    EXPECT_FALSE(engine::Scenes::FindObject("TimingUpdate"));

    auto first = std::make_shared<int>(0);
    auto second = std::make_shared<int>(0);
    TimingUpdate::RunCoroutine(YieldsForever(first, 0));
    TimingUpdate::RunCoroutine(YieldsForever(second, 0));
    EXPECT_TRUE(engine::Scenes::FindObject("TimingUpdate"));

    EXPECT_TRUE(TimingUpdate::KillCoroutine("YieldsForever"));
    RunFrames(2);
    // Both routines carry the same name, and the one registered first sits in the lower slot. It
    // keeps its single step, while the second gets 1 + 2.
    EXPECT_EQ(*first, 1);
    EXPECT_EQ(*second, 3);
}

TEST_F(TimingUpdateTest, AStoppedHandleTakesItsRoutineOffTheHostThatStepsIt) {
    auto stopped = std::make_shared<int>(0);
    auto killed = std::make_shared<int>(0);
    auto other = std::make_shared<int>(0);
    const Routine first = TimingUpdate::RunCoroutine(YieldsForever(stopped, 0));
    const Routine second = TimingUpdate::RunCoroutine(YieldsForever(killed, 0));
    TimingUpdate::RunCoroutine(YieldsForever(other, 0));
    EXPECT_TRUE(first.IsRunning());
    RunFrames(2);
    // Stopping through the handle and killing through the host must have the same effect: both
    // routines stay at 1 + 2 steps while the third reaches 1 + 2 + 3.
    first.Stop();
    EXPECT_TRUE(TimingUpdate::KillCoroutine(second));
    EXPECT_FALSE(first.IsRunning());
    EXPECT_FALSE(second.IsRunning());
    RunFrames(3);
    EXPECT_EQ(*stopped, 3);
    EXPECT_EQ(*killed, 3);
    EXPECT_EQ(*other, 6);

    // Run again, it goes on where it stopped.
    TimingUpdate::RunCoroutine(first);
    RunFrames(1);
    // The 3 earlier steps, one for registering again and one for the frame.
    EXPECT_EQ(*stopped, 5);
}

TEST_F(TimingUpdateTest, PausingTheSharedHostHoldsOnlyItsRoutines) {
    auto shared = std::make_shared<int>(0);
    auto own = std::make_shared<int>(0);
    TimingUpdate::RunCoroutine(YieldsForever(shared, 0));
    auto& object = engine::SceneObject::Create("Garage car");
    object.AddComponent<TimingUpdate>().RunCoroutineOnInstance(YieldsForever(own, 0));

    TimingUpdate::PauseAllCoroutines();
    RunFrames(3);
    EXPECT_EQ(*shared, 1);
    // The host on the object is not paused by the static call: 1 step at registration and 3
    // frames.
    EXPECT_EQ(*own, 4);

    TimingUpdate::ResumeAllCoroutines();
    RunFrames(1);
    // The three frames missed during the pause are not made up for.
    EXPECT_EQ(*shared, 2);
}

TEST_F(TimingUpdateTest, AHostMadeForAnObjectsOwnRoutinesNeverBecomesTheSharedOne) {
    // A garage car parked inactive keeps its own host; shared routines started after it must not land there.
    auto& car = engine::SceneObject::Create("Garage car");
    car.AddComponent<TimingUpdate>();
    auto shared = std::make_shared<int>(0);
    TimingUpdate::RunCoroutine(YieldsForever(shared, 0));
    EXPECT_EQ(TimingUpdate::Instance().Object().Name(), "TimingUpdate");
    // Had the shared routine landed on the car's host, it would stop here with a single step.
    car.SetActive(false);
    RunFrames(2);
    EXPECT_EQ(*shared, 3);
}

TEST_F(TimingUpdateTest, RoutinesEndWithTheirHost) {
    auto shared = std::make_shared<int>(0);
    auto own = std::make_shared<int>(0);
    TimingUpdate::RunCoroutine(YieldsForever(shared, 0));
    auto& object = engine::SceneObject::Create("Bot");
    object.AddComponent<TimingUpdate>().RunCoroutineOnInstance(YieldsForever(own, 0));

    engine::DestroyImmediately(Ref<engine::SceneObject>(&object));
    // This also removes the shared host, as HasInstance shows below, whereas StopAllCoroutines on
    // a host leaves the host usable.
    TimingUpdate::KillAllCoroutines();
    RunFrames(2);

    EXPECT_EQ(*shared, 1);
    EXPECT_EQ(*own, 1);
    EXPECT_FALSE(TimingUpdate::HasInstance());
}

TEST_F(TimingUpdateTest, StoppingAllOfAHostsRoutinesLeavesOtherHostsAndTheHostItself) {
    auto own = std::make_shared<int>(0);
    auto other = std::make_shared<int>(0);
    auto trace = std::make_shared<std::vector<std::string>>();
    auto& object = engine::SceneObject::Create("Bot");
    TimingUpdate& host = object.AddComponent<TimingUpdate>();
    host.RunCoroutineOnInstance(YieldsForever(own, 0));
    const Routine swap = host.RunCoroutineOnInstance(Finishes(trace, "swap", 3));
    // Parks a routine behind "swap", so that the stop has to clear the waiting list as well as the
    // slots. If "parked" were merely released, it would write its line to the trace.
    host.RunCoroutineOnInstance(WaitsOn(&host, trace, "parked", swap));
    ASSERT_EQ(host.WaitingProcesses().size(), 1u);
    TimingUpdate::RunCoroutine(YieldsForever(other, 0));

    host.StopAllCoroutines();
    RunFrames(4);
    EXPECT_EQ(*own, 1);
    EXPECT_EQ(*other, 5);
    // Neither the routine that was waited for nor the one that waited takes another step.
    EXPECT_THAT(*trace, testing::ElementsAre("swap0"));
    EXPECT_TRUE(host.WaitingProcesses().empty());

    host.RunCoroutineOnInstance(YieldsForever(own, 0));
    RunFrames(1);
    // The counter is shared with the stopped routine: 1 from before, 1 for registering and 1 for
    // the frame. The host still works after stopping everything.
    EXPECT_EQ(*own, 3);
}

TEST_F(TimingUpdateTest, DelayedCallsFollowGameTime) {
    int calls = 0;
    TimingUpdate::CallDelayed(0, [&] { ++calls; });
    // With no delay the action runs before CallDelayed returns, without any frame.
    EXPECT_EQ(calls, 1);

    const float start = Time::Now();
    float calledAt = -1;
    TimingUpdate::CallDelayed(1.5f, [&] { calledAt = Time::Now(); });
    ASSERT_TRUE(RunUntil([&] { return calledAt >= 0; }, 3));
    EXPECT_GE(calledAt, start + 1.5f);
    EXPECT_LT(calledAt, start + 1.5f + frame * 1.5f);

    // At scale 0 the game clock stands still, so 200 frames, well over 1.5 seconds of unscaled
    // frames, never bring the call due.
    Time::SetScale(0);
    TimingUpdate::CallDelayed(1.5f, [&] { ++calls; });
    RunFrames(200);
    EXPECT_EQ(calls, 1);
}

TEST_F(TimingUpdateTest, ContinuousCallsRunEveryPassForTheirTimeframe) {
    int calls = 0;
    bool done = false;
    TimingUpdate::CallContinuously(
        10 * frame, [&] { ++calls; }, [&] { done = true; });
    RunFrames(20);
    EXPECT_TRUE(done);
    // The end of the timeframe falls on a frame boundary, where float rounding decides whether one
    // more call fits; hence 10 or 11.
    EXPECT_GE(calls, 10);
    EXPECT_LE(calls, 11);

    // A routine with no action to call fails at its first call.
    int reference = 0;
    TimingUpdate::CallDelayed(7, 0, [&](int given) { reference = given; });
    EXPECT_EQ(reference, 7);
    TimingUpdate::CallContinuously(7, 1, {});
    RunFrames(1);
    EXPECT_EQ(log.Take(LogLevel::Error).size(), 1u);
}

TEST_F(TimingUpdateTest, APhaseGivenToARepeatedCallChangesNothing) {
    int plain = 0, phased = 0, referenced = 0, periodic = 0;
    // All four start at the same moment with the same timeframe, so their counts can be compared
    // exactly although the number itself may vary. A period of 0 makes the periodic call run as
    // often as the continuous ones.
    TimingUpdate::CallContinuously(10 * frame, [&] { ++plain; });
    TimingUpdate::CallContinuously(10 * frame, UpdatePhase::LateUpdate, [&] { ++phased; });
    TimingUpdate::CallContinuously(3, 10 * frame, UpdatePhase::FixedUpdate, [&](int step) { referenced += step; });
    TimingUpdate::CallPeriodically(10 * frame, 0, UpdatePhase::LateUpdate, [&] { ++periodic; });
    RunFrames(20);
    EXPECT_GE(plain, 10);
    EXPECT_EQ(phased, plain);
    EXPECT_EQ(periodic, plain);
    EXPECT_EQ(referenced, 3 * plain);
}

TEST_F(TimingUpdateTest, AWaitingRoutineGoesOnInTheSamePassAsTheOneItAwaited) {
    auto trace = std::make_shared<std::vector<std::string>>();
    const Routine swap = TimingUpdate::RunCoroutine(Finishes(trace, "swap", 3));
    TimingUpdate::RunCoroutine(WaitsFor(trace, "first", swap));
    TimingUpdate::RunCoroutine(WaitsFor(trace, "second", swap));
    // Waits are grouped by the routine waited for: two waiters on "swap" make one entry.
    EXPECT_EQ(TimingUpdate::Instance().WaitingProcesses().size(), 1u);

    // The third frame finishes "swap", and both waiters go on in that same frame, in the order in
    // which they asked.
    RunFrames(3);
    EXPECT_THAT(*trace,
                testing::ElementsAre("swap0", "swap1", "swap2", "swap done", "first goes on", "second goes on"));
    EXPECT_TRUE(TimingUpdate::Instance().WaitingProcesses().empty());
}

TEST_F(TimingUpdateTest, AWaitForAParkedRoutineResolvesFromTheInsideOut) {
    auto trace = std::make_shared<std::vector<std::string>>();
    const Routine swap = TimingUpdate::RunCoroutine(Finishes(trace, "swap", 2));
    const Routine parked = TimingUpdate::RunCoroutine(WaitsFor(trace, "parked", swap));
    TimingUpdate::RunCoroutine(WaitsFor(trace, "outer", parked));
    // Two different routines are awaited here, "swap" and "parked", so there are two entries.
    // "parked" is itself waiting and must still be accepted as something to wait for.
    EXPECT_EQ(TimingUpdate::Instance().WaitingProcesses().size(), 2u);

    RunFrames(4);
    EXPECT_THAT(*trace, testing::ElementsAre("swap0", "swap1", "swap done", "parked goes on", "outer goes on"));
}

TEST_F(TimingUpdateTest, WaitingForARoutineThatIsNotThereGoesOn) {
    auto trace = std::make_shared<std::vector<std::string>>();
    const Routine finished = TimingUpdate::RunCoroutine(Finishes(trace, "short", 0));
    // The routine ended during registration, so there is nothing to hold for. The result 0 is a
    // resume time already past, and yielding it lets the caller go on; passing false keeps the
    // warning out of the log.
    EXPECT_EQ(TimingUpdate::WaitUntilDone(finished, false), 0);
    EXPECT_TRUE(log.Take(LogLevel::Warning).empty());

    EXPECT_EQ(TimingUpdate::WaitUntilDone(finished), 0);
    EXPECT_THAT(
        log.Take(LogLevel::Warning),
        testing::ElementsAre("WaitUntilDone cannot hold: The coroutine instance that was passed in was not found."));
}

} // namespace
} // namespace Velmoran
