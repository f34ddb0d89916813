#include "voxel/meshing/meshing_types.h"

#include "engine/reflect/type_registry.h"
#include "voxel/meshing/marching_cubes_settings.h"

namespace holdvane {

void RegisterVoxelMeshingTypes() {
    engine::TypeRegistry::Add<MarchingCubesSettings>();
}

} // namespace holdvane
