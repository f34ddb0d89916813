#include "voxel/meshing/greedy_mesher.h"

#include "voxel/meshing/chunk_voxels.h"
#include "voxel/meshing/mesh_builder.h"

#include <bit>
#include <stdexcept>

namespace holdvane {

namespace {

/// Per sweep axis: which of x, y, z is its depth, its row direction and its across-rows direction.
constexpr int axes[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};

std::uint64_t Bits(int from, int count) {
    const std::uint64_t run = count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
    return run << from;
}

/// The six sweeps in the order their quads come: the face side each shows, and whether it is a back face.
constexpr int sweepSides[6] = {4, 1, 2, 5, 0, 3};

} // namespace

struct GreedyMesher::Sweep {
    int axis;
    int side;
    bool backFace;
    bool enabled;
};

void GreedyMesher::Mesh(MeshBuilder& builder, AmbientOcclusion* ao) {
    FindQuads(builder, ao);
    const bool occlusion = builder.Settings().useOcclusion && ao != nullptr;
    // Every sweep opens a new depth count for the convex test, those without quads too.
    int sweep = 0;
    for (const Quad& quad : quads) {
        for (; sweep <= quad.sweep; ++sweep)
            builder.NewDimensionCalculation();
        Emit(builder, quad, occlusion);
    }
    if (low[0] < high[0])
        for (; sweep < 6; ++sweep)
            builder.NewDimensionCalculation();
}

const std::vector<GreedyMesher::Quad>& GreedyMesher::FindQuads(const MeshBuilder& builder, AmbientOcclusion* ao) {
    const ChunkVoxels& voxels = builder.Voxels();
    const ChunkMeshSettings& settings = builder.Settings();
    if (voxels.sizeX > maxEdge || voxels.sizeY > maxEdge || voxels.sizeZ > maxEdge)
        throw std::invalid_argument("chunk edges beyond 64 voxels cannot be meshed");
    quads.clear();
    BuildRows(builder);
    if (low[0] >= high[0])
        return quads;

    if (!settings.useOcclusion)
        ao = nullptr;
    if (ao != nullptr)
        ao->Init(voxels, settings);

    const Sweep sweeps[6] = {
        {0, 4, true, settings.showWest},  {1, 1, true, settings.showBottom}, {2, 2, true, settings.showSouth},
        {0, 5, false, settings.showEast}, {1, 0, false, settings.showTop},   {2, 3, false, settings.showNorth},
    };
    for (int i = 0; i < 6; ++i)
        RunSweep(builder, sweeps[i], i, ao);
    return quads;
}

void GreedyMesher::BuildRows(const MeshBuilder& builder) {
    const ChunkVoxels& voxels = builder.Voxels();
    const int size[3] = {voxels.sizeX, voxels.sizeY, voxels.sizeZ};
    for (int a = 0; a < 3; ++a) {
        const auto rows = static_cast<std::size_t>(size[axes[a][0]] + 2) * size[axes[a][2]];
        solid[a].assign(rows, 0);
        clear[a].assign(rows, 0);
    }
    std::uint64_t* solidX = solid[0].data();
    std::uint64_t* solidY = solid[1].data();
    std::uint64_t* solidZ = solid[2].data();
    std::uint64_t* clearX = clear[0].data();
    std::uint64_t* clearY = clear[1].data();
    std::uint64_t* clearZ = clear[2].data();
    const std::uint8_t* bricks = voxels.bricks.data();
    const std::uint8_t* transparent = voxels.transparent.data();
    const int sx = size[0], sy = size[1], sz = size[2];

    int index = 0;
    for (int x = -1; x <= sx; ++x) {
        const bool xInside = x >= 0 && x < sx;
        for (int y = -1; y <= sy; ++y) {
            const bool yInside = y >= 0 && y < sy;
            for (int z = -1; z <= sz; ++z, ++index) {
                if ((bricks[index] & 1) == 0)
                    continue;
                const bool see = transparent[index] != 0;
                const bool zInside = z >= 0 && z < sz;
                // Axis 0 rows run along y, one per (x, z); axis 1 along z, per (y, x); axis 2 along x, per (z, y).
                if (yInside && zInside) {
                    const auto row = static_cast<std::size_t>(x + 1) * sz + z;
                    solidX[row] |= std::uint64_t{1} << y;
                    if (see)
                        clearX[row] |= std::uint64_t{1} << y;
                }
                if (xInside && zInside) {
                    const auto row = static_cast<std::size_t>(y + 1) * sx + x;
                    solidY[row] |= std::uint64_t{1} << z;
                    if (see)
                        clearY[row] |= std::uint64_t{1} << z;
                }
                if (xInside && yInside) {
                    const auto row = static_cast<std::size_t>(z + 1) * sy + y;
                    solidZ[row] |= std::uint64_t{1} << x;
                    if (see)
                        clearZ[row] |= std::uint64_t{1} << x;
                }
            }
        }
    }

    // The occupied box of the chunk itself, from the rows along y (per x and z).
    low[0] = low[1] = low[2] = 64;
    high[0] = high[1] = high[2] = 0;
    std::uint64_t anyY = 0;
    for (int x = 0; x < sx; ++x) {
        for (int z = 0; z < sz; ++z) {
            const std::uint64_t row = solidX[static_cast<std::size_t>(x + 1) * sz + z];
            if (row == 0)
                continue;
            anyY |= row;
            low[0] = std::min(low[0], x);
            high[0] = std::max(high[0], x + 1);
            low[2] = std::min(low[2], z);
            high[2] = std::max(high[2], z + 1);
        }
    }
    if (anyY == 0) {
        low[0] = high[0] = 0;
        return;
    }
    low[1] = std::countr_zero(anyY);
    high[1] = 64 - std::countl_zero(anyY);
}

void GreedyMesher::RunSweep(const MeshBuilder& builder, const Sweep& sweep, int index, AmbientOcclusion* ao) {
    if (!sweep.enabled)
        return;
    const ChunkVoxels& voxels = builder.Voxels();
    const ChunkMeshSettings& settings = builder.Settings();
    const int a = sweep.axis;
    const int d = axes[a][0], u = axes[a][1], v = axes[a][2];
    const int sizes[3] = {voxels.sizeX, voxels.sizeY, voxels.sizeZ};
    const int across = sizes[v];

    int dStart = low[d];
    const int dEnd = high[d];
    if (sweep.side == 1 && !settings.showBottomOfFirstLayer && settings.gridYIndex == 0 && dStart == 0)
        dStart = 1;
    const int uStart = low[u], uEnd = high[u], vStart = low[v], vEnd = high[v];
    const int width = uEnd - uStart, rows = vEnd - vStart;
    slice.resize(rows);
    if (ao != nullptr)
        shadings.resize(static_cast<std::size_t>(width) * rows);

    const std::uint64_t* solidRows = solid[a].data();
    const std::uint64_t* clearRows = clear[a].data();
    const std::uint8_t* bricks = voxels.bricks.data();
    const std::uint8_t* colors = voxels.colors.data();
    const bool hasMaterials = !voxels.materials.empty();
    const std::uint8_t* materials = voxels.materials.data();

    int c[3];
    const auto key = [&](int uValue, int vValue) {
        c[u] = uValue;
        c[v] = vValue;
        const int padded = voxels.Padded(c[0], c[1], c[2]);
        const std::uint32_t material = hasMaterials ? materials[padded] : 0;
        return static_cast<std::uint32_t>(bricks[padded]) | static_cast<std::uint32_t>(colors[padded]) << 8 |
               material << 16;
    };
    const auto shading = [&](int row, int uValue) -> const FaceShading& {
        FaceShading& cached = shadings[static_cast<std::size_t>(row) * width + (uValue - uStart)];
        if (cached.IsDefault()) {
            c[u] = uValue;
            c[v] = vStart + row;
            cached = ao->Calculate(c[0], c[1], c[2], sweep.side);
        }
        return cached;
    };

    for (int layer = dStart; layer < dEnd; ++layer) {
        const int neighbour = sweep.backFace ? layer - 1 : layer + 1;
        const std::size_t own = static_cast<std::size_t>(layer + 1) * across;
        const std::size_t next = static_cast<std::size_t>(neighbour + 1) * across;
        std::uint64_t any = 0;
        for (int j = 0; j < rows; ++j) {
            const std::uint64_t s = solidRows[own + vStart + j], t = clearRows[own + vStart + j];
            const std::uint64_t ns = solidRows[next + vStart + j], nt = clearRows[next + vStart + j];
            // A face shows towards air, and from an opaque voxel towards a see-through one.
            slice[j] = s & (~ns | (nt & ~t));
            any |= slice[j];
        }
        if (any == 0)
            continue;
        if (ao != nullptr)
            std::fill(shadings.begin(), shadings.end(), FaceShading{});
        c[d] = layer;
        const int plane = sweep.backFace ? layer : layer + 1;

        for (int j = 0; j < rows; ++j) {
            while (slice[j] != 0) {
                const int i = std::countr_zero(slice[j]);
                const std::uint32_t seedKey = key(i, vStart + j);
                const FaceShading* seedShading = ao != nullptr ? &shading(j, i) : nullptr;
                const auto merges = [&](int row, int uValue) {
                    if (key(uValue, vStart + row) != seedKey)
                        return false;
                    return seedShading == nullptr || shading(row, uValue).Equals(*seedShading);
                };

                int w = 1;
                while (i + w < uEnd && (slice[j] >> (i + w) & 1) != 0 && merges(j, i + w))
                    ++w;
                const std::uint64_t run = Bits(i, w);
                int h = 1;
                while (j + h < rows && (slice[j + h] & run) == run) {
                    bool all = true;
                    for (int k = 0; k < w && all; ++k)
                        all = merges(j + h, i + k);
                    if (!all)
                        break;
                    ++h;
                }

                c[u] = i;
                c[v] = vStart + j;
                Quad& quad = quads.emplace_back();
                quad.face = {static_cast<std::uint8_t>(seedKey), static_cast<std::uint8_t>(seedKey >> 8),
                             static_cast<std::uint8_t>(seedKey >> 16), static_cast<std::uint8_t>(c[0]),
                             static_cast<std::uint8_t>(c[1]), static_cast<std::uint8_t>(c[2])};
                quad.sweep = static_cast<std::uint8_t>(index);
                quad.plane = static_cast<std::uint8_t>(plane);
                quad.u = static_cast<std::uint8_t>(i);
                quad.v = static_cast<std::uint8_t>(vStart + j);
                quad.width = static_cast<std::uint8_t>(w);
                quad.height = static_cast<std::uint8_t>(h);
                if (seedShading != nullptr)
                    quad.shading = *seedShading;
                for (int k = 0; k < h; ++k)
                    slice[j + k] &= ~run;
            }
        }
    }
}

void GreedyMesher::Emit(MeshBuilder& builder, const Quad& quad, bool occlusion) const {
    const ChunkMeshSettings& settings = builder.Settings();
    const int a = quad.sweep % 3;
    const int d = axes[a][0], u = axes[a][1], v = axes[a][2];
    const bool backFace = quad.sweep < 3;
    const int side = sweepSides[quad.sweep];
    engine::Vector3 position, du(0), dv(0);
    position[d] = static_cast<float>(quad.plane);
    position[u] = static_cast<float>(quad.u);
    position[v] = static_cast<float>(quad.v);
    du[u] = static_cast<float>(quad.width);
    dv[v] = static_cast<float>(quad.height);
    builder.bottomLeft = position;
    builder.topLeft = position + du;
    builder.topRight = position + du + dv;
    builder.bottomRight = position + dv;
    builder.EmitQuad(quad.face, quad.width, quad.height, backFace, side, occlusion ? &quad.shading : nullptr);
    if (side == 0 && settings.decorated) {
        const float size = settings.voxelSize;
        builder.decorationSurfaces.push_back({quad.face.brick, quad.face.color, position * size, dv * size, du * size});
    }
}

} // namespace holdvane
