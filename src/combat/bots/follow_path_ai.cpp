/*
 * Steers race bots round the track. A table of records sampled along the route's spline is held in
 * static members, so the first bot to build it serves them all, and clearing it takes it from them
 * all. Each bot aims at one record: a routine keeps asking the navigation mesh for a path there,
 * and the step turns that path into throttle, brake and steering. Plain records are passed by
 * coming near them, while checkpoint records move on through the car's waypoint event. A finished
 * race replaces this with a single path back to the start.
 */
#include "combat/bots/follow_path_ai.h"

#include "combat/bots/ai_collision.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/bezier_spline.h"
#include "garage/cars/car_sequence.h"
#include "hud/start_lights.h"
#include "match/waypoints/waypoint.h"
#include "match/waypoints/waypoint_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_player.h"
#include "vehicle/abilities/base_car_abilities.h"
#include "vehicle/aids/car_drift_helper.h"
#include "vehicle/control/car_controller.h"
#include "vehicle/drivetrain/drivetrain.h"
#include "vehicle/dynamics/car_dynamics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace holdvane {

std::string RaceTrackRecord::ToString() const {
    return fmt::format("[WaypointAI] index:{}, checkpoint: {}, position: ({}, {}, {})", index, checkpoint, position.x,
                       position.y, position.z);
}

// --- The shared table
// -------------------------------------------------------------------------------------------------

std::shared_ptr<const Velmoran::BezierSplineSerializable> FollowPathAI::GetSpline() {
    // A cached spline wins over the current group, so ForgetSpline has to run before another
    // level's track can be picked up here.
    if (spline)
        return spline;
    if (!WaypointGroup::Exists()) {
        engine::LogError("WaypointGroupInstance was null");
        return nullptr;
    }
    spline = WaypointGroup::Instance()->spline;
    return spline;
}

void FollowPathAI::ForgetSpline() {
    spline.reset();
    waypointsAI.clear();
    // GetWaypoints returns early while this array holds anything, so emptying it is what lets the
    // next call build a new table.
    waypointsArray.clear();
}

// Reads the spline unchecked, so it must be set first, as GetWaypoints does. The record goes into
// the map alone, replacing one with the same index; bots see it once GetWaypoints has copied the
// map into the array.
void FollowPathAI::AddWaypoint(int index, float splinePos, bool isCheckpoint) {
    WaypointAI record;
    record.position = spline->GetPoint(splinePos);
    record.velocity = engine::Length(spline->GetVelocity(splinePos)) * 0.5f;
    record.checkpoint = isCheckpoint;
    record.index = index;
    waypointsAI[index] = record;
}

void FollowPathAI::GetWaypoints() {
    // The first bot to start builds the table and later ones leave here. After a failed build the
    // array is still empty, so the next caller tries again.
    if (!waypointsArray.empty())
        return;
    const auto manager = WaypointManager::Exists() ? WaypointManager::Instance() : engine::Ref<WaypointManager>();
    const auto group = manager ? manager->WaypointGroup() : engine::Ref<WaypointGroup>();
    if (!group)
        engine::LogError("WaypointGroup null");
    if (!group || !group->spline || group->spline->CurveCount() < 1) {
        engine::LogError("No waypoints or  spline is missing");
        // The table is shared, so without a track no race bot can drive: all those found in the
        // scene are disabled, not just the one that asked.
        for (const auto& bot : engine::Scenes::FindComponents<FollowPathAI>())
            bot->SetEnabled(false);
        return;
    }
    spline = group->spline;
    waypointsAI.clear();
    Velmoran::SplineIterator walk(spline);
    engine::Vector3 position, direction;
    // Keys run from 0 without gaps. Record depends on this, because it uses a record's index as
    // its place in the array.
    for (int k = 0; walk.Iterate(position, direction); ++k)
        AddWaypoint(k, walk.Progress(), false);
    if (waypointsAI.empty() || manager->Count() == 0)
        return;
    // Table records per race waypoint: 100 records and 8 waypoints give 12.5.
    // GetCheckpointWaypoint uses the same factor to find a gate's record again.
    waypointsFactor = static_cast<float>(waypointsAI.size()) / static_cast<float>(manager->Count());
    for (const auto& race : manager->Waypoints()) {
        if (!race)
            continue;
        // Truncates: with a factor of 12.5, race waypoint 3 gives 37.5 and so key 37. The lookup
        // in GetCheckpointWaypoint must round the same way, or it would return a neighbour that is
        // no checkpoint.
        const int key = static_cast<int>(waypointsFactor * static_cast<float>(race->Index()));
        const auto found = waypointsAI.find(key);
        if (found == waypointsAI.end())
            continue;
        // The record leaves the spline for the gate's real position, so that the bot drives
        // through the gate and not merely near it. Its index and velocity stay as sampled.
        found->second.position = race->GetTransform().Position();
        found->second.checkpoint = true;
        if (race->Index() == 0)
            firstWaypoint = found->second;
    }
    waypointsArray.clear();
    // The map iterates in key order, so the record with index i ends up at place i of the array.
    for (const auto& [key, record] : waypointsAI)
        waypointsArray.push_back(record);
}

// Stops bots of every PathAI kind, not just race bots. Cars without the AI flag are left alone.
void FollowPathAI::ClearWaypoints() {
    waypointsAI.clear();
    waypointsArray.clear();
    for (const auto& car : MultiplayerInitVoxel::cars) {
        if (!car || !car->AI)
            continue;
        if (const auto bot = car->GetComponent<PathAI>()) {
            bot->StopAllRoutines();
            bot->SetEnabled(false);
        }
    }
}

// Gives null outside the table, which callers use as their bounds check. The pointer leads into
// the shared array and is good only until that is cleared or rebuilt.
const FollowPathAI::WaypointAI* FollowPathAI::Record(int at) const {
    return at >= 0 && at < static_cast<int>(waypointsArray.size()) ? &waypointsArray[static_cast<std::size_t>(at)]
                                                                   : nullptr;
}

// --- Start
// ---------------------------------------------------------------------------------------------------------------

void FollowPathAI::OnStart() {
    GetWaypoints();
    aiType = AIType::FollowPath;
    // Leaves before StartBase, so a bot on a level with neither table nor spline gets none of the
    // set-up below.
    if (waypointsArray.empty() && !spline) {
        engine::LogError("No waypoints, can't start");
        return;
    }
    StartBase();
    if (waypointsArray.empty()) {
        SetEnabled(false);
        engine::LogError("No Waypoints on map!");
        return;
    }
    waypoint = firstWaypoint;
    if (multiplayerCarControllerVoxel) {
        // Both handlers are bound to this bot and have to be removed again in OnDestroy.
        multiplayerCarControllerVoxel->WaypointVisited.Add(this, &FollowPathAI::ControllerEvent);
        multiplayerCarControllerVoxel->OnLapFinished.Add(this, &FollowPathAI::OnLapFinished);
    }
    maxThrottleInput = 1;
    useHandBrakeMinSpeed = 25;
    nitro = GetComponent<BaseCarNitro>();
    if (driftHelper)
        driftHelper->SetEnabled(false);
    const auto& sequence = multiplayerCarControllerVoxel ? multiplayerCarControllerVoxel->GetCarSequence() : nullptr;
    // Without a car sequence, or at its first car, the bot aims at the first checkpoint from index
    // 0 on. That is record 0 when race waypoint 0 exists, since any factor times 0 is key 0.
    if (!sequence || sequence->GetCurrentCarIndex() < 1) {
        checkpointIndex = GetNextCheckpointIndex();
        if (const WaypointAI* record = Record(checkpointIndex)) {
            waypoint = *record;
            index = record->index;
            targetPos = record->position;
        }
    }
    if (controller)
        controller->smoothInput = false;
    // High enough to leave the first step uncapped; Step then replaces it with GetMaxVelocity for
    // the step that follows.
    maxVelocity = 1000;
}

void FollowPathAI::OnEnable() {
    // The forward ray sees the cars too: a bot pressed against a car that stands still backs away and is freed,
    // as from a wall; it leaves reverse as soon as the way ahead is clear.
    InitRaycastProcessor(layerMaskCollision);
    refreshPath = StartRoutine(RefreshPath());
    // After the green light the target is chosen from where the car now stands. With an empty
    // table the call returns at once.
    if (StartLights::onGreenLights)
        RefreshTargetOnSpawn();
}

void FollowPathAI::OnDestroy() {
    if (multiplayerCarControllerVoxel) {
        multiplayerCarControllerVoxel->WaypointVisited.Remove(this, &FollowPathAI::ControllerEvent);
        multiplayerCarControllerVoxel->OnLapFinished.Remove(this, &FollowPathAI::OnLapFinished);
    }
    // The first race bot destroyed empties the table and stops the others. They then find it empty
    // and skip the sweep.
    if (!waypointsArray.empty())
        ClearWaypoints();
    axles = {};
    PathAI::OnDestroy();
}

void FollowPathAI::OnLapFinished() {
    const auto player = multiplayerCarControllerVoxel ? multiplayerCarControllerVoxel->Player() : nullptr;
    if (player && player->currentLap == player->totalLaps)
        finished = true;
}

// --- Targets
// -------------------------------------------------------------------------------------------------------------

engine::Routine FollowPathAI::RefreshPath() {
    // Drawn once per run of the routine, so bots refresh at different rates and their path
    // requests do not all fall on the same frame.
    const float interval = rndGenerator.Range(0.f, 1.f);
    while (IsActiveAndEnabled()) {
        // A target at the origin means that none has been set yet. Waiting a frame here keeps the
        // loop from spinning without ever yielding.
        if (targetPos == engine::Vector3(0)) {
            co_await engine::NextFrame();
            continue;
        }
        // NextWaypoint raises this flag during the step and the search runs here, so the table is
        // scanned at the routine's pace and not on every step.
        if (checkNearestWaypoint) {
            GetNearestWaypoint();
            checkNearestWaypoint = false;
        }
        GetPath(targetPos);
        co_await engine::Seconds(interval);
    }
}

void FollowPathAI::GetPath(engine::Vector3 targetPoint) {
    const float speed = myRigidbody ? engine::Length(myRigidbody->Velocity()) : 0.f;
    // The path starts ahead of the car, further at speed: 30 m/s adds 6 m. Started at the car
    // itself, it could begin with a point already passed by the time it is followed.
    const engine::Vector3 from = GetNavMeshPosition(curPos + GetTransform().Forward() * (pathStartFactor + speed / 5));
    const engine::Vector3 to = GetNavMeshPosition(targetPoint);
    // On failure the bot keeps following its previous path.
    if (!engine::NavMesh::CalculatePath(from, to, queryFilter, path))
        return;
    if (path.Status() == engine::NavMeshPathStatus::Complete) {
        const auto corners = path.Corners();
        if (corners.empty())
            SetupPath({from, to});
        else
            SetupPath({corners.begin(), corners.end()});
        return;
    }
    // A partial or invalid path is not followed. The bot tries another record before the next
    // gate, and the time counts as stopped only while the car may be driven.
    GetNearestWaypoint();
    if (multiplayerCarControllerVoxel && multiplayerCarControllerVoxel->playerControlEnabled)
        stoppedTime += engine::Time::Delta();
}

void FollowPathAI::InitTargetUpdate() {
    if (finished) {
        Finish();
        return;
    }
    NextWaypoint();
    const engine::Vector3 d = targetPos - prevTargetPos;
    // Compares the squared distance, so a target that moved less than 0.00001 m does not set up
    // the target again.
    if (engine::Dot(d, d) >= 1e-10f) {
        InitializeTarget();
        prevTargetPos = targetPos;
    }
}

void FollowPathAI::NextWaypoint() {
    const float d = engine::Distance(curPos, targetPos);
    // Getting further from the target than on the last step, with wheels on the ground, suggests
    // the record was overshot. A car in the air is not judged.
    if (d > waypointDistance && driveTrain && driveTrain->OnGround()) {
        checkNearestWaypoint = true;
    } else if (d < minDis && !waypoint.checkpoint) {
        // A gate's record is never reached by coming near it: the gate counts only when the car drives through,
        // and the bot that cut past it would have to come back. The gate's own event moves the bot on.
        const int last = static_cast<int>(waypointsArray.size()) - 1;
        if (const WaypointAI* next = Record(waypoint.index >= last ? 0 : waypoint.index + 1))
            AssignNextWaypoint(*next);
    } else {
        waypointDistance = d;
        return;
    }
    // Measured again because the target may have changed. Going from a record 34 m away to one 60
    // m away, the old value would make the next step look like driving off.
    waypointDistance = engine::Distance(curPos, targetPos);
}

void FollowPathAI::AssignNextWaypoint(const WaypointAI& way) {
    waypoint = way;
    index = way.index;
    targetPos = way.position;
    minDis = 40;
    // Has to follow the change of index, from which the search starts.
    checkpointIndex = GetNextCheckpointIndex();
}

// The search includes the current record. With checkpoints at 0, 12 and 25, index 13 gives 25, and
// index 26 finds none and wraps to 0.
int FollowPathAI::GetNextCheckpointIndex() const {
    for (const auto& record : waypointsArray)
        if (record.index >= index && record.checkpoint)
            return record.index;
    return 0;
}

void FollowPathAI::GetNearestWaypoint() {
    if (waypoint.checkpoint)
        return;
    const WaypointAI* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const auto& record : waypointsArray) {
        // Keeps strictly between the current record and the next checkpoint, so the bot neither
        // turns back nor skips a gate. From index 13 with the checkpoint at 25, records 14 to 24
        // qualify; if there are none, the target stays.
        if (record.index <= index || record.index >= checkpointIndex)
            continue;
        const float d = engine::Distance(curPos, record.position);
        if (d < best) {
            best = d;
            nearest = &record;
        }
    }
    if (nearest) {
        const WaypointAI chosen = *nearest;
        targetPos = chosen.position;
        AssignNextWaypoint(chosen);
    }
}

// Takes a race waypoint number, not a table index. A number beyond the table gives a default
// record at the origin.
FollowPathAI::WaypointAI FollowPathAI::GetCheckpointWaypoint(int checkpoint) const {
    const WaypointAI* record = Record(static_cast<int>(waypointsFactor * static_cast<float>(checkpoint)));
    return record ? *record : WaypointAI{};
}

void FollowPathAI::AssignNextWaypointEvent(const WaypointAI& way) {
    waypoint = way;
    const int length = static_cast<int>(waypointsArray.size());
    if (const WaypointAI* after = Record(way.index + 1 < length - 1 ? way.index + 1 : 0))
        waypoint = *after;
    const auto player = multiplayerCarControllerVoxel ? multiplayerCarControllerVoxel->Player() : nullptr;
    const int total = player ? player->totalWaypoints.Get() : 0;
    ++eventIndex;
    // Counts race waypoints, not records: with 8 it runs from 0 to 7 and starts over. Without a
    // player the total is 0 and it stays 0.
    if (eventIndex >= total)
        eventIndex = 0;
}

void FollowPathAI::ControllerEvent() {
    if (!WaypointManager::Exists()) {
        engine::LogError("### Waypoint missing");
        return;
    }
    // Here eventIndex still names the gate just passed, and the call advances it afterwards. With
    // a factor of 12.5 and eventIndex 3, gate record 37 makes 38 the waypoint and eventIndex
    // becomes 4.
    AssignNextWaypointEvent(GetCheckpointWaypoint(eventIndex));
    // Aim past the gate at once: a bot kept on the gate just passed would turn round to it.
    AssignNextWaypoint(waypoint);
}

void FollowPathAI::RefreshTargetOnSpawn() {
    if (waypointsArray.empty())
        return;
    // The car has just been moved, so the position is read anew before distances are measured.
    curPos = GetTransform().Position();
    const auto player = multiplayerCarControllerVoxel ? multiplayerCarControllerVoxel->Player() : nullptr;
    // Takes the gate count from the player again, so that the next gate event refers to the right
    // gate.
    eventIndex = player ? player->currentWaypoint.Get() : 0;
    const WaypointAI* nearest = &waypointsArray.front();
    float best = std::numeric_limits<float>::infinity();
    // Searches the whole table, unlike GetNearestWaypoint, because a reset may put the car behind
    // its old target.
    for (const auto& record : waypointsArray) {
        const float d = engine::Distance(curPos, record.position);
        if (d < best) {
            best = d;
            nearest = &record;
        }
    }
    WaypointAI chosen = *nearest;
    // A car put back on a gate it has passed already drives on from it; only the next gate is a target.
    if (chosen.checkpoint && chosen.index != GetCheckpointWaypoint(eventIndex).index)
        if (const WaypointAI* after =
                Record(chosen.index + 1 < static_cast<int>(waypointsArray.size()) ? chosen.index + 1 : 0))
            chosen = *after;
    AssignNextWaypoint(chosen);
}

bool FollowPathAI::CalculateObstalce(float& distanceToObstacle) {
    distanceToObstacle = 0;
    return false;
}

float FollowPathAI::GetTimeToFinish(float curTime) {
    const auto player = multiplayerCarControllerVoxel ? multiplayerCarControllerVoxel->Player() : nullptr;
    if (!player)
        return 9999;
    const float w = static_cast<float>(player->totalWaypoints.Get());
    const float laps = static_cast<float>(player->totalLaps.Get());
    const float passed = static_cast<float>(player->currentWaypoint.Get()) + w * player->currentLap.Get();
    // Average time per gate so far times the gates left, plus the time used and the way to the
    // target at 20 m/s. With 10 of 24 gates passed in 60 s and 100 m to go: 84 + 60 + 5 = 149 s.
    const float result =
        curTime / passed * (w * laps - passed) + curTime + engine::Distance(GetTransform().Position(), targetPos) / 20;
    // Before the first gate the division by zero gives infinity or NaN, which becomes 9999 like a
    // missing player.
    return std::isfinite(result) ? result : 9999.f;
}

int FollowPathAI::LeadingGatesPassed() {
    int best = 0;
    for (const auto& bot : engine::Scenes::FindComponents<FollowPathAI>()) {
        const auto car = bot->multiplayerCarControllerVoxel;
        const auto player = car ? car->Player() : nullptr;
        if (player)
            best =
                std::max(best, player->currentWaypoint.Get() + player->totalWaypoints.Get() * player->currentLap.Get());
    }
    return best;
}

void FollowPathAI::Finish() {
    if (!lastPath) {
        lastPath = true;
        // Ends RefreshPath, which would otherwise replace the path home with one to the last
        // target. The lastPath flag keeps this to a single time.
        StopAllRoutines();
        GetPath(startPos);
    }
    maxVelocity -= 1;
}

// --- The step
// ------------------------------------------------------------------------------------------------------------

void FollowPathAI::Step() {
    if (!multiplayerCarControllerVoxel) {
        multiplayerCarControllerVoxel = GetComponent<MultiplayerCarControllerVoxel>();
        return;
    }
    if (!MeasureStep())
        return;
    const float speed = localVelocityMag;

    // Looks about 1.2 s ahead: 36 m at 30 m/s, never under 15 m or over 60 m.
    collisionForecastDistance = std::clamp(speed * 1.2f, 15.f, 60.f);
    collisionForecast = RayCast();
    GetDirectionAngle();
    ReverseStep();

    if (controller) {
        if (reverseTime >= 0.1f)
            throttleInput = 0;
        else if (!collisionForecast && angle < 20)
            throttleInput = speed < maxVelocity ? maxThrottleInput : 0.f;
        else
            throttleInput = speed < 20 && speed < maxVelocity ? maxThrottleInput : 0.f;
        if (reverseTime > 0 || (collisionForecast && speed > 15) || (speed > 20 && speed > maxVelocity))
            brakeInput += (1 - brakeInput) * 0.1f;
        else
            brakeInput =
                1 - std::clamp(engine::Distance(curPos, nextPathPoint) / std::max(followDistance, 0.01f), 0.f, 1.f);
        // In reverse the steering is at full lock and opposite in sign, since a car rolling
        // backwards swings its nose the other way.
        if (driveTrain && driveTrain->gear < 1)
            steerInput = steerDot > 0 ? -1.f : 1.f;
        else
            steerInput = steerDot;
        // Any braking cuts the throttle, so the two are not applied together.
        if (brakeInput > 0)
            throttleInput = 0;
    } else if (!FetchController(true)) {
        return;
    }
    // Comes after the normal inputs to override them. In a forward gear the bot brakes fully until
    // it is below 15, when the contact is cleared; in reverse it is left free to back away.
    if (inCollision) {
        if (driveTrain && driveTrain->gear >= 1) {
            throttleInput = 0;
            brakeInput = 1;
        }
        if (speed < 15 && aiCollision)
            aiCollision->Clear();
    }
    // Done backing away, the bot leaves the reverse gear itself: otherwise its throttle keeps it rolling backwards
    // round the track at walking pace, never slow enough to be reset.
    if (!backwards && reverseTime <= 0 && throttleInput > 0 && driveTrain && driveTrain->gear < 1) {
        brakeInput = 0;
        driveTrain->gear = 1;
    }
    maxVelocity = GetMaxVelocity();
    EndUpdate();
}

void FollowPathAI::HardMode() {
    // Nitro is for a straight, open road: nearly aligned, hardly braking, nothing ahead and at
    // least four wheels down. NitroUsage is called either way, so it also learns when these
    // conditions end.
    const bool ready = nitroEnabled && nitro && nitro->Nitro() && angle < 5 && localVelocityMag < 60 &&
                       brakeInput <= 0.1f && !collisionForecast && axles && axles->wheelsOnGroundCount > 3;
    NitroUsage(ready && !inCollision);
}

void FollowPathAI::Describe(engine::TypeBuilder<FollowPathAI>& type) {
    type.Base<PathAI>();
    type.Field("index", &FollowPathAI::index)
        .Field("checkpointIndex", &FollowPathAI::checkpointIndex)
        .Field("minDis", &FollowPathAI::minDis)
        .Field("finished", &FollowPathAI::finished)
        .Field("eventIndex", &FollowPathAI::eventIndex);
    type.Command("LeadingGatesPassed", &FollowPathAI::LeadingGatesPassed);
}

} // namespace holdvane
