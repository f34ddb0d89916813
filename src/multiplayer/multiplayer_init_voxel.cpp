/*
 * Keeps the register of a match's cars, participants and spawn points, and takes a match from its
 * launch to the event that says it is ready. Cars are attached to a PlayerEntity by entity id, and
 * the lookups by car, entity or team search that register. A launch goes through LoadScene, the
 * check that the players have loaded, and StartGame, with LoadingState deciding which calls still
 * count. The launch state is static and outlives a match, so launchCount tells delayed calls of an
 * earlier launch from current ones.
 */
#include "multiplayer/multiplayer_init_voxel.h"

#include "async/client/player_profile.h"
#include "async/client/qorvx_handler.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/io/bytes.h"
#include "engine/io/crypto.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/session/session.h"
#include "engine/session/session_object.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/states/state_service.h"
#include "garage/cars/car_sequence.h"
#include "hud/panels/car_gui_panel.h"
#include "hud/windows/popup_hud.h"
#include "level/multiplayer_spawn_point_voxel.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_loader.h"
#include "match/rules/game_mode_result.h"
#include "match/rules/gameplay_monitor.h"
#include "match/waypoints/waypoint.h"
#include "match/waypoints/waypoint_manager.h"
#include "multiplayer/automated_lobby.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_messages.h"
#include "multiplayer/network_player.h"
#include "multiplayer/networking.h"
#include "multiplayer/player_entity.h"
#include "multiplayer/player_manager.h"
#include "multiplayer/session_launcher.h"
#include "multiplayer/session_manager.h"
#include "progression/live/battle_loop_handler.h"
#include "progression/live/features.h"
#include "progression/loot/custom_random.h"
#include "progression/records/experience_module.h"
#include "services/appstate/disconnected_state.h"
#include "services/remoteconfig/remote_parameters.h"
#include "tutorial/tutorial_handler.h"
#include "ui/service/ui_service.h"
#include "vehicle/gameplay_value_cache.h"
#include "vehicle/vehicle.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_data.h"

#include <fmt/format.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace holdvane {

namespace {

/// A server named at launch switches the feature on for the whole run.
void StartAsyncClient() {
    // Forcing comes first, because the state check below decides in this same call whether the
    // manager starts.
    if (!QORVX::QORVXHandler::GivenServer().empty())
        if (const auto feature = Features::QORVX())
            feature->SetForceOn(true);
    if (Features::State(Features::QORVXID))
        QORVX::QORVXHandler::StartQORVXManager();
}

void LogWeekEnded() {
    engine::LogInfo("OnWeekEnded");
}

// Challenges always start at, and reset the player to, the lowest spawn point.
/// In a race, the gate before the car's current one once the car has passed any; none otherwise.
engine::Ref<Waypoint> LastPassedWaypoint(MultiplayerCarControllerVoxel& car) {
    if (GameRules::GetGameModeType() != GameModeType::Race || !WaypointManager::Exists())
        return {};
    const auto player = car.Player();
    const auto manager = WaypointManager::Instance();
    const int count = manager ? manager->Count() : 0;
    // Lap 0 with waypoint 0 means that no gate has been passed yet. Waypoint 0 on a later lap is a
    // valid place and leads back to the last gate of the round.
    if (!player || count == 0 || (player->currentLap.Get() == 0 && player->currentWaypoint.Get() == 0))
        return {};
    // With 5 gates, waypoint 3 gives 2 and waypoint 0 gives (0 + 4) % 5 = 4. The second wrap keeps
    // a negative number in range: -7 gives -3 after the first remainder and 2 after the second.
    const int previous = ((player->currentWaypoint.Get() + count - 1) % count + count) % count;
    return manager->Waypoints()[static_cast<std::size_t>(previous)];
}

bool IsChallenge() {
    // Without a rules manager no match counts as a challenge, and the mode is not asked for.
    if (!GameRulesManager::Instance())
        return false;
    const GameModeType mode = GameRules::GetGameModeType();
    return mode == GameModeType::Challenge || mode == GameModeType::DailyChallenge;
}

bool CarSequenceRules() {
    const auto rules = GameRulesManager::Instance();
    return rules && rules->CurrentRules && rules->CurrentRules->IsCarSequenceBased();
}

/// The participants in the order of their ids, which is the same on every peer.
std::vector<std::shared_ptr<PlayerEntity>> EntitiesByID(std::span<const std::shared_ptr<PlayerEntity>> entities) {
    std::vector<std::shared_ptr<PlayerEntity>> sorted(entities.begin(), entities.end());
    // Empty entries have to go before the sort, whose comparison dereferences both sides. The work
    // is done on a copy, so the register keeps its own order.
    std::erase(sorted, nullptr);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a->EntityID < b->EntityID; });
    return sorted;
}

} // namespace

// --- Registry ---------------------------------------------------------------------------------------------------

bool MultiplayerInitVoxel::UseMultiplayer() {
    return GameplaySettings::GameplayType.Value() == GameplayType::Multiplayer;
}

bool MultiplayerInitVoxel::PlayerIsAlone() {
    // Outside multiplayer the player counts as alone, however many bots drive along.
    if (!UseMultiplayer())
        return true;
    // The humans counted when the match was launched, so also those whose cars have not registered yet.
    return Networking::RealPlayerCount() < 2;
}

// Lists the car, binds it to its participant and then raises the events, in that order, so that a
// handler can already find the car by its view id and its entity. Registering a listed car again
// changes nothing and raises nothing.
void MultiplayerInitVoxel::RegisterCar(MultiplayerCarControllerVoxel& car) {
    std::erase_if(cars, [](const CarRef& listed) { return !listed; });
    if (std::find(cars.begin(), cars.end(), CarRef(&car)) != cars.end())
        return;
    cars.emplace_back(&car);
    AssignCarToEntity(car);
    OnNewCarRegistered.Raise(car);
    // Online, a bot driven by another peer matches none of the three branches, so it gets only the
    // general event above.
    if (UseMultiplayer()) {
        if (!car.AI && car.IsLocalPlayersCar)
            LocalPlayerCarRegistered(car);
        else if (!car.AI)
            OnRemotePlayerCarRegistered.Raise(car);
        else if (car.IsLocalCar())
            OnLocalBotCarRegistered.Raise(car);
    } else if (car.entityID == 0 && !car.AI) {
        // Offline, entity 0 without AI is the local player. All other cars are announced as local
        // bots.
        LocalPlayerCarRegistered(car);
    } else {
        OnLocalBotCarRegistered.Raise(car);
    }
}

// The first car of an entity id creates the participant, and later cars with that id join it. This
// is how the cars of one sequence end up under a single PlayerEntity.
void MultiplayerInitVoxel::AssignCarToEntity(MultiplayerCarControllerVoxel& car) {
    std::shared_ptr<PlayerEntity> entity = GetEntity(car.entityID);
    if (!entity) {
        entity =
            std::make_shared<PlayerEntity>(car.ownerID, car.entityID, car.entityID, car.GetCarSequence(), CarRef(&car));
        // The participant is listed before the event is raised, so a handler can look it up with
        // GetEntity. Its car is added only further down, after the event.
        PlayerEntities.push_back(entity);
        OnEntityRegistered.Raise(*entity);
    }
    // The network player comes from the first car that has one; a later car does not replace it.
    if (!entity->networkPlayer)
        entity->networkPlayer = car.Player();
    entity->AddCar(car);
}

void MultiplayerInitVoxel::LocalPlayerCarRegistered(MultiplayerCarControllerVoxel& car) {
    // The entity id is stored even for a spare car, which belongs to the same participant. The
    // view id, the event and the waiting actions are held back until the sequence's current car
    // registers.
    localEntityID = car.entityID;
    // A spare car of the local player's sequence is not the local car.
    const auto& sequence = car.GetCarSequence();
    if (CarSequenceRules() && sequence && sequence->GetCurrentCarName() != car.vehicleType)
        return;
    localCarViewID = car.myID;
    OnLocalPlayerCarRegistered.Raise(car);
    // The one-shot actions run after the raise, and only once.
    const auto actions = std::exchange(localCarActions, {});
    // The member list was emptied before this loop, so an action that asks for the local car again
    // cannot disturb the iteration.
    for (const auto& action : actions)
        if (action)
            action(car);
}

// Takes the car off the list but leaves its participant alone; RemoveCarFromEntity does that part.
// A car that is not listed is ignored, so a second call raises no events.
void MultiplayerInitVoxel::UnregisterCar(MultiplayerCarControllerVoxel& car) {
    if (std::find(cars.begin(), cars.end(), CarRef(&car)) == cars.end())
        return;
    // The event comes before the removal, so handlers can still find the car by its view id.
    OnCarUnregistered.Raise(car);
    // The handlers may have changed the list.
    std::erase(cars, CarRef(&car));
    if (car.IsLocalPlayersCar)
        OnLocalCarUnregistered.Raise(car);
}

namespace {

/// Names the whole object of one of the local player's cars: its networked copy, or the root it was made as.
void NameLocalCar(MultiplayerCarControllerVoxel& car, std::string_view name) {
    if (!car.IsLocalPlayersCar)
        return;
    // Inactive parents are searched too, so a networked copy that is switched off still gets the
    // name instead of the scene root above it.
    if (const auto networked = car.GetComponentInParent<engine::SessionObject>(engine::Inactive::Include))
        networked->Object().SetName(std::string(name));
    else
        car.GetTransform().Root().Object().SetName(std::string(name));
}

} // namespace

// The names are set and the new car is activated before the event, so handlers see the change
// completed. Without a new car nothing happens, and the old car keeps its name.
void MultiplayerInitVoxel::NewCarAssigned(PlayerEntity& entity, CarRef oldCar, CarRef newCar) {
    if (!newCar)
        return;
    // Assigning the same car again must not mark it as lost, hence the comparison.
    if (oldCar && oldCar != newCar)
        NameLocalCar(*oldCar, LostCarName);
    NameLocalCar(*newCar, PlayerCarName);
    newCar->ActivateCar();
    OnNewCarAssigned.Raise(entity, oldCar, newCar);
}

// Drops the car from its participant; the participant itself stays registered, even without cars.
void MultiplayerInitVoxel::RemoveCarFromEntity(MultiplayerCarControllerVoxel& car) {
    if (const auto entity = GetEntity(car.entityID))
        entity->RemoveCar(car);
}

// Empties the register without raising the unregister events, so listeners that hold cars or
// entities are not told through them.
void MultiplayerInitVoxel::ClearEntities() {
    engine::LogError("CLEAR ENTITIES");
    PlayerEntities.clear();
    cars.clear();
    TeamEntity::AllTeams.clear();
    // The value -1 stands for no local player. A view id left over from the last match could
    // otherwise match a car of the next one in GetLocalCar.
    localEntityID = -1;
    localCarViewID = -1;
    if (CarGUIPanelManager::Exists())
        CarGUIPanelManager::Instance()->ResetEntities();
}

std::shared_ptr<PlayerEntity> MultiplayerInitVoxel::GetEntity(int entityID) {
    for (const auto& entity : PlayerEntities)
        if (entity->EntityID == entityID)
            return entity;
    return {};
}

MultiplayerInitVoxel::CarRef MultiplayerInitVoxel::GetCar(int viewID) {
    for (const auto& car : cars)
        if (car && car->myID == viewID)
            return car;
    return {};
}

MultiplayerInitVoxel::CarRef MultiplayerInitVoxel::GetLocalCar() {
    // Once there is a local participant, its current car is the answer, even if that is empty. The
    // stored view id is used only while no participant exists.
    if (const auto local = GetLocalEntity())
        return local->GetCurrentCar();
    return GetCar(localCarViewID);
}

// Unlike GetLocalCar, this has no fallback to the stored view id and gives an empty reference
// until the participant is registered.
MultiplayerInitVoxel::CarRef MultiplayerInitVoxel::GetCurrentLocalCar() {
    const auto local = GetLocalEntity();
    return local ? local->GetCurrentCar() : CarRef();
}

PlayerGameplayProperties* MultiplayerInitVoxel::GetLocalPlayersProperties() {
    // The caller gets the address of what the car hands out by reference, so it should be fetched
    // again when needed and not kept beyond the car.
    const CarRef car = GetLocalCar();
    return car ? &car->GetPlayerProperties() : nullptr;
}

PlayerGameplayProperties* MultiplayerInitVoxel::GetCarProperties(int viewID) {
    const CarRef car = GetCar(viewID);
    return car ? &car->GetPlayerProperties() : nullptr;
}

int MultiplayerInitVoxel::GetLocalPlayersTeamID() {
    const auto local = GetLocalEntity();
    return local && local->Team ? local->Team->TeamID : -1;
}

std::vector<int> MultiplayerInitVoxel::GetAllEntityIDs() {
    std::vector<int> ids;
    ids.reserve(PlayerEntities.size());
    for (const auto& entity : PlayerEntities)
        ids.push_back(entity->EntityID);
    return ids;
}

// Lists the ids without repeats, in the order in which the participants registered. Those without
// a team share the id -1: teams 2, none, 2 and 1 give 2, -1, 1.
std::vector<int> MultiplayerInitVoxel::GetAllTeamIDs() {
    std::vector<int> ids;
    for (const auto& entity : PlayerEntities) {
        const int id = entity->Team ? entity->Team->TeamID : -1;
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
    return ids;
}

std::vector<std::shared_ptr<PlayerEntity>> MultiplayerInitVoxel::GetAllTeamEntities(int teamID) {
    std::vector<std::shared_ptr<PlayerEntity>> members;
    // A participant without a team is not a member of any, so asking for -1 does not collect the
    // ones that GetAllTeamIDs reports under that number.
    for (const auto& entity : PlayerEntities)
        if (entity->Team && entity->Team->TeamID == teamID)
            members.push_back(entity);
    return members;
}

std::vector<int> MultiplayerInitVoxel::GetAllCarIDs() {
    std::vector<int> ids;
    // GetAllCarIDs returns a reference, so both iterators belong to the same vector. If it
    // returned a copy, they would come from two different ones.
    for (const auto& entity : PlayerEntities)
        ids.insert(ids.end(), entity->GetAllCarIDs().begin(), entity->GetAllCarIDs().end());
    return ids;
}

std::shared_ptr<PlayerEntity> MultiplayerInitVoxel::GetEntityFromCarID(int carID) {
    for (const auto& entity : PlayerEntities)
        if (entity->DoesCarWithIDBelongToThisEntity(carID))
            return entity;
    return {};
}

int MultiplayerInitVoxel::GetEntityIDFromCarID(int carID) {
    const auto entity = GetEntityFromCarID(carID);
    return entity ? entity->EntityID : -1;
}

std::shared_ptr<TeamEntity> MultiplayerInitVoxel::GetTeamEntityFromCarID(int carID) {
    const auto entity = GetEntityFromCarID(carID);
    return entity ? entity->Team : nullptr;
}

// The answer -1 covers both a car that belongs to nobody and an owner without a team.
int MultiplayerInitVoxel::GetTeamIDFromCarID(int carID) {
    const auto team = GetTeamEntityFromCarID(carID);
    return team ? team->TeamID : -1;
}

// The pointer leads to the participant's own list and is null for an unknown id. The list can
// change as cars come and go, and the pointer must not outlive the participant.
const std::vector<int>* MultiplayerInitVoxel::GetAllEntityCarIDs(int entityID) {
    const auto entity = GetEntity(entityID);
    return entity ? &entity->GetAllCarIDs() : nullptr;
}

std::vector<int> MultiplayerInitVoxel::GetAllTeamCarIDs(int teamID) {
    std::vector<int> ids;
    for (const auto& entity : GetAllTeamEntities(teamID))
        ids.insert(ids.end(), entity->GetAllCarIDs().begin(), entity->GetAllCarIDs().end());
    return ids;
}

// The result is the position in the register, not a view id: with view ids 12, 7 and 30 listed, 7
// gives 1. Positions move up when an earlier car leaves, so they should not be stored. An id that
// is not listed gives 0.
int MultiplayerInitVoxel::GetCarsRoomID(int viewID) {
    for (std::size_t i = 0; i < cars.size(); ++i)
        if (cars[i] && cars[i]->myID == viewID)
            return static_cast<int>(i);
    return 0;
}

std::string MultiplayerInitVoxel::EntityToQORVXid(int entityID) {
    const auto entity = GetEntity(entityID);
    if (!entity)
        return {};
    // A bot's id is made from its entity id, so it needs no profile: entity 5 gets the prefix
    // followed by 5.
    if (entity->entityType == EntityType::LocalBot || entity->entityType == EntityType::RemoteBot)
        return std::string(QORVXBotPrefix) + std::to_string(entityID);
    // Online, the id comes from the participant's network player and is empty as long as there is
    // none.
    if (UseMultiplayer())
        return entity->networkPlayer ? entity->networkPlayer->QORVXPlayerID.Get() : std::string();
    return qorvxPlayerID;
}

std::string MultiplayerInitVoxel::EntityToQORVXName(int entityID) {
    const auto entity = GetEntity(entityID);
    if (!entity)
        return {};
    if (entity->entityType == EntityType::LocalBot || entity->entityType == EntityType::RemoteBot) {
        // Online, every peer names a bot alike: by its entity id among names that the match's shared seed shuffles.
        if (UseMultiplayer())
            return PlayerNameGeneratorConfigNode::SharedPlayerName(
                CustomRandom::GetRandom(std::string(BotNamesStream), true).Seed(), entityID);
        // Offline, a bot's name need only differ from those already in use here. The names of the
        // other participants are collected, without the bot's own entry, and given to the
        // generator.
        std::vector<std::string> taken;
        for (const auto& other : PlayerEntities)
            if (other && other != entity && !other->QORVXName.empty())
                taken.push_back(other->QORVXName);
        return PlayerNameGeneratorConfigNode::GetRandomPlayerName(taken);
    }
    if (UseMultiplayer())
        return entity->networkPlayer ? entity->networkPlayer->QORVXName.Get() : std::string();
    return QORVX::PlayerProfile::IsNameManualySet() ? QORVX::PlayerProfile::myNickname() : std::string("You");
}

bool MultiplayerInitVoxel::DoBotsExist() {
    return Networking::BotPlayerCount() > 0;
}

std::string MultiplayerInitVoxel::GetPlayerName(int id) {
    engine::LogError("DISABLED GetPlayerName");
    return "Player" + std::to_string(id);
}

void MultiplayerInitVoxel::GetLocalCarNowOrWhenRegisters(std::function<void(MultiplayerCarControllerVoxel&)> action) {
    // An empty std::function throws when called, so it is refused here and does not reach the
    // waiting list.
    if (!action)
        return;
    // With a local car present, the action runs before this method returns. Otherwise it waits for
    // LocalPlayerCarRegistered, which runs it once, so callers must not count on either moment.
    if (const CarRef car = GetLocalCar()) {
        action(*car);
        return;
    }
    localCarActions.push_back(std::move(action));
}

void MultiplayerInitVoxel::SetQORVXGame(bool value) {
    qorvxGame = value;
    // Switching off also forgets both ids, so that an offline match does not go on using the
    // player id of the last game. Switching on leaves them as they are.
    if (!value) {
        qorvxPlayerID.clear();
        qorvxRoomID.clear();
    }
}

// --- Spawn points -----------------------------------------------------------------------------------------------

void MultiplayerInitVoxel::RegisterSpawnPoint(MultiplayerSpawnPointVoxel& point) {
    // References to destroyed points are dropped on each registration, and a point that is already
    // listed is not added twice.
    std::erase_if(spawnPoints, [](const auto& listed) { return !listed; });
    if (std::find(spawnPoints.begin(), spawnPoints.end(), engine::Ref(&point)) == spawnPoints.end())
        spawnPoints.emplace_back(&point);
}

void MultiplayerInitVoxel::UnregisterSpawnPoint(MultiplayerSpawnPointVoxel& point) {
    std::erase(spawnPoints, engine::Ref(&point));
}

void MultiplayerInitVoxel::SortSpawnPoints() {
    std::erase_if(spawnPoints, [](const auto& listed) { return !listed; });
    // The sort is stable, so points with the same index keep the order in which they registered.
    // Empty references were removed just above, because the comparison dereferences both sides.
    std::stable_sort(spawnPoints.begin(), spawnPoints.end(),
                     [](const auto& a, const auto& b) { return a->index < b->index; });
    // Shuffling is for a lone player who has finished the tutorial and is not in a challenge. With
    // several players the order by index must stay, since each device sorts its own list.
    if (!PlayerIsAlone() || IsChallenge() || !TutorialHandler::TutorialCompleted())
        return;
    engine::Random& random = engine::Random::Shared();
    // This is a Fisher-Yates shuffle from the back: with three points, i takes the values 2 and 1,
    // and position 0 needs no turn of its own.
    for (int i = static_cast<int>(spawnPoints.size()) - 1; i > 0; --i)
        std::swap(spawnPoints[static_cast<std::size_t>(i)],
                  spawnPoints[static_cast<std::size_t>(random.Range(0, i + 1))]);
}

engine::Ref<MultiplayerSpawnPointVoxel> MultiplayerInitVoxel::GetSpawnPoint(int index) {
    if (spawnPoints.empty())
        return {};
    // The index has two meanings. With other players it is the number set on the point itself, so
    // devices agree on it; for a lone player it is the position in the list, which may have been
    // shuffled.
    if (!PlayerIsAlone()) {
        for (const auto& point : spawnPoints)
            if (point && point->index == index)
                return point;
        engine::LogError("Spawn Point with index {} not found, returning index 0", index);
        // After SortSpawnPoints the first entry is the one with the lowest index. The fallback
        // gives a car some place to stand when its own number is missing.
        return spawnPoints.front();
    }
    // A lone player's index out of range gives an empty reference, with no fallback to the first
    // point, so the caller has to check.
    if (index < 0 || index >= static_cast<int>(spawnPoints.size()))
        return {};
    return spawnPoints[static_cast<std::size_t>(index)];
}

// Tries the sources in a fixed order: the point bound to the car, the dynamic points in turn, the
// last gate of a race, the first point in a challenge, and then the rotation over the registered
// points. The result is empty if no source yields a point.
engine::Ref<engine::Transform> MultiplayerInitVoxel::FindUnusedSpawnPoint(MultiplayerCarControllerVoxel& car) {
    const int count = static_cast<int>(spawnPoints.size());
    // The binding is a position in the list. A negative one, one past the end, or one whose point
    // is gone falls through to the next source.
    if (car.spawnPointBind >= 0 && car.spawnPointBind < count)
        if (const auto& bound = spawnPoints[static_cast<std::size_t>(car.spawnPointBind)])
            return engine::Ref<engine::Transform>(bound->GetTransform());
    std::erase_if(dynamicSpawnPoints, [](const auto& point) { return !point; });
    if (!dynamicSpawnPoints.empty()) {
        // The counter keeps growing and is wrapped only for the lookup: with three points the
        // calls use 0, 1, 2 and then 0 again. ClearDynamicRespawnPoints sets it back.
        const int position = lastDynamicPointUsed % static_cast<int>(dynamicSpawnPoints.size());
        ++lastDynamicPointUsed;
        return dynamicSpawnPoints[static_cast<std::size_t>(position)];
    }
    // This has to come before the rotation below, which divides by the count. It also comes before
    // the search for a race gate, so without registered points no gate is returned either.
    if (count == 0) {
        engine::LogError("Spawn Point requested, but none are registered, returning null.");
        return {};
    }
    // A race car goes back to the gate it passed last, so that a reset never costs it its place on the track.
    if (const auto gate = LastPassedWaypoint(car))
        return engine::Ref<engine::Transform>(&gate->GetTransform());
    if (IsChallenge() && car.IsLocalPlayersCar) {
        // The rotation advances although the first point is used, so cars that take their turn
        // later do not start with the same one.
        ++lastPointUsed;
        const auto& first = spawnPoints.front();
        return first ? engine::Ref<engine::Transform>(first->GetTransform()) : engine::Ref<engine::Transform>();
    }
    // The rotation passes over a point where another car still stands, which would put this one on its roof or
    // inside it; where every point is taken, it keeps to its turn.
    const int next = lastPointUsed + 1;
    for (int step = 0; step < count; ++step) {
        // With 4 points and lastPointUsed at 5, next is 6, and the steps look at positions 2, 3, 0
        // and 1. The added count and second remainder keep the position valid if the counter is
        // negative.
        const auto& point = spawnPoints[static_cast<std::size_t>((((next + step) % count) + count) % count)];
        if (point && !CarStandsAt(point->GetTransform().Position(), car)) {
            // The number is stored unwrapped and includes the points that were passed over. If
            // position 2 was taken in that example, 7 is stored, and the next search begins at
            // position 0.
            lastPointUsed = next + step;
            return engine::Ref<engine::Transform>(point->GetTransform());
        }
    }
    lastPointUsed = next;
    const auto& point = spawnPoints[static_cast<std::size_t>(((next % count) + count) % count)];
    return point ? engine::Ref<engine::Transform>(point->GetTransform()) : engine::Ref<engine::Transform>();
}

bool MultiplayerInitVoxel::CarStandsAt(const engine::Vector3& position, const MultiplayerCarControllerVoxel& except) {
    constexpr float near = 4; // m: about a car's length
    for (const auto& other : MultiplayerCarControllerVoxel::AllCars()) {
        // The car being placed does not block its own point, and cars that are switched off do not
        // block at all.
        if (!other || other.Get() == &except || !other->Object().ActiveInHierarchy())
            continue;
        // The distance includes height, so a car on a bridge 4 m or more above the point does not
        // count. Exactly 4 m is already clear.
        if (engine::Length(other->GetTransform().Position() - position) < near)
            return true;
    }
    return false;
}

// Finds a place at or beside a point where the car can be put down. Spots are laid out in a row
// across the point, the ground under them is measured, and the first spot that is free, not sunk
// and reachable is taken.
engine::Vector3 MultiplayerInitVoxel::ResetSpot(const engine::Transform& point,
                                                const MultiplayerCarControllerVoxel& car) {
    const engine::Vector3 middle = point.Position();
    const auto gate = point.GetComponent<Waypoint>();
    const auto box = gate ? gate->BoxCollider() : engine::Ref<engine::BoxCollider>();
    const bool start = static_cast<bool>(point.GetComponent<MultiplayerSpawnPointVoxel>());
    // A point that is neither a gate with a box nor a start point has no known width, so its own
    // position is used without further tests.
    if (!box && !start)
        return middle;
    constexpr float apart = 4;      // m between two spots across the point: about a car's length
    constexpr float margin = 2;     // m kept from a gate's posts
    constexpr float startReach = 8; // m to either side of a start point, which has no posts: two spots a side
    constexpr float sunk = 1;       // m of ground gone below the point's own ground make a pit
    constexpr float halfLength = 2; // m from a car's middle to its nose and to its tail
    constexpr float lookFrom = 3;   // m above the spot that the ground is looked for from
    constexpr float lookDown = 6;   // m below that
    constexpr float wayHeight = 1;  // m over the foot that the way to a spot beside the middle is looked along
    // A gate 20 m wide at scale 1 gives 20 / 2 - 2 = 8, which leaves spots at 4 m and 8 m on both
    // sides. One 10 m wide gives 3, which is less than a step, so only its middle remains. The
    // absolute value allows for mirrored gates.
    const float half = box ? box->Size().x * std::abs(point.LocalScale().x) / 2 - margin : startReach;
    engine::Vector3 across = point.Right();
    // The height is removed so that the row of spots stays level when the point is tilted. If
    // nothing is left after that, a fixed axis is used, which avoids normalizing a zero vector.
    across.y = 0;
    across = engine::Length(across) > 0 ? engine::Normalized(across) : engine::Vector3(1, 0, 0);
    const engine::Vector3 own = car.GetTransform().Position();
    // CarStandsAt leaves out the car being reset, so its own position is tested here. Height is
    // ignored for that: a car at the bottom of a pit right under a spot still counts as being
    // there, and the reset moves it aside.
    const auto free = [&](const engine::Vector3& spot) {
        engine::Vector3 offset = spot - own;
        offset.y = 0;
        return engine::Length(offset) >= apart && !CarStandsAt(spot, car);
    };
    // A car is neither ground nor wall: the first thing along a ray that is not a car.
    const auto pastCars = [](const engine::Vector3& from, const engine::Vector3& direction,
                             float length) -> std::optional<engine::RaycastHit> {
        // A hit counts as an obstacle if it has no collider or if no car controller sits on the
        // collider's object or above it. Triggers are left out of the query.
        for (const engine::RaycastHit& hit : engine::Physics::Instance().RaycastAll(
                 {from, direction, length, engine::defaultQueryLayers, engine::QueryTriggers::Ignore}))
            if (!hit.collider || !hit.collider->GetComponentInParent<MultiplayerCarControllerVoxel>())
                return hit;
        return std::nullopt;
    };
    const auto ground = [&](const engine::Vector3& spot) -> std::optional<float> {
        // The ray starts 3 m above the spot and is 9 m long: for a spot at height 10 it runs from
        // 13 down to 4. Ground lower than that counts as none.
        if (const auto hit =
                pastCars(spot + engine::Vector3(0, lookFrom, 0), engine::Vector3(0, -1, 0), lookFrom + lookDown))
            return hit->point.y;
        return std::nullopt;
    };
    // The middle first, then outwards a spot at a time, alternately to either side.
    std::vector<engine::Vector3> spots{middle};
    // With half at 8, the order is the middle, +4, -4, +8, -8. The order matters, because the
    // first spot that passes the tests is the one used.
    for (float side = apart; side <= half; side += apart)
        spots.insert(spots.end(), {middle + across * side, middle - across * side});
    // A gate's foot is its ground. A start point stands a little over the lawn, by however much its level gives: its
    // ground is the highest found across it, no higher than the point itself.
    // A spot's ground is the lowest under the car put there, from its nose to its tail: a car put with its nose over
    // a pit drives into it.
    engine::Vector3 along = point.Forward();
    // The forward direction is levelled in the same way, so that the nose and tail are looked for
    // at the spot's own height.
    along.y = 0;
    along = engine::Length(along) > 0 ? engine::Normalized(along) : engine::Vector3(0, 0, 1);
    std::vector<std::optional<float>> grounds;
    for (const engine::Vector3& spot : spots) {
        std::optional<float> lowest;
        for (const float offset : {0.f, halfLength, -halfLength}) {
            const std::optional<float> found = ground(spot + along * offset);
            // One missing probe rules out the whole spot, since part of the car would hang over
            // nothing. The value found so far is discarded for that reason.
            if (!found) {
                lowest.reset();
                break;
            }
            // Heights of 2.0 under the middle, 1.8 under the nose and -0.5 under the tail give
            // -0.5 for the spot.
            lowest = lowest ? std::min(*lowest, *found) : *found;
        }
        // An entry is added even where no ground was found, so that grounds and spots keep
        // matching positions for the final choice.
        grounds.push_back(lowest);
    }
    std::optional<float> highest;
    for (const auto& found : grounds)
        if (found && (!highest || *found > *highest))
            highest = found;
    // For a start point at height 5.5 over a lawn at 5.0, the foot is 5.0, and spots with ground
    // below 4.0 count as sunk. If a bank beside it rises to 6.0, the foot stays at 5.5.
    const float foot = box || !highest ? middle.y : std::min(middle.y, *highest);
    // A spot beside the point is one that a car could drive to from the middle: one behind a wall or inside it is
    // none, though a ray from above a wall taller than the look finds the ground under it. The way is looked along at
    // a car's height over the foot, above a kerb.
    const auto reachable = [&](const engine::Vector3& spot) {
        // Both ends of the way are given the same height, so the ray runs level from the middle,
        // whatever the ground does at the spot.
        const engine::Vector3 from(middle.x, foot + wayHeight, middle.z);
        const engine::Vector3 way = engine::Vector3(spot.x, foot + wayHeight, spot.z) - from;
        const float length = engine::Length(way);
        // The middle itself has a way of length zero. It is accepted before the division by the
        // length is reached.
        return length <= 0 || !pastCars(from, way / length, length);
    };
    // A level whose points stand over no ground that a ray finds is taken as it is: only cars are kept clear of.
    for (std::size_t i = 0; i < spots.size(); ++i)
        if (free(spots[i]) && (!highest || (grounds[i] && *grounds[i] >= foot - sunk)) && reachable(spots[i]))
            return spots[i];
    // Where every spot is taken or sunk, a gate keeps its car off the cars; a start point, which may stand on a
    // narrow ledge, keeps its own spot, off which the reset pushes a car that stands there.
    if (box)
        for (const engine::Vector3& spot : spots)
            if (free(spot) && reachable(spot))
                return spot;
    // The last resort applies to a start point where no spot passed, and to a gate where even the
    // spots without the ground test were taken or cut off.
    return middle;
}

void MultiplayerInitVoxel::NewDynamicRespawnPoint(engine::Ref<engine::Transform> point, bool /*clearPrevious*/) {
    dynamicSpawnPoints.push_back(point);
}

void MultiplayerInitVoxel::RemoveDynamicRespawnPoint(const engine::Ref<engine::Transform>& point) {
    // Only the first match is removed, so a point that was added twice has to be removed twice. An
    // unknown point is ignored.
    const auto found = std::find(dynamicSpawnPoints.begin(), dynamicSpawnPoints.end(), point);
    if (found != dynamicSpawnPoints.end())
        dynamicSpawnPoints.erase(found);
}

void MultiplayerInitVoxel::ClearDynamicRespawnPoints() {
    dynamicSpawnPoints.clear();
    lastDynamicPointUsed = 0;
}

bool MultiplayerInitVoxel::IsPositionOutsidePlayersViewport(const engine::Vector3& position, float maxDistance) {
    // Without a camera nothing is in view, so the position counts as outside.
    if (!GameplayCamera)
        return true;
    const engine::Vector3 v = GameplayCamera->WorldToViewportPoint(position);
    // The picture spans 0 to 1 in x and y, with a margin of 0.1 around it: x = 1.05 still counts
    // as inside, 1.2 as outside. A position deeper than maxDistance counts as outside even in the
    // middle of the picture.
    return v.z < -0.1f || v.x < -0.1f || v.y < -0.1f || v.x > 1.1f || v.y > 1.1f || v.z > maxDistance;
}

float MultiplayerInitVoxel::DistanceFromCamera(const engine::Vector3& position) {
    if (!GameplayCamera)
        return 99999.f;
    return engine::Distance(GameplayCamera->GetTransform().Position(), position);
}

// --- Start of a match -------------------------------------------------------------------------------------------

void MultiplayerInitVoxel::Describe(engine::TypeBuilder<MultiplayerInitVoxel>& type) {
    type.Name("Holdvane.Multiplayer.MultiplayerInitVoxel");
    type.Base<Velmoran::DelayedCoreModule>();
    type.Command("KillYourself", &MultiplayerInitVoxel::KillYourself);
    type.Command("ResetLocalCarToSpawnPoint", &MultiplayerInitVoxel::ResetLocalCarToSpawnPoint);
    type.Command("StartCustomGame", &MultiplayerInitVoxel::StartCustomGame);
    type.Command("LeaveEarly", &MultiplayerInitVoxel::LeaveEarly);
    type.Command("DoBotsExist", &MultiplayerInitVoxel::DoBotsExist);
    type.Command("EnableAllPlayersControls", &MultiplayerInitVoxel::EnableAllPlayersControls);
    type.Command("EntityCount", &MultiplayerInitVoxel::EntityCount);
    type.Command("LiveCarCount", &MultiplayerInitVoxel::LiveCarCount);
    type.Command("SpawnPointCount", &MultiplayerInitVoxel::SpawnPointCount);
    type.Command("GetLocalPlayersEntityID", &MultiplayerInitVoxel::GetLocalPlayersEntityID);
    type.Command("MatchSummary", &MultiplayerInitVoxel::MatchSummary);
    type.Command("ParticipantNames", &MultiplayerInitVoxel::ParticipantNames);
    type.Command("CarPoses", &MultiplayerInitVoxel::CarPoses);
    type.Command("MapSummary", &MultiplayerInitVoxel::MapSummary);
    type.Command("MapSolidRuns", &MultiplayerInitVoxel::MapSolidRuns);
}

// Condenses the map into the number of solid voxels and a hash of their pattern, so that two maps
// can be compared by a short text. Without a map or its data the answer is the word none.
std::string MultiplayerInitVoxel::MapSummary() {
    const engine::Ref<Volume> map = VoxelCollector::MainMapVolume();
    const std::shared_ptr<VolumeData> data = map ? map->Data() : nullptr;
    if (!data)
        return "none";
    // One bit per voxel, in the grid's order.
    const GridStructure& grid = data->grid;
    // Adding 7 rounds up to whole bytes: 10 voxels need 17 / 8 = 2.
    engine::Bytes bits(static_cast<std::size_t>((grid.TotalVoxels() + 7) / 8), 0);
    std::int64_t solid = 0, place = 0;
    // The nesting of y, x and z decides which bit a voxel gets. Another order would change the
    // hash of the same map, so results could no longer be compared with earlier ones.
    for (int y = 0; y < grid.sizeY; ++y)
        for (int x = 0; x < grid.sizeX; ++x)
            for (int z = 0; z < grid.sizeZ; ++z, ++place)
                if (data->IsEnabled(x, y, z)) {
                    ++solid;
                    // Voxel number 10 goes to byte 1 and sets bit 2 there, which has the value 4.
                    bits[static_cast<std::size_t>(place / 8)] |= static_cast<std::uint8_t>(1u << (place % 8));
                }
    return fmt::format("{} {}", solid, engine::ToHex(engine::Sha1(bits)));
}

// Writes out the solid voxels as runs along z, one entry for each pair of x and y that has any.
// For x = 1 and y = 0 with voxels 2, 3, 4 and 7 set, the entry is "1 0 2-5 7-8;".
std::string MultiplayerInitVoxel::MapSolidRuns() {
    const engine::Ref<Volume> map = VoxelCollector::MainMapVolume();
    const std::shared_ptr<VolumeData> data = map ? map->Data() : nullptr;
    if (!data)
        return "none";
    const GridStructure& grid = data->grid;
    std::string runs;
    for (int x = 0; x < grid.sizeX; ++x)
        for (int y = 0; y < grid.sizeY; ++y) {
            std::string row;
            // The loop has no step of its own: an empty voxel moves z by one, and a run moves it
            // past its last voxel.
            for (int z = 0; z < grid.sizeZ;) {
                if (!data->IsEnabled(x, y, z)) {
                    ++z;
                    continue;
                }
                const int first = z;
                while (z < grid.sizeZ && data->IsEnabled(x, y, z))
                    ++z;
                // At this point z is one past the run, so the second number is exclusive and the
                // length is the difference of the two.
                row += fmt::format(" {}-{}", first, z);
            }
            if (!row.empty())
                runs += fmt::format("{} {}{};", x, y, row);
        }
    return runs;
}

int MultiplayerInitVoxel::SpawnPointCount() {
    return static_cast<int>(std::ranges::count_if(spawnPoints, [](const auto& point) { return bool(point); }));
}

int MultiplayerInitVoxel::LiveCarCount() {
    // The search goes through the scenes and not the register, so a living car counts even if it
    // has not registered yet.
    const auto found = engine::Scenes::FindComponents<MultiplayerCarControllerVoxel>();
    return static_cast<int>(std::ranges::count_if(found, [](const CarRef& car) { return car && car->IsAlive(); }));
}

// Writes one entry per participant in the order of their ids: id, lives left, placement, car id,
// position, speed and a resetting flag. An entry such as "3 2 1 17 10.0 0.5 -4.0 12.5 0;"
// therefore has nine values. Without a network player or a car, the numbers that depend on them
// are -1, or 0 for position and speed.
std::string MultiplayerInitVoxel::MatchSummary() {
    const std::vector<std::shared_ptr<PlayerEntity>> sorted = EntitiesByID(PlayerEntities);
    std::string summary;
    for (const auto& entity : sorted) {
        const NetworkPlayer* player = entity->networkPlayer.Get();
        engine::Vector3 at{};
        float speed = 0;
        int carID = -1;
        bool resetting = false;
        if (const CarRef car = entity->GetCurrentCar()) {
            at = car->GetTransform().Position();
            carID = car->myID;
            // A car that is switched off is reported as resetting too.
            resetting = car->Resetting() || !car->Object().ActiveInHierarchy();
            // The speed is horizontal: a velocity of (3, 9, 4) gives 5, so a falling car does not
            // appear fast.
            if (const auto values = car->GetComponent<GameplayValueCache>())
                speed = engine::Length(engine::Vector3(values->Velocity.x, 0, values->Velocity.z));
        }
        summary += fmt::format("{} {} {} {} {:.1f} {:.1f} {:.1f} {:.1f} {};", entity->EntityID,
                               player ? player->livesLeft.Get() : -1, player ? player->placement.Get() : -1, carID,
                               at.x, at.y, at.z, speed, resetting ? 1 : 0);
    }
    return summary;
}

std::string MultiplayerInitVoxel::ParticipantNames() {
    std::string names;
    for (const auto& entity : EntitiesByID(PlayerEntities))
        names += fmt::format("{} {};", entity->EntityID, entity->QORVXName);
    return names;
}

// Participants without a current car are left out here, while MatchSummary lists them. The second
// value is 0 for a car that is local to this device and 1 for the others, followed by the position
// to three decimals.
std::string MultiplayerInitVoxel::CarPoses() {
    const std::vector<std::shared_ptr<PlayerEntity>> sorted = EntitiesByID(PlayerEntities);
    std::string poses;
    for (const auto& entity : sorted)
        if (const CarRef car = entity->GetCurrentCar()) {
            const engine::Vector3 at = car->GetTransform().Position();
            poses += fmt::format("{} {} {:.3f} {:.3f} {:.3f};", entity->EntityID, car->IsLocalCar() ? 0 : 1, at.x, at.y,
                                 at.z);
        }
    return poses;
}

void MultiplayerInitVoxel::Initialize() {
    // A delayed start leaves before anything is subscribed or marked as initialized.
    if (DelayInit())
        return;
    // The session object lets through only the master's start and close; what arrives here is obeyed.
    Networking::onShortMessageRecived.RemoveStatic(&HandleShortMessage);
    // Each handler is removed before it is added, here and below, so that a repeated
    // initialization leaves one subscription and an event is not handled twice.
    Networking::onShortMessageRecived.AddStatic(&HandleShortMessage);
    Networking::ConnectionStateChangedEvent.RemoveStatic(&HandleConnectionState);
    Networking::ConnectionStateChangedEvent.AddStatic(&HandleConnectionState);
    Networking::PlayerDisconectedEvent.RemoveStatic(&HandlePlayerLeft);
    Networking::PlayerDisconectedEvent.AddStatic(&HandlePlayerLeft);
    Networking::DisconectedEvent.RemoveStatic(&HandleSessionLost);
    Networking::DisconectedEvent.AddStatic(&HandleSessionLost);
    GameManager::InstanceInit.RemoveStatic(&HandleInstanceInit);
    GameManager::InstanceInit.AddStatic(&HandleInstanceInit);
    engine::Engine::PauseChanged.RemoveStatic(&HandleEnginePause);
    engine::Engine::PauseChanged.AddStatic(&HandleEnginePause);
    if (GameplaySettings::LevelName.Value().empty())
        GameplaySettings::LevelName.SetValue("level01");
    // The game server's client starts once the plug-ins are ready, if the feature is on by then.
    if (const auto& plugins = Velmoran::Core::Plugins; plugins && !plugins->IsInitialized()) {
        plugins->Initialized.RemoveStatic(&StartAsyncClient);
        plugins->Initialized.AddStatic(&StartAsyncClient);
    } else {
        // With no plug-in service, or one that is already initialized, there is no event to wait
        // for, so the client starts at once.
        StartAsyncClient();
    }
    QORVX::QORVXHandler::WeekEnded.RemoveStatic(&LogWeekEnded);
    QORVX::QORVXHandler::WeekEnded.AddStatic(&LogWeekEnded);
    SetIsInitialized(true);
}

void MultiplayerInitVoxel::Deinitialize() {
    Networking::onShortMessageRecived.RemoveStatic(&HandleShortMessage);
    Networking::ConnectionStateChangedEvent.RemoveStatic(&HandleConnectionState);
    Networking::PlayerDisconectedEvent.RemoveStatic(&HandlePlayerLeft);
    Networking::DisconectedEvent.RemoveStatic(&HandleSessionLost);
    GameManager::InstanceInit.RemoveStatic(&HandleInstanceInit);
    engine::Engine::PauseChanged.RemoveStatic(&HandleEnginePause);
    QORVX::QORVXHandler::WeekEnded.RemoveStatic(&LogWeekEnded);
    // The plug-in service may already be gone at shutdown. StartAsyncClient has to come off its
    // event if the plug-ins did not become ready in time.
    if (const auto& plugins = Velmoran::Core::Plugins)
        plugins->Initialized.RemoveStatic(&StartAsyncClient);
    // This raises the launch count, so a delayed start that is still due finds another number and
    // does nothing.
    CancelPendingStart();
    SetIsInitialized(false);
}

void MultiplayerInitVoxel::HandleEnginePause(bool paused) {
    HandlePause(paused, engine::Time::UnscaledNow());
}

void MultiplayerInitVoxel::HandleInstanceInit(GameManager& manager) {
    // A manager may announce itself twice; each event keeps one subscription.
    manager.LevelPreload.RemoveStatic(&HandleLevelPreload);
    manager.LevelPreload.AddStatic(&HandleLevelPreload);
    manager.GameRestart.RemoveStatic(&HandleLevelPreload);
    manager.GameRestart.AddStatic(&HandleLevelPreload);
    // The announcement itself is treated as a preload, in addition to the events that follow
    // later.
    HandleLevelPreload();
}

void MultiplayerInitVoxel::HandleLevelPreload() {
    ClearDynamicRespawnPoints();
    // A message still shown or queued from the level before would otherwise carry over into the
    // new one.
    if (auto* ui = Velmoran::UI::UIService::Current())
        if (auto* messages = ui->GetWindow<CustomHUDMessage>()) {
            messages->Hide();
            messages->ClearQueue();
        }
    if (GameplayCamera)
        GameplayCamera->fieldOfView = 55.f;
}

// Prepares the match on the master and tells the peers to load it. The rules, the spawn numbers
// and the bot count are sent or set before the launch call, because loading begins with that call.
void MultiplayerInitVoxel::LaunchGameSceneForEveryone() {
    if (!Networking::IsMaster())
        return;
    GameRulesManager::UploadRules();
    if (const PlayerManager* players = Networking::Players()) {
        int index = 0;
        // The number advances for entries that cannot be written as well, so it matches the
        // position in the list. With the middle one of three players under another peer's
        // authority, the outer two get 0 and 2.
        for (const auto& player : players->AllPlayers())
            if (player && player->HasStateAuthority())
                player->AssignedSpawnIndex = index++;
            else
                ++index;
    }
    SessionManager* session = Networking::Session();
    if (!session) {
        engine::LogError("LaunchGameSceneForEveryone without a session");
        return;
    }
    // Bots fill the places that are left: with 8 places and 3 players that is 5, unless MaxBots is
    // lower. The lower bound prevents a negative count when the session is full.
    session->RpcSetBotCount(
        std::clamp(AutomatedLobby::MaxPlayers - Networking::PlayerCount(), 0, SessionManager::MaxBots), false);
    // The seed is drawn once, here, and sent along. LoadScene feeds it to CustomRandom on the
    // receiving side, so that the peers draw the same sequence.
    const int seed = CustomRandom::GameplayInt(99999);
    const BattleLoopHandler* battles = BattleLoopHandler::Instance();
    const int tier = battles ? battles->GetCurrentLeague() : 0;
    session->RpcLaunchGameForEveryone(GameplaySettings::LevelName.Value(), GameplaySettings::LevelGroup.Value(), seed,
                                      tier);
}

void MultiplayerInitVoxel::StartCustomGame() {
    engine::LogError("### StartCustomGame");
    LaunchGameSceneForEveryone();
}

// Begins a match on this device with the tier and seed sent by the master. The state is reset
// completely before the level starts to load, because loading ends in SignalGameSceneLoaded, which
// relies on it.
void MultiplayerInitVoxel::LoadScene(int tier, int seed) {
    // A start that is pending from an earlier launch has to be dropped first, or it could start
    // this match before it has loaded.
    CancelPendingStart();
    Networking::StartGame();
    LoadingState = MultiplayerLoadingState::Loading;
    ResetConnectionFlags();
    localSceneLoaded = false;
    GameplayTier = tier;
    // The local player's values are written only with authority over its object. The player id
    // goes in only for a QORVX game, the name in both cases.
    if (const engine::Ref<NetworkPlayer> local = NetworkPlayer::Local; local && local->HasStateAuthority()) {
        local->InitCarSettings();
        if (qorvxGame)
            local->QORVXPlayerID = qorvxPlayerID;
        local->QORVXName = QORVX::PlayerProfile::myNickname();
    }
    Networking::ResendSetups();
    // The seed is set before the level loads, so that draws made during loading already follow it.
    CustomRandom::GameplaySeed(seed);
    LevelLoader::LoadLevel();
}

void MultiplayerInitVoxel::CheckIfAllPlayersLoadedTheScene() {
    // Several events lead here, and late ones arrive after the start. Outside the loading phase
    // they must not trigger another one.
    if (LoadingState != MultiplayerLoadingState::Loading)
        return;
    if (const PlayerManager* players = Networking::Players())
        for (const auto& player : players->AllPlayers()) {
            // Empty entries, players who have left and bots are not waited for.
            if (!player || player->isDisconnected.Get() || player->AI.Get() || player->SceneLoaded.Get())
                continue;
            const auto object = player->NetworkObject();
            engine::LogError("CheckIfAllPlayersLoadedTheScene FAILED CHECK ON {}", object ? object->Id() : 0u);
            // One missing player ends the check without a new appointment. It has to be called
            // again, as happens when a scene is reported loaded or a player leaves.
            return;
        }
    ForceGameStart();
}

void MultiplayerInitVoxel::ForceGameStart() {
    if (!Velmoran::Core::EngineHost)
        return;
    // A start that is due when the session has ended or launched again belongs to a match that is gone.
    const int launch = launchCount;
    // The lambda keeps the launch number of this moment. If 4 was captured and CancelPendingStart
    // has since made it 5, the call does nothing when it comes due.
    const auto startCall = std::make_shared<std::function<void()>>([launch] {
        if (launch == launchCount && Networking::IsConnected())
            StartGameForEveryone();
    });
    Velmoran::Core::EngineHost->InvokeAfterRealtime(startCall, 1);
}

// Sends the start message and changes no state itself. The start happens in StartGame when the
// message arrives.
void MultiplayerInitVoxel::StartGameForEveryone() {
    Networking::ShortMessage(NetworkTargets::All, MultiplayerMessages::MessageStartGame);
}

void MultiplayerInitVoxel::HandleShortMessageReceived(int code, bool fromMaster) {
    if (code != MultiplayerMessages::MessageStartGame)
        return;
    // Only the master decides when a match starts.
    if (!fromMaster)
        return;
    StartGame();
}

void MultiplayerInitVoxel::StartGame() {
    // In the lobby there is no match to start, and in a started match this is a repeated message.
    // Several start messages for one match are therefore harmless.
    if (LoadingState == MultiplayerLoadingState::Lobby || LoadingState == MultiplayerLoadingState::GameStarted)
        return;
    // The message can arrive before the local level is ready. SignalGameSceneLoaded then calls
    // this method again.
    if (!localSceneLoaded) {
        // Held until this device has loaded.
        startPending = true;
        return;
    }
    startPending = false;
    // The state changes before the events are raised, so a start that is triggered from a handler
    // returns at the top.
    LoadingState = MultiplayerLoadingState::GameStarted;
    if (!Networking::OfflineOrSingle()) {
        // A car whose records have not arrived by now gets them asked for once more; the start does not wait.
        const auto cars = MultiplayerCarControllerVoxel::AllCars();
        if (std::any_of(cars.begin(), cars.end(), [](const auto& car) { return car && !car->IsCarInitialized(); }))
            Networking::ResendSetups();
        if (const auto match = GameManager::Instance())
            match->StartWaitingForPlayer();
    }
    // The ready event is raised while the loading screen is still up online, so the handlers' work
    // is done before the match becomes visible.
    OnMultiplayerGameReady();
    if (!Networking::OfflineOrSingle())
        GameManager::HideLoading();
}

void MultiplayerInitVoxel::HandleShortMessage(int code) {
    HandleShortMessageReceived(code, true);
}

void MultiplayerInitVoxel::HandleConnectionState(ConnectionStatus, ConnectionStatus now) {
    // Being back in the lobby ends the loading or started phase. Start messages and load checks
    // that arrive later are then ignored.
    if (now == ConnectionStatus::InLobby)
        LoadingState = MultiplayerLoadingState::Lobby;
}

void MultiplayerInitVoxel::HandlePlayerLeft(NetworkPlayer*) {
    if (LoadingState != MultiplayerLoadingState::Loading)
        return;
    // The others need not wait for a player who has gone.
    CheckIfAllPlayersLoadedTheScene();
    if (Velmoran::Core::EngineHost) {
        // The check is repeated after a delay, in case the player list still held the leaver at
        // the time of the event. The launch number keeps that second look from touching a newer
        // match.
        const int launch = launchCount;
        Velmoran::Core::EngineHost->InvokeAfterRealtime(std::make_shared<std::function<void()>>([launch] {
                                                            if (launch == launchCount)
                                                                CheckIfAllPlayersLoadedTheScene();
                                                        }),
                                                        1);
    }
}

void MultiplayerInitVoxel::SignalGameSceneLoaded() {
    // The flag is set before anything else, because StartGame below tests it and would otherwise
    // put the start off again.
    localSceneLoaded = true;
    if (!Networking::OfflineOrSingle()) {
        // The player is marked as loaded before the check is requested, so that the check can
        // already count this device.
        if (const engine::Ref<NetworkPlayer> local = NetworkPlayer::Local; local && local->HasStateAuthority())
            local->SceneLoaded = true;
        if (SessionManager* session = Networking::Session())
            session->RpcCheckAllLoaded();
    }
    if (startPending)
        StartGame();
}

void MultiplayerInitVoxel::OnMultiplayerGameReady() {
    MultiplayerGameReady.Raise();
}

void MultiplayerInitVoxel::OnGameRestart() {
    // Online, the match that is restarted had already started, so the start that follows the new load would be
    // taken for that one and never come. The restart is this device's own: it starts as soon as the level has loaded
    // again, without waiting for a master who plays on.
    if (LoadingState == MultiplayerLoadingState::GameStarted && !Networking::OfflineOrSingle()) {
        // These three values recreate the situation in which the start message came before the
        // level was loaded. The next SignalGameSceneLoaded then starts the match by the usual
        // path.
        LoadingState = MultiplayerLoadingState::Loading;
        localSceneLoaded = false;
        startPending = true;
    }
    // The event comes after the reset, so a handler that reloads the level at once finds the state
    // prepared.
    GameRestart.Raise();
}

void MultiplayerInitVoxel::OnLevelLoaded() {
    LevelLoaded.Raise();
}

void MultiplayerInitVoxel::OnGameFinished() {
    GameFinished.Raise();
}

// Withdraws a held start, makes delayed calls of this launch stale and stops the session's own
// load checks. All three are needed, since each could start the match on its own path.
void MultiplayerInitVoxel::CancelPendingStart() {
    startPending = false;
    ++launchCount;
    if (SessionManager* session = Networking::Session())
        session->CancelLoadChecks();
}

// Online, the tier is the one sent with the launch, so that peers agree even if their own leagues
// differ. Offline it is the player's current league, or 0 without a handler.
int MultiplayerInitVoxel::GetGameplayTier() {
    if (UseMultiplayer())
        return GameplayTier;
    const BattleLoopHandler* battles = BattleLoopHandler::Instance();
    return battles ? battles->GetCurrentLeague() : 0;
}

std::string MultiplayerInitVoxel::ConnectionCheckHost() {
    const auto& relays = SessionLauncher::Relays();
    // The first configured relay is used. Without one, the first region of the engine's default
    // options takes its place, which relies on that list not being empty.
    return relays.empty() ? engine::SessionOptions{}.regions.front().host : relays.front().host;
}

// Tests whether the host name can be resolved; no connection to the host is opened. The callback
// is kept only when the check fails, and is dropped without being called when it succeeds.
bool MultiplayerInitVoxel::ValidateConnection(std::function<void()> onReconnected) {
    const auto feature = Features::ValidateConnection();
    // If one of these conditions rules the check out, the connection counts as valid and no lookup
    // is made.
    if (!TutorialHandler::TutorialCompleted() || DisconnectedState::DebugIgnore() ||
        !RemoteParametersUtility::ConnectionRequired() || !feature || !feature->Enabled())
        return true;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string host = ConnectionCheckHost();
    // This call blocks until the resolver has answered, so a slow network holds up the caller.
    const int status = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    // Only the status matters, so the address list is released at once. The pointer remains null
    // if the lookup gave no list.
    if (found)
        freeaddrinfo(found);
    if (status == 0)
        return true;
    // The disconnected state is set before the callback is queued, so the callback waits for a
    // reconnection that follows this loss.
    DisconnectedState::SetDisconnected();
    if (onReconnected)
        DisconnectedState::OnReconnected.push_back(std::move(onReconnected));
    Velmoran::Log::ErrorFormat("The connection check failed: {0}", gai_strerror(status));
    return false;
}

bool MultiplayerInitVoxel::ValidateConnectionWithAutoUnload(std::function<void()> onReconnected) {
    if (ValidateConnection(std::move(onReconnected)))
        return true;
    // Without a state service there is no switch, but the result still tells the caller that the
    // connection failed.
    if (const auto states = Velmoran::States::StateService::Current())
        states->SwitchState<DisconnectedState>();
    return false;
}

void MultiplayerInitVoxel::CancelConnecting() {
    engine::LogError("CancelConnecting, was searching {}", searchingForGame ? "True" : "False");
    // Without a search in progress the call only logs, so it does not close a session that was not
    // being searched for.
    if (!searchingForGame)
        return;
    Networking::Disconnect();
    searchingForGame = false;
}

void MultiplayerInitVoxel::LeaveLobby() {
    const ConnectionStatus status = Networking::connectionState();
    // Other connection states are left alone, so calling this without a lobby or room has no
    // effect.
    if (status == ConnectionStatus::InLobby || status == ConnectionStatus::InRoom)
        Networking::Disconnect();
}

void Describe(engine::TypeBuilder<ConnectionType>& type) {
    type.Name("Holdvane.ConnectionType");
    type.Value("Online", ConnectionType::Online)
        .Value("Wifi", ConnectionType::Wifi)
        .Value("Bluetooth", ConnectionType::Bluetooth);
}

} // namespace holdvane
