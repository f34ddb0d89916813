/*
 * Keeps one match participant's cars, its position in the car sequence and its progress values,
 * and moves it on to its next car. AddCar and RemoveCar keep Cars and allIDs in step; the sequence
 * names cars by vehicle type, and GetCurrentCar and TrySetNextCar turn that name back into a
 * registered car. A switch made here is announced on this peer and then sent through the local
 * networked player. Progress exists twice: getters read the networked player while it is spawned,
 * and setters write the plain member first, then the networked player if this peer has state
 * authority.
 */
#include "multiplayer/player_entity.h"

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "garage/cars/car_sequence.h"
#include "hud/frame/player_status_panel.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_player.h"

#include <algorithm>

namespace holdvane {

PlayerEntity::PlayerEntity(int ownerID, int entityID, int teamID, std::shared_ptr<CarSequence> sequence, CarRef car)
    : EntityID(entityID), OwnerID(ownerID), EntityColor(MultiplayerColor::GetColor(entityID)),
      carSequence(std::move(sequence)), CurrentCar(std::move(car)) {
    // The sequence is shared, not copied, so whoever else holds it sees it rewound too.
    if (carSequence)
        carSequence->Reset();
    // Looking up an unknown id inserts an empty slot, and the reference lets the new team fill it,
    // so a later participant with the same team id gets the same object.
    auto& team = TeamEntity::AllTeams[teamID];
    if (!team)
        team = std::make_shared<TeamEntity>(teamID);
    Team = team;
}

void PlayerEntity::AddCar(MultiplayerCarControllerVoxel& car) {
    if (DoesCarWithIDBelongToThisEntity(car.myID)) {
        engine::LogError("{} ALREADY IN", car.vehicleType);
    } else {
        const bool bot = car.AI;
        // Decided again for each accepted car, so the last one registered determines the
        // participant's type.
        entityType = car.IsLocalCar() ? (bot ? EntityType::LocalBot : EntityType::LocalPlayer)
                                      : (bot ? EntityType::RemoteBot : EntityType::RemotePlayer);
        car.SetEntity(MultiplayerInitVoxel::GetEntity(EntityID));
        Cars.emplace_back(car.myID, CarRef(&car));
        allIDs.push_back(car.myID);
        // A participant without a sequence gets one holding just this first car; cars added later
        // do not extend it.
        if (!carSequence) {
            carSequence = std::make_shared<CarSequence>();
            carSequence->Cars.push_back(car.vehicleType);
            carSequence->CalculateCount();
        }
        // CurrentCar is not set here. While it is still null, a remote spare stays active until
        // HideSpareCars runs.
        if (!IsLocal() && car.IsCurrentCar())
            MultiplayerInitVoxel::NewCarAssigned(*this, {}, CarRef(&car));
        else if (!IsLocal() && CurrentCar)
            // A spare that registers after the start was announced.
            car.Object().SetActive(false);
    }
    if (MultiplayerInitVoxel::QORVXGame() && QORVXid.empty())
        QORVXid = MultiplayerInitVoxel::EntityToQORVXid(EntityID);
    QORVXName = MultiplayerInitVoxel::EntityToQORVXName(EntityID);
}

void PlayerEntity::HideSpareCars() {
    // With no current car, this deactivates all of them.
    for (const auto& [id, car] : Cars)
        if (car && car != CurrentCar)
            car->Object().SetActive(false);
}

void PlayerEntity::RemoveCar(const MultiplayerCarControllerVoxel& car) {
    const int id = car.myID;
    const auto found = std::find_if(Cars.begin(), Cars.end(), [id](const auto& entry) { return entry.first == id; });
    if (found == Cars.end())
        return;
    // CurrentCar and the sequence are left as they are, so removing the current car does not
    // select another.
    Cars.erase(found);
    std::erase(allIDs, id);
}

PlayerEntity::CarRef PlayerEntity::GetCar(int id) const {
    for (const auto& [carID, car] : Cars)
        if (carID == id)
            return car;
    engine::LogError("Entity {}: Car Not Found with index {}", EntityID, id);
    return {};
}

PlayerEntity::CarRef PlayerEntity::GetCar(const std::string& name) const {
    // The first match in registration order wins, so two cars of one type cannot be told apart by
    // name. Null references are skipped here, whereas the lookup by id returns them as they are.
    for (const auto& [carID, car] : Cars)
        if (car && car->vehicleType == name)
            return car;
    engine::LogError("Entity {}: Car Not Found with name {}", EntityID, name);
    return {};
}

PlayerEntity::CarRef PlayerEntity::GetCurrentCar() const {
    if (CurrentCar)
        return CurrentCar;
    // Before its cars are spawned, or once they are all gone, a participant has no current car; that is no missing
    // car, so nothing is logged.
    if (carSequence) {
        const bool anyCar = std::any_of(Cars.begin(), Cars.end(), [](const auto& entry) { return entry.second; });
        return anyCar ? GetCar(carSequence->GetCurrentCarName()) : CarRef();
    }
    if (MultiplayerInitVoxel::UseMultiplayer() || Cars.empty())
        return {};
    return Cars.front().second;
}

void PlayerEntity::SetCarAsCurrent(MultiplayerCarControllerVoxel& car) {
    CurrentCar = CarRef(&car);
    if (carSequence)
        carSequence->SetCarAsCurrent(car.vehicleType);
}

bool PlayerEntity::TrySetNextCar() {
    if (isFinished())
        return false;
    if (const NetworkPlayer* player = Networked(); player && player->Sequence() && !carSequence)
        carSequence = std::make_shared<CarSequence>(*player->Sequence());
    if (!carSequence) {
        engine::LogError("TrySetNextCar failed, carSequence == null");
        return false;
    }
    // Must be read before the sequence advances, because without a CurrentCar the answer comes
    // from the sequence's current name.
    const CarRef oldCar = GetCurrentCar();
    if (!carSequence->TrySetNextCar(*this))
        return false;
    CurrentCar = GetCar(carSequence->GetCurrentCarName());
    if (CurrentCar) {
        CurrentCar->IsResetting = true;
        CurrentCar->SetAliveAfterReset = true;
    }
    if (CurrentCar != oldCar) {
        MultiplayerInitVoxel::NewCarAssigned(*this, oldCar, CurrentCar);
        // The other peers repeat the switch; -1 stands for no old car.
        if (const engine::Ref<NetworkPlayer> local = NetworkPlayer::Local; local && local->IsSpawned() && CurrentCar)
            local->RpcNewCarAssigned(EntityID, oldCar ? oldCar->myID : -1, CurrentCar->myID);
    } else if (CurrentCar) {
        // The lookup gave the same car again, for example when the next entry has the same vehicle
        // type, so there is no switch to announce and the car is reactivated by its reset.
        CurrentCar->SetActiveAfterReset = true;
    }
    return true;
}

bool PlayerEntity::DoesCarWithIDBelongToThisEntity(int id) const {
    return std::find(allIDs.begin(), allIDs.end(), id) != allIDs.end();
}

bool PlayerEntity::IsAlive() const {
    // Compares with the registered cars, not the sequence's length. With three cars, index 1 gives
    // 1 < 2 and counts as alive; index 2 leaves it to the current car. The cast makes an empty
    // list give -1 instead of wrapping around.
    if (carSequence && carSequence->GetCurrentCarIndex() < static_cast<int>(Cars.size()) - 1)
        return true;
    const CarRef current = GetCurrentCar();
    return current && current->isAlive;
}

NetworkPlayer* PlayerEntity::Networked() const {
    return networkPlayer && networkPlayer->IsSpawned() ? networkPlayer.Get() : nullptr;
}

NetworkPlayer* PlayerEntity::Writable() const {
    NetworkPlayer* player = Networked();
    return player && player->HasStateAuthority() ? player : nullptr;
}

bool PlayerEntity::isFinished() const {
    const NetworkPlayer* player = Networked();
    return player ? player->IsFinished() : finished;
}
int PlayerEntity::livesLeft() const {
    const NetworkPlayer* player = Networked();
    return player ? player->livesLeft.Get() : lives;
}
bool PlayerEntity::unlimitedLives() const {
    const NetworkPlayer* player = Networked();
    return player ? player->unlimitedLives.Get() : unlimited;
}
float PlayerEntity::gameProgress() const {
    const NetworkPlayer* player = Networked();
    return player ? player->gameProgress.Get() : progress;
}
int PlayerEntity::placement() const {
    const NetworkPlayer* player = Networked();
    return player ? player->placement.Get() : place;
}

// Without state authority only the member changes, and isFinished keeps returning the networked
// value while that player is spawned. The other setters follow the same pattern.
void PlayerEntity::SetFinished(bool value) {
    finished = value;
    if (NetworkPlayer* player = Writable())
        player->isFinished = value;
}
void PlayerEntity::SetLivesLeft(int value) {
    lives = value;
    if (NetworkPlayer* player = Writable())
        player->livesLeft = value;
}
void PlayerEntity::SetUnlimitedLives(bool value) {
    unlimited = value;
    if (NetworkPlayer* player = Writable())
        player->unlimitedLives = value;
}
void PlayerEntity::SetGameProgress(float value) {
    progress = value;
    if (NetworkPlayer* player = Writable())
        player->gameProgress = value;
}
void PlayerEntity::SetPlacement(int value) {
    place = value;
    if (NetworkPlayer* player = Writable())
        player->placement = value;
}

int PlayerEntity::RoomPlacement() const {
    // With four participants, placement 4 gives 0 and placement 1 gives 3; the result shifts if
    // the registry's size changes.
    return static_cast<int>(MultiplayerInitVoxel::PlayerEntities.size()) - placement();
}

} // namespace holdvane
