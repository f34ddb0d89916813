#pragma once

#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <string>

namespace engine {
class Collider;
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

/// Anything that explodes on contact: arena bombs, dropped mines, the bombs that movers carry. A car or wrecking
/// ball that touches its trigger blasts a sphere of the map under it, and a car is damaged and thrown; it can go off
/// again one second later. Only cars simulated here set it off, since each device runs the hazards of its own cars;
/// the map blast reaches the other peers.
class BombTrigger : public engine::Component {
public:
    /// Blasts the map under the bomb: the voxel its downward ray meets, or the main map around the bomb.
    void CreateExplosion();
    /// True when the collider was a car or a ball and the effect ran.
    virtual bool ApplyEffect(engine::Collider& collider);

    bool Triggered() const { return triggered; }

    int explosionSize = 5;         ///< sphere size of the voxel blast
    float explosionForce = 5;      ///< impulse per kilogram of what touched it
    float brickSpawnChance = 1;    ///< kept for the templates
    float directionCorrection = 2; ///< m from the bomb toward the car at which the car is damaged
    float mapRaycastRange = 3;     ///< m the downward ray reaches
    engine::Ref<engine::Transform> positionTransform;
    engine::Ref<engine::Transform> explosionTransform;
    int bombOwnerID = -2; ///< credited with the blast; -2 is nobody
    float triggeredTime = 0;
    /// s after an effect during which contacts are ignored.
    static constexpr float RearmTime = 1;

    static void Describe(engine::TypeBuilder<BombTrigger>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnTriggerEnter(engine::Collider& other) override;

    engine::Vector3 ExplosionPosition() const;
    bool IsCarOrBall(const engine::Collider& collider) const;

    bool triggered = false;
    static inline int carLayer = -1;
    static inline int ballLayer = -1;
};

/// The pulse form of the bomb: instead of exploding it stuns every living car within `EMPDistance`.
class BombEMPTrigger : public BombTrigger {
public:
    bool ApplyEffect(engine::Collider& collider) override;

    float EMPDistance = 30; ///< m
    float EMPDuration = 5;  ///< s
    std::string EMPParticle = "EMP";
    std::string EMPAffectedParticle = "Electricity";

    static void Describe(engine::TypeBuilder<BombEMPTrigger>& type);
};

} // namespace holdvane
