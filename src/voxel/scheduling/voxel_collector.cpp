/*
 * Spreads chunk mesh rebuilds and other queued operations over worker threads and the main thread.
 * A request puts a chunk into a lane of the current LaneSet; the lane's worker, or OnFrame when
 * there are no threads, prepares the mesh in a pooled builder, and OnLateFrame applies finished
 * meshes within a budget. Queues, clocks and worker bookkeeping live in one process-wide
 * CollectorState, reached through State(). OnCreate has to make a collector the instance before
 * frames are processed. Each start of the rebuilder joins the old workers, replaces the queues and
 * drops what they held.
 */
#include "voxel/scheduling/voxel_collector.h"

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/match_memory.h"
#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/render/mesh.h"
#include "engine/render/shader.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/timing/concurrent_collections.h"
#include "framework/core/core.h"
#include "presentation/performance/device_performance_settings.h"
#include "presentation/performance/frame_timer.h"
#include "progression/live/features.h"
#include "progression/loot/custom_random.h"
#include "services/loading/loading_utility.h"
#include "voxel/meshing/chunk_mesher.h"
#include "voxel/meshing/marching_cubes_settings.h"
#include "voxel/meshing/mesh_builder.h"
#include "voxel/objects/destruction/collapse_operation.h"
#include "voxel/objects/general/general.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/procedural/perlin_noise.h"
#include "voxel/scheduling/debris_queue_pool.h"
#include "voxel/scheduling/operation.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_data.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>
#include <typeinfo>

namespace holdvane {

namespace {

using ChunkQueue = Velmoran::ConcurrentQueue<std::shared_ptr<ChunkData>>;
using OperationQueue = Velmoran::ConcurrentQueue<std::shared_ptr<Operation>>;

/// A build that failed this many times in a row is given up until the chunk changes again.
constexpr int maxFailedBuilds = 3;
// Debris operations that one late frame runs at most; the others stay queued for the following
// frames.
constexpr int debrisPerFrame = 5;

// The work of one worker. PrepareChunks takes from `priority` as long as it holds anything, then
// from `normal`; operations run before both.
struct Lane {
    ChunkQueue normal;
    ChunkQueue priority;
    OperationQueue operations;
};

/// The queues of one run of the rebuilder. Replaced as a whole when the rebuilder starts again, so that a thread
/// holding the old set never sees it change under it.
struct LaneSet {
    // At least one lane exists, because lane numbers are reduced modulo the lane count throughout.
    explicit LaneSet(int count) : lanes(static_cast<std::size_t>(std::max(count, 1))) {}

    std::vector<Lane> lanes;
    // Prepared chunks land here from every lane. HandleMeshQueue moves them into
    // `meshBuildingQueue`, the queue it applies meshes from, at the end of its pass.
    ChunkQueue meshBuildingQueueBuffer;
    ChunkQueue meshBuildingQueue;
    OperationQueue mainthreadOperations;
    OperationQueue debrisOperations;

    int Count() const { return static_cast<int>(lanes.size()); }
};

// Waits in `CollectorState::delayed` until OnFrame finds it due. An `until` of 0 or more selects
// the seconds form and `frames` is ignored; the default of -1 selects the frame form.
struct DelayedOperation {
    std::shared_ptr<Operation> operation;
    bool onWorker = false;
    int frames = 0;    ///< frame steps left, for the frame form
    double until = -1; ///< game time, for the seconds form
};

/// Everything shared by the main thread and the workers.
struct CollectorState {
    // Guards the pointer `set` alone, not the queues behind it.
    std::mutex setMutex;
    std::shared_ptr<LaneSet> set = std::make_shared<LaneSet>(1);

    std::mutex workersMutex; ///< the collector's lock: claiming lanes, starting and joining
    std::vector<std::thread> threads;
    std::atomic<int> multithreadIndex{0};
    std::atomic<bool> continueMultithreads{false};
    // True for both forms of the rebuilder; `threaded` is true in addition when workers exist.
    // OnFrame does the lane work itself when this is set and `threaded` is not.
    std::atomic<bool> rebuilderRunning{false};
    std::atomic<bool> threaded{false};
    std::mutex sleepMutex;
    std::condition_variable wake;
    std::condition_variable settled;
    // Raised by one for each wait of the main thread. A worker answers by storing the epoch it
    // read at the start of a cycle that found nothing to do.
    std::atomic<std::uint64_t> awaitEpoch{0};
    // One entry per worker slot. The atomics sit behind pointers because an atomic cannot be
    // moved, which a growing vector requires.
    std::vector<std::unique_ptr<std::atomic<std::uint64_t>>> idleEpochs;
    /// Each worker's lane while it sleeps after a cycle with nothing to do; null while it works. Set and read under
    /// `sleepMutex`.
    std::vector<Lane*> parkedIdle;
    /// The form without threads left its chunks to the next frame, which then prepares them before anything else.
    bool resumeAtChunks = false;

    std::mutex countLock;
    int lastThread = 0;

    /// The system's ids of the running workers, so that their priority can be changed; set by each worker as it
    /// starts. A lock of its own, so that a starting worker never waits on the lock that its joiner holds.
    std::mutex idsMutex;
    std::vector<pid_t> workerIds;
    std::atomic<int> startPriority{static_cast<int>(ThreadPriority::Normal)};

    std::atomic<bool> isPlaying{false};
    // While set, a volume keeps one lane for all its work (GetVolumeThread), and the form without
    // threads may leave chunks to the next frame when the current one is loaded.
    std::atomic<bool> gameplay{false};
    // The budgets of one pass: meshes applied, main thread operations run, and chunks prepared per
    // lane. Recollect takes these three from the component, and ApplyProcessingSettings replaces
    // them while running.
    std::atomic<int> meshRebuildAmount{16};
    std::atomic<int> mainthreadOperationsAmount{16};
    std::atomic<int> multithreadedRebuildAmount{32};
    std::atomic<int> meshBuilderCount{12};
    std::atomic<int> multithreadSleepTime{1};
    // `hardware_concurrency` may return 0 when the number is unknown, hence the lower bound of 1.
    std::atomic<int> processorCount{static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))};

    std::atomic<int> frameCount{0};
    std::atomic<int> fixedFrameCount{0};
    std::atomic<float> time{0}, realTime{0}, frameDelta{0}, timeScale{1};
    std::atomic<bool> gameVisible{false};
    std::atomic<bool> occlusionAllowed{true};

    std::atomic<int> pauseCount{0};

    std::mutex colorsMutex;
    std::shared_ptr<const std::vector<engine::Color>> colors = std::make_shared<std::vector<engine::Color>>();

    std::mutex debugMutex;
    std::deque<std::string> threadedDebug;

    // Main thread only.
    /// Work waiting for its frames or seconds; a worker may add to it too.
    std::mutex delayedMutex;
    std::vector<DelayedOperation> delayed;

    void Delay(DelayedOperation pending) {
        std::lock_guard lock(delayedMutex);
        delayed.push_back(std::move(pending));
    }
    std::chrono::steady_clock::time_point startTime = std::chrono::steady_clock::now();
    float lastGCCall = 0;
    engine::Ref<Volume> mainMapVolume, raycastVolume, manualVolume;
    std::vector<engine::Ref<Volume>> registeredVolumes, registeredMapVolumes;
    std::vector<engine::Ref<Chunk>> registeredChunks, rebuildQueue;
    bool testInProgress = false;
    int testCount = 0;
    double testStartTime = 0;
    engine::Ref<VoxelCollector> instance;

    // Destroying a std::thread that is still joinable terminates the process, so the workers are
    // joined before the members go.
    ~CollectorState() { StopWorkers(); }

    // Returns a shared owner, so a caller can finish with its set even when a restart replaces it
    // meanwhile. Work added to a replaced set after its queues were reset is not carried over, so
    // callers fetch the set anew for each use.
    std::shared_ptr<LaneSet> Set() {
        std::lock_guard lock(setMutex);
        return set;
    }

    // Ends and joins all workers; does nothing harmful when there are none. A worker finishes its
    // current cycle before it looks at the flag, so this can block for as long as an operation or
    // a chunk preparation takes. The caller must not hold a lock that such work needs.
    void StopWorkers() {
        std::lock_guard lock(workersMutex);
        continueMultithreads = false;
        wake.notify_all();
        for (std::thread& thread : threads)
            if (thread.joinable())
                thread.join();
        threads.clear();
        {
            // Cleared after the join, since a worker that has just started may still be adding its
            // own id until then.
            std::lock_guard ids(idsMutex);
            workerIds.clear();
        }
        threaded = false;
    }
};

void ForgetQueuedWork();

// Made on first use by whichever thread asks first. The second static subscribes to the engine's
// closing exactly once per process, however many engines and collectors follow.
CollectorState& State() {
    static CollectorState state;
    static const bool watchesClosing = [] {
        engine::Engine::Closing.AddStatic(&ForgetQueuedWork);
        return true;
    }();
    (void)watchesClosing;
    return state;
}

// Rethrows the stored exception to learn its type, so that one helper serves every `catch (...)`
// here. Exceptions not derived from std::exception give a fixed text.
std::string FailureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return fmt::format("{}: {}", typeid(error).name(), error.what());
    } catch (...) {
        return "unknown exception";
    }
}

/// Puts a chunk that a queue dropped back to Idle, so that its next request queues it again.
void ResetDropped(ChunkQueue& queue) {
    for (const auto& chunk : queue.CopyToArray())
        if (chunk) {
            // The builder goes back to the pool before the chunk is released for new requests, as
            // a chunk in a queue may still carry one from its preparation.
            MeshBuilderPool::Store(chunk->ReleaseBuilder());
            chunk->SetStatus(RebuildStatus::Idle);
        }
    queue.Clear();
}

// Drops every kind of queued work in the set. Chunks need their status put back, while operations
// are simply let go without being performed.
void ResetDropped(LaneSet& set) {
    for (Lane& lane : set.lanes) {
        ResetDropped(lane.normal);
        ResetDropped(lane.priority);
        lane.operations.Clear();
    }
    ResetDropped(set.meshBuildingQueueBuffer);
    ResetDropped(set.meshBuildingQueue);
    set.mainthreadOperations.Clear();
    set.debrisOperations.Clear();
}

/// The queued work belongs to the chunks of the engine that queued it. An engine that closes takes it along, so that
/// the next one in the process starts with empty queues even when it never makes a collector of its own, and its
/// loading does not wait for chunks that are gone.
void ForgetQueuedWork() {
    // The workers are joined first; otherwise they could still take chunks from the queues, or add
    // prepared ones, while these are being reset.
    VoxelCollector::KillRebuilder();
    CollectorState& state = State();
    ResetDropped(*state.Set());
    {
        std::lock_guard lock(state.delayedMutex);
        state.delayed.clear();
    }
    state.rebuildQueue.clear();
    state.pauseCount = 0;
}

// Runs one operation and keeps its failure from reaching the caller, so that the rest of the lane
// still runs. When Perform throws, OnPerformed is skipped.
void RunOperation(Operation& operation, bool onWorker) {
    try {
        operation.Perform();
        operation.OnPerformed();
    } catch (...) {
        const std::string text = FailureText(std::current_exception());
        if (onWorker)
            engine::LogError("HANDLED Exception: {} FAILED: {}", operation.TypeName(), text);
        else
            engine::LogError("HANDLED Exception: \n{} FAILED: {}", operation.TypeName(), text);
    }
}

/// A chunk whose preparation or build failed goes back, with priority, unless it keeps failing.
void RetryFailed(const std::shared_ptr<ChunkData>& chunk) {
    // The order matters: the builder is returned and the status set to Idle before the chunk asks
    // for a rebuild again, since AddMeToRebuildQueue turns away a chunk whose request cannot
    // begin.
    MeshBuilderPool::Store(chunk->ReleaseBuilder());
    chunk->SetStatus(RebuildStatus::Idle);
    // With a limit of 3, the first and second failure queue the chunk again and the third gives it
    // up. The count is cleared then, so the next change gets three attempts of its own.
    if (chunk->CountFailedBuild() >= maxFailedBuilds) {
        chunk->ClearFailedBuilds();
        engine::LogError("Chunk {} failed {} builds in a row; it waits for its next change", chunk->HashCode(),
                         maxFailedBuilds);
        return;
    }
    VoxelCollector::AddMeToRebuildQueue(chunk, true);
}

/// Takes up to the budget of chunks from a lane and prepares their meshes. True when it prepared any.
bool PrepareChunks(LaneSet& set, Lane& lane, RebuildStatus working) {
    CollectorState& state = State();
    // Fixed before the loop, so chunks that arrive or are retried meanwhile do not lengthen the
    // pass. With a budget of 32, 5 priority and 40 normal chunks, the 5 go first, then 27 normal
    // ones, and 13 stay for the next pass.
    const int count = std::min(state.multithreadedRebuildAmount.load(), lane.normal.Count() + lane.priority.Count());
    bool prepared = false;
    for (int i = 0; i < count; ++i) {
        // Chosen again on each turn, so that a priority chunk arriving during the pass is taken
        // next.
        ChunkQueue& queue = lane.priority.Count() > 0 ? lane.priority : lane.normal;
        std::shared_ptr<ChunkData> chunk;
        std::shared_ptr<MeshBuilder> builder;
        {
            if (queue.Count() == 0)
                continue;
            // A builder is reserved before the chunk leaves its queue, so that none waits without one.
            builder = MeshBuilderPool::TryTake(state.meshBuilderCount.load());
            // The chunk stays in its queue and the turn does not count as prepared. Builders in
            // use come back when HandleMeshQueue runs on the main thread; if a worker without one
            // counted as busy, AwaitWorkersIdle would hold up the very thread that returns them.
            if (!builder)
                continue;
            chunk = queue.Dequeue();
        }
        // A chunk can die while it is queued. Its reserved builder is handed back here, as the
        // chunk never received it.
        if (!chunk || chunk->IsDead()) {
            MeshBuilderPool::Store(std::move(builder));
            continue;
        }
        // From here the chunk carries the builder through the mesh queues, until HandleMeshQueue,
        // RetryFailed or a reset releases it.
        chunk->SetMeshBuilder(builder);
        chunk->SetStatus(working);
        try {
            if (ChunkMesher::ForThisThread().Prepare(chunk, *builder)) {
                set.meshBuildingQueueBuffer.Enqueue(chunk);
                prepared = true;
            } else {
                // Nothing is left to apply for this chunk, so it skips the mesh queues and its
                // builder is free at once.
                MeshBuilderPool::Store(chunk->ReleaseBuilder());
            }
        } catch (...) {
            const auto volume = chunk->volume.lock();
            engine::LogError("REBUILD Exception on {} / {} : \n{}", volume ? volume->HashCode() : 0, chunk->HashCode(),
                             FailureText(std::current_exception()));
            RetryFailed(chunk);
        }
    }
    return prepared;
}

// Runs the operations that were queued when it began and returns their number; those added by a
// running operation wait for the next cycle. The caller takes a result above 0 as a sign of work
// done.
int RunLaneOperations(Lane& lane, bool onWorker) {
    const int count = lane.operations.Count();
    for (int i = 0; i < count; ++i) {
        if (lane.operations.Count() == 0)
            break;
        if (const auto operation = lane.operations.Dequeue())
            RunOperation(*operation, onWorker);
    }
    return count;
}

/// The system's niceness of a priority: lower runs first. Only a system that allows it lets a thread go below 0.
int Niceness(ThreadPriority priority) {
    switch (priority) {
    case ThreadPriority::Lowest: return 10;
    case ThreadPriority::BelowNormal: return 5;
    case ThreadPriority::Normal: return 0;
    case ThreadPriority::AboveNormal: return -5;
    case ThreadPriority::Highest: return -10;
    }
    return 0;
}

/// A priority above what the system allows settles at normal, which every thread may keep.
void GivePriority(pid_t thread, ThreadPriority priority) {
    // On Linux a thread id given to PRIO_PROCESS changes that one thread, not the whole process.
    // The second call is made for a refused negative niceness alone.
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(thread), Niceness(priority)) != 0 && Niceness(priority) < 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(thread), 0);
}

// One worker's life: run the lane's operations, prepare its chunks, report idleness, sleep. It
// holds `set` by shared ownership, so its lane outlives a replacement of the current set. `slot`
// is its place in `idleEpochs` and `parkedIdle`.
void WorkerLoop(std::shared_ptr<LaneSet> set, int slot) {
    engine::MatchMemory::KeepThisThreadInside();
    CollectorState& state = State();
    {
        const pid_t self = gettid();
        GivePriority(self, static_cast<ThreadPriority>(state.startPriority.load()));
        std::lock_guard lock(state.idsMutex);
        state.workerIds.push_back(self);
    }
    // Lanes are claimed in the order in which workers get here, so a worker's lane number can
    // differ from its slot. The counter starts at 0 with each run, so 4 workers on 4 lanes claim
    // 0, 1, 2 and 3 once each.
    const int laneIndex = state.multithreadIndex.fetch_add(1) % set->Count();
    Lane& lane = set->lanes[laneIndex];
    while (state.continueMultithreads.load()) {
        // Read before any work is looked for. If the main thread raises the epoch during this
        // cycle, the worker reports the older number and has to go through another cycle to
        // satisfy the wait.
        const std::uint64_t epoch = state.awaitEpoch.load();
        bool busy = false;
        try {
            busy = RunLaneOperations(lane, true) > 0;
            // PrepareChunks stands on the left of `||` so that it is called even when operations
            // have already made the cycle busy; the other way round it would be skipped.
            busy = PrepareChunks(*set, lane, RebuildStatus::RebuildingInGame) || busy;
        } catch (...) {
            if (state.continueMultithreads.load())
                engine::LogError("HANDLED Exception: \n{}", FailureText(std::current_exception()));
            // A failed cycle neither reports idleness nor sleeps; the next one starts at once if
            // the workers are still wanted.
            continue;
        }
        if (!busy) {
            state.idleEpochs[slot]->store(epoch);
            state.settled.notify_all();
        } else if (state.awaitEpoch.load() > state.idleEpochs[slot]->load()) {
            // The main thread waits for this worker to run out of work: the pause between busy cycles would only
            // lengthen its wait.
            continue;
        }
        // Pause in milliseconds: the short configured time after work, 12 after an idle cycle
        // while playing, and 500 when not playing.
        const int sleep = busy ? state.multithreadSleepTime.load() : state.isPlaying.load() ? 12 : 500;
        std::unique_lock lock(state.sleepMutex);
        // Stores the lane itself rather than a flag, because AwaitWorkersIdle has to look into
        // this worker's queues and the slot does not tell which lane it claimed.
        state.parkedIdle[std::size_t(slot)] = busy ? nullptr : &lane;
        // The sleep ends early for a stop or for an epoch newer than the one this cycle answered;
        // a raise that came before the sleep began is noticed too, as the condition is tested
        // first.
        state.wake.wait_for(lock, std::chrono::milliseconds(sleep),
                            [&] { return !state.continueMultithreads.load() || state.awaitEpoch.load() != epoch; });
        state.parkedIdle[std::size_t(slot)] = nullptr;
    }
    // The largest value satisfies every later epoch, so nobody waits for a worker that has ended.
    state.idleEpochs[slot]->store(std::numeric_limits<std::uint64_t>::max());
    state.settled.notify_all();
}

/// Simulated time waits at each frame's end until every worker has had a cycle with nothing it could do.
void AwaitWorkersIdle() {
    CollectorState& state = State();
    if (!state.threaded.load())
        return;
    // If this raises the epoch from 4 to 5, a worker in the middle of a cycle may still store 4,
    // which is below 5 and does not count. Its next idle cycle reads and stores 5.
    const std::uint64_t epoch = ++state.awaitEpoch;
    // Held while the parked lanes are examined, so no worker can park or leave its sleep
    // meanwhile; the wait below releases it.
    std::unique_lock lock(state.sleepMutex);
    // A worker asleep after a cycle with nothing to do, whose lane has been given nothing since, would only wake to
    // find nothing again: it counts as idle at once, so the wait is for the workers that have work alone.
    for (std::size_t slot = 0; slot < state.parkedIdle.size(); ++slot)
        if (const Lane* lane = state.parkedIdle[slot];
            lane && lane->operations.Count() == 0 && lane->normal.Count() == 0 && lane->priority.Count() == 0)
            state.idleEpochs[slot]->store(epoch);
    state.wake.notify_all();
    // Gives up after 10 seconds, so that one endless operation cannot stop the main thread for
    // good.
    state.settled.wait_for(lock, std::chrono::seconds(10), [&] {
        for (const auto& idle : state.idleEpochs)
            if (idle->load() < epoch)
                return false;
        return true;
    });
}

// Starts a fresh run with `count` lanes, with or without threads on them. Old workers are joined
// before the set is exchanged, so none of them touches the old queues when they are reset.
void InitMultithreadedRebuilder(int count, bool startThreads) {
    CollectorState& state = State();
    state.StopWorkers();
    engine::LogInfo("Thread Count: {}", count);
    auto fresh = std::make_shared<LaneSet>(count);
    std::shared_ptr<LaneSet> old;
    {
        std::lock_guard lock(state.setMutex);
        old = std::exchange(state.set, fresh);
    }
    // Everything queued before the start is dropped here, including work added before any
    // rebuilder ran. The chunks return to Idle and have to be requested again.
    if (old)
        ResetDropped(*old);
    std::lock_guard lock(state.workersMutex);
    state.multithreadIndex = 0;
    state.continueMultithreads = true;
    state.resumeAtChunks = false;
    state.idleEpochs.clear();
    {
        std::lock_guard sleeping(state.sleepMutex);
        state.parkedIdle.clear();
    }
    if (!startThreads)
        return;
    // Filled completely before the first thread starts: workers index this vector by slot without
    // a lock, so it must not grow while they run.
    for (int i = 0; i < fresh->Count(); ++i)
        state.idleEpochs.push_back(std::make_unique<std::atomic<std::uint64_t>>(0));
    {
        std::lock_guard sleeping(state.sleepMutex);
        state.parkedIdle.assign(std::size_t(fresh->Count()), nullptr);
    }
    for (int i = 0; i < fresh->Count(); ++i) {
        state.threads.emplace_back(WorkerLoop, fresh, i);
        // Named here rather than by the worker, so that the name is there once the rebuilder has started. The
        // system keeps 15 characters of it.
        const std::string name = fmt::format("Voxel Processor {}", i);
        // Linux refuses a name above 15 characters instead of shortening it, so it is cut here.
        pthread_setname_np(state.threads.back().native_handle(), name.substr(0, 15).c_str());
    }
    state.threaded = true;
}

// Puts an operation into its queue without delay. Callable from any thread, as the worker lists
// and the current set are reached through their own locks.
void EnqueueNow(std::shared_ptr<Operation> operation, bool onWorker) {
    const auto set = State().Set();
    if (!onWorker) {
        set->mainthreadOperations.Enqueue(std::move(operation));
        return;
    }
    const int lane = VoxelCollector::TargetThreadForOperation(operation.get());
    // The lane may come from a volume that remembered it in a run with more lanes: 3 in a set of
    // one lane becomes 3 % 1 = 0.
    set->lanes[static_cast<std::size_t>(lane) % set->lanes.size()].operations.Enqueue(std::move(operation));
    State().wake.notify_all();
}

// Turns a plain function into an operation by way of its OnPerform event. An empty function gives
// an operation that does nothing.
std::shared_ptr<Operation> Wrap(std::function<void()> action) {
    auto operation = std::make_shared<Operation>();
    operation->OnPerform.Add([action = std::move(action)](Operation&) {
        if (action)
            action();
    });
    return operation;
}

// Main thread half of a rebuild: puts prepared meshes on their chunks. What PrepareChunks finished
// since the last call is moved over after the loop, so it is applied on the next call at the
// earliest.
void HandleMeshQueue(LaneSet& set) {
    CollectorState& state = State();
    // With a budget of 16, 40 waiting meshes take three calls: 16, 16 and 8.
    const int count = std::min(state.meshRebuildAmount.load(), set.meshBuildingQueue.Count());
    for (int i = 0; i < count; ++i) {
        if (set.meshBuildingQueue.Count() == 0)
            continue;
        const auto chunk = set.meshBuildingQueue.Dequeue();
        if (!chunk)
            continue;
        try {
            const auto builder = chunk->GetMeshBuilder();
            // A chunk that died or lost its owner after its preparation gets no mesh, yet its
            // builder is still returned below.
            if (builder && !chunk->IsDead() && chunk->owner)
                ApplyChunkMesh(*chunk->owner, *builder);
            MeshBuilderPool::Store(chunk->ReleaseBuilder());
            chunk->ClearFailedBuilds();
        } catch (...) {
            const auto volume = chunk->volume.lock();
            const bool named = volume && !volume->IsDead() && volume->owner;
            engine::LogError("Emergency rebuild, on {} reason: {}", named ? volume->owner->Object().Name() : "NULL",
                             FailureText(std::current_exception()));
            RetryFailed(chunk);
        }
    }
    std::lock_guard lock(set.meshBuildingQueueBuffer.SyncRoot());
    while (set.meshBuildingQueueBuffer.Count() > 0)
        set.meshBuildingQueue.Enqueue(set.meshBuildingQueueBuffer.Dequeue());
}

// Runs debris first, then the ordinary main thread operations, each with a budget of its own so
// that neither can use up the other's.
void HandleMainThreadOperations(LaneSet& set) {
    CollectorState& state = State();
    for (int done = 0; done < debrisPerFrame && set.debrisOperations.Count() > 0;) {
        const auto operation = set.debrisOperations.Dequeue();
        if (!operation)
            continue;
        // Counted after the check for an empty entry, so empty entries do not use up the budget.
        ++done;
        try {
            operation->Perform();
            operation->OnPerformed();
        } catch (...) {
            engine::LogError("HANDLED Exception: \n{}", FailureText(std::current_exception()));
            // A failure ends the debris of this frame; the remaining pieces stay queued and the
            // ordinary operations below still run.
            break;
        }
    }
    // Fixed before the loop, so operations that queue further ones cannot keep the frame here.
    int left = std::min(state.mainthreadOperationsAmount.load(), set.mainthreadOperations.Count());
    while (left > 0) {
        --left;
        if (set.mainthreadOperations.Count() == 0)
            break;
        const auto operation = set.mainthreadOperations.Dequeue();
        if (!operation)
            break;
        try {
            operation->Perform();
            operation->OnPerformed();
        } catch (...) {
            engine::LogError("HANDLED Exception: \n{}", FailureText(std::current_exception()));
        }
    }
}

} // namespace

DefaultVolumeSource VoxelCollector::defaultVolumeSource = DefaultVolumeSource::MainMap;

// Uses the known collector, else one found in the scenes, else a new one. The last case relies on
// OnCreate having set `state.instance` by the time AddComponent returns.
VoxelCollector& VoxelCollector::Instance() {
    CollectorState& state = State();
    if (state.instance)
        return *state.instance;
    if (const engine::Ref<VoxelCollector> found = engine::Scenes::FindComponent<VoxelCollector>())
        return *(state.instance = found);
    engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>();
    return *state.instance;
}

// Looks for a collector as Instance does, but without creating one; a find is remembered.
bool VoxelCollector::Exists() {
    CollectorState& state = State();
    if (!state.instance)
        state.instance = engine::Scenes::FindComponent<VoxelCollector>();
    return static_cast<bool>(state.instance);
}

namespace {

/// The frame's clocks and flags as the workers and the game read them until the next one.
void PublishSnapshot(CollectorState& state) {
    state.gameVisible = state.isPlaying.load();
    state.frameCount = engine::Time::FrameCount();
    state.time = engine::Time::Now();
    state.realTime = static_cast<float>(engine::Time::Realtime());
    state.frameDelta = engine::Time::Delta();
    state.timeScale = engine::Time::Scale();
    // Workers read this with the rest of the snapshot; the flags themselves belong to the main thread.
    // The feature flags come with the framework's configuration; before it there is no memory warning to heed.
    const auto lowMemory = Velmoran::Core::IsInitialized() ? Features::LowMemory() : nullptr;
    // A missing low memory flag counts as no warning, so the quality setting alone decides then.
    state.occlusionAllowed =
        !(lowMemory && lowMemory->Enabled()) && DevicePerformanceSettings::activeQualitySettings.VoxelsAO;
}

} // namespace

// Recollect comes last because it may start the workers: the instance, their priority, the
// templates and the first snapshot all have to be in place before that.
void VoxelCollector::OnCreate() {
    if (State().instance && State().instance != this) {
        // The scheduling state is one per process: a second collector (another scene's) stays idle.
        engine::LogWarning("A voxel collector already runs; {} stays idle", Object().Path());
        return;
    }
    State().instance = *this;
    State().startPriority = static_cast<int>(threadPriority);
    // The form without threads measures each frame's load; the meter follows every frame from now on.
    FrameTimer::Install();
    // Greedy marching's texture templates are read by the workers; they load here, on the main thread, first.
    MarchingCubesSettings::Load();
    engine::Engine::AwaitingWorkers.AddStatic(&AwaitWorkersIdle);
    // What is read before the first late frame is this collector's time, not the last one's.
    PublishSnapshot(State());
    Recollect();
}

// A collector that stayed idle leaves the running one's state alone. For the real one, the workers
// are joined before the delayed work is dropped and the instance given up.
void VoxelCollector::OnDestroy() {
    if (State().instance != this)
        return;
    engine::Engine::AwaitingWorkers.RemoveStatic(&AwaitWorkersIdle);
    KillRebuilder();
    CollectorState& state = State();
    state.isPlaying = false;
    {
        std::lock_guard lock(state.delayedMutex);
        state.delayed.clear();
    }
    if (state.instance == this)
        state.instance = {};
}

// Puts the scheduling back to its beginning with the settings of the current collector; without
// one it does nothing. Volumes and chunks registered before are forgotten and are not found again
// until they register anew.
void VoxelCollector::Recollect() {
    CollectorState& state = State();
    if (!state.instance)
        return;
    VoxelCollector& self = *state.instance;
    if (self.colorsConfig)
        SetColors(self.colorsConfig->colors);
    engine::Shader::SetGlobalFloat("_HDRoffset", 1);
    const auto set = state.Set();
    for (Lane& lane : set->lanes) {
        ResetDropped(lane.normal);
        ResetDropped(lane.priority);
        lane.operations.Clear();
    }
    ResetDropped(set->meshBuildingQueue);
    set->mainthreadOperations.Clear();
    set->debrisOperations.Clear();
    state.pauseCount = 0;
    state.rebuildQueue.clear();
    engine::LogInfo("Recollect performed, chunks collected: {}", state.registeredChunks.size());
    state.registeredChunks.clear();
    state.registeredVolumes.clear();
    state.registeredMapVolumes.clear();
    state.startTime = std::chrono::steady_clock::now();
    state.meshRebuildAmount = self.meshRebuildAmount;
    state.mainthreadOperationsAmount = self.mainthreadOperationsAmount;
    state.multithreadedRebuildAmount = self.multithreadedRebuildAmount;
    if (self.autoStartRebuilder)
        StartRebuilder();
}

void VoxelCollector::ForgetQueuedWork() {
    // The qualifier selects the function of the namespace; the bare name would mean this method
    // and call itself without end.
    holdvane::ForgetQueuedWork();
}

// Also serves as a restart, since the old workers are stopped first. Threads need the MultiThread
// type and more than one processor, with 4 workers at most: 8 processors give 4 and 2 give 2.
// Otherwise there is one lane, which OnFrame works through.
void VoxelCollector::StartRebuilder() {
    CollectorState& state = State();
    state.isPlaying = true;
    const bool threads =
        state.instance && state.instance->rebuildType == RebuildType::MultiThread && state.processorCount.load() > 1;
    if (threads)
        InitMultithreadedRebuilder(std::min(std::max(state.processorCount.load(), 1), 4), true);
    else
        InitMultithreadedRebuilder(1, false);
    state.rebuilderRunning = true;
}

// Ends the workers but leaves queued work where it is; the next start or ForgetQueuedWork drops
// it. With the rebuilder marked as stopped, OnFrame and OnLateFrame leave the queues unprocessed.
void VoxelCollector::KillRebuilder() {
    CollectorState& state = State();
    if (!state.rebuilderRunning.load())
        return;
    if (state.threaded.load())
        engine::LogInfo("Killing Multithreads");
    state.StopWorkers();
    state.rebuilderRunning = false;
}

// Logs the request; workers and queues stay as they are.
void VoxelCollector::RestartRebuilder() {
    engine::LogInfo("[DISABLED] Restarting Rebuilder");
}

bool VoxelCollector::RebuilderRunning() {
    return State().rebuilderRunning.load();
}

int VoxelCollector::LaneCount() {
    return State().Set()->Count();
}

// 0 in the form without threads, although LaneCount is 1 there.
int VoxelCollector::WorkerCount() {
    CollectorState& state = State();
    std::lock_guard lock(state.workersMutex);
    return static_cast<int>(state.threads.size());
}

// Takes effect at the next StartRebuilder; workers already running are not changed.
void VoxelCollector::SetProcessorCount(int count) {
    State().processorCount = std::max(1, count);
}

// Any thread may ask. BeginRebuildRequest decides whether the request is accepted, and a refused
// one adds nothing to the lanes.
void VoxelCollector::AddMeToRebuildQueue(const std::shared_ptr<ChunkData>& chunk, bool priority) {
    if (!chunk || chunk->IsDead() || !chunk->BeginRebuildRequest())
        return;
    const auto set = State().Set();
    const auto volume = chunk->volume.lock();
    // During gameplay a chunk without a volume gets -1, which becomes lane 0. The remainder fits a
    // remembered lane to the current set: lane 3 of an earlier run is lane 1 when there are 2
    // lanes.
    const int lane = std::max(0, GetVolumeThread(volume.get())) % set->Count();
    (priority ? set->lanes[lane].priority : set->lanes[lane].normal).Enqueue(chunk);
    State().wake.notify_all();
}

// Enters the mesh queue directly, past the buffer. The chunk should already carry its builder,
// since HandleMeshQueue applies no mesh without one.
void VoxelCollector::AddMeToMeshBuildingQueue(const std::shared_ptr<ChunkData>& chunk, int) {
    State().Set()->meshBuildingQueue.Enqueue(chunk);
}

// An integer delay counts frames. Below 1 the operation is queued at once; 1 means the next
// OnFrame and 3 the third one from now.
void VoxelCollector::AddMultithreadOperation(std::shared_ptr<Operation> operation, int delay) {
    if (delay < 1)
        EnqueueNow(std::move(operation), true);
    else
        State().Delay({std::move(operation), true, delay, -1});
}

void VoxelCollector::AddMainThreadOperation(std::shared_ptr<Operation> operation, int delay) {
    if (delay < 1)
        EnqueueNow(std::move(operation), false);
    else
        State().Delay({std::move(operation), false, delay, -1});
}

namespace {
/// Game time now: the engine's on the main thread, the frame snapshot's elsewhere.
double GameTimeNow() {
    return engine::MainThread::IsCurrent() ? engine::Time::PreciseNow() : static_cast<double>(VoxelCollector::Time());
}
} // namespace

void VoxelCollector::AddMultithreadOperation(std::shared_ptr<Operation> operation, float delay) {
    State().Delay({std::move(operation), true, 0, GameTimeNow() + delay});
}

void VoxelCollector::AddMainThreadOperation(std::shared_ptr<Operation> operation, float delay) {
    State().Delay({std::move(operation), false, 0, GameTimeNow() + delay});
}

void VoxelCollector::AddMultithreadOperation(std::function<void()> action, int delay) {
    AddMultithreadOperation(Wrap(std::move(action)), delay);
}

void VoxelCollector::AddMainThreadOperation(std::function<void()> action, int delay) {
    AddMainThreadOperation(Wrap(std::move(action)), delay);
}

// Kept apart from the ordinary main thread operations, so that a burst of debris is spread out at
// `debrisPerFrame` per late frame.
void VoxelCollector::AddDebrisOperation(std::shared_ptr<Operation> operation) {
    State().Set()->debrisOperations.Enqueue(std::move(operation));
}

// Hands out lanes in turn and does not look at their load: with 4 lanes and `lastThread` at 0 the
// results are 1, 2, 3, 0. The remainder also brings a number from a larger set back into range.
int VoxelCollector::LeastBusyThread() {
    CollectorState& state = State();
    const int count = state.Set()->Count();
    std::lock_guard lock(state.countLock);
    state.lastThread = (state.lastThread + 1) % count;
    return state.lastThread;
}

// Outside gameplay each call may give another lane. During gameplay a volume keeps the lane it was
// first given, so one worker handles its work in queue order. Returns -1 for no volume, which
// callers have to handle.
int VoxelCollector::GetVolumeThread(VolumeData* volume) {
    if (!State().gameplay.load())
        return LeastBusyThread();
    if (!volume)
        return -1;
    int lane = volume->processingThread.load();
    if (lane < 0) {
        const int chosen = LeastBusyThread();
        // Two threads may choose a lane for the same volume at once. The one that loses the
        // exchange finds the winner's lane written into `lane`, so both return the same number.
        if (volume->processingThread.compare_exchange_strong(lane, chosen))
            lane = chosen;
    }
    return lane;
}

int VoxelCollector::TargetThreadForOperation(const Operation* operation) {
    if (!operation)
        return LeastBusyThread();
    const auto volume = operation->LaneVolume();
    const int lane = volume ? GetVolumeThread(volume.get()) : -1;
    return lane < 0 ? LeastBusyThread() : lane;
}

// Reads the queues one after another, so the sum is approximate while workers run. Debris, delayed
// operations and a chunk just being prepared are not part of it.
int VoxelCollector::GetQueuedActionsCount() {
    const auto set = State().Set();
    int count =
        set->meshBuildingQueue.Count() + set->meshBuildingQueueBuffer.Count() + set->mainthreadOperations.Count();
    for (const Lane& lane : set->lanes)
        count += lane.normal.Count() + lane.priority.Count() + lane.operations.Count();
    return count;
}

// Replaces the budgets at once, from the next pass on. A later Recollect sets the three amounts
// back to the component's values but leaves the gameplay flag.
void VoxelCollector::ApplyProcessingSettings(bool isGameplay, int meshes, int mainOperations, int rebuilds) {
    CollectorState& state = State();
    state.gameplay = isGameplay;
    state.meshRebuildAmount = meshes;
    state.mainthreadOperationsAmount = mainOperations;
    state.multithreadedRebuildAmount = rebuilds;
}

bool VoxelCollector::IsGameplay() {
    return State().gameplay.load();
}

void VoxelCollector::SetRebuildGameplaySettings(bool isGameplay) {
    State().gameplay = isGameplay;
}
int VoxelCollector::MeshRebuildAmount() {
    return State().meshRebuildAmount.load();
}
int VoxelCollector::MainThreadOperationsAmount() {
    return State().mainthreadOperationsAmount.load();
}
int VoxelCollector::MultithreadedRebuildAmount() {
    return State().multithreadedRebuildAmount.load();
}
// Reaches the workers running now; those of a later start begin with `startPriority`, which
// OnCreate takes from the component.
void VoxelCollector::SetThreadPriority(ThreadPriority priority) {
    CollectorState& state = State();
    std::lock_guard lock(state.idsMutex);
    for (const pid_t worker : state.workerIds)
        GivePriority(worker, priority);
}

ThreadPriority VoxelCollector::WorkerThreadPriority() {
    CollectorState& state = State();
    std::lock_guard lock(state.idsMutex);
    if (state.workerIds.empty())
        return ThreadPriority::Normal;
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(state.workerIds.front()));
    // Translates the first worker's niceness back into a priority: 5 gives BelowNormal. A value
    // that belongs to no priority gives Normal.
    for (const ThreadPriority priority : {ThreadPriority::Lowest, ThreadPriority::BelowNormal, ThreadPriority::Normal,
                                          ThreadPriority::AboveNormal, ThreadPriority::Highest})
        if (Niceness(priority) == nice)
            return priority;
    return ThreadPriority::Normal;
}

void VoxelCollector::SetMeshBuilderCount(int count) {
    State().meshBuilderCount = count;
}
int VoxelCollector::MeshBuilderCount() {
    return State().meshBuilderCount.load();
}
// Pause after a busy cycle; 0 lets a worker go straight on to its next one. Negative values are
// raised to 0.
void VoxelCollector::SetMultithreadSleepTime(int milliseconds) {
    State().multithreadSleepTime = std::max(0, milliseconds);
}
int VoxelCollector::MultithreadSleepTime() {
    return State().multithreadSleepTime.load();
}

// This and the clocks below return what PublishSnapshot last stored, so workers see values that
// hold still for a frame. FixedFrameCount is the exception: OnStep counts it.
int VoxelCollector::FrameCount() {
    return State().frameCount.load();
}
int VoxelCollector::FixedFrameCount() {
    return State().fixedFrameCount.load();
}
float VoxelCollector::Time() {
    return State().time.load();
}
float VoxelCollector::RealTime() {
    return State().realTime.load();
}
float VoxelCollector::FrameDelta() {
    return State().frameDelta.load();
}
float VoxelCollector::TimeScale() {
    return State().timeScale.load();
}
bool VoxelCollector::GameVisible() {
    return State().gameVisible.load();
}
bool VoxelCollector::IsPlaying() {
    return State().isPlaying.load();
}

bool VoxelCollector::OcclusionAllowed() {
    return State().occlusionAllowed.load();
}

// A count rather than a flag, so that several callers can ask for a pause at the same time; each
// raise needs its own lower.
void VoxelCollector::RaisePauseChunkProcessing() {
    ++State().pauseCount;
}
void VoxelCollector::LowerPauseChunkProcessing() {
    --State().pauseCount;
}
int VoxelCollector::PauseChunkProcessingCount() {
    return State().pauseCount.load();
}

std::shared_ptr<const std::vector<engine::Color>> VoxelCollector::Colors() {
    CollectorState& state = State();
    std::lock_guard lock(state.colorsMutex);
    return state.colors;
}

void VoxelCollector::SetColors(std::vector<engine::Color> colors) {
    CollectorState& state = State();
    std::lock_guard lock(state.colorsMutex);
    // A new list replaces the old one, which is not written to. A worker that fetched the old list
    // through Colors can go on reading it.
    state.colors = std::make_shared<const std::vector<engine::Color>>(std::move(colors));
}

void VoxelCollector::OnStep() {
    if (State().instance != this)
        return;
    ++State().fixedFrameCount;
}

// Moves delayed work that is due into its queues, which happens even while the rebuilder is
// stopped. With workers that is all; without them it also does one step of lane 0.
void VoxelCollector::OnFrame() {
    CollectorState& state = State();
    if (state.instance != this)
        return;
    const double now = engine::Time::PreciseNow();
    std::vector<DelayedOperation> due;
    std::unique_lock delayedLock(state.delayedMutex);
    std::erase_if(state.delayed, [&](DelayedOperation& pending) {
        // In the frame form each OnFrame takes one off: 2 becomes 1 and stays, then 0 and is due.
        const bool ready = pending.until >= 0 ? now >= pending.until : --pending.frames <= 0;
        if (ready)
            due.push_back(std::move(pending));
        return ready;
    });
    // Released before the due operations are queued, so that a worker adding delayed work does not
    // wait for that.
    delayedLock.unlock();
    for (DelayedOperation& pending : due)
        EnqueueNow(std::move(pending.operation), pending.onWorker);

    if (!state.rebuilderRunning.load() || state.threaded.load())
        return;
    // The form without threads: lane 0, one step per frame.
    const auto set = state.Set();
    // The frame after one that had no time left for the chunks prepares them first, whatever its own load, so that
    // a device that is always busy still rebuilds every other frame.
    if (state.resumeAtChunks) {
        state.resumeAtChunks = false;
        PrepareChunks(*set, set->lanes[0], RebuildStatus::Rebuilding);
        // The lane's operations are left out in this frame; they run again in the next one.
        return;
    }
    RunLaneOperations(set->lanes[0], false);
    // During a match a frame that has spent most of its time leaves the chunks to the next one.
    if (state.gameplay.load() && FrameTimer::CurrentPercentLoad() > 0.8f) {
        state.resumeAtChunks = true;
        return;
    }
    PrepareChunks(*set, set->lanes[0], RebuildStatus::Rebuilding);
}

void VoxelCollector::OnLateFrame() {
    CollectorState& state = State();
    if (state.instance != this)
        return;
    // Published even when the rebuilder is stopped, since the game reads these clocks as well.
    PublishSnapshot(state);
    if (!state.rebuilderRunning.load())
        return;
    const auto set = state.Set();
    try {
        HandleMeshQueue(*set);
        HandleMainThreadOperations(*set);
    } catch (...) {
    }
    PrintDebug();
}

// Collector services.

void VoxelCollector::SafeDebug(std::string message) {
    CollectorState& state = State();
    std::lock_guard lock(state.debugMutex);
    state.threadedDebug.push_back(std::move(message));
}

void VoxelCollector::PrintDebug() {
    CollectorState& state = State();
    std::string message;
    {
        std::lock_guard lock(state.debugMutex);
        if (state.threadedDebug.empty())
            return;
        message = std::move(state.threadedDebug.front());
        state.threadedDebug.pop_front();
    }
    engine::LogError("{}", message);
}

// Seconds since the last Recollect, measured now. RealTime, in contrast, is the engine's clock as
// of the last snapshot.
float VoxelCollector::Realtime() {
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - State().startTime).count();
}

engine::Ref<Volume> VoxelCollector::MainMapVolume() {
    return State().mainMapVolume;
}
void VoxelCollector::SetMainMapVolume(engine::Ref<Volume> volume) {
    State().mainMapVolume = volume;
}
engine::Ref<Volume> VoxelCollector::RaycastVolume() {
    return State().raycastVolume;
}
void VoxelCollector::SetRaycastVolume(engine::Ref<Volume> volume) {
    State().raycastVolume = volume;
}
engine::Ref<Volume> VoxelCollector::ManualVolume() {
    return State().manualVolume;
}
void VoxelCollector::SetManualVolume(engine::Ref<Volume> volume) {
    State().manualVolume = volume;
}

engine::Ref<Volume> VoxelCollector::DefaultVolume() {
    switch (defaultVolumeSource) {
    case DefaultVolumeSource::Raycast: return RaycastVolume();
    case DefaultVolumeSource::Manual: return ManualVolume();
    default: return MainMapVolume();
    }
}

// Waits until the queues were found empty `waitFrames` times in a row, as a chunk in a worker's
// hands is in no queue and one empty look proves little. The number counts looks 0.4 real seconds
// apart, not frames: 3 with empty queues takes 1.2 seconds, and one look that finds work starts
// the count over.
engine::Routine VoxelCollector::WaitForRebuilds(int waitFrames, bool gc) {
    int remaining = waitFrames;
    bool busy = true;
    while (busy) {
        --remaining;
        if (GetQueuedActionsCount() > 0)
            remaining = waitFrames;
        busy = remaining > 0;
        LoadingUtility::UpdateRebuildCountdown();
        co_await engine::RealSeconds(0.4f);
    }
    co_await engine::NextFrame();
    LoadingUtility::UpdateRebuildCountdown();
    if (gc) {
        engine::Routine cleanUp = MemoryCleanUp();
        co_await cleanUp;
    }
}

// The same count of empty looks in a row, but with one look per frame and no loading countdown or
// clean-up.
engine::Routine VoxelCollector::WaitForRebuildsEditor(int waitFrames) {
    int remaining = waitFrames;
    bool busy = true;
    while (busy) {
        --remaining;
        if (GetQueuedActionsCount() > 0)
            remaining = waitFrames;
        busy = remaining > 0;
        co_await engine::NextFrame();
    }
}

engine::Routine VoxelCollector::MemoryCleanUp() {
    // Without a garbage collector the moment is used to free the assets that nothing holds any more.
    engine::Resources::UnloadUnused();
    co_await engine::NextFrame();
    CallGC();
}

void VoxelCollector::CallGC() {
    // Memory is freed as it is let go; the moment stays, for whatever comes to hold caches worth trimming.
}

void VoxelCollector::MarkGameStartTime(float matchTime) {
    State().lastGCCall = matchTime;
}

// Acts once more than 90 has passed on the match clock since the last call or since
// MarkGameStartTime: marked at 10, it first acts above 100.
void VoxelCollector::CallGCifNecessary(bool playing, float matchTime) {
    CollectorState& state = State();
    if (!playing || matchTime - state.lastGCCall <= 90.f)
        return;
    CallGC();
    state.lastGCCall = matchTime;
}

namespace {
// Ignores null and anything already in the list, and keeps the order of registration, which
// decides the volume FindVolumeFromWorldPosition returns when several match.
template <class T>
void AddOnce(std::vector<engine::Ref<T>>& set, engine::Ref<T> item) {
    if (item && std::find(set.begin(), set.end(), item) == set.end())
        set.push_back(item);
}
} // namespace

// A map volume is entered in both lists, so searches over all volumes find it as well.
void VoxelCollector::RegisterMe(engine::Ref<Volume> volume, bool map) {
    AddOnce(State().registeredVolumes, volume);
    if (map)
        AddOnce(State().registeredMapVolumes, volume);
}

void VoxelCollector::UnregisterMe(engine::Ref<Volume> volume) {
    std::erase(State().registeredVolumes, volume);
    std::erase(State().registeredMapVolumes, volume);
}

void VoxelCollector::RegisterMe(engine::Ref<Chunk> chunk) {
    AddOnce(State().registeredChunks, chunk);
}

void VoxelCollector::UnregisterMe(engine::Ref<Chunk> chunk) {
    std::erase(State().registeredChunks, chunk);
}

// Returns a copy without the dead ones, so a caller may destroy or unregister volumes while it
// walks the result.
std::vector<engine::Ref<Volume>> VoxelCollector::AllVolumes() {
    std::vector<engine::Ref<Volume>> alive;
    for (const auto& volume : State().registeredVolumes)
        if (volume)
            alive.push_back(volume);
    return alive;
}

engine::Ref<Volume> VoxelCollector::FindVolumeFromWorldPosition(const engine::Vector3& position,
                                                                engine::Vector3& normalizedPosition, bool mapOnly) {
    CollectorState& state = State();
    for (const auto& volume : mapOnly ? state.registeredMapVolumes : state.registeredVolumes) {
        if (!volume)
            continue;
        normalizedPosition = General::NormalizeWorldPositionToVolume(position, volume.Get(), false);
        // `General::debugVector` marks a position that is not in the volume. The test compares a
        // squared length, so anything within about 0.00001 of the marker counts as the marker.
        const engine::Vector3 away = normalizedPosition - General::debugVector;
        if (glm::dot(away, away) >= 9.99999944e-11f)
            return volume;
    }
    // On failure the output holds the marker rather than the result of the last volume tried.
    normalizedPosition = General::debugVector;
    return {};
}

// Searches one by one and logs an error when nothing matches, so it suits hashes that are expected
// to exist.
engine::Ref<Volume> VoxelCollector::FindVolumeByHash(int hash) {
    for (const auto& volume : State().registeredVolumes)
        if (volume && volume->Data()->HashCode() == hash)
            return volume;
    engine::LogError("Didn't find Volume with hash: {}", hash);
    return {};
}

engine::Ref<Chunk> VoxelCollector::FindChunkByHash(int hash) {
    for (const auto& chunk : State().registeredChunks)
        if (chunk && chunk->Data()->HashCode() == hash)
            return chunk;
    engine::LogError("Didn't find Chunk with hash: {}", hash);
    return {};
}

void VoxelCollector::RebuildAllVolumes() {
    for (const auto& volume : AllVolumes())
        volume->Rebuild(0);
}

void VoxelCollector::DestroyAllVolumes() {
    for (const auto& volume : AllVolumes())
        engine::DestroyImmediately(engine::Ref<engine::SceneObject>(volume->Object()));
}

void VoxelCollector::AddToRebuildAllQueue(engine::Ref<Chunk> chunk) {
    AddOnce(State().rebuildQueue, chunk);
}

void VoxelCollector::RebuildAllInQueue() {
    // The list is taken out and emptied before the loop, so a chunk added during these rebuilds
    // goes to the next round and does not disturb this one.
    for (const auto& chunk : std::exchange(State().rebuildQueue, {}))
        if (chunk)
            chunk->RebuildViaQueue();
}

void VoxelCollector::SampleMeshInfo() {
    std::size_t vertices = 0, triangles = 0, normals = 0;
    const auto& chunks = State().registeredChunks;
    for (const auto& chunk : chunks)
        if (const auto mesh = chunk ? chunk->GetMesh() : nullptr) {
            // Counted without unpacking a packed mesh, whose every vertex has its side's normal.
            const auto count = static_cast<std::size_t>(mesh->VertexCount());
            vertices += count;
            // Counts triangle corners: a mesh of 2 triangles adds 6.
            triangles += static_cast<std::size_t>(mesh->TriangleCount()) * 3;
            normals += mesh->IsPacked() ? count : mesh->Normals().size();
        }
    engine::LogInfo("Total Verticles: {}, Tris: {}, Norms: {}, Chunk Count: {}", vertices, triangles, normals,
                    chunks.size());
}

// Fills every living registered chunk with noise and counts them; ReduceTestCount counts down
// again. The clock starts after the filling.
void VoxelCollector::StartTest() {
    CollectorState& state = State();
    state.testCount = 0;
    state.testInProgress = true;
    PerlinNoise noise(CustomRandom::Int(0, 10000));
    const std::pair<engine::Color, float> keys[] = {{{0, 0, 1, 1}, 0.f},
                                                    {{1, 235.f / 255.f, 4.f / 255.f, 1}, 0.35f},
                                                    {{0, 1, 0, 1}, 0.5f},
                                                    {{0.5f, 0.5f, 0.5f, 1}, 0.8f},
                                                    {{1, 1, 1, 1}, 1.f}};
    for (const auto& [color, time] : keys)
        noise.AddColorKey(color, time);
    noise.AddColorsToGradient();
    noise.TranslateColors(32);
    for (const auto& chunk : state.registeredChunks)
        if (chunk) {
            noise.FillChunkWithPerlin2D(*chunk);
            ++state.testCount;
        }
    state.testStartTime = engine::Time::Realtime();
}

// Breaks off a running test. The workers are stopped first, so that none touches the lanes while
// Recollect clears them.
void VoxelCollector::InterruptTest() {
    CollectorState& state = State();
    if (!state.testInProgress)
        return;
    KillRebuilder();
    state.testInProgress = false;
    state.testCount = 0;
    // Copied because Recollect empties the registered list, while the chunks still have to be set
    // to Idle afterwards to accept new requests.
    const auto chunks = state.registeredChunks;
    Recollect();
    for (const auto& chunk : chunks)
        if (chunk)
            chunk->Data()->SetStatus(RebuildStatus::Idle);
}

void VoxelCollector::StopTest() {
    CollectorState& state = State();
    state.testInProgress = false;
    engine::LogInfo("Test took {}", engine::Time::Realtime() - state.testStartTime);
}

void VoxelCollector::ReduceTestCount() {
    CollectorState& state = State();
    if (!state.testInProgress)
        return;
    // The old value is compared, so a test of 3 chunks ends with the third call.
    if (state.testCount-- == 1)
        StopTest();
}

bool VoxelCollector::TestInProgress() {
    return State().testInProgress;
}

namespace {
// Holds the pool for the whole process; it is empty until InitDebrisQueuePool has run.
std::unique_ptr<DebrisQueuePool>& DebrisQueues() {
    static std::unique_ptr<DebrisQueuePool> pool;
    return pool;
}
} // namespace

// The first call fixes both sizes, and later calls change nothing. One queue is made in advance,
// so the first user finds one ready.
void VoxelCollector::InitDebrisQueuePool(int poolSize, int stackSize) {
    auto& pool = DebrisQueues();
    if (pool)
        return;
    pool = std::make_unique<DebrisQueuePool>(poolSize, stackSize);
    pool->Store(pool->New());
}

// Null before InitDebrisQueuePool. The pool stays owned here, so the caller must not delete it.
DebrisQueuePool* VoxelCollector::GetDebrisQueuePool() {
    return DebrisQueues().get();
}

void VoxelCollector::OnAllVolumesLoaded() {
    AllVolumesLoaded.Raise();
}

void VoxelCollector::OnAllVolumesReady() {
    AllVolumesReady.Raise();
}

engine::Event<> VoxelCollector::AllVolumesLoaded;
engine::Event<> VoxelCollector::AllVolumesReady;

} // namespace holdvane
