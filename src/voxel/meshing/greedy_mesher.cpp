#include "voxel/meshing/greedy_mesher.h"

#include "voxel/meshing/chunk_voxels.h"
#include "voxel/meshing/mesh_builder.h"

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <stdexcept>

namespace holdvane {

namespace {

/// Per sweep axis: which of x, y, z is its depth, its row direction and its across-rows direction.
constexpr int axes[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};

std::uint64_t Bits(int from, int count) {
    const std::uint64_t run = count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
    return run << from;
}

/// Eight bytes from `bytes` on, the first in the lowest bits.
std::uint64_t Load8(const std::uint8_t* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    static_assert(std::endian::native == std::endian::little, "rows are read as little-endian words");
    return word;
}

constexpr std::uint64_t ByteMask(std::uint8_t value) {
    return 0x0101010101010101ull * value;
}

/// Bit 0 of each byte set where that byte is not zero; the other bits are left as they fall.
std::uint64_t NonZeroBytes(std::uint64_t word) {
    word |= word >> 4;
    word |= word >> 2;
    word |= word >> 1;
    return word & ByteMask(1);
}

/// Bit 0 of each of the eight bytes, byte k's to bit k.
std::uint64_t GatherBytes(std::uint64_t lowBits) {
    return (lowBits * 0x0102040810204080ull) >> 56;
}

/// Turns the first `n` rows of `n` bits over their diagonal, `n` a power of two up to 64 and every bit beyond them
/// clear: bit c of row r goes to bit r of row c.
void Transpose(std::uint64_t (&rows)[64], int n) {
    std::uint64_t mask = n == 1 ? 0 : (std::uint64_t{1} << (n / 2)) - 1;
    for (int j = n / 2; j != 0; j >>= 1, mask ^= mask << j)
        for (int k = 0; k < n; k = ((k | j) + 1) & ~j) {
            const std::uint64_t t = ((rows[k] >> j) ^ rows[k | j]) & mask;
            rows[k] ^= t << j;
            rows[k | j] ^= t;
        }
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
    builder.ReserveQuads(quads.size());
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
    const int sx = size[0], sy = size[1], sz = size[2];
    const int px = sx + 2, py = sy + 2, pz = sz + 2;
    const std::uint8_t* bricks = voxels.bricks.data();
    const std::uint8_t* transparent = voxels.transparent.data();

    // First the rows along z, per (x, y) with the shell, read eight voxels at a time; the shell's own z ends apart.
    const auto columns = static_cast<std::size_t>(px) * py;
    [[maybe_unused]] const std::size_t total = voxels.bricks.size();
    zSolid.assign(columns, 0);
    zClear.assign(columns, 0);
    std::uint64_t anyClear = 0;
    for (int x = 0; x < px; ++x)
        for (int y = 0; y < py; ++y) {
            const std::size_t column = static_cast<std::size_t>(x) * py + y;
            const std::size_t start = column * pz + 1;
            std::uint64_t s = 0, t = 0;
            int z = 0;
#if defined(__SSE2__)
            // Sixteen at a time while whole loads stay inside the arrays; bits past the chunk's end are dropped.
            for (; z < sz && start + z + 16 <= total; z += 16) {
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bricks + start + z));
                const __m128i see = _mm_loadu_si128(reinterpret_cast<const __m128i*>(transparent + start + z));
                const auto solidBits = static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_slli_epi16(b, 7)));
                const auto clearBits =
                    static_cast<std::uint64_t>(~_mm_movemask_epi8(_mm_cmpeq_epi8(see, _mm_setzero_si128())) & 0xffff);
                s |= solidBits << z;
                t |= (clearBits & solidBits) << z;
            }
            if (z >= sz) {
                s &= Bits(0, sz);
                t &= Bits(0, sz);
                z = sz;
            }
#endif
            for (; z + 8 <= sz; z += 8) {
                const std::uint64_t b = Load8(bricks + start + z) & ByteMask(1);
                const std::uint64_t see = NonZeroBytes(Load8(transparent + start + z)) & b;
                s |= GatherBytes(b) << z;
                t |= GatherBytes(see) << z;
            }
            for (; z < sz; ++z) {
                const std::uint64_t b = bricks[start + z] & 1;
                s |= b << z;
                t |= (transparent[start + z] != 0 ? b : 0) << z;
            }
            zSolid[column] = s;
            zClear[column] = t;
            anyClear |= t;
        }

    // Along z: per (y, x), x inside.
    for (int y = -1; y <= sy; ++y)
        for (int x = 0; x < sx; ++x) {
            const std::size_t column = static_cast<std::size_t>(x + 1) * py + (y + 1);
            solid[1][static_cast<std::size_t>(y + 1) * sx + x] = zSolid[column];
            clear[1][static_cast<std::size_t>(y + 1) * sx + x] = zClear[column];
        }

    // Along y: per (x, z), z inside; each x's square of bits, rows y and columns z, turned over. Squares are as small
    // as the chunk allows.
    std::uint64_t square[64];
    const auto alongY = [&](const std::vector<std::uint64_t>& from, std::vector<std::uint64_t>& to) {
        const int n = static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::max(sy, sz))));
        for (int x = -1; x <= sx; ++x) {
            std::fill(square, square + n, 0);
            for (int y = 0; y < sy; ++y)
                square[y] = from[static_cast<std::size_t>(x + 1) * py + (y + 1)];
            Transpose(square, n);
            for (int z = 0; z < sz; ++z)
                to[static_cast<std::size_t>(x + 1) * sz + z] = square[z];
        }
    };
    // Along x: per (z, y), y inside; each y's square, rows x and columns z, turned over. The shell's z ends from the
    // voxels themselves.
    const auto alongX = [&](const std::vector<std::uint64_t>& from, std::vector<std::uint64_t>& to) {
        const int n = static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::max(sx, sz))));
        for (int y = 0; y < sy; ++y) {
            std::fill(square, square + n, 0);
            for (int x = 0; x < sx; ++x)
                square[x] = from[static_cast<std::size_t>(x + 1) * py + (y + 1)];
            Transpose(square, n);
            for (int z = 0; z < sz; ++z)
                to[static_cast<std::size_t>(z + 1) * sy + y] = square[z];
        }
    };
    alongY(zSolid, solid[0]);
    alongX(zSolid, solid[2]);
    if (anyClear != 0) {
        alongY(zClear, clear[0]);
        alongX(zClear, clear[2]);
    }
    for (int y = 0; y < sy; ++y) {
        std::uint64_t nearSolid = 0, nearClear = 0, farSolid = 0, farClear = 0;
        for (int x = 0; x < sx; ++x) {
            const int near = voxels.Padded(x, y, -1), far = near + sz + 1;
            const std::uint64_t nearBit = static_cast<std::uint64_t>(bricks[near] & 1) << x;
            const std::uint64_t farBit = static_cast<std::uint64_t>(bricks[far] & 1) << x;
            nearSolid |= nearBit;
            farSolid |= farBit;
            nearClear |= transparent[near] != 0 ? nearBit : 0;
            farClear |= transparent[far] != 0 ? farBit : 0;
        }
        const std::size_t farRow = static_cast<std::size_t>(sz + 1) * sy + y;
        solid[2][y] |= nearSolid;
        clear[2][y] |= nearClear;
        solid[2][farRow] |= farSolid;
        clear[2][farRow] |= farClear;
    }
    const std::uint64_t* solidX = solid[0].data();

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

template <int A>
void GreedyMesher::RunFlatSweep(const MeshBuilder& builder, int dStart, bool backFace, int index) {
    // Without shading only the keys decide. Each visible face's key is read once, into a layer of its own in row
    // order, and compared there with the face before it along the row and the face below it across rows; rectangles
    // then grow by masks alone: along the row while faces equal the one before, across rows while every face of the
    // run equals the one below, which lies in the rectangle.
    constexpr int d = axes[A][0], u = axes[A][1], v = axes[A][2];
    const ChunkVoxels& voxels = builder.Voxels();
    const int sizes[3] = {voxels.sizeX, voxels.sizeY, voxels.sizeZ};
    const int across = sizes[v];
    const int dEnd = high[d];
    const int vStart = low[v], rows = high[v] - vStart;
    slice.resize(rows);
    sameAlong.resize(rows);
    sameAcross.resize(rows);
    // Keys by row, with a row before the first and a place before each row's first face, so that the faces before
    // and below are read without bounds tests; what earlier layers left there is masked off.
    constexpr int keyStride = maxEdge + 1;
    if (faceKeys.empty())
        faceKeys.assign(static_cast<std::size_t>(keyStride) * keyStride, 0);
    std::uint32_t* const keyRows = faceKeys.data() + keyStride + 1;
    // Through pointers of their own, as the quads' byte stores could otherwise alias the vectors.
    std::uint64_t* const faces = slice.data();
    std::uint64_t* const alongSame = sameAlong.data();
    std::uint64_t* const acrossSame = sameAcross.data();
    const std::uint64_t* const solidRows = solid[A].data();
    const std::uint64_t* const clearRows = clear[A].data();
    const std::uint8_t* const bricks = voxels.bricks.data();
    const std::uint8_t* const colors = voxels.colors.data();
    const std::uint8_t* const materials = voxels.materials.empty() ? nullptr : voxels.materials.data();

    const int steps[3] = {voxels.PaddedZ() * voxels.PaddedY(), voxels.PaddedZ(), 1};
    const int stepU = steps[u], stepV = steps[v];

    for (int layer = dStart; layer < dEnd; ++layer) {
        const int neighbour = backFace ? layer - 1 : layer + 1;
        const std::uint64_t* own = solidRows + static_cast<std::size_t>(layer + 1) * across + vStart;
        const std::uint64_t* ownClear = clearRows + static_cast<std::size_t>(layer + 1) * across + vStart;
        const std::uint64_t* next = solidRows + static_cast<std::size_t>(neighbour + 1) * across + vStart;
        const std::uint64_t* nextClear = clearRows + static_cast<std::size_t>(neighbour + 1) * across + vStart;
        std::uint64_t any = 0;
        for (int j = 0; j < rows; ++j) {
            // A face shows towards air, and from an opaque voxel towards a see-through one.
            faces[j] = own[j] & (~next[j] | (nextClear[j] & ~ownClear[j]));
            any |= faces[j];
        }
        if (any == 0)
            continue;

        const int layerStart = voxels.Padded(0, 0, 0) + layer * steps[d];
        for (int j = 0; j < rows; ++j) {
            std::uint32_t* row = keyRows + j * keyStride;
            const std::uint32_t* below = row - keyStride;
            const int rowStart = layerStart + (vStart + j) * stepV;
            std::uint64_t sameBefore = 0, sameBelow = 0;
            for (std::uint64_t bits = faces[j]; bits != 0; bits &= bits - 1) {
                const int i = std::countr_zero(bits);
                const int padded = rowStart + i * stepU;
                const std::uint32_t material = materials != nullptr ? materials[padded] : 0;
                const std::uint32_t k = static_cast<std::uint32_t>(bricks[padded]) |
                                        static_cast<std::uint32_t>(colors[padded]) << 8 | material << 16;
                row[i] = k;
                sameBefore |= static_cast<std::uint64_t>(row[i - 1] == k) << i;
                sameBelow |= static_cast<std::uint64_t>(below[i] == k) << i;
            }
            alongSame[j] = sameBefore & (faces[j] << 1);
            acrossSame[j] = sameBelow & (j > 0 ? faces[j - 1] : 0);
        }

        const auto plane = static_cast<std::uint8_t>(backFace ? layer : layer + 1);
        for (int j = 0; j < rows; ++j) {
            std::uint64_t left = faces[j];
            while (left != 0) {
                const int i = std::countr_zero(left);
                const int w = 1 + std::countr_one((left & alongSame[j]) >> i >> 1);
                const std::uint64_t run = Bits(i, w);
                left &= ~run;
                int h = 1;
                for (; j + h < rows && (faces[j + h] & acrossSame[j + h] & run) == run; ++h)
                    faces[j + h] &= ~run;

                const std::uint32_t seedKey = keyRows[j * keyStride + i];
                std::uint8_t at[3];
                at[d] = static_cast<std::uint8_t>(layer);
                at[u] = static_cast<std::uint8_t>(i);
                at[v] = static_cast<std::uint8_t>(vStart + j);
                Quad& quad = quads.emplace_back();
                quad.face = {static_cast<std::uint8_t>(seedKey),
                             static_cast<std::uint8_t>(seedKey >> 8),
                             static_cast<std::uint8_t>(seedKey >> 16),
                             at[0],
                             at[1],
                             at[2]};
                quad.sweep = static_cast<std::uint8_t>(index);
                quad.plane = plane;
                quad.u = static_cast<std::uint8_t>(i);
                quad.v = static_cast<std::uint8_t>(vStart + j);
                quad.width = static_cast<std::uint8_t>(w);
                quad.height = static_cast<std::uint8_t>(h);
            }
        }
    }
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
    if (ao == nullptr) {
        switch (a) {
        case 0: RunFlatSweep<0>(builder, dStart, sweep.backFace, index); break;
        case 1: RunFlatSweep<1>(builder, dStart, sweep.backFace, index); break;
        default: RunFlatSweep<2>(builder, dStart, sweep.backFace, index); break;
        }
        return;
    }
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

    // Steps through the shelled arrays along x, y and z; a face's key is its voxel's brick, colour and material.
    const int steps[3] = {voxels.PaddedZ() * voxels.PaddedY(), voxels.PaddedZ(), 1};
    const int stepU = steps[u], stepV = steps[v];
    int layerStart = 0;
    int c[3];
    const auto key = [&](int uValue, int vValue) {
        const int padded = layerStart + uValue * stepU + vValue * stepV;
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
        layerStart = voxels.Padded(0, 0, 0) + layer * steps[d];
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
                quad.face = {static_cast<std::uint8_t>(seedKey),       static_cast<std::uint8_t>(seedKey >> 8),
                             static_cast<std::uint8_t>(seedKey >> 16), static_cast<std::uint8_t>(c[0]),
                             static_cast<std::uint8_t>(c[1]),          static_cast<std::uint8_t>(c[2])};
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
    const bool backFace = quad.sweep < 3;
    const int side = sweepSides[quad.sweep];
    const auto plane = static_cast<float>(quad.plane), along = static_cast<float>(quad.u),
               across = static_cast<float>(quad.v);
    const auto width = static_cast<float>(quad.width), height = static_cast<float>(quad.height);
    // Each sweep's depth, row and across-rows axes, as the table at the top has them.
    engine::Vector3 position, du, dv;
    switch (quad.sweep % 3) {
    case 0: position = {plane, along, across}, du = {0, width, 0}, dv = {0, 0, height}; break;
    case 1: position = {across, plane, along}, du = {0, 0, width}, dv = {height, 0, 0}; break;
    default: position = {along, across, plane}, du = {width, 0, 0}, dv = {0, height, 0}; break;
    }
    builder.EmitQuad(position, du, dv, quad.face, quad.width, quad.height, backFace, side,
                     occlusion ? &quad.shading : nullptr);
    if (side == 0 && settings.decorated) {
        const float size = settings.voxelSize;
        builder.decorationSurfaces.push_back({quad.face.brick, quad.face.color, position * size, dv * size, du * size});
    }
}

} // namespace holdvane
