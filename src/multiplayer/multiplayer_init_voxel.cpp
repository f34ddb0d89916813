#include "multiplayer/multiplayer_init_voxel.h"

#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "vehicle/vehicle.h"

#include <algorithm>
#include <vector>

namespace holdvane {

namespace {

std::vector<engine::Ref<MultiplayerCarControllerVoxel>>& Registered() {
    static std::vector<engine::Ref<MultiplayerCarControllerVoxel>> cars;
    return cars;
}

} // namespace

void MultiplayerInitVoxel::RegisterCar(MultiplayerCarControllerVoxel& car) {
    auto& cars = Registered();
    std::erase_if(cars, [](const auto& listed) { return !listed; });
    if (std::find(cars.begin(), cars.end(), engine::Ref<MultiplayerCarControllerVoxel>(&car)) != cars.end())
        return;
    cars.emplace_back(&car);
    OnNewCarRegistered.Raise(car);
}

void MultiplayerInitVoxel::UnregisterCar(MultiplayerCarControllerVoxel& car) {
    auto& cars = Registered();
    const auto found = std::find(cars.begin(), cars.end(), engine::Ref<MultiplayerCarControllerVoxel>(&car));
    if (found == cars.end())
        return;
    OnCarUnregistered.Raise(car);
    cars.erase(std::find(cars.begin(), cars.end(), engine::Ref<MultiplayerCarControllerVoxel>(&car)));
}

engine::Ref<MultiplayerCarControllerVoxel> MultiplayerInitVoxel::GetCar(int viewID) {
    for (const auto& car : Registered())
        if (car && car->myID == viewID)
            return car;
    return {};
}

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
