/*
 * Times debris in two places: the pass that turns queued bricks into entities or pooled objects,
 * and one frame of an already flying set. DebrisPass needs a live engine, a filled volume and, for
 * objects, a stocked brick pool, so it builds that scene before its timed loop. DebrisSetFrame
 * drives a VoxelDebrisEntities directly, without an engine, and refills it with the clock paused
 * before each timed update.
 */
#include "engine/engine.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "level/spawn_manager.h"
#include "multiplayer/pool_container.h"
#include "presentation/performance/device_performance_settings.h"
#include "voxel/objects/debris/debris_operation.h"
#include "voxel/objects/debris/voxel_debris_entities.h"
#include "voxel/objects/materials/material_manager.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"

#include <benchmark/benchmark.h>

#include <deque>

namespace holdvane {
namespace {

engine::EngineOptions QuietOptions() {
    engine::EngineOptions options;
    options.video = engine::EngineOptions::Video::None;
    options.sound = engine::EngineOptions::Sound::None;
    options.simulatedTime = true;
    options.contentFolders = {engine::DefaultContentFolder()};
    return options;
}

/// What one pass of a debris operation costs the main thread: 21 bricks (a pass's limit of 20, plus the one that
/// reaches it), as instanced entities (0) or as pooled brick objects with rigid bodies (1), from the shipped brick.
void DebrisPass(benchmark::State& state) {
    const bool objects = state.range(0) == 1;
    auto debris = std::make_shared<DebrisDensityClassParameters>();
    debris->UseECS = !objects;
    debris->perFrameLimit = 20;
    // This setting is static and outlives the engine below, so it is set before the scene is built
    // and replaced with a default one at the end.
    DevicePerformanceSettings::debrisActiveSetting = debris;
    engine::Engine engine(QuietOptions());
    RegisterGameTypes();
    engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
        collector.colorsConfig = ColorPalette::Default();
    });
    VoxelCollector::Recollect();
    auto& effects = engine::SceneObject::Create("VoxelEffects");
    effects.AddComponent<MaterialManager>();
    effects.AddComponent<VoxelDebrisManager>();
    SpawnManager& bricks = engine::SceneObject::Create("Brick").AddComponent<SpawnManager>([](SpawnManager& manager) {
        manager.templatePath = "Prefabs/Brick";
        manager.brickPool = true;
        manager.staticSpawner = true;
    });
    VolumeConfig config;
    config.xSize = config.ySize = config.zSize = 16;
    Volume& volume = Volume::Setup(config, {}, {}, false, false);
    for (const engine::Ref<Chunk>& chunk : volume.Chunks())
        chunk->Initiate();
    volume.IterateAndSetValue(0, 16, 0, 16, 0, 16, 1);
    // Start-up work that is spread over frames gets five of them here, untimed, before the pool is
    // checked.
    for (int i = 0; i < 5; ++i)
        engine.RunFrame();
    // Entities need no pool. After SkipWithError the loop body does not run, but the code behind
    // the loop still does, so the static setting is put back in that case too.
    if (objects && (!bricks.GetPoolContainer() || bricks.GetPoolContainer()->FreeCount() == 0))
        state.SkipWithError("the brick pool is empty");

    const auto chunk = volume.Data()->ChunkAt(0);
    for (auto _ : state) {
        // The operation and its queue are made inside the timed part because the queue is moved
        // away on each pass; their allocations count towards the result.
        auto operation = std::make_shared<DebrisOperation>();
        operation->SetVolume(volume.Data());
        operation->ECSDebris = !objects;
        operation->center = {8, 8, 8};
        auto queue = std::make_unique<std::deque<DebrisInfo>>();
        // Gives 21 different voxels inside the 16-voxel volume: i = 0 to 15 fill x 0 to 15 at y 8,
        // and i = 16 to 20 take x 0 to 4 at y 9.
        for (int i = 0; i < 21; ++i) {
            const int x = i % 16, y = 8 + i / 16;
            queue->push_back({x, y, 8, 0, chunk->Flatten3DIndex(x, y, 8), {}, engine::Vector4(0), 0});
        }
        operation->QueueDebris(std::move(queue));
        operation->Perform();
        if (objects) {
            state.PauseTiming();
            // Bricks go back untimed, so that each pass starts from the same pool instead of
            // running it down.
            bricks.GetPoolContainer()->RecycleAll();
            state.ResumeTiming();
        }
    }
    // Keeps this run's mode and limit from reaching whatever runs next in the same process.
    DevicePerformanceSettings::debrisActiveSetting = std::make_shared<const DebrisDensityClassParameters>();
}
BENCHMARK(DebrisPass)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

/// One frame of a full set of flying bricks (its slots all live, in one heap as a blast leaves them), with the push
/// between bricks (1) or without it (0), for a set of the slow classes' 200 slots and of the fastest class's 800.
void DebrisSetFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    VoxelDebrisEntities set;
    set.Initialize(nullptr, nullptr, count);
    set.enableCollisionDetection = state.range(1) == 1;
    set.enableRaycasting = false;
    const DebrisView view;
    for (auto _ : state) {
        state.PauseTiming();
        // Update changes the set, so every iteration starts again from a fresh one. The flags are
        // written after Initialize, as in the set-up above.
        set.Initialize(nullptr, nullptr, count);
        set.enableCollisionDetection = state.range(1) == 1;
        set.enableRaycasting = false;
        // Packs the bricks one unit apart in layers of 10 x 10: brick 237 lands at x 7, y 4, z 3.
        // The last argument cycles through sevenths, from 0 to 6/7, so neighbours differ in it.
        for (int i = 0; i < count; ++i)
            set.Spawn({static_cast<float>(i % 10), 2.f + static_cast<float>(i / 100), static_cast<float>(i / 10 % 10)},
                      {0, 0, 0}, 0.3f, {0, 4, 0}, 1, 1, 1, engine::Vector4(0), static_cast<float>(i % 7) / 7);
        state.ResumeTiming();
        set.Update(true, 1.f / 60, view);
    }
}
BENCHMARK(DebrisSetFrame)
    ->Args({200, 0})
    ->Args({200, 1})
    ->Args({800, 0})
    ->Args({800, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace holdvane
