/*
 * Resolves the two settings that depend on the collector; without a collector the palette is null.
 */
#include "voxel/storage/volume_config.h"

#include "voxel/scheduling/voxel_collector.h"

namespace holdvane {

std::shared_ptr<ColorPalette> VolumeConfig::GetPalette() {
    return VoxelCollector::Exists() ? VoxelCollector::Instance().colorsConfig : nullptr;
}

bool VolumeConfig::UseAO() const {
    return useAmbientOclussion && VoxelCollector::OcclusionAllowed();
}

} // namespace holdvane
