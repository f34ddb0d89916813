/*
 * Times building a navigation mesh, finding a path on it, re-carving it under moving obstacles and
 * mixing many sounds. The three navigation benchmarks share one generated ground, built into mesh
 * data outside the timed loop except where the build itself is measured. The path, carving and
 * sound benchmarks each own an engine on simulated time without video. The last two time whole
 * frames, so their figures include the rest of the engine's frame.
 */
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/engine.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_obstacle.h"
#include "engine/scene/scene_object.h"

#include <benchmark/benchmark.h>

namespace engine {
namespace {

/// Ground like a voxel arena's: 80 by 80 m of 1 m steps of height, in 4 m blocks.
std::vector<NavMeshBuildSource> Arena() {
    auto geometry = std::make_shared<NavMeshGeometry>();
    for (int z = 0; z < 20; ++z)
        for (int x = 0; x < 20; ++x) {
            // The remainder is 0, 1 or 2, which puts a block at 0, 0.25 or 0.5 m. Block x = 2, z =
            // 0 gives 14 % 3 = 2, so 0.5 m.
            const float height = static_cast<float>((x * 7 + z * 3) % 3) * 0.25f;
            // Read before the insert, so it is the index of this block's first corner: 4 for the
            // second block. Blocks share no corners, since neighbours can differ in height.
            const auto base = static_cast<std::uint32_t>(geometry->vertices.size());
            const float x0 = static_cast<float>(x) * 4 - 40, z0 = static_cast<float>(z) * 4 - 40;
            geometry->vertices.insert(
                geometry->vertices.end(),
                {{x0, height, z0}, {x0, height, z0 + 4}, {x0 + 4, height, z0 + 4}, {x0 + 4, height, z0}});
            // Both triangles wind so that the cross product of their edges points up, along +y.
            geometry->indices.insert(geometry->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    NavMeshBuildSource source;
    source.geometry = geometry;
    return {source};
}

void NavigationBuildOfAnArena(benchmark::State& state) {
    const auto sources = Arena();
    const auto settings = NavMesh::GetSettings(0);
    for (auto _ : state) {
        auto data = std::make_shared<NavMeshData>();
        benchmark::DoNotOptimize(NavMesh::Build(data, settings, sources));
    }
}
BENCHMARK(NavigationBuildOfAnArena)->Unit(benchmark::kMillisecond);

void NavigationPathAcrossAnArena(benchmark::State& state) {
    EngineOptions options;
    options.video = EngineOptions::Video::None;
    options.sound = EngineOptions::Sound::None;
    options.simulatedTime = true;
    Engine engine(options);
    auto data = std::make_shared<NavMeshData>();
    NavMesh::Build(data, NavMesh::GetSettings(0), Arena());
    NavMesh::AddData(data);
    NavMeshPath path;
    // Checked once before the timing, because a query that fails or stops short would be measured
    // as if it were a whole path.
    if (!NavMesh::CalculatePath({-38, 0, -38}, {38, 0, 38}, {}, path) || path.Status() != NavMeshPathStatus::Complete) {
        state.SkipWithError("no path across the arena");
        return;
    }
    state.counters["corners"] = static_cast<double>(path.Corners().size());
    for (auto _ : state)
        benchmark::DoNotOptimize(NavMesh::CalculatePath({-38, 0, -38}, {38, 0, 38}, {}, path));
}
BENCHMARK(NavigationPathAcrossAnArena)->Unit(benchmark::kMicrosecond);

/// Eight cars carving the arena while they drive at 30 m/s: the frame's share of re-carving.
void NavigationCarvingOfEightMovingCars(benchmark::State& state) {
    EngineOptions options;
    options.video = EngineOptions::Video::None;
    options.sound = EngineOptions::Sound::None;
    options.simulatedTime = true;
    Engine engine(options);
    RegisterEngineTypes();
    auto data = std::make_shared<NavMeshData>();
    NavMesh::Build(data, NavMesh::GetSettings(0), Arena());
    NavMesh::AddData(data);
    std::vector<Ref<Transform>> cars;
    for (int i = 0; i < 8; ++i) {
        SceneObject& car = SceneObject::Create("Car");
        car.GetTransform().SetPosition({static_cast<float>(i) * 8 - 30, 0.5f, 0});
        car.AddComponent<NavMeshObstacle>().size = {2, 1.5f, 4};
        cars.emplace_back(car.GetTransform());
    }
    engine.RunFrame();
    float z = 0;
    for (auto _ : state) {
        // Half a metre a frame is 30 m/s at 60 frames a second. A car reaches 30.5, then starts
        // again at -30, so it stays on the ground, which ends at 40.
        z = z > 30 ? -30 : z + 0.5f;
        for (const auto& car : cars)
            car->SetPosition({car->Position().x, 0.5f, z});
        engine.RunFrame();
    }
}
BENCHMARK(NavigationCarvingOfEightMovingCars)->Unit(benchmark::kMicrosecond);

/// A frame of 200 playing sources, 32 of them heard, mixed into memory.
void SoundFrameOf200Voices(benchmark::State& state) {
    EngineOptions options;
    options.video = EngineOptions::Video::None;
    options.sound = EngineOptions::Sound::Loopback;
    options.simulatedTime = true;
    Engine engine(options);
    RegisterEngineTypes();
    SceneObject::Create("Ears").AddComponent<AudioListener>();
    std::vector<float> samples(48000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::sin(static_cast<float>(i) * 0.05f) * 0.1f;
    const auto clip = AudioClip::Create("hum", samples, 1, 48000);
    for (int i = 0; i < 200; ++i) {
        SceneObject& object = SceneObject::Create("Voice");
        // Twenty to a row, 3 m apart: voice 25 stands at x = 15, z = 3.
        object.GetTransform().SetPosition({static_cast<float>(i % 20) * 3, 0, static_cast<float>(i / 20) * 3});
        auto& source = object.AddComponent<AudioSource>();
        source.clip = clip;
        // Keeps all 200 voices playing however many frames the benchmark runs.
        source.loop = true;
        source.spatialBlend = 1;
        // Volumes rise from 0.005 to 1, so no two sources have the same one.
        source.volume = static_cast<float>(i + 1) / 200;
        source.Play();
    }
    for (auto _ : state)
        engine.RunFrame();
}
BENCHMARK(SoundFrameOf200Voices)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace engine
