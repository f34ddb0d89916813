#pragma once

#include "engine/core/ref.h"
#include "voxel/storage/chunk_bounds.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace holdvane {

class Chunk;
class MeshBuilder;
class VolumeData;
struct ChunkCache;
struct VoxelProperties;

/// A chunk's remeshing state.
enum class RebuildStatus : std::int32_t {
    Idle = 0,
    InQueue = 1,          ///< waiting in a queue of the collector
    Rebuilding = 2,       ///< being remeshed by the single-routine form, on the main thread
    RebuildingInGame = 3, ///< being remeshed on a worker thread
};

/// The six sides of a chunk, as face constants and as indices of its neighbour links.
enum ChunkSide : int {
    TOP = 0,    ///< +y, the top neighbour
    BOTTOM = 1, ///< -y, the bottom neighbour
    SOUTH = 2,  ///< -z, the front neighbour
    NORTH = 3,  ///< +z, the rear neighbour
    WEST = 4,   ///< -x, the left neighbour
    EAST = 5,   ///< +x, the right neighbour
};

/// The voxels of one chunk, apart from its scene component so that queues and workers can hold them safely past the
/// component's destruction: `IsDead` tells them to drop it. Per voxel there is one brick byte (bit 0 solid, bits 1 to 7
/// the type value that only `VoxelProperties` interprets; 0 is air) and one colour byte (an index into the palette),
/// in two flat arrays laid out x-major, then y, then z: index = x * yzSize + y * zSize + z.
///
/// Threads. The geometry (sizes, strides, offsets, grid place) is set on the main thread before the data is shared
/// and never changes after. Everything else is guarded by the chunk's lock: the arrays, the bounds, the rebuild status
/// with `rebuildRequired`, the neighbour links, the lent mesh builder and the self-repair record. Public operations
/// take the lock themselves; those named `Unlocked` expect the caller to hold it (`Lock`). No operation holds two
/// chunks' locks at once: side effects on neighbours and queues happen after the lock is released.
///
/// Cached props share their arrays with every instance. A chunk copies a shared array before its first write to it,
/// so writing one instance never changes another.
class ChunkData : public std::enable_shared_from_this<ChunkData> {
public:
    ChunkData();
    ChunkData(const ChunkData&) = delete;
    ChunkData& operator=(const ChunkData&) = delete;

    /// Sizes the chunk (edges xSize, ySize, zSize, powers of two) and derives its strides, masks and shifts.
    void SetGeometry(int sizeX, int sizeY, int sizeZ);

    // Index functions; (x, y, z) are chunk-local unless said otherwise.
    /// Masked, so volume coordinates give the same index as local ones.
    int Flatten3DIndex(int x, int y, int z) const {
        return yzSize * (x & sharedSizeX) + zSize * (y & sharedSizeY) + (z & sharedSizeZ);
    }
    int Flatten3DIndexNoClamp(int x, int y, int z) const { return z + x * yzSize + y * zSize; }
    std::array<int, 3> Deflatten3DIndex(int index) const {
        return {(index >> zyPoT) & sharedSizeX, (index >> zPoT) & sharedSizeY, index & sharedSizeZ};
    }
    int VoxelCount() const { return xSize * yzSize; }
    bool IsVoxelInRange(int x, int y, int z) const {
        return x >= 0 && x < xSize && y >= 0 && y < ySize && z >= 0 && z < zSize;
    }

    /// The lock that guards everything but the geometry. It is re-entrant, so a property test may lock it again.
    std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(mutex); }

    // Arrays.
    /// False for a chunk made without arrays (allocated on first need by `FillData`).
    bool HasArrays() const;
    /// Two zeroed arrays of the chunk's size; existing ones of that size are zeroed in place (copied first if shared).
    void Initiate();
    /// Makes sure the chunk has arrays of its own before destruction changes it: a shared brick array is copied, a
    /// missing pair is allocated.
    void FillData();
    /// Shares a cached chunk's arrays, bounds and manager data; `wasModified` is left to the caller.
    void ShareCachedArrays(const std::shared_ptr<ChunkCache>& cache);
    bool SharesCachedData() const;

    // Reads: out of the arrays' range, or without arrays, they give 0.
    std::uint8_t GetBrick(int index) const;
    std::uint8_t GetBrick(int x, int y, int z) const { return GetBrick(Flatten3DIndex(x, y, z)); }
    std::uint8_t GetColor(int index) const;
    std::uint8_t GetColor(int x, int y, int z) const { return GetColor(Flatten3DIndex(x, y, z)); }
    bool IsEnabled(int index) const { return GetBrick(index) & 1; }
    /// Solid, and whether it is see-through; a failing transparency test counts as not solid.
    bool IsEnabledAndTransparent(int index, bool& transparent) const;
    int EnabledCount() const;
    /// See `Chunk::IsDataEmpty`.
    bool IsDataEmpty(bool allEmpty, bool ignoreColors, bool ignoreAdditional) const;

    // Unlocked reads, for code that holds the lock. Unchecked.
    std::uint8_t BrickUnlocked(int index) const { return (*bricks)[index]; }
    std::uint8_t ColorUnlocked(int index) const { return (*colors)[index]; }
    const std::uint8_t* BricksUnlocked() const { return bricks ? bricks->data() : nullptr; }
    const std::uint8_t* ColorsUnlocked() const { return colors ? colors->data() : nullptr; }
    /// Layer `layer` of the voxel manager's additional bytes, 0 where there is none.
    std::uint8_t AdditionalUnlocked(int layer, int index) const;

    // Writes. See `Chunk` for which ones remesh and warn.
    /// The full write: bytes, bounds, attachments, self-repair record, remesh request of this chunk and of every
    /// neighbour that the voxel touches, the collapse check and the cache's repair. Safe from any thread.
    void SetBrick(int x, int y, int z, int value);
    /// Bytes, bounds and attachments (judged by the solid bit) only.
    void SetBrickClean(int index, std::uint8_t value);
    /// Bytes and bounds only, judged by the whole byte; no attachments.
    void SetBrickClean(int x, int y, int z, std::uint8_t value);
    void SetColor(int index, std::uint8_t value);
    /// Zeroes both arrays (a shared pair is dropped for zeroed arrays of its own) and empties the bounds.
    void ResetVoxels();
    /// Records a voxel for the next self-repair, when the volume is self-repairing.
    void Repair(int index);
    void InitSelfRepairing();
    /// Restores the voxels recorded since the last repair; true when it did anything.
    bool SelfRepair();

    // Bounds, under the lock.
    ChunkBounds Bounds() const;
    void SetBounds(const ChunkBounds& bounds);
    /// New bounds; with `checkStates` every voxel whose brick byte is not 0 is added.
    void InitChunkBounds(bool checkStates);

    // Per-voxel meaning.
    std::shared_ptr<const VoxelProperties> Properties() const;
    void SetProperties(std::shared_ptr<const VoxelProperties> properties);
    /// The voxel manager's additional byte layers, indexed like the bricks.
    void SetAdditionalData(std::vector<std::vector<std::uint8_t>> layers);
    /// One byte of an additional layer; outside the layers it is dropped. For code that holds the lock.
    void SetAdditionalUnlocked(int layer, int index, std::uint8_t value);

    // Neighbours, by `ChunkSide`. Links may be empty at the volume's edge or where a chunk was removed.
    std::shared_ptr<ChunkData> Neighbour(ChunkSide side) const;
    void SetNeighbour(ChunkSide side, const std::shared_ptr<ChunkData>& neighbour);
    /// Queues the neighbours whose meshes depend on the voxel at local (x, y, z): every chunk that shares a face,
    /// an edge or a corner with it.
    void WarnNeighboursAtPosition(int x, int y, int z) const;
    /// After a bulk change: queues every neighbour whose bounds reach the shared side.
    void WarnNeighboursAboutChange() const;

    // Rebuild status. A request and a release each test the status and write the flag in one step under the lock.
    RebuildStatus Status() const { return status.load(std::memory_order_acquire); }
    void SetStatus(RebuildStatus value) { status.store(value, std::memory_order_release); }
    bool RebuildRequired() const;
    /// Under the lock: Idle becomes InQueue and true is returned (the caller enqueues it); InQueue gives false; a chunk
    /// being rebuilt is marked `rebuildRequired` and false is returned.
    bool BeginRebuildRequest();
    /// The lent mesh builder; null when none.
    std::shared_ptr<MeshBuilder> GetMeshBuilder() const;
    void SetMeshBuilder(std::shared_ptr<MeshBuilder> builder);
    /// Returns the builder (without giving it back to its pool: the caller does that) and makes the chunk Idle; when a
    /// remesh was asked meanwhile the flag is cleared and the chunk queued again at normal priority.
    std::shared_ptr<MeshBuilder> ReleaseBuilder();
    /// Consecutive failed builds; a chunk that fails too often is left Idle until its next change.
    int FailedBuilds() const { return failedBuilds.load(); }
    int CountFailedBuild() { return ++failedBuilds; }
    void ClearFailedBuilds() { failedBuilds = 0; }

    /// The component is gone: queues and workers drop the chunk when they meet it.
    bool IsDead() const { return dead.load(std::memory_order_acquire); }
    void MarkDead();

    bool WasModified() const { return wasModified.load(); }
    void SetWasModified(bool value) { wasModified = value; }

    /// The cached chunk the arrays came from, or null.
    std::shared_ptr<ChunkCache> Cache() const;

    /// Hash code used in diagnostics.
    int HashCode() const;

    // Geometry: set before the data is shared, constant after.
    int xSize = 16, ySize = 16, zSize = 16;
    int yzSize = 256;
    int sharedSizeX = 15, sharedSizeY = 15, sharedSizeZ = 15; ///< index masks, edge - 1
    int zPoT = 4, zyPoT = 8;
    int xOffset = 0, yOffset = 0, zOffset = 0;          ///< origin in volume coordinates
    int gridXIndex = 0, gridYIndex = 0, gridZIndex = 0; ///< place in the volume's chunk grid
    std::weak_ptr<VolumeData> volume;
    /// The scene component; only the main thread may use it.
    engine::Ref<Chunk> owner;

private:
    void OwnBricksUnlocked();
    void OwnColorsUnlocked();
    struct BrickChange;
    void AfterBrickChange(const BrickChange& change, int x, int y, int z) const;

    mutable std::recursive_mutex mutex;
    std::shared_ptr<std::vector<std::uint8_t>> bricks;
    std::shared_ptr<std::vector<std::uint8_t>> colors;
    bool bricksShared = false;
    bool colorsShared = false;
    std::vector<std::vector<std::uint8_t>> additional;
    std::shared_ptr<ChunkCache> cache;
    ChunkBounds bounds;
    std::shared_ptr<const VoxelProperties> properties;
    std::array<std::weak_ptr<ChunkData>, 6> neighbours;
    std::shared_ptr<MeshBuilder> meshBuilder;
    std::vector<int> modifiedBricks;
    bool recordRepairs = false;
    bool rebuildRequired = false;
    std::atomic<RebuildStatus> status{RebuildStatus::Idle};
    std::atomic<bool> wasModified{false};
    std::atomic<bool> dead{false};
    std::atomic<bool> collapsePending{false};
    std::atomic<int> failedBuilds{0};
};

} // namespace holdvane
