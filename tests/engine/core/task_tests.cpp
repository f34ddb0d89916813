/*
 * Checks how tasks settle by result, failure or cancellation, and how work on other threads gets
 * back to the main one. Tasks are settled by a source, a delay or the end of their owner, and
 * coroutines that await them leave words in a shared list. Frames are run by hand, because delays,
 * waiting routines and posted calls make progress with them.
 */
#include "engine/core/job_pool.h"
#include "engine/core/main_thread.h"
#include "engine/core/task.h"
#include "engine/core/time.h"
#include "engine/scene/scene.h"
#include "support/engine_test.h"

#include <atomic>
#include <thread>

using ::testing::ElementsAre;

namespace engine {
namespace {

std::vector<std::string> taskSteps;

class Waiter : public Component {
public:
    // The task is taken by value, so the coroutine holds its own handle across the wait.
    Task<int> Twice(Task<int> task) {
        const int value = co_await task;
        taskSteps.push_back("awaited");
        co_return value * 2;
    }

    Task<> Sleep(float seconds) {
        Task<> delay = Delay(seconds);
        co_await delay;
        taskSteps.push_back("woke");
    }

    Routine AwaitTask(Task<int> task) {
        co_await task;
        taskSteps.push_back(fmt::format("routine saw {}", task.Result()));
    }
};

class TaskTest : public EngineTest {
protected:
    TaskTest() { taskSteps.clear(); }
};

TEST_F(TaskTest, TasksAwaitEachOtherAndGiveResults) {
    Waiter& waiter = SceneObject::Create("Waiter").AddComponent<Waiter>();
    const TaskSource<int> source;
    const Task<int> doubled = waiter.Twice(source.GetTask());
    waiter.StartRoutine(waiter.AwaitTask(source.GetTask()));
    EXPECT_FALSE(doubled.IsDone());
    source.Succeed(21);
    // The first result stands: with 21 kept the doubled value is 42, where 5 would have made it
    // 10.
    source.Succeed(5);
    // The awaiting task has ended before any frame has run.
    EXPECT_TRUE(doubled.Succeeded());
    EXPECT_EQ(doubled.Result(), 42);
    RunFrames(1);
    EXPECT_THAT(taskSteps, ElementsAre("awaited", "routine saw 21"));
}

TEST_F(TaskTest, DelaysCountRealTimeAndCanBeCancelled) {
    const Task<> shortDelay = Delay(0.1f);
    const Cancellation cancellation;
    const Task<> longDelay = Delay(10, cancellation);
    // Gives the position of the task that ends first: the long delay is 0 and the short one 1.
    const Task<int> first = WhenAny(longDelay, shortDelay);
    // With game time stopped, the short delay can only end if it counts real time.
    Time::SetScale(0);
    RunSeconds(0.05f);
    EXPECT_FALSE(first.IsDone());
    RunSeconds(0.1f);
    ASSERT_TRUE(first.IsDone());
    EXPECT_EQ(first.Result(), 1);

    cancellation.Cancel();
    RunFrames(2);
    // Cancelling ends the delay within two frames instead of ten seconds, and reading its result
    // then throws.
    ASSERT_TRUE(longDelay.IsDone());
    EXPECT_THROW(longDelay.Result(), TaskCancelled);
}

TEST_F(TaskTest, ATaskOfADestroyedOwnerIsCancelled) {
    Waiter& waiter = SceneObject::Create("Waiter").AddComponent<Waiter>();
    const Task<> sleeping = waiter.Sleep(0.1f);
    DestroyImmediately(waiter.Object());
    RunFrames(1);
    // The coroutine never got past its wait: its task ends as cancelled, so those awaiting it are
    // not left hanging.
    EXPECT_TRUE(taskSteps.empty());
    ASSERT_TRUE(sleeping.IsDone());
    EXPECT_THROW(sleeping.Result(), TaskCancelled);
}

TEST_F(TaskTest, AFailureThatNobodyReadsIsLogged) {
    {
        // The block ends the life of the source before the log is read, with nobody having looked
        // at the failure.
        const TaskSource<> source;
        source.Fail(std::make_exception_ptr(std::runtime_error("lost upload")));
    }
    EXPECT_THAT(log.Take(LogLevel::Fault), ElementsAre(::testing::HasSubstr("lost upload")));
}

TEST_F(TaskTest, WorkersReachTheMainThreadThroughItsQueue) {
    std::vector<int> order;
    std::thread worker([&] {
        EXPECT_FALSE(MainThread::IsCurrent());
        MainThread::Post([&] {
            order.push_back(1);
            // Posted while the queue is being run, so it waits for the next frame; otherwise 3
            // would show up in the first.
            MainThread::Post([&] { order.push_back(3); });
        });
        MainThread::Post([&] { order.push_back(2); });
    });
    // After the join both calls are queued, and the empty list shows that posting did not run them
    // on the worker.
    worker.join();
    EXPECT_TRUE(order.empty());
    RunFrames(1);
    EXPECT_THAT(order, ElementsAre(1, 2));
    RunFrames(1);
    EXPECT_THAT(order, ElementsAre(1, 2, 3));
}

TEST_F(TaskTest, TheJobPoolCoversEveryItemAndLogsFailures) {
    // Atomic, since items may run on several threads at once; a count of exactly 1 shows that no
    // index was left out or done twice.
    std::vector<std::atomic<int>> visits(1000);
    Engine::Jobs().ParallelFor(1000, [&](int index) { ++visits[static_cast<std::size_t>(index)]; });
    EXPECT_TRUE(std::all_of(visits.begin(), visits.end(), [](const std::atomic<int>& count) { return count == 1; }));

    std::atomic<int> done = 0;
    for (int i = 0; i < 20; ++i)
        Engine::Jobs().Submit([&] { ++done; });
    Engine::Jobs().Submit([] { throw std::runtime_error("job failed"); });
    // Must come before the checks, because the jobs write to a local of this test. The throwing
    // job neither stops the others nor keeps the pool from becoming idle.
    Engine::Jobs().WaitUntilIdle();
    EXPECT_EQ(done, 20);
    EXPECT_THAT(log.Take(LogLevel::Fault), ElementsAre(::testing::HasSubstr("job failed")));
}

} // namespace
} // namespace engine
