#include "multiplayer/multiplayer_init_voxel.h"

#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "match/game_manager.h"
#include "multiplayer/cars/multiplayer_car_controller_voxel.h"
#include "vehicle/vehicle.h"

namespace holdvane {

bool MultiplayerInitVoxel::IsPositionOutsidePlayersViewport(const engine::Vector3& position, float maxDistance) {
    if (!GameplayCamera)
        return true;
    const engine::Vector3 v = GameplayCamera->WorldToViewportPoint(position);
    return v.z < -0.1f || v.x < -0.1f || v.y < -0.1f || v.x > 1.1f || v.z > maxDistance;
}

float MultiplayerInitVoxel::DistanceFromCamera(const engine::Vector3& position) {
    if (!GameplayCamera)
        return 99999.f;
    return engine::Distance(GameplayCamera->GetTransform().Position(), position);
}

void MultiplayerInitVoxel::ActivateAllLocalCars() {
    // TODO(multiplayer): only each local participant's current car once participants and car sequences exist;
    // remote cars are switched on by their own peers.
    const auto cars = MultiplayerCarControllerVoxel::AllCars();
    for (const engine::Ref<MultiplayerCarControllerVoxel>& car : cars) {
        if (!car)
            continue;
        car->ActivateCar();
        if (const auto match = GameManager::Instance(); match && car->isLocalPlayerCar)
            match->OnVehicleLoaded(car->Vehicle());
    }
}

} // namespace holdvane
