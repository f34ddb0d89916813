#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/scene/component.h"

#include <vector>

namespace engine {
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class BombTrigger;
class CollectionObject;

/// Moves an object that is not a car, a rolling bomb or a fleeing coin, over the navigation mesh without physics:
/// it turns towards the next corner of its path and rolls forward at its current speed. It stands, wanders or
/// guards a square about its start until a car enters its sight sphere; then it chases that car, may lose sight of
/// it again, and may blow itself up a while after spotting it. Its settings come with its template.
class PathMovement : public engine::Component {
public:
    /// A path from a little ahead of the object to the mesh position of `targetPoint`; only a complete one is taken.
    void GetPath(engine::Vector3 targetPoint);
    /// The nearest mesh position within 20 of the point one metre above `position`; zero when there is none.
    engine::Vector3 GetNavMeshPosition(engine::Vector3 position) const;
    void SetupPath(std::vector<engine::Vector3> corners);
    /// Chooses where to go while nothing is spotted; says whether the object guards its start.
    bool CheckDestination();
    /// Where a spotted car makes the object go.
    virtual engine::Vector3 OnSpotDestination();
    /// Whether the object still has a reason to move; it goes away otherwise.
    virtual void CheckDependancy();
    /// Sets its bomb off and goes away.
    virtual void SelfDestruct();
    /// The object's step of one frame.
    void Step(float deltaTime);
    /// A collider entered the sight sphere.
    void Spot(engine::Collider& other);

    float followDistance = 20;
    float speed = 6;
    float curSpeed = 0;
    float acceleration = 0; ///< per second while below `speed`
    float turnSpeed = 5;    ///< interpolation factor per second
    float sightRadius = 50;
    std::vector<engine::Vector3> pathPoints;
    int pathPointIndex = 0;
    engine::Vector3 nextPathPoint{0};
    engine::Vector3 destination{0};
    engine::Vector3 startPos{0};
    engine::Vector3 curPos{0};
    bool refreshPath = true;
    bool idle = false;
    bool wasStanding = false;
    bool guardPosition = false;
    float guardAreaRadius = 0; ///< half the side of the guarded square
    bool canLoseSight = false;
    bool selfDestructOnSpot = false;
    bool objectDependant = false;
    float selfDestructAfterSeconds = 0;
    engine::Ref<engine::Transform> target;
    bool spot = false;
    bool waitForDestination = false;
    bool waitForRefresh = false;
    engine::Ref<BombTrigger> bomb;
    bool inactive = false;

    static void Describe(engine::TypeBuilder<PathMovement>& type);

protected:
    /// What the object finds of itself when it starts.
    virtual void Setup();
    void OnStart() override;
    void OnFrame() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void Vanish();

private:
    engine::Routine RefreshMovement();
    engine::Routine SearchDestination();
    void StartRefresh();

    engine::NavMeshPath path;
    engine::Routine refreshRoutine;
    int carLayer = -1;
};

/// A collectible that runs away from the car that spotted it, and goes once it has been collected.
class CoinMovement : public PathMovement {
public:
    engine::Vector3 OnSpotDestination() override;
    void CheckDependancy() override;

    engine::Ref<CollectionObject> coin;

    static void Describe(engine::TypeBuilder<CoinMovement>& type);

protected:
    void Setup() override;
};

} // namespace holdvane
