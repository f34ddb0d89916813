#include "worldmap/worldmap_types.h"

#include "engine/reflect/type_builder.h"
#include "worldmap/progress/level_config.h"

namespace holdvane {

void RegisterWorldmapTypes() {
    engine::TypeRegistry::Add<VoxelLevel::LevelGroup, VoxelLevel::LevelConfig>();
}

} // namespace holdvane
