#include "hud/placement.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "hud/start_lights.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"
#include "vehicle/damage/car_damage.h"

#include <algorithm>

namespace holdvane {

namespace {

bool MatchRunning() {
    const auto manager = GameManager::Instance();
    return manager && (manager->State() == GameState::StartLights || manager->State() == GameState::Playing);
}

} // namespace

void Placement::OnStart() {
    MultiplayerInitVoxel::MultiplayerGameReady.Add(this, &Placement::Init);
    if (const auto manager = GameManager::Instance())
        manager->GameFinished.Add(this, &Placement::GameFinished);
}

void Placement::OnEnable() {
    StartTracking();
}

void Placement::OnDisable() {
    StopTracking();
}

void Placement::OnDestroy() {
    MultiplayerInitVoxel::MultiplayerGameReady.RemoveAll(this);
    if (const auto manager = GameManager::Instance())
        manager->GameFinished.RemoveAll(this);
    if (lmsSubscribed && CarDamageManager::Exists())
        CarDamageManager::Instance()->CarHealthChange.RemoveAll(this);
}

void Placement::Init() {
    if (Object().ActiveInHierarchy())
        StartTracking();
}

void Placement::GameFinished() {
    StopTracking();
}

void Placement::StartTracking() {
    StopTracking();
    calculateInstance = StartRoutine(CalculatePosition());
    StartPlacementTracking();
}

void Placement::StopTracking() {
    if (calculateInstance)
        StopRoutine(calculateInstance);
    calculateInstance = {};
}

void Placement::StartPlacementTracking() {
    const auto monitor = GameplayMonitor::Instance();
    if (!monitor || monitor->ObjectivesBasedGame())
        return;
    rules = GameRules::GetGameModeType();
    switch (rules) {
    case GameModeType::LastManStanding:
        for (const auto& entity : MultiplayerInitVoxel::PlayerEntities)
            if (entity)
                entity->SetGameProgress(1);
        if (const auto damage = CarDamageManager::Instance(); damage && !lmsSubscribed) {
            damage->CarHealthChange.Add(this, &Placement::LMSProgress);
            lmsSubscribed = true;
        }
        break;
    case GameModeType::DeathMatch: StartRoutine(ScoreNDeathMatchProgress("DMScore")); break;
    case GameModeType::Score: StartRoutine(ScoreNDeathMatchProgress("Score")); break;
    default:
        // TODO(hud): the race feed, by the waypoints passed, once race progress exists.
        break;
    }
}

void Placement::Rank() {
    std::stable_sort(sortedEntities.begin(), sortedEntities.end(),
                     [](const auto& a, const auto& b) { return a->gameProgress() < b->gameProgress(); });
    bool changed = false, localMoved = false, localMovedUp = false;
    for (std::size_t i = 0; i < sortedEntities.size(); ++i) {
        PlayerEntity& entity = *sortedEntities[i];
        const int index = static_cast<int>(i);
        // TODO(multiplayer): skip a participant whose networked player is not spawned yet.
        if (index == entity.placement())
            continue;
        if (!localMoved && entity.EntityID == localEntityID) {
            localMoved = true;
            localMovedUp = index > entity.placement();
        }
        entity.SetPlacement(index);
        PlacementChanged.Raise(entity, index);
        changed = true;
    }
    if (changed)
        PlaceWasChanged.Raise(localMoved, localMovedUp);
}

engine::Routine Placement::CalculatePosition() {
    localEntityID = MultiplayerInitVoxel::localEntityID;
    sortedEntities.clear();
    for (const auto& entity : MultiplayerInitVoxel::PlayerEntities)
        if (entity)
            sortedEntities.push_back(entity);
    while (!sortedEntities.empty()) {
        Rank();
        co_await engine::Seconds(RankingInterval);
    }
}

engine::Routine Placement::ScoreNDeathMatchProgress(std::string key) {
    while (!StartLights::onGreenLights)
        co_await engine::NextFrame();
    while (!MatchRunning())
        co_await engine::Seconds(1);
    const auto collections = CollectionsManager::Instance();
    const auto entities = MultiplayerInitVoxel::PlayerEntities;
    if (entities.size() == 1 || !collections)
        co_return;
    while (MatchRunning()) {
        for (const auto& entity : entities)
            if (entity && collections)
                entity->SetGameProgress(
                    static_cast<float>(collections->GetEntityCollectionCount(entity->EntityID, key)));
        co_await engine::Seconds(ScoreInterval);
    }
}

void Placement::LMSProgress(int carViewID, float health) {
    const auto car = MultiplayerInitVoxel::GetCar(carViewID);
    if (!car)
        return;
    if (const auto entity = MultiplayerInitVoxel::GetEntityFromCarID(carViewID))
        entity->SetGameProgress(health);
}

void Placement::Describe(engine::TypeBuilder<Placement>& type) {
    type.Base<engine::Component>();
    type.Command("StartTracking", &Placement::StartTracking);
    type.Command("StopTracking", &Placement::StopTracking);
}

} // namespace holdvane
