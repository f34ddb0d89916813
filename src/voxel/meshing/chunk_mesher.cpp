/*
 * Carries a chunk from voxel data to a displayed mesh in two stages. Prepare copies the chunk and
 * its shell into the builder, under the chunks' locks, and Mesh then works on that copy alone: it
 * runs one mesher, adjusts normals, welds and builds the collision shape. ApplyChunkMesh later
 * moves the builder's results into the chunk's mesh, materials, decorations and collider. The
 * builder is the only link between the stages, so it must stay untouched by other work until it
 * has been applied. BuildChunkMeshNow runs both halves in one call but fills just a mesh.
 */
#include "voxel/meshing/chunk_mesher.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "voxel/meshing/chunk_voxels.h"
#include "voxel/meshing/hexagonal_mesh.h"
#include "voxel/meshing/marching_cubes_settings.h"
#include "voxel/meshing/mesh_builder.h"
#include "voxel/navigation/voxel_map_nav_mesh_source.h"
#include "voxel/objects/collapse/volume_manager.h"
#include "voxel/objects/manager/voxel_manager.h"
#include "voxel/scheduling/volume_cache.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_data.h"
#include "voxel/storage/voxel_properties.h"

namespace holdvane {

namespace {

/// The chunk-local range that a neighbour at step `d` along an axis of `size` voxels fills, and where it reads.
struct ShellRange {
    // Both ends are inclusive. `source` is the fixed coordinate read in a neighbour; for the
    // chunk's own range the copy loop ignores it and reads the running coordinate.
    int from, to, source;
};
// With 16 voxels, step -1 fills cell -1 from the neighbour's cell 15, step 1 fills cell 16 from
// its cell 0, and step 0 covers 0 to 15.
ShellRange RangeOf(int d, int size) {
    if (d < 0)
        return {-1, -1, size - 1};
    if (d > 0)
        return {size, size, 0};
    return {0, size - 1, 0};
}

// Leaves `palette` and `materialCount` alone: Prepare sets the first after the copy,
// CopyChunkForMeshing the second at its end.
void CopySettings(const ChunkData& chunk, const VolumeConfig& config, ChunkMeshSettings& settings) {
    settings.xOffset = chunk.xOffset;
    settings.yOffset = chunk.yOffset;
    settings.zOffset = chunk.zOffset;
    settings.gridYIndex = chunk.gridYIndex;
    settings.voxelSize = config.volumeWorldSize;
    settings.showTop = config.showTop;
    settings.showBottom = config.showBot;
    settings.showSouth = config.showSouth;
    settings.showNorth = config.showNorth;
    settings.showWest = config.showWest;
    settings.showEast = config.showEast;
    settings.showBottomOfFirstLayer = config.showBot0;
    settings.useOcclusion = config.UseAO();
    settings.occlusionType = config.oclussionType;
    settings.occlusionStrength = config.ambientOcclussionStrength;
    settings.occlusionShadeColor = config.oclussionShadeColor;
    settings.occlusionOuterColor = config.oclussionOuterColor;
    settings.convexColliders = config.convexColliders;
    const auto properties = chunk.Properties();
    settings.decorated = properties && properties->decorated;
    // Chunks are drawn from the compact vertices, unless their normals are to be smoothed afterwards.
    const MeshTypeOverride override = Chunk::meshTypeOverride.load();
    settings.packedVertices = override != MeshTypeOverride::Marching && override != MeshTypeOverride::MarchingSmooth;
}

} // namespace

// Created on a thread's first call and kept for later ones. The occlusion calculator holds
// per-face state, so sharing a mesher between threads would mix up their faces.
ChunkMesher& ChunkMesher::ForThisThread() {
    thread_local ChunkMesher mesher;
    return mesher;
}

// While playing, `configured` has no influence: the override alone decides, and without a marching
// or hexagonal one the result is GreedyMesh.
int EffectiveMeshType(int configured, bool playing) {
    if (!playing)
        return configured;
    switch (Chunk::meshTypeOverride.load()) {
    case MeshTypeOverride::Marching:
    case MeshTypeOverride::MarchingSmooth: return static_cast<int>(MeshGenerationType::GreedyMarching);
    case MeshTypeOverride::Hexagonal: return static_cast<int>(MeshGenerationType::Hexagonal);
    default: return static_cast<int>(MeshGenerationType::GreedyMesh);
    }
}

void CopyChunkForMeshing(const ChunkData& chunk, const VolumeData& volume, ChunkVoxels& voxels,
                         ChunkMeshSettings& settings) {
    CopySettings(chunk, volume.config, settings);
    voxels.Resize(chunk.xSize, chunk.ySize, chunk.zSize);
    // Cleared first because the loop below only adds bits, and a reused builder would otherwise
    // keep those of its previous chunk.
    voxels.presentChunks = 0;
    const auto defaults = VoxelProperties::Defaults();
    bool withMeaning = false;

    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz) {
                const bool self = dx == 0 && dy == 0 && dz == 0;
                std::shared_ptr<ChunkData> other;
                const ChunkData* source = &chunk;
                if (!self) {
                    other = volume.ChunkDirect(chunk.gridXIndex + dx, chunk.gridYIndex + dy, chunk.gridZIndex + dz);
                    // The source index is computed as if both chunks had the same shape, so a
                    // neighbour of another size is treated like an absent one.
                    if (!other || other->IsDead() || other->xSize != chunk.xSize || other->ySize != chunk.ySize ||
                        other->zSize != chunk.zSize)
                        continue;
                    source = other.get();
                }
                // One bit for each of the 27 positions: the chunk itself is bit 13, its neighbour
                // at +x is 2 * 9 + 3 + 1 = 22. It is set before the buffers are checked, so a
                // chunk without voxel buffers still counts as present.
                voxels.presentChunks |= 1u << ((dx + 1) * 9 + (dy + 1) * 3 + (dz + 1));
                // Held for one source chunk and released at the end of the iteration. As no two
                // are held together, threads copying adjacent chunks cannot block each other in a
                // cycle. The property callbacks below run under it too.
                const auto lock = source->Lock();
                const std::uint8_t* bricks = source->BricksUnlocked();
                const std::uint8_t* colors = source->ColorsUnlocked();
                if (bricks == nullptr || colors == nullptr)
                    continue;
                // Default properties are treated as none, which spares the per-voxel callbacks
                // and, when no chunk in reach has its own, the arrays for their answers.
                auto properties = source->Properties();
                if (properties == defaults)
                    properties.reset();
                // Any of the 27 chunks can trigger this, a neighbour as well as the chunk itself,
                // and it happens at most once per copy.
                if (properties && !withMeaning) {
                    voxels.AllocateMeaning();
                    withMeaning = true;
                }
                const ShellRange rx = RangeOf(dx, chunk.xSize), ry = RangeOf(dy, chunk.ySize),
                                 rz = RangeOf(dz, chunk.zSize);
                for (int x = rx.from; x <= rx.to; ++x)
                    for (int y = ry.from; y <= ry.to; ++y) {
                        const int sx = dx == 0 ? x : rx.source, sy = dy == 0 ? y : ry.source;
                        // z is the fastest-running axis in both layouts, so each run needs one
                        // index calculation per side and then steps both by one.
                        int target = voxels.Padded(x, y, rz.from);
                        int index = source->Flatten3DIndexNoClamp(sx, sy, dz == 0 ? rz.from : rz.source);
                        for (int z = rz.from; z <= rz.to; ++z, ++target, ++index) {
                            const std::uint8_t brick = bricks[index];
                            voxels.bricks[target] = brick;
                            voxels.colors[target] = colors[index];
                            if (!properties || brick == 0)
                                continue;
                            // Only voxels with the low bit set, the same bit that occlusion counts
                            // as solid, are asked about transparency; the callbacks after this run
                            // for every non-zero brick.
                            if ((brick & 1) != 0 && properties->IsTransparent)
                                voxels.transparent[target] = properties->IsTransparent(*source, index) ? 1 : 0;
                            if (properties->MaterialIndex)
                                voxels.materials[target] = properties->MaterialIndex(*source, index);
                            if (properties->MaterialUVIndex)
                                voxels.materialUvs[target] = properties->MaterialUVIndex(*source, index);
                            if (properties->IsSimpleUVs)
                                voxels.simpleUvs[target] = properties->IsSimpleUVs(*source, index) ? 1 : 0;
                            if (properties->UVSettings)
                                voxels.uvSettings[target] = properties->UVSettings(*source, index);
                        }
                    }
            }
    // A chunk with a voxel manager keeps a triangle list per material slot; the slots are counted on the main thread,
    // so every slot a byte can name gets one, and only the lists in use become submeshes.
    auto own = chunk.Properties();
    // Only the chunk's own properties count here; a neighbour with properties adds no material
    // lists.
    settings.materialCount = own && own != defaults ? 256 : 0;
}

// The checks for a dead chunk or volume come before the builder is touched, so after false it
// still holds whatever it held before and must not be applied.
bool ChunkMesher::Prepare(const std::shared_ptr<ChunkData>& chunk, MeshBuilder& builder) {
    if (!chunk || chunk->IsDead())
        return false;
    const auto volume = chunk->volume.lock();
    if (!volume || volume->IsDead())
        return false;
    auto palette = volume->Palette();
    if (!palette || palette->empty()) {
        // A volume without colours takes the shared ones, as its set-up would give it; only when there are none
        // either is that a fault worth telling.
        palette = VoxelCollector::Colors();
        // Stored on the volume, so its next chunk finds a palette and skips this branch. If the
        // shared colours are missing too, the build still goes on, with an empty palette.
        if (palette && !palette->empty())
            volume->SetPalette(palette);
        else
            engine::LogError("pallet fix failed");
    }
    builder.ownPalette = palette;
    CopyChunkForMeshing(*chunk, *volume, builder.ownVoxels, builder.ownSettings);
    if (palette)
        builder.ownSettings.palette = *palette;
    else
        builder.ownSettings.palette = {};
    // Comes after the copy and the palette, since the builder starts from exactly these voxels and
    // settings.
    builder.Begin(builder.ownVoxels, builder.ownSettings);
    Mesh(builder, EffectiveMeshType(static_cast<int>(volume->config.meshType), VoxelCollector::IsPlaying()));
    return true;
}

// Expects a builder on which Begin has run. A type without a case adds no geometry but still
// passes through the steps after the switch.
void ChunkMesher::Mesh(MeshBuilder& builder, int meshType) {
    switch (static_cast<MeshGenerationType>(meshType)) {
    case MeshGenerationType::GreedyMesh:
        builder.PrepareForConvex();
        try {
            greedy.Mesh(builder, &occlusion);
        } catch (...) {
            // The room made for the quads is not cleared: leave none of its unwritten vertices behind.
            builder.DropUnfilledQuads();
            builder.DropUnfilledPackedQuads();
            // Rethrown so that the caller learns of the failure; welding and the collider are
            // skipped.
            throw;
        }
        break;
    case MeshGenerationType::MarchingCubes: marching.PrepareMesh(builder, MarchingCubes::Mode::Cubes); break;
    case MeshGenerationType::MarchingTetrahedrons:
        marching.PrepareMesh(builder, MarchingCubes::Mode::Tetrahedrons);
        break;
    case MeshGenerationType::GreedyMarching:
        builder.PrepareForConvex();
        marching.PrepareGreedyMesh(builder, *MarchingCubesSettings::Current());
        break;
    case MeshGenerationType::Hexagonal:
        builder.PrepareForConvex();
        HexagonalMesh::PrepareGreedyMesh(builder);
        break;
    default: builder.PrepareForConvex(); break;
    }
    // Smoothing follows the override alone, not `meshType`. These are the two overrides for which
    // CopySettings turns packed vertices off.
    const MeshTypeOverride override = Chunk::meshTypeOverride.load();
    if (override == MeshTypeOverride::Marching)
        builder.RecalculateNormals(10);
    else if (override == MeshTypeOverride::MarchingSmooth)
        builder.RecalculateNormals(55);
    const float size = builder.Settings().voxelSize;
    // Both lengths scale with the voxel: a size of 0.5 gives 0.005 and 2.5.
    builder.AutoWeld(0.01f * size, 5 * size, false);
    if (builder.convex && (meshType == 0 || meshType == 3 || meshType == 4))
        builder.BakeConvex();
    // Last, so that the collision shape is built after welding and any convex baking.
    builder.BuildCollider();
}

void ApplyChunkMesh(Chunk& chunk, MeshBuilder& builder) {
    const std::shared_ptr<ChunkCache> cache = chunk.Data()->Cache();
    // The cache's shared mesh is never written: a chunk that showed it builds into a mesh of its own.
    if (!chunk.GetMesh() || (cache && chunk.GetMesh() == cache->meshInstance)) {
        chunk.SetMesh(std::make_shared<engine::Mesh>());
        // The navigation source was given the earlier mesh and has to be pointed at the new one.
        if (const auto source = chunk.GetComponent<VoxelMapNavMeshSource>())
            source->UpdateMesh(chunk.GetMesh());
    }
    const std::shared_ptr<engine::Mesh> mesh = chunk.GetMesh();
    builder.CreateMesh(*mesh);
    chunk.meshBuilt = true;
    const bool hasVertices = mesh->VertexCount() > 0;

    const auto renderer = chunk.Renderer();
    // Materials are listed in the order of `usedMaterials`, one per used slot, so that they line
    // up with the submeshes. An empty mesh keeps the previous list.
    if (const auto manager = chunk.GetVoxelManager(); manager && renderer && hasVertices) {
        std::vector<std::shared_ptr<engine::Material>> materials;
        for (const int slot : builder.usedMaterials)
            materials.push_back(manager->GetMaterial(slot));
        chunk.SetMeshMaterials(std::move(materials));
    }

    // A one-time handover: the flag drops and the cache takes this mesh as its shared one. The
    // next apply then sees the chunk showing the cache's mesh and builds into a new one. It
    // follows the material step so that the cache receives the new list.
    if (cache && chunk.cacheMeshInstance) {
        chunk.cacheMeshInstance = false;
        cache->meshInstance = mesh;
        if (renderer)
            cache->materials = chunk.MeshMaterials();
        cache->OnMeshInstantiated(chunk);
    }
    // A decorated manager takes the top faces of the new mesh and resamples its decorations over them.
    if (const auto manager = chunk.GetVoxelManager(); manager && manager->Decorated()) {
        // Clearing comes first so that surfaces of the previous mesh do not remain. It also runs
        // when the new mesh has no top faces, which leaves the manager without surfaces.
        manager->ClearDecorationsData();
        for (const DecorationSurface& surface : builder.decorationSurfaces)
            manager->AddDecorationSurface(surface.brick, surface.color, surface.corner, surface.edgeX, surface.edgeY);
        manager->UpdateBoundingBox();
        manager->RebuildDecorations();
    }

    // The pool check reads the old collision mesh, so it must precede the clearing below: a chunk
    // that has already lost its collision mesh does not send its piece back again. With vertices
    // but no shape in the builder, the collider keeps what it has.
    auto collider = chunk.Collider();
    if (!hasVertices) {
        // A falling piece that has lost all its voxels goes back to its pool.
        if (collider && collider->SharedMesh() &&
            chunk.Object().Layer() == engine::Layers::Index("DestructibleDynamic"))
            if (const engine::Ref<Volume> piece = chunk.Parent())
                if (const engine::Ref<VolumeManager> pool = piece->GetVolumeManager())
                    pool->StoreDynamicVolume(piece, true);
        if (collider)
            collider->SetMesh(std::shared_ptr<const engine::CollisionMesh>());
    } else if (collider && builder.collider) {
        collider->SetMesh(builder.collider);
    }
    if (renderer)
        renderer->SetEnabled(hasVertices);
    // Raised once mesh, materials, decorations, collider and renderer are all updated, so
    // listeners see the finished chunk.
    chunk.MeshApplied.Raise(chunk);
    // A chunk already waiting for another rebuild is left out here, and the apply that follows
    // that rebuild gets to register it.
    if (!chunk.Data()->RebuildRequired())
        chunk.RegisterNavMeshSourceTag(true);
}

// Uses a mesher of its own rather than the thread's. If nothing could be prepared, `mesh` is
// emptied so no earlier geometry stays. The builder goes back to the pool only after CreateMesh
// has read it, since another taker may refill it.
void BuildChunkMeshNow(Chunk& chunk, engine::Mesh& mesh) {
    const auto builder = MeshBuilderPool::Take();
    ChunkMesher mesher;
    if (mesher.Prepare(chunk.Data(), *builder))
        builder->CreateMesh(mesh);
    else
        mesh.Clear();
    MeshBuilderPool::Store(builder);
}

} // namespace holdvane
