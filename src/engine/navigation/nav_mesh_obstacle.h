#pragma once

#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <span>
#include <vector>

namespace engine {

/// A shape that cuts a hole into the navigation mesh below it: a car, a crate. Carving follows the object when it has
/// moved more than `moveThreshold`, or only once it rests when `carveOnlyStationary` is set.
class NavMeshObstacle : public Component {
public:
    enum class Shape { Box, Capsule };

    Shape shape = Shape::Box;
    Vector3 center;  ///< In the object's space.
    Vector3 size{1}; ///< In the object's space; a capsule takes x as its diameter and y as its height.
    bool carving = true;
    bool carveOnlyStationary = false;
    float moveThreshold = 0.1f;  ///< m
    float stationaryTime = 0.5f; ///< s without moving before a stationary obstacle carves.

    /// Whether its hole is in the mesh now.
    bool IsCarved() const { return !carved.empty(); }

    static void Describe(TypeBuilder<NavMeshObstacle>& type);

private:
    friend class NavigationSystem;

    void OnEnable() override;
    void OnDisable() override;

    /// The hole's reference in each build that has it, by the build's serial number.
    std::vector<std::pair<unsigned int, unsigned int>> carved;
    Vector3 carvedPosition;
    float carvedYaw = 0;
    Vector3 lastPosition;
    float restingSince = 0;
};

} // namespace engine
