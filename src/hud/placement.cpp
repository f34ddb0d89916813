/*
 * Ranks the match's participants by a progress value and announces changes of place. Two kinds of
 * routine work side by side: one chosen by game mode feeds each entity's progress, and
 * CalculatePosition sorts by it at a fixed interval and writes the places. They meet only in the
 * entities' progress, so a mode may use any scale in which more is better. In last man standing a
 * health event does the feeding instead of a routine. Tracking starts on enable and again when the
 * multiplayer game is ready, and the ranking stops on disable or when the game finishes.
 */
#include "hud/placement.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "hud/start_lights.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/rules/gameplay_monitor.h"
#include "match/waypoints/waypoint.h"
#include "match/waypoints/waypoint_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_player.h"
#include "multiplayer/player_entity.h"
#include "vehicle/damage/car_damage.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

// The start-light phase counts as running. Without a manager the answer is no, which also ends the
// feeding loops.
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

// CalculatePosition reads the participants once and ends if there are none, so a start made on
// enable may have come too early. An inactive object is left to OnEnable.
void Placement::Init() {
    if (Object().ActiveInHierarchy())
        StartTracking();
}

void Placement::GameFinished() {
    StopTracking();
}

void Placement::StartTracking() {
    // Stopping first keeps a single ranking routine, as two would work on the same sorted list.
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
        // Everyone starts level at 1 until LMSProgress writes a reported health over it.
        for (const auto& entity : MultiplayerInitVoxel::PlayerEntities)
            if (entity)
                entity->SetGameProgress(1);
        // Tracking can start more than once, and the flag keeps the health handler from being
        // added again.
        if (const auto damage = CarDamageManager::Instance(); damage && !lmsSubscribed) {
            damage->CarHealthChange.Add(this, &Placement::LMSProgress);
            lmsSubscribed = true;
        }
        break;
    case GameModeType::DeathMatch: StartRoutine(ScoreNDeathMatchProgress("DMScore")); break;
    case GameModeType::Score: StartRoutine(ScoreNDeathMatchProgress("Score")); break;
    case GameModeType::Race: StartRoutine(RaceProgress()); break;
    default: break;
    }
}

void Placement::Rank() {
    // The order is ascending, so the leader gets the highest index: progress 0.2, 0.9 and 0.5
    // gives places 0, 2 and 1. That is why a growing index counts as moving up below. The stable
    // sort keeps tied participants in their previous order, so they do not swap places from one
    // round to the next.
    std::stable_sort(sortedEntities.begin(), sortedEntities.end(),
                     [](const auto& a, const auto& b) { return a->gameProgress() < b->gameProgress(); });
    bool changed = false, localMoved = false, localMovedUp = false;
    for (std::size_t i = 0; i < sortedEntities.size(); ++i) {
        PlayerEntity& entity = *sortedEntities[i];
        const int index = static_cast<int>(i);
        // Until its networked player is spawned a participant has no place to write.
        if (index == entity.placement() || (entity.networkPlayer && !entity.networkPlayer->IsSpawned()))
            continue;
        if (!localMoved && entity.EntityID == localEntityID) {
            localMoved = true;
            localMovedUp = index > entity.placement();
        }
        entity.SetPlacement(index);
        PlacementChanged.Raise(entity, index);
        changed = true;
    }
    // Raised once after the loop, when the round's places are written, whereas PlacementChanged is
    // raised in the middle of it.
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
    // A lone participant has nobody to be ranked against, so nothing is fed.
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

// Gives the share of the whole race covered, from 0 to 1, or nothing when the data does not allow
// a figure; the caller then leaves the old progress standing.
std::optional<float> Placement::RaceProgressOf(const PlayerEntity& racer) {
    const auto manager = WaypointManager::Instance();
    const NetworkPlayer* player =
        racer.networkPlayer && racer.networkPlayer->IsSpawned() ? racer.networkPlayer.Get() : nullptr;
    if (!manager || !player)
        return std::nullopt;
    // Past the line the lap and gate counters run beyond the route; a finisher is simply done.
    if (player->raceFinished)
        return 1.f;
    const auto car = racer.GetCurrentCar();
    const int tw = manager->Count(), wp = player->currentWaypoint, lap = player->currentLap, laps = player->totalLaps;
    const auto& route = manager->Waypoints();
    // The leg towards gate 0 starts at the last gate, as the route is a loop.
    const int previous = wp < 1 ? tw - 1 : wp - 1;
    // The range tests stand before the two list accesses, so a bad index is never used.
    if (!car || tw < 1 || laps < 1 || wp < 0 || wp >= tw || previous < 0 || !route[static_cast<std::size_t>(wp)] ||
        !route[static_cast<std::size_t>(previous)])
        return std::nullopt;
    const engine::Vector3 next = route[static_cast<std::size_t>(wp)]->GetTransform().Position();
    const engine::Vector3 prev = route[static_cast<std::size_t>(previous)]->GetTransform().Position();
    const float segment = engine::Distance(prev, next);
    const float left = engine::Distance(car->GetTransform().Position(), next);
    const float legs = static_cast<float>(tw * laps);
    // With 10 gates and 3 laps there are 30 legs. On lap 1, heading for gate 4 and halfway there,
    // a car has 14 / 30 + 0.5 / 30, about 0.483.
    float covered = (segment - left) / segment / legs;
    // Two gates at one spot with the car on it give 0 / 0. A car farther from the next gate than
    // the leg is long gives a negative share, which the max below raises to 0.
    if (std::isnan(covered))
        covered = 0;
    return static_cast<float>(wp + lap * tw) / legs + std::max(covered, 0.f);
}

engine::Routine Placement::RaceProgress() {
    while (!StartLights::onGreenLights)
        co_await engine::NextFrame();
    while (!MatchRunning())
        co_await engine::Seconds(1);
    if (MultiplayerInitVoxel::cars.size() == 1)
        co_return;
    const auto manager = WaypointManager::Instance();
    const int tw = manager ? manager->Count() : 0;
    while (MatchRunning()) {
        entities = MultiplayerInitVoxel::PlayerEntities;
        // The finish test below needs the local car's entity, so the round waits until there is
        // one.
        for (;;) {
            const auto car = MultiplayerInitVoxel::GetCurrentLocalCar();
            if (car && car->Entity())
                break;
            co_await engine::Seconds(0.5f);
        }
        const auto local = MultiplayerInitVoxel::GetCurrentLocalCar();
        const auto localRacer = local ? local->Entity() : nullptr;
        raceFinished = localRacer && localRacer->networkPlayer && localRacer->networkPlayer->raceFinished;
        if (raceFinished) {
            // The local racer's last leg is never fed once it crossed the line; it still ranks as done.
            localRacer->SetGameProgress(1);
            co_return;
        }
        const auto& cars = MultiplayerInitVoxel::cars;
        for (std::size_t i = 0; i < entities.size(); ++i) {
            if (i < cars.size() && !cars[i])
                continue;
            const auto& racer = entities[i];
            if (!racer)
                continue;
            // Only the side with state authority writes the networked total, which the target
            // pointer reads to find the last gate.
            if (const NetworkPlayer* player = racer->networkPlayer.Get(); player && player->HasStateAuthority())
                racer->networkPlayer->totalWaypoints = tw;
            if (i < cars.size())
                if (const auto progress = RaceProgressOf(*racer))
                    racer->SetGameProgress(*progress);
            // The pause comes after each racer, not each round, so the work is spread out and a
            // round lasts longer the more racers there are.
            co_await engine::Seconds(RacerInterval);
        }
    }
}

// Health itself serves as progress, so the healthiest car ranks highest. A report for an unknown
// car is ignored.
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
