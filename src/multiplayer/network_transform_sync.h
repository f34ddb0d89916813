#pragma once

#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

namespace engine {
class PoseSync;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class MultiplayerCarControllerVoxel;

/// Couples a car's sync object, whose pose the session replicates, to the car body. Where the car is simulated it
/// copies the body's pose onto the sync object every frame, and in cheap mode lets the replication rest while the
/// car stands still; everywhere else it pulls the body a tenth of the way toward the received pose every frame,
/// ahead by one physics step of the car's velocity. The sync object leaves the car's hierarchy when the car goes
/// live, so that moving the body never moves the pose it follows, and goes with the car.
class NetworkTransformSync : public engine::Component {
public:
    /// Places the car body `share` of the way toward the received pose (1: exactly there, not extrapolated).
    void SyncPosition(float share);
    /// The simulating peer moved the car in one jump (a reset): the followed pose and the body go there at once.
    void Teleport(const engine::Vector3& position, const engine::Quaternion& rotation);
    /// The replication may rest while the car stands still; for the car's life.
    void SetCheapMode();
    /// Switches the follower on for an activated car.
    void ForceActive();
    bool CheapMode() const { return cheapMode; }
    /// The replication of the sync object runs.
    bool Replicating() const;

    /// The car body this object belongs to.
    engine::Ref<MultiplayerCarControllerVoxel> Car;
    /// Added to the body's position whenever the follower places it, m.
    engine::Vector3 Offset{0};

    static constexpr float followShare = 0.1f;   ///< of the remaining way, per frame
    static constexpr float stillDistance = 0.1f; ///< m, and degrees between Euler triples
    static constexpr float sleepAfter = 1;       ///< s of stillness

    static void Describe(engine::TypeBuilder<NetworkTransformSync>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnFrame() override;
    void SetReplicating(bool on);
    bool Remote() const;

    engine::Ref<engine::PoseSync> nt;
    bool ntLooked = false;
    bool cheapMode = false;
    bool forcedActive = false;
    float sleepTime = 0;
    engine::Vector3 lastPosition{0};
    engine::Vector3 lastRotation{0};
};

} // namespace holdvane
