/*
 * Keeps the bot waypoints in one map shared by the class, saves and loads their two settings, and
 * samples a spline into matching lists. A point takes its key on start, so an index loaded later
 * no longer moves it. The first point destroyed sets the shared cleared flag, which turns the
 * other destructions into no-ops until a new start lowers it.
 */
#include "combat/bots/ai_waypoint.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/bezier_spline.h"

namespace holdvane {

namespace {

engine::Boxed ParameterKey(const char* text) {
    return engine::Boxed::Of(std::string(text));
}

} // namespace

void AIWaypoint::OnStart() {
    cleared = false;
    // With three points in the map, one without an index gets key 3. A key already taken keeps its
    // first point, since try_emplace does not overwrite.
    const int key = index == -1 ? static_cast<int>(waypoints.size()) : index;
    waypoints.try_emplace(key, this);
}

void AIWaypoint::OnDestroy() {
    if (cleared)
        return;
    waypoints.clear();
    cleared = true;
}

void AIWaypoint::InitContainer() {
    Object().SetName("WaypointAI_Container");
    container = &GetTransform();
}

void AIWaypoint::ElementParametersSaving() {
    Parameters()->insert_or_assign(ParameterKey("index"), engine::Boxed::Of(index));
    Parameters()->insert_or_assign(ParameterKey("checkpoint"), engine::Boxed::Of(checkpoint));
}

void AIWaypoint::ElementParametersLoaded() {
    if (!Parameters())
        return;
    // A value that does not read as an int leaves the field as it was.
    if (const engine::Boxed value = Parameter(ParameterKey("index")); const int* read = value.As<int>())
        index = *read;
    if (const engine::Boxed value = Parameter(ParameterKey("checkpoint")); const bool* read = value.As<bool>())
        checkpoint = *read;
}

void AIWaypoint::Describe(engine::TypeBuilder<AIWaypoint>& type) {
    type.Base<Obstacle>();
    type.Field("index", &AIWaypoint::index).Field("checkpoint", &AIWaypoint::checkpoint);
}

void DrawAIWaypoint::ShowPointsOnSpline(const Velmoran::BezierSplineSerializable& spline) {
    // Emptied first so that a repeated call does not append; entry i of both lists belongs to the
    // same step of the walk.
    positions.clear();
    directions.clear();
    Velmoran::SplineIterator walk(std::make_shared<const Velmoran::BezierSplineSerializable>(spline));
    engine::Vector3 position, direction;
    while (walk.Iterate(position, direction)) {
        positions.push_back(position);
        directions.push_back(direction);
    }
}

void DrawAIWaypoint::Describe(engine::TypeBuilder<DrawAIWaypoint>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
