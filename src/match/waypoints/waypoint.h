#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "level/control_point_plotter_editor.h"
#include "match/level_element.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class BoxCollider;
class Collider;
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace Velmoran {
class BezierSplineSerializable;
namespace UI {
class Label;
}
} // namespace Velmoran

namespace holdvane {

class MultiplayerCarControllerVoxel;
class WaypointVisual;

/// Which visual template a waypoint shows. Stored in level files by number.
enum class WaypointVisualType : std::int32_t { Default = 0, Ring = 1, Letterbox = 2, Column = 3, Other = 4, Arrow = 5 };

void Describe(engine::TypeBuilder<WaypointVisualType>& type);

/// One gate of a level's route: a trigger volume that cars drive through in the order of `index`. It registers with
/// the match's waypoint manager, makes its hidden visual once the player's vehicle is there, and turns the contact
/// of a car that is due at it into that car's step along the route. Indices of a level run from 0 to n-1.
class Waypoint : public LevelElement {
public:
    int Index() const { return index; }
    bool IsVisited() const { return isVisited; }
    void SetIsVisited(bool visited) { isVisited = visited; }
    /// The position plus the centre of the box trigger; the position alone without a box.
    engine::Vector3 Center() const;
    engine::Ref<engine::BoxCollider> BoxCollider() const;
    engine::Ref<holdvane::WaypointVisual> Visual() const { return waypointVisualInstance; }

    /// A plain visit: raises `WaypointVisited`.
    virtual void VisitWaypoint() { WaypointVisited.Raise(*this); }
    void OnWaypointVisited() { WaypointVisited.Raise(*this); }
    void OnMultiplayerWaypointVisited(MultiplayerCarControllerVoxel& car) {
        MultiplayerWaypointVisited.Raise(*this, car);
    }
    /// Shows the visual at that strength, 0 hiding it; an optional waypoint always stays hidden.
    virtual void SetActive(float visibility);
    /// Makes the visual of the waypoint's kind, hidden, under the waypoint. Only during play.
    virtual void SetupVisual();
    void InitVisuals();
    /// The waypoint became the manager's active one.
    virtual void OnBecameActive() {}
    /// An optional waypoint keeps the visual it has; nothing to change.
    void SetVisualForOptional() {}
    void ResetObjectState() override;

    int index = -1;
    WaypointVisualType waypointVisualType = WaypointVisualType::Default;
    std::string waypointVisualPath = "Prefabs/Particles/waypoint";
    /// The visual of each type from Default to Column.
    std::array<std::string, 4> waypointVisualPathTab{"Prefabs/Particles/waypoint", "Prefabs/Particles/WayPointRoundNew",
                                                     "Prefabs/Particles/WayPointLetter",
                                                     "Prefabs/Particles/WayPointColumn"};
    engine::Ref<holdvane::WaypointVisual> waypointVisualInstance;
    /// Only colliders on this layer count: the cars' zone colliders.
    int vehicleLayer = -1;
    /// An optional waypoint never shows its visual.
    bool optional = false;
    /// The last car seen in the trigger.
    engine::Ref<MultiplayerCarControllerVoxel> carController;

    engine::Event<Waypoint&> WaypointVisited;
    /// A car that was due at this waypoint touched it.
    engine::Event<Waypoint&, MultiplayerCarControllerVoxel&> MultiplayerWaypointVisited;

    static void Describe(engine::TypeBuilder<Waypoint>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void ElementParametersSaving() override;
    void ElementParametersLoaded() override;

    /// The loaded template of `path` with a visual, placed and sized for this waypoint; null when it has none.
    engine::Ref<holdvane::WaypointVisual> MakeVisual(const std::string& path);
    /// Turns and parents the new visual and hides it.
    void AttachVisual();
    /// The trigger's size in the world: the box times the local scale.
    engine::Vector3 TriggerWorldSize() const;
    bool ShouldCount(const engine::Collider& other) const;

    bool isVisited = false;

private:
    bool waitingForVehicle = false;
};

/// A waypoint that is only a marker: it never shows.
class OptionalWaypoint : public Waypoint {
public:
    OptionalWaypoint() { optional = true; }
    static void Describe(engine::TypeBuilder<OptionalWaypoint>& type);
};

/// A waypoint with a floating label of its own, which fades with it.
class LabeledWaypoint : public Waypoint {
public:
    void SetActive(float visibility) override;
    void VisitWaypoint() override { WaypointVisited.Raise(*this); }

    std::string messageLocaleKey;
    engine::Ref<Velmoran::UI::Label> label;

    static void Describe(engine::TypeBuilder<LabeledWaypoint>& type);

protected:
    void OnStart() override;
    void ElementParametersSaving() override;
    void ElementParametersLoaded() override;
};

/// A stop of a bus route: a car that arrives at the active stop is inside, and the stop is passed by
/// `ActivateNextBusStop` rather than by driving through.
class BusStop : public Waypoint {
public:
    bool DoorsOpened() const { return doorsOpened; }
    void SetDoorsOpened(bool opened) { doorsOpened = opened; }
    engine::Ref<engine::Transform> CamPos() const { return camPos; }
    void SetCamPos(engine::Ref<engine::Transform> pos) { camPos = pos; }
    void ActivateNextBusStop() { VisitWaypoint(); }
    void OnBecameActive() override {}

    bool playerInside = false;
    float timeToGetThere = 5; ///< s
    float busOutsideCameraPich = 35;
    float busOutsideCameraYaw = -150;
    float busOutsideCameraDistance = 25;

    static void Describe(engine::TypeBuilder<BusStop>& type);

protected:
    void OnCreate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void ElementParametersSaving() override;
    void ElementParametersLoaded() override;

private:
    bool doorsOpened = false;
    engine::Ref<engine::Transform> camPos;
};

/// A waypoint with a sphere for its trigger and a ring visual sized by that sphere; the route's last one shows the
/// finish visual.
class SphereWaypoint : public Waypoint {
public:
    void SetupVisual() override;

    float visualScale = 1;
    std::string finishWaypointVisualPath = "Prefabs/Particles/waypoint";

    static void Describe(engine::TypeBuilder<SphereWaypoint>& type);

protected:
    void ElementParametersSaving() override;
    void ElementParametersLoaded() override;
};

/// The route settings of a level: one per level. Its spline guides the race bots and the route particle.
class WaypointGroup : public LevelElement {
public:
    enum class VisitMode : std::int32_t { OrderedRequireAll = 0, OrderedAllowSkipping = 1 };

    /// The running level's group; when none is registered it logs and takes the first one in the scene.
    static engine::Ref<WaypointGroup> Instance();
    static bool Exists() { return static_cast<bool>(instance); }

    int ID() const { return id; }
    bool IsClosed() const { return isClosed; }
    engine::Vector3 Center() const;

    int id = -1;
    bool isClosed = false;
    /// Kept with the level; the manager always shows the active waypoint and the two after it.
    int showWaypointsAhead = 2;
    VisitMode visitMode = VisitMode::OrderedRequireAll;
    std::shared_ptr<Velmoran::BezierSplineSerializable> spline;
    /// The route particle's template, set with the group's template.
    engine::Ref<engine::SceneObject> routeParticle;

    static void Describe(engine::TypeBuilder<WaypointGroup>& type);

protected:
    void OnStart() override;
    void OnEnable() override;
    void OnDestroy() override;
    void ElementParametersSaving() override;
    void ElementParametersLoaded() override;

private:
    static inline engine::Ref<WaypointGroup> instance;
};

/// Base of the components that only the level editor works with; in a match they do nothing.
template <class T>
class EditModeBehaviour : public engine::Component {};

/// The level editor's handle on a waypoint; the waypoints it places are named from `baseName`.
class WaypointEditor : public EditModeBehaviour<Waypoint> {
public:
    std::string baseName = "Waypoint";
    static void Describe(engine::TypeBuilder<WaypointEditor>& type);
};

/// The level editor's handle on a route; `medianDistance` is the spacing it aims for between waypoints.
class WaypointGroupEditor : public EditModeBehaviour<WaypointGroup> {
public:
    float medianDistance = 20;
    static void Describe(engine::TypeBuilder<WaypointGroupEditor>& type);
};

/// Plots a route's waypoints along its control points in the level editor.
class WaypointPlotterEditor : public ControlPointPlotterEditor<WaypointGroupEditor, WaypointEditor> {
public:
    static void Describe(engine::TypeBuilder<WaypointPlotterEditor>& type);
};

void Describe(engine::TypeBuilder<WaypointGroup::VisitMode>& type);

} // namespace holdvane
