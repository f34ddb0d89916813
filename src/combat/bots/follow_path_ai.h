#pragma once

#include "combat/bots/path_ai.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velmoran {
class BezierSplineSerializable;
}

namespace holdvane {

/// One record of the race bots' track table.
struct RaceTrackRecord {
    engine::Vector3 position{0};
    /// The record stands for a race waypoint.
    bool checkpoint = false;
    int index = 0;
    /// Half the length of the spline's first derivative at the record.
    float velocity = 0;

    std::string ToString() const;
};

/// The bot of races: it drives round the level's track lap after lap. The first race bot of a match builds one
/// table of records spaced along the route's spline, with the records nearest the race waypoints marked as
/// checkpoints; every bot then aims at one record at a time and asks the navigation mesh for a path to it. After
/// its last lap it heads back to where it started.
class FollowPathAI : public PathAI {
public:
    using WaypointAI = RaceTrackRecord;

    /// Builds the shared table once per match.
    static void GetWaypoints();
    /// The cached track spline, taken from the route's group when none is cached. Null without a group.
    static std::shared_ptr<const Velmoran::BezierSplineSerializable> GetSpline();
    static void AddWaypoint(int index, float splinePos, bool isCheckpoint);
    /// Empties the table and stops every bot of the match.
    static void ClearWaypoints();
    /// Forgets the cached spline along with the table; a new level brings its own track.
    static void ForgetSpline();
    static const std::vector<WaypointAI>& Table() { return waypointsArray; }
    static float WaypointsFactor() { return waypointsFactor; }

    int GetNextCheckpointIndex() const;
    void GetNearestWaypoint();
    void AssignNextWaypoint(const WaypointAI& way);
    void AssignNextWaypointEvent(const WaypointAI& way);
    WaypointAI GetCheckpointWaypoint(int checkpoint) const;
    void NextWaypoint();
    /// The car passed its next race waypoint.
    void ControllerEvent();
    /// After a reset: the record nearest to the car, or the one after it when that is a gate other than the next.
    void RefreshTargetOnSpawn() override;
    void Finish();
    engine::Vector3 LastNavPoint() const override { return startPos; }
    float GetTimeToFinish(float curTime) override;
    /// Race gates passed by the bot that is furthest round the track, laps included: a lap of eight gates counts 8.
    static int LeadingGatesPassed();

    WaypointAI waypoint;
    float waypointDistance = 0;
    int index = 0;
    bool checkNearestWaypoint = false;
    int checkpointIndex = 0;
    float minDis = 35;
    bool finished = false;
    int eventIndex = 0;
    bool lastPath = false;

    static void Describe(engine::TypeBuilder<FollowPathAI>& type);

protected:
    engine::Routine RefreshPath() override;
    bool CalculateObstalce(float& distanceToObstacle) override;
    void InitTargetUpdate() override;
    void GetPath(engine::Vector3 targetPoint) override;
    void MediumMode() override {}
    void HardMode() override;
    void Step() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void OnLapFinished();
    const WaypointAI* Record(int at) const;

    static inline std::vector<WaypointAI> waypointsArray;
    static inline std::map<int, WaypointAI> waypointsAI;
    static inline WaypointAI firstWaypoint;
    static inline float waypointsFactor = 0;
    static inline std::shared_ptr<const Velmoran::BezierSplineSerializable> spline;
};

} // namespace holdvane
