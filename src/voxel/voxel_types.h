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
/// VOX files and the authoring tools' undo.
void RegisterVoxelIoTypes();
void RegisterVoxelEditingTypes();

void RegisterVoxelTypes();

} // namespace holdvane
