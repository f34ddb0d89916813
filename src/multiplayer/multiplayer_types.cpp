#include "multiplayer/multiplayer_types.h"

#include "engine/reflect/type_builder.h"
#include "multiplayer/cars/multiplayer_car_controller_voxel.h"

namespace holdvane {

void RegisterMultiplayerTypes() {
    engine::TypeRegistry::Add<MultiplayerCarControllerVoxel>();
}

} // namespace holdvane
