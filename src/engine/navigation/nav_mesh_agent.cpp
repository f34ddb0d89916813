/*
 * Steers an object along corners that NavMesh::CalculatePath found. SetDestination fills the
 * corner list, and OnFrame walks it by moving velocity towards a wanted speed, stepping, and
 * snapping the step back onto the mesh. Path queries and distances use the feet, which lie
 * baseOffset below the object's position, so the offset is subtracted on reading and added back on
 * writing.
 */
#include "engine/navigation/nav_mesh_agent.h"

#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/scene/transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool NavMeshAgent::SetDestination(const Vector3& target) {
    NavMeshQueryFilter filter;
    filter.areaMask = areaMask;
    filter.agentTypeId = agentTypeId;
    NavMeshPath path;
    // A failed query returns before any member changes, so the agent keeps following its former
    // path.
    if (!NavMesh::CalculatePath(GetTransform().Position() - Vector3(0, baseOffset, 0), target, filter, path))
        return false;
    destination = target;
    corners.assign(path.Corners().begin(), path.Corners().end());
    // With several corners the walk begins at index 1; a path of one corner begins at 0.
    nextCorner = corners.size() > 1 ? 1 : 0;
    hasPath = true;
    return true;
}

void NavMeshAgent::ResetPath() {
    corners.clear();
    nextCorner = 0;
    hasPath = false;
}

float NavMeshAgent::RemainingDistance() const {
    if (!hasPath)
        return infinity;
    float distance = 0;
    Vector3 from = GetTransform().Position() - Vector3(0, baseOffset, 0);
    // Feet at 0 with corners ahead at 3 and 7 on one line give 3 + 4 = 7.
    for (std::size_t i = nextCorner; i < corners.size(); ++i) {
        distance += Distance(from, corners[i]);
        from = corners[i];
    }
    return distance;
}

bool NavMeshAgent::Warp(const Vector3& position) {
    NavMeshHit hit;
    NavMeshQueryFilter filter;
    filter.agentTypeId = agentTypeId;
    if (!NavMesh::SamplePosition(position, hit, 5, filter))
        return false;
    GetTransform().SetPosition(hit.position + Vector3(0, baseOffset, 0));
    velocity = {};
    ResetPath();
    return true;
}

void NavMeshAgent::OnFrame() {
    const float delta = Time::Delta();
    // Without elapsed time velocity stays as it is, so movement resumes unchanged afterwards.
    if (delta <= 0)
        return;
    Transform& transform = GetTransform();
    const Vector3 feet = transform.Position() - Vector3(0, baseOffset, 0);
    Vector3 desired;
    if (hasPath && !isStopped && nextCorner < corners.size()) {
        // Corners that are reached within a step are passed at once.
        while (nextCorner + 1 < corners.size() && Distance(feet, corners[nextCorner]) < std::max(speed * delta, 0.05f))
            ++nextCorner;
        const Vector3 toCorner = corners[nextCorner] - feet;
        const float remaining = RemainingDistance();
        if (remaining <= std::max(stoppingDistance, 0.01f)) {
            if (nextCorner + 1 >= corners.size())
                hasPath = remaining > stoppingDistance;
        } else {
            // Slows down so as to stop at the end, as braking at `acceleration` allows.
            const float arrivalSpeed = std::sqrt(2 * acceleration * std::max(remaining - stoppingDistance, 0.f));
            // With 8 m/s² and 0.25 m left, arrivalSpeed is sqrt(2 * 8 * 0.25) = 2 m/s, which wins
            // over a speed of 3.5.
            desired = Normalized(toCorner) * std::min(speed, arrivalSpeed);
        }
    }
    // Also runs without a path, so that a moving agent brakes gradually.
    velocity = MoveTowards(velocity, desired, acceleration * delta);
    if (!updatePosition || SquaredLength(velocity) == 0)
        return;
    Vector3 next = feet + velocity * delta;
    NavMeshHit hit;
    NavMeshQueryFilter filter;
    filter.areaMask = areaMask;
    filter.agentTypeId = agentTypeId;
    // When no sample is found, the unsnapped step stands.
    if (NavMesh::SamplePosition(next, hit, 2, filter))
        next = hit.position;
    transform.SetPosition(next + Vector3(0, baseOffset, 0));
    const Vector3 flat(velocity.x, 0, velocity.z);
    if (updateRotation && SquaredLength(flat) > 1e-6f)
        transform.SetRotation(RotateTowards(transform.Rotation(), LookRotation(flat), angularSpeed * delta));
}

} // namespace engine
