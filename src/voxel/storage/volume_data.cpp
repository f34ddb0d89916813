/*
 * Maps volume coordinates to chunks and passes voxel reads and writes on to the chunk found.
 * `Init` derives the shifts and masks from the settings and `MakeGrid` sizes the slot table; both
 * must have run before a lookup finds anything. A lookup checks the range, shifts the coordinates
 * to a slot index and copies the slot's pointer under the lock. The write paths differ in whether
 * they create a missing chunk and whether they yield to a running rebuild.
 */
#include "voxel/storage/volume_data.h"

#include "engine/core/main_thread.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/voxel_properties.h"

#include <bit>
#include <functional>

namespace holdvane {

namespace {
// Rounds down, so shifts match the real edge only for powers of two: 16 has bit width 5 and gives
// 4, but 24 gives 4 as well.
int Log2(int edge) {
    return edge > 0 ? std::bit_width(static_cast<unsigned>(edge)) - 1 : 0;
}
} // namespace

void VolumeData::Init() {
    const auto update = [](int& field, int value) {
        // Workers read these while the volume runs: a repeated set-up that changes nothing writes nothing.
        if (field != value)
            field = value;
    };
    // The edges come first because the counts below divide by them, and the minimum of 1 keeps
    // that division valid. With sizes 64, 32, 48 and edges of 16, zChunks is 3 and zyChunks is 2 *
    // 3 = 6, so voxel (20, 5, 40) lies in chunk (1, 0, 2), slot 2 + 6 + 0 = 8.
    update(xChunkSize, std::max(1, config.chunkSizeX));
    update(yChunkSize, std::max(1, config.chunkSizeY));
    update(zChunkSize, std::max(1, config.chunkSizeZ));
    update(zChunks, config.zSize / zChunkSize);
    update(zyChunks, (config.ySize / yChunkSize) * zChunks);
    update(xPoTChunkSize, Log2(xChunkSize));
    update(yPoTChunkSize, Log2(yChunkSize));
    update(zPoTChunkSize, Log2(zChunkSize));
}

void VolumeData::MakeGrid() {
    grid = GridStructure(config.xSize, config.ySize, config.zSize, config.chunkSizeX, config.chunkSizeY,
                         config.chunkSizeZ);
    std::lock_guard lock(slotsMutex);
    slotCount = static_cast<std::size_t>(std::max(0, grid.Sectors()));
    // Drops the table's hold on earlier chunks too, so calling this again empties the volume.
    slots.assign(slotCount, nullptr);
}

// Hands out a shared pointer copied under the lock, so the chunk outlives a later clearing of its
// slot.
std::shared_ptr<ChunkData> VolumeData::ChunkAt(int index) const {
    std::lock_guard lock(slotsMutex);
    if (index < 0 || static_cast<std::size_t>(index) >= slots.size())
        return nullptr;
    return slots[index];
}

std::shared_ptr<ChunkData> VolumeData::ChunkOfVoxel(int x, int y, int z, bool force) const {
    if (!IsVoxelChunkInRange(x, y, z))
        return nullptr;
    const int index = ChunkIndexOf(x, y, z);
    if (auto present = ChunkAt(index))
        return present;
    // Chunks are scene objects: only the main thread brings one back.
    if (!force || IsDead() || !engine::MainThread::IsCurrent() || !owner)
        return nullptr;
    // The slot lock is not held here, so the component can fill the slot. Reading the slot again
    // returns null if it stayed empty.
    owner->GetChunk(x, y, z, true);
    return ChunkAt(index);
}

std::shared_ptr<ChunkData> VolumeData::ChunkDirect(int cx, int cy, int cz) const {
    // Each axis is tested by itself, since a too large cz would otherwise land in the next
    // column's slots.
    if (cx < 0 || cy < 0 || cz < 0 || cx >= grid.Rows() || cy >= grid.Cols() || cz >= grid.Depth())
        return nullptr;
    // Same order as `Flatten`: with 2 columns and depth 3, chunk (1, 0, 2) gives 2 + 3 * (0 + 1 *
    // 2) = 8.
    return ChunkAt(cz + grid.Depth() * (cy + cx * grid.Cols()));
}

void VolumeData::SetSlot(int index, std::shared_ptr<ChunkData> chunk) {
    std::lock_guard lock(slotsMutex);
    if (index >= 0 && static_cast<std::size_t>(index) < slots.size())
        slots[index] = std::move(chunk);
}

// A snapshot without the gaps, so a position in the result is not a slot index.
std::vector<std::shared_ptr<ChunkData>> VolumeData::AllChunks() const {
    std::lock_guard lock(slotsMutex);
    std::vector<std::shared_ptr<ChunkData>> present;
    present.reserve(slots.size());
    for (const auto& chunk : slots)
        if (chunk)
            present.push_back(chunk);
    return present;
}

int VolumeData::GetChunkCount() const {
    std::lock_guard lock(slotsMutex);
    return static_cast<int>(std::count_if(slots.begin(), slots.end(), [](const auto& c) { return c != nullptr; }));
}

std::uint8_t VolumeData::GetValue(int x, int y, int z, bool force) const {
    const auto chunk = ChunkOfVoxel(x, y, z, force);
    return chunk ? chunk->GetBrick(chunk->Flatten3DIndex(x, y, z)) : 0;
}

std::uint8_t VolumeData::GetColor(int x, int y, int z, bool force) const {
    const auto chunk = ChunkOfVoxel(x, y, z, force);
    return chunk ? chunk->GetColor(chunk->Flatten3DIndex(x, y, z)) : 0;
}

engine::Color VolumeData::GetColorRGB(int x, int y, int z) const {
    const std::uint8_t color = GetColor(x, y, z);
    const auto colors = Palette();
    // No palette, or a colour byte past its end, gives transparent black. A missing chunk reads as
    // colour 0 and so yields the palette's first entry.
    if (!colors || color >= colors->size())
        return engine::Color{0, 0, 0, 0};
    return (*colors)[color];
}

bool VolumeData::IsEnabled(int x, int y, int z) const {
    const auto chunk = ChunkOfVoxel(x, y, z, false);
    return chunk && chunk->IsEnabled(chunk->Flatten3DIndex(x, y, z));
}

bool VolumeData::IsEnabledAndTransparent(int x, int y, int z, bool& transparent) const {
    transparent = false;
    const auto chunk = ChunkOfVoxel(x, y, z, false);
    return chunk && chunk->IsEnabledAndTransparent(chunk->Flatten3DIndex(x, y, z), transparent);
}

// The outputs are cleared when there is no chunk or the voxel is durable. They stay filled when
// the voxel is merely empty or indestructible, so a false result does not imply a null chunk.
bool VolumeData::CheckValueAndState(int x, int y, int z, std::shared_ptr<ChunkData>& chunk, int& chunkIndex,
                                    int& index) const {
    const auto clear = [&] {
        chunk.reset();
        chunkIndex = 0;
        index = 0;
        return false;
    };
    if (!IsVoxelChunkInRange(x, y, z))
        return clear();
    chunkIndex = ChunkIndexOf(x, y, z);
    chunk = ChunkAt(chunkIndex);
    if (!chunk)
        return clear();
    index = chunk->Flatten3DIndexNoClamp(x - chunk->xOffset, y - chunk->yOffset, z - chunk->zOffset);
    const std::uint8_t brick = chunk->GetBrick(index);
    const auto properties = chunk->Properties();
    auto lock = chunk->Lock();
    if (properties->IsDurable(*chunk, index)) {
        // The chunk's lock is released before queueing, and `clear` comes last because it resets
        // the pointer being queued.
        lock.unlock();
        VoxelCollector::AddMeToRebuildQueue(chunk, false);
        return clear();
    }
    // Only the lowest bit marks a solid voxel: a brick of 3 passes, a brick of 2 does not.
    return (brick & 1) && !properties->Indestructible(*chunk, index);
}

void VolumeData::SetValue(int x, int y, int z, int value) {
    const auto chunk = ChunkOfVoxel(x, y, z, false);
    if (!chunk || chunk->Status() == RebuildStatus::Rebuilding)
        return;
    chunk->SetBrick(x - chunk->xOffset, y - chunk->yOffset, z - chunk->zOffset, value);
}

// Unlike `SetValue`, this does not look at the rebuild status, so the write also lands while the
// chunk is `Rebuilding`.
void VolumeData::SetValueClean(int x, int y, int z, std::uint8_t value) {
    if (const auto chunk = ChunkOfVoxel(x, y, z, false))
        chunk->SetBrickClean(x - chunk->xOffset, y - chunk->yOffset, z - chunk->zOffset, value);
}

void VolumeData::SetValueAndColor(int x, int y, int z, std::uint8_t value, std::uint8_t color) {
    // On the main thread this creates a missing chunk, which `SetValue` never does.
    const auto chunk = ChunkOfVoxel(x, y, z, true);
    if (!chunk)
        return;
    const int lx = GetOffsetX(x), ly = GetOffsetY(y), lz = GetOffsetZ(z);
    chunk->SetBrick(lx, ly, lz, value);
    chunk->SetColor(chunk->Flatten3DIndexNoClamp(lx, ly, lz), color);
}

void VolumeData::SetColor(int x, int y, int z, std::uint8_t value) {
    const auto chunk = ChunkOfVoxel(x, y, z, true);
    if (!chunk || chunk->Status() == RebuildStatus::Rebuilding)
        return;
    // The byte lands first, so that the remesh it asks for sees it.
    chunk->SetColor(chunk->Flatten3DIndex(x, y, z), value);
    VoxelCollector::AddMeToRebuildQueue(chunk, false);
}

void VolumeData::SetColorClean(int x, int y, int z, std::uint8_t value) {
    if (const auto chunk = ChunkOfVoxel(x, y, z, true))
        chunk->SetColor(chunk->Flatten3DIndex(x, y, z), value);
}

void VolumeData::IterateAndSetValue(int minX, int maxX, int minY, int maxY, int minZ, int maxZ, std::uint8_t value) {
    // Raise and lower must stay paired: a return between them would leave the pause raised.
    VoxelCollector::RaisePauseChunkProcessing();
    for (int x = minX; x < maxX; ++x)
        for (int y = minY; y < maxY; ++y)
            for (int z = minZ; z < maxZ; ++z)
                if (IsVoxelChunkInRange(x, y, z))
                    SetValue(x, y, z, value);
    VoxelCollector::LowerPauseChunkProcessing();
}

void VolumeData::IterateAndSetValueAndColor(int minX, int maxX, int minY, int maxY, int minZ, int maxZ,
                                            std::span<const std::uint8_t> states,
                                            std::span<const std::uint8_t> colors) {
    VoxelCollector::RaisePauseChunkProcessing();
    const std::int64_t dy = maxY - minY, dz = maxZ - minZ;
    for (int x = minX; x < maxX; ++x)
        for (int y = minY; y < maxY; ++y)
            for (int z = minZ; z < maxZ; ++z) {
                // Counted from the box's own corner, so voxels outside the volume still use up
                // their entries and the rest stay aligned. For dy = 4 and dz = 8, offset (1, 2, 3)
                // gives (1 * 4 + 2) * 8 + 3 = 51. Voxels beyond the end of either array are
                // skipped.
                const std::int64_t i = ((x - minX) * dy + (y - minY)) * dz + (z - minZ);
                if (i < 0 || static_cast<std::size_t>(i) >= states.size() ||
                    static_cast<std::size_t>(i) >= colors.size())
                    continue;
                if (IsVoxelChunkInRange(x, y, z))
                    SetValueAndColor(x, y, z, states[i], colors[i]);
            }
    VoxelCollector::LowerPauseChunkProcessing();
}

// The caller shares ownership, so its palette stays valid after `SetPalette` swaps in another.
std::shared_ptr<const std::vector<engine::Color>> VolumeData::Palette() const {
    std::lock_guard lock(paletteMutex);
    return palette;
}

void VolumeData::SetPalette(std::shared_ptr<const std::vector<engine::Color>> colors) {
    std::lock_guard lock(paletteMutex);
    palette = std::move(colors);
}

// Derived from the address: stable while the object lives, but not unique or fit for saving.
int VolumeData::HashCode() const {
    return static_cast<int>(std::hash<const void*>{}(this));
}

} // namespace holdvane
