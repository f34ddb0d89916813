#include "engine/reflect/type_registry.h"
#include "voxel/meshing/marching_cubes_settings.h"
#include "voxel/voxel_types.h"

namespace holdvane {

void RegisterVoxelMeshingTypes() {
    engine::TypeRegistry::Add<MarchingCubesSettings>();
}

} // namespace holdvane
