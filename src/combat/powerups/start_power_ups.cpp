/*
 * Turns the ids chosen in the pre-match slots into power-ups and fires them on the local player's
 * car when the lights turn green. At start the component gets a spawner for the container template
 * and listens for the lights; at green a routine takes a container, lets it assign the power-ups,
 * waits five frames and then broadcasts them. The slots are static state of CarSettingsHandler and
 * are emptied by the assignment, so the result has to be kept in the component and the container.
 */
#include "combat/powerups/start_power_ups.h"

#include "combat/powerups/power_up.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "garage/cars/car_settings_handler.h"
#include "hud/start_lights.h"
#include "level/spawn_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/pool_object.h"
#include "progression/loot/loot_power_up_select.h"

#include <algorithm>

namespace holdvane {

// MultiplayerPowerUpsContainer -----------------------------------------------------------------------------------

std::vector<std::shared_ptr<PowerUp>> MultiplayerPowerUpsContainer::AssignPowerUps(engine::SceneObject& /*target*/,
                                                                                   int viewID) {
    std::vector<std::string> ids;
    // Online the id list stays empty, so the result is empty too, while the rest of the method
    // still runs and resets the container and the slots.
    if (!MultiplayerInitVoxel::UseMultiplayer())
        for (const auto& slot : CarSettingsHandler::powerUpSlots)
            if (slot && !slot->empty)
                ids.push_back(slot->powerUpID);
    if (LootPowerUpSelect::Instance)
        LootPowerUpSelect::Instance->ButtonsUnselect();
    // Fresh power-ups each time: a pooled container may serve several matches.
    powerUps.clear();
    // An id for which no instance comes back is left out, so the list can be shorter than
    // powerUpIDs.
    for (const std::string& id : powerUpIDs)
        if (auto made = PowerUpDataHandler::GetPowerUpInstance(id, viewID))
            powerUps.push_back(std::move(made));
    newPowers.clear();
    for (const std::string& id : ids) {
        // Matches by the id in the record, not by position. Two slots with the same id get the
        // same shared instance twice; an id without a match adds nothing.
        const auto found = std::find_if(powerUps.begin(), powerUps.end(), [&](const auto& powerUp) {
            return powerUp && powerUp->data && powerUp->data->id == id;
        });
        if (found != powerUps.end())
            newPowers.push_back(*found);
    }
    // Cleared last, because the ids were read from these slots above; the list holds its own
    // copies of them.
    for (const auto& slot : CarSettingsHandler::powerUpSlots)
        if (slot)
            slot->Clear();
    return newPowers;
}

void MultiplayerPowerUpsContainer::BroadcastPowerUps(engine::SceneObject& target, bool apply, int viewID) {
    // Iterates over a copy, so that a power-up that leads to a new assignment cannot invalidate
    // the loop.
    const auto assigned = newPowers;
    for (const auto& powerUp : assigned)
        if (powerUp)
            powerUp->BroadcastPowerUp(target, apply, viewID);
}

void MultiplayerPowerUpsContainer::Describe(engine::TypeBuilder<MultiplayerPowerUpsContainer>& type) {
    type.Base<PowerUpsContainer>();
}

// StartPowerUps --------------------------------------------------------------------------------------------------

void StartPowerUps::OnStart() {
    if (!spawner)
        SpawnManager::GetSpawnManager(spawner, std::string(ContainerTemplate), {}, 1);
    StartLights::OnGreenLights.Add(this, &StartPowerUps::OnGameStart);
}

void StartPowerUps::OnDestroy() {
    StartLights::OnGreenLights.Remove(this, &StartPowerUps::OnGameStart);
}

void StartPowerUps::OnGameStart() {
    // The line-up's later cars wait switched off when the lights turn green: the start's power-ups go to the car
    // that starts.
    if (!IsActiveAndEnabled())
        return;
    StartRoutine(ApplyPowerUps());
}

// Returns early, with no container taken, on a car that is not the local player's or when there is
// no spawner.
void StartPowerUps::Prepare() {
    if (!carControllerVoxel)
        carControllerVoxel = GetComponent<MultiplayerCarControllerVoxel>();
    if (!carControllerVoxel || !carControllerVoxel->IsLocalPlayersCar || !spawner)
        return;
    tempGO = spawner->GetSpawn();
    if (!tempGO)
        return;
    if (const auto pooled = tempGO->GetComponent<IPoolObject>())
        pooled->SetActive(true);
    else
        tempGO->SetActive(true);
    AddPowerUp(Object(), carControllerVoxel->myID);
}

void StartPowerUps::AddPowerUp(engine::SceneObject& target, int viewID) {
    // tempGO is set by Prepare, so a call before that does nothing.
    if (!spawner || !tempGO)
        return;
    if (const auto container = tempGO->GetComponent<MultiplayerPowerUpsContainer>())
        powerUps = container->AssignPowerUps(target, viewID);
}

engine::Routine StartPowerUps::ApplyPowerUps() {
    Prepare();
    // The assignment is done before the wait and the broadcast after it. The controller is tested
    // again afterwards because it may have gone during those frames; for another player's car the
    // list is normally empty and the routine ends here.
    for (int i = 0; i < 5; ++i)
        co_await engine::EndOfFrame();
    if (powerUps.empty() || !carControllerVoxel)
        co_return;
    const auto applying = powerUps;
    for (const auto& powerUp : applying)
        if (powerUp)
            powerUp->BroadcastPowerUp(Object(), true, carControllerVoxel->myID);
}

void StartPowerUps::Describe(engine::TypeBuilder<StartPowerUps>& type) {
    type.Base<engine::Component>();
    type.Field("carControllerVoxel", &StartPowerUps::carControllerVoxel);
    type.Command("Prepare", &StartPowerUps::Prepare);
    type.Command("OnGameStart", &StartPowerUps::OnGameStart);
}

} // namespace holdvane
