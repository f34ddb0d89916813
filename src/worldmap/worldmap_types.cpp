#include "worldmap/worldmap_types.h"

#include "engine/reflect/type_builder.h"
#include "worldmap/map/level_manager.h"
#include "worldmap/map/world_anchor.h"
#include "worldmap/map/world_group.h"
#include "worldmap/menu/sliding_window.h"
#include "worldmap/progress/level_config.h"
#include "worldmap/progress/world_handler.h"

namespace holdvane {

void RegisterWorldmapTypes() {
    engine::TypeRegistry::Add<VoxelLevel::LevelGroup, VoxelLevel::LevelConfig, VoxelLevel::WorldHandler>();
    engine::TypeRegistry::Add<SlidingWindows::SlidingWindowManager, SlidingWindows::SlidingWindow>();
    engine::TypeRegistry::Add<VoxelLevel::WorldAnchor::Type, VoxelLevel::WorldAnchor, VoxelLevel::WorldGroup,
                              VoxelLevel::LevelManager>();
    RegisterEndscreensTypes();
}

} // namespace holdvane
