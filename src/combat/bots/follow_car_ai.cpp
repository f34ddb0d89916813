/*
 * Drives a bot after another participant's car, turning distance, angle and stillness into
 * throttle, brake, steering and hand brake. Step handles stillness and the repair drive first,
 * then settles the target, follows the path, decides between forwards and reverse, and works out
 * the inputs last. RefreshPath runs beside it as a coroutine and hands GetPath either the target
 * or startPos as the goal; the two share target, canUseDrift and driftCounter. Health events
 * arrive through Instance_CarHealthChange, which raises needsRepair for the steps that follow.
 */
#include "combat/bots/follow_car_ai.h"

#include "combat/bots/ai_manager_handler.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "garage/cars/car_sequence.h"
#include "garage/screens/car_sequence_ui.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"
#include "vehicle/abilities/base_car_abilities.h"
#include "vehicle/control/car_controller.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/drivetrain/drivetrain.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace holdvane {

using engine::Vector3;

void FollowCarAI::OnStart() {
    targetPos = GetTransform().Position();
    aiType = AIType::FollowCar;
    StartBase();
    followDistance = 10;
    useHandBrakeMinSpeed = 35;
    GetNearestTarget();
    minCollisionForecast = 10;
    maxCollsionForecast = 10;
    maxReverseAttempts = 50;
    nitroForce = 10;
    stoppedTimeMax = 60;
    nitro = GetComponent<BaseCarNitro>();
    pathPoints = {targetPos};
    // Paired with the Remove in OnDestroy, so that the event does not keep calling a driver that
    // is gone.
    if (const auto damage = CarDamageManager::Instance())
        damage->CarHealthChange.Add(this, &FollowCarAI::Instance_CarHealthChange);
}

void FollowCarAI::OnDestroy() {
    multiplayerCarControllerVoxelTarget = {};
    PathAI::OnDestroy();
    if (CarDamageManager::Exists())
        if (const auto damage = CarDamageManager::Instance())
            damage->CarHealthChange.Remove(this, &FollowCarAI::Instance_CarHealthChange);
}

// Targets ---------------------------------------------------------------------------------------------------------

bool FollowCarAI::IsPlayerLastCar() const {
    const auto local = MultiplayerInitVoxel::GetLocalEntity();
    const auto& sequence = CarSequenceUI::CurrentSequence();
    if (!local || !sequence || sequence->Cars.empty() || sequence->Cars.front().empty())
        return false;
    const auto car = local->GetCurrentCar();
    if (!car)
        return false;
    // The sequence is filled from the front, and the first empty name ends it: "a", "b", "", ""
    // gives "b". Without an empty name the search returns the end and the last entry counts.
    // Stepping back one is valid because an empty front entry was ruled out above.
    const auto firstEmpty = std::find(sequence->Cars.begin(), sequence->Cars.end(), std::string());
    const std::string& last = *(firstEmpty - 1);
    return car->vehicleType == last;
}

bool FollowCarAI::FocusOnPlayer(float probability) const {
    return AIManagerHandler::Probability(probability);
}

void FollowCarAI::GetNearestTarget() {
    ChooseTarget(Pick::Nearest);
}

void FollowCarAI::GetFurthestTarget() {
    ChooseTarget(Pick::Furthest);
}

// Picks among the living, unfinished cars of other participants. Below Hard difficulty each
// human's car must also pass its own draw, at focusOnPlayerProbability while the local player
// drives the last car of the sequence and at 1 otherwise. When no car qualifies, the earlier
// target stays.
void FollowCarAI::ChooseTarget(Pick pick) {
    const float humanChance = IsPlayerLastCar() ? focusOnPlayerProbability : 1.f;
    const Vector3 here = GetTransform().Position();
    float best = pick == Pick::Nearest ? std::numeric_limits<float>::infinity() : 0.f;
    engine::Ref<MultiplayerCarControllerVoxel> chosen;
    // A search may be run from handlers that change the participants.
    const auto entities = MultiplayerInitVoxel::PlayerEntities;
    for (const auto& entity : entities) {
        if (!entity)
            continue;
        const auto car = entity->GetCurrentCar();
        if (!car || car.Get() == multiplayerCarControllerVoxel.Get() || !car->isAlive || car->IsFinished())
            continue;
        if (Difficulty() != AIDifficulty::Hard && !car->AI && !AIManagerHandler::Probability(humanChance))
            continue;
        const float distance = engine::Distance(here, car->GetTransform().Position());
        if (pick == Pick::Nearest ? distance < best : distance > best) {
            best = distance;
            chosen = car;
        }
    }
    if (!chosen)
        return;
    // Both references change together, since Step reads the position from one and isAlive from the
    // other.
    target = engine::Ref<engine::Transform>(&chosen->GetTransform());
    multiplayerCarControllerVoxelTarget = chosen;
}

// Runs InitializeTarget once per change of target, however often the step calls it.
void FollowCarAI::InitTargetUpdate() {
    if (target && target != targetPrev) {
        InitializeTarget();
        targetPrev = target;
    }
}

bool FollowCarAI::CalculateObstalce(float& distanceToObstacle) {
    distanceToObstacle = 0;
    return false;
}

// The step --------------------------------------------------------------------------------------------------------

void FollowCarAI::Step() {
    deltaTime = engine::Time::Delta();
    // Stillness is judged by the way made good, which a car shaking against a wall or circling on the spot does
    // not fool.
    curPos = GetTransform().Position();
    // Without a Reset callback the clock restarts at every step, so stillness stays at zero and
    // the call below is not reached.
    if (engine::Distance(curPos, stillAnchor) > stillRadius || !Reset)
        ForgetStill();
    if (StillFor() > resetAfterStill) {
        Reset();
        // Makes the later part of this same step clear the timers and look for the nearest car
        // afresh.
        spawned = true;
        needsRepair = false;
        ForgetStill();
    }
    // The repair drive replaces the rest of the step, so no target, path or reverse logic touches
    // its inputs.
    if (needsRepair) {
        RepairSelf();
        return;
    }
    // Steering hard to one side for more than two seconds suggests circling round a target that
    // cannot be reached, so the furthest car is taken instead. It is kept while it lives, as the
    // search below runs only for a lost target.
    if (std::fabs(steerDot) > 0.5f) {
        targetTimer += deltaTime;
        if (targetTimer > 2) {
            GetFurthestTarget();
            targetTimer = 0;
        }
    } else {
        targetTimer = 0;
    }
    const engine::Transform& transform = GetTransform();
    if (target && multiplayerCarControllerVoxelTarget && multiplayerCarControllerVoxelTarget->isAlive) {
        // A target below -1000 counts as fallen out of the level; targetPos keeps its last value
        // until the next step reads the new target.
        if (target->Position().y > -1000)
            targetPos = target->Position();
        else
            GetNearestTarget();
    } else {
        GetNearestTarget();
    }
    // Comes after the choice above so that a new target is initialised in the same step. One
    // picked in the spawned block below waits for the next step.
    InitTargetUpdate();
    if (spawned) {
        reverseTime = 0;
        stoppedTime = 0;
        GetNearestTarget();
        spawned = false;
    }
    if (!FollowPath(transform))
        return;
    const float speed = localVelocityMag;

    if (std::fabs(speed) < 3)
        stoppedTime += deltaTime;
    else
        stoppedTime = 0;
    ResetWhenStuck(speed);

    // The look-ahead grows with speed: 40 gives 48, while 10 is raised to 25 and 60 is cut to 70.
    // When reversing it uses the flag from the previous step, as backwards is only updated further
    // down.
    collisionForecastDistance = backwards ? 20.f : std::clamp(speed * 1.2f, 25.f, 70.f);
    // A wall behind the chased car is no reason to stop: the car is hit first.
    collisionForecast = RayCast() && RayHitDistance() < engine::Distance(curPos, targetPos);
    GetDirectionAngle();
    if (!collisionForecast && angle > 120)
        collisionForecast = true;
    // A car pushing against something that its ray does not see (a corner, a wall along its side, another car)
    // goes nowhere: it backs off for a moment, which turns it towards its way out, and tries again.
    const float still = StillFor();
    // The still clock runs on during a back-off, so the next threshold includes its length. If
    // wedgedTime were 2 and backOffTime 1, attempts would begin after about 2, 5 and 8 seconds of
    // stillness. Moving beyond stillRadius starts the series again.
    if (backOffLeft > 0) {
        backOffLeft -= deltaTime;
        collisionForecast = true;
    } else if (still > nextBackOff) {
        backOffLeft = backOffTime;
        nextBackOff += wedgedTime + backOffTime;
        collisionForecast = true;
    }
    backwards = collisionForecast;
    if (backwards) {
        // Serves as a flag here, not a countdown: the first forward step afterwards sets it to 0
        // and counts one finished reverse attempt.
        reverseTime = 1;
    } else if (reverseTime > 0) {
        reverseTime = 0;
        ++reverseAttempts;
    }
    // The sharper the turn, the lower the limit: an angle of 0 allows 100, 30 allows 70, and 90
    // would allow 10 but is raised to 15.
    maxVelocity = std::clamp(std::fabs(100 - angle), 15.f, 100.f);

    if (controller) {
        // From a speed of 25 upwards the throttle also needs an angle under 45, except in a drift,
        // where it stays on regardless of both limits.
        throttleInput =
            (speed < maxVelocity && (speed < 25 || angle < 45)) || controller->isInDrift ? maxThrottleInput : 0.f;
        // The brake closes a share of the remaining gap each step: at 0.02 seconds a step it goes
        // 0, 0.2, 0.36. Releasing it is immediate. Any braking cuts the throttle below.
        if (reverseTime > 0 || speed > maxVelocity || (collisionForecast && speed > 15))
            brakeInput += (1 - brakeInput) * std::clamp(engine::Time::Delta() * 10, 0.f, 1.f);
        else
            brakeInput = 0;
        // Mirrored in a gear below 1, because the same wheel lock swings the nose the other way
        // when the car rolls backwards.
        steerInput = driveTrain && driveTrain->gear < 1 ? -steerDot : steerDot;
        if (brakeInput > 0)
            throttleInput = 0;
        if (angle < 135) {
            // The hand brake is pulled for a single step, since clearing canUseDrift sends the
            // next one to the release branch. RefreshPath allows another pull on its tenth refresh
            // after that.
            if (canUseDrift && angle > 60 && !collisionForecast && !backwards && speed > useHandBrakeMinSpeed) {
                canUseDrift = false;
                handbrakeInput = 1;
                driftCounter = 0;
            } else {
                handbrakeInput = 0;
            }
        } else if (disToTarget > 15 && canDoBackturn) {
            DoBackTurn();
        }
    } else {
        // The controller is looked up on demand, so the inputs are first worked out in the step
        // after it is found. Without one the driver switches itself off.
        controller = GetComponent<CarController>();
        if (!controller) {
            SetEnabled(false);
            return;
        }
    }
    AvoidMovingBackwards();
    EndUpdate();
}

float FollowCarAI::StillFor() const {
    return engine::Time::Now() - stillSince;
}

// Anchor, time and back-off threshold must restart together; an old threshold would delay the
// first back-off of a new standstill.
void FollowCarAI::ForgetStill() {
    stillAnchor = GetTransform().Position();
    stillSince = engine::Time::Now();
    nextBackOff = wedgedTime;
}

void FollowCarAI::HardMode() {
    if (disToTarget < 30)
        NitroUsage(true);
}

// Path refresh ----------------------------------------------------------------------------------------------------

engine::Routine FollowCarAI::RefreshPath() {
    // Drawn once per run of the coroutine, so bots refresh their paths at different rhythms.
    const float interval = rndGenerator.Range(0.f, 1.f);
    while (IsActiveAndEnabled()) {
        // Activity is checked again after each wait, because the driver may have been disabled
        // meanwhile. Nothing suspends between leaving this loop and reading the target's position
        // below.
        while (!target) {
            co_await engine::NextFrame();
            if (!IsActiveAndEnabled())
                co_return;
        }
        if (driftCounter++ == 9) {
            driftCounter = 0;
            canUseDrift = true;
        }
        ChangeDestination();
        const Vector3 goal = changeDestination ? startPos : target->Position();
        GetPath(goal);
        co_await engine::Seconds(interval);
    }
}

// Between followDistance and 40 the current goal is kept, which stops it flipping at a single
// boundary.
void FollowCarAI::ChangeDestination() {
    if (!target)
        return;
    const Vector3 here = GetTransform().Position();
    disToTarget = engine::Distance(here, target->Position());
    if (disToTarget < followDistance) {
        if (checks >= checksBeforeChange) {
            changeDestination = true;
            ++checks;
        } else {
            checks = 0;
        }
    } else if (disToTarget > 40) {
        changeDestination = false;
        // From here disToTarget holds the way to startPos instead of to the target, and Step and
        // HardMode read that value.
        disToTarget = engine::Distance(here, startPos);
        if (disToTarget < followDistance)
            changeDestination = true;
    }
}

// Heavy damage ----------------------------------------------------------------------------------------------------

void FollowCarAI::Instance_CarHealthChange(int carID, float health) {
    if (!multiplayerCarControllerVoxel || carID != multiplayerCarControllerVoxel->myID || needsRepair)
        return;
    const auto damage = CarDamageManager::Instance();
    const CarDamageState* state = damage ? damage->GetCarByViewID(carID) : nullptr;
    if (!state || state->carMaxHealth <= 0)
        return;
    const int totalHP = state->carMaxHealth;
    const int halfHP = totalHP / 2; // halved as a whole number: 101 points give 50
    // Health arrives as a fraction of the maximum. With 101 points, 0.49 gives 49.49 and starts
    // the repair drive, while 0.5 gives 50.5 and does not. Another health change at or below half
    // after the drive has ended starts it again.
    lastHp = static_cast<float>(totalHP) * health;
    if (lastHp <= static_cast<float>(halfHP)) {
        needsRepair = true;
        repairTime = 3;
    }
}

// Restores no health itself: it drives at full throttle and full lock until the three seconds run
// out or the ray hits something. It relies on the deltaTime that Step has just set. The inputs are
// still written on the ending call, and normal driving resumes with the next step.
void FollowCarAI::RepairSelf() {
    if (repairTime <= 0 || RayCast())
        needsRepair = false;
    else
        repairTime -= deltaTime;
    brakeInput = 0;
    steerInput = 1;
    if (canUseDrift)
        handbrakeInput = 1;
    throttleInput = 1;
}

void FollowCarAI::Describe(engine::TypeBuilder<FollowCarAI>& type) {
    type.Base<PathAI>();
    type.Field("needsRepair", &FollowCarAI::needsRepair);
    type.Field("changeDestination", &FollowCarAI::changeDestination);
    type.Field("disToTarget", &FollowCarAI::disToTarget);
}

} // namespace holdvane
