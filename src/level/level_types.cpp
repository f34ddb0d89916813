#include "level/level_types.h"

#include "engine/reflect/type_builder.h"
#include "level/blueprints/states_blueprint.h"
#include "level/blueprints/volume_blueprint.h"
#include "level/custom/custom_element.h"
#include "level/custom/custom_object.h"
#include "level/custom/custom_point.h"
#include "level/hazards/bomb_trigger.h"
#include "level/hazards/falling_trigger.h"
#include "level/healing/healing_cube.h"
#include "level/multiplayer_spawn_point_voxel.h"
#include "level/reset/car_reset_platform.h"
#include "level/serializable_transform_element.h"
#include "level/set_min_map_position.h"
#include "level/spawn_manager.h"
#include "level/voxel_level_element.h"
#include "level/voxel_level_element_container.h"

namespace holdvane {

void RegisterLevelTypes() {
    engine::TypeRegistry::Add<BombTrigger, BombEMPTrigger>();
    engine::TypeRegistry::Add<SpawnManager, CarResetPlatform, HealingCube, MultiplayerSpawnPointVoxel, TransformValue,
                              SerializableTransformElement>();
    engine::TypeRegistry::Add<VoxelLevelElementEntry, std::vector<VoxelLevelElementEntry>, SceneryElementTag,
                              VoxelLevelElement, VoxelLevelElementContainer>();
    engine::TypeRegistry::Add<CustomElementParameters, CustomElement, CustomTrigger, CustomCondition, CustomAction,
                              PresetModification, CustomSpawnSerialized, std::vector<CustomSpawnSerialized>,
                              CustomObject>();
    engine::TypeRegistry::Add<FallingTrigger, FallingTriggerLevelElement, WaterFallingTrigger, SetLevelMinMapPosition,
                              SetMinMapPosition>();
    engine::TypeRegistry::Add<VolumeBlueprint, PositionWithOrientation, StatesToPaste, StatesBlueprint>();
}

} // namespace holdvane
