/*
 * Edits voxels inside the current modification zone and probes a volume along directions. Callers
 * without a volume get one from ZoneWorkingVolume, and the edit is dropped if there is none.
 * Filling and setting values are packed into operations and handed to VoxelCollector, so a caller
 * can't count on the change being there on return, while colouring and terrain building write
 * directly with chunk processing paused. The probing and averaging helpers together sample colours
 * around a voxel.
 */
#include "engine/math/scalar.h"
#include "voxel/editing/voxel_mods.h"
#include "voxel/editing/zone_operations.h"
#include "voxel/objects/general/general.h"
#include "voxel/objects/general/voxel_cell.h"
#include "voxel/objects/zone/model_capturer.h"
#include "voxel/procedural/perlin_noise.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_data.h"

#include <cmath>
#include <memory>
#include <mutex>

namespace holdvane {

namespace {

// Indices reach callers through GetLookAroundDirections, so the order matters: 0 to 5 are the face
// neighbours, 9 to 16 the corners, and 6, 7, 8 and 17 the diagonals in the horizontal plane.
constexpr engine::Vector3 lookAround[]{
    {0, 0, 1},  {0, 0, -1}, {-1, 0, 0},  {1, 0, 0},  {0, 1, 0},   {0, -1, 0}, {1, 0, 1},    {-1, 0, -1}, {1, 0, -1},
    {-1, 1, 1}, {1, 1, 1},  {-1, 1, -1}, {1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {-1, 0, 1},
};

} // namespace

// The capturer's volume takes precedence over the one last given by the collector's raycast. The
// result is a borrowed pointer and may be null.
Volume* General::ZoneWorkingVolume() {
    if (const engine::Ref<ModelCapturer> capturer = ModelCapturer::Instance; capturer && capturer->volume)
        return capturer->volume.Get();
    return VoxelCollector::RaycastVolume().Get();
}

void General::FillVolumeInsides(Volume& volume) {
    auto operation = std::make_shared<FillInsidesOperation>();
    operation->zone = ZoneBox::Unrotated();
    // Zone and data have to be set before the hand-over, since the operation may run on another
    // thread from then on.
    operation->SetVolume(volume.Data());
    VoxelCollector::AddMultithreadOperation(std::move(operation), 0);
}

void General::SetZone(int value) {
    if (Volume* volume = ZoneWorkingVolume())
        SetZone(*volume, value);
}

void General::SetZone(Volume& volume, int value) {
    auto operation = std::make_shared<SetValueZoneOperation>();
    operation->value = value;
    operation->zone = ZoneBox::Rotated();
    // The colours picked in the capturer's scanner limit the write, as they do for the zone colour tool's own.
    if (const engine::Ref<ModelCapturer> capturer = ModelCapturer::Instance; capturer && capturer->scanScript)
        if (const std::shared_ptr<ZoneColors>& colors = capturer->scanScript->Colors()) {
            // The picked indexes are shared with other users of ZoneColors, so they are read under
            // its mutex; the lock is released before the operation is handed over.
            const std::lock_guard lock(colors->mutex);
            operation->filter = colors->filteredColorIndexes;
        }
    operation->SetVolume(volume.Data());
    VoxelCollector::AddMultithreadOperation(std::move(operation), 0);
}

void General::SetZoneColor(std::uint8_t value) {
    if (Volume* volume = ZoneWorkingVolume())
        SetZoneColor(*volume, value);
}

void General::SetZoneColor(Volume& volume, std::uint8_t value) {
    // Lives until the function returns, so the whole box is written before chunk processing
    // resumes. Unlike SetZone, the scanner's picked colours don't limit this write.
    const ChunkProcessingPause pause;
    ZoneBox::Rotated().ForEachCell([&](int x, int y, int z) { volume.SetColor(x, y, z, value); });
}

void General::BuildWithPerlin2D(Volume& volume, int seed, int octNum, float frq, float amp) {
    const ChunkProcessingPause pause;
    const PerlinNoise noise(seed);
    const ZoneBox zone = ZoneBox::Rotated();
    for (int i = 0; i < zone.size[0]; ++i)
        for (int j = 0; j < zone.size[2]; ++j) {
            // Noise is sampled at offsets within the zone, not at volume coordinates, so one seed
            // gives the same relief wherever the zone stands.
            const float value = noise.FractalNoise2D(static_cast<float>(i), static_cast<float>(j), octNum, frq, amp);
            // Shifts noise centred on 0 into a share of the zone's height: with height 10, a value
            // of 0 fills 5 cells and -0.25 fills 2. Cells from there up are written as 0, which
            // clears what stood in them.
            const int height = TruncateToCell((value + 0.5f) * static_cast<float>(zone.size[1]));
            for (int k = 0; k < zone.size[1]; ++k)
                volume.SetValue(zone.start[0] + i, zone.start[1] + k, zone.start[2] + j, k < height ? 1 : 0);
        }
}

// Walks from start until it meets a filled voxel (true) or leaves the zone (false); start itself
// is not tested. Only a voxel met on the first step adds its colour. With direction (1, 0, 0), one
// three steps away returns true but leaves colors unchanged.
bool General::CheckDirectionForVoxel(const VolumeData& volume, const engine::Vector3& start,
                                     const engine::Vector3& direction, std::vector<engine::Color>& colors,
                                     const Int3& zoneStart, const Int3& zoneSize) {
    // Compares squared length, so a step shorter than about 0.00001 is refused; it might never
    // carry the position out of the zone.
    if (Dot(direction, direction) < 1e-10f) {
        VoxelCollector::SafeDebug("Direction was 0,0,0, aborting to avoid infinite loop");
        return false;
    }
    const ZoneBox zone{zoneStart, zoneSize};
    engine::Vector3 position = start;
    for (int step = 1;; ++step) {
        position = position + direction;
        if (!zone.Contains(position.x, position.y, position.z))
            return false;
        const int x = TruncateToCell(position.x), y = TruncateToCell(position.y), z = TruncateToCell(position.z);
        if (volume.GetValue(x, y, z) == 0)
            continue;
        if (step == 1) {
            const auto palette = volume.Palette();
            const std::uint8_t color = volume.GetColor(x, y, z);
            // White stands in when there is no palette or the index lies past its end.
            colors.push_back(palette && color < palette->size() ? (*palette)[color] : engine::Color::white);
        }
        return true;
    }
}

engine::Vector3 General::GetLookAroundDirections(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(lookAround)))
        return {};
    return lookAround[index];
}

engine::Color General::AverageColor(std::span<const engine::Color> colors) {
    // Returns transparent black and avoids dividing by zero. Otherwise alpha is averaged like the
    // other channels: (1, 0, 0, 1) with (0, 0, 0, 0) gives (0.5, 0, 0, 0.5).
    if (colors.empty())
        return {0, 0, 0, 0};
    engine::Color sum(0, 0, 0, 0);
    for (const engine::Color& color : colors)
        sum = sum + color;
    return sum * (1.f / static_cast<float>(colors.size()));
}

} // namespace holdvane
