#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/bounds.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "engine/scene/layers.h"

#include <functional>
#include <vector>

namespace engine {
class Collider;
class Rigidbody;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class Drivetrain;
class MultiplayerCarControllerVoxel;

/// Takes a car out of the physics while it is put back at a spawn point and, afterwards, pushes it clear of the cars
/// standing there before it hands the car back, so that a reset never lands a car inside another.
class PlayerResetModifications : public engine::Component {
public:
    using MomentumFunction = std::function<engine::Vector3(const engine::Vector3&)>;

    /// Binds the car and its own colliders, and measures its box.
    void Initialize(MultiplayerCarControllerVoxel& car);
    /// The car's box in its body's local space: from its voxel body, or, before that holds voxels or without one,
    /// from its own box colliders.
    void CalculateSize();

    /// Out of the physics; the car will leave with `momentumOnExit` of its present velocity (at rest without one).
    void ResetStart(const MomentumFunction& momentumOnExit);
    void OnResetStart();
    /// Starts pushing the car clear; it is handed back once nothing overlaps it for ten frames.
    void ResetEnd();
    void FinalizeReset();
    void OnResetEnd();
    void SetColliders(bool enabled);
    /// The push is still running.
    bool Pushing() const { return push && !push.IsFinished(); }

    /// Which colliders belong to the car.
    engine::LayerMask vehicleLayerMask;
    /// What the push looks for.
    engine::LayerMask collisionCheckMask;
    engine::Bounds colliderBounds;
    /// Added to the box size, m.
    engine::Vector3 boundsModifier{0.25f, 0, 0.25f};
    /// Velocity given to the car as it is handed back, m/s.
    engine::Vector3 exitMomentum{0};

    static void Describe(engine::TypeBuilder<PlayerResetModifications>& type);

protected:
    void OnDestroy() override;

private:
    engine::Routine ResetWithoutCollision();
    void MoveAway(const engine::Vector3& force, engine::Vector3& smoothing);

    engine::Ref<MultiplayerCarControllerVoxel> car;
    engine::Ref<engine::Rigidbody> myRigidbody;
    engine::Ref<Drivetrain> drivetrain;
    std::vector<engine::Ref<engine::Collider>> vehicleColliders;
    engine::Routine push;
};

} // namespace holdvane
