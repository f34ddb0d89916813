#include "level/level_types.h"

#include "engine/reflect/type_builder.h"
#include "level/healing/healing_cube.h"
#include "level/multiplayer_spawn_point_voxel.h"
#include "level/reset/car_reset_platform.h"
#include "level/serializable_transform_element.h"
#include "level/spawn_manager.h"

namespace holdvane {

void RegisterLevelTypes() {
    engine::TypeRegistry::Add<SpawnManager, CarResetPlatform, HealingCube, MultiplayerSpawnPointVoxel, TransformValue,
                              SerializableTransformElement>();
}

} // namespace holdvane
