#include "voxel/voxel_types.h"

namespace holdvane {

void RegisterVoxelTypes() {
    RegisterVoxelStorageTypes();
    RegisterVoxelSchedulingTypes();
    RegisterVoxelMeshingTypes();
    RegisterVoxelNavigationTypes();
    RegisterVoxelObjectsTypes();
    RegisterVoxelDebrisTypes();
    RegisterVoxelIoTypes();
    RegisterVoxelEditingTypes();
}

} // namespace holdvane
