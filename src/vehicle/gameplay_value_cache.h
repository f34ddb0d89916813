#pragma once

#include "engine/math/vector.h"
#include "engine/scene/component.h"

namespace engine {
class Rigidbody;
}

namespace holdvane {

/// A car's velocities, gravity and axes, refreshed each frame and physics step, so that car and gameplay code read
/// plain values instead of asking the physics engine. For a car simulated elsewhere it derives the velocities from
/// how its transform moved.
class GameplayValueCache : public engine::Component {
public:
    /// Remembers the pose, so that the next derived velocity of a moved car does not jump.
    void CacheLastPosition();

    bool InCameraView = true;
    /// Simulated on this device.
    bool IsLocal = true;
    engine::Vector3 Velocity{0}, PreviousVelocity{0};
    engine::Vector3 AngularVelocity{0}, PreviousAngularVelocity{0};
    engine::Vector3 Gravity{0, -20, 0};
    engine::Vector3 Forward{0, 0, 1}, Up{0, 1, 0}, Right{1, 0, 0};
    engine::Vector3 FixedForward{0, 0, 1}, FixedUp{0, 1, 0}, FixedRight{1, 0, 0};

    static void Describe(engine::TypeBuilder<GameplayValueCache>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStep() override;
    void OnFrame() override;

private:
    void Refresh(float deltaSeconds);

    engine::Ref<engine::Rigidbody> body;
    engine::Vector3 lastPosition{0};
    engine::Vector3 lastRotation{0};
};

} // namespace holdvane
