/*
 * Describes the navigation settings, the query filter and three components to the reflection
 * system, and registers all five. Each Describe ties a name to a member pointer, and
 * RegisterNavigationTypes hands the types to the registry in one call. A field that is missing
 * from its Describe stays unknown to the builder.
 */
#include "engine/engine_types.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_obstacle.h"
#include "engine/navigation/off_mesh_link.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "engine/scene/transform.h"

namespace engine {

// This type and NavMeshQueryFilter name no base, unlike the components, which pass Component to
// Base first.
void NavMeshBuildSettings::Describe(TypeBuilder<NavMeshBuildSettings>& type) {
    type.Field("agentTypeId", &NavMeshBuildSettings::agentTypeId);
    type.Field("agentRadius", &NavMeshBuildSettings::agentRadius);
    type.Field("agentHeight", &NavMeshBuildSettings::agentHeight);
    type.Field("agentSlope", &NavMeshBuildSettings::agentSlope);
    type.Field("agentClimb", &NavMeshBuildSettings::agentClimb);
    type.Field("voxelSize", &NavMeshBuildSettings::voxelSize);
    type.Field("tileSize", &NavMeshBuildSettings::tileSize);
}

void NavMeshQueryFilter::Describe(TypeBuilder<NavMeshQueryFilter>& type) {
    type.Field("areaMask", &NavMeshQueryFilter::areaMask);
    type.Field("agentTypeId", &NavMeshQueryFilter::agentTypeId);
}

// Only the settings are described. The carving state (carved, carvedPosition, carvedYaw,
// lastPosition, restingSince) is private to the running obstacle and is left out.
void NavMeshObstacle::Describe(TypeBuilder<NavMeshObstacle>& type) {
    type.Base<Component>();
    type.Field("shape", &NavMeshObstacle::shape);
    type.Field("center", &NavMeshObstacle::center);
    type.Field("size", &NavMeshObstacle::size);
    type.Field("carving", &NavMeshObstacle::carving);
    type.Field("carveOnlyStationary", &NavMeshObstacle::carveOnlyStationary);
    type.Field("moveThreshold", &NavMeshObstacle::moveThreshold);
    type.Field("stationaryTime", &NavMeshObstacle::stationaryTime);
}

// Both ends are references to transforms, so what is described is which objects the link joins,
// not their positions.
void OffMeshLink::Describe(TypeBuilder<OffMeshLink>& type) {
    type.Base<Component>();
    type.Field("startTransform", &OffMeshLink::startTransform);
    type.Field("endTransform", &OffMeshLink::endTransform);
    type.Field("biDirectional", &OffMeshLink::biDirectional);
    type.Field("costOverride", &OffMeshLink::costOverride);
    type.Field("area", &OffMeshLink::area);
    type.Field("activated", &OffMeshLink::activated);
    type.Field("width", &OffMeshLink::width);
}

// The path, its next corner and the velocity are left out, as they arise while walking.
void NavMeshAgent::Describe(TypeBuilder<NavMeshAgent>& type) {
    type.Base<Component>();
    type.Field("agentTypeId", &NavMeshAgent::agentTypeId);
    type.Field("areaMask", &NavMeshAgent::areaMask);
    type.Field("speed", &NavMeshAgent::speed);
    type.Field("acceleration", &NavMeshAgent::acceleration);
    type.Field("angularSpeed", &NavMeshAgent::angularSpeed);
    type.Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
    type.Field("baseOffset", &NavMeshAgent::baseOffset);
    type.Field("updatePosition", &NavMeshAgent::updatePosition);
    type.Field("updateRotation", &NavMeshAgent::updateRotation);
    type.Field("isStopped", &NavMeshAgent::isStopped);
    // Commands expose methods by name, next to the fields. Warp is not among them.
    type.Command("SetDestination", &NavMeshAgent::SetDestination);
    type.Command("ResetPath", &NavMeshAgent::ResetPath);
    type.Command("RemainingDistance", &NavMeshAgent::RemainingDistance);
}

// A new type needs its own Describe and a place in this list.
void RegisterNavigationTypes() {
    TypeRegistry::Add<NavMeshBuildSettings, NavMeshQueryFilter, NavMeshObstacle, OffMeshLink, NavMeshAgent>();
}

} // namespace engine
