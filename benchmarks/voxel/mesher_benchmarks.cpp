#include "voxel/meshing/ambient_occlusion.h"
#include "voxel/meshing/chunk_voxels.h"
#include "voxel/meshing/greedy_mesher.h"
#include "voxel/meshing/mesh_builder.h"
#include "voxel/meshing/plain_sweep.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace holdvane {
namespace {

// The greedy mesher against the plain sweep, over the same chunks in the same run. Rolling terrain of 8 x 8 chunks of
// 16 x 32 x 16 voxels in four colour bands by height, with and without corner occlusion.
constexpr int chunksAcross = 8;
constexpr int edge = 16, height = 32;

const std::vector<engine::Color> palette = {
    {0.2f, 0.5f, 0.9f}, {0.9f, 0.8f, 0.3f}, {0.3f, 0.7f, 0.3f}, {0.6f, 0.6f, 0.6f}};

int TerrainHeight(int x, int z) {
    const double h = 12 + 6 * std::sin(x * 0.11) * std::cos(z * 0.07) + 4 * std::sin((x + 2 * z) * 0.05);
    return std::clamp(static_cast<int>(h), 1, height - 1);
}

struct Terrain {
    std::vector<ChunkVoxels> chunks;
    std::vector<ChunkMeshSettings> settings;

    Terrain() {
        for (int cx = 0; cx < chunksAcross; ++cx)
            for (int cz = 0; cz < chunksAcross; ++cz) {
                ChunkVoxels& voxels = chunks.emplace_back();
                voxels.Resize(edge, height, edge);
                for (int x = -1; x <= edge; ++x)
                    for (int z = -1; z <= edge; ++z) {
                        const int top = TerrainHeight(cx * edge + x, cz * edge + z);
                        for (int y = 0; y <= top && y < height; ++y)
                            voxels.Set(x, y, z, 1, static_cast<std::uint8_t>(std::min(y / 6, 3)));
                    }
                ChunkMeshSettings& s = settings.emplace_back();
                s.xOffset = cx * edge;
                s.zOffset = cz * edge;
                s.palette = palette;
            }
    }
};

const Terrain& TheTerrain() {
    static const Terrain terrain;
    return terrain;
}

template <class Mesher>
void MeshTerrain(benchmark::State& state) {
    const bool occlusion = state.range(0) != 0;
    const Terrain& terrain = TheTerrain();
    std::vector<ChunkMeshSettings> settings = terrain.settings;
    for (auto& s : settings)
        s.useOcclusion = occlusion;
    MeshBuilder builder;
    AmbientOcclusion ao;
    Mesher mesher;
    std::size_t quads = 0;
    for (auto _ : state) {
        quads = 0;
        for (std::size_t i = 0; i < terrain.chunks.size(); ++i) {
            builder.Begin(terrain.chunks[i], settings[i]);
            mesher.Mesh(builder, &ao);
            quads += builder.vertices.size() / 4;
        }
        benchmark::DoNotOptimize(builder.vertices.data());
    }
    state.counters["quads"] = static_cast<double>(quads);
    state.counters["chunks/s"] =
        benchmark::Counter(static_cast<double>(terrain.chunks.size()), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(MeshTerrain<GreedyMesher>)->Name("Terrain/GreedyMesher")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MeshTerrain<testing::PlainSweep>)->Name("Terrain/PlainSweep")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace holdvane
