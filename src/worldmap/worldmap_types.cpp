/*
 * Hands the world map's reflected types to the engine's type registry in a handful of Add calls,
 * grouped roughly by progress, sliding windows, map, level lists and unlock dialogs. The types
 * travel as template arguments, so each header that defines one is included here. The last step
 * runs the registration of the end screens, so one call from the caller covers both areas.
 */
#include "worldmap/worldmap_types.h"

#include "engine/reflect/type_builder.h"
#include "worldmap/levels/level_list.h"
#include "worldmap/levels/level_unlock.h"
#include "worldmap/levels/mission_list.h"
#include "worldmap/map/level_manager.h"
#include "worldmap/map/world.h"
#include "worldmap/map/world_anchor.h"
#include "worldmap/map/world_camera.h"
#include "worldmap/map/world_car.h"
#include "worldmap/map/world_frame.h"
#include "worldmap/map/world_group.h"
#include "worldmap/map/world_level_button.h"
#include "worldmap/map/world_spline.h"
#include "worldmap/menu/challenges_sliding_window.h"
#include "worldmap/menu/sliding_window.h"
#include "worldmap/menu/world_map_widgets.h"
#include "worldmap/progress/level_config.h"
#include "worldmap/progress/world_handler.h"

namespace holdvane {

void RegisterWorldmapTypes() {
    engine::TypeRegistry::Add<VoxelLevel::LevelGroup, VoxelLevel::LevelConfig, VoxelLevel::WorldHandler>();
    engine::TypeRegistry::Add<SlidingWindows::SlidingWindowManager, SlidingWindows::SlidingWindow,
                              SlidingWindows::ChallengesSlidingWindow, SlidingWindows::ChallengesScreenSwipe>();
    // WorldAnchor::Type is nested in WorldAnchor but has its own entry, because naming the outer
    // type in the list does not name the inner one.
    engine::TypeRegistry::Add<VoxelLevel::WorldAnchor::Type, VoxelLevel::WorldAnchor, VoxelLevel::WorldGroup,
                              VoxelLevel::LevelManager, VoxelLevel::WorldSpline, VoxelLevel::World,
                              VoxelLevel::WorldCar, VoxelLevel::WorldCarAnimation, VoxelLevel::WorldCamera,
                              VoxelLevel::WorldLevelButton, VoxelLevel::WorldFrame, VoxelLevel::WorldLevelPage,
                              VoxelLevel::MapMiniButton, VoxelLevel::WorldDailyChallengeTimer>();
    engine::TypeRegistry::Add<LevelButton, LevelList, StarDisplay, AnimatedStarDisplay, ScenerySelectWindow,
                              SceneryButton, ChooseMissionWindow, MissionButton, MissionList>();
    engine::TypeRegistry::Add<UnlockLevel, SkipLevel, MapCompletedModal, NewCarModal>();
    // Declared in the same header and chained here; a caller of RegisterWorldmapTypes that also
    // called it would run it twice.
    RegisterEndscreensTypes();
}

} // namespace holdvane
