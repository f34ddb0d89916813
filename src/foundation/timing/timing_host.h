#pragma once

#include "engine/scene/component.h"
#include "foundation/timing/concurrent_collections.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

namespace Velmoran {

using engine::Component;
using engine::Ref;
using engine::Routine;

/// Takes the routine that yielded NaN after a wait was asked for, and gives what takes its slot (possibly nothing).
using RoutineReplacement = std::function<Routine(const Routine&)>;

/// The replacement that a wait arms and the next NaN yield on one scheduler class consumes. Arming again overwrites
/// one that was not consumed yet.
class PendingReplacement {
public:
    void Arm(RoutineReplacement replacement);
    /// Gives the armed replacement, if any, and disarms it.
    RoutineReplacement Take();

private:
    std::mutex mutex;
    RoutineReplacement armed;
};

/// Base of the game's routine schedulers: a component with two lanes of routines. The main lane is stepped on the
/// main thread, once per pass of the scheduler; the worker lane on a thread of its own, once each time its frame
/// counter moves on.
///
/// A routine here yields the absolute time on the scheduler's clock at which it wants its next step: 0 or any past
/// time means the next pass, positive infinity never. One that yields NaN right after asking for `WaitUntilDone`
/// leaves its slot until the routine that it waits for has finished.
class TimingHost : public Component {
public:
    /// A wait in progress: the routines to put back on the main lane of `Instance` once `Trigger` has finished.
    struct WaitingProcessUpdate {
        Ref<TimingHost> Instance;
        Routine Trigger;
        std::vector<Routine> Tasks;
    };

    static constexpr int InitialSlots = 512;
    static constexpr int ProcessArrayChunkSize = 128;
    /// Finished routines' slots are reclaimed after this many passes.
    static constexpr int FramesUntilMaintenance = 64;
    static constexpr int MultiThreadCallsUntilMaintenance = 64;

    static void Describe(engine::TypeBuilder<TimingHost>& type);

    /// Runs the first step at once, unless a pass is running: then the pass reaches it later.
    virtual Routine RunCoroutineOnInstance(Routine routine);
    /// Starts the lane's thread when it has none, and runs the first step at once on the calling thread unless the
    /// worker is inside a pass.
    virtual Routine RunCoroutineOnMultiThread(Routine routine);
    /// Takes the routine in the lowest slot whose function has this name off the lane, without another step.
    virtual bool KillCoroutineOnInstance(std::string_view routineName);
    virtual bool KillCoroutineOnMultiThread(std::string_view routineName);
    /// Takes this very routine off the lane, without another step.
    virtual bool KillCoroutineOnInstance(const Routine& routine);
    virtual bool KillCoroutineOnMultiThread(const Routine& routine);
    /// For a routine to yield at once: NaN when it is to wait for `other` on `instance`, 0 when `other` is neither
    /// on that host's main lane nor part of a wait there, which the warning then reports.
    virtual float WaitUntilDone(const Routine& other, bool warnIfNotFound, TimingHost* instance);
    /// Takes every routine of this host off both lanes, those waiting for another routine included, without another
    /// step. The host stays, and takes new routines as before.
    void StopAllCoroutines();

    void InitMultiThreadProcessor();
    /// Tells the worker thread to leave after its current pass; its routines stay for a later thread.
    void KillMultiThreadProcessor();
    /// Stops the worker thread when no routine was registered on it since its last clean-up.
    void KillMultiThreadProcessorOnIdle();

    /// Occupied main-lane slots as of the last clean-up.
    int NumberOfUpdateCoroutines() const { return numberOfUpdateCoroutines; }
    /// Slots handed out since the last clean-up.
    int NextUpdateProcessSlot() const { return nextUpdateProcessSlot; }
    int SlotCapacity() const { return static_cast<int>(updateProcesses.size()); }
    int NumberOfMultiThreadCoroutines() const { return numberOfMultiThreadCoroutines.Value(); }
    bool MultiThreadInitialized() const { return multiThreadInitialized; }
    /// The clock at the start of the latest main-lane pass, which is also the worker lane's clock.
    float TimeCache() const { return timeCache; }
    const std::vector<std::shared_ptr<WaitingProcessUpdate>>& WaitingProcesses() const { return waitingProcesses; }

protected:
    TimingHost() = default;
    ~TimingHost() override;

    /// The scheduler's clock, in seconds.
    virtual float Clock() const = 0;
    /// The one replacement shared by every scheduler of the class.
    virtual PendingReplacement& Replacement() const = 0;
    virtual const char* ThreadName() const = 0;
    /// Whether the main lane's growth is reported in the log.
    virtual bool ReportsGrowth() const = 0;

    /// One pass of the main lane, stepping what is due. `trigger` is what moves the worker lane on.
    void RunPass(std::int64_t trigger);
    /// Drops every routine, and joins the worker thread.
    void StopLanes();

    /// The routines behind the delayed and repeated calls, on a scheduler whose clock is `clock`.
    static Routine DelayedCall(float (*clock)(), float delay, std::function<void()> action);
    static Routine RepeatedCall(float (*clock)(), float timeframe, float period, std::function<void()> action,
                                std::function<void()> onDone);

private:
    void StepMainSlot(int slot);
    void CompactMainLane();
    void WorkerBody(std::shared_ptr<ConcurrentBool> stop, PendingReplacement* replacement);
    void StepWorkerSlot(int slot, PendingReplacement& replacement);
    void CompactWorkerLane();
    bool KillOnWorkerLane(const std::function<bool(const Routine&)>& matches);
    void JoinStoppedThreads();
    static Routine WaitingWrapper(std::shared_ptr<WaitingProcessUpdate> wait);

    std::vector<std::shared_ptr<WaitingProcessUpdate>> waitingProcesses;

    std::vector<Routine> updateProcesses = std::vector<Routine>(InitialSlots);
    int nextUpdateProcessSlot = 0;
    int numberOfUpdateCoroutines = 0;
    bool runningUpdate = false;
    std::uint16_t framesSinceUpdate = 0;
    std::atomic<float> timeCache = 0;

    // The worker lane. One lock covers its registration step, every pass and every clean-up, so that no routine is
    // stepped by two threads, and none is lost or duplicated while the slots move.
    std::recursive_mutex laneMutex;
    ConcurrentList<Routine> multiThreadProcesses;
    int nextMultiThreadProcessSlot = 0;
    ConcurrentInt numberOfMultiThreadCoroutines;
    std::shared_ptr<ConcurrentBool> killMultithread;
    ConcurrentBool runningMultiThread;
    std::uint16_t multiThreadCallsSinceUpdate = 0;
    std::atomic<std::int64_t> workerTrigger = -1;
    std::atomic<bool> multiThreadInitialized = false;
    std::mutex threadMutex; ///< Guards the thread and its stop flag, which a worker routine may also start anew.
    std::thread thread;
    /// Threads told to stop, joined before the next one starts or the host goes.
    std::vector<std::thread> stoppedThreads;
};

} // namespace Velmoran
