/*
 * Hands the voxel navigation mesh's two source components and its builder to the engine's type
 * registry in one call.
 */
#include "engine/reflect/type_registry.h"
#include "voxel/navigation/voxel_map_nav_mesh_builder.h"
#include "voxel/navigation/voxel_map_nav_mesh_source.h"
#include "voxel/voxel_types.h"

namespace holdvane {

void RegisterVoxelNavigationTypes() {
    engine::TypeRegistry::Add<VoxelMapNavMeshSource, NavMeshBuildSourcePositionUpdater, VoxelMapNavMeshBuilder>();
}

} // namespace holdvane
