/*
 * Adds the voxel meshing component and its settings to the engine's type registry in a single
 * call.
 */
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "voxel/meshing/marching_cubes_settings.h"
#include "voxel/meshing/metaball_blob.h"
#include "voxel/voxel_types.h"

namespace holdvane {

void RegisterVoxelMeshingTypes() {
    engine::TypeRegistry::Add<MarchingCubesSettings, MetaballBlob>();
}

} // namespace holdvane
