/*
 * Registers the voxel engine's reflected types in one call: first each folder's own, then the
 * action, map and volume types added directly below.
 */
#include "voxel/voxel_types.h"

#include "engine/reflect/type_builder.h"
#include "voxel/moving_volume.h"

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
    engine::TypeRegistry::Add<OnMoveAction, MovingMap::MapType, ComplexVolume, MovingMap, MovingVolume>();
}

} // namespace holdvane
