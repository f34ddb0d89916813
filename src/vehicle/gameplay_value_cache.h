#pragma once

#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <memory>

namespace engine {
class Rigidbody;
}

namespace holdvane {

class GravityTriggerController;
class MultiplayerCarControllerVoxel;

/// A car's velocities, gravity and axes, refreshed each frame and physics step, so that car and gameplay code read
/// plain values instead of asking the physics engine. For a car simulated elsewhere it derives the velocities from
/// how its transform moved.
class GameplayValueCache : public engine::Component {
public:
    /// Binds the cache to a car that is being made and switches it off until the car is set up.
    void EarlyInit(MultiplayerCarControllerVoxel& car);
    /// Binds the cache to the set-up car and switches it on; from then on `IsLocal` follows whether the car is
    /// simulated on this device, every frame.
    void Init(MultiplayerCarControllerVoxel& car);
    /// Remembers the pose, so that the next derived velocity of a moved car does not jump.
    void CacheLastPosition();

    /// Always true for the local player's car; for another, whether it is in the main camera's view and nearer than
    /// `maxViewDistance`. Refreshed every frame.
    bool InCameraView = true;
    static constexpr float maxViewDistance = 200;
    /// The most that a car moved by the network is taken to go, in metres a second.
    static constexpr float maxRemoteSpeed = 50;
    /// Simulated on this device; true until the cache is set up with its car.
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
    /// Lets go of the car's gravity zones: the registry's controller keeps no zone and no car of a car that went.
    void OnDestroy() override;

private:
    void Refresh(float deltaSeconds);
    bool SeenByPlayer() const;

    engine::Ref<engine::Rigidbody> body;
    /// The car's controller in the gravity registry, as last seen.
    std::weak_ptr<GravityTriggerController> gravityController;
    engine::Ref<MultiplayerCarControllerVoxel> car;
    bool initialized = false;
    engine::Vector3 lastPosition{0};
    engine::Vector3 lastRotation{0};
};

} // namespace holdvane
