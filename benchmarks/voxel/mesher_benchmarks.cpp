/*
 * Compares ways of turning voxel chunks into meshes over three inputs: generated terrain, a
 * shipped arena and one dense noisy chunk. Each input is a Chunks, built once on first use and
 * then only read, so the benchmarks copy its settings before they switch occlusion or packed
 * vertices. A pass calls Begin on a shared MeshBuilder for a chunk and then runs a mesher over it,
 * which leaves the result in the builder's buffers. Further benchmarks time parts of that path
 * alone: finding quads, filling the engine mesh, and a worker's whole preparation.
 */
#include "engine/render/mesh.h"
#include "voxel/meshing/ambient_occlusion.h"
#include "voxel/meshing/chunk_mesher.h"
#include "voxel/meshing/chunk_voxels.h"
#include "voxel/meshing/greedy_mesher.h"
#include "voxel/meshing/mesh_builder.h"
#include "voxel/meshing/plain_sweep.h"
#include "voxel/objects/shapes/shape_model.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace holdvane {
namespace {

// The greedy mesher against the plain sweep, over the same chunks in the same run, with and without corner occlusion:
// rolling terrain of 8 x 8 chunks of 16 x 32 x 16 voxels in four colour bands by height, and the shipped first arena.
constexpr int chunksAcross = 8;
constexpr int edge = 16, height = 32;

// Both generated inputs store colour indices from 0 to 3, so this needs at least four entries.
const std::vector<engine::Color> palette = {
    {0.2f, 0.5f, 0.9f}, {0.9f, 0.8f, 0.3f}, {0.3f, 0.7f, 0.3f}, {0.6f, 0.6f, 0.6f}};

// Takes world coordinates, not chunk ones, so that neighbouring chunks agree on the columns they
// share. The waves keep h between 2 and 22, with 12 at the origin; the clamp matters only if the
// formula or the height changes.
int TerrainHeight(int x, int z) {
    const double h = 12 + 6 * std::sin(x * 0.11) * std::cos(z * 0.07) + 4 * std::sin((x + 2 * z) * 0.05);
    return std::clamp(static_cast<int>(h), 1, height - 1);
}

// The two vectors run in parallel: settings[i] belongs to chunks[i], so they must grow together.
// An empty palette in a setting asks MeshChunks to supply the full one.
struct Chunks {
    std::vector<ChunkVoxels> chunks;
    std::vector<ChunkMeshSettings> settings;
};

struct Terrain : Chunks {
    Terrain() {
        for (int cx = 0; cx < chunksAcross; ++cx)
            for (int cz = 0; cz < chunksAcross; ++cz) {
                // The reference lasts only until the next emplace_back may move the vector, so the
                // chunk is filled completely before another is added.
                ChunkVoxels& voxels = chunks.emplace_back();
                voxels.Resize(edge, height, edge);
                // Runs one voxel past each side to fill the shell, which tells the mesher what
                // lies across the border. Chunk 1's x = -1 is world column 15, the same as chunk
                // 0's x = 15.
                for (int x = -1; x <= edge; ++x)
                    for (int z = -1; z <= edge; ++z) {
                        const int top = TerrainHeight(cx * edge + x, cz * edge + z);
                        // Colour bands are six voxels high: y 0 to 5 is band 0, 6 to 11 band 1, 12
                        // to 17 band 2, and everything above is held at 3.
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

const Chunks& TheTerrain() {
    // Built on the first call, which the callers make before their timed loops.
    static const Terrain terrain;
    return terrain;
}

/// A file of the source tree, found above the running program.
std::filesystem::path SourceFile(const std::filesystem::path& relative) {
    std::error_code error;
    // This link exists on Linux. If it can't be read, the error is swallowed, the folder is empty,
    // the search is skipped and the relative path comes back as it was, to be resolved against the
    // working directory.
    auto folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    // The root is its own parent, which ends the climb; the root itself is not searched.
    for (; !folder.empty() && folder != folder.parent_path(); folder = folder.parent_path())
        if (std::filesystem::exists(folder / relative))
            return folder / relative;
    return relative;
}

/// The first arena's shape program, from the source content, cut into its chunks with their shells.
const Chunks& TheArena() {
    static const Chunks arena = [] {
        Chunks made;
        std::ifstream file(SourceFile("content/voxels/Arenas/First.json"));
        std::stringstream text;
        text << file.rdbuf();
        const ShapeModel model = ShapeProgram::Evaluate(text.str());
        const VoxelState& state = model.state;
        // Reads outside the model give 0, so the shell around the arena's outer chunks is empty
        // and their outer sides count as open.
        const auto at = [&](int x, int y, int z, const std::vector<std::uint8_t>& bytes) -> std::uint8_t {
            if (x < 0 || y < 0 || z < 0 || x >= state.xSize || y >= state.ySize || z >= state.zSize)
                return 0;
            return bytes[state.Index(x, y, z)];
        };
        const int e = 16;
        // Whole chunks only, so the model's sizes are expected to be multiples of 16.
        for (int cx = 0; cx < state.xSize / e; ++cx)
            for (int cy = 0; cy < state.ySize / e; ++cy)
                for (int cz = 0; cz < state.zSize / e; ++cz) {
                    ChunkVoxels& voxels = made.chunks.emplace_back();
                    voxels.Resize(e, e, e);
                    for (int x = -1; x <= e; ++x)
                        for (int y = -1; y <= e; ++y)
                            for (int z = -1; z <= e; ++z) {
                                const int vx = cx * e + x, vy = cy * e + y, vz = cz * e + z;
                                // Only the lowest bit of the state byte decides whether a voxel is
                                // filled: 3 becomes 1, and 2 becomes 0.
                                voxels.Set(x, y, z, at(vx, vy, vz, state.copiedStates) & 1,
                                           at(vx, vy, vz, state.copiedColors));
                            }
                    // The palette is left empty on purpose of MeshChunks, which fills it with 256
                    // colours to cover every value a colour byte can hold.
                    ChunkMeshSettings& s = made.settings.emplace_back();
                    s.xOffset = cx * e;
                    s.yOffset = cy * e;
                    s.zOffset = cz * e;
                    s.gridYIndex = cy;
                    s.showBottomOfFirstLayer = false;
                }
        return made;
    }();
    return arena;
}

// One entry for each value of a byte, so no colour index can run past the end. Hues step by 1/256
// and stop short of 1, which would repeat the first.
std::vector<engine::Color> FullPalette() {
    std::vector<engine::Color> colors;
    for (int i = 0; i < 256; ++i)
        colors.push_back(engine::Color::FromHsv(static_cast<float>(i) / 256, 0.6f, 0.9f));
    return colors;
}

/// With `packed`, the greedy mesher writes its quads as packed vertices.
template <class Mesher, bool packed = false>
void MeshChunks(benchmark::State& state, const Chunks& terrain) {
    const bool occlusion = state.range(0) != 0;
    static const std::vector<engine::Color> everyColor = FullPalette();
    std::vector<ChunkMeshSettings> settings = terrain.settings;
    for (auto& s : settings) {
        s.useOcclusion = occlusion;
        s.packedVertices = packed;
        if (s.palette.empty())
            s.palette = everyColor;
    }
    // Kept across chunks and passes, so memory they hold on to is reused and the time is mostly
    // that of a warmed-up worker.
    MeshBuilder builder;
    AmbientOcclusion ao;
    Mesher mesher;
    std::size_t quads = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports the quads of one pass and not the sum over
        // all iterations.
        quads = 0;
        for (std::size_t i = 0; i < terrain.chunks.size(); ++i) {
            builder.Begin(terrain.chunks[i], settings[i]);
            // The occlusion helper is passed in either case; useOcclusion in the settings says
            // whether it is wanted.
            mesher.Mesh(builder, &ao);
            // A quad has four vertices, and they are in one of two buffers depending on the mode.
            // The sum is taken per chunk because the next Begin starts a new mesh.
            quads += (packed ? builder.packedVertices.size() : builder.vertices.size()) / 4;
        }
        benchmark::DoNotOptimize(builder.vertices.data());
    }
    state.counters["quads"] = static_cast<double>(quads);
    // This kind of counter is multiplied by the iterations and divided by the time: 64 chunks over
    // 100 iterations in 2 s show as 3200.
    state.counters["chunks/s"] =
        benchmark::Counter(static_cast<double>(terrain.chunks.size()), benchmark::Counter::kIsIterationInvariantRate);
}

template <class Mesher, bool packed = false>
void MeshTerrain(benchmark::State& state) {
    MeshChunks<Mesher, packed>(state, TheTerrain());
}
template <class Mesher, bool packed = false>
void MeshArena(benchmark::State& state) {
    MeshChunks<Mesher, packed>(state, TheArena());
}

/// One chunk of 62 voxels an edge with its shell, 64 in all: hilly ground from two octaves of hashed value noise, with
/// overhangs and holes from a third, in four colour bands by height. Rougher than the rolling terrain above, so it
/// has many short runs as well as long ones.
struct NoisyChunk : Chunks {
    static double Lattice(int x, int y, int z) {
        // Unsigned arithmetic wraps by definition, so a lattice point hashes to the same value
        // everywhere. The low 16 bits divided by 65535 give a result from 0 to 1, both included.
        std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                          static_cast<std::uint32_t>(z) * 83492791u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return static_cast<double>(h & 0xffff) / 0xffff;
    }
    /// Smoothly interpolated lattice noise from 0 to 1, with lattice cells of `cell` voxels.
    static double Noise(int x, int y, int z, int cell) {
        // The curve is flat at 0 and 1, so neighbouring cells join without a crease; 0.25 becomes
        // about 0.16 and 0.5 stays 0.5.
        const auto fade = [](double t) { return t * t * (3 - 2 * t); };
        // Division rounds towards zero and the remainder takes the sign of x, so coordinates must
        // not be negative. That is why the constructor adds 1 to its own, which start at -1.
        const int x0 = x / cell, y0 = y / cell, z0 = z / cell;
        const double fx = fade(double(x % cell) / cell), fy = fade(double(y % cell) / cell),
                     fz = fade(double(z % cell) / cell);
        const auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
        // Blends the four lattice corners at one height; the two planes around y are then blended
        // with fy.
        const auto plane = [&](int yy) {
            return lerp(lerp(Lattice(x0, yy, z0), Lattice(x0 + 1, yy, z0), fx),
                        lerp(Lattice(x0, yy, z0 + 1), Lattice(x0 + 1, yy, z0 + 1), fx), fz);
        };
        return lerp(plane(y0), plane(y0 + 1), fy);
    }

    NoisyChunk() {
        constexpr int size = 62;
        ChunkVoxels& voxels = chunks.emplace_back();
        voxels.Resize(size, size, size);
        for (int x = -1; x <= size; ++x)
            for (int z = -1; z <= size; ++z) {
                // The weights add up to 1, so ground stays within 0 and 1. The fixed y values, 0
                // and 7, make the two octaves read different lattice layers.
                const double ground = 0.65 * Noise(x + 1, 0, z + 1, 16) + 0.35 * Noise(x + 1, 7, z + 1, 5);
                // Gives tops from 8 to 54, which leaves open space below the chunk's upper edge at
                // 62.
                const int top = static_cast<int>(8 + ground * 46);
                for (int y = -1; y <= size; ++y) {
                    const bool carved = Noise(x + 1, y + 1, z + 1, 6) > 0.72;
                    // Bands are 16 high, counted from the shell: y -1 to 14 is 0, 15 to 30 is 1,
                    // 31 to 46 is 2, and higher is 3.
                    if (y <= top && !carved)
                        voxels.Set(x, y, z, 1, static_cast<std::uint8_t>(std::clamp((y + 1) / 16, 0, 3)));
                }
            }
        ChunkMeshSettings& s = settings.emplace_back();
        s.palette = palette;
    }
};

/// Finding the quads of the noisy chunk alone, without writing vertices, with and without corner occlusion.
void FindNoisyQuads(benchmark::State& state) {
    static const NoisyChunk chunk;
    ChunkMeshSettings settings = chunk.settings[0];
    settings.useOcclusion = state.range(0) != 0;
    MeshBuilder builder;
    // Called once outside the loop, so preparing the builder is not part of this time, unlike in
    // MeshNoisyChunk.
    builder.Begin(chunk.chunks[0], settings);
    AmbientOcclusion ao;
    GreedyMesher mesher;
    std::size_t quads = 0;
    for (auto _ : state) {
        quads = mesher.FindQuads(builder, &ao).size();
        benchmark::DoNotOptimize(quads);
    }
    state.counters["quads"] = static_cast<double>(quads);
}

/// The noisy chunk's whole mesh with its vertices, with `packed` as packed vertices.
template <bool packed = false>
void MeshNoisyChunk(benchmark::State& state) {
    static const NoisyChunk chunk;
    ChunkMeshSettings settings = chunk.settings[0];
    settings.useOcclusion = state.range(0) != 0;
    settings.packedVertices = packed;
    MeshBuilder builder;
    AmbientOcclusion ao;
    GreedyMesher mesher;
    for (auto _ : state) {
        builder.Begin(chunk.chunks[0], settings);
        mesher.Mesh(builder, &ao);
        benchmark::DoNotOptimize(builder.vertices.data());
        benchmark::DoNotOptimize(builder.packedVertices.data());
    }
    state.counters["quads"] =
        static_cast<double>((packed ? builder.packedVertices.size() : builder.vertices.size()) / 4);
}

/// The main thread's share of the noisy chunk's build: the builder's buffers written into the chunk's mesh. Only
/// without occlusion: with it the chunk has more vertices than a mesh may hold.
void CreateNoisyChunkMesh(benchmark::State& state) {
    static const NoisyChunk chunk;
    ChunkMeshSettings settings = chunk.settings[0];
    settings.useOcclusion = false;
    MeshBuilder builder;
    AmbientOcclusion ao;
    GreedyMesher mesher;
    builder.Begin(chunk.chunks[0], settings);
    mesher.Mesh(builder, &ao);
    engine::Mesh mesh;
    for (auto _ : state) {
        // Writes the same buffers into the same mesh each time, so it depends on the builder
        // keeping them after the call.
        builder.CreateMesh(mesh);
        benchmark::DoNotOptimize(mesh.Colors().data());
    }
    state.counters["vertices"] = static_cast<double>(mesh.VertexCount());
}

/// A worker's whole share of a build: meshing, welding and the collision shape; with `packed`, from packed vertices.
template <bool packed = false>
void PrepareTerrain(benchmark::State& state) {
    const Chunks& terrain = TheTerrain();
    std::vector<ChunkMeshSettings> settings = terrain.settings;
    for (auto& s : settings) {
        s.useOcclusion = true;
        s.packedVertices = packed;
    }
    MeshBuilder builder;
    ChunkMesher mesher;
    for (auto _ : state) {
        for (std::size_t i = 0; i < terrain.chunks.size(); ++i) {
            builder.Begin(terrain.chunks[i], settings[i]);
            // Here the benchmark's argument goes to ChunkMesher as a number and does not switch
            // occlusion, which is on in every run.
            mesher.Mesh(builder, static_cast<int>(state.range(0)));
        }
        benchmark::DoNotOptimize(builder.collider.get());
    }
    state.counters["chunks/s"] =
        benchmark::Counter(static_cast<double>(terrain.chunks.size()), benchmark::Counter::kIsIterationInvariantRate);
}

// The names put the input first, so a filter such as NoisyChunk/ picks all runs over it. For the
// quad and mesh benchmarks, argument 0 is without occlusion and 1 with it.
BENCHMARK(FindNoisyQuads)->Name("NoisyChunk/GreedyMesher/Quads")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(MeshNoisyChunk<>)->Name("NoisyChunk/GreedyMesher/Mesh")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(MeshNoisyChunk<true>)
    ->Name("NoisyChunk/GreedyMesher/PackedMesh")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(CreateNoisyChunkMesh)->Name("NoisyChunk/CreateMesh")->Unit(benchmark::kMicrosecond);
BENCHMARK(PrepareTerrain<>)->Name("Terrain/Prepare")->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(PrepareTerrain<true>)->Name("Terrain/PreparePacked")->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(MeshTerrain<GreedyMesher>)->Name("Terrain/GreedyMesher")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MeshTerrain<GreedyMesher, true>)
    ->Name("Terrain/GreedyMesherPacked")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(MeshTerrain<testing::PlainSweep>)->Name("Terrain/PlainSweep")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MeshArena<GreedyMesher>)->Name("Arena/GreedyMesher")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MeshArena<GreedyMesher, true>)
    ->Name("Arena/GreedyMesherPacked")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(MeshArena<testing::PlainSweep>)->Name("Arena/PlainSweep")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace holdvane
