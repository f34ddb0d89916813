/*
 * Steers an object along navigation mesh corners with a frame step and a slower planning routine
 * that share flags. Step turns, rolls, brakes and advances through the corners, and raises
 * `refreshPath` when it needs a route. RefreshMovement wakes every half second and, once there is
 * a target, plans through GetPath. Spot points both at a car that entered the sight sphere; losing
 * that car returns the object to standing or roaming. Setup has to run first, because destinations
 * are drawn around the positions it records. CoinMovement keeps this flow but has its own goal and
 * its own reason to vanish.
 */
#include "combat/bots/path_movement.h"

#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "level/hazards/bomb_trigger.h"
#include "match/rules/collection_object.h"

#include <algorithm>

namespace holdvane {

// Start ----------------------------------------------------------------------------------------------------------

void PathMovement::OnStart() {
    Setup();
}

void PathMovement::Setup() {
    path.Clear();
    startPos = curPos = GetTransform().Position();
    // The cars that these objects react to.
    carLayer = engine::Layers::Index("Vehicle");
    // Needs the positions set above: guarding draws around `startPos`, searching probes around
    // `curPos`.
    CheckDestination();
    bomb = GetComponentInChildren<BombTrigger>();
    if (const auto sight = GetComponent<engine::SphereCollider>())
        sight->SetRadius(sightRadius);
    // A standing object starts no refresh routine, and Step returns at once until `idle` is
    // cleared. `wasStanding` lets it stand again after it loses a car.
    if (idle) {
        inactive = true;
        wasStanding = true;
        return;
    }
    wasStanding = false;
    StartRefresh();
}

void PathMovement::StartRefresh() {
    // One refresh routine at a time: a second would plan the same path and clear the same flags.
    if (!refreshRoutine || refreshRoutine.IsFinished())
        refreshRoutine = StartRoutine(RefreshMovement());
}

// Destinations and paths -----------------------------------------------------------------------------------------

bool PathMovement::CheckDestination() {
    auto& random = engine::Random::Shared();
    if (guardPosition) {
        destination = startPos + engine::Vector3(random.Range(-guardAreaRadius, guardAreaRadius), 0,
                                                 random.Range(-guardAreaRadius, guardAreaRadius));
    } else if (!waitForDestination) {
        // Raised before the search starts, so that further calls cannot start a second one;
        // SearchDestination lowers it when it has a point.
        waitForDestination = true;
        StartRoutine(SearchDestination());
    }
    // Step stores this in `refreshPath`: a guard's point is ready now, while a search raises the
    // flag itself when it ends.
    return guardPosition;
}

engine::Routine PathMovement::SearchDestination() {
    float radius = 200;
    for (;;) {
        co_await engine::Seconds(0.5f);
        auto& random = engine::Random::Shared();
        const float reach = std::max(radius, 0.f);
        const engine::Vector3 probe =
            curPos + engine::Vector3(random.Range(-reach, reach), 0, random.Range(-reach, reach));
        // Each miss narrows the square: the first probe reaches 200 to either side, the eleventh
        // 190. After 200 misses the clamp above holds the reach at 0, so the probe is `curPos`
        // itself.
        radius -= 1;
        engine::NavMeshHit hit;
        if (engine::NavMesh::SamplePosition(probe, hit, 20)) {
            destination = hit.position;
            waitForDestination = false;
            break;
        }
    }
    co_await engine::Seconds(0.5f);
    refreshPath = true;
    co_await engine::NextFrame();
}

void PathMovement::GetPath(engine::Vector3 targetPoint) {
    const engine::Vector3 source =
        GetNavMeshPosition(GetTransform().Position() + GetTransform().Forward() * followDistance);
    const engine::Vector3 goal = GetNavMeshPosition(targetPoint);
    // An incomplete result leaves `pathPoints` alone, and the object keeps following its former
    // corners. They are copied out because the next calculation reuses `path`.
    if (engine::NavMesh::CalculatePath(source, goal, {}, path) && path.Status() == engine::NavMeshPathStatus::Complete)
        SetupPath({path.Corners().begin(), path.Corners().end()});
}

engine::Vector3 PathMovement::GetNavMeshPosition(engine::Vector3 position) const {
    engine::NavMeshHit hit;
    if (engine::NavMesh::SamplePosition(position + engine::Vector3(0, 1, 0), hit, 20))
        return hit.position;
    return engine::Vector3(0);
}

void PathMovement::SetupPath(std::vector<engine::Vector3> corners) {
    pathPoints = std::move(corners);
    pathPointIndex = 0;
    if (!pathPoints.empty())
        nextPathPoint = pathPoints.front();
}

// Spotting -------------------------------------------------------------------------------------------------------

void PathMovement::OnTriggerEnter(engine::Collider& other) {
    Spot(other);
}

void PathMovement::Spot(engine::Collider& other) {
    // The first car holds the object's attention: others are ignored until RefreshMovement clears
    // `spot`.
    if (spot || other.Object().Layer() != carLayer)
        return;
    idle = false;
    inactive = false;
    spot = true;
    target = other.GetTransform();
    destination = target->Position();
    GetPath(destination);
    if (selfDestructOnSpot)
        CallAfter(
            selfDestructAfterSeconds, [this] { SelfDestruct(); }, "SelfDestruct");
    StartRefresh();
}

engine::Vector3 PathMovement::OnSpotDestination() {
    return target ? target->Position() : engine::Vector3(0);
}

void PathMovement::Vanish() {
    Object().SetActive(false);
    StopAllRoutines();
}

void PathMovement::CheckDependancy() {
    if (!bomb || bomb->Triggered())
        Vanish();
}

void PathMovement::SelfDestruct() {
    // The explosion comes first, because Vanish deactivates the object and stops its routines.
    if (bomb)
        bomb->CreateExplosion();
    Vanish();
}

// Moving ---------------------------------------------------------------------------------------------------------

engine::Routine PathMovement::RefreshMovement() {
    for (;;) {
        if (target) {
            waitForRefresh = false;
            if (!idle && (refreshPath || spot)) {
                GetPath(spot ? OnSpotDestination() : destination);
                refreshPath = false;
            }
            // The margin keeps a car at the edge from being lost and found repeatedly: with a
            // radius of 50 it is lost beyond 75. By then it has left the sphere, so it can enter
            // and be spotted again.
            if (canLoseSight && spot && engine::Distance(target->Position(), curPos) > sightRadius * 1.5f) {
                spot = false;
                idle = wasStanding;
            }
        }
        co_await engine::Seconds(0.5f);
    }
}

void PathMovement::OnFrame() {
    Step(engine::Time::Delta());
}

void PathMovement::Step(float deltaTime) {
    if (inactive && idle)
        return;
    if (!refreshRoutine || refreshRoutine.IsFinished()) {
        StartRefresh();
        inactive = false;
    }
    engine::Transform& transform = GetTransform();
    if (curSpeed > 0) {
        // Adding the forward vector keeps the direction from shrinking to zero at the corner
        // itself; the length test below catches the case where the two cancel out.
        const engine::Vector3 look = nextPathPoint - curPos + transform.Forward();
        if (engine::SquaredLength(look) > 1e-10f)
            transform.SetRotation(
                engine::Slerp(transform.Rotation(), engine::LookRotation(look), turnSpeed * deltaTime));
        transform.SetPosition(transform.Position() + transform.Forward() * (curSpeed * deltaTime));
    }
    // Without a goal the object coasts to a halt, losing 5 per second: from 6 it takes 1.2
    // seconds. Only an idle one then stops its refresh routine; one that waits for a destination
    // keeps it.
    if (waitForDestination || idle) {
        if (curSpeed > 0)
            curSpeed = std::max(curSpeed - 5 * deltaTime, 0.f);
        if (curSpeed <= 0 && idle) {
            inactive = true;
            refreshRoutine.Stop();
            refreshRoutine = {};
        }
        return;
    }
    if (objectDependant) {
        CheckDependancy();
        // CheckDependancy may have called Vanish, after which the rest of the step must not run.
        if (!Object().ActiveSelf())
            return;
    }
    curPos = transform.Position();
    if (pathPoints.empty()) {
        refreshPath = true;
        return;
    }
    // Squared lengths spare a root. A `followDistance` of 20 counts a corner as reached within 20,
    // and one of 0.5 still within 1.
    if (engine::SquaredLength(nextPathPoint - curPos) <= std::max(followDistance * followDistance, 1.f)) {
        ++pathPointIndex;
        if (pathPointIndex < static_cast<int>(pathPoints.size()))
            nextPathPoint = pathPoints[static_cast<std::size_t>(pathPointIndex)];
        else if (!spot && !waitForRefresh) {
            // The index stays past the end, so this branch would run again on the next frame; the
            // flag holds it to one choice until RefreshMovement clears it.
            waitForRefresh = true;
            refreshPath = CheckDestination();
        }
    }
    if (speed > curSpeed)
        curSpeed += acceleration * deltaTime;
}

void PathMovement::Describe(engine::TypeBuilder<PathMovement>& type) {
    type.Base<engine::Component>();
    type.Field("followDistance", &PathMovement::followDistance);
    type.Field("speed", &PathMovement::speed);
    type.Field("curSpeed", &PathMovement::curSpeed);
    type.Field("acceleration", &PathMovement::acceleration);
    type.Field("turnSpeed", &PathMovement::turnSpeed);
    type.Field("sightRadius", &PathMovement::sightRadius);
    type.Field("idle", &PathMovement::idle);
    type.Field("guardPosition", &PathMovement::guardPosition);
    type.Field("guardAreaRadius", &PathMovement::guardAreaRadius);
    type.Field("canLoseSight", &PathMovement::canLoseSight);
    type.Field("selfDestructOnSpot", &PathMovement::selfDestructOnSpot);
    type.Field("objectDependant", &PathMovement::objectDependant);
    type.Field("selfDestructAfterSeconds", &PathMovement::selfDestructAfterSeconds);
    type.Field("target", &PathMovement::target);
    type.Field("spot", &PathMovement::spot);
}

// CoinMovement ---------------------------------------------------------------------------------------------------

void CoinMovement::Setup() {
    PathMovement::Setup();
    coin = GetComponentInChildren<CollectionObject>();
}

engine::Vector3 CoinMovement::OnSpotDestination() {
    const engine::Vector3 here = GetTransform().Position();
    if (!target)
        return here;
    const engine::Vector3 away = here - target->Position();
    const float length = engine::Length(away);
    // Aims 5 units further along the line from the car: with the car at the origin and the coin at
    // (3, 0, 4), the goal is (6, 0, 8). A coin on the same spot has no such line, and dividing by
    // its length must be avoided.
    return length <= 1e-5f ? here : here + away / length * 5.f;
}

void CoinMovement::CheckDependancy() {
    if (coin && coin->IsCollected())
        Vanish();
}

void CoinMovement::Describe(engine::TypeBuilder<CoinMovement>& type) {
    type.Base<PathMovement>();
}

} // namespace holdvane
