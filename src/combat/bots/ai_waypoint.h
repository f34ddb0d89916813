#pragma once

#include "match/level_element.h"

#include <map>
#include <vector>

namespace Velmoran {
class BezierSplineSerializable;
}

namespace holdvane {

/// A point that a level may place for its bots: it joins the class-wide map by its "index", or at the map's end
/// without one. The first one destroyed empties the map.
class AIWaypoint : public Obstacle {
public:
    static const std::map<int, engine::Ref<AIWaypoint>>& Waypoints() { return waypoints; }
    /// Names the object "WaypointAI_Container" and keeps it as the points' container.
    void InitContainer();

    int index = -1;
    bool checkpoint = false;

    static void Describe(engine::TypeBuilder<AIWaypoint>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;
    void ElementParametersSaving() override;
    void ElementParametersLoaded() override;

private:
    static inline std::map<int, engine::Ref<AIWaypoint>> waypoints;
    static inline bool cleared = false;
    static inline engine::Ref<engine::Transform> container;
};

/// A look at a track for the level's authors: the points and directions of a walk along it.
class DrawAIWaypoint : public engine::Component {
public:
    void ShowPointsOnSpline(const Velmoran::BezierSplineSerializable& spline);

    std::vector<engine::Vector3> positions;
    std::vector<engine::Vector3> directions;

    static void Describe(engine::TypeBuilder<DrawAIWaypoint>& type);
};

} // namespace holdvane
