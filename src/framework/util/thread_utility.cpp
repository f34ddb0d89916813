/*
 * Runs callbacks on the main thread, at once or through the engine's queue, and starts named
 * worker threads. Both thread starters wrap their target and share RunOnThread, which turns the
 * outcome into a logged result before the callback runs. The only shared state is a flag that the
 * first dispatch sets.
 */
#include "framework/util/thread_utility.h"

#include "engine/core/main_thread.h"
#include "engine/core/task.h"
#include "framework/logging/log.h"

#include <pthread.h>

#include <atomic>

namespace Velmoran {

namespace {
// Set by InvokeAwaitingCallbacks and never cleared; atomic, since any thread may ask for it.
std::atomic<bool> wasDispatched{false};
}

bool ThreadUtility::IsMainThread() {
    return engine::MainThread::IsCurrent();
}

bool ThreadUtility::WasDispatched() {
    return wasDispatched.load();
}

void ThreadUtility::ExecuteOnMainThread(std::function<void()> callback) {
    if (!callback)
        return;
    if (!IsMainThread()) {
        engine::MainThread::Post(std::move(callback));
        return;
    }
    if (!wasDispatched.load())
        Log::Warning(
            "The main-thread dispatcher has never run: call ThreadUtility::InvokeAwaitingCallbacks each frame, "
            "or start the engine host service.");
    callback();
}

void ThreadUtility::InvokeAwaitingCallbacks() {
    // Set before the queue runs, so that a queued callback calling ExecuteOnMainThread does not
    // cause the warning.
    wasDispatched.store(true);
    engine::MainThread::RunPosted();
}

namespace {

/// The thread's own part of both forms: the log lines around the work, its result, then the callback.
void RunOnThread(const std::string& name, bool hasTarget, const std::function<void()>& work,
                 const std::function<void()>& callback) {
    // Linux keeps at most 15 characters of a thread's name.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    // Passed separately because the async form's wrapper is never empty, even when its target is.
    // This path skips the callback too.
    if (!hasTarget) {
        Log::Error("Target method passed to the thread is null");
        return;
    }
    Log::InfoFormat("[Thread / {0}] Started", name);
    std::string result = "Success";
    try {
        work();
    } catch (const engine::TaskCancelled&) {
        result = "Async task cancelled.";
    } catch (const std::exception& error) {
        Log::ErrorFormat("Exception while executing thread:\n{0}", error.what());
        result = "Unexpected error";
    } catch (...) {
        Log::Error("Exception while executing thread:\nunknown error");
        result = "Unexpected error";
    }
    Log::InfoFormat("[Thread / {0}] Result: {1}", name, result);
    // Also runs after a failure or cancellation. It is outside the try block, so it must not
    // throw: an exception leaving the thread ends the process.
    if (callback)
        callback();
}

} // namespace

std::thread ThreadUtility::RunMethodInThread(std::string name, std::function<void()> target,
                                             std::function<void()> callback) {
    // The thread owns its name and functions, so the caller's copies may go away.
    return std::thread([name = std::move(name), target = std::move(target), callback = std::move(callback)] {
        RunOnThread(name, static_cast<bool>(target), target, callback);
    });
}

std::thread ThreadUtility::RunMethodInThreadAsync(std::string name, std::function<std::future<void>()> target,
                                                  std::function<void()> callback) {
    return std::thread([name = std::move(name), target = std::move(target), callback = std::move(callback)] {
        RunOnThread(
            name, static_cast<bool>(target),
            [&] {
                std::future<void> work = target();
                if (work.valid())
                    work.get();
            },
            callback);
    });
}

} // namespace Velmoran
