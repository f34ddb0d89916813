/*
 * Runs queued jobs on worker threads, with one mutex guarding the queue, the unfinished count and
 * the stop flag. ParallelFor builds on Submit but tracks its progress with atomics of its own, so
 * it does not wait for unrelated jobs.
 */
#include "engine/core/job_pool.h"

#include "engine/core/log.h"
#include "engine/core/match_memory.h"

#include <pthread.h>

#include <atomic>

namespace engine {

void SetThreadName(std::string_view name) {
    // Linux refuses a name longer than 15 bytes plus the terminator, so it is cut first.
    pthread_setname_np(pthread_self(), std::string(name.substr(0, 15)).c_str());
}

JobPool::JobPool(std::string_view name, int threadCount) {
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back([this, threadName = fmt::format("{} {}", name, i)] {
            SetThreadName(threadName);
            MatchMemory::KeepThisThreadInside();
            Work();
        });
}

JobPool::~JobPool() {
    {
        // Set under the lock, so that a worker about to wait cannot miss it.
        std::scoped_lock lock(mutex);
        stopping = true;
    }
    jobArrived.notify_all();
    for (std::thread& thread : threads)
        thread.join();
}

void JobPool::Submit(std::function<void()> job) {
    {
        std::scoped_lock lock(mutex);
        jobs.push_back(std::move(job));
        ++unfinished;
    }
    jobArrived.notify_one();
}

void JobPool::ParallelFor(int count, FunctionRef<void(int)> body) {
    // Shared, because a worker may only get to its job after the caller has done all the work and returned.
    struct Progress {
        std::atomic<int> next = 0;
        std::atomic<int> done = 0;
    };
    const auto progress = std::make_shared<Progress>();
    // Holds only a reference to the caller's body. A worker that starts late draws an index of at
    // least `count` and never touches it.
    const auto takeItems = [progress, count, body] {
        for (int index = progress->next++; index < count; index = progress->next++) {
            // Guarded so that an item that throws still counts as done; otherwise the caller would
            // wait forever.
            RunGuarded("parallel job", [&] { body(index); });
            if (++progress->done == count)
                progress->done.notify_one();
        }
    };

    // The caller takes a share too, so 4 items need at most 3 helpers.
    for (int i = 0; i < std::min(count - 1, static_cast<int>(threads.size())); ++i)
        Submit(takeItems);
    takeItems();
    for (int done = progress->done; done < count; done = progress->done)
        progress->done.wait(done);
}

// Must not be called from a job of this pool: that job counts as unfinished itself.
void JobPool::WaitUntilIdle() {
    std::unique_lock lock(mutex);
    becameIdle.wait(lock, [this] { return unfinished == 0; });
}

void JobPool::Work() {
    std::unique_lock lock(mutex);
    while (true) {
        jobArrived.wait(lock, [this] { return stopping || !jobs.empty(); });
        // Reached with an empty queue only when stopping, so queued jobs are finished first.
        if (jobs.empty())
            return;
        std::function<void()> job = std::move(jobs.front());
        jobs.pop_front();

        lock.unlock();
        RunGuarded("job", job);
        // Destroys the job's captures outside the lock and before it counts as finished.
        job = nullptr;
        lock.lock();

        if (--unfinished == 0)
            becameIdle.notify_all();
    }
}

} // namespace engine
