#include "multiplayer/multiplayer_car_controller_voxel.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "vehicle/damage/car_voxel_collision.h"

namespace holdvane {

void MultiplayerCarControllerVoxel::OnStart() {
    // TODO(multiplayer): the view id comes from the car's networked object.
    if (myID == -2)
        if (const auto collision = GetComponent<CarVoxelCollision>())
            myID = collision->viewID;
    MultiplayerInitVoxel::RegisterCar(*this);
}

void MultiplayerCarControllerVoxel::OnDestroy() {
    MultiplayerInitVoxel::UnregisterCar(*this);
}

void MultiplayerCarControllerVoxel::Describe(engine::TypeBuilder<MultiplayerCarControllerVoxel>& type) {
    type.Base<engine::Component>();
    type.Field("myID", &MultiplayerCarControllerVoxel::myID);
}

} // namespace holdvane
