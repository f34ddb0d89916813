#pragma once

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "foundation/util/pools.h"
#include "foundation/util/progress_over_time.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace holdvane {

class Chunk;
class ChunkData;
class DebrisQueuePool;
class ColorPalette;
class Operation;
class GameOfLife3DOperation;
class Volume;
class VolumeData;

/// Worker threads, or one routine in the frame step.
enum class RebuildType : std::int32_t { Coroutine = 0, MultiThread = 1 };
/// How much of the processor the workers ask for against the game's other threads. A worker that was given less
/// than normal can come back to normal only where the system allows it.
enum class ThreadPriority : std::int32_t { Lowest = 0, BelowNormal = 1, Normal = 2, AboveNormal = 3, Highest = 4 };
/// Which slot `DefaultVolume` gives.
enum class DefaultVolumeSource : std::int32_t { MainMap = 0, Manual = 1, Raycast = 2 };

/// The one scheduler of voxel work. Every chunk that needs a new mesh and every queued voxel operation passes through
/// it; callers queue and go on. Per lane there is a normal and a priority queue of chunks and a queue of operations,
/// served by one worker thread "Voxel Processor N" (min(cores, 4) lanes), or, without threads, by one routine in the
/// frame step. In its late-frame step the main thread publishes the frame snapshot, builds prepared meshes and performs
/// main-thread operations, each within a per-frame budget.
///
/// During gameplay every volume is bound to one lane, so that its chunks and operations run in order on one thread.
///
/// The scheduling state is process-wide and shared by all threads; the component is its scene presence (its settings
/// and its frame callbacks). Workers are joined when the rebuilder stops, when the collector is destroyed and before
/// the process's statics die.
class VoxelCollector : public engine::Component {
public:
    /// The collector of the scene; one is made on demand when none exists (it then has no palette).
    static VoxelCollector& Instance();
    static bool Exists();

    /// The shared timers of animations and flights; each run takes one and gives it back.
    static MemoryManagment::ObjectPoolWithReset<Velmoran::ProgressOverTime>& TimerPool() {
        static MemoryManagment::ObjectPoolWithReset<Velmoran::ProgressOverTime> timerPool(100);
        return timerPool;
    }

    static void StartRebuilder();
    /// Stops and joins the workers; chunks that were dropped half-way are made Idle again.
    static void KillRebuilder();
    static void RestartRebuilder();
    /// Stops the workers and drops every queued chunk and operation; an engine's end does it, so that the next
    /// engine starts with no work waiting.
    static void ForgetQueuedWork();
    /// Takes the palette, clears the queues and registries and, with `autoStartRebuilder`, starts the rebuilder.
    static void Recollect();
    static bool RebuilderRunning();
    /// Lanes of the running rebuilder; 1 without threads.
    static int LaneCount();
    /// Worker threads that run.
    static int WorkerCount();
    /// The processors the lane count is taken from; the machine's own unless set.
    static void SetProcessorCount(int count);

    // Chunk remeshing.
    /// The one way to ask for a chunk's remesh; safe from any thread. A null or dead chunk is ignored.
    static void AddMeToRebuildQueue(const std::shared_ptr<ChunkData>& chunk, bool priority = false);
    static void AddMeToMeshBuildingQueue(const std::shared_ptr<ChunkData>& chunk, int index = 0);

    // Operations, from any thread. The int forms count frame steps (below 1 queues at once); the float forms wait
    // seconds of game time. The lane is chosen when the wait ends.
    static void AddMultithreadOperation(std::shared_ptr<Operation> operation, int delay = 0);
    static void AddMainThreadOperation(std::shared_ptr<Operation> operation, int delay = 0);
    static void AddMultithreadOperation(std::shared_ptr<Operation> operation, float delay);
    static void AddMainThreadOperation(std::shared_ptr<Operation> operation, float delay);
    static void AddMultithreadOperation(std::function<void()> action, int delay = 0);
    static void AddMainThreadOperation(std::function<void()> action, int delay = 0);
    /// Debris work: main thread, at most 5 a frame.
    static void AddDebrisOperation(std::shared_ptr<Operation> operation);

    // Lanes.
    static int LeastBusyThread();
    /// Outside gameplay any lane; during gameplay the volume's bound lane. -1 for none.
    static int GetVolumeThread(VolumeData* volume);
    static int TargetThreadForOperation(const Operation* operation);
    /// All pending voxel work but debris: lane queues, both mesh-building queues and the main-thread operations.
    static int GetQueuedActionsCount();

    // Budgets, set per phase. Read by workers.
    /// Called when a level starts loading (false) and when it becomes playable (true).
    static void ApplyProcessingSettings(bool isGameplay, int meshes, int mainOperations, int rebuilds);
    static bool IsGameplay();
    /// Whether a loaded frame may hold back chunk preparation, as in a match; the budgets stay as they are.
    static void SetRebuildGameplaySettings(bool isGameplay);
    static int MeshRebuildAmount();
    static int MainThreadOperationsAmount();
    static int MultithreadedRebuildAmount();
    static void SetMeshBuilderCount(int count);
    static int MeshBuilderCount();
    static void SetMultithreadSleepTime(int milliseconds);
    /// ms the voxel workers pause between busy rounds; 1 at first.
    static int MultithreadSleepTime();
    /// The life automaton that a level element prepared; nothing steps it yet.
    static inline std::shared_ptr<GameOfLife3DOperation> gameOfLife;

    // The frame snapshot, written once per frame on the main thread and read anywhere.
    static int FrameCount();
    static int FixedFrameCount();
    static float Time();
    static float RealTime();
    static float FrameDelta();
    static float TimeScale();
    static bool GameVisible();
    static bool IsPlaying();
    /// The quality and the memory state allow corner shading of voxel faces; any thread.
    static bool OcclusionAllowed();

    /// Raised, at most once per frame, while work is still being drained; counts pause requests of bulk writers.
    /// Gives every running worker that priority; workers started later take `threadPriority`.
    static void SetThreadPriority(ThreadPriority priority);
    /// The priority of the running workers, as the system holds it; `Normal` when none runs.
    static ThreadPriority WorkerThreadPriority();
    static void RaisePauseChunkProcessing();
    static void LowerPauseChunkProcessing();
    static int PauseChunkProcessingCount();

    /// The palette colours that colour bytes index; empty before the first `Recollect` with a palette.
    static std::shared_ptr<const std::vector<engine::Color>> Colors();
    static void SetColors(std::vector<engine::Color> colors);

    // Collector services.
    /// Waits until the voxel queues are found empty at `waitFrames` consecutive checks 0.4 s apart, updating the
    /// loading bar, then, with `gc`, trims memory.
    static engine::Routine WaitForRebuilds(int waitFrames, bool gc);
    static engine::Routine WaitForRebuildsEditor(int waitFrames);
    static engine::Routine MemoryCleanUp();
    static void CallGC();
    static void MarkGameStartTime(float matchTime);
    /// The match time of the last forced collection.
    static float LastGCCall();
    /// During play, every 90 s of match time.
    static void CallGCifNecessary(bool playing, float matchTime);
    /// Messages from any thread, logged on the main thread by `PrintDebug`.
    static void SafeDebug(std::string message);
    static void PrintDebug();
    /// Seconds of wall-clock time since the last `Recollect`.
    static float Realtime();

    static engine::Ref<Volume> MainMapVolume();
    static void SetMainMapVolume(engine::Ref<Volume> volume);
    static engine::Ref<Volume> RaycastVolume();
    static void SetRaycastVolume(engine::Ref<Volume> volume);
    static engine::Ref<Volume> ManualVolume();
    static void SetManualVolume(engine::Ref<Volume> volume);
    static DefaultVolumeSource defaultVolumeSource;
    /// The slot that `defaultVolumeSource` chooses.
    static engine::Ref<Volume> DefaultVolume();

    // Registries of volumes and chunks, and the lookups and bulk operations over them. Volumes and chunks do not
    // enter them on their own; whoever wants a volume found registers it.
    static void RegisterMe(engine::Ref<Volume> volume, bool map = false);
    static void UnregisterMe(engine::Ref<Volume> volume);
    static void RegisterMe(engine::Ref<Chunk> chunk);
    static void UnregisterMe(engine::Ref<Chunk> chunk);
    static std::vector<engine::Ref<Volume>> AllVolumes();
    /// The first registered volume (map volume with `mapOnly`) that holds the world position, with the position in
    /// its voxel coordinates; none and the not-found vector otherwise.
    static engine::Ref<Volume> FindVolumeFromWorldPosition(const engine::Vector3& position,
                                                           engine::Vector3& normalizedPosition, bool mapOnly);
    /// Logs and gives none for a hash that no registered volume or chunk has.
    static engine::Ref<Volume> FindVolumeByHash(int hash);
    static engine::Ref<Chunk> FindChunkByHash(int hash);
    static void RebuildAllVolumes();
    static void DestroyAllVolumes();
    /// Chunks set aside for `RebuildAllInQueue`, which asks for each one's remesh.
    static void AddToRebuildAllQueue(engine::Ref<Chunk> chunk);
    static void RebuildAllInQueue();
    /// Logs the vertex, triangle index and normal counts of the registered chunks' meshes.
    static void SampleMeshInfo();

    // Test mode: fills the registered chunks with noise terrain and counts down their rebuilds.
    static void StartTest();
    static void InterruptTest();
    static void StopTest();
    static void ReduceTestCount();
    static bool TestInProgress();

    /// Once per process: the shared pool of debris queues, holding one ready queue. Later calls keep the first.
    void InitDebrisQueuePool(int poolSize, int stackSize);
    /// Null before `InitDebrisQueuePool`.
    static DebrisQueuePool* GetDebrisQueuePool();

    static void OnAllVolumesLoaded();
    static void OnAllVolumesReady();

    static engine::Event<> AllVolumesLoaded;
    static engine::Event<> AllVolumesReady;

    // Settings of the scene's collector.
    std::shared_ptr<ColorPalette> colorsConfig;
    RebuildType rebuildType = RebuildType::MultiThread;
    bool autoStartRebuilder = true;
    /// The budgets are a match's: a busy frame may leave chunk preparation to the next, and volumes keep one lane.
    bool rebuildGameplaySettings = false;
    int multithreadedRebuildAmount = 32; ///< chunks one lane prepares per cycle
    int meshRebuildAmount = 16;          ///< meshes built on the main thread per frame
    int mainthreadOperationsAmount = 16; ///< main-thread operations per frame
    /// What workers are given when they start.
    ThreadPriority threadPriority = ThreadPriority::Normal;

    static void Describe(engine::TypeBuilder<VoxelCollector>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnStep() override;
    void OnFrame() override;
    void OnLateFrame() override;
};

/// Holds the voxel engine's chunk processing for the length of one bulk edit, also when it throws, so that no worker
/// rebuilds a chunk that is half written.
class ChunkProcessingPause {
public:
    ChunkProcessingPause() { VoxelCollector::RaisePauseChunkProcessing(); }
    ~ChunkProcessingPause() { VoxelCollector::LowerPauseChunkProcessing(); }
    ChunkProcessingPause(const ChunkProcessingPause&) = delete;
    ChunkProcessingPause& operator=(const ChunkProcessingPause&) = delete;
};

} // namespace holdvane
