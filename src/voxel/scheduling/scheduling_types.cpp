/*
 * Gives the scheduling enums and the collector's settings text names for the engine's reflection,
 * and registers them. Each Describe here lists the values or fields of one type, while
 * RegisterVoxelSchedulingTypes hands three enums and five classes to the registry in one call. The
 * cache classes keep their own Describe functions beside their code.
 */
#include "engine/reflect/type_builder.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/scheduling/volume_cache.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/scheduling/voxel_debug.h"
#include "voxel/voxel_types.h"

namespace holdvane {

void Describe(engine::TypeBuilder<RebuildType>& type) {
    // Text and enumerator are paired by hand, so an enumerator added to the enum has no name here
    // until it gets a line of its own.
    type.Value("Coroutine", RebuildType::Coroutine).Value("MultiThread", RebuildType::MultiThread);
}

void Describe(engine::TypeBuilder<ThreadPriority>& type) {
    type.Value("Lowest", ThreadPriority::Lowest)
        .Value("BelowNormal", ThreadPriority::BelowNormal)
        .Value("Normal", ThreadPriority::Normal)
        .Value("AboveNormal", ThreadPriority::AboveNormal)
        .Value("Highest", ThreadPriority::Highest);
}

void Describe(engine::TypeBuilder<DefaultVolumeSource>& type) {
    type.Value("MainMap", DefaultVolumeSource::MainMap)
        .Value("Manual", DefaultVolumeSource::Manual)
        .Value("Raycast", DefaultVolumeSource::Raycast);
}

void VoxelCollector::Describe(engine::TypeBuilder<VoxelCollector>& type) {
    // A field's name is separate from its member pointer: renaming the member in code leaves the
    // described name as it was.
    type.Base<engine::Component>();
    type.Field("colorsConfig", &VoxelCollector::colorsConfig);
    type.Field("rebuildType", &VoxelCollector::rebuildType);
    type.Field("autoStartRebuilder", &VoxelCollector::autoStartRebuilder);
    type.Field("rebuildGameplaySettings", &VoxelCollector::rebuildGameplaySettings);
    type.Field("multithreadedRebuildAmount", &VoxelCollector::multithreadedRebuildAmount);
    type.Field("meshRebuildAmount", &VoxelCollector::meshRebuildAmount);
    type.Field("mainthreadOperationsAmount", &VoxelCollector::mainthreadOperationsAmount);
    type.Field("threadPriority", &VoxelCollector::threadPriority);
}

void RegisterVoxelSchedulingTypes() {
    engine::TypeRegistry::Add<RebuildType, ThreadPriority, DefaultVolumeSource, VoxelCollector, VolumeCacheData,
                              VolumeCache, VolumeCachePoolObject, VoxelDebug>();
}

} // namespace holdvane
