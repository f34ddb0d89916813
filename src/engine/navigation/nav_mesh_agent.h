#pragma once

#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <span>
#include <vector>

namespace engine {

/// Walks its object along the mesh to a destination, turning and accelerating, and keeps it on the mesh.
class NavMeshAgent : public Component {
public:
    int agentTypeId = 0;
    int areaMask = -1;
    float speed = 3.5f;         ///< m/s
    float acceleration = 8;     ///< m/s²
    float angularSpeed = 120;   ///< degrees/s
    float stoppingDistance = 0; ///< m
    float baseOffset = 0;       ///< Height of the object above the mesh, m
    bool updatePosition = true;
    bool updateRotation = true;
    bool isStopped = false;

    /// False when the destination is not near the mesh.
    bool SetDestination(const Vector3& target);
    const Vector3& Destination() const { return destination; }
    void ResetPath();
    bool HasPath() const { return hasPath; }
    /// Straight-line metres along the corners still ahead; infinity without a path.
    float RemainingDistance() const;
    std::span<const Vector3> PathCorners() const { return corners; }
    Vector3 Velocity() const { return velocity; }
    /// Moves onto the mesh at once, without walking. False when no mesh is near.
    bool Warp(const Vector3& position);

    static void Describe(TypeBuilder<NavMeshAgent>& type);

private:
    void OnFrame() override;

    Vector3 destination;
    std::vector<Vector3> corners;
    std::size_t nextCorner = 0;
    Vector3 velocity;
    bool hasPath = false;
};

} // namespace engine
