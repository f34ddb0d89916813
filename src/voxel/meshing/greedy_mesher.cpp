#include "voxel/meshing/greedy_mesher.h"

#include "voxel/meshing/chunk_voxels.h"
#include "voxel/meshing/mesh_builder.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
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

#if defined(__SSE2__)
/// Sixteen voxels at a time: each call reads sixteen bytes from every pointer and gives one bit a byte, byte k's to bit
/// k.
struct Lanes16 {
    static constexpr int width = 16;
    static __m128i Load(const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
    static std::uint64_t Bits(__m128i lanes) {
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(lanes)));
    }
    /// Bit 0 of each byte.
    static std::uint64_t Low(const std::uint8_t* at) { return Bits(_mm_slli_epi16(Load(at), 7)); }
    static std::uint64_t NonZero(const std::uint8_t* at) {
        return ~Bits(_mm_cmpeq_epi8(Load(at), _mm_setzero_si128())) & 0xffff;
    }
    /// Where the bytes of `a` and `b` are equal in all three arrays (`third` may be absent).
    static std::uint64_t SameKey(const std::uint8_t* first, const std::uint8_t* second, const std::uint8_t* third,
                                 int a, int b) {
        __m128i same = _mm_and_si128(_mm_cmpeq_epi8(Load(first + a), Load(first + b)),
                                     _mm_cmpeq_epi8(Load(second + a), Load(second + b)));
        if (third != nullptr)
            same = _mm_and_si128(same, _mm_cmpeq_epi8(Load(third + a), Load(third + b)));
        return Bits(same);
    }
};
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define HOLDVANE_WIDE_LANES 1
/// The same thirty-two at a time, on processors that have the wider registers; only called from code built for them.
struct Lanes32 {
    static constexpr int width = 32;
    [[gnu::target("avx2")]] static __m256i Load(const std::uint8_t* at) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    }
    [[gnu::target("avx2")]] static std::uint64_t Bits(__m256i lanes) {
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(lanes)));
    }
    [[gnu::target("avx2")]] static std::uint64_t Low(const std::uint8_t* at) {
        return Bits(_mm256_slli_epi16(Load(at), 7));
    }
    [[gnu::target("avx2")]] static std::uint64_t NonZero(const std::uint8_t* at) {
        return ~Bits(_mm256_cmpeq_epi8(Load(at), _mm256_setzero_si256())) & 0xffffffffu;
    }
    [[gnu::target("avx2")]] static std::uint64_t SameKey(const std::uint8_t* first, const std::uint8_t* second,
                                                         const std::uint8_t* third, int a, int b) {
        __m256i same = _mm256_and_si256(_mm256_cmpeq_epi8(Load(first + a), Load(first + b)),
                                        _mm256_cmpeq_epi8(Load(second + a), Load(second + b)));
        if (third != nullptr)
            same = _mm256_and_si256(same, _mm256_cmpeq_epi8(Load(third + a), Load(third + b)));
        return Bits(same);
    }
};

/// Whether rows of `edge` voxels are read thirty-two at a time: where the processor can, and the rows are longer than
/// sixteen, since a shorter one takes a single narrow read and the wide one is slower there.
bool UsesWideLanes(int edge) {
    static const bool has = __builtin_cpu_supports("avx2");
    return has && edge > 16;
}
#endif

/// One step of turning a square over: swaps the `J` by `J` blocks above and below the diagonal in every block of
/// 2J rows. The rows of a block's two halves lie together, so the compiler does several at once.
template <int J>
[[gnu::always_inline]] inline void TransposeStep(std::uint64_t* rows, int n) {
    constexpr std::uint64_t unit = (std::uint64_t{1} << J) - 1;
    // Bits 0 to J-1 of every 2J, the lower half of each block of columns.
    constexpr std::uint64_t mask = [] {
        std::uint64_t m = 0;
        for (int c = 0; c < 64; c += 2 * J)
            m |= unit << c;
        return m;
    }();
    for (int b = 0; b < n; b += 2 * J)
        for (int k = b; k < b + J; ++k) {
            const std::uint64_t t = ((rows[k] >> J) ^ rows[k + J]) & mask;
            rows[k] ^= t << J;
            rows[k + J] ^= t;
        }
}

/// Turns the first `n` rows of `n` bits over their diagonal, `n` a power of two up to 64 and every bit beyond them
/// clear: bit c of row r goes to bit r of row c.
[[gnu::always_inline]] inline void Transpose(std::uint64_t (&rows)[64], int n) {
    // From the largest blocks to single bits; the masks of the larger steps cover columns beyond n, which are clear.
    if (n > 32)
        TransposeStep<32>(rows, n);
    if (n > 16)
        TransposeStep<16>(rows, n);
    if (n > 8)
        TransposeStep<8>(rows, n);
    if (n > 4)
        TransposeStep<4>(rows, n);
    if (n > 2)
        TransposeStep<2>(rows, n);
    if (n > 1)
        TransposeStep<1>(rows, n);
}

/// Turns over the `rows` rows of `square`, each of `columns` bits, `n` the power of two that holds both, into `rows`
/// bits of `columns` rows. Squares of no bits or of every bit, as where a chunk is air or buried, need no turning.
[[gnu::always_inline]] inline void TurnSquareWith(std::uint64_t (&square)[64], int rows, int columns, int n) {
    std::uint64_t any = 0, all = ~std::uint64_t{0};
    for (int r = 0; r < rows; ++r) {
        any |= square[r];
        all &= square[r];
    }
    if (any == 0) {
        std::fill(square + rows, square + std::max(rows, columns), 0);
        return;
    }
    if (all == Bits(0, columns)) {
        for (int c = 0; c < columns; ++c)
            square[c] = Bits(0, rows);
        return;
    }
    std::fill(square + rows, square + n, 0);
    Transpose(square, n);
}

#if defined(HOLDVANE_WIDE_LANES)
[[gnu::target("avx2")]] void TurnSquareWide(std::uint64_t (&square)[64], int rows, int columns, int n) {
    TurnSquareWith(square, rows, columns, n);
}
#endif

/// Squares of more than 16 bits are turned over with the wide registers where the processor has them.
void TurnSquare(std::uint64_t (&square)[64], int rows, int columns, int n) {
#if defined(HOLDVANE_WIDE_LANES)
    if (UsesWideLanes(n)) {
        TurnSquareWide(square, rows, columns, n);
        return;
    }
#endif
    TurnSquareWith(square, rows, columns, n);
}

/// A face's coordinate along axis `A`.
template <int A>
std::uint8_t& Coordinate(QuadFace& face) {
    if constexpr (A == 0)
        return face.x;
    else if constexpr (A == 1)
        return face.y;
    else
        return face.z;
}

#if !defined(__SSE2__)
/// Without byte lanes every voxel is read on its own roads below.
struct Lanes16 {
    static constexpr int width = 0;
    static std::uint64_t Low(const std::uint8_t*) { return 0; }
    static std::uint64_t NonZero(const std::uint8_t*) { return 0; }
    static std::uint64_t SameKey(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*, int, int) { return 0; }
};
#endif
using Lanes = Lanes16;

/// What reading a chunk's columns along z takes, and the rows it fills.
struct ColumnReading {
    const std::uint8_t* bricks;
    const std::uint8_t* transparent;
    std::size_t total;
    int sx, sy, sz;
    /// Per (x, y) with the shell, bits along z inside the chunk.
    std::uint64_t* zSolid;
    std::uint64_t* zClear;
    /// The rows along x of the sweep along z, whose layers before and after the chunk take the shell's z ends.
    std::uint64_t* solidZ;
    std::uint64_t* clearZ;
};

/// Reads every column's solid and see-through voxels along z, a lane's width at a time while whole loads stay inside
/// the arrays, then eight and one at a time, and the shell's two z ends of the columns inside from the cache lines
/// just read. Gives the see-through bits of all columns together.
template <class L>
[[gnu::always_inline]] inline std::uint64_t ReadColumnsWith(const ColumnReading& r) {
    const int sx = r.sx, sy = r.sy, sz = r.sz;
    const int px = sx + 2, py = sy + 2, pz = sz + 2;
    const std::uint8_t* const bricks = r.bricks;
    const std::uint8_t* const transparent = r.transparent;
    std::uint64_t anyClear = 0;
    for (int x = 0; x < px; ++x)
        for (int y = 0; y < py; ++y) {
            const std::size_t column = static_cast<std::size_t>(x) * py + y;
            const std::size_t start = column * pz + 1;
            std::uint64_t s = 0, t = 0;
            int z = 0;
            if constexpr (L::width > 0) {
                // Bits past the chunk's end are dropped.
                for (; z < sz && start + z + L::width <= r.total; z += L::width) {
                    const std::uint64_t solidBits = L::Low(bricks + start + z);
                    s |= solidBits << z;
                    t |= (L::NonZero(transparent + start + z) & solidBits) << z;
                }
                if (z >= sz) {
                    s &= Bits(0, sz);
                    t &= Bits(0, sz);
                    z = sz;
                }
            }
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
            r.zSolid[column] = s;
            r.zClear[column] = t;
            anyClear |= t;
            // The rows along x in the layers before and after the chunk along z.
            if (x >= 1 && x <= sx && y >= 1 && y <= sy) {
                const std::size_t near = start - 1, far = start + sz;
                const std::uint64_t nearBit = static_cast<std::uint64_t>(bricks[near] & 1) << (x - 1);
                const std::uint64_t farBit = static_cast<std::uint64_t>(bricks[far] & 1) << (x - 1);
                const std::size_t nearRow = static_cast<std::size_t>(y - 1);
                const std::size_t farRow = static_cast<std::size_t>(sz + 1) * sy + (y - 1);
                r.solidZ[nearRow] |= nearBit;
                r.clearZ[nearRow] |= transparent[near] != 0 ? nearBit : 0;
                r.solidZ[farRow] |= farBit;
                r.clearZ[farRow] |= transparent[far] != 0 ? farBit : 0;
            }
        }
    return anyClear;
}

/// What comparing the keys of the voxels that show faces takes, and the rows it fills.
struct KeyComparing {
    const std::uint8_t* bricks;
    const std::uint8_t* colors;
    const std::uint8_t* materials; ///< absent where every voxel has material 0
    std::size_t total;
    int sy, sz;
    const std::uint64_t* zSolid;
    const std::uint64_t* zClear;
    /// Per (x, y) inside the chunk, bits along z.
    std::uint64_t* sameX;
    std::uint64_t* sameY;
    std::uint64_t* sameZ;
    /// The chunk's occupied box.
    int low[3], high[3];
};

/// Compares each solid voxel of the occupied box that shows a face with the voxels before it along x, y and z, a
/// lane's width at a time along z while whole loads stay inside the arrays, and what is left one voxel at a time.
template <class L>
[[gnu::always_inline]] inline void CompareKeysWith(const KeyComparing& k) {
    const int sy = k.sy, sz = k.sz;
    const int py = sy + 2, pz = sz + 2;
    const int stepX = py * pz, stepY = pz;
    const std::uint8_t* const bricks = k.bricks;
    const std::uint8_t* const colors = k.colors;
    const std::uint8_t* const materials = k.materials;
    // Opaque voxels of a column by shelled x and y.
    const auto opaque = [&](int x, int y) {
        const std::size_t column = static_cast<std::size_t>(x + 1) * py + (y + 1);
        return k.zSolid[column] & ~k.zClear[column];
    };
    for (int x = k.low[0]; x < k.high[0]; ++x)
        for (int y = k.low[1]; y < k.high[1]; ++y) {
            // Only voxels with a face in some direction: not those between six opaque ones. The shell's z ends count
            // as open.
            const std::uint64_t solidHere = k.zSolid[static_cast<std::size_t>(x + 1) * py + (y + 1)];
            const std::uint64_t opaqueHere = opaque(x, y);
            const std::uint64_t enclosed = opaque(x - 1, y) & opaque(x + 1, y) & opaque(x, y - 1) & opaque(x, y + 1) &
                                           opaqueHere << 1 & opaqueHere >> 1;
            const std::uint64_t own = solidHere & ~enclosed;
            if (own == 0)
                continue;
            const int start = (x + 1) * stepX + (y + 1) * stepY + 1;
            std::uint64_t ex = 0, ey = 0, ez = 0;
            int z = 0;
            if constexpr (L::width > 0) {
                constexpr std::uint64_t lanes = L::width >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << L::width) - 1;
                for (; z < sz && static_cast<std::size_t>(start + z) + L::width <= k.total; z += L::width) {
                    if ((own >> z & lanes) == 0)
                        continue;
                    const int p = start + z;
                    ex |= L::SameKey(bricks, colors, materials, p, p - stepX) << z;
                    ey |= L::SameKey(bricks, colors, materials, p, p - stepY) << z;
                    ez |= L::SameKey(bricks, colors, materials, p, p - 1) << z;
                }
                if (z > sz)
                    z = sz;
            }
            // What is left of the row one solid voxel at a time.
            for (std::uint64_t bits = own & ~Bits(0, z); bits != 0; bits &= bits - 1) {
                const int p = start + std::countr_zero(bits);
                const auto same = [&](int q) {
                    return bricks[p] == bricks[q] && colors[p] == colors[q] &&
                           (materials == nullptr || materials[p] == materials[q]);
                };
                const std::uint64_t bit = bits & (~bits + 1);
                ex |= same(p - stepX) ? bit : 0;
                ey |= same(p - stepY) ? bit : 0;
                ez |= same(p - 1) ? bit : 0;
            }
            const std::size_t column = static_cast<std::size_t>(x) * sy + y;
            k.sameX[column] = ex & own;
            k.sameY[column] = ey & own;
            k.sameZ[column] = ez & own;
        }
}

#if defined(HOLDVANE_WIDE_LANES)
[[gnu::target("avx2")]] std::uint64_t ReadColumnsWide(const ColumnReading& reading) {
    return ReadColumnsWith<Lanes32>(reading);
}
[[gnu::target("avx2")]] void CompareKeysWide(const KeyComparing& comparing) {
    CompareKeysWith<Lanes32>(comparing);
}
#endif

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
    const bool packed = builder.Settings().packedVertices;
    if (packed && !occlusion) {
        EmitPackedFlat(builder);
        return;
    }
    if (packed)
        builder.ReservePackedQuads(quads.size(), occlusion);
    else
        builder.ReserveQuads(quads.size());
    // Every sweep opens a new depth count for the convex test, those without quads too.
    int sweep = 0;
    for (const Quad& quad : quads) {
        for (; sweep <= quad.sweep; ++sweep)
            builder.NewDimensionCalculation();
        if (packed)
            EmitPacked(builder, quad, occlusion);
        else
            Emit(builder, quad, occlusion);
    }
    if (low[0] < high[0])
        for (; sweep < 6; ++sweep)
            builder.NewDimensionCalculation();
}

void GreedyMesher::EmitPackedFlat(MeshBuilder& builder) const {
    builder.ReservePackedQuads(quads.size(), false);
    if (low[0] >= high[0])
        return;
    // The quads come sweep by sweep; each sweep's side, winding and axes hold for all of its quads.
    std::size_t start = 0;
    for (int sweep = 0; sweep < 6; ++sweep) {
        builder.NewDimensionCalculation();
        const std::size_t end = sweepEnds[sweep];
        const Quad* const first = quads.data() + start;
        const auto quadAt = [first](std::size_t i, auto axis) {
            const Quad& quad = first[i];
            MeshBuilder::FlatQuad flat;
            if constexpr (decltype(axis)::value == 0)
                flat.x = quad.plane, flat.y = quad.u, flat.z = quad.v;
            else if constexpr (decltype(axis)::value == 1)
                flat.x = quad.v, flat.y = quad.plane, flat.z = quad.u;
            else
                flat.x = quad.u, flat.y = quad.v, flat.z = quad.plane;
            flat.face = quad.face;
            flat.width = quad.width;
            flat.height = quad.height;
            return flat;
        };
        const std::size_t count = end - start;
        const bool backFace = sweep < 3;
        const int side = sweepSides[sweep];
        switch (sweep % 3) {
        case 0:
            builder.EmitPackedFlatQuads(count, backFace, side,
                                        [&](std::size_t i) { return quadAt(i, std::integral_constant<int, 0>{}); });
            break;
        case 1:
            builder.EmitPackedFlatQuads(count, backFace, side,
                                        [&](std::size_t i) { return quadAt(i, std::integral_constant<int, 1>{}); });
            break;
        default:
            builder.EmitPackedFlatQuads(count, backFace, side,
                                        [&](std::size_t i) { return quadAt(i, std::integral_constant<int, 2>{}); });
            break;
        }
        if (side == 0 && builder.Settings().decorated) {
            const float size = builder.Settings().voxelSize;
            for (std::size_t i = start; i < end; ++i) {
                const Quad& quad = quads[i];
                const engine::Vector3 position(quad.v, quad.plane, quad.u);
                const engine::Vector3 du(0, 0, quad.width), dv(quad.height, 0, 0);
                builder.decorationSurfaces.push_back(
                    {quad.face.brick, quad.face.color, position * size, dv * size, du * size});
            }
        }
        start = end;
    }
}

const VertexBuffer<GreedyMesher::Quad>& GreedyMesher::FindQuads(const MeshBuilder& builder, AmbientOcclusion* ao) {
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
    else
        BuildSameKeyRows(builder);

    const Sweep sweeps[6] = {
        {0, 4, true, settings.showWest},  {1, 1, true, settings.showBottom}, {2, 2, true, settings.showSouth},
        {0, 5, false, settings.showEast}, {1, 0, false, settings.showTop},   {2, 3, false, settings.showNorth},
    };
    for (int i = 0; i < 6; ++i) {
        RunSweep(builder, sweeps[i], i, ao);
        sweepEnds[i] = quads.size();
    }
    if (ao == nullptr) {
        // The seeds' keys, read after the sweeps in a loop of its own, where the reads from far apart in the chunk
        // wait for memory together rather than one by one between the sweeps' branches.
        const std::uint8_t* const bricks = voxels.bricks.data();
        const std::uint8_t* const colors = voxels.colors.data();
        const std::uint8_t* const materials = voxels.materials.empty() ? nullptr : voxels.materials.data();
        for (Quad& quad : quads) {
            const int padded = voxels.Padded(quad.face.x, quad.face.y, quad.face.z);
            quad.face.brick = bricks[padded];
            quad.face.color = colors[padded];
            quad.face.material = materials != nullptr ? materials[padded] : 0;
        }
    }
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
    const int px = sx + 2, py = sy + 2;
    const std::uint8_t* bricks = voxels.bricks.data();
    const std::uint8_t* transparent = voxels.transparent.data();

    // First the rows along z, per (x, y) with the shell.
    const auto columns = static_cast<std::size_t>(px) * py;
    zSolid.assign(columns, 0);
    zClear.assign(columns, 0);
    const ColumnReading reading{bricks,        transparent,     voxels.bricks.size(), sx, sy, sz, zSolid.data(),
                                zClear.data(), solid[2].data(), clear[2].data()};
#if defined(HOLDVANE_WIDE_LANES)
    const std::uint64_t anyClear = UsesWideLanes(sz) ? ReadColumnsWide(reading) : ReadColumnsWith<Lanes>(reading);
#else
    const std::uint64_t anyClear = ReadColumnsWith<Lanes>(reading);
#endif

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
            for (int y = 0; y < sy; ++y)
                square[y] = from[static_cast<std::size_t>(x + 1) * py + (y + 1)];
            TurnSquare(square, sy, sz, n);
            for (int z = 0; z < sz; ++z)
                to[static_cast<std::size_t>(x + 1) * sz + z] = square[z];
        }
    };
    // Along x: per (z, y), y inside; each y's square, rows x and columns z, turned over. The shell's z ends were
    // read with the columns.
    const auto alongX = [&](const std::vector<std::uint64_t>& from, std::vector<std::uint64_t>& to) {
        const int n = static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::max(sx, sz))));
        for (int y = 0; y < sy; ++y) {
            for (int x = 0; x < sx; ++x)
                square[x] = from[static_cast<std::size_t>(x + 1) * py + (y + 1)];
            TurnSquare(square, sx, sz, n);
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

void GreedyMesher::BuildSameKeyRows(const MeshBuilder& builder) {
    // A voxel's key is its brick, colour and material. Each solid voxel inside the chunk is compared with the voxel
    // before it along x, y and z, sixteen at a time along z; the rows along y and x are those bits turned over, as
    // the solid rows are. Only solid voxels that show a face count, so air and buried voxels are passed by.
    const ChunkVoxels& voxels = builder.Voxels();
    const int sx = voxels.sizeX, sy = voxels.sizeY, sz = voxels.sizeZ;
    const std::uint8_t* const bricks = voxels.bricks.data();
    const std::uint8_t* const colors = voxels.colors.data();
    const std::uint8_t* const materials = voxels.materials.empty() ? nullptr : voxels.materials.data();
    const std::size_t total = voxels.bricks.size();
    const auto columns = static_cast<std::size_t>(sx) * sy;
    sameX.assign(columns, 0);
    sameY.assign(columns, 0);
    sameZ.assign(columns, 0);

    KeyComparing comparing{bricks,        colors,       materials,    total,        sy, sz, zSolid.data(),
                           zClear.data(), sameX.data(), sameY.data(), sameZ.data(), {}, {}};
    std::copy(low, low + 3, comparing.low);
    std::copy(high, high + 3, comparing.high);
#if defined(HOLDVANE_WIDE_LANES)
    if (UsesWideLanes(sz))
        CompareKeysWide(comparing);
    else
        CompareKeysWith<Lanes>(comparing);
#else
    CompareKeysWith<Lanes>(comparing);
#endif

    // Per axis, in the rows' layout of its sweep: layer, then row across, bits along the row.
    for (int a = 0; a < 3; ++a) {
        const int size[3] = {sx, sy, sz};
        const auto rows = static_cast<std::size_t>(size[axes[a][0]]) * size[axes[a][2]];
        sameAlong[a].resize(rows);
        sameAcross[a].resize(rows);
    }
    // Layers along y, rows along z per x: the z rows themselves.
    // Only the occupied box is swept, so only its rows are made.
    for (int y = low[1]; y < high[1]; ++y)
        for (int x = low[0]; x < high[0]; ++x) {
            const std::size_t column = static_cast<std::size_t>(x) * sy + y;
            sameAlong[1][static_cast<std::size_t>(y) * sx + x] = sameZ[column];
            sameAcross[1][static_cast<std::size_t>(y) * sx + x] = sameX[column];
        }
    std::uint64_t square[64];
    // Layers along x, rows along y per z: each x's square of rows y and columns z turned over.
    const auto alongY = [&](const std::vector<std::uint64_t>& from, std::vector<std::uint64_t>& to) {
        const int n = static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::max(sy, sz))));
        for (int x = low[0]; x < high[0]; ++x) {
            for (int y = 0; y < sy; ++y)
                square[y] = from[static_cast<std::size_t>(x) * sy + y];
            TurnSquare(square, sy, sz, n);
            for (int z = 0; z < sz; ++z)
                to[static_cast<std::size_t>(x) * sz + z] = square[z];
        }
    };
    // Layers along z, rows along x per y: each y's square of rows x and columns z turned over.
    const auto alongX = [&](const std::vector<std::uint64_t>& from, std::vector<std::uint64_t>& to) {
        const int n = static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::max(sx, sz))));
        for (int y = low[1]; y < high[1]; ++y) {
            for (int x = 0; x < sx; ++x)
                square[x] = from[static_cast<std::size_t>(x) * sy + y];
            TurnSquare(square, sx, sz, n);
            for (int z = 0; z < sz; ++z)
                to[static_cast<std::size_t>(z) * sy + y] = square[z];
        }
    };
    alongY(sameY, sameAlong[0]);
    alongY(sameZ, sameAcross[0]);
    alongX(sameX, sameAlong[2]);
    alongX(sameY, sameAcross[2]);
}

namespace {

/// A quad as the words it is stored in, so that a sweep writes each rectangle with three stores: the row's quad with
/// the rectangle's corner along the row, its width and its height put in.
struct QuadWords {
    using Quad = GreedyMesher::Quad;
    static_assert(sizeof(Quad) == 18 && std::is_trivially_copyable_v<Quad>);
    static constexpr std::size_t faceAt = offsetof(Quad, face);
    static_assert(offsetof(Quad, u) >= 8 && offsetof(Quad, v) >= 8 && offsetof(Quad, height) < 16 &&
                  faceAt + sizeof(QuadFace) <= 8);
    static constexpr int uShift = 8 * (offsetof(Quad, u) - 8), vShift = 8 * (offsetof(Quad, v) - 8),
                         widthShift = 8 * (offsetof(Quad, width) - 8), heightShift = 8 * (offsetof(Quad, height) - 8);
    template <int A>
    static constexpr int coordinateShift = 8 * (faceAt + (A == 0   ? offsetof(QuadFace, x)
                                                          : A == 1 ? offsetof(QuadFace, y)
                                                                   : offsetof(QuadFace, z)));

    std::uint64_t first, second;
    std::uint16_t last;

    static QuadWords Of(const Quad& quad) {
        QuadWords words;
        const auto* bytes = reinterpret_cast<const unsigned char*>(&quad);
        std::memcpy(&words.first, bytes, 8);
        std::memcpy(&words.second, bytes + 8, 8);
        std::memcpy(&words.last, bytes + 16, 2);
        return words;
    }
    /// This quad, whose row is clear, on row `across` (on axis `A`).
    template <int A>
    QuadWords Row(int across) const {
        const auto at = static_cast<std::uint64_t>(across);
        return {first | at << coordinateShift<A>, second | at << vShift, last};
    }
    /// Writes this quad, whose corner along the row (on axis `A`), width and height are clear, with those given.
    template <int A>
    void Write(Quad* to, int along, int width, int height) const {
        const auto at = static_cast<std::uint64_t>(along);
        const std::uint64_t a = first | at << coordinateShift<A>;
        const std::uint64_t b = second | at << uShift | static_cast<std::uint64_t>(width) << widthShift |
                                static_cast<std::uint64_t>(height) << heightShift;
        auto* bytes = reinterpret_cast<unsigned char*>(to);
        std::memcpy(bytes, &a, 8);
        std::memcpy(bytes + 8, &b, 8);
        std::memcpy(bytes + 16, &last, 2);
    }
};

} // namespace

// Kept out of the sweep with shading, whose loops the compiler otherwise lays out worse.
template <int A>
[[gnu::noinline]] void GreedyMesher::RunFlatSweep(const MeshBuilder& builder, int dStart, bool backFace, int index) {
    // Without shading only the keys decide, and the rows of equal keys give them for every face at once: rectangles
    // grow along the row while faces equal the one before, and across rows while every face of the run equals the
    // one below, which lies in the rectangle. Only the seed's key is read.
    constexpr int d = axes[A][0], u = axes[A][1], v = axes[A][2];
    const ChunkVoxels& voxels = builder.Voxels();
    const int sizes[3] = {voxels.sizeX, voxels.sizeY, voxels.sizeZ};
    const int across = sizes[v];
    const int dEnd = high[d];
    const int vStart = low[v], rows = high[v] - vStart;
    // The layer's faces, then for each row the faces that may join a rectangle from the row below (face, and key
    // equal to the one below), with an empty row after the last so that growing needs no bound.
    slice.resize(2 * static_cast<std::size_t>(rows) + 1);
    // Through pointers of their own, as the quads' byte stores could otherwise alias the vector.
    std::uint64_t* const faces = slice.data();
    std::uint64_t* const joins = faces + rows;
    joins[rows] = 0;
    const std::uint64_t* const solidRows = solid[A].data();
    const std::uint64_t* const clearRows = clear[A].data();

    for (int layer = dStart; layer < dEnd; ++layer) {
        const int neighbour = backFace ? layer - 1 : layer + 1;
        const std::uint64_t* own = solidRows + static_cast<std::size_t>(layer + 1) * across + vStart;
        const std::uint64_t* ownClear = clearRows + static_cast<std::size_t>(layer + 1) * across + vStart;
        const std::uint64_t* next = solidRows + static_cast<std::size_t>(neighbour + 1) * across + vStart;
        const std::uint64_t* nextClear = clearRows + static_cast<std::size_t>(neighbour + 1) * across + vStart;
        const std::uint64_t* const alongSame = sameAlong[A].data() + static_cast<std::size_t>(layer) * across + vStart;
        const std::uint64_t* const acrossSame =
            sameAcross[A].data() + static_cast<std::size_t>(layer) * across + vStart;
        std::uint64_t any = 0;
        for (int j = 0; j < rows; ++j) {
            // A face shows towards air, and from an opaque voxel towards a see-through one.
            const std::uint64_t shown = own[j] & (~next[j] | (nextClear[j] & ~ownClear[j]));
            faces[j] = shown;
            joins[j] = shown & acrossSame[j];
            any |= shown;
        }
        if (any == 0)
            continue;

        // Room for as many quads as the layer has faces at most, written through a pointer of its own.
        const std::size_t count = quads.size();
        quads.resize(count + static_cast<std::size_t>(rows) * maxEdge);
        Quad* const first = quads.data() + count;
        Quad* out = first;
        // What the layer's quads share; each row and each rectangle fill in the rest. Keys are read once the sweeps
        // are done.
        Quad layerQuad;
        Coordinate<d>(layerQuad.face) = static_cast<std::uint8_t>(layer);
        layerQuad.sweep = static_cast<std::uint8_t>(index);
        layerQuad.plane = static_cast<std::uint8_t>(backFace ? layer : layer + 1);
        const QuadWords layerWords = QuadWords::Of(layerQuad);
        for (int j = 0; j < rows; ++j) {
            std::uint64_t left = faces[j];
            if (left == 0)
                continue;
            // The faces left whose key is the one before them; within a run that one is a face left too.
            const std::uint64_t continues = left & alongSame[j];
            const QuadWords row = layerWords.Row<v>(vStart + j);
            do {
                const int i = std::countr_zero(left);
                const int w = 1 + std::countr_one(continues >> i >> 1);
                // The word counted for w has its top i + 1 bits clear, so w <= 64 - i and the shift is at least 0.
                // NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult)
                const std::uint64_t run = (~std::uint64_t{0} >> (64 - w)) << i;
                left &= ~run;
                // Rows above need no bound: a face of the run there cannot have been taken by an earlier rectangle,
                // which would have taken the face below it too.
                int h = 1;
                for (; (joins[j + h] & run) == run; ++h)
                    faces[j + h] &= ~run;
                row.Write<u>(out++, i, w, h);
            } while (left != 0);
        }
        quads.resize(count + static_cast<std::size_t>(out - first));
    }
}

// Aligned to a cache line: where its loops start within a line makes the sweep with shading up to 15 % faster or
// slower, and moves with every change elsewhere in the file.
[[gnu::aligned(64)]] void GreedyMesher::RunSweep(const MeshBuilder& builder, const Sweep& sweep, int index,
                                                 AmbientOcclusion* ao) {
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
                Quad& quad = quads.emplace_back(Quad{});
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

void GreedyMesher::EmitPacked(MeshBuilder& builder, const Quad& quad, bool occlusion) const {
    const int side = sweepSides[quad.sweep];
    const int plane = quad.plane, along = quad.u, across = quad.v;
    int x, y, z;
    switch (quad.sweep % 3) {
    case 0: x = plane, y = along, z = across; break;
    case 1: x = across, y = plane, z = along; break;
    default: x = along, y = across, z = plane; break;
    }
    builder.EmitPackedQuad(x, y, z, quad.face, quad.width, quad.height, quad.sweep < 3, side,
                           occlusion ? &quad.shading : nullptr);
    if (side == 0 && builder.Settings().decorated) {
        const float size = builder.Settings().voxelSize;
        const engine::Vector3 position(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        const engine::Vector3 du(0, 0, quad.width), dv(quad.height, 0, 0);
        builder.decorationSurfaces.push_back({quad.face.brick, quad.face.color, position * size, dv * size, du * size});
    }
}

} // namespace holdvane

#undef HOLDVANE_WIDE_LANES
