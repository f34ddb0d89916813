#include "engine/engine.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "voxel/objects/general/general.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

#include <benchmark/benchmark.h>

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

/// What a size-6 blast costs the caller on the main thread: the centre guard, the operation and its queueing. The
/// destruction itself runs on the volume's worker, drained outside the timing. Measured on solid maps of growing
/// size, since the call must not grow with the map.
void SphereBlastOnMainThread(benchmark::State& state) {
    engine::Engine engine(QuietOptions());
    RegisterGameTypes();
    engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
        collector.colorsConfig = ColorPalette::Default();
    });
    VoxelCollector::Recollect();
    if (VoxelCollector::Colors()->empty())
        state.SkipWithError("the palette is missing");
    const int size = static_cast<int>(state.range(0));
    VolumeConfig config;
    config.xSize = config.zSize = size;
    config.ySize = 32;
    config.isMap = true;
    Volume& volume = Volume::Setup(config, {}, {}, false, false);
    for (const engine::Ref<Chunk>& chunk : volume.Chunks())
        chunk->Initiate();
    volume.IterateAndSetValue(0, size, 0, 32, 0, size, 1);
    engine.RunFrame();

    int blast = 0;
    for (auto _ : state) {
        const float x = static_cast<float>(8 + (blast * 37) % (size - 16));
        const float z = static_cast<float>(8 + (blast * 53) % (size - 16));
        General::CollapseSphere(-1, volume, {x, 24, z}, 6, true, false, VolumeDamageReport::Map, false);
        if (++blast % 64 == 0) {
            state.PauseTiming();
            while (VoxelCollector::GetQueuedActionsCount() > 0)
                engine.RunFrame();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(SphereBlastOnMainThread)->Arg(64)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace holdvane
