/*
 * Keeps the route's waypoints in one sorted list, moves an active index along it and fades the
 * visuals of the next three. Waypoints register first; the level-loaded event then resets the
 * visits and the game-started event sets up the cars' race counts. Contacts of cars arrive through
 * each waypoint's event and advance the car's own progress, while a separate bookkeeping of
 * visited flags serves modes other than races and skipped waypoints. Both paths write
 * `activeWaypointIndex` and `activeWaypoint`, which the fades and the skipping routine read, so
 * these two have to be updated before anything is shown.
 */
#include "match/waypoints/waypoint_manager.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/vector.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/bezier_spline.h"
#include "framework/core/core.h"
#include "hud/panels/target_pointer.h"
#include "level/scripting/actions/animation_modification.h"
#include "level/scripting/actions/spawn_modification.h"
#include "level/scripting/custom_object.h"
#include "level/scripting/patterns/spawn_pattern.h"
#include "match/game_manager.h"
#include "match/game_mode_type.h"
#include "match/game_rules_manager.h"
#include "match/rewind/game_state_recorder.h"
#include "match/waypoints/waypoint.h"
#include "match/waypoints/waypoint_visual.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_player.h"
#include "presentation/performance/device_performance_settings.h"
#include "vehicle/vehicle.h"

#include <algorithm>
#include <stdexcept>

namespace holdvane {

// A manager found by the search is kept in `instance`, so the log line and the search are not
// repeated on later calls while it lives.
engine::Ref<WaypointManager> WaypointManager::Instance() {
    if (instance)
        return instance;
    engine::LogError("FOOOOOT");
    instance = engine::Scenes::FindComponent<WaypointManager>();
    return instance;
}

// Clearing the list drops whatever was registered earlier, so waypoints have to register after
// this. An empty route counts as fully visited until the first `RegisterClient` sets `visitedAll`
// to false.
void WaypointManager::OnCreate() {
    instance = this;
    waypoints.clear();
    visitedAll = true;
}

void WaypointManager::OnStart() {
    if (const auto manager = GameManager::Instance()) {
        manager->LevelLoaded.Add(this, &WaypointManager::OnLevelLoaded);
        manager->GameStarted.Add(this, &WaypointManager::OnGameStarted);
    }
}

void WaypointManager::OnDestroy() {
    if (GameManager::Exists()) {
        GameManager::Instance()->LevelLoaded.Remove(this, &WaypointManager::OnLevelLoaded);
        GameManager::Instance()->GameStarted.Remove(this, &WaypointManager::OnGameStarted);
    }
    // The flag pairs this call with the registration in `OnGameStarted`; a manager that never
    // registered its recorder has nothing to take back.
    if (raceProgressRecorded && GameStateRecorder::Exists())
        GameStateRecorder::Instance()->DeregisterRecorder(raceProgress);
    raceProgressRecorded = false;
    WaypointVisited.Clear();
    // Another manager may have put itself into `instance` in its own `OnCreate`; that entry must
    // survive the end of this one.
    if (instance.Get() == this)
        instance = {};
}

// A position outside the list gives an empty reference instead of failing. With 5 waypoints,
// position 5 is empty, and passing that to `SetActiveWaypoint` leaves no waypoint active.
engine::Ref<Waypoint> WaypointManager::At(int position) const {
    return position >= 0 && position < Count() ? waypoints[static_cast<std::size_t>(position)]
                                               : engine::Ref<Waypoint>();
}

void WaypointManager::SetActiveWaypoint(engine::Ref<Waypoint> waypoint) {
    activeWaypoint = waypoint;
    if (waypoint)
        waypoint->OnBecameActive();
}

// --- Registration -----------------------------------------------------------------------------------------------

void WaypointManager::RegisterClient(Waypoint& waypoint) {
    waypoints.emplace_back(&waypoint);
    // Other methods use a waypoint's index and its position in this list interchangeably: visits
    // compare `Index()` with `activeWaypointIndex`, while `At` takes the same number as a
    // position. That holds only when the list is sorted and the indices run from 0 without gaps.
    // An empty entry sorts as index 0.
    std::stable_sort(waypoints.begin(), waypoints.end(),
                     [](const auto& a, const auto& b) { return (a ? a->Index() : 0) < (b ? b->Index() : 0); });
    waypoint.SetIsVisited(false);
    visitedAll = false;
    waypoint.MultiplayerWaypointVisited.Add(this, &WaypointManager::HandleMultiplayerWaypointVisited);
}

void WaypointManager::RemoveClient(Waypoint& waypoint) {
    // Entries whose waypoint is already gone are swept out along with the one being removed.
    std::erase_if(waypoints, [&](const auto& entry) { return !entry || entry.Get() == &waypoint; });
    waypoint.MultiplayerWaypointVisited.Remove(this, &WaypointManager::HandleMultiplayerWaypointVisited);
}

// --- Level loaded and the start ------------------------------------------------------------------------------------

void WaypointManager::OnLevelLoaded() {
    InitSplineParticles();
    visitedAll = waypoints.empty();
    for (const auto& waypoint : waypoints)
        if (waypoint)
            waypoint->SetIsVisited(false);
    // The index and the active waypoint are set before the calls below, because marking takes its
    // three waypoints from the index and `CheckForSkipping` ends at once without an active
    // waypoint.
    activeWaypointIndex = 0;
    if (!waypoints.empty())
        SetActiveWaypoint(waypoints.front());
    const auto car = MultiplayerInitVoxel::GetCurrentLocalCar();
    MarkActiveMultiplayerWaypoint(car.Get());
    InitVisitMode();
}

void WaypointManager::OnGameStarted() {
    // This comes before the marking at the end, which reads the player's lap counts to decide
    // whether the shown waypoints wrap past the end of the route.
    SetUpRaceProgress();
    // A race's counts of gates and laps go back and forth with the time rewind, as its cars do.
    if (!raceProgressRecorded && !waypoints.empty() && GameRules::GetGameModeType() == GameModeType::Race &&
        GameStateRecorder::Exists() && GameStateRecorder::RecordingEnabled()) {
        GameStateRecorder::Instance()->RegisterRecorder(raceProgress);
        // Remembering the registration keeps a second game-started event from registering the same
        // recorder twice.
        raceProgressRecorded = true;
    }
    activeWaypointIndex = 0;
    if (!waypoints.empty())
        SetActiveWaypoint(waypoints.front());
    const auto car = MultiplayerInitVoxel::GetCurrentLocalCar();
    MarkActiveMultiplayerWaypoint(car.Get());
}

void WaypointManager::SetUpRaceProgress() {
    if (waypoints.empty())
        return;
    const auto rules = GameRulesManager::Instance();
    // Without rules the race has a single lap, so the shown waypoints do not wrap.
    const int laps = rules && rules->CurrentRules ? rules->CurrentRules->RaceLaps : 1;
    for (const auto& car : MultiplayerInitVoxel::cars) {
        // Cars that are not local keep their counts as they are.
        if (!car || !car->IsLocalCar())
            continue;
        const auto player = car->Player();
        if (!player)
            continue;
        player->totalWaypoints = Count();
        player->totalLaps = laps;
        player->currentWaypoint = 0;
        player->currentLap = 0;
        player->raceFinished = false;
    }
}

// --- Visits -------------------------------------------------------------------------------------------------------

void WaypointManager::HandleMultiplayerWaypointVisited(Waypoint& waypoint, MultiplayerCarControllerVoxel& car) {
    const auto player = car.Player();
    const auto manager = GameManager::Instance();
    // Contacts count only while the match is being played and the player has not finished;
    // anything else leaves both progress and visuals untouched.
    if (!player || player->raceFinished || !manager || manager->State() != GameState::Playing)
        return;
    // This has to run before the player's state is read below: `currentWaypoint` is taken as the
    // new active index, and `raceFinished` is tested again because the last gate may have ended
    // the race in the meantime.
    car.WaypointReached();
    if (car.EntityID() == MultiplayerInitVoxel::GetLocalPlayersEntityID()) {
        // Outside races the local driver's gates count in the bookkeeping that finish lines read.
        if (GameRules::GetGameModeType() != GameModeType::Race)
            HandleWaypointWaypointVisited(waypoint, true);
        if (Velmoran::Core::Audio)
            Velmoran::Core::Audio->Play("Waypoint");
        if (waypoint.Visual())
            Fade(waypoint, 0, waypointAppearanceTime);
        if (!player->raceFinished) {
            activeWaypointIndex = player->currentWaypoint;
            SetActiveWaypoint(At(activeWaypointIndex));
            MarkActiveMultiplayerWaypoint(&car);
        }
    }
    // Raised for local and other cars alike, after the progress and the shown waypoints are up to
    // date, so listeners see the state that follows the visit.
    MultiplayerWaypointVisited.Raise(waypoint, car);
}

// Accepts only the active waypoint, so a gate touched out of order changes nothing. Once the whole
// route is visited it returns early, which keeps `allWaypointsVisited` from being called again
// until a reset clears `visitedAll`.
void WaypointManager::HandleWaypointWaypointVisited(Waypoint& waypoint, bool result) {
    if (activeWaypointIndex != waypoint.Index() || visitedAll)
        return;
    waypoint.SetIsVisited(true);
    ++activeWaypointIndex;
    // After the last waypoint the index equals the count and `activeWaypoint` stays on that last
    // one. With 4 waypoints, visiting index 3 makes the index 4 while the reference still points
    // at index 3.
    if (activeWaypointIndex < Count())
        SetActiveWaypoint(At(activeWaypointIndex));
    // Worked out from all the flags rather than from the index; an empty entry counts as not
    // visited.
    visitedAll = true;
    for (const auto& entry : waypoints)
        visitedAll = visitedAll && entry && entry->IsVisited();
    if (waypoint.Visual())
        Fade(waypoint, 0, waypointAppearanceTime);
    MarkActiveWaypoint();
    WaypointVisited.Raise(waypoint, result);
    if (visitedAll && allWaypointsVisited)
        allWaypointsVisited();
}

// The first waypoint without a visit becomes the active one: flags of visited, visited, not
// visited give index 2. When all are visited the index is the count and the active reference is
// left alone.
void WaypointManager::WaypointStateChanged(Waypoint&) {
    visitedAll = true;
    activeWaypointIndex = Count();
    for (int i = 0; i < Count(); ++i) {
        const auto& entry = waypoints[static_cast<std::size_t>(i)];
        const bool visited = entry && entry->IsVisited();
        visitedAll = visitedAll && visited;
        if (!visited) {
            activeWaypointIndex = i;
            break;
        }
    }
    if (activeWaypointIndex < Count())
        SetActiveWaypoint(At(activeWaypointIndex));
    // Outside races the local driver's next gate is the bookkeeping's, so a gate set back can be taken again.
    if (GameRules::GetGameModeType() != GameModeType::Race)
        if (const auto car = MultiplayerInitVoxel::GetCurrentLocalCar())
            if (const auto player = car->Player(); player && !player->raceFinished)
                player->currentWaypoint = activeWaypointIndex;
    // Fades still running would go on writing visibilities for the old position, so they are
    // stopped before new ones start.
    StopAllRoutines();
    FadeOutAllBut(GetNextWaypointsSet(activeWaypointIndex));
    MarkActiveWaypoint();
}

// Acts only for the player of the current local car, and not after that player has finished, since
// the active waypoint and the visuals follow that car alone.
void WaypointManager::RaceProgressRestored(NetworkPlayer& player) {
    const auto car = MultiplayerInitVoxel::GetCurrentLocalCar();
    if (!car || car->Player().Get() != &player || player.raceFinished)
        return;
    activeWaypointIndex = player.currentWaypoint;
    SetActiveWaypoint(At(activeWaypointIndex));
    StopAllRoutines();
    // Wrapping needs another lap to come: with 3 laps, `currentLap` 1 wraps because 1 < 2, and
    // `currentLap` 2 does not.
    FadeOutAllBut(GetNextMultiplayerWaypointsSet(activeWaypointIndex, player.currentLap < player.totalLaps - 1));
    MarkActiveMultiplayerWaypoint(car.Get());
    if (const auto pointer = TargetPointer::Instance())
        pointer->UpdateWaypointTransform();
}

// --- Shown set ------------------------------------------------------------------------------------------------------

std::optional<WaypointManager::Set> WaypointManager::GetNextWaypointsSet(int startingIndex) const {
    if (!group)
        return std::nullopt;
    Set set;
    for (const auto& entry : waypoints) {
        if (!entry)
            continue;
        // Slots that would lie past the end of the route stay empty. With 6 waypoints and a start
        // of 4, indices 4 and 5 fill slots 0 and 1, and slot 2 has none.
        const int slot = entry->Index() - startingIndex;
        if (slot >= 0 && slot < 3)
            set[static_cast<std::size_t>(slot)] = entry;
    }
    return set;
}

std::optional<WaypointManager::Set> WaypointManager::GetNextMultiplayerWaypointsSet(int startingIndex,
                                                                                    bool loop) const {
    if (!group)
        return std::nullopt;
    if (!loop)
        return GetNextWaypointsSet(startingIndex);
    Set set;
    if (waypoints.empty())
        return set;
    for (int k = 0; k < 3; ++k) {
        // Adding the count before the second remainder keeps a negative start in range. With 6
        // waypoints, a start of 4 gives positions 4, 5 and 0, and a start of -1 begins at position
        // 5.
        const int position = ((startingIndex + k) % Count() + Count()) % Count();
        set[static_cast<std::size_t>(k)] = waypoints[static_cast<std::size_t>(position)];
    }
    return set;
}

// Without a set, as when there is no group, every visible waypoint fades out. Hidden ones are
// passed over so that no routine is started for them.
void WaypointManager::FadeOutAllBut(const std::optional<Set>& shown) {
    for (const auto& entry : waypoints) {
        if (!entry || !entry->Visual() || entry->Visual()->Visibility() <= 0)
            continue;
        if (shown && std::find(shown->begin(), shown->end(), entry) != shown->end())
            continue;
        Fade(*entry, 0, waypointAppearanceTime);
    }
}

// The set must hold a value, as it is dereferenced unchecked; both marking methods return before
// this call when it does not. Empty slots and waypoints without a visual are skipped.
void WaypointManager::FadeSet(const std::optional<Set>& set, std::array<float, 3> visibilities) {
    for (std::size_t k = 0; k < 3; ++k)
        if (const auto& waypoint = (*set)[k]; waypoint && waypoint->Visual())
            Fade(*waypoint, visibilities[k], waypointAppearanceTime);
}

void WaypointManager::MarkActiveWaypoint() {
    const auto set = GetNextWaypointsSet(activeWaypointIndex);
    if (!set) {
        engine::LogInfo("Visual is empty");
        return;
    }
    FadeSet(set, {1.f, 0.25f, 0.1f});
}

void WaypointManager::MarkActiveMultiplayerWaypoint(MultiplayerCarControllerVoxel* car) {
    if (!car)
        return;
    const auto player = car->Player();
    const bool loop = player && player->currentLap < player->totalLaps - 1;
    const auto set = GetNextMultiplayerWaypointsSet(activeWaypointIndex, loop);
    if (!set)
        return;
    FadeSet(set, {1.f, 0.35f, 0.15f});
}

void WaypointManager::Fade(Waypoint& waypoint, float target, float time) {
    StartRoutine(AnimateWaypointVisibility(engine::Ref<Waypoint>(&waypoint), target, time));
}

engine::Routine WaypointManager::AnimateWaypointVisibility(engine::Ref<Waypoint> waypoint, float targetVisibility,
                                                           float animationTime) {
    if (!waypoint || !waypoint->Visual())
        co_return;
    const double startTime = engine::Time::PreciseUnscaledNow();
    float elapsed = 0;
    // Starting from the present visibility lets a fade take over smoothly from one that was cut
    // short.
    const float startVisibility = waypoint->Visual()->Visibility();
    waypoint->Visual()->StoreCurrentSize();
    waypoint->Visual()->SetTargetSize(targetVisibility);
    while (elapsed < animationTime) {
        // Tested again on each frame because the waypoint or its visual can disappear while the
        // routine is suspended.
        if (!waypoint || !waypoint->Visual())
            co_return;
        elapsed = static_cast<float>(engine::Time::PreciseUnscaledNow() - startTime);
        const float fraction = animationTime > 0 ? elapsed / animationTime : 1.f;
        // The last pass usually overshoots the time, and the clamp makes it land exactly on the
        // target. From 0.35 to 1, a fraction of 0.5 gives 0.675 and one of 1.02 gives 1.
        waypoint->SetActive(startVisibility + std::clamp(fraction, 0.f, 1.f) * (targetVisibility - startVisibility));
        waypoint->Visual()->AnimateSize(fraction);
        co_await engine::NextFrame();
    }
}

// --- Skipping ------------------------------------------------------------------------------------------------------

void WaypointManager::InitVisitMode() {
    if (!group || group->visitMode != WaypointGroup::VisitMode::OrderedAllowSkipping)
        return;
    // A level loaded again must not leave two routines watching the same route, as each could skip
    // a waypoint.
    if (skipping)
        StopRoutine(skipping);
    skipping = StartRoutine(CheckForSkipping());
}

// Compares the vehicle's distances from frame to frame and counts the active waypoint as skipped
// when the vehicle moves away from it while closing in on the next. It ends when the route is
// fully visited or the vehicle or the active waypoint is gone.
engine::Routine WaypointManager::CheckForSkipping() {
    const auto manager = GameManager::Instance();
    engine::Ref<Vehicle> vehicle = manager ? manager->Vehicle() : engine::Ref<Vehicle>();
    if (!vehicle || !activeWaypoint)
        co_return;
    const auto distanceTo = [&](const engine::Ref<Waypoint>& waypoint) {
        return engine::Distance(vehicle->GetTransform().Position(), waypoint->GetTransform().Position());
    };
    engine::Ref<Waypoint> current = activeWaypoint;
    float distanceLast = distanceTo(current);
    engine::Ref<Waypoint> next;
    float nextDistanceLast = 0;
    if (activeWaypointIndex + 1 < Count()) {
        next = At(activeWaypointIndex + 1);
        nextDistanceLast = distanceTo(next);
    }
    // With no further waypoint, `next` keeps its former value.
    const auto lookUpNext = [&] {
        if (activeWaypointIndex + 1 < Count())
            next = At(activeWaypointIndex + 1);
    };
    while (true) {
        if (visitedAll || !vehicle || !activeWaypoint)
            co_return;
        float d = distanceTo(activeWaypoint);
        // The active waypoint has changed since the last frame, so both distances are measured
        // afresh. Otherwise going from a waypoint 2 units away to one 40 away would look like
        // driving 38 units off.
        if (activeWaypoint != current) {
            current = activeWaypoint;
            lookUpNext();
            distanceLast = d;
            if (next)
                nextDistanceLast = distanceTo(next);
        }
        // The margin of 0.01 per frame keeps tiny movements from counting. If the distance to the
        // active waypoint goes from 10 to 10.5 and that to the next from 30 to 29.6, the active
        // one is skipped.
        if (d - distanceLast > 0.01f) {
            if (next) {
                float e = distanceTo(next);
                if (e - nextDistanceLast < -0.01f) {
                    HandleWaypointWaypointVisited(*activeWaypoint, false);
                    lookUpNext();
                    // The visit has moved the active waypoint on, so both distances are taken
                    // again for the comparison in the next frame.
                    e = distanceTo(next);
                    if (activeWaypoint)
                        d = distanceTo(activeWaypoint);
                }
                nextDistanceLast = e;
            } else {
                // Reached when there was never a next waypoint, as on a route of one; moving away
                // from it is then enough.
                HandleWaypointWaypointVisited(*activeWaypoint, false);
                lookUpNext();
            }
        }
        distanceLast = d;
        co_await engine::NextFrame();
    }
}

// --- Route particle ------------------------------------------------------------------------------------------------

void WaypointManager::InitSplineParticles() {
    if (!DevicePerformanceSettings::activeQualitySettings.RaceRouteParticle)
        return;
    // Loading a level again replaces the earlier particle instead of adding a second one.
    if (routeParticleInstance) {
        routeParticleInstance->SetActive(false);
        engine::Destroy(routeParticleInstance);
        routeParticleInstance = {};
    }
    if (!group || !group->routeParticle || !group->spline || waypoints.empty())
        return;
    engine::SceneObject& made = engine::Instantiate(*group->routeParticle, {.position = engine::Vector3(0)});
    routeParticleInstance = &made;
    const auto custom = made.GetComponent<CustomObject>();
    made.SetActive(true);
    if (!custom)
        return;
    // The route template's actions: 0 drops the start effect at the track's first point, 1 drives the particle
    // along the track, 2 spawns markers along it. A template that breaks that layout is reported, not fatal.
    try {
        // The order matters: the actions are read after this call, and `Initialize` runs only once
        // they hold this level's spline and start point.
        custom->LocalDeserialize();
        const auto& actions = custom->customActions;
        const auto action = [&](std::size_t at) -> CustomAction& {
            if (at >= actions.size() || !actions[at])
                throw std::out_of_range(fmt::format("the route template has no action {}", at));
            return *actions[at];
        };
        // A cast to a reference throws when the action is of another kind, so a wrong type ends in
        // the same log line as a missing action, and `Initialize` is not reached.
        dynamic_cast<AnimationModification&>(action(1)).animationSpline = group->spline;
        auto& start = dynamic_cast<SpawnModification&>(action(0));
        if (!start.defaultPattern)
            throw std::runtime_error("action 0 has no pattern");
        start.defaultPattern->positionOffset = Velmoran::Float3(group->spline->GetPoint(0));
        auto& markers = dynamic_cast<SpawnModification&>(action(2));
        // The pointer is null both without a pattern and when the pattern's data is of another
        // kind, so one test covers the two cases.
        auto* path = markers.defaultPattern ? markers.defaultPattern->DataAs<SplineSpawnPatternData>() : nullptr;
        if (!path)
            throw std::runtime_error("action 2 holds no spline pattern");
        path->spawnSpline = group->spline;
        custom->Initialize();
    } catch (const std::exception& error) {
        engine::LogError("!!!!! CO error: {}", error.what());
    }
}

// The fade time is the only value described as a field; the count, the visited state and the
// active index are offered as commands that go through the getters.
void WaypointManager::Describe(engine::TypeBuilder<WaypointManager>& type) {
    type.Base<engine::Component>();
    type.Field("waypointAppearanceTime", &WaypointManager::waypointAppearanceTime);
    type.Command("MarkActiveWaypoint", &WaypointManager::MarkActiveWaypoint);
    type.Command("Count", &WaypointManager::Count);
    type.Command("VisitedAll", &WaypointManager::VisitedAll);
    type.Command("ActiveWaypointIndex", &WaypointManager::ActiveWaypointIndex);
}

} // namespace holdvane
