/*
 * Holds a chunk's voxel bytes, bounds, neighbour links and rebuild status behind one lock, for the
 * main thread and workers. Arrays may be shared with a cache and are copied just before the first
 * write to them. `SetBrick` changes the data under the lock and then, with the lock released,
 * queues remeshes and main-thread work; the `SetBrickClean` overloads and `SetColor` only store.
 * Methods that hold the lock call others that take it again, so it must be re-entrant, while those
 * ending in `Unlocked` expect the caller to hold it. `BeginRebuildRequest` and `ReleaseBuilder`
 * bracket one remesh and carry over requests that arrive during it.
 */
#include "voxel/storage/chunk_data.h"

#include "voxel/scheduling/volume_cache.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_data.h"
#include "voxel/storage/voxel_properties.h"

#include <bit>
#include <functional>

namespace holdvane {

namespace {
// Rounds down for an edge that is no power of two; 16 has bit width 5 and gives 4, and zero or
// less gives 0.
int Log2(int edge) {
    return edge > 0 ? std::bit_width(static_cast<unsigned>(edge)) - 1 : 0;
}
} // namespace

/// What a write did, for the side effects that follow it outside the lock.
struct ChunkData::BrickChange {
    bool changed = false;
    // This write turned `wasModified` from false to true; later writes leave it false until
    // `SelfRepair` clears that flag.
    bool firstModification = false;
    // A solid voxel became empty and the properties call it collapsable.
    bool collapse = false;
};

// `properties` starts with the defaults and `SetProperties` swaps null for them, so the code here
// uses the pointer without a check.
ChunkData::ChunkData() : bounds(this), properties(VoxelProperties::Defaults()) {}

// Z runs fastest, then Y, then X. With edges of 16, `yzSize` is 256 and the shifts are 4 and 8, so
// voxel (1, 2, 3) has index 256 + 32 + 3 = 291. The `sharedSize` values work as bit masks only
// when the edges are powers of two. The arrays are not resized here.
void ChunkData::SetGeometry(int sizeX, int sizeY, int sizeZ) {
    xSize = sizeX;
    ySize = sizeY;
    zSize = sizeZ;
    yzSize = ySize * zSize;
    sharedSizeX = xSize - 1;
    sharedSizeY = ySize - 1;
    sharedSizeZ = zSize - 1;
    zPoT = Log2(zSize);
    zyPoT = zPoT + Log2(ySize);
}

bool ChunkData::HasArrays() const {
    auto lock = Lock();
    const auto n = static_cast<std::size_t>(VoxelCount());
    return bricks && colors && bricks->size() == n && colors->size() == n;
}

// Zeroes in place only arrays that this chunk owns and that have the right size. Shared ones are
// replaced, since filling them would wipe the cache for every other user. The bounds are left
// alone.
void ChunkData::Initiate() {
    auto lock = Lock();
    const auto n = static_cast<std::size_t>(VoxelCount());
    if (bricks && !bricksShared && bricks->size() == n)
        std::fill(bricks->begin(), bricks->end(), 0);
    else
        bricks = std::make_shared<std::vector<std::uint8_t>>(n, 0);
    if (colors && !colorsShared && colors->size() == n)
        std::fill(colors->begin(), colors->end(), 0);
    else
        colors = std::make_shared<std::vector<std::uint8_t>>(n, 0);
    bricksShared = colorsShared = false;
}

void ChunkData::FillData() {
    auto lock = Lock();
    // Only the bricks are copied; shared colours stay shared until `SetColor` changes one.
    if (bricksShared) {
        OwnBricksUnlocked();
        return;
    }
    if (!bricks || bricks->empty() || !colors)
        Initiate();
}

void ChunkData::ShareCachedArrays(const std::shared_ptr<ChunkCache>& shared) {
    auto lock = Lock();
    cache = shared;
    const auto n = static_cast<std::size_t>(VoxelCount());
    // A missing or unusable cache gives an empty chunk with arrays of its own, though `cache`
    // still remembers what was passed.
    if (shared && shared->IsUsable(VoxelCount())) {
        bricks = shared->bricks;
        colors = shared->colors;
        bricksShared = colorsShared = true;
        bounds.ApplyChunkCache(*shared);
    } else {
        bricks = std::make_shared<std::vector<std::uint8_t>>(n, 0);
        colors = std::make_shared<std::vector<std::uint8_t>>(n, 0);
        bricksShared = colorsShared = false;
        bounds.ZeroOutValues();
    }
}

// Tells about the bricks alone: after a brick write it is false even if the colours are still the
// cache's.
bool ChunkData::SharesCachedData() const {
    auto lock = Lock();
    return bricksShared;
}

std::shared_ptr<ChunkCache> ChunkData::Cache() const {
    auto lock = Lock();
    return cache;
}

// Must run before any write to `bricks`. The copy replaces only this chunk's pointer, so other
// holders keep the old array unchanged.
void ChunkData::OwnBricksUnlocked() {
    if (bricksShared && bricks)
        bricks = std::make_shared<std::vector<std::uint8_t>>(*bricks);
    bricksShared = false;
}

void ChunkData::OwnColorsUnlocked() {
    if (colorsShared && colors)
        colors = std::make_shared<std::vector<std::uint8_t>>(*colors);
    colorsShared = false;
}

std::uint8_t ChunkData::GetBrick(int index) const {
    auto lock = Lock();
    if (!bricks || index < 0 || static_cast<std::size_t>(index) >= bricks->size())
        return 0;
    return (*bricks)[index];
}

std::uint8_t ChunkData::GetColor(int index) const {
    auto lock = Lock();
    if (!colors || index < 0 || static_cast<std::size_t>(index) >= colors->size())
        return 0;
    return (*colors)[index];
}

bool ChunkData::IsEnabledAndTransparent(int index, bool& transparent) const {
    auto lock = Lock();
    transparent = false;
    if (!bricks || index < 0 || static_cast<std::size_t>(index) >= bricks->size() || !((*bricks)[index] & 1))
        return false;
    // If the properties throw, the voxel is reported as not enabled and not transparent, and the
    // caller sees no exception.
    try {
        transparent = properties->IsTransparent(*this, index);
        return true;
    } catch (...) {
        transparent = false;
        return false;
    }
}

int ChunkData::EnabledCount() const {
    auto lock = Lock();
    if (!bricks)
        return 0;
    int count = 0;
    for (const std::uint8_t brick : *bricks)
        count += brick & 1;
    return count;
}

// The two modes differ for a byte such as 2: its solid bit is clear, so it counts as empty with
// `allEmpty`, but not otherwise.
bool ChunkData::IsDataEmpty(bool allEmpty, bool ignoreColors, bool ignoreAdditional) const {
    if (allEmpty)
        return EnabledCount() == 0;
    auto lock = Lock();
    const auto nonZero = [](const std::vector<std::uint8_t>* bytes) {
        return bytes && std::any_of(bytes->begin(), bytes->end(), [](std::uint8_t b) { return b != 0; });
    };
    if (nonZero(bricks.get()))
        return false;
    if (!ignoreColors && nonZero(colors.get()))
        return false;
    if (!ignoreAdditional)
        for (const auto& layer : additional)
            if (nonZero(&layer))
                return false;
    return true;
}

std::uint8_t ChunkData::AdditionalUnlocked(int layer, int index) const {
    if (layer < 0 || static_cast<std::size_t>(layer) >= additional.size() || index < 0 ||
        static_cast<std::size_t>(index) >= additional[layer].size())
        return 0;
    return additional[layer][index];
}

void ChunkData::SetBrick(int x, int y, int z, int value) {
    BrickChange change;
    const auto owningVolume = volume.lock();
    {
        auto lock = Lock();
        if (!bricks || !colors)
            Initiate();
        // The raw index may be meaningless for coordinates outside the chunk, so it is used only
        // once the range check has passed.
        const int index = Flatten3DIndexNoClamp(x, y, z);
        if (!IsVoxelInRange(x, y, z) || static_cast<std::size_t>(index) >= bricks->size())
            return;
        const std::uint8_t current = (*bricks)[index];
        const bool solid = value & 1;
        std::uint8_t stored = static_cast<std::uint8_t>(value);
        // With a manager's properties only bit 0 of `value` counts; the stored byte is derived
        // from the current one. With the defaults the value is stored as given.
        if (properties != VoxelProperties::Defaults())
            stored = properties->SetEnabled(current, solid);
        if (stored == current)
            return;
        change.changed = true;
        change.firstModification = !wasModified.exchange(true);
        // All three calls run while the array still holds the old byte. The bounds cope because
        // their rescans begin one plane inward of this voxel.
        if (solid != static_cast<bool>(current & 1)) {
            change.collapse = !solid && properties->IsCollapsable(*this, index);
            bounds.SetValue(x, y, z, solid);
            properties->UpdateAttachments(*this, index, solid);
        }
        // Kept for `SelfRepair`. An index may be listed more than once; repairing it again changes
        // nothing if the byte already matches.
        if (owningVolume && owningVolume->selfRepairing.load())
            modifiedBricks.push_back(index);
        OwnBricksUnlocked();
        (*bricks)[index] = stored;
    }
    // Called after the lock is released, so this chunk's lock is not held while neighbours and
    // queues are reached.
    AfterBrickChange(change, x, y, z);
}

void ChunkData::AfterBrickChange(const BrickChange& change, int x, int y, int z) const {
    if (!change.changed)
        return;
    // Needs the chunk to be owned by a `shared_ptr`, as the rebuild queue is handed shared
    // ownership.
    const auto self = std::const_pointer_cast<ChunkData>(shared_from_this());
    const auto owningVolume = volume.lock();
    if (change.firstModification && owningVolume && owningVolume->cacheData) {
        // The weak pointer keeps the queued work from prolonging the volume's life; if the volume
        // or its owner is gone by then, nothing happens.
        VoxelCollector::AddMainThreadOperation(std::function<void()>([weakVolume = std::weak_ptr(owningVolume)] {
            const auto target = weakVolume.lock();
            if (!target || !target->owner)
                return;
            Volume& scene = *target->owner;
            if (scene.myCache)
                scene.myCache->ScheduleRepair(scene);
        }));
    }
    // Joins many removals into one check: while one is pending, further ones queue nothing.
    if (change.collapse && !const_cast<ChunkData*>(this)->collapsePending.exchange(true)) {
        VoxelCollector::AddMainThreadOperation(std::function<void()>([weak = std::weak_ptr(self)] {
            const auto chunk = weak.lock();
            if (!chunk)
                return;
            // Cleared before the check runs, so a voxel removed during it can queue another.
            chunk->collapsePending = false;
            if (!chunk->IsDead() && chunk->owner)
                chunk->owner->CheckForCollapse(false, nullptr);
        }));
    }
    VoxelCollector::AddMeToRebuildQueue(self, false);
    WarnNeighboursAtPosition(x, y, z);
}

// Stores without recording the change, setting `wasModified` or queueing a remesh. Bounds and
// attachments are told only when bit 0 flips.
void ChunkData::SetBrickClean(int index, std::uint8_t value) {
    auto lock = Lock();
    if (!bricks || !colors)
        Initiate();
    if (index < 0 || static_cast<std::size_t>(index) >= bricks->size())
        return;
    const std::uint8_t current = (*bricks)[index];
    if (value == current)
        return;
    const auto [x, y, z] = Deflatten3DIndex(index);
    OwnBricksUnlocked();
    (*bricks)[index] = value;
    if ((value & 1) != (current & 1)) {
        properties->UpdateAttachments(*this, index, value & 1);
        bounds.SetValue(x, y, z, value & 1);
    }
}

void ChunkData::SetBrickClean(int x, int y, int z, std::uint8_t value) {
    auto lock = Lock();
    if (!bricks || !colors)
        Initiate();
    const int index = Flatten3DIndex(x, y, z);
    if (static_cast<std::size_t>(index) >= bricks->size())
        return;
    const std::uint8_t current = (*bricks)[index];
    if (value == current)
        return;
    // Taken back from the index, so the bounds follow the voxel that is really written. Here they
    // go by zero against non-zero, as in `InitChunkBounds`, and attachments are not told.
    const auto [lx, ly, lz] = Deflatten3DIndex(index);
    if (value == 0)
        bounds.SetValue(lx, ly, lz, 0);
    else if (current == 0)
        bounds.SetValue(lx, ly, lz, 1);
    OwnBricksUnlocked();
    (*bricks)[index] = value;
}

void ChunkData::SetColor(int index, std::uint8_t value) {
    auto lock = Lock();
    if (!bricks || !colors)
        Initiate();
    // An equal value returns before the copy below, so it does not cost the chunk its shared
    // colours.
    if (index < 0 || static_cast<std::size_t>(index) >= colors->size() || (*colors)[index] == value)
        return;
    OwnColorsUnlocked();
    (*colors)[index] = value;
}

void ChunkData::ResetVoxels() {
    auto lock = Lock();
    // If either array is shared or missing, both are replaced, which leaves the cache's bytes
    // untouched.
    if (bricksShared || colorsShared || !bricks || !colors) {
        const auto n = static_cast<std::size_t>(VoxelCount());
        bricks = std::make_shared<std::vector<std::uint8_t>>(n, 0);
        colors = std::make_shared<std::vector<std::uint8_t>>(n, 0);
        bricksShared = colorsShared = false;
    } else {
        std::fill(bricks->begin(), bricks->end(), 0);
        std::fill(colors->begin(), colors->end(), 0);
    }
    bounds.ZeroOutValues();
}

// Lists a voxel for `SelfRepair` without changing it. The index is not checked here but when it is
// used.
void ChunkData::Repair(int index) {
    const auto owningVolume = volume.lock();
    if (!owningVolume || !owningVolume->selfRepairing.load())
        return;
    auto lock = Lock();
    modifiedBricks.push_back(index);
}

void ChunkData::InitSelfRepairing() {
    auto lock = Lock();
    modifiedBricks.clear();
}

bool ChunkData::SelfRepair() {
    {
        auto lock = Lock();
        // Without a modification since the last repair the list is not even looked at.
        if (!wasModified.load())
            return false;
        while (!modifiedBricks.empty()) {
            const int index = modifiedBricks.back();
            modifiedBricks.pop_back();
            // Only makes the voxel solid again, working from its current byte; colours are not
            // touched. `SetBrickClean` records nothing, so the list only shrinks and the loop
            // ends.
            if (bricks && index >= 0 && static_cast<std::size_t>(index) < bricks->size())
                SetBrickClean(index, properties->SetEnabled((*bricks)[index], true));
        }
        // The next `SetBrick` that changes a byte then counts as a first modification again.
        wasModified = false;
    }
    VoxelCollector::AddMeToRebuildQueue(shared_from_this(), false);
    WarnNeighboursAboutChange();
    return true;
}

ChunkBounds ChunkData::Bounds() const {
    auto lock = Lock();
    return bounds;
}

void ChunkData::SetBounds(const ChunkBounds& value) {
    auto lock = Lock();
    bounds = value;
    // The copied value may point at another chunk, and rescans would then count that chunk's
    // voxels.
    bounds.chunk = this;
}

// Without `checkStates` the box is simply left empty. With it every voxel is visited and the box
// grows from the non-zero bytes.
void ChunkData::InitChunkBounds(bool checkStates) {
    auto lock = Lock();
    bounds = ChunkBounds(this);
    if (!checkStates || !bricks)
        return;
    for (int x = 0; x < xSize; ++x)
        for (int y = 0; y < ySize; ++y)
            for (int z = 0; z < zSize; ++z)
                if ((*bricks)[Flatten3DIndexNoClamp(x, y, z)] != 0)
                    bounds.SetValue(x, y, z, 1);
}

std::shared_ptr<const VoxelProperties> ChunkData::Properties() const {
    auto lock = Lock();
    return properties;
}

void ChunkData::SetProperties(std::shared_ptr<const VoxelProperties> value) {
    auto lock = Lock();
    properties = value ? std::move(value) : VoxelProperties::Defaults();
}

void ChunkData::SetAdditionalData(std::vector<std::vector<std::uint8_t>> layers) {
    auto lock = Lock();
    additional = std::move(layers);
}

// The caller must hold the lock. A layer or index that does not exist is ignored.
void ChunkData::SetAdditionalUnlocked(int layer, int index, std::uint8_t value) {
    if (layer < 0 || static_cast<std::size_t>(layer) >= additional.size() || index < 0 ||
        static_cast<std::size_t>(index) >= additional[layer].size())
        return;
    additional[layer][index] = value;
}

std::shared_ptr<ChunkData> ChunkData::Neighbour(ChunkSide side) const {
    auto lock = Lock();
    // Links are weak, so neighbours do not keep each other alive; a destroyed one comes back as
    // null.
    return neighbours[side].lock();
}

void ChunkData::SetNeighbour(ChunkSide side, const std::shared_ptr<ChunkData>& neighbour) {
    auto lock = Lock();
    neighbours[side] = neighbour;
}

void ChunkData::WarnNeighboursAtPosition(int x, int y, int z) const {
    const auto owningVolume = volume.lock();
    if (!owningVolume)
        return;
    // Each step points to the side the voxel lies on. With edges of 16, voxel (0, 5, 15) gives -1,
    // 0 and 1, so three chunks are queued: the one at lower x, the one at higher z and the one
    // diagonal to both. A corner voxel gives up to seven.
    const int dx = x == 0 ? -1 : x == sharedSizeX ? 1 : 0;
    const int dy = y == 0 ? -1 : y == sharedSizeY ? 1 : 0;
    const int dz = z == 0 ? -1 : z == sharedSizeZ ? 1 : 0;
    if (dx == 0 && dy == 0 && dz == 0)
        return;
    const VolumeConfig& config = owningVolume->config;
    // Every chunk that shares a face, an edge or a corner with the voxel: faces for visibility, the others for the
    // corner shading of their faces.
    const int xSteps = dx ? 2 : 1, ySteps = dy ? 2 : 1, zSteps = dz ? 2 : 1;
    for (int i = 0; i < xSteps; ++i)
        for (int j = 0; j < ySteps; ++j)
            for (int k = 0; k < zSteps; ++k) {
                if (i == 0 && j == 0 && k == 0)
                    continue;
                const int cx = gridXIndex + i * dx, cy = gridYIndex + j * dy, cz = gridZIndex + k * dz;
                if (cx < 0 || cy < 0 || cz < 0 || cx >= config.tilseSizeX || cy >= config.tilseSizeY ||
                    cz >= config.tilseSizeZ)
                    continue;
                VoxelCollector::AddMeToRebuildQueue(owningVolume->ChunkDirect(cx, cy, cz), false);
            }
}

// For a change of the whole chunk: goes through the six face neighbours and picks those whose box
// reaches the shared side. The east neighbour touches with its x = 0 plane, the west one with its
// last plane, measured with this chunk's own edge.
void ChunkData::WarnNeighboursAboutChange() const {
    const auto touches = [this](ChunkSide side) {
        const auto neighbour = Neighbour(side);
        if (!neighbour)
            return std::shared_ptr<ChunkData>();
        const ChunkBounds box = neighbour->Bounds();
        const bool reach = side == EAST     ? box.minWidth == 0
                           : side == WEST   ? box.maxWidth == xSize
                           : side == TOP    ? box.minHeight == 0
                           : side == BOTTOM ? box.maxHeight == ySize
                           : side == NORTH  ? box.minDepth == 0
                                            : box.maxDepth == zSize;
        return reach ? neighbour : std::shared_ptr<ChunkData>();
    };
    for (const ChunkSide side : {EAST, WEST, TOP, BOTTOM, NORTH, SOUTH})
        VoxelCollector::AddMeToRebuildQueue(touches(side), false);
}

bool ChunkData::RebuildRequired() const {
    auto lock = Lock();
    return rebuildRequired;
}

// True means the caller has moved the chunk from idle to queued. While it is queued a second
// request adds nothing; in any later state the request is remembered for `ReleaseBuilder`.
bool ChunkData::BeginRebuildRequest() {
    auto lock = Lock();
    switch (status.load()) {
    case RebuildStatus::Idle: status = RebuildStatus::InQueue; return true;
    case RebuildStatus::InQueue: return false;
    default: rebuildRequired = true; return false;
    }
}

std::shared_ptr<MeshBuilder> ChunkData::GetMeshBuilder() const {
    auto lock = Lock();
    return meshBuilder;
}

void ChunkData::SetMeshBuilder(std::shared_ptr<MeshBuilder> builder) {
    auto lock = Lock();
    meshBuilder = std::move(builder);
}

std::shared_ptr<MeshBuilder> ChunkData::ReleaseBuilder() {
    std::shared_ptr<MeshBuilder> released;
    bool again = false;
    {
        auto lock = Lock();
        released = std::move(meshBuilder);
        meshBuilder.reset();
        // The status must be idle before the new request below, which would otherwise only set
        // `rebuildRequired` again. Both change under one lock, so no request falls between them.
        status = RebuildStatus::Idle;
        again = rebuildRequired;
        rebuildRequired = false;
    }
    if (again && !IsDead())
        VoxelCollector::AddMeToRebuildQueue(shared_from_this(), false);
    return released;
}

// Nothing here clears the flag again. Once it is set, `ReleaseBuilder` asks for no further remesh
// and a queued collapse check does nothing.
void ChunkData::MarkDead() {
    dead.store(true, std::memory_order_release);
}

// Derived from the address and cut to an int, so it differs between runs and two chunks may share
// a value.
int ChunkData::HashCode() const {
    return static_cast<int>(std::hash<const void*>{}(this));
}

} // namespace holdvane
