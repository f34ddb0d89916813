#include "multiplayer/multiplayer_types.h"

#include "engine/reflect/type_builder.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_reset_modifications.h"
#include "multiplayer/pool_container.h"
#include "multiplayer/pool_object.h"

namespace holdvane {

void RegisterMultiplayerTypes() {
    engine::TypeRegistry::Add<PoolObject, PoolContainer, MultiplayerCarControllerVoxel, MultiplayerInitVoxel,
                              PlayerResetModifications>();
}

} // namespace holdvane
