/*
 * Checks the scheduler that takes queued chunks and operations, prepares them on worker lanes or
 * on the main thread, and applies meshes within a budget for each frame. Its settings and queues
 * are reached through static calls, while the collector itself is a component that a test creates
 * first and may destroy. The usual course is to create a collector, make a volume, let its first
 * builds finish, set budgets, queue work, and run frames while counting what was done. Later tests
 * cover failing work, teardown under load, garbage collection times, the debris queue pool and a
 * body resting on a voxel floor.
 */
#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "match/game_manager.h"
#include "presentation/performance/frame_timer.h"
#include "support/engine_test.h"
#include "voxel/objects/destruction/collapse_operation.h"
#include "voxel/scheduling/debris_queue_pool.h"
#include "voxel/scheduling/operation.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

#include <dirent.h>

#include <fstream>
#include <numeric>
#include <thread>

namespace holdvane {
namespace {

/// Names of this process's threads.
std::vector<std::string> ThreadNames() {
    std::vector<std::string> names;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            // Skips the entries for the directory itself and its parent. A thread that ends
            // between the listing and the opening of its file gives an empty name, which matches
            // no worker prefix.
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream file(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline(file, name);
            names.push_back(name);
        }
        closedir(tasks);
    }
    return names;
}

// Names are compared by prefix because Linux keeps at most 15 characters of a thread's name.
// "Voxel Processor" is exactly 15 long, so whatever might follow it would be cut off.
int CountStartingWith(const std::vector<std::string>& names, std::string_view prefix) {
    return static_cast<int>(
        std::count_if(names.begin(), names.end(), [&](const auto& n) { return n.starts_with(prefix); }));
}

class CollectorTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
    }

    VoxelCollector& MakeCollector(RebuildType type, int processors) {
        // The processor count is set before the component is added, and the rebuild type through
        // its initialiser, because together they decide how many workers the collector starts.
        VoxelCollector::SetProcessorCount(processors);
        engine::SceneObject& object = engine::SceneObject::Create("VoxelCollector");
        return object.AddComponent<VoxelCollector>([&](VoxelCollector& collector) { collector.rebuildType = type; });
    }

    Volume& MakeVolume(int x, int y, int z) {
        VolumeConfig config;
        config.xSize = x;
        config.ySize = y;
        config.zSize = z;
        // Only the size is set, so the other settings keep their defaults. The volume starts
        // without voxels, and tests that need a visible mesh fill it themselves.
        return Volume::Setup(config, {}, {}, false, false);
    }

    std::vector<std::shared_ptr<ChunkData>> AllData(Volume& volume) { return volume.Data()->AllChunks(); }

    static int CountIdle(const std::vector<std::shared_ptr<ChunkData>>& chunks) {
        return static_cast<int>(std::count_if(
            chunks.begin(), chunks.end(), [](const auto& chunk) { return chunk->Status() == RebuildStatus::Idle; }));
    }
};

TEST_F(CollectorTest, StartsOneNamedWorkerPerLaneUpToFourAndJoinsThemWhenItGoes) {
    struct Case {
        RebuildType type;
        int processors, workers, lanes;
    };
    // Eight processors are capped at four workers, and three give three. With one processor, or in
    // the routine form, there is no worker, but one lane remains and is served by the main thread.
    for (const Case c : {Case{RebuildType::MultiThread, 8, 4, 4}, Case{RebuildType::MultiThread, 3, 3, 3},
                         Case{RebuildType::MultiThread, 1, 0, 1}, Case{RebuildType::Coroutine, 8, 0, 1}}) {
        VoxelCollector& collector = MakeCollector(c.type, c.processors);
        EXPECT_EQ(VoxelCollector::WorkerCount(), c.workers) << c.processors;
        EXPECT_EQ(VoxelCollector::LaneCount(), c.lanes) << c.processors;
        EXPECT_EQ(CountStartingWith(ThreadNames(), "Voxel Processor"), c.workers);
        engine::DestroyImmediately(engine::Ref<engine::SceneObject>(collector.Object()));
        EXPECT_EQ(VoxelCollector::WorkerCount(), 0);
        // A joined thread may linger in the system's list for a moment after the join returns.
        for (int wait = 0; wait < 200 && CountStartingWith(ThreadNames(), "Voxel Processor") > 0; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(CountStartingWith(ThreadNames(), "Voxel Processor"), 0);
    }
}

TEST_F(CollectorTest, WorkersStartAtTheCollectorsPriorityAndTakeANewOne) {
    VoxelCollector::SetProcessorCount(3);
    engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
        collector.threadPriority = ThreadPriority::BelowNormal;
    });
    ASSERT_EQ(VoxelCollector::WorkerCount(), 3);
    // Waits in real time, because the workers are threads of their own and take up their priority
    // when they get to run, which simulated time does not bring about.
    EXPECT_TRUE(
        RunUntilReally([] { return VoxelCollector::WorkerThreadPriority() == ThreadPriority::BelowNormal; }, 5));
    // Lowered further; coming back up is for systems that allow it, so the test goes down only.
    VoxelCollector::SetThreadPriority(ThreadPriority::Lowest);
    EXPECT_EQ(VoxelCollector::WorkerThreadPriority(), ThreadPriority::Lowest);
}

TEST_F(CollectorTest, AChunkIsQueuedOnceAndAgainWhenAskedDuringItsBuild) {
    MakeCollector(RebuildType::Coroutine, 1);
    // With the rebuilder stopped nothing takes the chunk out of the queue, so the count below
    // shows that two requests make one entry, even when the second passes true.
    VoxelCollector::KillRebuilder();
    Volume& volume = MakeVolume(16, 16, 16);
    const auto chunk = AllData(volume).front();
    VoxelCollector::AddMeToRebuildQueue(chunk);
    VoxelCollector::AddMeToRebuildQueue(chunk, true);
    EXPECT_EQ(VoxelCollector::GetQueuedActionsCount(), 1);

    VoxelCollector::Recollect(); // restarts, and what the old queues held is Idle again
    EXPECT_EQ(chunk->Status(), RebuildStatus::Idle);
    EXPECT_EQ(VoxelCollector::GetQueuedActionsCount(), 0);

    VoxelCollector::AddMeToRebuildQueue(chunk);
    RunFrames(1); // taken and prepared
    EXPECT_NE(chunk->Status(), RebuildStatus::InQueue);
    // The chunk is now in its build. A request in this state is kept as the RebuildRequired flag,
    // and the chunk goes back into the queue when the build is released. Without the flag a change
    // made during a build would never be meshed.
    VoxelCollector::AddMeToRebuildQueue(chunk);
    EXPECT_TRUE(chunk->RebuildRequired());
    ASSERT_TRUE(RunUntil([&] { return chunk->Status() == RebuildStatus::InQueue; }, 1));
    EXPECT_FALSE(chunk->RebuildRequired()) << "queued again when its build was released";
}

TEST_F(CollectorTest, MeshesAreAppliedWithinTheFrameBudget) {
    MakeCollector(RebuildType::MultiThread, 4);
    // 64 by 16 by 64 voxels are 4 by 1 by 4 chunks, so 16 in all. Their first builds are waited
    // for, so that the frames counted later belong to the builds queued here.
    Volume& volume = MakeVolume(64, 16, 64);
    const auto chunks = AllData(volume);
    ASSERT_TRUE(RunUntil([&] { return VoxelCollector::GetQueuedActionsCount() == 0; }, 2));
    // The arguments are whether a match is being played, then the amounts for each frame: one mesh
    // applied, eight operations on the main thread and eight chunks to prepare.
    VoxelCollector::ApplyProcessingSettings(true, 1, 8, 8);
    for (const auto& chunk : chunks)
        VoxelCollector::AddMeToRebuildQueue(chunk);
    int frames = 0;
    int idle = CountIdle(chunks);
    while (idle < static_cast<int>(chunks.size()) && frames < 100) {
        RunFrames(1);
        ++frames;
        const int now = CountIdle(chunks);
        // A chunk turns Idle when its mesh has been applied, so the idle count may rise by at most
        // one in a frame. Sixteen chunks therefore need at least sixteen frames, and the limit of
        // 100 keeps a stuck queue from hanging the test.
        EXPECT_LE(now - idle, 1) << "frame " << frames;
        idle = now;
    }
    EXPECT_EQ(idle, static_cast<int>(chunks.size()));
    EXPECT_GE(frames, static_cast<int>(chunks.size()));

    // Outside play the budget is larger.
    VoxelCollector::ApplyProcessingSettings(false, 32, 32, 32);
    for (const auto& chunk : chunks)
        VoxelCollector::AddMeToRebuildQueue(chunk);
    int outside = 0;
    while (CountIdle(chunks) < static_cast<int>(chunks.size()) && outside < 100) {
        RunFrames(1);
        ++outside;
    }
    // With room for 32 meshes a frame the same 16 chunks must be done in fewer than 8 frames. A
    // little slack is left because the workers need time to prepare them.
    EXPECT_LT(outside, static_cast<int>(chunks.size()) / 2);
}

TEST_F(CollectorTest, ACameraCountsTheChunksInItsViewThatDoNotShowTheirVoxelsYet) {
    MakeCollector(RebuildType::MultiThread, 2);
    VoxelCollector::SetColors({engine::Color{1, 1, 1, 1}});
    // Three chunks along x, two of them solid; the camera looks at the volume from in front of it.
    Volume& volume = MakeVolume(48, 16, 16);
    // Centres the volume in front of a camera at the origin that looks along positive z: x runs
    // from -24 to 24, y from -8 to 8 and z from 20 to 36. The second camera is turned by 180
    // degrees and has it behind its back.
    volume.GetTransform().SetPosition({-24, -8, 20});
    engine::Camera& camera = engine::SceneObject::Create("Camera").AddComponent<engine::Camera>();
    engine::Camera& away = engine::SceneObject::Create("Away").AddComponent<engine::Camera>();
    away.GetTransform().SetRotation(engine::FromEuler(0, 180, 0));
    RunFrames(2);
    EXPECT_EQ(Volume::ChunksWithoutMeshInView(camera), 0) << "chunks without voxels need no mesh";

    // The builds are prepared on the workers, but no mesh is applied while the budget is 0.
    VoxelCollector::ApplyProcessingSettings(false, 0, 32, 32);
    // x 2 lies in the first chunk and x 40 in the third. The middle one, x 16 to 31, stays empty
    // and must not be counted, which gives 2 rather than 3.
    volume.SetValue(2, 2, 2, 1);
    volume.SetValue(40, 2, 2, 1);
    RunFrames(3);
    EXPECT_EQ(volume.ChunksWithoutMesh(camera), 2);
    EXPECT_EQ(Volume::ChunksWithoutMeshInView(away), 0);
    camera.cullingMask = ~engine::LayerMask::Only(volume.ChunkAt(0)->Object().Layer());
    EXPECT_EQ(volume.ChunksWithoutMesh(camera), 0) << "a layer the camera does not draw";
    // The full mask is put back, since the counts below would otherwise be 0 for the wrong reason.
    camera.cullingMask = engine::LayerMask::All();

    VoxelCollector::ApplyProcessingSettings(false, 32, 32, 32);
    ASSERT_TRUE(RunUntil([&] { return volume.ChunksWithoutMesh(camera) == 0; }, 1));
    // A change waits for its remesh again, though the old mesh is still there.
    volume.SetValue(3, 2, 2, 1);
    EXPECT_EQ(volume.ChunksWithoutMesh(camera), 1);
    ASSERT_TRUE(RunUntil([&] { return volume.ChunksWithoutMesh(camera) == 0; }, 1));
}

TEST_F(CollectorTest, ASimulatedFrameEndsOnlyWhenTheWorkersHavePreparedAllTheyWereGiven) {
    MakeCollector(RebuildType::MultiThread, 4);
    // Fewer chunks than there are mesh builders, so that none waits for one.
    Volume& volume = MakeVolume(64, 16, 32);
    // 4 by 1 by 2 chunks, so eight. At one chunk a cycle the single frame below has to wait
    // through eight cycles before it may end.
    const auto chunks = AllData(volume);
    ASSERT_TRUE(RunUntil([&] { return VoxelCollector::GetQueuedActionsCount() == 0; }, 2));
    // One chunk a cycle, and during play one lane for the volume: the frame's wait spans several busy cycles.
    VoxelCollector::ApplyProcessingSettings(true, 1, 8, 1);
    for (const auto& chunk : chunks)
        VoxelCollector::AddMeToRebuildQueue(chunk);
    RunFrames(1);
    // Leaving the queue is what counts here. With a budget of one mesh a frame most of the chunks
    // cannot be Idle yet, so their status is compared with InQueue and not with Idle.
    for (const auto& chunk : chunks)
        EXPECT_NE(chunk->Status(), RebuildStatus::InQueue) << chunk->HashCode();
}

TEST_F(CollectorTest, TheSingleRoutineFormServesOneLaneOnTheMainThread) {
    MakeCollector(RebuildType::Coroutine, 8);
    Volume& volume = MakeVolume(32, 16, 16);
    const auto chunks = AllData(volume);
    // A default thread id stands for no thread, so the comparison below also fails if the
    // operation never ran.
    std::thread::id ranOn;
    auto operation = std::make_shared<VolumeOperation>();
    operation->SetVolume(volume.Data());
    operation->OnPerform.Add([&](Operation&) { ranOn = std::this_thread::get_id(); });
    VoxelCollector::AddMultithreadOperation(operation);
    ASSERT_TRUE(RunUntil([&] { return operation->WasPerformed(); }, 1));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    // The volume has two chunks, and both must be built by the same single lane that ran the
    // operation.
    ASSERT_TRUE(RunUntil([&] { return CountIdle(chunks) == 2 && VoxelCollector::GetQueuedActionsCount() == 0; }, 1));
}

TEST_F(CollectorTest, WithoutThreadsAMatchThatNeverHasTimeToSpareStillPreparesChunksEveryOtherFrame) {
    MakeCollector(RebuildType::Coroutine, 1);
    Volume& volume = MakeVolume(16, 16, 16);
    const auto chunk = AllData(volume).front();
    ASSERT_TRUE(RunUntil([&] { return VoxelCollector::GetQueuedActionsCount() == 0 && CountIdle({chunk}) == 1; }, 1));

    // Every frame looks as if it had already spent a long time when the collector measures it.
    static constexpr auto overloaded = +[] { FrameTimer::FrameStartTime -= 1000; };
    // The hook is a lambda without captures turned into a plain function pointer, so the same
    // value can be given to RemoveStatic at the end. It runs at the start of a frame, before the
    // collector measures the time spent.
    engine::Engine::FrameStarted.AddStatic(overloaded);
    VoxelCollector::ApplyProcessingSettings(true, 1, 16, 1);
    int ran = 0;
    const auto count = [&] { ++ran; };
    VoxelCollector::AddMultithreadOperation(std::function<void()>(count));
    VoxelCollector::AddMeToRebuildQueue(chunk);
    // Three overloaded frames follow. The first runs an operation and leaves the chunk queued, the
    // second prepares the chunk and leaves the new operation, and the third runs that operation.
    // Chunks and operations take turns, so neither can starve the other.
    RunFrames(1);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(chunk->Status(), RebuildStatus::InQueue) << "the loaded frame leaves its chunks";
    VoxelCollector::AddMultithreadOperation(std::function<void()>(count));
    RunFrames(1);
    EXPECT_NE(chunk->Status(), RebuildStatus::InQueue) << "the next one prepares them, loaded as it is";
    EXPECT_EQ(ran, 1) << "before any operation";
    RunFrames(1);
    EXPECT_EQ(ran, 2);

    // The hook is static and not owned by the collector, so it has to be taken away here, or it
    // could go on shifting the start of later frames.
    engine::Engine::FrameStarted.RemoveStatic(overloaded);
    VoxelCollector::ApplyProcessingSettings(false, 16, 16, 32);
}

TEST_F(CollectorTest, DuringPlayAVolumeKeepsOneLaneAndItsOperationsRunInOrder) {
    MakeCollector(RebuildType::MultiThread, 4);
    Volume& volume = MakeVolume(16, 16, 16);
    // Play is switched on before the operations are queued, because the rule of one lane for each
    // volume is the one for a running match. Four workers are there, so keeping to one is a choice
    // and not a lack of threads.
    VoxelCollector::ApplyProcessingSettings(true, 1, 8, 8);
    std::mutex mutex;
    std::vector<int> order;
    std::set<std::thread::id> threads;
    std::vector<std::shared_ptr<Operation>> operations;
    for (int i = 0; i < 20; ++i) {
        auto operation = std::make_shared<VolumeOperation>();
        operation->SetVolume(volume.Data());
        // The index is captured by value, since the handler runs after the loop has moved on. The
        // mutex is needed although one thread is expected: if the rule were broken, several
        // workers would write to the vector and the set at once.
        operation->OnPerform.Add([&, i](Operation&) {
            std::lock_guard lock(mutex);
            order.push_back(i);
            threads.insert(std::this_thread::get_id());
        });
        operations.push_back(operation);
        VoxelCollector::AddMultithreadOperation(operation);
    }
    // Waiting for the last operation is enough, because operations that run in order have all
    // finished by then. The vector and the set are read after this point without the lock.
    ASSERT_TRUE(RunUntil([&] { return operations.back()->WasPerformed(); }, 2));
    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_GE(volume.Data()->processingThread.load(), 0);
}

TEST_F(CollectorTest, MainThreadOperationsKeepTheirBudgetAndSurviveFailures) {
    MakeCollector(RebuildType::Coroutine, 1);
    VoxelCollector::ApplyProcessingSettings(true, 1, 2, 1);
    int ran = 0;
    for (int i = 0; i < 5; ++i)
        VoxelCollector::AddMainThreadOperation(std::function<void()>([&] { ++ran; }));
    // The budget is two operations a frame, so two of the five run and three stay queued for the
    // next frame.
    RunFrames(1);
    EXPECT_EQ(ran, 2);

    VoxelCollector::ApplyProcessingSettings(false, 32, 32, 32);
    auto failing = std::make_shared<Operation>();
    failing->OnPerform.Add([](Operation&) { throw std::runtime_error("broken"); });
    VoxelCollector::AddMainThreadOperation(failing);
    VoxelCollector::AddMainThreadOperation(std::function<void()>([&] { ran += 10; }));
    // The larger budget lets everything run in one frame: the three left over bring the count from
    // 2 to 5, the failing operation throws and is logged, and the one queued after it adds 10,
    // which makes 15.
    RunFrames(1);
    EXPECT_FALSE(failing->WasPerformed());
    EXPECT_EQ(ran, 15) << "the rest of this frame's work ran";
    EXPECT_TRUE(log.Contains("HANDLED Exception"));
    log.Take(engine::LogLevel::Error);

    // A null entry ends the frame's stage.
    VoxelCollector::AddMainThreadOperation(std::shared_ptr<Operation>());
    // Queued behind the null entry, so it has to wait. The first frame stops at the null entry and
    // leaves the count at 15, and the next one reaches this operation and makes it 16.
    VoxelCollector::AddMainThreadOperation(std::function<void()>([&] { ++ran; }));
    RunFrames(1);
    EXPECT_EQ(ran, 15);
    RunFrames(1);
    EXPECT_EQ(ran, 16);

    // A failing debris operation ends the debris stage; a null one is dropped.
    int debris = 0;
    VoxelCollector::AddDebrisOperation(nullptr);
    VoxelCollector::AddDebrisOperation(failing);
    auto counted = std::make_shared<Operation>();
    counted->OnPerform.Add([&](Operation&) { ++debris; });
    for (int i = 0; i < 7; ++i)
        VoxelCollector::AddDebrisOperation(counted);
    // The null debris entry was dropped when it was added, so the failing operation comes first
    // and ends the stage with none of the seven counted. The next frame runs five of them, which
    // is the number of debris operations done in a frame.
    RunFrames(1);
    EXPECT_EQ(debris, 0);
    RunFrames(1);
    EXPECT_EQ(debris, 5);
    log.Take(engine::LogLevel::Error);
}

TEST_F(CollectorTest, DelayedOperationsWaitTheirFramesOrSeconds) {
    MakeCollector(RebuildType::MultiThread, 2);
    int frame = -1;
    const int start = engine::Time::FrameCount();
    // The whole number 3 is a delay in frames, while the float 0.5f further down is a delay in
    // seconds. The type of the argument picks the meaning.
    VoxelCollector::AddMainThreadOperation(std::function<void()>([&] { frame = engine::Time::FrameCount(); }), 3);
    ASSERT_TRUE(RunUntil([&] { return frame >= 0; }, 1));
    EXPECT_GE(frame - start, 3);

    auto later = std::make_shared<Operation>();
    VoxelCollector::AddMultithreadOperation(later, 0.5f);
    // Stops short of the half second to show that the operation is still waiting, and the next
    // wait covers the remaining time with some to spare.
    RunSeconds(0.4f);
    EXPECT_FALSE(later->WasPerformed());
    EXPECT_TRUE(RunUntil([&] { return later->WasPerformed(); }, 0.5f));
}

TEST_F(CollectorTest, AnOperationOnAGoneChunkLeavesItsDataSafe) {
    MakeCollector(RebuildType::MultiThread, 2);
    Volume& volume = MakeVolume(16, 16, 16);
    const auto chunk = AllData(volume).front();
    auto reset = std::make_shared<ResetDataOperation>();
    reset->SetChunk(chunk);
    // Gives the first brick a value, so that reading 0 at the end proves the reset really ran on
    // the data of the destroyed volume. The shared pointer taken above keeps that data alive.
    chunk->SetBrickClean(0, 1);
    engine::DestroyImmediately(engine::Ref<engine::SceneObject>(volume.Object()));
    VoxelCollector::AddMultithreadOperation(reset);
    // The chunk's volume is already gone when this request is made. The two frames after the reset
    // give the collector time to meet the dead chunk, should the request have been queued.
    VoxelCollector::AddMeToRebuildQueue(chunk);
    ASSERT_TRUE(RunUntil([&] { return reset->WasPerformed(); }, 1));
    RunFrames(2);
    EXPECT_EQ(chunk->GetBrick(0), 0);
    EXPECT_TRUE(chunk->IsDead());
}

TEST_F(CollectorTest, PlainOperationsRaisePerformedAndHandlersComeAndGo) {
    Operation operation;
    int performed = 0;
    const int id = operation.Performed.Add([&](Operation&) { ++performed; });
    // Removing an id that was never given out must leave the real handler in place, which the
    // count of 1 below confirms.
    operation.Performed.Remove(12345);
    // Perform does the work and OnPerformed marks it as done and calls the handlers. They are
    // separate calls, so the flag is still false between them.
    operation.Perform();
    EXPECT_FALSE(operation.WasPerformed());
    operation.OnPerformed();
    EXPECT_TRUE(operation.WasPerformed());
    EXPECT_EQ(performed, 1);
    operation.Performed.Remove(id);
    operation.OnPerformed();
    EXPECT_EQ(performed, 1);
}

/// Runs `WaitForRebuilds(3, false)` and notes when it ended.
engine::Routine WaitAndNote(float* endedAt) {
    // The routine is kept in a local variable for as long as it is awaited. The caller's float
    // must outlive the routine too, since its address is written to at the end.
    engine::Routine wait = VoxelCollector::WaitForRebuilds(3, false);
    co_await wait;
    *endedAt = engine::Time::UnscaledNow();
}

TEST_F(CollectorTest, WaitingForRebuildsNeedsThreeEmptyChecksInARow) {
    VoxelCollector& collector = MakeCollector(RebuildType::MultiThread, 2);
    float ended = -1;
    float started = engine::Time::UnscaledNow();
    collector.StartRoutine(WaitAndNote(&ended));
    ASSERT_TRUE(RunUntil([&] { return ended >= 0; }, 5));
    // Three checks at 0.4 seconds each make 1.2. The tolerance of 0.05 leaves room for the frame
    // in which the routine resumes.
    EXPECT_NEAR(ended - started, 1.2f, 0.05f) << "three checks 0.4 s apart and a frame";

    // Work that is still waiting at a check starts the count again.
    Volume& volume = MakeVolume(16, 16, 16);
    RunFrames(2);
    ended = -1;
    started = engine::Time::UnscaledNow();
    collector.StartRoutine(WaitAndNote(&ended));
    // With all three amounts at 0 the queued chunk cannot be worked on, so each check finds it
    // waiting. The 1.5 seconds are longer than the 1.2 an idle collector would need, so an early
    // end would show here.
    VoxelCollector::ApplyProcessingSettings(false, 0, 0, 0);
    VoxelCollector::AddMeToRebuildQueue(AllData(volume).front());
    RunSeconds(1.5f);
    EXPECT_LT(ended, 0);
    VoxelCollector::ApplyProcessingSettings(false, 32, 32, 32);
    ASSERT_TRUE(RunUntil([&] { return ended >= 0; }, 5));
    // Work can finish only after the 1.5 seconds with no budget. Even if a check then succeeds at
    // once, two more must follow 0.4 seconds apart, so 1.5 + 0.8 is the least possible time.
    EXPECT_GE(ended - started, 1.5f + 0.8f);
}

TEST_F(CollectorTest, WorkerLanesOfTheRoutineSchedulersFollowTheVoxelFrame) {
    MakeCollector(RebuildType::MultiThread, 2);
    RunFrames(3);
    EXPECT_EQ(VoxelCollector::FrameCount(), engine::Time::FrameCount());
    EXPECT_GT(VoxelCollector::FixedFrameCount(), 0);
    EXPECT_TRUE(VoxelCollector::GameVisible());
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

TEST_F(CollectorTest, LooksUpRegisteredVolumesAndRunsTheNoiseTest) {
    MakeCollector(RebuildType::MultiThread, 2);
    Volume& volume = MakeVolume(32, 16, 16);
    // Setting up a volume does not register it for lookup. Until RegisterMe is called the search
    // gives null and logs an error.
    EXPECT_FALSE(VoxelCollector::FindVolumeByHash(volume.Data()->HashCode()));
    EXPECT_TRUE(log.Contains("Didn't find Volume with hash: "));
    log.Take(engine::LogLevel::Error);

    VoxelCollector::RegisterMe(volume, true);
    EXPECT_EQ(VoxelCollector::FindVolumeByHash(volume.Data()->HashCode()), &volume);
    engine::Vector3 at;
    // The volume stands at the origin, so the world position (20.2, 3, 4) falls into the voxel
    // (20, 3, 4), and that voxel's coordinates are handed back through `at`.
    EXPECT_EQ(VoxelCollector::FindVolumeFromWorldPosition(engine::Vector3(20.2f, 3.f, 4.f), at, true), &volume);
    EXPECT_EQ(at, engine::Vector3(20, 3, 4));

    VoxelCollector::ReduceTestCount(); // no test runs: nothing happens
    EXPECT_FALSE(VoxelCollector::TestInProgress());
    for (const engine::Ref<Chunk>& chunk : volume.Chunks())
        VoxelCollector::RegisterMe(chunk);
    // The volume's two chunks were registered just before, so the test counts down from two, and
    // two calls to ReduceTestCount end it.
    VoxelCollector::StartTest();
    EXPECT_TRUE(VoxelCollector::TestInProgress());
    EXPECT_GT(volume.GetChunk(0, 0, 0)->EnabledCount(), 0) << "noise terrain";
    VoxelCollector::ReduceTestCount();
    VoxelCollector::ReduceTestCount();
    EXPECT_FALSE(VoxelCollector::TestInProgress()) << "done when every chunk counted down";

    VoxelCollector::UnregisterMe(volume);
    // The volume's object still exists at this point, so the empty list shows that collecting
    // again does not bring back a volume that was unregistered.
    VoxelCollector::Recollect();
    EXPECT_TRUE(VoxelCollector::AllVolumes().empty());
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

/// Carves a ball out of a volume, on whichever lane runs it.
class CarveOperation : public VolumeOperation {
public:
    CarveOperation(int x, int y, int z) : cx(x), cy(y), cz(z) {}

    // Goes through a cube of 7 voxels a side and keeps those within a radius of 3: the offset (2,
    // 2, 1) gives 9 and is carved, (2, 2, 2) gives 12 and is not. Near an edge it also passes
    // coordinates outside the volume, such as x = -3 for a centre at 0, and leaves them to
    // SetValue.
    void Perform() override {
        for (int x = cx - 3; x <= cx + 3; ++x)
            for (int y = cy - 3; y <= cy + 3; ++y)
                for (int z = cz - 3; z <= cz + 3; ++z)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) + (z - cz) * (z - cz) <= 9)
                        target->SetValue(x, y, z, 0);
    }

private:
    int cx, cy, cz;
};

TEST_F(CollectorTest, LeavingAMatchDuringHeavyDestructionIsClean) {
    // Each round builds a new collector and map, so it also shows that a collector can start again
    // after one was torn down under load. The seed is the round plus one, which gives each round
    // its own holes and makes them repeatable.
    for (int round = 0; round < 4; ++round) {
        VoxelCollector& collector = MakeCollector(RebuildType::MultiThread, 4);
        VoxelCollector::ApplyProcessingSettings(true, 1, 8, 8);
        Volume& map = MakeVolume(64, 32, 64);
        for (int x = 0; x < 64; ++x)
            for (int z = 0; z < 64; ++z)
                for (int y = 0; y < 24; ++y)
                    map.SetValueAndColor(x, y, z, 1, 1);
        RunFrames(2);
        engine::Random random(static_cast<std::uint32_t>(round + 1));
        for (int i = 0; i < 300; ++i) {
            auto carve =
                std::make_shared<CarveOperation>(random.Range(0, 64), random.Range(0, 24), random.Range(0, 64));
            carve->SetVolume(map.Data());
            // The delays of 0, 1 and 2 frames spread the work over several queues. A frame is run
            // only at every fiftieth operation, so many are still waiting or running when the map
            // is destroyed below.
            VoxelCollector::AddMultithreadOperation(carve, i % 3);
            if (i % 50 == 0)
                RunFrames(1);
        }
        // The level goes while workers still carve and mesh: first the map, then the collector.
        engine::DestroyImmediately(engine::Ref<engine::SceneObject>(map.Object()));
        RunFrames(2);
        engine::DestroyImmediately(engine::Ref<engine::SceneObject>(collector.Object()));
        RunFrames(1);
        EXPECT_EQ(VoxelCollector::WorkerCount(), 0);
    }
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

TEST_F(CollectorTest, AChunkThatKeepsFailingIsGivenUpUntilItChangesAgain) {
    VoxelCollector::SetColors({engine::Color{1, 1, 1, 1}, engine::Color{1, 0, 0, 1}});
    MakeCollector(RebuildType::MultiThread, 2);
    Volume& volume = MakeVolume(16, 16, 16);
    volume.SetValueAndColor(3, 3, 3, 1, 200); // a colour the palette does not have
    // The builds run on workers: wait in real time until the third failure has given the chunk up. The chunk is
    // idle with nothing queued before its first build too, so the wait is for the word that gives it up; under the
    // address checker beside the fuzzers the workers can take many seconds to come round to it.
    const auto chunk = AllData(volume).front();
    ASSERT_TRUE(RunUntilReally(
        [&] {
            return log.Contains("builds in a row; it waits for its next change") &&
                   VoxelCollector::GetQueuedActionsCount() == 0 && chunk->Status() == RebuildStatus::Idle;
        },
        60));
    EXPECT_EQ(chunk->Status(), RebuildStatus::Idle);
    // One error for each of the three failed builds and one for giving up. A fourth attempt would
    // add another and break the count.
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 4u) << "three failed builds, then the chunk is given up";

    // Index 1 exists in the palette of two colours. The change itself queues the chunk again, so
    // the test makes no request of its own.
    volume.SetColor(3, 3, 3, 1);
    ASSERT_TRUE(RunUntilReally([&] { return volume.GetChunk(0, 0, 0)->GetMesh()->VertexCount() > 0; }, 60));
    EXPECT_TRUE(log.Take(engine::LogLevel::Error).empty());
    EXPECT_GT(volume.GetChunk(0, 0, 0)->GetMesh()->VertexCount(), 0);
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

TEST_F(CollectorTest, DuringAMatchTheSingleRoutineMeasuresTheFrameItselfWithoutTheSettings) {
    // No device settings in this scene: the collector keeps the frame's time budget by itself.
    MakeCollector(RebuildType::Coroutine, 1);
    VoxelCollector::SetRebuildGameplaySettings(true);
    VoxelCollector::SetColors({engine::Color{1, 1, 1, 1}, engine::Color{1, 0, 0, 1}});
    Volume& volume = MakeVolume(16, 16, 16);
    volume.SetValue(1, 1, 1, 1);
    const bool built = RunUntil([&] { return volume.GetChunk(0, 0, 0)->GetMesh()->VertexCount() > 0; }, 2);
    EXPECT_TRUE(built) << "a frame that has just begun has its budget to spend";

    // With every frame over its budget the chunks are still prepared, every other frame.
    void (*const overBudget)() = [] { FrameTimer::FrameStartTime -= 1; };
    // From here on each frame seems to have begun earlier than it did, so the time budget is
    // already spent when the collector looks at it.
    engine::Engine::FrameStarted.AddStatic(overBudget);
    volume.SetValue(5, 5, 5, 1);
    // A single voxel shows six faces of four corners, which is 24 vertices, so more than 24 means
    // that the second voxel has been meshed. The result is stored first, and the hook and the
    // gameplay flag are taken back before it is checked.
    const bool rebuilt = RunUntil([&] { return volume.GetChunk(0, 0, 0)->GetMesh()->VertexCount() > 24; }, 2);
    engine::Engine::FrameStarted.RemoveStatic(overBudget);
    VoxelCollector::SetRebuildGameplaySettings(false);
    EXPECT_TRUE(rebuilt);
}

TEST_F(CollectorTest, APhasesBudgetsAreTheCollectorsAndOutlastCollectingItsRegistrationsAgain) {
    VoxelCollector& collector = MakeCollector(RebuildType::MultiThread, 2);
    VoxelCollector::ApplyProcessingSettings(true, 1, 8, 8);
    EXPECT_TRUE(collector.rebuildGameplaySettings);
    EXPECT_EQ(std::tie(collector.meshRebuildAmount, collector.mainthreadOperationsAmount,
                       collector.multithreadedRebuildAmount),
              std::make_tuple(1, 8, 8));
    // Collecting again restarts the collector's work, but the phase and its three amounts must
    // stay as they were set. Otherwise a match would fall back to other budgets in the middle of
    // play.
    VoxelCollector::Recollect();
    EXPECT_TRUE(VoxelCollector::IsGameplay());
    EXPECT_EQ(std::make_tuple(VoxelCollector::MeshRebuildAmount(), VoxelCollector::MainThreadOperationsAmount(),
                              VoxelCollector::MultithreadedRebuildAmount()),
              std::make_tuple(1, 8, 8));
    VoxelCollector::ApplyProcessingSettings(false, 32, 32, 32);
}

TEST_F(CollectorTest, PlayBetweenForcedCollectionsCountsFromTheLastOneWhoeverAskedForIt) {
    GameManager& match = engine::SceneObject::Create("Match").AddComponent<GameManager>();
    VoxelCollector::MarkGameStartTime(0);
    // The collection time is taken from the match's elapsed time, so the clock is set by hand to
    // 60 before the forced call.
    match.ElapsedTime = 60;
    VoxelCollector::CallGC(); // a car's reset, say
    EXPECT_FLOAT_EQ(VoxelCollector::LastGCCall(), 60);
    VoxelCollector::CallGCifNecessary(true, 140);
    EXPECT_FLOAT_EQ(VoxelCollector::LastGCCall(), 60) << "80 s of play since the last one";
    // 200 is 140 seconds after the last collection, more than enough, but the first argument says
    // that the match is not playing, so nothing happens.
    VoxelCollector::CallGCifNecessary(false, 200);
    EXPECT_FLOAT_EQ(VoxelCollector::LastGCCall(), 60) << "only while the match plays";
    // 151 - 60 = 91 seconds of play is enough, whereas the 80 above were not. The time of this
    // collection then becomes the new starting point.
    VoxelCollector::CallGCifNecessary(true, 151);
    EXPECT_FLOAT_EQ(VoxelCollector::LastGCCall(), 151);
    VoxelCollector::MarkGameStartTime(0);
}

TEST_F(CollectorTest, TheDebrisQueuePoolIsMadeOnceAndGivesBackEmptyQueues) {
    VoxelCollector& collector = MakeCollector(RebuildType::Coroutine, 1);
    collector.InitDebrisQueuePool(20, 64);
    // The second call comes with other sizes and must change nothing. Queues already handed out by
    // the first pool would otherwise belong to a pool that is gone.
    collector.InitDebrisQueuePool(5, 8);
    DebrisQueuePool* pool = VoxelCollector::GetDebrisQueuePool();
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->DefaultStackSize(), 64) << "the first pool stays";
    EXPECT_EQ(pool->Count(), 1) << "one ready queue";
    auto queue = pool->New();
    // The pool held one ready queue, which the line above took, so this one is asked of an empty
    // pool and still has to be a usable queue.
    auto fresh = pool->New();
    EXPECT_TRUE(fresh && fresh->empty());
    queue->emplace_back();
    pool->Store(std::move(queue));
    // The queue went back with an entry in it. Whoever takes one next must find it empty, or old
    // debris would be handled twice.
    EXPECT_TRUE(pool->New()->empty());
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

TEST_F(CollectorTest, AMapOfSevenByThreeChunksCarriesABodyUntilItsFloorIsCut) {
    VoxelCollector::SetColors({engine::Color{1, 1, 1, 1}, engine::Color{0.4f, 0.8f, 0.3f, 1}});
    MakeCollector(RebuildType::MultiThread, 4);
    Volume& map = MakeVolume(100, 40, 10);
    // Sizes are rounded up to whole chunks of 16: 100 needs 7, 40 needs 3 and 10 needs 1, so 7 * 3
    // * 1 = 21.
    ASSERT_EQ(map.GetChunkCount(), 21);
    for (int x = 0; x < 100; ++x)
        for (int z = 0; z < 10; ++z)
            for (int y = 0; y < 4; ++y)
                map.SetValueAndColor(x, y, z, 1, 1);
    // The ball is added after the queue has run empty, so that it does not start to fall before
    // the floor has been built.
    ASSERT_TRUE(RunUntil([] { return VoxelCollector::GetQueuedActionsCount() == 0; }, 5));
    EXPECT_FLOAT_EQ(map.Config().ambientOcclussionStrength, 0.075f);

    engine::SceneObject& ball = engine::SceneObject::Create("Ball");
    ball.GetTransform().SetPosition(engine::Vector3(16, 8, 5)); // above the corner of four chunks
    ball.AddComponent<engine::SphereCollider>().SetRadius(0.5f);
    ball.AddComponent<engine::Rigidbody>();
    RunSeconds(2);
    // The floor fills y 0 to 3, so its top is at 4, and a ball of radius 0.5 comes to rest with
    // its centre at 4.5.
    EXPECT_NEAR(ball.GetTransform().Position().y, 4.5f, 0.1f) << "resting on the floor";

    // A hole across the chunk corner lets it fall through.
    map.IterateAndSetValue(13, 20, 0, 4, 2, 9, 0);
    // The cut starts at x 13 and z 2 and goes through the whole thickness of the floor, so it
    // leaves a gap wider than the ball, which rests at x 16 and z 5. The ball has to wake and
    // fall, which needs both the new collision mesh and a body that notices it.
    RunSeconds(2);
    EXPECT_LT(ball.GetTransform().Position().y, 0.f);
}

} // namespace
} // namespace holdvane
