#pragma once

#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/physics/collision_mesh.h"
#include "engine/render/voxel_vertex.h"
#include "voxel/meshing/ambient_occlusion.h"
#include "voxel/meshing/chunk_voxels.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

namespace engine {
class Mesh;
}

namespace holdvane {

using engine::PackedChunkFrame;
using engine::PackedVoxelVertex;
using engine::Unpack;
using engine::UnpackedVoxelVertex;
using engine::UnpackPosition;
using engine::VoxelTexture;
using engine::WriteQuadUvs;

/// One top face handed to the voxel manager's surface decorations: corner and edges in world units.
struct DecorationSurface {
    std::uint8_t brick = 0;
    std::uint8_t color = 0;
    engine::Vector3 corner, edgeX, edgeY;
};

/// Allocates like `std::allocator` but leaves elements made without a value as they come, so that growing a buffer
/// whose room is written in full right after costs no clearing. Only for plain values of numbers, as the vectors
/// and colours are (their constructors only set their members), which need nothing undone when they go.
template <typename T>
struct UnclearedAllocator : std::allocator<T> {
    static_assert(std::is_standard_layout_v<T> && std::is_trivially_destructible_v<T>);
    using value_type = T;
    template <typename U>
    struct rebind { // NOLINT(readability-identifier-naming): the name that containers ask an allocator for
        using other = UnclearedAllocator<U>;
    };
    UnclearedAllocator() = default;
    template <typename U>
    UnclearedAllocator(const UnclearedAllocator<U>&) noexcept {}

    template <typename U>
    void construct(U*) noexcept {}
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

/// A vertex buffer of the builder: `resize` without a value leaves the new elements to be written.
template <typename T>
using VertexBuffer = std::vector<T, UnclearedAllocator<T>>;

/// The face that a mesher emits: the voxel it belongs to and what must match for faces to merge.
struct QuadFace {
    std::uint8_t brick = 0, color = 0, material = 0;
    std::uint8_t x = 0, y = 0, z = 0;
};

/// The buffers of one chunk build, which every mesher writes into on a worker, and from which the main thread makes
/// the chunk's mesh. Builders are pooled and keep their buffers' capacity, so a build allocates nothing once the
/// buffers have grown to fit. Used by one thread at a time.
class MeshBuilder {
public:
    MeshBuilder();
    ~MeshBuilder();
    MeshBuilder(const MeshBuilder&) = delete;
    MeshBuilder& operator=(const MeshBuilder&) = delete;

    /// The largest mesh made: its indices must fit 16 bits.
    static constexpr int maxVertices = 64999;

    /// Binds the builder to a build and empties what an earlier build left.
    void Begin(const ChunkVoxels& voxels, const ChunkMeshSettings& settings);

    // What the meshers write. Positions are chunk-local world units.
    VertexBuffer<engine::Vector3> vertices;
    VertexBuffer<engine::Vector3> normals;
    /// One per vertex, or none at all.
    VertexBuffer<engine::Vector2> uvs;
    /// As the drawn mesh keeps them, a byte a channel.
    VertexBuffer<engine::Color32> colors;
    /// One triangle list per material of the chunk's voxel manager, or a single list without one.
    std::vector<VertexBuffer<int>> trianglesLists;
    /// Top faces for the decorations, when the chunk is decorated.
    std::vector<DecorationSurface> decorationSurfaces;

    /// The list that `AddTris` fills.
    VertexBuffer<int>& Triangles() { return trianglesLists[currentList]; }
    /// Switches triangles to the list of a material. Throws `std::out_of_range` for a material without a list.
    void UseMaterial(int material);
    int GetVertIndex() const { return static_cast<int>(vertices.size()); }
    void AddVert(const engine::Vector3& v) { vertices.push_back(v); }
    void AddNormal(const engine::Vector3& n) { normals.push_back(n); }
    void AddUV(const engine::Vector2& uv) { uvs.push_back(uv); }
    void AddColor(const engine::Color& c) { colors.push_back(engine::Color32(c)); }
    void AddTris(int index) { trianglesLists[currentList].push_back(index); }
    void AddTriangleColor(const engine::Color& c);
    /// Four copies of the side's unit normal, for one quad.
    void AddNormals(int side);
    static engine::Vector3 SideNormal(int side);
    /// The palette colour of a colour byte. Throws `std::out_of_range` for a byte beyond the palette.
    const engine::Color& PaletteColor(std::uint8_t color) const;

    /// Emits one quad from its corner along its two edges, `du` along the sweep's inner axis and `dv` along its outer
    /// one (chunk voxel units): corners `corner`, `corner + du`, `corner + du + dv` and `corner + dv`, `width` faces
    /// along the first edge and `height` along the second. With a shading, corner colours follow its codes and the
    /// diagonal its rotation; without, the quad takes the face colour.
    void EmitQuad(const engine::Vector3& corner, const engine::Vector3& du, const engine::Vector3& dv,
                  const QuadFace& face, int width, int height, bool backFace, int side, const FaceShading* shading);
    /// Makes room at the end for `count` quads, which the next `count` calls of `EmitQuad` fill in turn; the room is
    /// not cleared, so until they have, its vertices are undefined. Without room `EmitQuad` appends.
    void ReserveQuads(std::size_t count);
    /// Gives back the room that no quad has filled yet, as when a mesher stops early.
    void DropUnfilledQuads();

    // The compact form of the same quads, for builds that ask for packed vertices.
    /// Four corners a quad, in the order `EmitQuad` writes them.
    VertexBuffer<PackedVoxelVertex> packedVertices;
    /// One list per material as `trianglesLists`, the same indices in 16 bits.
    std::vector<VertexBuffer<std::uint16_t>> packedTriangles;
    /// The textures that the packed vertices name, each met once in the build.
    std::vector<VoxelTexture> packedTextures;
    /// What the packed vertices of this build share.
    PackedChunkFrame Frame() const { return FrameWith(packedOcclusion); }
    /// Makes room for `count` packed quads, which the next `count` calls of `EmitPackedQuad` fill in turn; their
    /// texture coordinates continue across chunks when `withOcclusion`, as the float path's do.
    void ReservePackedQuads(std::size_t count, bool withOcclusion);
    /// `EmitQuad` in the compact form: corner and edges in whole voxels, the edges as the greedy sweeps give them.
    void EmitPackedQuad(int x, int y, int z, const QuadFace& face, int width, int height, bool backFace, int side,
                        const FaceShading* shading);
    /// Gives back the packed room that no quad has filled yet.
    void DropUnfilledPackedQuads();
    /// One flat quad of `EmitPackedFlatQuads`, as `EmitPackedQuad` takes it.
    struct FlatQuad {
        int x = 0, y = 0, z = 0;
        QuadFace face;
        int width = 0, height = 0;
    };
    /// `count` calls of `EmitPackedQuad` without shading for quads of one side, quad `i` being `quadAt(i)`: the same
    /// vertices, indices and errors, but what the quads share is looked up once and each list grows once by its
    /// quads' indices. Without room made by `ReservePackedQuads` the quads go one at a time.
    template <class QuadAt>
    void EmitPackedFlatQuads(std::size_t count, bool backFace, int side, QuadAt&& quadAt);

    // Hexagonal prisms (chunk voxel units; the hexagonal mesher is the caller).
    /// The top face (`topSide`) or bottom face of the cell in column (x, z), in the plane at height y: 6 vertices.
    void CreateHexFace(int x, int y, int z, int color, bool topSide);
    /// Side `side` of the `size` stacked cells of column (x, z) from height y; sides outside 0 ... 4 draw as side 5.
    void CreateHexQuad(int x, int y, int z, int color, int side, int size);
    /// One merged top or bottom face over `width` rows (along z) of `height` cells (along x), from the corners the
    /// mesher passes: bottomLeft (x0, y, z0), topLeft (x0, y, z0 + W), topRight (x0 + H, y, z0 + W), bottomRight.
    void CreateGreedyHexFace(const engine::Vector3& bottomLeft, const engine::Vector3& topLeft,
                             const engine::Vector3& topRight, const engine::Vector3& bottomRight,
                             const QuadFace& voxelFace, int width, int height, bool backFace, int side);
    /// The vertex count when the last emitter began.
    int index = 0;

    // Whether a convex collider is worth baking: faces seen at two depths along one sweep axis.
    void PrepareForConvex();
    void NewDimensionCalculation();
    void NewVertex(int depth);
    bool convex = false;
    bool convexPossible = false;
    bool convexBaked = false;
    std::vector<engine::Vector3> convexVertices;
    std::vector<int> convexTriangles;

    // Post-processing, after a mesher has run.
    /// Smooths normals across edges whose faces meet within `angle` degrees; vertices shared by index always are.
    void RecalculateNormals(float angle);
    /// Welds equal vertices (position within the squared `threshold`, same colour and texture coordinates, and the
    /// same normal unless `ignoreNormals`) into `weldVertices` and `weldTriangles`. False when there is nothing.
    bool AutoWeld(float threshold, float bucketStep, bool ignoreNormals);
    /// A hull of the welded vertices, when `convexPossible`.
    void BakeConvex();
    std::vector<engine::Vector3> weldVertices, weldNormals;
    std::vector<engine::Color32> weldColors;
    std::vector<engine::Vector2> weldUvs;
    std::vector<int> weldIndex; ///< per vertex, its welded vertex
    std::vector<std::vector<int>> weldTriangles;

    /// Builds the collision shape of what was meshed, on the calling thread: the baked hull, else the triangles.
    /// Leaves none for an empty build or one too big to draw; a shape that cannot be built is logged.
    void BuildCollider();
    std::shared_ptr<const engine::CollisionMesh> collider;

    /// Writes the buffers into `mesh`: one submesh per non-empty material list, in material order. A build of more
    /// than `maxVertices` vertices is refused with an error and leaves the mesh empty. Main thread.
    void CreateMesh(engine::Mesh& mesh);
    /// The materials of the submeshes of the last `CreateMesh`, in submesh order.
    std::vector<int> usedMaterials;

    /// What `ChunkMesher` copies a chunk into; kept with the builder so that its arrays are reused.
    ChunkVoxels ownVoxels;
    ChunkMeshSettings ownSettings;
    std::shared_ptr<const std::vector<engine::Color>> ownPalette;

    const ChunkMeshSettings& Settings() const { return *settings; }
    const ChunkVoxels& Voxels() const { return *voxels; }
    float SizeMultiplier() const { return sizeMultiplier; }

private:
    void CreatePackedMesh(engine::Mesh& mesh);
    void EmitUvs(engine::Vector2* quad, const engine::Vector3& corner, int padded, int width, int height, int side,
                 bool withOcclusion);

    const ChunkVoxels* voxels = nullptr;
    const ChunkMeshSettings* settings = nullptr;
    /// Quads' corner colours in bytes by palette colour and occlusion code (below `cornerCodes`; code 1 is the face's
    /// own colour, which flat quads take), each worked out when a build first meets it: entries of an earlier build,
    /// whose palette and shading may differ, are stale.
    static constexpr int cornerCodes = 16;
    engine::Color32 CornerBytes(std::uint8_t color, const engine::Color& face, std::uint8_t code);
    PackedChunkFrame FrameWith(bool withOcclusion) const;
    bool packedOcclusion = false;
    /// `CornerBytes` without a call when the build has already met the pair.
    engine::Color32 KnownCornerBytes(std::uint8_t color, const engine::Color& face, std::uint8_t code) {
        const int slot = color * cornerCodes + code;
        return code < cornerCodes && cornerBuild[slot] == build ? cornerBytes[slot] : CornerBytes(color, face, code);
    }
    /// The entry of the voxel's texture in `packedTextures`, added when new.
    std::uint8_t PackedTexture(int padded);
    std::vector<engine::Color32> cornerBytes;
    std::vector<std::uint32_t> cornerBuild;
    /// For `EmitPackedFlatQuads`, per triangle list: its quads among those of the call, and where its next go.
    std::vector<std::size_t> listShare, listNext;
    std::uint32_t build = 0;
    int currentList = 0;
    /// The room left for quads: its first unwritten vertex and its end.
    std::size_t reservedQuad = 0, reservedEnd = 0;
    std::size_t reservedPacked = 0, reservedPackedEnd = 0;
    float sizeMultiplier = 1;
    int maxSize = 1;
    int depthCache = -1;
    std::vector<std::vector<int>> buckets;
};

inline void MeshBuilder::EmitPackedQuad(int x, int y, int z, const QuadFace& face, int width, int height, bool backFace,
                                        int side, const FaceShading* shading) {
    // Written here, where the mesher's loop over its quads takes it in, and each look-up's common case without a
    // call: a few calls a quad cost as much as all of its stores.
    const engine::Color& faceColor =
        face.color < settings->palette.size() ? settings->palette[face.color] : PaletteColor(face.color);
    if (settings->materialCount > 0)
        UseMaterial(face.material);
    const std::uint8_t texture =
        voxels->uvSettings.empty() ? std::uint8_t{0} : PackedTexture(voxels->Padded(face.x, face.y, face.z));

    if (reservedPacked + 4 > reservedPackedEnd || packedVertices.size() != reservedPackedEnd) {
        reservedPacked = packedVertices.size();
        reservedPackedEnd = reservedPacked + 4;
        packedVertices.resize(reservedPackedEnd);
    }
    const std::size_t index = reservedPacked;
    reservedPacked += 4;

    // Each vertex as three words: place, side and corner; extent and texture; colour. The first edge runs along y
    // for the sides across x, along z for those across y and along x for those across z; the second along z, x and
    // y: as words, one adds the extent to that axis's byte.
    const int first = side >= 4 ? 1 : side <= 1 ? 2 : 0, second = side >= 4 ? 2 : side <= 1 ? 0 : 1;
    const auto place = static_cast<std::uint32_t>(x | y << 8 | z << 16 | side << 24);
    const auto alongFirst = static_cast<std::uint32_t>(width) << (8 * first);
    const auto alongSecond = static_cast<std::uint32_t>(height) << (8 * second);
    const auto extent = static_cast<std::uint32_t>(width | height << 8 | texture << 16);
    const auto word = [](engine::Color32 color) {
        std::uint32_t bytes = 0;
        std::memcpy(&bytes, &color, sizeof bytes);
        return bytes;
    };
    std::uint32_t colors[4];
    if (shading == nullptr) {
        colors[0] = colors[1] = colors[2] = colors[3] = word(KnownCornerBytes(face.color, faceColor, 1));
    } else {
        colors[0] = word(KnownCornerBytes(face.color, faceColor, shading->a));
        colors[1] = word(KnownCornerBytes(face.color, faceColor, shading->b));
        colors[2] = word(KnownCornerBytes(face.color, faceColor, shading->c));
        colors[3] = word(KnownCornerBytes(face.color, faceColor, shading->d));
    }
    // Stored word by word straight into the room: built on the stack and copied at once, the copy's wide reads
    // waited on the narrow stores before them.
    static_assert(std::endian::native == std::endian::little, "the words are laid out low byte first");
    static_assert(std::is_trivially_copyable_v<PackedVoxelVertex> && sizeof(PackedVoxelVertex) == 12);
    auto* out = reinterpret_cast<unsigned char*>(packedVertices.data() + index);
    const auto put = [&out](std::uint32_t value) {
        std::memcpy(out, &value, sizeof value);
        out += sizeof value;
    };
    put(place);
    put(extent);
    put(colors[0]);
    put(place + alongFirst + (1u << 27));
    put(extent);
    put(colors[1]);
    put(place + alongFirst + alongSecond + (2u << 27));
    put(extent);
    put(colors[2]);
    put(place + alongSecond + (3u << 27));
    put(extent);
    put(colors[3]);

    if (convex && !convexPossible) {
        const int depth = side >= 4 ? x : side >= 2 ? z : y;
        NewVertex(depth);
    }

    static constexpr std::uint16_t front[6] = {0, 1, 2, 2, 3, 0}, back[6] = {1, 0, 2, 3, 2, 0};
    static constexpr std::uint16_t frontAlt[6] = {0, 1, 3, 2, 3, 1}, backAlt[6] = {1, 0, 3, 2, 1, 3};
    const bool alternate = shading != nullptr && shading->rotation == 0;
    const std::uint16_t* order = alternate ? (backFace ? backAlt : frontAlt) : (backFace ? back : front);
    // A build past 16-bit indices wraps here; it has more vertices than a mesh may hold and is refused whole.
    const auto first16 = static_cast<std::uint16_t>(index);
    auto& list = packedTriangles[currentList];
    const std::size_t at = list.size();
    list.resize(at + 6);
    std::uint16_t* triangles = list.data() + at;
    for (int i = 0; i < 6; ++i)
        triangles[i] = static_cast<std::uint16_t>(first16 + order[i]);
}

template <class QuadAt>
void MeshBuilder::EmitPackedFlatQuads(std::size_t count, bool backFace, int side, QuadAt&& quadAt) {
    const auto oneByOne = [&](std::size_t from) {
        for (std::size_t i = from; i < count; ++i) {
            const FlatQuad quad = quadAt(i);
            EmitPackedQuad(quad.x, quad.y, quad.z, quad.face, quad.width, quad.height, backFace, side, nullptr);
        }
    };
    if (reservedPacked + 4 * count > reservedPackedEnd || packedVertices.size() != reservedPackedEnd)
        return oneByOne(0);
    const bool byMaterial = settings->materialCount > 0;
    const std::size_t lists = packedTriangles.size();

    // Each list the quads name grows once by its share; the quads from the first whose material has no list on go one
    // by one, so that it fails as it always has.
    std::size_t whole = count;
    listShare.assign(lists, 0);
    if (byMaterial) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t material = quadAt(i).face.material;
            if (material >= lists) {
                whole = i;
                break;
            }
            ++listShare[material];
        }
    } else {
        listShare[currentList] = count;
    }
    listNext.resize(lists);
    for (std::size_t l = 0; l < lists; ++l) {
        listNext[l] = packedTriangles[l].size();
        if (listShare[l] > 0)
            packedTriangles[l].resize(listNext[l] + 6 * listShare[l]);
    }
    // The whole quads in a block of their own: when it ends, the builder holds what they wrote, before any quad that
    // follows goes one by one.
    {
        // The loop keeps what it reads and advances in locals: its stores are of bytes, which the compiler must assume
        // reach any member, so members would be read again after every store.
        std::size_t nextVertex = reservedPacked;
        const int onlyList = currentList;
        std::uint16_t* const onlyIndices = packedTriangles[onlyList].data();
        std::size_t onlyNext = listNext[onlyList];
        // What a failing quad leaves unwritten is given back as it fails.
        struct Trim {
            MeshBuilder& builder;
            const std::size_t& nextVertex;
            const std::size_t* onlyNext; ///< Without materials, where the one list's next indices go.
            int onlyList;
            ~Trim() {
                builder.reservedPacked = nextVertex;
                if (onlyNext != nullptr)
                    builder.listNext[onlyList] = *onlyNext;
                for (std::size_t l = 0; l < builder.packedTriangles.size(); ++l)
                    if (builder.listShare[l] > 0)
                        builder.packedTriangles[l].resize(builder.listNext[l]);
            }
        } trim{*this, nextVertex, byMaterial ? nullptr : &onlyNext, onlyList};

        // The side fixes which axes the edges run along, the winding and the side's bits of every corner.
        const int first = side >= 4 ? 1 : side <= 1 ? 2 : 0, second = side >= 4 ? 2 : side <= 1 ? 0 : 1;
        const auto sideBits = static_cast<std::uint32_t>(side) << 24;
        // A quad's six indices as four and two 16-bit lanes (front {0, 1, 2, 2, 3, 0}, back {1, 0, 2, 3, 2, 0}), to
        // which its first vertex is added lane by lane.
        const std::uint64_t orderLow = backFace ? 0x0003'0002'0000'0001ull : 0x0002'0002'0001'0000ull;
        const std::uint32_t orderHigh = backFace ? 0x0000'0002u : 0x0000'0003u;
        const bool textured = !voxels->uvSettings.empty();
        const engine::Color* const palette = settings->palette.data();
        const std::size_t paletteSize = settings->palette.size();
        const engine::Color32* const knownBytes = cornerBytes.data();
        const std::uint32_t* const knownBuild = cornerBuild.data();
        const std::uint32_t thisBuild = build;
        auto* const vertexBytes = reinterpret_cast<unsigned char*>(packedVertices.data());
        bool trackDepth = convex && !convexPossible;

        static_assert(std::endian::native == std::endian::little, "the words are laid out low byte first");
        static_assert(std::is_trivially_copyable_v<PackedVoxelVertex> && sizeof(PackedVoxelVertex) == 12);
        for (std::size_t i = 0; i < whole; ++i) {
            const FlatQuad quad = quadAt(i);
            const QuadFace& face = quad.face;
            const engine::Color& faceColor = face.color < paletteSize ? palette[face.color] : PaletteColor(face.color);
            const std::uint8_t texture =
                textured ? PackedTexture(voxels->Padded(face.x, face.y, face.z)) : std::uint8_t{0};
            const int slot = face.color * cornerCodes + 1;
            const engine::Color32 cornerColor =
                knownBuild[slot] == thisBuild ? knownBytes[slot] : CornerBytes(face.color, faceColor, 1);
            std::uint32_t color = 0;
            std::memcpy(&color, &cornerColor, sizeof color);

            const std::size_t index = nextVertex;
            const auto place = static_cast<std::uint32_t>(quad.x | quad.y << 8 | quad.z << 16) | sideBits;
            const auto alongFirst = static_cast<std::uint32_t>(quad.width) << (8 * first);
            const auto alongSecond = static_cast<std::uint32_t>(quad.height) << (8 * second);
            const auto extent = static_cast<std::uint32_t>(quad.width | quad.height << 8 | texture << 16);
            unsigned char* out = vertexBytes + index * sizeof(PackedVoxelVertex);
            const auto put = [&out](std::uint32_t value) {
                std::memcpy(out, &value, sizeof value);
                out += sizeof value;
            };
            put(place);
            put(extent);
            put(color);
            put(place + alongFirst + (1u << 27));
            put(extent);
            put(color);
            put(place + alongFirst + alongSecond + (2u << 27));
            put(extent);
            put(color);
            put(place + alongSecond + (3u << 27));
            put(extent);
            put(color);

            if (trackDepth) {
                NewVertex(side >= 4 ? quad.x : side >= 2 ? quad.z : quad.y);
                trackDepth = !convexPossible;
            }

            // A build past 16-bit indices wraps here, in each lane on its own; it has more vertices than a mesh may
            // hold and is refused whole.
            const std::uint64_t first16 = static_cast<std::uint16_t>(index) * 0x0001'0001'0001'0001ull;
            const auto addLanes = [](std::uint64_t a, std::uint64_t b) {
                constexpr std::uint64_t high = 0x8000'8000'8000'8000ull;
                return ((a & ~high) + (b & ~high)) ^ ((a ^ b) & high);
            };
            const std::uint64_t low = addLanes(first16, orderLow);
            const auto highLanes = static_cast<std::uint32_t>(addLanes(first16, orderHigh));
            unsigned char* triangles;
            if (byMaterial) {
                currentList = face.material;
                std::size_t& next = listNext[face.material];
                triangles = reinterpret_cast<unsigned char*>(packedTriangles[face.material].data() + next);
                next += 6;
            } else {
                triangles = reinterpret_cast<unsigned char*>(onlyIndices + onlyNext);
                onlyNext += 6;
            }
            std::memcpy(triangles, &low, sizeof low);
            std::memcpy(triangles + sizeof low, &highLanes, sizeof highLanes);
            nextVertex = index + 4;
        }
    }
    if (whole < count)
        oneByOne(whole);
}

/// Builders waiting for a build, made on demand and reused. Any thread.
class MeshBuilderPool {
public:
    /// A waiting builder, or a new one.
    static std::shared_ptr<MeshBuilder> Take();
    /// A waiting builder, or a new one while fewer than `limit` live; else null.
    static std::shared_ptr<MeshBuilder> TryTake(int limit);
    /// A builder that already waits is not stored twice.
    static void Store(std::shared_ptr<MeshBuilder> builder);
    /// Makes builders until at least `count` wait.
    static void Fill(int count);
    /// Warms the pool up to `count` builders before the first builds need them: on the scheduler's worker lane with
    /// `async`, which builds may overtake (they make their own builders meanwhile), at once otherwise.
    static void InitPools(int count, bool async);
    /// The warm-up as a routine: it lets one step pass, then fills the pool and ends.
    static engine::Routine InitPoolsAsync(int count);
    static int Waiting();
    /// Builders alive, waiting or lent. A builder that a chunk drops while a worker uses it dies with the worker's
    /// hold and makes room for a new one.
    static int Created();
};

} // namespace holdvane
