#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"
#include "match/rewind/race_progress_recorder.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace engine {
class SceneObject;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class MultiplayerCarControllerVoxel;
class NetworkPlayer;
class Waypoint;
class WaypointGroup;

/// The route of the running level: its waypoints sorted by index, its group's settings and the active waypoint. In
/// a race it passes each car's contact with its next waypoint on to the car's own progress and shows the local car's
/// next three waypoints; a single-player bookkeeping of visited waypoints serves the finish elements. One lives in
/// a match scene.
class WaypointManager : public engine::Component {
public:
    using Set = std::array<engine::Ref<Waypoint>, 3>;

    /// The registered manager; when none is, it logs and takes the first one in the scene.
    static engine::Ref<WaypointManager> Instance();
    static bool Exists() { return static_cast<bool>(instance); }

    const std::vector<engine::Ref<Waypoint>>& Waypoints() const { return waypoints; }
    int Count() const { return static_cast<int>(waypoints.size()); }
    int ActiveWaypointIndex() const { return activeWaypointIndex; }
    engine::Ref<Waypoint> ActiveWaypoint() const { return activeWaypoint; }
    /// Setting a waypoint tells it that it became active.
    void SetActiveWaypoint(engine::Ref<Waypoint> waypoint);
    engine::Ref<holdvane::WaypointGroup> WaypointGroup() const { return group; }
    bool VisitedAll() const { return visitedAll; }

    /// Adds the waypoint and keeps the list sorted by index; the order of equal indices is not defined.
    void RegisterClient(Waypoint& waypoint);
    void RemoveClient(Waypoint& waypoint);
    void RegisterGroup(holdvane::WaypointGroup& routeGroup) { group = &routeGroup; }
    /// The group's reference dies with it; nothing to do.
    void RemoveGroup(holdvane::WaypointGroup&) {}

    /// Slot k holds the waypoint of index `startingIndex` + k; none without a group.
    std::optional<Set> GetNextWaypointsSet(int startingIndex) const;
    /// With `loop` the slots wrap round the route.
    std::optional<Set> GetNextMultiplayerWaypointsSet(int startingIndex, bool loop) const;
    /// Fades in the single-player set from the active waypoint: 1, 0.25 and 0.1.
    void MarkActiveWaypoint();
    /// Fades in the race set of the car from the active waypoint: 1, 0.35 and 0.15, wrapping except on its last lap.
    void MarkActiveMultiplayerWaypoint(MultiplayerCarControllerVoxel* car);
    /// Moves the waypoint's visibility to the target over that time of real time.
    engine::Routine AnimateWaypointVisibility(engine::Ref<Waypoint> waypoint, float targetVisibility,
                                              float animationTime);

    /// A single-player visit of the active waypoint; `result` is false for a skipped one.
    void HandleWaypointWaypointVisited(Waypoint& waypoint, bool result);
    void HandleWaypointVisitedPlain(Waypoint& waypoint) { HandleWaypointWaypointVisited(waypoint, true); }
    /// A car touched the waypoint it was due at.
    void HandleMultiplayerWaypointVisited(Waypoint& waypoint, MultiplayerCarControllerVoxel& car);
    /// After visited flags were set back or forth to a recorded moment: the whole route is worked out again.
    void WaypointStateChanged(Waypoint& waypoint);
    /// After the time rewind set a car's race progress back or forth: the local car's next gates are shown anew.
    void RaceProgressRestored(NetworkPlayer& player);

    void InitVisitMode();
    engine::Routine CheckForSkipping();
    void InitSplineParticles();

    /// s of every fade of a waypoint's visibility.
    float waypointAppearanceTime = 0.5f;
    engine::Ref<engine::SceneObject> routeParticleInstance;

    engine::Event<Waypoint&, MultiplayerCarControllerVoxel&> MultiplayerWaypointVisited;
    /// After each single-player visit; false for a skipped waypoint.
    engine::Event<Waypoint&, bool> WaypointVisited;
    std::function<void()> allWaypointsVisited;

    static void Describe(engine::TypeBuilder<WaypointManager>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void OnLevelLoaded();
    void OnGameStarted();
    /// Gives every participant's car the route's length and the match's laps.
    void SetUpRaceProgress();
    void FadeSet(const std::optional<Set>& set, std::array<float, 3> visibilities);
    /// Fades out every shown waypoint outside the set.
    void FadeOutAllBut(const std::optional<Set>& shown);
    void Fade(Waypoint& waypoint, float target, float time);
    engine::Ref<Waypoint> At(int position) const;

    std::vector<engine::Ref<Waypoint>> waypoints;
    int activeWaypointIndex = 0;
    engine::Ref<Waypoint> activeWaypoint;
    engine::Ref<holdvane::WaypointGroup> group;
    bool visitedAll = true;
    engine::Routine skipping;
    RaceProgressRecorder raceProgress;
    bool raceProgressRecorded = false;

    static inline engine::Ref<WaypointManager> instance;
};

} // namespace holdvane
