#pragma once

namespace holdvane {

void RegisterVoxelMeshingTypes();

} // namespace holdvane
