#pragma once

#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "voxel/storage/grid_structure.h"
#include "voxel/storage/volume_config.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace holdvane {

class ChunkData;
class Volume;
class VolumeCacheData;

/// The voxels of one volume, apart from its scene component so that queued operations and workers can read and write
/// them safely, also after the component is gone (`IsDead`). It holds the settings, the chunk grid and the slots of
/// the chunks' data; voxel access by volume coordinates is shifts and masks.
///
/// Threads. Settings and grid are set on the main thread before the data is shared and are constant after. The slots
/// take their own lock. A missing chunk is created only on the main thread (through the component); elsewhere a read
/// of it gives 0 and a write to it is dropped.
class VolumeData : public std::enable_shared_from_this<VolumeData> {
public:
    /// Derives chunk edges, counts and shifts from `config`.
    void Init();
    /// The grid of `config`'s sizes cut by its chunk edges, with every slot empty.
    void MakeGrid();

    bool IsVoxelChunkInRange(int x, int y, int z) const {
        return x >= 0 && x < grid.sizeX && y >= 0 && y < grid.sizeY && z >= 0 && z < grid.sizeZ;
    }
    bool IsXInRange(int x) const { return x >= 0 && x < grid.sizeX; }
    bool IsYInRange(int y) const { return y >= 0 && y < grid.sizeY; }
    bool IsZInRange(int z) const { return z >= 0 && z < grid.sizeZ; }

    /// Chunk index of a voxel by shifts: cx * zyChunks + cy * zChunks + cz.
    int ChunkIndexOf(int x, int y, int z) const {
        return Flatten(x >> xPoTChunkSize, y >> yPoTChunkSize, z >> zPoTChunkSize);
    }
    int Flatten(int cx, int cy, int cz) const { return cz + cx * zyChunks + cy * zChunks; }
    int GetOffsetX(int x) const { return x & (xChunkSize - 1); }
    int GetOffsetY(int y) const { return y & (yChunkSize - 1); }
    int GetOffsetZ(int z) const { return z & (zChunkSize - 1); }
    int ChunkSlots() const { return static_cast<int>(slotCount); }

    /// The slot's data, or null. Never creates.
    std::shared_ptr<ChunkData> ChunkAt(int index) const;
    /// The data of the chunk holding an in-range voxel, or null. On the main thread with `force`, a missing chunk is
    /// created first.
    std::shared_ptr<ChunkData> ChunkOfVoxel(int x, int y, int z, bool force = false) const;
    /// Chunk coordinates, unchecked apart from the grid's range.
    std::shared_ptr<ChunkData> ChunkDirect(int cx, int cy, int cz) const;
    void SetSlot(int index, std::shared_ptr<ChunkData> chunk);
    /// Every present chunk, in slot order.
    std::vector<std::shared_ptr<ChunkData>> AllChunks() const;
    int GetChunkCount() const;

    // Reads: 0 or false outside the volume or without a chunk. `force` re-creates a missing chunk on the main thread.
    std::uint8_t GetValue(int x, int y, int z, bool force = true) const;
    std::uint8_t GetColor(int x, int y, int z, bool force = true) const;
    engine::Color GetColorRGB(int x, int y, int z) const;
    bool IsEnabled(int x, int y, int z) const;
    bool IsEnabledAndTransparent(int x, int y, int z, bool& transparent) const;
    /// The damage test of the destruction shapes: whether the voxel may be destroyed. A durable voxel never is here:
    /// its chunk is queued for remeshing and false is returned.
    bool CheckValueAndState(int x, int y, int z, std::shared_ptr<ChunkData>& chunk, int& chunkIndex, int& index) const;

    // Writes; outside the volume they are ignored.
    /// The full write. Dropped while the chunk is `Rebuilding` or when it is missing.
    void SetValue(int x, int y, int z, int value);
    /// Bytes and bounds only; dropped when the chunk is missing.
    void SetValueClean(int x, int y, int z, std::uint8_t value);
    /// The full write of the brick, then the colour byte.
    void SetValueAndColor(int x, int y, int z, std::uint8_t value, std::uint8_t color);
    /// The colour byte, then a remesh request. Dropped while the chunk is `Rebuilding`.
    void SetColor(int x, int y, int z, std::uint8_t value);
    void SetColorClean(int x, int y, int z, std::uint8_t value);
    /// Over the half-open box, x outermost, then y, then z.
    void IterateAndSetValue(int minX, int maxX, int minY, int maxY, int minZ, int maxZ, std::uint8_t value);
    void IterateAndSetValueAndColor(int minX, int maxX, int minY, int maxY, int minZ, int maxZ,
                                    std::span<const std::uint8_t> states, std::span<const std::uint8_t> colors);

    /// The component is gone.
    bool IsDead() const { return dead.load(std::memory_order_acquire); }
    void MarkDead() { dead.store(true, std::memory_order_release); }

    /// The palette that colour bytes index.
    std::shared_ptr<const std::vector<engine::Color>> Palette() const;
    void SetPalette(std::shared_ptr<const std::vector<engine::Color>> colors);

    int HashCode() const;

    VolumeConfig config;
    GridStructure grid;
    int xPoTChunkSize = -1, yPoTChunkSize = -1, zPoTChunkSize = -1; ///< log2 of the chunk edges
    int xChunkSize = 0, yChunkSize = 0, zChunkSize = 0;
    int zyChunks = 0; ///< chunks in one x-slab
    int zChunks = 0;
    /// Lane of the collector that handles this volume's chunks and operations; -1 until bound.
    std::atomic<int> processingThread{-1};
    std::atomic<bool> selfRepairing{false};
    std::atomic<int> viewID{-1}; ///< the car whose body this is, or -1
    /// Shared pre-built data, when the volume was made from a cache.
    std::shared_ptr<VolumeCacheData> cacheData;
    /// The scene component; only the main thread may use it.
    engine::Ref<Volume> owner;

private:
    mutable std::mutex slotsMutex;
    std::vector<std::shared_ptr<ChunkData>> slots;
    std::size_t slotCount = 0;
    mutable std::mutex paletteMutex;
    std::shared_ptr<const std::vector<engine::Color>> palette;
    std::atomic<bool> dead{false};
};

} // namespace holdvane
