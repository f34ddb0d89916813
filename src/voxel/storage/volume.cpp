/*
 * Builds a volume's grid of chunks from a configuration and carries out the operations that span
 * all of them: lookup, remeshing, copying, repair, cache reset and teardown. `Setup` rounds the
 * configuration, makes the grid and then creates one chunk per sector through `GetChunkInstance`,
 * which takes voxels from the cache where they fit. Two tables run in parallel, the components in
 * `chunks` and the voxel data in `data`, both indexed by the grid's flat sector index with z
 * fastest. Code that fills or empties a slot has to change both. Most whole-volume operations walk
 * the present chunks and leave the work to each one.
 */
#include "voxel/storage/volume.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "level/voxel_level_element_container.h"
#include "match/level_data_manager.h"
#include "voxel/navigation/voxel_map_nav_mesh_builder.h"
#include "voxel/objects/collapse/volume_manager.h"
#include "voxel/objects/manager/voxel_manager.h"
#include "voxel/scheduling/volume_cache.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/chunk_data.h"

#include <bit>
#include <limits>

namespace holdvane {

namespace {

// Fits one axis to the shift and mask arithmetic of the chunks: the edge becomes a power of two
// and the size a whole number of edges. Size 40 with edge 12 gives edge 16, 3 tiles and size 48;
// size 5 with edge 8 gives edge 8, 1 tile and size 8.
void FixAxis(int& size, int& edge, int& tiles) {
    if (edge > size)
        edge = size;
    // An edge below 1, which a size of 0 also causes through the clamp above, becomes 1; the axis
    // then ends up one voxel long with one tile. Testing this first also keeps negative values out
    // of the unsigned cast.
    if (edge < 1)
        edge = 1;
    else if (!std::has_single_bit(static_cast<unsigned>(edge)))
        edge = static_cast<int>(std::bit_ceil(static_cast<unsigned>(edge)));
    // Rounding up can push the edge past the size, as with 5 and 8, so the larger of the two is
    // divided to get at least one tile.
    const int m = std::max(edge, size);
    const int q = m / edge;
    const int r = m % edge;
    tiles = r == 0 ? q : q + 1;
    // The size only ever grows here; one that is already a multiple of the edge is left alone.
    if (edge > size || r != 0)
        size = r == 0 ? m : (q + 1) * edge;
}

} // namespace

void Volume::FixConfigForBitwiseMath(VolumeConfig& config) {
    FixAxis(config.xSize, config.chunkSizeX, config.tilseSizeX);
    FixAxis(config.ySize, config.chunkSizeY, config.tilseSizeY);
    FixAxis(config.zSize, config.chunkSizeZ, config.tilseSizeZ);
}

// Without a target a new scene object is created to carry the component.
Volume& Volume::Instantiate(engine::Ref<engine::SceneObject> target) {
    engine::SceneObject& object = target ? *target : engine::SceneObject::Create("Volume");
    return object.AddComponent<Volume>();
}

// The order matters: the configuration is rounded before anything reads it, the cache data is
// attached before chunks look for their voxels, and the grid exists before `chunks` is sized from
// it. The caller's configuration is copied, so the rounded sizes are found only in the volume's
// own.
Volume& Volume::Setup(const VolumeConfig& voxelConfig, engine::Ref<VolumeCache> cache,
                      engine::Ref<engine::SceneObject> target, bool addNavMeshSourceTag, bool asyncAlloc) {
    VolumeConfig config = voxelConfig;
    FixConfigForBitwiseMath(config);
    // Replaces whatever the caller gave, because rounding may have changed the edges.
    config.maxChunkSize = std::max({config.chunkSizeX, config.chunkSizeY, config.chunkSizeZ});

    Volume& volume = Instantiate(target);
    volume.data->config = config;
    volume.data->owner = volume;
    volume.myCache = cache;
    volume.addNavMeshSourceTag = addNavMeshSourceTag;
    volume.asyncAlloc = asyncAlloc;
    if (cache)
        volume.data->cacheData = cache->GetData(true);
    volume.Init();
    volume.data->MakeGrid();
    // Has to come before the loop, since `GetChunkInstance` stores a component only when its slot
    // lies inside this vector.
    volume.chunks.assign(static_cast<std::size_t>(volume.data->ChunkSlots()), {});

    const GridStructure& grid = volume.data->grid;
    // Each step is the length of the current sector, so the loop meets every sector origin once:
    // 0, 16 and 32 for a size of 48 with edge 16.
    for (int x = 0; x < grid.sizeX; x += grid.GetSectorWidth(x))
        for (int y = 0; y < grid.sizeY; y += grid.GetSectorHeight(y))
            for (int z = 0; z < grid.sizeZ; z += grid.GetSectorLength(z))
                volume.GetChunkInstance(x, y, z);
    return volume;
}

// May run many times: `Setup`, `ForceInit` and `StartUp` call it, the last one every frame until
// there is a palette. The palette is handed over before the data's own initialisation.
void Volume::Init() {
    if (data->owner != this)
        data->owner = *this;
    data->SetPalette(VoxelCollector::Colors());
    data->Init();
}

void Volume::ForceInit() {
    Init();
    for (const engine::Ref<Chunk>& chunk : chunks)
        if (chunk)
            chunk->InitValues();
}

// Creates the chunk that holds voxel (x, y, z), which may be any voxel of the sector. The chunk
// gets its geometry first, then its collider, its voxels and its material, and is entered in the
// tables last.
Chunk& Volume::GetChunkInstance(int x, int y, int z) {
    Chunk& chunk = Chunk::Instantiate(*this);
    ChunkData& chunkData = *chunk.Data();
    const GridStructure& grid = data->grid;
    // Integer division drops the remainder to give the sector's origin: x = 37 with edge 16 gives
    // 2 * 16 = 32.
    const int ox = x / data->xChunkSize * data->xChunkSize;
    const int oy = y / data->yChunkSize * data->yChunkSize;
    const int oz = z / data->zChunkSize * data->zChunkSize;
    const int slot = grid.SectorIndex(ox, oy, oz);

    std::shared_ptr<ChunkCache> cached;
    // The modulo repeats a smaller cached volume across a larger one: with a cached width of 32
    // and edge 16, origin 48 becomes 16 and reads cached sector 1. The sizes are tested first
    // because a modulo by zero is undefined.
    if (const auto& cacheData = data->cacheData) {
        const VolumeConfig& cachedConfig = cacheData->config;
        if (cachedConfig.xSize > 0 && cachedConfig.ySize > 0 && cachedConfig.zSize > 0)
            cached = cacheData->ChunkAt(cacheData->Flatted3DIndex((ox % cachedConfig.xSize) / grid.SectorWidth(),
                                                                  (oy % cachedConfig.ySize) / grid.SectorHeight(),
                                                                  (oz % cachedConfig.zSize) / grid.SectorLenght()));
    }

    // The geometry has to be complete before `SetSlot` makes the data reachable by others, as it
    // is read without a lock from then on. The voxel count tested against the cache below also
    // comes from it.
    chunkData.SetGeometry(grid.GetSectorWidth(ox), grid.GetSectorHeight(oy), grid.GetSectorLength(oz));
    chunkData.xOffset = ox;
    chunkData.yOffset = oy;
    chunkData.zOffset = oz;
    chunkData.gridXIndex = ox / grid.SectorWidth();
    chunkData.gridYIndex = oy / grid.SectorHeight();
    chunkData.gridZIndex = oz / grid.SectorLenght();
    chunk.ReadjustScaling();
    chunk.InitValues();

    engine::MeshCollider& collider = chunk.Object().AddComponent<engine::MeshCollider>();
    collider.SetConvex(data->config.convexColliders);
    chunk.SetCollider(collider);

    // A missing cache entry, or one that does not suit this voxel count, gives an empty chunk.
    // With `asyncAlloc` even the arrays are left out: reads then give 0 and `FillData` allocates
    // them on first need. No bricks are scanned for the bounds, as none are set yet.
    if (!cached || !cached->IsUsable(chunkData.VoxelCount())) {
        if (!asyncAlloc)
            chunkData.Initiate();
        chunkData.InitChunkBounds(false);
    } else {
        chunk.ApplyChunkCache(cached, false);
    }
    chunk.SetMaterial(nullptr);
    // A negative index means there is no such layer, and the object then keeps the layer it has.
    if (const int layer = engine::Layers::Index("Destructible"); layer >= 0)
        chunk.Object().SetLayer(layer);

    // An occupied slot keeps its chunk; both tables are written only when the data's slot is free,
    // which keeps them in step.
    if (!data->ChunkAt(slot)) {
        data->SetSlot(slot, chunk.Data());
        if (static_cast<std::size_t>(slot) < chunks.size())
            chunks[slot] = chunk;
    }
    return chunk;
}

// Finds the chunk holding a voxel, or null. With `force` a missing chunk is created, but only for
// coordinates inside the volume; it is then read back from the slot that `GetChunkInstance`
// filled.
engine::Ref<Chunk> Volume::GetChunk(int x, int y, int z, bool force) {
    if (data->xPoTChunkSize < 0)
        return {};
    const int index = data->ChunkIndexOf(x, y, z);
    if (index < 0 || static_cast<std::size_t>(index) >= chunks.size())
        return {};
    if (!chunks[index] && force && data->IsVoxelChunkInRange(x, y, z))
        GetChunkInstance(x, y, z);
    return chunks[index];
}

// On success `index` is the voxel's place in the chunk's arrays; whenever null is returned it is
// -1. The volume coordinates can be passed on as they are because `Flatten3DIndex` masks them:
// with edge 16, x = 37 becomes 5.
engine::Ref<Chunk> Volume::GetChunkAndIndex(int x, int y, int z, int& index) const {
    index = -1;
    if (!data->IsVoxelChunkInRange(x, y, z))
        return {};
    const engine::Ref<Chunk> chunk = ChunkAt(data->ChunkIndexOf(x, y, z));
    if (chunk)
        index = chunk->Data()->Flatten3DIndex(x, y, z);
    return chunk;
}

// Takes grid coordinates, not voxels, and flattens them in the order of
// `GridStructure::SectorIndex`. Only the flat result is range tested, so each coordinate has to be
// within its own axis: `cz` equal to `Depth()` would name a chunk of the next row.
engine::Ref<Chunk> Volume::GetChunkDirect(int cx, int cy, int cz) const {
    const GridStructure& grid = data->grid;
    return ChunkAt(cz + grid.Depth() * (cy + cx * grid.Cols()));
}

engine::Ref<Chunk> Volume::ChunkAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= chunks.size())
        return {};
    return chunks[index];
}

// Worked out from the chunk's offsets without a search. With edges of 16, 2 columns and a depth of
// 3, offsets (32, 0, 16) give 1 + 3 * (0 + 2 * 2) = 13.
int Volume::GetChunkIndex(const Chunk& chunk) const {
    const GridStructure& grid = data->grid;
    const ChunkData& c = *chunk.Data();
    return c.zOffset / grid.SectorLenght() +
           grid.Depth() * (c.yOffset / grid.SectorHeight() + (c.xOffset / grid.SectorWidth()) * grid.Cols());
}

// A copy without the empty slots, so callers may change `chunks` while walking it. Positions in
// the result are not slot indices; code that needs the slot walks `chunks` itself.
std::vector<engine::Ref<Chunk>> Volume::Chunks() const {
    std::vector<engine::Ref<Chunk>> present;
    for (const engine::Ref<Chunk>& chunk : chunks)
        if (chunk)
            present.push_back(chunk);
    return present;
}

void Volume::SetVoxelManager(engine::Ref<VoxelManager> manager) {
    if (!manager)
        return;
    // Each chunk keeps a manager of its own, which takes the given one's configuration.
    for (const engine::Ref<Chunk>& chunk : Chunks()) {
        VoxelManager& own = chunk->Object().GetOrAddComponent<VoxelManager>();
        // The given manager may be the one on this very chunk, which has nothing to take over from
        // itself.
        if (&own != manager.Get())
            own.ChangeConfig(manager->config);
    }
}

// The component is looked up once and remembered; a lookup that finds nothing is tried again on
// the next call.
engine::Ref<VolumeManager> Volume::GetVolumeManager() {
    if (!volumeManager)
        volumeManager = GetComponent<VolumeManager>();
    return volumeManager;
}

void Volume::OnStart() {
    StartRoutine(StartUp());
}

// Map registration happens once, in the first frame, while the palette is waited for afterwards.
engine::Routine Volume::StartUp() {
    Init();
    if (Config().isMainMap) {
        VoxelCollector::SetMainMapVolume(*this);
        const engine::Vector3 corner = GetTransform().Position();
        VoxelLevelElementContainer::MapMinPosition = corner;
        VoxelLevelElementContainer::MapMaxPosition =
            corner + engine::Vector3(Config().xSize, Config().ySize, Config().zSize);
        InitNavMesh();
    }
    // The collector's colours may arrive later than the volume, so they are fetched again each
    // frame until the palette has entries.
    while (!data->Palette() || data->Palette()->empty()) {
        co_await engine::NextFrame();
        Init();
    }
}

// Chunks are tagged as navigation sources before the builder is created. Nothing happens outside
// play or when the configuration turns navigation off.
void Volume::InitNavMesh() {
    if (!VoxelCollector::IsPlaying() || !Config().useNavMesh)
        return;
    for (const engine::Ref<Chunk>& chunk : Chunks())
        chunk->RegisterNavMeshSourceTag(true);
    engine::SceneObject& object = engine::SceneObject::Create("NavMeshBuilder");
    object.SetActive(false);
    const VolumeConfig& config = Config();
    // The height has one voxel more than the volume, leaving room above the topmost layer.
    const engine::Vector3 size(static_cast<float>(config.xSize), static_cast<float>(config.ySize + 1),
                               static_cast<float>(config.zSize));
    // Puts the object at the centre of the box: 64 voxels of size 0.5 along x place it 64 * 0.5 *
    // 0.5 = 16 from the volume's corner.
    object.GetTransform().SetPosition(GetTransform().Position() + size * 0.5f * config.volumeWorldSize);
    VoxelMapNavMeshBuilder::Instantiate(object).size = size;
}

void Volume::OnDestroy() {
    // A main map that the match has already let go of still takes its navigation mesh down; one that a newer map
    // has replaced leaves the newer map's alone.
    if (Config().isMainMap && (VoxelCollector::MainMapVolume() == this || !VoxelCollector::MainMapVolume())) {
        VoxelCollector::SetMainMapVolume({});
        VoxelMapNavMeshBuilder::DisableNavMesh();
    }
    // `selfRepairing` shows that `InitSelfRepairing` subscribed this volume. The manager may
    // already be gone during teardown, hence the test before using its instance.
    if (data->selfRepairing && LevelDataManager::Exists())
        LevelDataManager::Instance().LevelLoadingStarted.Remove(this, &Volume::SelfRepair);
    // Queues and workers can hold chunk data longer than the components live, so everything is
    // marked dead before the first component is destroyed.
    data->MarkDead();
    for (const auto& chunk : data->AllChunks())
        chunk->MarkDead();
    for (engine::Ref<Chunk>& chunk : chunks) {
        if (chunk)
            engine::Destroy(engine::Ref<engine::SceneObject>(chunk->Object()));
        chunk = {};
    }
    myCache = {};
}

// Whole-volume operations.

void Volume::Rebuild(int delay) {
    // A positive delay is counted in frames by a routine, which then calls back with 0 and so
    // reaches the loop below. Chunks are listed only at that point, so those created during the
    // wait are included.
    if (delay > 0) {
        StartRoutine(DelayedRebuild(delay));
        return;
    }
    for (const engine::Ref<Chunk>& chunk : Chunks())
        chunk->RebuildViaQueue();
}

engine::Routine Volume::DelayedRebuild(int frames) {
    while (frames > 0) {
        --frames;
        co_await engine::NextFrame();
    }
    Rebuild(0);
}

// The flag makes chunks record their changed voxels, and `OnDestroy` relies on it to undo the
// subscription made here. From then on each start of a level load runs `SelfRepair`.
void Volume::InitSelfRepairing() {
    data->selfRepairing = true;
    LevelDataManager::Instance().LevelLoadingStarted.Add(this, &Volume::SelfRepair);
    for (const engine::Ref<Chunk>& chunk : Chunks())
        chunk->InitSelfRepairing();
}

// Voxels are restored only in modified chunks, but attachments are reset in every chunk that has a
// manager, since they can change without a voxel write.
void Volume::SelfRepair() {
    for (const engine::Ref<Chunk>& chunk : Chunks()) {
        if (chunk->Data()->WasModified())
            chunk->SelfRepair();
        if (const engine::Ref<VoxelManager> manager = chunk->GetVoxelManager())
            manager->ResetAttachmentInstances();
    }
}

void Volume::ResetData() {
    for (const engine::Ref<Chunk>& chunk : Chunks())
        chunk->ResetData();
}

void Volume::ResetDataAsync() {
    for (const engine::Ref<Chunk>& chunk : Chunks())
        chunk->ResetDataAsync();
}

// Returns modified chunks to the voxels of the cached volume. Without a cache nothing is changed,
// not even the volume manager's state.
void Volume::ResetModifications(const std::shared_ptr<VolumeCacheData>& cache) {
    if (!cache)
        return;
    const VolumeConfig& config = Config();
    const bool sameSize = cache->config.xSize == config.xSize && cache->config.ySize == config.ySize &&
                          cache->config.zSize == config.zSize;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const engine::Ref<Chunk> chunk = chunks[i];
        if (!chunk)
            continue;
        if (!chunk->Data()->WasModified()) {
            // An untouched chunk keeps its voxels, but its attachments start again as the cached prop's would.
            if (const engine::Ref<VoxelManager> manager = chunk->GetVoxelManager(); sameSize && manager)
                manager->ResetAttachmentInstances();
            continue;
        }
        const int index = static_cast<int>(i);
        // Undoes the flattening to get grid coordinates, which the cache then flattens for its own
        // grid. With 2 tiles along y and 3 along z, slot 10 splits by 6 into x = 1 and a rest of
        // 4, giving y = 1 and z = 1.
        const int yz = config.tilseSizeY * config.tilseSizeZ;
        const int cached =
            sameSize ? index
                     : cache->Flatted3DIndex(index / yz, (index % yz) / config.tilseSizeZ, index % config.tilseSizeZ);
        // Where the cache has no entry, the chunk keeps its present voxels.
        if (const auto entry = cache->ChunkAt(cached))
            chunk->ApplyChunkCache(entry, false);
    }
    if (const engine::Ref<VolumeManager> manager = GetVolumeManager())
        manager->RecoverAndResetAll();
}

// Makes the present voxels count as unmodified: `SelfRepair` and `ResetModifications` skip
// restoring them until a chunk is marked again.
void Volume::ClearModificationFlags() {
    for (const engine::Ref<Chunk>& chunk : Chunks())
        chunk->Data()->SetWasModified(false);
}

void Volume::RemoveEmptyData(bool allEmpty, bool ignoreColors, bool ignoreAdditional) {
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        // The reference is copied because the slot is emptied below, before the object is
        // destroyed.
        const engine::Ref<Chunk> chunk = chunks[i];
        if (!chunk || !chunk->IsDataEmpty(allEmpty, ignoreColors, ignoreAdditional))
            continue;
        const auto& removed = chunk->Data();
        // Links run both ways, so each neighbour's link back is cleared too. It is compared first,
        // so that a link already leading to another chunk is kept.
        for (const auto& [side, opposite] :
             {std::pair{TOP, BOTTOM}, {BOTTOM, TOP}, {WEST, EAST}, {EAST, WEST}, {SOUTH, NORTH}, {NORTH, SOUTH}})
            if (const auto neighbour = removed->Neighbour(side); neighbour && neighbour->Neighbour(opposite) == removed)
                neighbour->SetNeighbour(opposite, nullptr);
        // Both tables let go of the chunk before its object is destroyed, so no lookup can find it
        // during destruction.
        data->SetSlot(static_cast<int>(i), nullptr);
        chunks[i] = {};
        engine::DestroyImmediately(engine::Ref<engine::SceneObject>(chunk->Object()));
    }
}

// Refills the slots that `RemoveEmptyData` or a removed chunk left empty, asking once per sector
// origin. Chunks still present are returned by `GetChunk` untouched.
void Volume::RecoverDestroyedChunks() {
    const VolumeConfig& config = Config();
    for (int cx = 0; cx < config.tilseSizeX; ++cx)
        for (int cy = 0; cy < config.tilseSizeY; ++cy)
            for (int cz = 0; cz < config.tilseSizeZ; ++cz)
                GetChunk(cx * config.chunkSizeX, cy * config.chunkSizeY, cz * config.chunkSizeZ, true);
}

// Fills a box as large as the target from this volume, starting at (x, y, z), and writes it at the
// given offset in the target. Air is copied as well, so it overwrites solid voxels there.
void Volume::CopyToVolume(Volume& target, int x, int y, int z, bool xFlip, bool yFlip, bool zFlip, bool rebuild,
                          int xOffset, int yOffset, int zOffset) {
    const int tx = target.Config().xSize, ty = target.Config().ySize, tz = target.Config().zSize;
    // Raise and lower have to be paired; the loop between them has no early return.
    VoxelCollector::RaisePauseChunkProcessing();
    for (int i = 0; i < tx; ++i)
        for (int j = 0; j < ty; ++j)
            for (int k = 0; k < tz; ++k) {
                // A flip mirrors within the target's width: with `tx` = 4, i = 0 reads x + 3 and i
                // = 3 reads x.
                const int sx = x + (xFlip ? tx - 1 - i : i);
                const int sy = y + (yFlip ? ty - 1 - j : j);
                const int sz = z + (zFlip ? tz - 1 - k : k);
                const int dx = xOffset + i, dy = yOffset + j, dz = zOffset + k;
                // An offset pushes part of the box past the target's edge; that part is dropped.
                if (!target.IsVoxelChunkInRange(dx, dy, dz))
                    continue;
                const std::uint8_t value = GetValue(sx, sy, sz);
                const std::uint8_t color = GetColor(sx, sy, sz);
                // Without `rebuild` the clean writes are used, and this method asks for no remesh
                // afterwards.
                if (rebuild) {
                    target.SetValue(dx, dy, dz, value);
                    target.SetColor(dx, dy, dz, color);
                } else {
                    target.SetValueClean(dx, dy, dz, value);
                    target.SetColorClean(dx, dy, dz, color);
                }
            }
    VoxelCollector::LowerPauseChunkProcessing();
}

// Compares sizes, then voxels, ignoring how either volume is cut into chunks. Colours count only
// where there is a voxel, so air with different leftover colour bytes is still equal.
bool Volume::Equals(const Volume& other) const {
    const VolumeConfig& a = Config();
    const VolumeConfig& b = other.Config();
    if (a.xSize != b.xSize || a.ySize != b.ySize || a.zSize != b.zSize)
        return false;
    for (int x = 0; x < a.xSize; ++x)
        for (int y = 0; y < a.ySize; ++y)
            for (int z = 0; z < a.zSize; ++z) {
                const std::uint8_t value = GetValue(x, y, z);
                if (value != other.GetValue(x, y, z))
                    return false;
                if (value != 0 && GetColor(x, y, z) != other.GetColor(x, y, z))
                    return false;
            }
    return true;
}

std::vector<Voxel> Volume::ToVoxelArray() const {
    // Coordinates are bytes: voxels beyond 255 on an axis cannot be told apart, so they are left out.
    std::vector<Voxel> voxels;
    const VolumeConfig& config = Config();
    const int xMax = std::min(config.xSize, 256), yMax = std::min(config.ySize, 256),
              zMax = std::min(config.zSize, 256);
    // Air is skipped. Each record is filled in the order x, z, y, so voxel (1, 2, 3) is pushed as
    // 1, 3, 2 and its colour.
    for (int x = 0; x < xMax; ++x)
        for (int y = 0; y < yMax; ++y)
            for (int z = 0; z < zMax; ++z)
                if (GetValue(x, y, z) != 0)
                    voxels.push_back({static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(z),
                                      static_cast<std::uint8_t>(y), GetColor(x, y, z)});
    return voxels;
}

// Joins the chunks' boxes after shifting each by its chunk's origin. The result is in voxels
// relative to the volume, without the world scale or the transform.
engine::Bounds Volume::GetBounds() const {
    constexpr float none = static_cast<float>(std::numeric_limits<int>::min());
    int min[3] = {std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
    int max[3] = {std::numeric_limits<int>::min(), std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};
    bool any = false;
    for (const auto& chunk : data->AllChunks()) {
        const ChunkBounds box = chunk->Bounds();
        // An empty chunk would otherwise stretch the result with the limits of a box that holds
        // nothing.
        if (box.IsEmpty())
            continue;
        any = true;
        const int lo[3] = {box.minWidth + chunk->xOffset, box.minHeight + chunk->yOffset,
                           box.minDepth + chunk->zOffset};
        const int hi[3] = {box.maxWidth + chunk->xOffset, box.maxHeight + chunk->yOffset,
                           box.maxDepth + chunk->zOffset};
        for (int axis = 0; axis < 3; ++axis) {
            min[axis] = std::min(min[axis], lo[axis]);
            max[axis] = std::max(max[axis], hi[axis]);
        }
    }
    engine::Bounds bounds;
    // With no voxels at all the extents are about -2.1 billion around a zero centre, which sets
    // this case apart from a small box at the origin.
    if (!any) {
        bounds.center = engine::Vector3(0);
        bounds.extents = engine::Vector3(none);
        return bounds;
    }
    const engine::Vector3 lo(min[0], min[1], min[2]), hi(max[0], max[1], max[2]);
    bounds.extents = (hi - lo) * 0.5f;
    bounds.center = lo + bounds.extents;
    return bounds;
}

// Counts the chunks that this camera should show but that still lack a current mesh. The object's
// state and layer are tested first, which spares the others the lock on the bounds and the view
// test.
int Volume::ChunksWithoutMesh(const engine::Camera& camera) const {
    const float voxelSize = Config().volumeWorldSize;
    int missing = 0;
    for (const engine::Ref<Chunk>& chunk : chunks) {
        if (!chunk || !chunk->Object().ActiveInHierarchy() || !camera.cullingMask.Contains(chunk->Object().Layer()))
            continue;
        // A chunk without voxels has nothing to mesh, so it never counts as missing.
        const ChunkBounds bounds = chunk->Data()->Bounds();
        if (bounds.IsEmpty() || chunk->HasCurrentMesh())
            continue;
        // The box is scaled to the voxel size and moved into world space by the chunk's own
        // transform before it is tested against the view.
        if (camera.Sees(bounds.GetBounds(voxelSize).Transformed(chunk->GetTransform().LocalToWorld())))
            ++missing;
    }
    return missing;
}

int Volume::ChunksWithoutMeshInView(const engine::Camera& camera) {
    int missing = 0;
    for (const engine::Ref<Volume>& volume : engine::Scenes::FindComponents<Volume>())
        missing += volume->ChunksWithoutMesh(camera);
    return missing;
}

void Volume::DestroyOnIdle() {
    StartRoutine(DestroyWhenIdle(0.1f));
}

// Polls until no chunk is queued or being rebuilt, then destroys the object. The list is fetched
// anew each round, and a volume without chunks passes at once because `all_of` is true for an
// empty range.
engine::Routine Volume::DestroyWhenIdle(float interval) {
    while (true) {
        const auto present = data->AllChunks();
        if (std::all_of(present.begin(), present.end(),
                        [](const auto& chunk) { return chunk->Status() == RebuildStatus::Idle; })) {
            // This destroys the volume that the routine belongs to, so no member may be used after
            // it.
            engine::DestroyImmediately(engine::Ref<engine::SceneObject>(Object()));
            co_return;
        }
        co_await engine::RealSeconds(interval);
    }
}

void Volume::AddColliders() {
    for (const engine::Ref<Chunk>& chunk : Chunks()) {
        engine::MeshCollider& collider = chunk->Object().AddComponent<engine::MeshCollider>();
        collider.SetConvex(Config().convexColliders);
        // Only a mesh with vertices is handed over; otherwise the collider starts without a shape.
        if (chunk->GetMesh() && chunk->GetMesh()->VertexCount() > 0)
            collider.SetMesh(*chunk->GetMesh());
        chunk->SetCollider(collider);
    }
}

// Removes every mesh collider on the chunk's object, not just the one the chunk remembers, and
// then clears that reference so it does not outlive its target.
void Volume::RemoveColliders() {
    for (const engine::Ref<Chunk>& chunk : Chunks()) {
        for (const engine::Ref<engine::MeshCollider>& collider : chunk->GetComponents<engine::MeshCollider>())
            engine::DestroyImmediately(engine::Ref<engine::Component>(collider.Get()));
        chunk->SetCollider({});
    }
}

// All present chunks share this one material; a chunk created later starts with the null material
// set in `GetChunkInstance`.
void Volume::SetMaterial(std::shared_ptr<engine::Material> material) {
    for (const engine::Ref<Chunk>& chunk : Chunks())
        chunk->SetMaterial(material);
}

// Repeats for the present chunks the step that `GetChunkInstance` runs once a new chunk has its
// geometry.
void Volume::ReadjustScaling() {
    for (const engine::Ref<Chunk>& chunk : Chunks())
        chunk->ReadjustScaling();
}

} // namespace holdvane
