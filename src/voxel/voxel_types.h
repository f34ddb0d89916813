#pragma once

namespace holdvane {

// Each folder of the voxel world describes its own types; `RegisterVoxelTypes` calls these in this order.
void RegisterVoxelObjectsTypes();

void RegisterVoxelTypes();

} // namespace holdvane
