/*
 * Steers a bot towards collectibles with two routines that run side by side. The search walks the
 * shared list, spread over frames, and writes targetPos and nearestIndex; the path refresh reads
 * them, builds a navigation path and may mark the record at that index as unreachable, which the
 * search of every bot holding the list then skips. Step turns the resulting angle and speed into
 * throttle, brake, steering and handbrake. Since the list can change whenever a routine waits,
 * indices are checked against its size before use.
 */
#include "combat/bots/score_ai.h"

#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "hud/start_lights.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/rules/collection_object.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "vehicle/control/car_controller.h"
#include "vehicle/drivetrain/drivetrain.h"

#include <limits>

namespace holdvane {

// The shared record ----------------------------------------------------------------------------------------------

ScoreAICollection::ScoreAICollection(CollectionObject& collectible)
    : transform(collectible.GetTransform()), preventCollect(collectible.viewIdPreventCollect) {}

// Records are matched by the address of the transform, not by position, so two collectibles in the
// same place stay distinct.
bool ScoreAICollection::Is(const CollectionObject& collectible) const {
    return transform && transform.Get() == &collectible.GetTransform();
}

// Start and switching --------------------------------------------------------------------------------------------

std::shared_ptr<ScoreAI::Collections> ScoreAI::SharedList() {
    const auto ledger = CollectionsManager::Instance();
    return ledger ? ledger->AICollection() : nullptr;
}

void ScoreAI::OnStart() {
    aiType = AIType::Score;
    StartBase();
    // The flag is static, so however many bots start, the static handler is added once;
    // ResetCollection removes it and clears the flag, and the next bot to start adds it again.
    if (!first) {
        first = true;
        GameManager::GameStateChangedGlobal.AddStatic(&ScoreAI::ResetCollection);
    }
    collectibles = SharedList();
    collisionForecast = false;
    collisionForecastDistance = 100;
    if (multiplayerCarControllerVoxel)
        myID = multiplayerCarControllerVoxel->myID;
    OnPathEndReached.Add(this, &ScoreAI::OnPathEnd);
    stoppedTimeMax = 30;
    nitroForce = 2;
    StartLights::OnGreenLights.Add(this, &ScoreAI::Enable);
    maxThrottleInput = 1;
    // Until a real path is found, the path is the single point targetPos.
    pathPoints = {targetPos};
}

void ScoreAI::OnEnable() {
    PathAI::OnEnable();
    // The search lives only while the bot is enabled: OnDisable stops it, and each enabling begins
    // a new one with fresh local state.
    FindNearestCollectibleInstance = StartRoutine(FindNearestCollectible());
}

void ScoreAI::OnDisable() {
    PathAI::OnDisable();
    FindNearestCollectibleInstance.Stop();
    FindNearestCollectibleInstance = {};
}

void ScoreAI::OnDestroy() {
    PathAI::OnDestroy();
    // The subscription is dropped here and not in OnDisable, because the green lights must still
    // reach a disabled bot in order to enable it.
    StartLights::OnGreenLights.Remove(this, &ScoreAI::Enable);
}

void ScoreAI::ResetCollection(GameState state) {
    if (state != GameState::LoadingLevel && state != GameState::RestartingLevel && state != GameState::EndGameScreen)
        return;
    // Handler and flag go together; clearing the flag alone would let the next bot add the handler
    // a second time.
    GameManager::GameStateChangedGlobal.RemoveStatic(&ScoreAI::ResetCollection);
    first = false;
    if (CollectionsManager::Exists())
        if (const auto ledger = CollectionsManager::Instance())
            ledger->SetAICollection(nullptr);
}

// Choosing the target --------------------------------------------------------------------------------------------

engine::Routine ScoreAI::FindNearestCollectible() {
    bool found = false;
    // Stopped when the bot is disabled.
    for (;;) {
        // With no list or an empty one, the manager is asked again once a second, which also
        // covers a bot that is enabled before the list has any records.
        if (!collectibles || collectibles->empty()) {
            collectibles = SharedList();
            co_await engine::Seconds(1);
            continue;
        }
        float best = std::numeric_limits<float>::infinity();
        std::size_t bestIndex = 0;
        int measured = 0;
        measuredThisFrame = 0;
        // The offset is fixed for the whole pass, while curPos is read anew for each record. With
        // forwardMultiplier at 0 the offset is zero and distances are taken from curPos itself.
        const engine::Vector3 offset = GetTransform().Forward() * forwardMultiplier;
        if (endOfPath) {
            endOfPath = false;
            co_await engine::NextFrame();
        }
        // The list is shared and may change while this pass waits: it is walked by index and checked each time.
        for (std::size_t i = 0; collectibles && i < collectibles->size();) {
            // This reference must not be used after the wait below: another bot may erase from the
            // same vector meanwhile and leave it dangling.
            const Collection& record = (*collectibles)[i];
            if (!record.foundPath || !record.transform) {
                ++i;
                continue;
            }
            if (!record.transform->Object().ActiveInHierarchy()) {
                // The record that moves into this place is measured next.
                collectibles->erase(collectibles->begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            const float distance = engine::Distance(curPos + offset, record.transform->Position());
            if (distance < best) {
                best = distance;
                found = true;
                bestIndex = i;
            }
            ++measuredThisFrame;
            // The counter is compared before it grows, so with searchPerFrame at 50 the pass waits
            // after the 52nd measurement, when measured has reached 51.
            if (measured > searchPerFrame) {
                co_await engine::NextFrame();
                measured = 0;
                measuredThisFrame = 0;
            } else {
                ++measured;
            }
            ++i;
        }
        if (!found && !preventNoPath)
            ResetNoPathCollectibles();
        // The index is checked again because the list may have shrunk during a wait. If nothing
        // was measured, bestIndex is still 0 and the first record is taken, provided its transform
        // exists.
        if (collectibles && bestIndex < collectibles->size() && (*collectibles)[bestIndex].transform) {
            nearestCollectible = (*collectibles)[bestIndex];
            nearestCollectibleTransform = target = nearestCollectible.transform;
            targetPos = target->Position();
            nearestIndex = static_cast<int>(bestIndex);
            // Cleared so that the next pass has to find a record of its own before it counts as
            // successful.
            found = false;
        }
        co_await engine::NextFrame();
    }
}

void ScoreAI::ResetNoPathCollectibles() {
    // This flag belongs to the one bot, whereas foundPath lies in the shared list, so another bot
    // whose flag is still unset may set a record aside again.
    preventNoPath = true;
    if (collectibles)
        for (Collection& record : *collectibles)
            record.foundPath = true;
}

// Paths ----------------------------------------------------------------------------------------------------------

engine::Routine ScoreAI::RefreshPath() {
    // Drawn once per run of the routine, so bots refresh at different rates and their path queries
    // tend not to fall in the same frame.
    const float interval = rndGenerator.Range(0.f, 1.f);
    while (IsActiveAndEnabled()) {
        endOfPath = false;
        // Must come before GetPath, since it decides whether this round heads for startPos or for
        // targetPos.
        AvoidGoingRound();
        GetPath(goingRound ? startPos : targetPos);
        co_await engine::Seconds(interval);
    }
}

void ScoreAI::OnPathEnd() {
    // The qualified name is needed because the one-argument GetPath of this class hides the
    // overloads of the base.
    PathAI::GetPath(prevTargetPos, targetPos);
}

void ScoreAI::AvoidGoingRound() {
    // A target that moved by 0.00001 units or more counts as new and restarts the count.
    if (engine::SquaredLength(targetPos - prevTargetPos) >= 1e-10f) {
        handbrakeInput = 0;
        prevTargetPos = targetPos;
        goingRoundTime = 0;
    } else if (!goingRound) {
        if (engine::Distance(GetTransform().Position(), targetPos) < 20) {
            // Time is counted in calls, not seconds: each refresh within 20 units of an unchanged
            // target adds 0.1, so about ten such refreshes set goingRound.
            goingRoundTime += 0.1f;
            if (goingRoundTime > 1) {
                goingRound = true;
                goingRoundTime = 0;
            }
        }
    }
    // Checked on every call, so a new target more than 20 units away also ends the detour.
    if (goingRound && engine::Distance(GetTransform().Position(), targetPos) > 20)
        goingRound = false;
}

void ScoreAI::GetPath(engine::Vector3 targetPoint) {
    const engine::Vector3 source = GetNavMeshPosition(curPos + GetTransform().Forward() * pathStartFactor);
    const engine::Vector3 goal = GetNavMeshPosition(targetPoint);
    // A failed query returns before any counter changes; only a path that was calculated but is
    // not complete counts towards setting the target aside.
    if (!engine::NavMesh::CalculatePath(source, goal, queryFilter, path))
        return;
    if (path.Status() == engine::NavMeshPathStatus::Complete) {
        TakeCompletePath(source, goal);
        noPathFound = 0;
        return;
    }
    // Incomplete paths are not counted while the car may not be driven, for instance before
    // control is handed over.
    if (!multiplayerCarControllerVoxel || !multiplayerCarControllerVoxel->playerControlEnabled)
        return;
    stoppedTime += deltaTime;
    // Five incomplete paths raise the counter from 0 to 5, and the sixth gets past this test. Any
    // complete path in between starts the count again.
    if (noPathFound < 5) {
        ++noPathFound;
        return;
    }
    if (collectibles && nearestIndex >= 0 && nearestIndex < static_cast<int>(collectibles->size())) {
        Collection& record = (*collectibles)[static_cast<std::size_t>(nearestIndex)];
        // Reachability is judged from startPos, not from where the car is now, so a car in an
        // awkward spot does not by itself condemn the record.
        if (!preventNoPath)
            record.foundPath = CheckPath(startPos, targetPos);
        record.noPathCounter = 0;
    }
    noPathFound = 0;
}

bool ScoreAI::CalculateObstalce(float& distanceToObstacle) {
    distanceToObstacle = 0;
    return false;
}

// The step -------------------------------------------------------------------------------------------------------

void ScoreAI::Step() {
    if (!ForecastStep())
        return;
    const float speed = localVelocityMag;
    maxVelocity = GetMaxVelocity();
    if (controller) {
        // Above 25 the throttle needs an angle under 45, unless the car is drifting, which gives
        // full throttle whatever the speed and angle.
        throttleInput =
            (speed < maxVelocity && (speed < 25 || angle < 45)) || controller->isInDrift ? maxThrottleInput : 0.f;
        // The brake closes part of the gap to 1 each step: at a delta of 0.02 seconds the share is
        // 0.2, giving 0.2, then 0.36. The clamp keeps a long frame from overshooting 1.
        if (reverseTime > 0 || speed > maxVelocity || (collisionForecast && speed > 15) || (speed > 15 && angle > 15))
            brakeInput += (1 - brakeInput) * std::clamp(engine::Time::Delta() * 10, 0.f, 1.f);
        else
            brakeInput = 0;
        // The sign flips in gears below 1, where the same wheel angle swings the car the other
        // way.
        steerInput = driveTrain && driveTrain->gear < 1 ? -steerDot : steerDot;
        // Braking wins over the throttle chosen above, so this has to follow both decisions.
        if (brakeInput > 0)
            throttleInput = 0;
        // Beyond 135 without permission for a back turn, the handbrake branch is tried instead.
        // There the handbrake alternates between 1 and 0 from step to step while the angle and
        // speed stay high.
        if (angle > 135 && canDoBackturn)
            DoBackTurn();
        else if (angle > 60 && speed > useHandBrakeMinSpeed)
            handbrakeInput = handbrakeInput == 0 ? 1.f : 0.f;
        else
            handbrakeInput = 0;
    } else if (!FetchController(false)) {
        return;
    }
    AvoidMovingBackwards();
    EndUpdate();
}

void ScoreAI::Describe(engine::TypeBuilder<ScoreAI>& type) {
    type.Base<PathAI>();
    type.Field("searchPerFrame", &ScoreAI::searchPerFrame);
    type.Field("forwardMultiplier", &ScoreAI::forwardMultiplier);
    type.Field("goingRound", &ScoreAI::goingRound);
    type.Field("nearestIndex", &ScoreAI::nearestIndex);
    type.Field("noPathFound", &ScoreAI::noPathFound);
    type.Field("preventNoPath", &ScoreAI::preventNoPath);
}

} // namespace holdvane
