#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <vector>

namespace engine {
class Collider;
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class BuzzSawTrigger;
class MultiplayerCarControllerVoxel;

/// A group of saw blades. Its own large trigger counts the local cars near it; the blades' colliders are on only
/// while one is counted, so idle saws cost the physics nothing. Cars simulated elsewhere switch nothing.
class BuzzSawController : public engine::Component {
public:
    void SetActiveAll(bool active);
    int CarCount() const { return carCount; }

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    /// Frame of the last cut by any of its blades.
    int lastFrame = 0;
    /// Root of the blades.
    engine::Ref<engine::Transform> buzzsawParent;

    static void Describe(engine::TypeBuilder<BuzzSawController>& type);

protected:
    void OnCreate() override;

private:
    bool IsLocalCar(engine::Collider& collider);

    std::vector<engine::Ref<engine::Collider>> colliders;
    int carCount = 0;
    engine::Ref<MultiplayerCarControllerVoxel> currentCar;
    static inline int carLayer = -1;
};

/// One blade: it cuts a box of 2 x 7 x 3 voxels out of a car that touches it, at most one car every second frame
/// for its whole group, and throws wrecking balls up every step they touch it.
class BuzzSawTrigger : public engine::Component {
public:
    void ProcessTrigger(engine::Collider& other);
    /// Blasts the map under the blade, here and on the other peers; for animation events of its template.
    void CreateExplosion();

    void OnTriggerEnter(engine::Collider& other) override { ProcessTrigger(other); }
    void OnTriggerStay(engine::Collider& other) override { ProcessTrigger(other); }

    int explosionSize = 5;
    float explosionForce = 5; ///< impulse per kilogram given to balls
    float brickSpawnChance = 1;
    engine::Ref<BuzzSawController> controller;
    /// The car credited with the damage; -2 for nobody.
    int bombOwnerID = -2;

    static void Describe(engine::TypeBuilder<BuzzSawTrigger>& type);

protected:
    void OnCreate() override;

private:
    int carLayer = -1;
    int ballLayer = -1;
};

} // namespace holdvane
