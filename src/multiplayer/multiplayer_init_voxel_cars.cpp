#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"
#include "vehicle/vehicle.h"

#include <algorithm>

// The cars this device simulates: their activation once a level has loaded, their controls, and what becomes of them
// when the match ends.

namespace holdvane {

namespace {

bool Playing() {
    const auto match = GameManager::Instance();
    return match && match->State() == GameState::Playing;
}

} // namespace

void MultiplayerInitVoxel::ActivateAllLocalCars() {
    // Assigning a car raises events whose handlers may register more participants.
    const auto entities = PlayerEntities;
    for (const auto& entity : entities) {
        if (!entity->IsLocal())
            continue;
        const std::vector<int> ids = entity->GetAllCarIDs();
        for (const int id : ids) {
            const CarRef car = entity->GetCar(id);
            if (!car)
                continue;
            if (car == entity->GetCurrentCar()) {
                NewCarAssigned(*entity, {}, car);
                // TODO(multiplayer): online, the local networked player sends the new-car call with -999 as the old
                // car's id.
                if (entity->IsLocalPlayer())
                    if (const auto match = GameManager::Instance())
                        match->OnVehicleLoaded(car->Vehicle());
            } else {
                car->Object().SetActive(false);
            }
            if (const auto body = car->GetComponent<engine::Rigidbody>())
                body->SetDetectCollisions(true);
        }
    }
}

void MultiplayerInitVoxel::EnableAllPlayersControls() {
    const auto entities = PlayerEntities;
    for (const auto& entity : entities)
        if (const CarRef car = entity->GetCurrentCar())
            car->EnablePlayerControl(false);
}

void MultiplayerInitVoxel::DisableAllPlayersControls() {
    const auto listed = cars;
    for (const auto& car : listed)
        if (car)
            car->DisablePlayerControl();
}

void MultiplayerInitVoxel::DeactivateAllCarsOnGameFinished() {
    const auto listed = cars;
    for (const auto& car : listed)
        if (car)
            car->DeactivateCar(true);
    DisableAllPlayersControls();
}

void MultiplayerInitVoxel::DisableAllCarsOnGameHidden() {
    const auto listed = cars;
    for (const auto& car : listed)
        if (car && car->IsLocalCar())
            car->Object().SetActive(false);
}

void MultiplayerInitVoxel::DespawnPlayerCar() {
    DespawningCar.Raise();
    if (const auto match = GameManager::Instance())
        if (const auto vehicle = match->Vehicle()) {
            engine::Transform& car = vehicle->GetTransform();
            engine::DestroyImmediately(car.Parent() ? car.Parent()->Object() : car.Object());
        }
    if (UseMultiplayer())
        return;
    const auto listed = cars;
    for (auto car = listed.rbegin(); car != listed.rend(); ++car)
        if (*car) {
            engine::Transform& body = (*car)->GetTransform();
            engine::DestroyImmediately(body.Parent() ? body.Parent()->Object() : body.Object());
        }
}

void MultiplayerInitVoxel::ClearData() {
    if (!UseMultiplayer())
        ClearEntities();
    // TODO(combat): PowerUpSync::ClearData once the power-up registry exists.
    localCarViewID = -1;
}

void MultiplayerInitVoxel::KillYourself() {
    if (!Playing())
        return;
    const CarRef car = GetCurrentLocalCar();
    if (!car || car->IsResetting)
        return;
    const auto& entity = car->Entity();
    if (!entity || (entity->livesLeft() <= 0 && !entity->unlimitedLives()))
        return;
    car->SetIsAlive(false);
    if (const auto collections = CollectionsManager::Instance())
        collections->NewCollect(car->myID, engine::Vector3(0), "Suicides", 1, true, false);
}

void MultiplayerInitVoxel::ResetLocalCarToSpawnPoint() {
    if (!Playing())
        return;
    const CarRef car = GetCurrentLocalCar();
    if (car && car->IsAlive())
        car->ResetToSpawnPoint(false, false, true, {}, {}, true, true);
}

} // namespace holdvane
