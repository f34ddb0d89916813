#pragma once

#include <functional>
#include <future>
#include <string>
#include <thread>

namespace Velmoran {

/// Hands work to the main thread and runs work on named threads of its own. The queue is the engine's main-thread
/// queue, which the engine host drains once per frame.
class ThreadUtility {
public:
    static bool IsMainThread();

    /// On the main thread it runs at once; from any other thread it waits for the next dispatch, in the order of
    /// queuing. Before the first dispatch, a call on the main thread also warns that nothing drains the queue.
    static void ExecuteOnMainThread(std::function<void()> callback);
    /// Runs what other threads have queued so far.
    static void InvokeAwaitingCallbacks();
    static bool WasDispatched();

    /// Runs `target` on a new thread named `name`, logging its start and its result ("Success", or why not), then
    /// runs `callback` on that thread. The caller joins the thread.
    static std::thread RunMethodInThread(std::string name, std::function<void()> target,
                                         std::function<void()> callback = {});
    /// The same for a target that starts work and hands back its future, which the thread waits for; work called
    /// off (`engine::TaskCancelled`) ends with the result "Async task cancelled.".
    static std::thread RunMethodInThreadAsync(std::string name, std::function<std::future<void>()> target,
                                              std::function<void()> callback = {});
};

} // namespace Velmoran
