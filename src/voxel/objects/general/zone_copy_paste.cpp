/*
 * Copies a box of voxels into a VoxelState and writes such a state back into a volume, with the
 * box, the rotation and the last copy kept in the ModificationZoneManager singleton. The short
 * overloads fill in the zone's values and pass them on to the full ones. A copy gathers voxel
 * bytes, colors and, when the chunks agree on a configuration, layer bytes; a paste first gives
 * unconfigured chunks the state's configuration, then writes voxel by voxel, then hands changed
 * layers to the chunk data. PasteModZone reads the state that CopyModZone left in the zone.
 */
#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/iterator.h"
#include "voxel/editing/volume_undo.h"
#include "voxel/editing/voxel_mods.h"
#include "voxel/objects/general/general.h"
#include "voxel/objects/manager/voxel_manager.h"
#include "voxel/objects/states/state_cache.h"
#include "voxel/objects/zone/model_capturer.h"
#include "voxel/objects/zone/modification_zone_manager.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/voxel_properties.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

/// Holds the collector's busy flag for the length of a bulk edit, also when it fails.
class BusyFlag {
public:
    BusyFlag() { VoxelCollector::RaisePauseChunkProcessing(); }
    ~BusyFlag() { VoxelCollector::LowerPauseChunkProcessing(); }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;
};

/// Every offset of a box, z fastest, walking backwards on an axis whose limit is negative.
template <class Visit>
void ForEachOffset(const Int3& limits, Visit&& visit) {
    Velmoran::Iterator offsets(limits[0], limits[1], limits[2]);
    std::array<int, 3> offset;
    while (offsets.Iterate(offset))
        visit(Int3{offset[0], offset[1], offset[2]});
}

/// The chunk holding a volume voxel, when it exists.
engine::Ref<Chunk> ExistingChunk(const Volume& volume, const Int3& p) {
    int index = -1;
    return volume.GetChunkAndIndex(p[0], p[1], p[2], index);
}

/// The manager of a chunk whose configuration is missing, once each, for a configuration pass.
void CollectUnconfigured(const engine::Ref<Chunk>& chunk, std::vector<engine::Ref<Chunk>>& chunks) {
    if (!chunk)
        return;
    // A chunk with no manager at all falls through and counts as unconfigured too; GiveConfig adds
    // the component for it. The search below keeps the list free of repeats, since callers ask
    // once per voxel.
    const engine::Ref<VoxelManager> manager = chunk->GetVoxelManager();
    if (manager && manager->config)
        return;
    if (std::find(chunks.begin(), chunks.end(), chunk) == chunks.end())
        chunks.push_back(chunk);
}

void GiveConfig(std::span<const engine::Ref<Chunk>> chunks, const std::shared_ptr<VoxelManagerConfig>& config) {
    for (const engine::Ref<Chunk>& chunk : chunks)
        if (chunk)
            chunk->Object().GetOrAddComponent<VoxelManager>().ChangeConfig(config, false, false);
}

} // namespace

std::shared_ptr<VoxelState> General::CopyZone(Volume& volume, bool states, bool colors, Int3 start, Int3 limits,
                                              Int3 rotations) {
    const BusyFlag busy;
    ModificationZoneManager& zone = ModificationZoneManager::Instance();
    auto state = std::make_shared<VoxelState>();
    state->name = zone.stateName;
    state->listingCategory = zone.stateCategory;
    state->xSize = limits[0], state->ySize = limits[1], state->zSize = limits[2];
    state->xRotation = rotations[0], state->yRotation = rotations[1], state->zRotation = rotations[2];
    const auto count = static_cast<std::size_t>(state->VoxelCount());
    engine::LogInfo("Copying for size: {}/{}/{}", limits[0], limits[1], limits[2]);
    if (states)
        state->copiedStates.assign(count, 0);
    if (colors)
        state->copiedColors.assign(count, 0);
    state->containsStates = states;
    state->containsColors = colors;

    // The layers come along when the box's chunks share one configuration.
    std::vector<std::shared_ptr<VoxelManagerConfig>> configs;
    // Configurations are compared by pointer, and chunks without a manager or configuration do not
    // count. Two different ones in the box leave layers at 0, so the copy carries neither layer
    // bytes nor a configuration.
    for (const engine::Ref<Chunk>& chunk : AllChunksInZone(volume, start, limits))
        if (const engine::Ref<VoxelManager> manager = chunk->GetVoxelManager(); manager && manager->config)
            if (std::find(configs.begin(), configs.end(), manager->config) == configs.end())
                configs.push_back(manager->config);
    std::size_t layers = 0;
    if (configs.size() == 1) {
        state->voxelConfig = configs.front();
        state->voxelConfigApplication.assign(count, false);
        layers = state->voxelConfig->additionalData.size();
        state->additionalData.assign(layers, std::vector<std::uint8_t>(count, 0));
    }

    ForEachOffset(limits, [&](const Int3& o) {
        const auto i = static_cast<std::size_t>(state->Index(o[0], o[1], o[2]));
        // A negative index turns into a huge unsigned number in the cast, so this one comparison
        // catches both ends.
        if (i >= count)
            return;
        const Int3 p{start[0] + o[0], start[1] + o[1], start[2] + o[2]};
        if (states)
            state->copiedStates[i] = volume.GetValue(p[0], p[1], p[2], false);
        if (colors)
            state->copiedColors[i] = volume.GetColor(p[0], p[1], p[2], false);
        if (layers == 0)
            return;
        // Where no chunk or manager exists, the layer bytes stay 0 and the application mark stays
        // false.
        const engine::Ref<Chunk> chunk = ExistingChunk(volume, p);
        if (!chunk)
            return;
        const engine::Ref<VoxelManager> manager = chunk->GetVoxelManager();
        if (!manager)
            return;
        const ChunkData& data = *chunk->Data();
        const int index = data.Flatten3DIndex(p[0], p[1], p[2]);
        const auto lock = data.Lock();
        for (std::size_t l = 0; l < layers && l < manager->AdditionalData().size(); ++l)
            state->additionalData[l][i] = data.AdditionalUnlocked(static_cast<int>(l), index);
        state->voxelConfigApplication[i] = true;
    });
    return state;
}

// The rotated start and size lie along the volume's axes, so the copy turns no offsets; the
// rotations are stored in the state for the later paste.
std::shared_ptr<VoxelState> General::CopyZone(Volume& volume, bool states, bool colors) {
    const ModificationZoneManager& zone = ModificationZoneManager::Instance();
    return CopyZone(volume, states, colors, zone.zoneStartRotated, zone.zoneSizeRotated, zone.zoneRotations);
}

std::vector<engine::Ref<Chunk>> General::AllChunksInZone(const Volume& volume) {
    const ModificationZoneManager& zone = ModificationZoneManager::Instance();
    return AllChunksInZone(volume, zone.zoneStartRotated, zone.zoneSizeRotated);
}

std::vector<engine::Ref<Chunk>> General::AllChunksInZone() {
    const Volume* volume = ModificationZoneManager::Instance().GetVolume();
    return volume ? AllChunksInZone(*volume) : std::vector<engine::Ref<Chunk>>{};
}

void General::RemoveAirFromZone(const Volume& volume) {
    const ModificationZoneManager& zone = ModificationZoneManager::Instance();
    RemoveAirFromZone(volume, zone.zoneStartRotated, zone.zoneSizeRotated);
}

void General::RemoveAirFromZone() {
    if (const Volume* volume = ModificationZoneManager::Instance().GetVolume())
        RemoveAirFromZone(*volume);
}

std::shared_ptr<VoxelState> General::CopyZone() {
    Volume* volume = ModificationZoneManager::Instance().GetVolume();
    return volume ? CopyZone(*volume) : nullptr;
}

// Each offset of the range is used twice: unturned it picks the source cell of the state, turned
// and perhaps flipped it gives the target voxel. The state itself may change on the way: flags of
// empty caches are cleared and a compressed state is decompressed.
void General::PasteZone(Volume& volume, VoxelState* state, Int3 pos, Int3 rot, Int3 range, bool stretchOut, bool flipX,
                        bool flipY, bool flipZ) {
    if (!state) {
        engine::LogWarning("State pasting cancelled, State was null");
        return;
    }
    const BusyFlag busy;
    const Int3 size{state->xSize, state->ySize, state->zSize};
    const Int3 turns{std::abs(rot[0] - state->xRotation), std::abs(rot[1] - state->yRotation),
                     std::abs(rot[2] - state->zRotation)};
    if (state->containsStates && state->copiedStates.empty()) {
        engine::LogInfo("Attempted to paste an empty state cache");
        state->containsStates = false;
    }
    if (state->containsColors && state->copiedColors.empty()) {
        engine::LogInfo("Attempted to paste an empty color cache");
        state->containsColors = false;
    }
    if (state->isCompressed && !state->Decompress())
        return;
    const std::size_t layers = state->additionalData.size();

    // Runs as a pass of its own before the write, because the write skips layer bytes where a
    // chunk has no manager. Chunks that already have a configuration keep theirs.
    if (state->voxelConfig) {
        std::vector<engine::Ref<Chunk>> unconfigured;
        ForEachOffset(range, [&](const Int3& o) {
            const Int3 r = RotateStates(o, turns, false);
            CollectUnconfigured(ExistingChunk(volume, {pos[0] + r[0], pos[1] + r[1], pos[2] + r[2]}), unconfigured);
        });
        GiveConfig(unconfigured, state->voxelConfig);
    }

    const PasteType mode = ModificationZoneManager::Instance().pasteType;
    const bool flips[3]{flipX, flipY, flipZ};
    // While the authoring tools record, the whole paste becomes one step to undo.
    const engine::Ref<VolumeUndo> undo = VolumeUndo::Instance();
    VolumeUndo* recorder = undo && undo->isActive ? undo.Get() : nullptr;
    // Uses recorder without a test, so callers check it first. A target without a chunk leaves no
    // entry.
    const auto record = [&](const Int3& at, std::uint8_t value, UndoEntryType type) {
        int index = 0;
        if (const engine::Ref<Chunk> chunk = volume.GetChunkAndIndex(at[0], at[1], at[2], index))
            recorder->NewEntry(volume, volume.GetChunkIndex(*chunk), index, value, type);
    };
    std::vector<engine::Ref<Chunk>> layered;
    ForEachOffset(range, [&](const Int3& o) {
        const Int3 r = RotateStates(o, turns, false);
        Int3 source{};
        for (int a = 0; a < 3; ++a) {
            const auto axis = static_cast<std::size_t>(a);
            // An axis of length 0 has no source cell, and the remainder below would divide by
            // zero. Every offset leaves here, so nothing is pasted.
            if (size[axis] == 0)
                return;
            // Stretching scales the offset to the state: with range 8 and size 4, offset 5 gives 5
            // / 8 * 4 = 2.5, cut to cell 2. Without it the state repeats, and 5 % 4 gives cell 1.
            // The division needs the double, as 5 / 8 in integers is 0.
            source[axis] = stretchOut && range[axis] != 0
                               ? static_cast<int>(std::trunc(static_cast<double>(o[axis]) / range[axis] * size[axis]))
                               : o[axis] % size[axis];
        }
        const auto index = static_cast<std::size_t>(state->Index(source[0], source[1], source[2]));
        Int3 d{};
        // A flip mirrors the turned offset inside the range: with range 4, offset 0 lands on pos +
        // 3 and offset 3 on pos.
        for (std::size_t a = 0; a < 3; ++a)
            d[a] = flips[a] ? pos[a] + (range[a] - 1 - r[a]) : pos[a] + r[a];

        const bool hasBrick = state->containsStates && index < state->copiedStates.size();
        const bool hasColor = state->containsColors && index < state->copiedColors.size();
        const std::uint8_t brick = hasBrick ? state->copiedStates[index] : 0;
        // Entries receive the value about to be written and are made first, so the volume still
        // holds the old voxel while NewEntry runs.
        const auto normal = [&] {
            if (recorder && hasBrick)
                record(d, brick, UndoEntryType::Brick);
            if (recorder && hasColor)
                record(d, state->copiedColors[index], UndoEntryType::Color);
            if (hasBrick)
                volume.SetValue(d[0], d[1], d[2], brick);
            if (hasColor)
                volume.SetColor(d[0], d[1], d[2], state->copiedColors[index]);
        };
        switch (mode) {
        case PasteType::Normal: normal(); break;
        case PasteType::Additive:
            if (!volume.IsEnabled(d[0], d[1], d[2]))
                normal();
            break;
        // Solid source voxels replace what is there, while air in the source leaves the target
        // voxel alone. A state without bricks writes no voxel in this mode or in Cut.
        case PasteType::AdditiveOverride:
            if (hasBrick && Chunk::Enabled(brick) && ExistingChunk(volume, d))
                normal();
            break;
        case PasteType::Cut:
            if (hasBrick && Chunk::Enabled(brick))
                if (const engine::Ref<Chunk> chunk = ExistingChunk(volume, d)) {
                    ChunkData& data = *chunk->Data();
                    const int at = data.Flatten3DIndex(d[0], d[1], d[2]);
                    const auto properties = data.Properties();
                    // Cut starts from the target's own byte and switches it off; the source brick
                    // acts as a mask and its value is not copied.
                    const std::uint8_t cut = properties->SetEnabled(data.GetBrick(at), false);
                    if (recorder)
                        record(d, cut, UndoEntryType::Brick);
                    data.SetBrickClean(at, cut);
                }
            break;
        }

        // Layer bytes go where their voxel went, flips included.
        if (layers == 0)
            return;
        const engine::Ref<Chunk> chunk = ExistingChunk(volume, d);
        const engine::Ref<VoxelManager> manager = chunk ? chunk->GetVoxelManager() : engine::Ref<VoxelManager>();
        if (!manager)
            return;
        const int at = chunk->Data()->Flatten3DIndex(d[0], d[1], d[2]);
        // Bytes go into the manager's layers first, up to the smaller layer count of the two
        // sides.
        for (std::size_t l = 0; l < layers && l < manager->additionalData.size(); ++l) {
            auto& layer = manager->additionalData[l];
            if (static_cast<std::size_t>(at) < layer.size() && index < state->additionalData[l].size())
                layer[static_cast<std::size_t>(at)] = state->additionalData[l][index];
        }
        if (std::find(layered.begin(), layered.end(), chunk) == layered.end())
            layered.push_back(chunk);
    });
    // Each touched chunk gets its layers once, after the walk, not once per voxel. CopyZone reads
    // layers from the chunk data, so a later copy depends on this step.
    for (const engine::Ref<Chunk>& chunk : layered)
        chunk->Data()->SetAdditionalData(chunk->GetVoxelManager()->additionalData);
    if (recorder)
        recorder->GatherFrame();
}

// Takes the unturned zoneSize, unlike the copy, since PasteZone turns each offset itself.
void General::PasteZone(Volume& volume, VoxelState* state, bool stretchOut, bool flipX, bool flipY, bool flipZ) {
    const ModificationZoneManager& zone = ModificationZoneManager::Instance();
    PasteZone(volume, state, zone.zoneStartRotated, zone.zoneRotations, zone.zoneSize, stretchOut, flipX, flipY, flipZ);
}

void General::PasteZone(VoxelState* state, bool stretchOut, bool flipX, bool flipY, bool flipZ) {
    if (Volume* volume = ModificationZoneManager::Instance().GetVolume())
        PasteZone(*volume, state, stretchOut, flipX, flipY, flipZ);
}

void General::CopyModZone() {
    ModificationZoneManager& zone = ModificationZoneManager::Instance();
    // The scanner's tool may ask for the zone to be shrunk to its solid voxels before the copy.
    if (const engine::Ref<ModelCapturer> capturer = ModelCapturer::Instance;
        capturer && capturer->scanScript && capturer->scanScript->matchModeSize)
        RemoveAirFromZone();
    // The shrink above has to come first, since this call reads the zone's start and size. With no
    // volume the earlier copy is replaced by null and the preview is left as it was.
    zone.copiedState = CopyZone();
    if (!zone.copiedState)
        return;
    zone.SetMeshPreview();
    zone.SetPreviewEnabled(true);
}

void General::PasteModZone(bool stretchOut, bool flipX, bool flipY, bool flipZ) {
    ModificationZoneManager& zone = ModificationZoneManager::Instance();
    PasteZone(zone.copiedState.get(), stretchOut, flipX, flipY, flipZ);
}

// Turns a voxel box into chunk coordinates: start becomes the first chunk and limits the number of
// chunks per axis. Chunks that do not exist are left out of the result.
std::vector<engine::Ref<Chunk>> General::AllChunksInZone(const Volume& volume, Int3 start, Int3 limits) {
    const VolumeConfig& config = volume.Config();
    const Int3 edge{config.chunkSizeX, config.chunkSizeY, config.chunkSizeZ};
    const Int3 count{config.tilseSizeX, config.tilseSizeY, config.tilseSizeZ};
    for (std::size_t a = 0; a < 3; ++a) {
        if (edge[a] <= 0)
            return {};
        // Adds the voxels between the first chunk's edge and the start, then rounds up: with edge
        // 16, start 20 and limit 30 this is (16 + 30 + 4 - 1) / 16 = 3, for chunks 1 to 3 around
        // voxels 20 to 49. It must precede the next line, which overwrites the start it reads.
        limits[a] = std::min(count[a], (edge[a] + limits[a] + start[a] % edge[a] - 1) / edge[a]);
        start[a] = std::max(0, start[a] / edge[a]);
    }
    std::vector<engine::Ref<Chunk>> chunks;
    for (int cx = 0; cx < limits[0]; ++cx)
        for (int cy = 0; cy < limits[1]; ++cy)
            for (int cz = 0; cz < limits[2]; ++cz) {
                const int x = start[0] + cx, y = start[1] + cy, z = start[2] + cz;
                // The number of chunks was capped without regard to the start, so a box near the
                // far end can still reach past the grid.
                if (x >= count[0] || y >= count[1] || z >= count[2])
                    continue;
                if (engine::Ref<Chunk> chunk = volume.GetChunkDirect(x, y, z))
                    chunks.push_back(chunk);
            }
    return chunks;
}

// Finds the smallest box around the non-zero voxels of the given box and moves the shared zone to
// it, even when the given box is not the zone's own. A box of nothing but air leaves the zone as
// it is.
void General::RemoveAirFromZone(const Volume& volume, Int3 start, Int3 limits) {
    Int3 low{}, high{};
    bool any = false;
    ForEachOffset(limits, [&](const Int3& o) {
        const Int3 p{start[0] + o[0], start[1] + o[1], start[2] + o[2]};
        if (volume.GetValue(p[0], p[1], p[2], false) == 0)
            return;
        for (std::size_t a = 0; a < 3; ++a) {
            // The first hit sets both ends; comparing with the initial zeros would pull low down
            // to the volume's origin.
            low[a] = any ? std::min(low[a], p[a]) : p[a];
            high[a] = any ? std::max(high[a], p[a]) : p[a];
        }
        any = true;
    });
    if (!any)
        return;
    ModificationZoneManager& zone = ModificationZoneManager::Instance();
    zone.SetZoneStart(static_cast<float>(low[0]), static_cast<float>(low[1]), static_cast<float>(low[2]));
    // Both ends are inclusive, hence the + 1: voxels 3 to 7 make a size of 5.
    zone.SetSize(static_cast<float>(high[0] - low[0] + 1), static_cast<float>(high[1] - low[1] + 1),
                 static_cast<float>(high[2] - low[2] + 1));
    zone.UpdateValuesFromTransform();
}

// Walks the zone's unturned size and turns each offset, as the paste does. Chunks are gathered
// first and configured afterwards, and those with a configuration keep it.
void General::ValidateConfigsInZone(const std::shared_ptr<VoxelManagerConfig>& config) {
    if (!config)
        return;
    ModificationZoneManager& zone = ModificationZoneManager::Instance();
    Volume* volume = zone.GetVolume();
    if (!volume)
        return;
    std::vector<engine::Ref<Chunk>> unconfigured;
    ForEachOffset(zone.zoneSize, [&](const Int3& o) {
        const Int3 r = RotateStates(o, zone.zoneRotations, false);
        const Int3 p{zone.zoneStartRotated[0] + r[0], zone.zoneStartRotated[1] + r[1], zone.zoneStartRotated[2] + r[2]};
        CollectUnconfigured(ExistingChunk(*volume, p), unconfigured);
    });
    GiveConfig(unconfigured, config);
}

} // namespace holdvane
