#pragma once

namespace holdvane {

// Each folder of the voxel engine describes its own types; `RegisterVoxelTypes` calls these in this order.
void RegisterVoxelStorageTypes();
void RegisterVoxelSchedulingTypes();
void RegisterVoxelMeshingTypes();
void RegisterVoxelNavigationTypes();
void RegisterVoxelObjectsTypes();
/// Collapse, falling pieces, debris, attachments and shared materials.
void RegisterVoxelDebrisTypes();

void RegisterVoxelTypes();

} // namespace holdvane
