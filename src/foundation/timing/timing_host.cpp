/*
 * Steps routines on two lanes: the main lane inside `RunPass`, the worker lane on a polling
 * thread. A main pass publishes its time and then its trigger, and the worker makes a pass of its
 * own when it sees the trigger change. Both hand due slots to `StepSlot`, which steps, ends or
 * replaces the routine there. `WaitUntilDone` arms a replacement that the caller's NaN yield
 * consumes; a `WaitingWrapper` then drives the awaited routine and afterwards puts the waiting
 * ones back. The worker lane has a lock; the main lane has none and belongs to the main thread.
 */
#include "foundation/timing/timing_host.h"

#include "engine/core/job_pool.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>

namespace Velmoran {

namespace {

constexpr float waitRequested = std::numeric_limits<float>::quiet_NaN();

/// The clocks are sums of steps while resume times are sums of durations: without this slack, a routine that asks
/// for exactly five steps later could miss the fifth by a rounding error.
bool IsDue(float now, const Routine& routine) {
    constexpr float slack = 1e-6f;
    // Negated so that NaN counts as due: a parked routine still reports the NaN it yielded when
    // `WaitingWrapper` puts it back on the lane. An infinite resume time is never due.
    return !(now + slack < routine.Yielded());
}

// Must be called from inside a catch block: the bare rethrow recovers the exception in flight, and
// without one it would terminate the program.
void LogAbortedRoutine(const Routine& routine) {
    std::string message = "unknown error";
    try {
        throw;
    } catch (const std::exception& error) {
        message = error.what();
    } catch (...) {
    }
    engine::LogError("Exception while running coroutine. (Aborting coroutine)\n{}\n  in {}", message, routine.Name());
}

/// Steps the routine in one slot, and applies the replacement that a NaN yield asks for; what replaces it is due
/// at once (a fresh routine reports 0), so it is stepped in the same go.
template <class Read, class Write>
void StepSlot(PendingReplacement& pending, Read read, Write write) {
    // A handle of its own, not a reference into the slot: the step may register routines and so
    // reallocate the main lane's vector.
    Routine routine = read();
    try {
        while (routine) {
            if (!routine.Step()) {
                write(Routine());
                return;
            }
            // An ordinary yield writes nothing back. The slot still holds the routine, or the step
            // itself emptied it, and then it must stay empty.
            if (!std::isnan(routine.Yielded()))
                return;
            // A NaN yield with nothing armed gives an empty routine, which clears the slot and
            // ends the loop.
            const RoutineReplacement replace = pending.Take();
            routine = replace ? replace(routine) : Routine();
            write(routine);
        }
    } catch (...) {
        // The exception ends here, so one failing routine loses its slot while the pass goes on to
        // the next.
        LogAbortedRoutine(routine);
        write(Routine());
    }
}

} // namespace

void PendingReplacement::Arm(RoutineReplacement replacement) {
    std::lock_guard lock(mutex);
    armed = std::move(replacement);
}

RoutineReplacement PendingReplacement::Take() {
    std::lock_guard lock(mutex);
    // Disarming in the same locked step keeps a later NaN yield from consuming this replacement a
    // second time.
    return std::exchange(armed, nullptr);
}

void TimingHost::Describe(engine::TypeBuilder<TimingHost>& type) {
    type.Base<Component>();
}

TimingHost::~TimingHost() {
    // Stopping comes first because it moves the thread to `stoppedThreads`, where the join looks
    // for it. Destroying a `std::thread` that is still joinable terminates the program.
    KillMultiThreadProcessor();
    JoinStoppedThreads();
}

Routine TimingHost::RunCoroutineOnInstance(Routine routine) {
    if (nextUpdateProcessSlot >= SlotCapacity()) {
        if (ReportsGrowth())
            engine::LogError("Expanding Size on {}", Object().Name());
        // With all 512 initial slots handed out, the next routine grows the vector to 640 and
        // takes slot 512.
        updateProcesses.resize(updateProcesses.size() + ProcessArrayChunkSize);
    }
    const int slot = nextUpdateProcessSlot++;
    routine.RunOn(*this);
    updateProcesses[slot] = routine;
    // A pass reads the slot bound anew before each slot, so it reaches this one later in the same pass.
    if (!runningUpdate)
        StepMainSlot(slot);
    // The caller gets the handle it passed in, even if the first step already finished the routine
    // or a wait replaced it in its slot.
    return routine;
}

bool TimingHost::KillCoroutineOnInstance(std::string_view routineName) {
    for (int slot = 0; slot < nextUpdateProcessSlot; ++slot)
        if (updateProcesses[slot] && updateProcesses[slot].Name() == routineName) {
            // The slot is emptied but the bound stays, so a running pass keeps its indices;
            // `CompactMainLane` closes the gap later. Routines parked in a wait's `Tasks` are not
            // searched.
            std::exchange(updateProcesses[slot], {}).Stop();
            return true;
        }
    return false;
}

bool TimingHost::KillCoroutineOnInstance(const Routine& routine) {
    // An empty handle could otherwise match a vacated slot and report a kill that never happened.
    if (!routine)
        return false;
    for (int slot = 0; slot < nextUpdateProcessSlot; ++slot)
        if (updateProcesses[slot] == routine) {
            std::exchange(updateProcesses[slot], {}).Stop();
            return true;
        }
    return false;
}

void TimingHost::RunPass(std::int64_t trigger) {
    KillMultiThreadProcessorOnIdle();
    timeCache = Clock();
    // Stored after `timeCache`: the worker reads the trigger first, so a new trigger never comes
    // with the time of an older pass.
    workerTrigger = trigger;
    runningUpdate = true;
    const float now = timeCache;
    for (int slot = 0; slot < nextUpdateProcessSlot; ++slot) {
        const Routine& routine = updateProcesses[slot];
        if (routine && IsDue(now, routine))
            StepMainSlot(slot);
    }
    runningUpdate = false;
    // The counter passes 64 on the 65th pass. Compaction waits until the loop is over, since it
    // moves routines between the slots that the loop indexes.
    if (++framesSinceUpdate > FramesUntilMaintenance) {
        framesSinceUpdate = 0;
        CompactMainLane();
    }
}

void TimingHost::StepMainSlot(int slot) {
    // A routine stopped through any of its handles leaves its slot rather than being stepped on.
    if (updateProcesses[slot] && !updateProcesses[slot].IsRunning()) {
        updateProcesses[slot] = {};
        return;
    }
    StepSlot(
        Replacement(), [&] { return updateProcesses[slot]; },
        [&](Routine routine) {
            // Dropping every routine mid-step leaves nothing to write back into.
            if (slot >= nextUpdateProcessSlot)
                return;
            // What a routine hands its slot on to runs here as well.
            routine.RunOn(*this);
            updateProcesses[slot] = std::move(routine);
        });
}

// Closes gaps and keeps the order: A, empty, B, C, empty becomes A, B, C with a bound of 3.
// `occupied` advances only for filled slots, because the `&&` skips the increment on empty ones.
void TimingHost::CompactMainLane() {
    int occupied = 0;
    for (int slot = 0; slot < nextUpdateProcessSlot; ++slot)
        if (updateProcesses[slot] && slot != occupied++)
            updateProcesses[occupied - 1] = std::exchange(updateProcesses[slot], {});
    for (int slot = occupied; slot < nextUpdateProcessSlot; ++slot)
        updateProcesses[slot] = {};
    nextUpdateProcessSlot = occupied;
    numberOfUpdateCoroutines = occupied;
}

void TimingHost::StopAllCoroutines() {
    for (int slot = 0; slot < nextUpdateProcessSlot; ++slot)
        if (const Routine routine = std::exchange(updateProcesses[slot], {}))
            routine.Stop();
    waitingProcesses.clear();
    // Waits for a worker pass in progress to end. The slot bounds of both lanes stay as they are
    // until the next clean-up.
    std::lock_guard lock(laneMutex);
    for (int slot = 0; slot < nextMultiThreadProcessSlot; ++slot)
        multiThreadProcesses.Set(slot, {});
}

void TimingHost::StopLanes() {
    for (Routine& routine : updateProcesses)
        routine = {};
    // A zero bound ends a pass in progress after its current step and keeps `StepMainSlot` from
    // writing that routine back.
    nextUpdateProcessSlot = 0;
    numberOfUpdateCoroutines = 0;
    waitingProcesses.clear();

    KillMultiThreadProcessor();
    JoinStoppedThreads();
    // Locked only after the join: the worker needs this lock for its pass, so joining while
    // holding it could wait forever.
    std::lock_guard lock(laneMutex);
    multiThreadProcesses.Clear();
    nextMultiThreadProcessSlot = 0;
    numberOfMultiThreadCoroutines.SetValue(0);
}

// The worker lane.

Routine TimingHost::RunCoroutineOnMultiThread(Routine routine) {
    if (!multiThreadInitialized)
        InitMultiThreadProcessor();
    // Taken after the thread is started, since starting one may join old threads that still want
    // this lock. It is held through the first step, so the worker cannot step the routine at the
    // same time; being recursive, it lets that step register more routines. `runningMultiThread`
    // changes only under this lock, so seeing it set here means that the caller is inside the
    // worker's pass.
    std::lock_guard lock(laneMutex);
    const int slot = nextMultiThreadProcessSlot++;
    numberOfMultiThreadCoroutines.SetValue(numberOfMultiThreadCoroutines.Value() + 1);
    multiThreadProcesses.Set(slot, routine);
    // Registered by a worker routine: the running pass, or the next one, steps it.
    if (!runningMultiThread.Value())
        StepWorkerSlot(slot, Replacement());
    return routine;
}

bool TimingHost::KillCoroutineOnMultiThread(std::string_view routineName) {
    return KillOnWorkerLane([&](const Routine& routine) { return routine.Name() == routineName; });
}

bool TimingHost::KillCoroutineOnMultiThread(const Routine& routine) {
    return routine && KillOnWorkerLane([&](const Routine& candidate) { return candidate == routine; });
}

bool TimingHost::KillOnWorkerLane(const std::function<bool(const Routine&)>& matches) {
    std::lock_guard lock(laneMutex);
    for (int slot = 0; slot < nextMultiThreadProcessSlot; ++slot) {
        const Routine routine = multiThreadProcesses.Get(slot);
        if (routine && matches(routine)) {
            // The count is left alone until the next clean-up, so the thread may outlive its last
            // routine for a while.
            multiThreadProcesses.Set(slot, {});
            return true;
        }
    }
    return false;
}

void TimingHost::InitMultiThreadProcessor() {
    {
        std::lock_guard lock(threadMutex);
        // Checked again under the lock, as another thread may have started the worker since the
        // caller looked.
        if (multiThreadInitialized)
            return;
        // Each thread gets its own flag, so starting a new one cannot revive a predecessor that
        // was told to stop.
        auto stop = std::make_shared<ConcurrentBool>();
        killMultithread = stop;
        multiThreadInitialized = true;
        // The name and the replacement come from virtual calls, made here on the calling thread so
        // that the worker need not make them.
        thread = std::thread([this, stop, name = std::string(ThreadName()), replacement = &Replacement()] {
            engine::SetThreadName(name);
            WorkerBody(stop, replacement);
        });
    }
    // Outside the block above because `JoinStoppedThreads` takes `threadMutex` itself, and that
    // mutex is not recursive.
    JoinStoppedThreads();
}

void TimingHost::KillMultiThreadProcessor() {
    std::lock_guard lock(threadMutex);
    if (!multiThreadInitialized)
        return;
    killMultithread->SetValue(true);
    multiThreadInitialized = false;
    // Moving the thread out leaves `thread` empty for the next start; assigning over a joinable
    // one would terminate the program.
    if (thread.joinable())
        stoppedThreads.push_back(std::move(thread));
}

void TimingHost::KillMultiThreadProcessorOnIdle() {
    if (numberOfMultiThreadCoroutines.Value() == 0)
        KillMultiThreadProcessor();
}

void TimingHost::JoinStoppedThreads() {
    // A worker may wait for the lane's lock, which a worker routine's caller holds: only the main thread joins.
    if (!engine::MainThread::IsCurrent())
        return;
    std::vector<std::thread> stopped;
    {
        std::lock_guard lock(threadMutex);
        // Swapped out so that the joins run without the lock, which a routine on a stopping worker
        // may need to start a new thread.
        stopped.swap(stoppedThreads);
    }
    for (std::thread& each : stopped)
        each.join();
}

void TimingHost::WorkerBody(std::shared_ptr<ConcurrentBool> stop, PendingReplacement* replacement) {
    // Equals the initial `workerTrigger`, so a thread started before the first main pass stays
    // idle until that pass.
    std::int64_t lastTrigger = -1;
    while (!stop->Value()) {
        const std::int64_t trigger = workerTrigger;
        // Tests for any change, not for growth, because the trigger can come from different
        // counters. Steps missed between polls merge: going from 10 to 13 gives one pass.
        if (trigger != lastTrigger) {
            lastTrigger = trigger;
            std::lock_guard lock(laneMutex);
            // The stop may have come while this thread waited for the lock.
            if (stop->Value())
                break;
            runningMultiThread.SetValue(true);
            const float now = timeCache;
            for (int slot = 0; slot < nextMultiThreadProcessSlot; ++slot) {
                const Routine routine = multiThreadProcesses.Get(slot);
                if (routine && IsDue(now, routine))
                    StepWorkerSlot(slot, *replacement);
            }
            runningMultiThread.SetValue(false);
            if (++multiThreadCallsSinceUpdate > MultiThreadCallsUntilMaintenance) {
                multiThreadCallsSinceUpdate = 0;
                CompactWorkerLane();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void TimingHost::StepWorkerSlot(int slot, PendingReplacement& replacement) {
    StepSlot(
        replacement, [&] { return multiThreadProcesses.Get(slot); },
        [&](Routine routine) {
            if (slot < nextMultiThreadProcessSlot)
                multiThreadProcesses.Set(slot, std::move(routine));
        });
}

void TimingHost::CompactWorkerLane() {
    int occupied = 0;
    for (int slot = 0; slot < nextMultiThreadProcessSlot; ++slot)
        if (Routine routine = multiThreadProcesses.Get(slot)) {
            if (slot != occupied) {
                multiThreadProcesses.Set(occupied, routine);
                multiThreadProcesses.Set(slot, {});
            }
            ++occupied;
        }
    for (int slot = occupied; slot < nextMultiThreadProcessSlot; ++slot)
        multiThreadProcesses.Set(slot, {});
    nextMultiThreadProcessSlot = occupied;
    // Between clean-ups registrations only raise the count; this makes it exact again, and a zero
    // lets the next main pass stop the thread.
    numberOfMultiThreadCoroutines.SetValue(occupied);
}

// Waiting for another routine.

float TimingHost::WaitUntilDone(const Routine& other, bool warnIfNotFound, TimingHost* instance) {
    if (!instance)
        throw std::invalid_argument("WaitUntilDone needs the host that runs the routine");
    PendingReplacement& pending = instance->Replacement();
    for (std::size_t index = 0; index < instance->waitingProcesses.size(); ++index) {
        // A copy of the pointer, since `wrapper.Step()` below appends to `waitingProcesses` and
        // may reallocate it.
        const std::shared_ptr<WaitingProcessUpdate> wait = instance->waitingProcesses[index];
        if (wait->Trigger == other) {
            pending.Arm([wait](const Routine& waiting) {
                wait->Tasks.push_back(waiting);
                return Routine();
            });
            return waitRequested;
        }
        const auto parked = std::find(wait->Tasks.begin(), wait->Tasks.end(), other);
        if (parked != wait->Tasks.end()) {
            // The awaited routine is itself parked. If A waits for B and C now waits for A, a
            // wrapper around A takes A's place among B's tasks, and C is parked with that wrapper:
            // B finishes, then A runs on, then C.
            auto nested =
                std::make_shared<WaitingProcessUpdate>(WaitingProcessUpdate{Ref<TimingHost>(instance), other, {}});
            const Routine wrapper = WaitingWrapper(nested);
            *parked = wrapper;
            // Runs the wrapper up to its first yield, which registers the nested wait so that
            // later callers waiting for the same routine find it.
            wrapper.Step();
            pending.Arm([nested](const Routine& waiting) {
                nested->Tasks.push_back(waiting);
                return Routine();
            });
            return waitRequested;
        }
    }
    // Takes the routine out of its slot, so that from now on the wrapper alone steps it.
    if (instance->KillCoroutineOnInstance(other)) {
        pending.Arm([host = Ref<TimingHost>(instance), other](const Routine& waiting) {
            return WaitingWrapper(std::make_shared<WaitingProcessUpdate>(WaitingProcessUpdate{host, other, {waiting}}));
        });
        return waitRequested;
    }
    if (warnIfNotFound)
        engine::LogWarning("WaitUntilDone cannot hold: The coroutine instance that was passed in was not found.");
    // Zero is already due, so the caller carries on at the next pass without waiting.
    return 0;
}

Routine TimingHost::WaitingWrapper(std::shared_ptr<WaitingProcessUpdate> wait) {
    if (TimingHost* host = wait->Instance.Get())
        host->waitingProcesses.push_back(wait);
    // Due when the awaited routine would have been.
    float resume = wait->Trigger.Yielded();
    co_yield resume;
    while (wait->Trigger.Step()) {
        resume = wait->Trigger.Yielded();
        // Passing the time on keeps the awaited routine's own schedule. If it yields NaN for a
        // wait of its own, the wrapper yields NaN too and is parked in its stead.
        co_yield resume;
    }
    TimingHost* host = wait->Instance.Get();
    if (!host)
        co_return;
    // Removed before the tasks run: one may be stepped at once and wait for the same routine
    // again, and would then join a wait that is already over.
    std::erase(host->waitingProcesses, wait);
    for (const Routine& task : std::exchange(wait->Tasks, {}))
        host->RunCoroutineOnInstance(task);
}

// Delayed and repeated calls.

Routine TimingHost::DelayedCall(float (*clock)(), float delay, std::function<void()> action) {
    const float resume = clock() + delay;
    co_yield resume;
    action();
}

Routine TimingHost::RepeatedCall(float (*clock)(), float timeframe, float period, std::function<void()> action,
                                 std::function<void()> onDone) {
    const float end = clock() + timeframe;
    // The end is tested before each wait, not before each call: from 0 with a timeframe of 1 and a
    // period of 0.3, calls come at about 0.3, 0.6, 0.9 and 1.2.
    while (!(clock() > end)) {
        // Counted from the current clock, so a late pass shifts all later calls instead of
        // bunching them up.
        const float resume = clock() + period;
        co_yield resume;
        action();
    }
    // Not reached when `action` throws, as that ends the routine.
    if (onDone)
        onDone();
}

} // namespace Velmoran
