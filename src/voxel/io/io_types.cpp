/*
 * One function that adds the VOX importer component to the engine's type registry.
 */
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "voxel/io/vox_format_importer.h"
#include "voxel/voxel_types.h"

namespace holdvane {

void RegisterVoxelIoTypes() {
    engine::TypeRegistry::Add<VoxFormatImporter>();
}

} // namespace holdvane
