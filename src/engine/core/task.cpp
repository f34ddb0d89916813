/*
 * Completes tasks, parks the coroutine frames that await them, and builds a delay from a routine.
 * A parked frame is entered in `waitingFrames` under a number that a continuation on the awaited
 * task also carries. Whichever removes the entry first, that continuation or one of the two
 * cancelling functions, alone may resume or destroy the frame.
 */
#include "engine/core/task.h"

#include "engine/core/log.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/time.h"
#include "engine/engine.h"

#include <map>
#include <utility>

namespace engine {
namespace {

struct WaitingFrame {
    std::coroutine_handle<> frame;
    LifeToken owner;
};

/// The suspended task frames, by the number of their suspension.
std::map<std::uint64_t, WaitingFrame> waitingFrames;
// Never reused, unlike a frame's address, so a late continuation cannot take a new frame for its
// own.
std::uint64_t suspensions = 0;

/// Cancels its task unless it is done by then: a count-down that the engine stops still ends its task, so that what
/// waits on it lets go.
struct EndsUnfinished {
    TaskSource<> source;
    explicit EndsUnfinished(TaskSource<> source) : source(std::move(source)) {}
    EndsUnfinished(const EndsUnfinished&) = delete;
    EndsUnfinished& operator=(const EndsUnfinished&) = delete;
    ~EndsUnfinished() { source.Cancel(); }
};

Routine CountDown(TaskSource<> source, double until, Cancellation cancellation) {
    const EndsUnfinished unfinished{source};
    do {
        co_await NextFrame();
    } while (Time::PreciseUnscaledNow() < until && !cancellation.IsCancelled());

    // Cancellation wins over a deadline reached in the same frame.
    if (cancellation.IsCancelled())
        source.Cancel();
    else
        source.Succeed();
}

} // namespace

Task<> Delay(float seconds, Cancellation cancellation) {
    const TaskSource<> source;
    Engine::Routines().Start(Engine::Instance(),
                             CountDown(source, Time::PreciseUnscaledNow() + seconds, std::move(cancellation)));
    return source.GetTask();
}

namespace detail {

TaskCore::~TaskCore() {
    if (!error || errorSeen)
        return;
    try {
        // Rethrowing is how the error's type is found: a cancellation passes in silence, anything
        // else is logged.
        std::rethrow_exception(error);
    } catch (const TaskCancelled&) {
    } catch (...) {
        LogCurrentException("task");
    }
}

void TaskCore::Complete() {
    // Set before the continuations run, so that one added by them is called at once rather than
    // left on a list that is not run again.
    done = true;
    for (const auto& continuation : std::exchange(continuations, {}))
        RunGuarded("task continuation", continuation);
}

void TaskCore::Then(std::function<void()> continuation) {
    if (done)
        continuation();
    else
        continuations.push_back(std::move(continuation));
}

void TaskCore::RethrowError() {
    if (!done)
        throw std::logic_error("read the result of a task that is not done");
    errorSeen = true;
    if (error)
        std::rethrow_exception(error);
}

void ResumeAfter(TaskCore& awaited, std::coroutine_handle<> frame, LifeToken owner) {
    // Entered before `Then`, which calls back at once if the task is done; without an entry the
    // frame would stay suspended.
    waitingFrames.emplace(++suspensions, WaitingFrame{frame, owner});
    awaited.Then([suspension = suspensions, frame, owner] {
        if (!waitingFrames.erase(suspension))
            return;
        if (owner.IsSet() && !owner.IsAlive())
            frame.destroy();
        else
            frame.resume();
    });
}

void CancelWaitingTasks() {
    // Destroying a frame cancels its task, whose continuations may suspend further frames, so this
    // repeats until none are left.
    while (!waitingFrames.empty())
        for (const auto& [suspension, waiting] : std::exchange(waitingFrames, {}))
            waiting.frame.destroy();
}

void EndOrphanedTasks() {
    std::vector<std::coroutine_handle<>> orphans;
    std::erase_if(waitingFrames, [&](const auto& entry) {
        const LifeToken& owner = entry.second.owner;
        if (!owner.IsSet() || owner.IsAlive())
            return false;
        // Only collected here, since destroying a frame can change the map during the walk.
        orphans.push_back(entry.second.frame);
        return true;
    });
    // Each cancels its task, whose continuations may run.
    for (const std::coroutine_handle<> frame : orphans)
        RunGuarded("ending a task", [&] { frame.destroy(); });
}

} // namespace detail
} // namespace engine
