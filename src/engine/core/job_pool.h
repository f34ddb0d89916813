#pragma once

#include "engine/core/function_ref.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {

/// Names the calling thread for debuggers and profilers; the system keeps the first 15 bytes.
void SetThreadName(std::string_view name);

/// A few worker threads that run jobs in the order of submission. Jobs get data, never components, and hand their
/// results back through `MainThread::Post`. The engine's own pool is `Engine::Jobs()`.
class JobPool {
public:
    JobPool(std::string_view name, int threadCount);
    /// Finishes every job that was submitted.
    ~JobPool();

    /// Callable from any thread. What the job throws is logged.
    void Submit(std::function<void()> job);

    /// Calls `body` for 0 to `count` - 1, on the caller and on whichever workers are free, and returns when all are
    /// done.
    void ParallelFor(int count, FunctionRef<void(int)> body);

    void WaitUntilIdle();

private:
    void Work();

    std::mutex mutex;
    std::condition_variable jobArrived;
    std::condition_variable becameIdle;
    std::deque<std::function<void()>> jobs;
    int unfinished = 0;
    bool stopping = false;
    std::vector<std::thread> threads;
};

} // namespace engine
