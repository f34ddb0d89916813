/*
 * Checks routines that a host steps on a worker thread, and the host that steps routines on the
 * physics clock. A worker routine takes its first step on the registering thread, and its later
 * steps on the worker while frames advance. Results cross threads through a shared record, so the
 * cases wait in real time for its flag before they read the name. The remaining cases follow the
 * fixed-step host, its clock and waits requested during a pass.
 */
#include "engine/core/time.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/foundation_types.h"
#include "foundation/timing/timing_fixed_update.h"
#include "foundation/timing/timing_update.h"
#include "support/engine_test.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace Velmoran {
namespace {

using engine::Time;

// Shared between the test thread and the worker. The name is a plain string, so it must be written
// before onWorker is set and read only after onWorker has been seen true; the atomic flag provides
// that order.
struct WorkerRecord {
    std::atomic<int> steps = 0;
    std::atomic<bool> onWorker = false;
    // Evaluated where the record is created, which in these cases is also the thread that
    // registers the routine.
    pid_t registeredOn = gettid();
    std::string threadName;
};

// A routine resumed on another thread must ask the system which thread runs it: the thread's own handle counts as a
// constant to the compiler, which may keep the one that it read before the routine was suspended.
pid_t RunningThread() {
    return gettid();
}

/// Out of line, so that the thread's handle is read where the routine runs now.
[[gnu::noinline]] std::string RunningThreadName() {
    // Linux limits a thread's name to 15 bytes and a terminating zero.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

/// Counts its steps and notes the name of the worker that steps it.
Routine Worker(std::shared_ptr<WorkerRecord> record, int lifetime) {
    for (int step = 0; step < lifetime; ++step) {
        // The step taken at registration runs on the registering thread and is passed over; the
        // name is noted once, at the first step taken elsewhere.
        if (RunningThread() != record->registeredOn && !record->onWorker) {
            record->threadName = RunningThreadName();
            record->onWorker = true;
        }
        ++record->steps;
        co_yield 0.f;
    }
}

Routine Recorder(std::shared_ptr<std::vector<float>> steps, float wait) {
    while (true) {
        steps->push_back(Time::FixedNow());
        const float next = TimingFixedUpdate::WaitForSeconds(wait);
        co_yield next;
    }
}

Routine Steps(std::shared_ptr<int> steps) {
    while (true) {
        ++*steps;
        co_yield 0.f;
    }
}

Routine Short(std::shared_ptr<std::vector<std::string>> trace) {
    trace->push_back("short");
    co_yield 0.f;
    trace->push_back("short done");
}

/// Asks to wait only at its second step, inside a pass.
Routine WaitsLater(std::shared_ptr<std::vector<std::string>> trace, Routine other) {
    co_yield 0.f;
    const float wait = TimingFixedUpdate::WaitUntilDone(other);
    co_yield wait;
    trace->push_back("waiter goes on");
}

class WorkerLaneTest : public engine::EngineTest {
protected:
    WorkerLaneTest() { RegisterFoundationTypes(); }

    /// Frames that give the worker, which polls every millisecond, time to see each one.
    void RunSlowFrames(int count) {
        // Without the pause several frames could go by between two polls, and the worker would
        // miss steps.
        for (int i = 0; i < count; ++i) {
            RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
    }
    static bool WaitReally(const std::function<bool()>& condition) {
        // Waits up to about two seconds of real time without running a frame, then asks once more,
        // so a condition met during the last sleep still counts.
        for (int i = 0; i < 2000 && !condition(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return condition();
    }
};

TEST_F(WorkerLaneTest, StepsOncePerFrameOnItsOwnThreadAndOnlyWhileFramesGoOn) {
    auto record = std::make_shared<WorkerRecord>();
    TimingUpdate& host = TimingUpdate::Instance();
    RunFrames(1);
    host.RunCoroutineOnMultiThread(Worker(record, 1000));
    EXPECT_EQ(record->steps, 1);
    EXPECT_FALSE(record->onWorker);
    EXPECT_TRUE(host.MultiThreadInitialized());

    RunSlowFrames(20);
    ASSERT_TRUE(WaitReally([&] { return record->onWorker.load(); })) << record->steps;
    EXPECT_EQ(record->threadName, "TimingUpdate Th"); // the system keeps 15 bytes of a thread's name
    // Only bounds are possible, since the system decides when the worker runs. Registration and 20
    // frames make 21 steps, and the upper limit leaves room for one more.
    EXPECT_GE(record->steps, 2);
    EXPECT_LE(record->steps, 22); // never twice for one frame

    // The first sleep lets the worker finish with the last frame; during the second no frame is
    // run, so the count must stand still.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const int steps = record->steps;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(record->steps, steps);
}

TEST_F(WorkerLaneTest, AnIdleLaneStopsItsThreadAndALaterRoutineStartsAnother) {
    auto record = std::make_shared<WorkerRecord>();
    TimingUpdate& host = TimingUpdate::Instance();
    host.RunCoroutineOnMultiThread(Worker(record, 2));
    ASSERT_TRUE(host.MultiThreadInitialized());

    // The thread ends some time after its last routine does, so frames are run until it has gone,
    // with a limit that keeps a failure from hanging.
    for (int frame = 0; frame < 200 && host.MultiThreadInitialized(); ++frame)
        RunSlowFrames(1);
    EXPECT_FALSE(host.MultiThreadInitialized());
    EXPECT_EQ(host.NumberOfMultiThreadCoroutines(), 0);
    // One step at registration and one on the worker; the resume that ends the routine is not
    // counted.
    EXPECT_EQ(record->steps, 2);

    auto later = std::make_shared<WorkerRecord>();
    host.RunCoroutineOnMultiThread(Worker(later, 1000));
    EXPECT_TRUE(host.MultiThreadInitialized());
    RunSlowFrames(5);
    EXPECT_TRUE(WaitReally([&] { return later->onWorker.load(); }));
}

TEST_F(WorkerLaneTest, KillingAWorkerRoutineStopsItAndDestroyingTheHostJoinsTheThread) {
    auto killed = std::make_shared<WorkerRecord>();
    auto kept = std::make_shared<WorkerRecord>();
    auto& object = engine::SceneObject::Create("Car processor");
    TimingFixedUpdate& host = object.AddComponent<TimingFixedUpdate>();
    const Routine routine = host.RunCoroutineOnMultiThread(Worker(killed, 1000));
    host.RunCoroutineOnMultiThread(Worker(kept, 1000));
    EXPECT_TRUE(host.KillCoroutineOnMultiThread(routine));
    EXPECT_FALSE(host.KillCoroutineOnMultiThread(routine));

    RunSlowFrames(10);
    ASSERT_TRUE(WaitReally([&] { return kept->onWorker.load(); }));
    EXPECT_EQ(kept->threadName, "TimingFixedUpda");
    // The kill came before any frame, so the step at registration is the only one.
    EXPECT_EQ(killed->steps, 1);

    engine::DestroyImmediately(Ref<engine::SceneObject>(&object));
    // Read without a settling sleep: destroying the host waits for its thread to end, so no step
    // can still be under way.
    const int steps = kept->steps;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    RunSlowFrames(3);
    EXPECT_EQ(kept->steps, steps);
}

TEST_F(WorkerLaneTest, WaitingInTheWorkerLaneNeedsASharedInstance) {
    EXPECT_ANY_THROW(TimingUpdate::WaitForSecondsInMultiThread(1));
    TimingUpdate::Instance();
    RunFrames(1);
    // The result is a point in time on the game clock, not a duration.
    EXPECT_FLOAT_EQ(TimingUpdate::WaitForSecondsInMultiThread(1), Time::Now() + 1);
}

using TimingFixedUpdateTest = WorkerLaneTest;

TEST_F(TimingFixedUpdateTest, StepsOncePerPhysicsStepOnTheStepClock) {
    EXPECT_FALSE(engine::Scenes::FindObject("Tavrenil"));
    TimingFixedUpdate& host = TimingFixedUpdate::Instance();
    EXPECT_TRUE(engine::Scenes::FindObject("Tavrenil"));
    // An empty reference does not lead to a second host: the next call returns the same one.
    TimingFixedUpdate::SetInstance({});
    EXPECT_EQ(&TimingFixedUpdate::Instance(), &host);

    auto steps = std::make_shared<int>(0);
    auto delayed = std::make_shared<std::vector<float>>();
    TimingFixedUpdate::RunCoroutine(Steps(steps));
    TimingFixedUpdate::RunCoroutine(Recorder(delayed, 0.1f));
    const float start = Time::FixedNow();
    RunFrames(60);

    // The clock's advance divided by the step length gives the number of physics steps, rounded
    // because both are floats. The extra 1 is the step at registration.
    EXPECT_EQ(*steps, 1 + static_cast<int>(std::lround((Time::FixedNow() - start) / Time::FixedDelta())));
    ASSERT_GE(delayed->size(), 2u);
    EXPECT_GE((*delayed)[1], (*delayed)[0] + 0.1f - 1e-5f);
    // The wait must end at the first physics step at or after 0.1 seconds. The small margin
    // absorbs float error where that time falls exactly on a step.
    EXPECT_LT((*delayed)[1], (*delayed)[0] + 0.1f + Time::FixedDelta() - 1e-5f);
}

TEST_F(TimingFixedUpdateTest, AWaitAskedForInsideAPassTakesEffectInThatPass) {
    auto trace = std::make_shared<std::vector<std::string>>();
    const Routine awaited = TimingFixedUpdate::RunCoroutine(Short(trace));
    // "short" was registered first, so it finishes in the pass before the waiter's turn comes. The
    // waiter must then go on instead of parking behind a routine that will not finish again.
    TimingFixedUpdate::RunCoroutine(WaitsLater(trace, awaited));
    ASSERT_TRUE(RunUntil([&] { return trace->size() == 3; }, 1));
    EXPECT_THAT(*trace, testing::ElementsAre("short", "short done", "waiter goes on"));
    EXPECT_TRUE(TimingFixedUpdate::Instance().WaitingProcesses().empty());
}

} // namespace
} // namespace Velmoran
