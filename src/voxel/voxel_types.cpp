#include "voxel/voxel_types.h"

namespace holdvane {

void RegisterVoxelTypes() {
    RegisterVoxelObjectsTypes();
}

} // namespace holdvane
