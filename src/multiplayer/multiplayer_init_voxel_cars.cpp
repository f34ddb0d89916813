#include "combat/powerups/power_up_sync.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "engine/session/session.h"
#include "engine/session/session_object.h"
#include "foundation/util/object_serializer.h"
#include "garage/cars/car_sequence.h"
#include "garage/cars/car_settings_handler.h"
#include "hud/frame/game_status_panel.h"
#include "level/multiplayer_spawn_point_voxel.h"
#include "match/collections_manager.h"
#include "match/game_config.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "match/rules/game_mode_result.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_car.h"
#include "multiplayer/network_player.h"
#include "multiplayer/networking.h"
#include "multiplayer/player_entity.h"
#include "multiplayer/single_view.h"
#include "presentation/cameras/spectator_camera.h"
#include "services/analytics/exponea_in_game_tracker.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/vehicle.h"
#include "voxel/meshing/marching_cubes.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/volume.h"

#include <algorithm>
#include <exception>

// The cars this device simulates: their activation once a level has loaded, their controls, and what becomes of them
// when the match ends.

namespace holdvane {

namespace {

bool Playing() {
    const auto match = GameManager::Instance();
    return match && match->State() == GameState::Playing;
}

} // namespace

std::shared_ptr<CarSequence> MultiplayerInitVoxel::PreparePlayerCarSequence() {
    std::string vehicle = GameplaySettings::VehicleType.Value();
    std::shared_ptr<CarSequence> sequence;
    // A level that names its own car plays with that car alone.
    std::string levelVehicle;
    const bool levelCar =
        GameplaySettings::GameplayType.Value() == holdvane::GameplayType::Singleplayer &&
        GameConfigDataManager::Instance().LoadGameConfig().TryGetVehicleType(
            GameplaySettings::LevelGroup.Value(), GameplaySettings::LevelName.Value(), levelVehicle) &&
        !levelVehicle.empty();
    if (levelCar)
        vehicle = levelVehicle;
    // A session's car records are made as the match is launched, before its scene and rules are there: they are
    // the line-up of the rules that the match will play by, or the player's spare cars never come.
    const std::shared_ptr<GameRules> current = GameRulesManager::RulesOfNextMatch();
    if (!levelCar && current && current->IsCarSequenceBased())
        if (const auto stored = CarSettingsHandler::GetCarSequence(current->CarSequenceID)) {
            // A copy, so that the match's turns through the cars leave the player's stored sequence alone.
            sequence = std::make_shared<CarSequence>(Velmoran::ObjectSerializer::CloneBinary(*stored));
            const auto limit = static_cast<std::size_t>(current->CarSequenceCount());
            if (sequence->Cars.size() > limit)
                sequence->Cars.resize(limit);
            sequence->CalculateCount();
        }
    if (!sequence) {
        sequence = std::make_shared<CarSequence>();
        sequence->Cars.push_back(vehicle);
        sequence->CalculateCount();
    }
    sequence->Reset();
    ExponeaImplementation::ExponeaInGameTracker::SetPlayersCarSequence(sequence);
    return sequence;
}

void MultiplayerInitVoxel::SpawnPlayerCar() {
    SortSpawnPoints();
    // Online each player starts at its place among the session's humans; alone, at the first point.
    const engine::Ref<NetworkPlayer> localPlayer = NetworkPlayer::Local;
    const int spawnIndex = localPlayer && !Networking::OfflineOrSingle() ? localPlayer->SpawnIndex() : 0;
    if (UseMultiplayer())
        engine::LogError("AssignedSpawnIndex  {}", spawnIndex);
    lastPointUsed = spawnIndex;
    const auto point = GetSpawnPoint(spawnIndex);
    localEntityID = SingleView::GetID();
    if (const engine::Ref<NetworkPlayer> local = NetworkPlayer::Local; local && local->HasStateAuthority())
        local->EntityID = localEntityID;
    const std::shared_ptr<CarSequence> sequence = PreparePlayerCarSequence();
    const engine::Ref<engine::Transform> at =
        point ? engine::Ref<engine::Transform>(point->GetTransform()) : engine::Ref<engine::Transform>();
    for (std::size_t index = 0; index < sequence->Cars.size(); ++index)
        if (!sequence->Cars[index].empty())
            InstantiateCar(sequence->Cars[index], at, static_cast<int>(index), sequence);
    if (point)
        point->TrySetupIntro();
    LocalPlayerSpawned.Raise();
    SpawnBots();
}

bool MultiplayerInitVoxel::ShouldBuildNavMesh() {
    // The session's bots, also those whose cars are still to come; a bot without a session lives only here.
    const bool bots = Networking::BotPlayerCount() > 0 ||
                      std::any_of(PlayerEntities.begin(), PlayerEntities.end(), [](const auto& entity) {
                          return entity && (entity->entityType == EntityType::LocalBot ||
                                            entity->entityType == EntityType::RemoteBot);
                      });
    std::string ignored;
    return bots || GameConfigDataManager::TryGetCustomParameterForCurrentLevel("BuildNavMesh", ignored);
}

MultiplayerInitVoxel::CarRef MultiplayerInitVoxel::InstantiateCar(const std::string& carName,
                                                                  engine::Ref<engine::Transform> spawnPoint, int index,
                                                                  std::shared_ptr<CarSequence> sequence) {
    const std::string path = NetworkCar::TemplatePath(carName);
    const engine::Ref<engine::SceneObject> found = engine::Resources::LoadTemplate(path);
    if (!found) {
        engine::LogError("The car {} could not be loaded from {}", carName, path);
        return {};
    }
    engine::Placement placement{.active = false};
    if (spawnPoint) {
        placement.position = spawnPoint->Position();
        placement.rotation = spawnPoint->Rotation();
    }
    // The line-up's later cars wait far above the spawn point until their turn, which puts them back on a spawn
    // point as a reset does: stacked on the first car they pushed it off its start.
    if (index > 0)
        placement.position = LineUpPosition(placement.position.value_or(engine::Vector3(0)), index);
    // With a session the car is its networked copy, owned by the local player; the car controller takes its ids
    // from there once the player's records are in.
    const engine::Ref<NetworkPlayer> owner = NetworkPlayer::Local;
    if (owner && owner->IsSpawned() && found->GetComponent<engine::SessionObject>()) {
        const CarRef car = NetworkCar::Spawn(*owner, path, placement.position.value_or(engine::Vector3(0)),
                                             placement.rotation.value_or(engine::Quaternion(1, 0, 0, 0)), index);
        if (car) {
            car->IsLocalPlayersCar = true;
            car->vehicleType = carName;
            car->SetCarSequence(std::move(sequence));
            if (const auto networked = car->GetComponentInParent<engine::SessionObject>())
                networked->Object().SetName(std::string(index == 0 ? PlayerCarName : WaitingCarName));
        }
        return car;
    }
    engine::SceneObject& made = engine::Instantiate(*found, placement);
    const auto car = made.GetComponentInChildren<MultiplayerCarControllerVoxel>(engine::Inactive::Include);
    if (!car) {
        engine::LogError("The car {} has no match car controller", carName);
        engine::DestroyImmediately(made);
        return {};
    }
    // The car's id also names it to the damage of its body.
    car->myID = SingleView::GetID();
    car->entityID = localEntityID;
    car->vehicleType = carName;
    car->IsLocalPlayersCar = true;
    made.SetName(std::string(index == 0 ? PlayerCarName : WaitingCarName));
    car->SetCarSequence(std::move(sequence));
    if (const auto collision = car->GetComponent<CarVoxelCollision>())
        collision->viewID = car->myID;
    made.SetActive(true);
    return car;
}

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
                if (const engine::Ref<NetworkPlayer> local = NetworkPlayer::Local; local && local->IsSpawned())
                    local->RpcNewCarAssigned(entity->EntityID, NetworkPlayer::FirstAssignment, car->myID);
                if (entity->IsLocalPlayer())
                    if (const auto match = GameManager::Instance())
                        match->OnVehicleLoaded(car->Vehicle());
            } else {
                car->SetActive(false);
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
            car->SetActive(false);
}

void MultiplayerInitVoxel::DespawnPlayerCar() {
    DespawningCar.Raise();
    if (const auto match = GameManager::Instance())
        if (const auto vehicle = match->Vehicle()) {
            engine::Transform& car = vehicle->GetTransform();
            engine::DestroyImmediately(car.Parent() ? car.Parent()->Object() : car.Object());
        }
    // Online the others' cars are theirs to take away; a match that this device runs alone takes all of them.
    if (!Networking::OfflineOrSingle())
        return;
    const auto listed = cars;
    for (auto car = listed.rbegin(); car != listed.rend(); ++car)
        if (*car) {
            engine::Transform& body = (*car)->GetTransform();
            engine::DestroyImmediately(body.Parent() ? body.Parent()->Object() : body.Object());
        }
}

void MultiplayerInitVoxel::ClearData() {
    // Online the participants stay until the menu or the lobby, as the others still report on them.
    if (Networking::OfflineOrSingle())
        ClearEntities();
    PowerUpSync::ClearData();
    // The level's map goes with the match; nothing may reach it between now and the next map's start.
    VoxelCollector::SetMainMapVolume({});
    MarchingCubes::ClearStatics();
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
    if (!car || !car->IsAlive() || car->ResetRunning())
        return;
    car->ResetToSpawnPoint(false, false, true, {}, {}, true, true);
    if (!car->ResetRunning())
        return;
    // The reset button's price is paid from its collection, and the next reset of the car costs more.
    const int cost = ResetButton::GetCost(car->EntityID());
    const std::string collection = ResetButton::Collection();
    if (cost > 0 && !collection.empty())
        if (const auto collections = CollectionsManager::Instance())
            collections->NewCollect(car->myID, engine::Vector3(0), collection, static_cast<float>(-cost), true, false);
    ResetButton::IncreaseMultiplierIndex(car->EntityID());
}

namespace {

/// The match ends for this device as one that left it: its result is marked so, the session is let go without the
/// disconnection window, and the offer to leave goes.
void FinishLeavingEarly() {
    if (const auto referee = GameplayMonitor::Instance())
        if (GameModeResult* result = referee->GetResult(MultiplayerInitVoxel::GetLocalPlayersEntityID()))
            result->SetLeftEarly(true);
    MultiplayerInitVoxel::manuallyDisconnected = true;
    if (const auto match = GameManager::Instance())
        match->FinishMultiplayerGame();
    if (auto* ui = Velmoran::UI::UIService::Current())
        if (Velmoran::UI::Window* offer = ui->GetWindow("LeaveEarly"))
            offer->HideWithoutTransition();
}

/// Waits for the fade to end, once.
class LeaveWhenFaded : public engine::Tracked {
public:
    static LeaveWhenFaded& Shared() {
        static LeaveWhenFaded shared;
        return shared;
    }
    void Follow(Velmoran::UI::Window& fade) {
        fade.Hidden.RemoveAll(this);
        fade.Hidden.Add(this, [this, window = engine::Ref<Velmoran::UI::Window>(&fade)] { Next(window); });
    }

    /// Behind the background window when there is one, else at once.
    void Next(const engine::Ref<Velmoran::UI::Window>& fade) {
        if (fade) {
            fade->Hidden.RemoveAll(this);
            SpectatorCamera::StopSpectatorView();
        }
        auto* ui = Velmoran::UI::UIService::Current();
        if (Velmoran::UI::Window* background = ui ? ui->GetWindow("Background") : nullptr)
            background->Show(FinishLeavingEarly, FinishLeavingEarly);
        else
            FinishLeavingEarly();
    }
};

} // namespace

void MultiplayerInitVoxel::LeaveEarly() {
    if (!UseMultiplayer() || !Playing())
        return;
    const auto referee = GameplayMonitor::Instance();
    const GameModeResult* result = referee ? referee->GetResult(GetLocalPlayersEntityID()) : nullptr;
    if (!result || !result->IsFinished())
        return;
    LeaveWhenFaded& leave = LeaveWhenFaded::Shared();
    auto* ui = Velmoran::UI::UIService::Current();
    Velmoran::UI::Window* fade = ui ? ui->GetWindow("GameplayFade") : nullptr;
    if (!fade || fade->IsHidden()) {
        leave.Next(engine::Ref<Velmoran::UI::Window>(fade));
        return;
    }
    leave.Follow(*fade);
}

engine::Routine MultiplayerInitVoxel::DelayedRebuild(engine::Ref<MultiplayerCarControllerVoxel> car) {
    // The body of a car switched on as it is made may not be there yet.
    while (car) {
        const auto collision = car->GetComponent<CarVoxelCollision>();
        const engine::Ref<Volume> body = collision ? collision->carBody : engine::Ref<Volume>();
        if (body && body->IsActiveAndEnabled()) {
            try {
                body->Rebuild(0);
            } catch (const std::exception&) {
                // A car taken away meanwhile has nothing left to show.
            }
            co_return;
        }
        co_await engine::NextFrame();
    }
}

} // namespace holdvane
