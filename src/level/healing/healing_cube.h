#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

namespace engine {
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

/// A healing cube sent from a healing tower: it flies from its start to a point of the target (a car body's chunk)
/// and repairs the car there, then goes back to its pool.
class HealingCube : public engine::Component {
public:
    /// Flies to `target` + `targetPositionOffset` (turned with the target) in `flightTime`, heals the car it reached,
    /// recycles.
    engine::Routine FollowTarget();

    int healingAmount = 100;
    engine::Vector3 startPosition{0};
    /// In the target's local units.
    engine::Vector3 targetPositionOffset{0};
    engine::Ref<engine::Transform> target;
    float flightTime = 1.5f; ///< s, eased so that it backs off before it flies in

    static void Describe(engine::TypeBuilder<HealingCube>& type);
};

} // namespace holdvane
