/*
 * Collects the quads of one chunk build in float or packed buffers, then turns them into a drawn
 * mesh and a collision shape. Begin binds the builder to its input and must come before the
 * emitters; the post-processing and CreateMesh read whichever form was filled, taking the packed
 * one only when the float vertices are empty. Welding comes before the convex hull, and the hull
 * before BuildCollider, which falls back to the triangles. The pool at the end lends builders out
 * and takes them back with their grown buffers, under one mutex.
 */
#include "voxel/meshing/mesh_builder.h"

#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "foundation/timing/timing_update.h"
#include "voxel/meshing/mesh_utils.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

namespace holdvane {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace {

// In vertices: room for 2048 quads before the first reallocation.
constexpr int initialCapacity = 8192;

/// Builders alive, for the pool's limit.
std::atomic<int> alive{0};

Color Blend(const Color& from, const Color& to, float t) {
    // The clamp keeps a high strength times a high code from overshooting the target colour.
    t = std::clamp(t, 0.f, 1.f);
    return from + (to - from) * t;
}

/// The colour of one quad corner for its occlusion code.
Color CornerColor(const Color& face, std::uint8_t code, float strength, const Color& shade, const Color& outer) {
    if (code == 1)
        return face;
    // With strength 0.2, code 3 goes 0.6 of the way to the shade colour. Code 0 gives the plain
    // face colour, as code 1 does.
    if (code < 10)
        return Blend(face, shade, strength * code);
    // Codes from 10 up count from 10 at half strength: with strength 0.2, code 12 goes 0.2 of the
    // way to the outer colour, and code 10 leaves the face as it is.
    return Blend(face, outer, strength * 0.5f * static_cast<float>(code - 10));
}

} // namespace

MeshBuilder::MeshBuilder() {
    ++alive;
    vertices.reserve(initialCapacity);
    normals.reserve(initialCapacity);
    uvs.reserve(initialCapacity);
    colors.reserve(initialCapacity);
    // One list from the start, so that currentList 0 is a valid index even before Begin.
    trianglesLists.resize(1);
    buckets.resize(1000);
    cornerBytes.resize(std::size_t{256} * cornerCodes);
    // Stamp 0 means never filled; Begin makes sure that no build carries the number 0.
    cornerBuild.assign(std::size_t{256} * cornerCodes, 0);
}

MeshBuilder::~MeshBuilder() {
    --alive;
}

void MeshBuilder::Begin(const ChunkVoxels& chunk, const ChunkMeshSettings& buildSettings) {
    // Only the addresses are kept, so the voxels and settings must outlive every use of the
    // builder for this build.
    voxels = &chunk;
    settings = &buildSettings;
    // A new build number makes all cached corner colours stale at once, without clearing them.
    // When the 32-bit counter wraps, the stamps are cleared, because an old one could otherwise
    // equal a new build's number.
    if (++build == 0) {
        std::fill(cornerBuild.begin(), cornerBuild.end(), 0);
        build = 1;
    }
    sizeMultiplier = buildSettings.voxelSize;
    convex = buildSettings.convexColliders;
    convexPossible = false;
    convexBaked = false;
    maxSize = std::max({chunk.sizeX, chunk.sizeY, chunk.sizeZ, 1});
    vertices.clear();
    reservedQuad = reservedEnd = 0;
    normals.clear();
    uvs.clear();
    colors.clear();
    // At least one list, so that a build without materials still has list 0 to write to.
    trianglesLists.resize(std::max(buildSettings.materialCount, 1));
    for (auto& list : trianglesLists)
        list.clear();
    packedVertices.clear();
    reservedPacked = reservedPackedEnd = 0;
    // Kept at the same count as trianglesLists, since AutoWeld walks both forms by that count.
    packedTriangles.resize(trianglesLists.size());
    for (auto& list : packedTriangles)
        list.clear();
    // Entry 0 is the default texture, which is the index that quads take when the chunk has no
    // texture settings.
    packedTextures.assign(1, VoxelTexture{});
    packedOcclusion = false;
    currentList = 0;
    decorationSurfaces.clear();
    weldVertices.clear();
    weldNormals.clear();
    weldColors.clear();
    weldUvs.clear();
    weldIndex.clear();
    weldTriangles.clear();
    collider.reset();
}

void MeshBuilder::UseMaterial(int material) {
    // Checked before currentList changes, so after a throw the earlier material is still selected.
    if (material < 0 || material >= static_cast<int>(trianglesLists.size()))
        throw std::out_of_range(
            fmt::format("material {} has no triangle list ({} materials)", material, trianglesLists.size()));
    currentList = material;
}

void MeshBuilder::AddTriangleColor(const Color& c) {
    const engine::Color32 bytes(c);
    colors.push_back(bytes);
    colors.push_back(bytes);
    colors.push_back(bytes);
}

Vector3 MeshBuilder::SideNormal(int side) {
    return engine::VoxelSideNormal(side);
}

void MeshBuilder::AddNormals(int side) {
    const Vector3 normal = SideNormal(side);
    for (int i = 0; i < 4; ++i)
        normals.push_back(normal);
}

const Color& MeshBuilder::PaletteColor(std::uint8_t color) const {
    if (color >= settings->palette.size())
        throw std::out_of_range(
            fmt::format("colour {} has no entry in the volume's {} colours", color, settings->palette.size()));
    return settings->palette[color];
}

void MeshBuilder::PrepareForConvex() {
    if (convex) {
        // -1 stands for no depth seen yet.
        depthCache = -1;
        convexPossible = false;
    }
}

void MeshBuilder::NewDimensionCalculation() {
    // Depths are comparable only along one axis, so the next axis starts afresh. Once two depths
    // have been found the answer is settled and nothing more is tracked.
    if (convex && !convexPossible)
        depthCache = -1;
}

void MeshBuilder::NewVertex(int depth) {
    // Depths 3, 3 leave the flag unset, as all faces may lie in one plane; a following 5 sets it.
    if (depthCache == -1)
        depthCache = depth;
    else if (depth != depthCache)
        convexPossible = true;
}

namespace {

/// Grows `list` by `count` elements and gives where they start, so that a quad's values are written in place.
template <typename T, typename Allocator>
T* Append(std::vector<T, Allocator>& list, std::size_t count) {
    // The position is taken before the resize, and the pointer after it, because growing may move
    // the storage. The pointer holds until the list next grows.
    const std::size_t at = list.size();
    list.resize(at + count);
    return list.data() + at;
}

} // namespace

void MeshBuilder::ReserveQuads(std::size_t count) {
    // The room starts at the current end, so room left unfilled by an earlier call would stay in
    // the buffers as undefined vertices; drop it first.
    reservedQuad = vertices.size();
    reservedEnd = reservedQuad + 4 * count;
    vertices.resize(reservedEnd);
    normals.resize(reservedEnd);
    uvs.resize(reservedEnd);
    colors.resize(reservedEnd);
}

void MeshBuilder::DropUnfilledQuads() {
    // If the size no longer matches the end of the room, something was appended behind it, and
    // cutting the buffers back would lose that.
    if (reservedEnd == 0 || vertices.size() != reservedEnd)
        return;
    // With room for 100 quads and 30 written from an empty start, reservedQuad is 120 and the
    // buffers shrink from 400 vertices to 120. With all the room filled, nothing changes.
    vertices.resize(reservedQuad);
    normals.resize(reservedQuad);
    uvs.resize(reservedQuad);
    colors.resize(reservedQuad);
    reservedEnd = reservedQuad;
}

void MeshBuilder::EmitQuad(const Vector3& corner, const Vector3& du, const Vector3& dv, const QuadFace& face, int width,
                           int height, bool backFace, int side, const FaceShading* shading) {
    // What can fail is looked up first, so that a quad is written whole or not at all.
    const Color& faceColor = PaletteColor(face.color);
    if (settings->materialCount > 0)
        UseMaterial(face.material);

    // Into the room that `ReserveQuads` made while nothing else has been added since, else at the end.
    const std::size_t end = vertices.size();
    // The room is used only if a whole quad fits and all four buffers still end where it ends. A
    // single AddVert in between breaks that, and the quad then goes behind the last vertex, with
    // all buffers brought to the same length.
    if (reservedQuad + 4 > reservedEnd || end != reservedEnd || normals.size() != end || uvs.size() != end ||
        colors.size() != end) {
        reservedQuad = end;
        reservedEnd = end + 4;
        vertices.resize(reservedEnd);
        normals.resize(reservedEnd);
        uvs.resize(reservedEnd);
        colors.resize(reservedEnd);
    }
    // Indices are relative to the whole buffer, so this first vertex is added to each entry of the
    // order tables below.
    const auto index = static_cast<int>(reservedQuad);
    reservedQuad += 4;
    Vector3* corners = vertices.data() + index;
    corners[0] = corner * sizeMultiplier;
    corners[1] = (corner + du) * sizeMultiplier;
    corners[2] = (corner + du + dv) * sizeMultiplier;
    corners[3] = (corner + dv) * sizeMultiplier;
    const Vector3 normal = SideNormal(side);
    Vector3* quadNormals = normals.data() + index;
    for (int i = 0; i < 4; ++i)
        quadNormals[i] = normal;

    if (convex && !convexPossible) {
        // Sides 4 and 5 face along x, 2 and 3 along z, 0 and 1 along y. The depth is read from the
        // unscaled corner, in voxel units, so that it can be compared as an integer.
        const int axis = side >= 4 ? 0 : side >= 2 ? 2 : 1;
        NewVertex(static_cast<int>(corner[axis]));
    }

    // The texture comes from the voxel that owns the face, while the coordinates are laid from the
    // quad's corner.
    EmitUvs(uvs.data() + index, corner, voxels->Padded(face.x, face.y, face.z), width, height, side,
            shading != nullptr);

    // These split the quad along the diagonal from corner 0 to corner 2, the alternates along the
    // one from 1 to 3. Each back order lists the same triangles with the opposite winding.
    static constexpr int front[6] = {0, 1, 2, 2, 3, 0}, back[6] = {1, 0, 2, 3, 2, 0};
    static constexpr int frontAlt[6] = {0, 1, 3, 2, 3, 1}, backAlt[6] = {1, 0, 3, 2, 1, 3};
    const bool alternate = shading != nullptr && shading->rotation == 0;
    const int* order = alternate ? (backFace ? backAlt : frontAlt) : (backFace ? back : front);
    int* triangles = Append(trianglesLists[currentList], 6);
    for (int i = 0; i < 6; ++i)
        triangles[i] = index + order[i];

    engine::Color32* quadColors = colors.data() + index;
    if (shading == nullptr) {
        const engine::Color32 bytes = CornerBytes(face.color, faceColor, 1);
        // As two words of two colours each: copied one by one, the compiler built the four on the stack and read
        // them back at once, which waited on the stores.
        std::uint32_t word = 0;
        std::memcpy(&word, &bytes, sizeof word);
        // Multiplying by 2^32 + 1 repeats the word in both halves: 0x11223344 becomes
        // 0x1122334411223344. Two such pairs fill the four corners.
        const std::uint64_t pair = word * 0x100000001ull;
        std::memcpy(static_cast<void*>(quadColors), &pair, sizeof pair);
        std::memcpy(static_cast<void*>(quadColors + 2), &pair, sizeof pair);
        return;
    }
    const std::uint8_t codes[4] = {shading->a, shading->b, shading->c, shading->d};
    for (int i = 0; i < 4; ++i)
        quadColors[i] = CornerBytes(face.color, faceColor, codes[i]);
}

void MeshBuilder::ReservePackedQuads(std::size_t count, bool withOcclusion) {
    // The flag holds for the whole build's Frame, not for this room alone, so the last reservation
    // decides it for all packed vertices.
    packedOcclusion = withOcclusion;
    reservedPacked = packedVertices.size();
    reservedPackedEnd = reservedPacked + 4 * count;
    packedVertices.resize(reservedPackedEnd);
}

void MeshBuilder::DropUnfilledPackedQuads() {
    // The same guard as in DropUnfilledQuads: packed vertices added behind the room must not be
    // cut off.
    if (reservedPackedEnd == 0 || packedVertices.size() != reservedPackedEnd)
        return;
    packedVertices.resize(reservedPacked);
    reservedPackedEnd = reservedPacked;
}

std::uint8_t MeshBuilder::PackedTexture(int padded) {
    if (voxels->uvSettings.empty())
        return 0;
    const VoxelTexture texture{voxels->UvSettings(padded), voxels->SimpleUvs(padded)};
    // Each texture is stored once, found by a linear search over at most 256 entries. The default
    // entry can match too.
    for (std::size_t i = 0; i < packedTextures.size(); ++i)
        if (packedTextures[i] == texture)
            return static_cast<std::uint8_t>(i);
    // The index must fit a byte. The error comes only when a further new texture is met with 256
    // entries present; known ones are still found.
    if (packedTextures.size() > 255)
        throw std::out_of_range("a chunk names more than 256 voxel textures");
    packedTextures.push_back(texture);
    return static_cast<std::uint8_t>(packedTextures.size() - 1);
}

engine::Color32 MeshBuilder::CornerBytes(std::uint8_t color, const Color& face, std::uint8_t code) {
    // Codes of 16 and up have no slot in the cache. Indexing with them would run into the next
    // colour's slots, so they are worked out each time.
    if (code >= cornerCodes)
        return engine::Color32(CornerColor(face, code, settings->occlusionStrength, settings->occlusionShadeColor,
                                           settings->occlusionOuterColor));
    // Sixteen slots a colour: colour 3 with code 1 is slot 49.
    const int slot = color * cornerCodes + code;
    if (cornerBuild[slot] != build) {
        cornerBytes[slot] = engine::Color32(CornerColor(face, code, settings->occlusionStrength,
                                                        settings->occlusionShadeColor, settings->occlusionOuterColor));
        // Stamped with the current build, so that further corners with this colour and code take
        // the stored bytes.
        cornerBuild[slot] = build;
    }
    return cornerBytes[slot];
}

void MeshBuilder::EmitUvs(Vector2* quad, const Vector3& corner, int padded, int width, int height, int side,
                          bool withOcclusion) {
    const VoxelTexture texture{voxels->UvSettings(padded), voxels->SimpleUvs(padded)};
    WriteQuadUvs(quad, texture, FrameWith(withOcclusion), corner, width, height, side);
}

// The occlusion flag is a parameter because the float path decides it per quad, by whether there
// is shading, while Frame passes the one flag of the packed build.
PackedChunkFrame MeshBuilder::FrameWith(bool withOcclusion) const {
    return {.voxelSize = sizeMultiplier,
            .maxSize = maxSize,
            .xOffset = settings->xOffset,
            .yOffset = settings->yOffset,
            .zOffset = settings->zOffset,
            .withOcclusion = withOcclusion,
            .textures = packedTextures};
}

void MeshBuilder::RecalculateNormals(float angle) {
    // Degrees to radians, then the cosine: unit normals lie within the angle when their dot
    // product is at least this. An angle of 60 gives 0.5, so faces at a right angle, with dot
    // product 0, stay sharp.
    const float threshold = std::cos(angle * 0.017453292f);
    std::vector<Vector3> triangleNormals;
    std::unordered_map<VertexKey, std::vector<VertexEntry>, VertexKey::Hash> byPosition(vertices.size());
    for (std::size_t submesh = 0; submesh < trianglesLists.size(); ++submesh) {
        const auto& list = trianglesLists[submesh];
        for (std::size_t t = 0; t + 2 < list.size(); t += 3) {
            const int i0 = list[t], i1 = list[t + 1], i2 = list[t + 2];
            const Vector3 n = engine::Cross(vertices[i1] - vertices[i0], vertices[i2] - vertices[i0]);
            const float length = engine::Length(n);
            // Numbered across all submeshes, so that smoothing also runs over the border between
            // two materials.
            const int triangle = static_cast<int>(triangleNormals.size());
            // Unit length makes each triangle weigh the same whatever its area. A degenerate
            // triangle gets a zero normal, which adds nothing to a sum.
            triangleNormals.push_back(length > 0.00001f ? n / length : Vector3(0));
            for (const int i : {i0, i1, i2})
                byPosition[VertexKey(vertices[i])].push_back({static_cast<std::int32_t>(submesh), triangle, i});
        }
    }
    // The explicit zero matters, since this buffer's allocator leaves elements made without a
    // value unset. Vertices that no triangle uses keep it.
    VertexBuffer<Vector3> smoothed(vertices.size(), Vector3(0));
    for (const auto& [key, entries] : byPosition) {
        for (const VertexEntry& e : entries) {
            Vector3 sum(0);
            const Vector3& own = triangleNormals[e.TriangleIndex];
            for (const VertexEntry& f : entries) {
                const Vector3& other = triangleNormals[f.TriangleIndex];
                // An entry always meets itself here, so its own face normal is part of the sum
                // even when no neighbour qualifies.
                if (f.VertexIndex == e.VertexIndex || engine::Dot(own, other) >= threshold)
                    sum += other;
            }
            const float length = engine::Length(sum);
            smoothed[e.VertexIndex] = length > 0.00001f ? sum / length : Vector3(0);
        }
    }
    // Replaced only now, as a whole.
    normals = std::move(smoothed);
}

bool MeshBuilder::AutoWeld(float threshold, float bucketStep, bool ignoreNormals) {
    weldTriangles.assign(trianglesLists.size(), {});
    weldVertices.clear();
    weldNormals.clear();
    weldColors.clear();
    weldUvs.clear();
    weldIndex.clear();
    // Packed vertices are welded only when the float path wrote none.
    const bool packed = vertices.empty() && !packedVertices.empty();
    if (vertices.empty() && !packed)
        return false;
    const std::size_t count = packed ? packedVertices.size() : vertices.size();
    const PackedChunkFrame frame = Frame();

    const float w = sizeMultiplier;
    const Vector3 minimum(-w);
    // The grid runs from one voxel before the chunk to one past it, hence size + 2, and the extra
    // cell takes a vertex exactly on the far border. Voxel size 1, 16 voxels and a step of 1 give
    // 19 cells.
    const auto cells = [&](int size) { return static_cast<int>(std::floor(w * (size + 2) / bucketStep)) + 1; };
    const int nx = cells(voxels->sizeX), ny = cells(voxels->sizeY), nz = cells(voxels->sizeZ);
    const auto total = static_cast<std::size_t>(nx) * ny * nz;
    if (buckets.size() < total)
        buckets.resize(total);
    // Only the cells of this grid are cleared, and they keep their capacity; a larger grid from an
    // earlier build may leave further ones, which are not read.
    for (std::size_t i = 0; i < total; ++i)
        buckets[i].clear();

    const bool withUvs = packed || uvs.size() == vertices.size();
    const auto cellOf = [&](const Vector3& p) {
        // Outside the grid a vertex joins the nearest border cell, rather than indexing past it.
        const auto axis = [&](float value, int count) {
            return std::clamp(static_cast<int>((value) / bucketStep), 0, count - 1);
        };
        const Vector3 local = p - minimum;
        // Cells are numbered with z fastest. With 19 cells along each axis, cell (2, 3, 4) is (2 *
        // 19 + 3) * 19 + 4 = 783.
        return (axis(local.x, nx) * ny + axis(local.y, ny)) * nz + axis(local.z, nz);
    };

    weldIndex.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Both forms are compared as the same unpacked vertex, so the matching rules below hold
        // for either.
        const UnpackedVoxelVertex vertex =
            packed ? Unpack(packedVertices[i], frame)
                   : UnpackedVoxelVertex{vertices[i], normals[i], withUvs ? uvs[i] : Vector2(0), colors[i]};
        auto& cell = buckets[cellOf(vertex.position)];
        int match = -1;
        for (const int k : cell) {
            // The threshold is a squared distance: 0.01 welds vertices less than 0.1 apart.
            if (engine::SquaredLength(vertex.position - weldVertices[k]) >= threshold)
                continue;
            const engine::Color32 a = vertex.color;
            const engine::Color32 b = weldColors[k];
            // Alpha is not compared; the welded vertex keeps that of the first one met.
            if (a.r != b.r || a.g != b.g || a.b != b.b)
                continue;
            if (!ignoreNormals && engine::SquaredLength(vertex.normal - weldNormals[k]) >= 1e-10f)
                continue;
            if (withUvs && engine::SquaredLength(vertex.uv - weldUvs[k]) >= 1e-10f)
                continue;
            match = k;
            break;
        }
        // The first vertex of a group stands for it, and later ones are measured against it
        // without moving it.
        if (match < 0) {
            match = static_cast<int>(weldVertices.size());
            weldVertices.push_back(vertex.position);
            weldColors.push_back(vertex.color);
            if (withUvs)
                weldUvs.push_back(vertex.uv);
            // With ignoreNormals this list stays empty, so it may be indexed like weldVertices
            // only when normals were compared.
            if (!ignoreNormals)
                weldNormals.push_back(vertex.normal);
            cell.push_back(match);
        }
        // Exactly one entry per source vertex, in order, which is what lets the triangle indices
        // be looked up below.
        weldIndex.push_back(match);
    }
    for (std::size_t s = 0; s < trianglesLists.size(); ++s) {
        const auto weld = [&](const auto& list) {
            weldTriangles[s].reserve(list.size());
            // The count and order of indices are kept; a triangle whose corners weld together
            // stays in the list as a degenerate one.
            for (const auto index : list)
                weldTriangles[s].push_back(weldIndex[index]);
        };
        if (packed)
            weld(packedTriangles[s]);
        else
            weld(trianglesLists[s]);
    }
    return true;
}

void MeshBuilder::BakeConvex() {
    // Reset first, so that each early return leaves BuildCollider to use the triangles.
    convexBaked = false;
    if (!convexPossible)
        return;
    // The hull is made from the welded vertices, so AutoWeld must have run for this build.
    auto hull = engine::CollisionMesh::Hull(weldVertices);
    if (!hull)
        return;
    // Copied out before the mesh is moved into collider below.
    convexVertices = hull.mesh->Vertices();
    convexTriangles.assign(hull.mesh->Indices().begin(), hull.mesh->Indices().end());
    collider = std::move(hull.mesh);
    convexBaked = true;
}

void MeshBuilder::BuildCollider() {
    // BakeConvex has already put the hull into collider.
    if (convexBaked)
        return;
    collider.reset();
    const bool packed = vertices.empty() && !packedVertices.empty();
    const std::size_t count = packed ? packedVertices.size() : vertices.size();
    // The limit is the one CreateMesh applies, so a build too big to draw gets no collider either.
    if (count == 0 || count > static_cast<std::size_t>(maxVertices))
        return;
    std::vector<std::uint32_t> indices;
    if (packed)
        for (const auto& list : packedTriangles)
            indices.insert(indices.end(), list.begin(), list.end());
    else
        for (const auto& list : trianglesLists)
            indices.insert(indices.end(), list.begin(), list.end());
    if (indices.empty())
        return;
    std::vector<Vector3> positions;
    // Float positions are handed over as they are; packed ones are first unpacked into this
    // vector, which has to live until the shape is built.
    if (packed) {
        positions.reserve(count);
        for (const PackedVoxelVertex& vertex : packedVertices)
            positions.push_back(UnpackPosition(vertex, sizeMultiplier));
    }
    auto build = engine::CollisionMesh::Triangles(
        packed ? std::span<const Vector3>(positions) : std::span<const Vector3>(vertices), indices);
    if (!build) {
        engine::LogWarning("Chunk collider not built: {}", build.error);
        return;
    }
    collider = std::move(build.mesh);
}

void MeshBuilder::CreateMesh(engine::Mesh& mesh) {
    // Cleared before any check, so that every early return leaves an empty mesh and not the
    // previous one.
    mesh.Clear();
    usedMaterials.clear();
    if (vertices.empty() && !packedVertices.empty()) {
        CreatePackedMesh(mesh);
        return;
    }
    if (vertices.empty())
        return;
    // 64999 vertices pass, 65000 are refused.
    if (GetVertIndex() > maxVertices) {
        engine::LogError("Copy size too big to generate Preview");
        return;
    }
    mesh.SetVertices(vertices);
    if (settings != nullptr && settings->materialCount > 0) {
        for (int i = 0; i < static_cast<int>(trianglesLists.size()); ++i) {
            // Empty lists get no submesh, so submesh and material numbers can differ: with lists 0
            // and 2 filled, usedMaterials is {0, 2} and submesh 1 draws material 2.
            if (!trianglesLists[i].empty())
                usedMaterials.push_back(i);
        }
        // One submesh remains even when every list is empty.
        mesh.SetSubmeshCount(std::max(static_cast<int>(usedMaterials.size()), 1));
        for (int s = 0; s < static_cast<int>(usedMaterials.size()); ++s)
            mesh.SetTriangles(trianglesLists[usedMaterials[s]], s);
    } else {
        usedMaterials.push_back(0);
        mesh.SetTriangles(trianglesLists[0], 0);
    }
    mesh.SetColors(colors);
    mesh.SetNormals(normals);
    // Coordinates are passed on only when there is one for every vertex.
    if (uvs.size() == vertices.size())
        mesh.SetUvs(uvs);
}

void MeshBuilder::CreatePackedMesh(engine::Mesh& mesh) {
    if (packedVertices.size() > static_cast<std::size_t>(maxVertices)) {
        engine::LogError("Copy size too big to generate Preview");
        return;
    }
    // Views into packedTriangles, not copies, so those lists must not change until the mesh has
    // taken them.
    std::vector<std::span<const std::uint16_t>> lists;
    if (settings != nullptr && settings->materialCount > 0) {
        for (int i = 0; i < static_cast<int>(packedTriangles.size()); ++i)
            if (!packedTriangles[i].empty()) {
                usedMaterials.push_back(i);
                lists.emplace_back(packedTriangles[i]);
            }
        if (lists.empty())
            lists.emplace_back();
    } else {
        usedMaterials.push_back(0);
        lists.emplace_back(packedTriangles[0]);
    }
    mesh.SetPackedVoxels(packedVertices, lists, Frame());
}

namespace {

// Guards waiting. The count of live builders is atomic instead, because it also changes where this
// lock is not held, as when Take makes a builder.
std::mutex poolMutex;
std::vector<std::shared_ptr<MeshBuilder>> waiting;

} // namespace

std::shared_ptr<MeshBuilder> MeshBuilderPool::Take() {
    {
        // The lock ends with this block, so other threads need not wait while a new builder
        // reserves its buffers.
        std::lock_guard lock(poolMutex);
        if (!waiting.empty()) {
            // The builder stored last is lent first.
            auto builder = std::move(waiting.back());
            waiting.pop_back();
            return builder;
        }
    }
    return std::make_shared<MeshBuilder>();
}

std::shared_ptr<MeshBuilder> MeshBuilderPool::TryTake(int limit) {
    std::lock_guard lock(poolMutex);
    if (!waiting.empty()) {
        auto builder = std::move(waiting.back());
        waiting.pop_back();
        return builder;
    }
    // Checked and made under the same lock, so that two calls of TryTake cannot both claim the
    // last place below the limit. Take ignores the limit but its builders count towards it.
    if (alive.load() >= limit)
        return nullptr;
    return std::make_shared<MeshBuilder>();
}

void MeshBuilderPool::Store(std::shared_ptr<MeshBuilder> builder) {
    if (!builder)
        return;
    std::lock_guard lock(poolMutex);
    // A builder listed twice would be lent to two builds at once.
    if (std::find(waiting.begin(), waiting.end(), builder) == waiting.end())
        waiting.push_back(std::move(builder));
}

void MeshBuilderPool::Fill(int count) {
    std::vector<std::shared_ptr<MeshBuilder>> taken;
    taken.reserve(static_cast<std::size_t>(std::max(count, 0)));
    // All are held before any is stored; storing each at once would only take the same one again.
    // With two waiting and a count of five, three new ones are made.
    for (int i = 0; i < count; ++i)
        taken.push_back(Take());
    for (auto& builder : taken)
        Store(std::move(builder));
}

void MeshBuilderPool::InitPools(int count, bool async) {
    engine::LogError("Init MeshBuilders, Count: {}", count);
    engine::Routine routine = InitPoolsAsync(count);
    if (async) {
        Velmoran::TimingUpdate::RunOnMultiThread(std::move(routine));
        return;
    }
    // Without the scheduler the routine is stepped here until it ends, so the pool is filled on
    // return.
    while (routine.Step()) {
    }
}

engine::Routine MeshBuilderPool::InitPoolsAsync(int count) {
    // The filling happens in the step after this one.
    co_yield 0.f;
    Fill(count);
}

int MeshBuilderPool::Waiting() {
    // The number may be out of date as soon as the lock is released.
    std::lock_guard lock(poolMutex);
    return static_cast<int>(waiting.size());
}

int MeshBuilderPool::Created() {
    return alive.load();
}

} // namespace holdvane
