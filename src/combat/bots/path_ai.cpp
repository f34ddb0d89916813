/*
 * Turns a navigation-mesh route into four driver inputs, once per frame. Step first takes its
 * measurements through ForecastStep, MeasureStep and MeasureMotion, which store speed, next
 * corner, angle and forecast in shared fields; the inputs are then worked out from those fields,
 * so the order of the calls matters. Path queries fill pathPoints through PathFrom and SetupPath,
 * and FollowPath walks along them. Start-light events open the reset, the back turn and the
 * carving of obstacles, and standing still or repeated reversing leads back to a respawn.
 */
#include "combat/bots/path_ai.h"

#include "combat/bots/ai_collision.h"
#include "combat/bots/ai_manager_handler.h"
#include "combat/bots/follow_car_ai.h"
#include "combat/powerups/power_up.h"
#include "engine/core/time.h"
#include "engine/navigation/nav_mesh_obstacle.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "hud/start_lights.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_reset_modifications.h"
#include "presentation/visuals/physics_cast_processors.h"
#include "vehicle/abilities/base_car_abilities.h"
#include "vehicle/aids/align_helper.h"
#include "vehicle/aids/car_drift_helper.h"
#include "vehicle/control/car_controller.h"
#include "vehicle/drivetrain/drivetrain.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/wheels/wheel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace holdvane {

using engine::Vector3;

namespace {

/// Height of the forward ray above the car's origin, so that it looks over the floor rather than into it, m.
constexpr float rayHeight = 0.6f;
/// A hit whose normal points up more than this is ground or a ramp, not an obstacle.
constexpr float maxDrivableNormalY = 0.7f;
/// Radius within which positions are taken to the mesh, m.
constexpr float sampleRadius = 20;

/// The box's size in the world, axis-aligned.
Vector3 WorldSize(const engine::BoxCollider& box) {
    // Turns each edge of the scaled box into the world and adds up the absolute parts, which gives
    // the extent along each world axis. A 2 x 1 x 4 box yawed by 90 degrees gives 4 x 1 x 2.
    const engine::Transform& transform = box.GetTransform();
    const Vector3 size = box.Size() * transform.WorldScale();
    const engine::Quaternion rotation = transform.Rotation();
    const Vector3 x = rotation * Vector3(size.x, 0, 0);
    const Vector3 y = rotation * Vector3(0, size.y, 0);
    const Vector3 z = rotation * Vector3(0, 0, size.z);
    return glm::abs(x) + glm::abs(y) + glm::abs(z);
}

/// The speed limit below each angle, highest angle first.
struct AngleLimit {
    float angle;
    float limit;
};
// GetMaxVelocity takes the first row that the angle exceeds, so the rows must stay in falling
// order: with the 2 degree row first, nearly every angle would get 80.
constexpr AngleLimit angleLimits[] = {{90, 15}, {80, 20}, {70, 25}, {60, 30}, {50, 35}, {40, 40},
                                      {30, 45}, {20, 55}, {15, 60}, {10, 65}, {5, 70},  {2, 80}};

} // namespace

// The strings are written apart from the enumerators, so renaming an enumerator leaves its
// registered name as it was.
void Describe(engine::TypeBuilder<PathAI::AIType>& type) {
    type.Name("PathAI.AIType");
    type.Value("FollowPath", PathAI::AIType::FollowPath)
        .Value("FollowCar", PathAI::AIType::FollowCar)
        .Value("Score", PathAI::AIType::Score);
}

// Life cycle ------------------------------------------------------------------------------------------------------

void PathAI::OnCreate() {
    // From the match's generator, so that a seeded match plays the same way again.
    rndGenerator.SetSeed(engine::Random::Shared().NextBits());
    // The manager's difficulty is taken over by hand here, because this bot's own SetDifficulty is
    // only added as a listener below. From then on a manager change runs through
    // SetDifficultyValue, which raises the event that calls SetDifficulty.
    _difficulty = AIManagerHandler::Difficulty();
    DifficultyChanged.Raise(_difficulty);
    SetDifficulty(_difficulty);
    DifficultyChanged.Add(this, &PathAI::SetDifficulty);
    AIManagerHandler::DifficultyChanged.Add(this, &PathAI::HandleManagerDifficultyChanged);

    multiplayerCarControllerVoxel = GetComponent<MultiplayerCarControllerVoxel>();
    controller = GetComponent<CarController>();
    myRigidbody = GetComponent<engine::Rigidbody>();
    bodyCollider = GetComponentInChildren<engine::BoxCollider>(engine::Inactive::Include);
    driveTrain = GetComponent<Drivetrain>();
    axles = GetComponent<Axles>();
    driftHelper = GetComponent<CarDriftHelper>();
    queryFilter = engine::NavMeshQueryFilter{};

    StartLights::OnFirstLight.Add(this, &PathAI::AddNavObstacles);
    StartLights::OnGreenLights.Add(this, &PathAI::EnableBackTurnIfCan);

    alignHelper = GetComponent<AlignHelper>();
    layerMask = engine::LayerMask::Of({"Destructible", "Default"});
    layerMaskVehicle = engine::LayerMask::Of({"FakeCarCollider"});
    layerMaskCollision = layerMask | layerMaskVehicle;
    AIManagerHandler::AddBot(*this);
    const engine::Transform& transform = GetTransform();
    // A point 5 m ahead gives the first steps a direction before a path has been found.
    nextPathPoint = transform.Position() + transform.Forward() * 5.f;
}

void PathAI::StartBase() {
    const engine::Transform& transform = GetTransform();
    // Measured once, with the rotation the car has at its start. The fallback of 4 x 4 x 6 is also
    // what GetBounds uses for a body it can't measure yet.
    colliderSize = bodyCollider ? WorldSize(*bodyCollider) : Vector3(4, 4, 6);
    lastNavPos = transform.Position();
    if (driveTrain)
        driveTrain->revLimiter = false;
    // Must follow the line that sets colliderSize, since GetBounds derives pathStartFactor from
    // its length.
    GetBounds();
    useNitro = AIManagerHandler::UseNitro();
    nitroForce = 5;
    deltaTime = engine::Time::Delta();
    curPos = transform.Position();
    if (driftHelper)
        driftHelper->SetEnabled(true);
    // A static copy: GetNavMeshPosition samples with it, while paths are calculated with the bot's
    // own queryFilter. Changing one of them alone would let the two disagree about the mesh.
    filter = queryFilter;
    startPos = curPos;
    // Half the car's length plus 7 m, so a corner counts as reached well before the car is on it:
    // a car 6 m long gets 10 m.
    followDistance = colliderSize.z * 0.5f + 7;

    // A bot may start after the lights have already changed, and would then wait for an event that
    // has passed. So the state is tested first and the event is used only when it is still to
    // come; the green lights below work the same way.
    if (StartLights::onFirstLight)
        AddCarControllerToWheels();
    else
        StartLights::OnFirstLight.Add(this, &PathAI::AddCarControllerToWheels);
    if (StartLights::onGreenLights)
        PreventReset();
    else
        StartLights::OnGreenLights.Add(this, &PathAI::PreventReset);
    // One corner is enough to keep FollowPath from giving up, so the steps can measure before the
    // first real path arrives.
    pathPoints = {startPos};
    if (alignHelper)
        alignHelper->BackTurnCompleted.Add(this, &PathAI::AlignHelper_BackTurnCompleted);
}

void PathAI::OnStart() {
    StartBase();
}

// Installs the reset action that ResetWhenStuck calls. The action holds a reference to the car
// rather than to this bot, and tests it on each call. Both counters are cleared so that time spent
// waiting on the grid does not count as being stuck.
void PathAI::PreventReset() {
    Reset = [car = multiplayerCarControllerVoxel] {
        if (car)
            car->ResetToSpawnPoint(false, false, true, {}, {}, true, true);
    };
    stoppedTime = 0;
    reverseAttempts = 0;
}

// Relies on layerMask and bodyCollider, which OnCreate sets. Ray handler and routine are both
// given up in OnDisable, so each enabling takes them anew.
void PathAI::OnEnable() {
    InitRaycastProcessor(layerMask);
    refreshPath = StartRoutine(RefreshPath());
}

void PathAI::OnDisable() {
    // The handler carries a callback that captures this bot, so it has to go back to the processor
    // before the bot does. Clearing castHandler also lets InitRaycastProcessor take a new one, as
    // it does nothing while one is held.
    if (castHandler) {
        if (RaycastProcessor* processor = RaycastProcessor::Instance())
            processor->ReleaseHandler(*castHandler);
        castHandler.reset();
    }
    if (nitro && nitro->Nitro())
        nitro->Nitro()->UsePowerUpStopped();
    StopPathRefreshing();
}

void PathAI::OnDestroy() {
    // These events belong to classes and outlive the bot, so its handlers have to be taken off
    // here.
    StartLights::OnGreenLights.Remove(this, &PathAI::PreventReset);
    StartLights::OnFirstLight.Remove(this, &PathAI::AddCarControllerToWheels);
    StartLights::OnGreenLights.Remove(this, &PathAI::EnableBackTurnIfCan);
    StartLights::OnFirstLight.Remove(this, &PathAI::AddNavObstacles);
    AIManagerHandler::DifficultyChanged.Remove(this, &PathAI::HandleManagerDifficultyChanged);
    // Lets the next bot that hears the first light carve the human cars again, see
    // AddNavObstacles.
    createPlayersObstacle = true;
    StopAllRoutines();
    driveTrain = {};
    controller = {};
    multiplayerCarControllerVoxel = {};
    AIManagerHandler::RemoveBot(*this);
}

// Does nothing without a processor or when a handler is already held. Without a handler RayCast
// reports no hit, so the bot drives on with no forecast.
void PathAI::InitRaycastProcessor(engine::LayerMask layers) {
    RaycastProcessor* processor = RaycastProcessor::Instance();
    if (!processor || castHandler)
        return;
    engine::Transform& from = bodyCollider ? bodyCollider->GetTransform() : GetTransform();
    const engine::Ref<engine::Transform> origin(&from);
    // The length is handed over as a function, not a number, because ForecastStep changes
    // collisionForecastDistance with the speed. The offset follows the origin's up axis and falls
    // back to zero once that transform is gone.
    castHandler = processor->GetRaycastHandler(
        origin, Vector3(0, 0, 1), [this] { return collisionForecastDistance; },
        [origin] { return origin ? origin->Up() * rayHeight : Vector3(0); }, layers, 0);
}

void PathAI::StopPathRefreshing() {
    if (refreshPath)
        refreshPath.Stop();
    refreshPath = {};
}

// Difficulty ------------------------------------------------------------------------------------------------------

void PathAI::SetDifficultyValue(AIDifficulty value) {
    _difficulty = value;
    DifficultyChanged.Raise(value);
}

void PathAI::HandleManagerDifficultyChanged(AIDifficulty value) {
    SetDifficultyValue(value);
}

// The cool-down set here is the running countdown itself, so a change of difficulty restarts the
// wait for the next pulse. After a pulse NitroUsage sets 5 s, whatever the difficulty.
void PathAI::SetDifficulty(AIDifficulty value) {
    mode = value;
    switch (value) {
    case AIDifficulty::Hard:
        nitroCoolDown = 5;
        focusOnPlayerProbability = 1;
        break;
    case AIDifficulty::Medium:
        nitroCoolDown = 10;
        focusOnPlayerProbability = 1;
        break;
    default:
        nitroCoolDown = 30;
        focusOnPlayerProbability = 0.1f;
        break;
    }
}

// Runs once the inputs are worked out, so a mode may overrule them; only the collision stop in
// Step comes later.
void PathAI::EndUpdate() {
    switch (mode) {
    case AIDifficulty::Hard: HardMode(); break;
    case AIDifficulty::Medium: MediumMode(); break;
    default: EasyMode(); break;
    }
}

void PathAI::MediumMode() {
    // canDoBackturn is false until 5 s after the green lights and again while a turn is under way,
    // so a wide angle can't trigger a turn in each frame.
    if (angle > 135 && canDoBackturn)
        DoBackTurn();
}

// The step --------------------------------------------------------------------------------------------------------

void PathAI::OnFrame() {
    Step();
}

bool PathAI::FollowPath(const engine::Transform& transform) {
    localVelocity = myRigidbody ? transform.InverseTransformDirection(myRigidbody->Velocity()) : Vector3(0);
    if (pathPoints.empty())
        return false;
    localVelocityMag = engine::Length(localVelocity);
    // Squares are compared to spare the root. The floor of 1 keeps the radius at 1 m or more, even
    // when followDistance is set to almost nothing.
    if (engine::SquaredLength(curPos - nextPathPoint) <= std::max(followDistance * followDistance, 1.f)) {
        ++pathPointIndex;
        if (pathPointIndex < static_cast<int>(pathPoints.size())) {
            // The aim is moved 8 m on along the car's present heading, so the car steers past the
            // corner rather than at it.
            nextPathPoint = pathPoints[static_cast<std::size_t>(pathPointIndex)] + transform.Forward() * 8.f;
        } else if (!endOfPath) {
            endOfPath = true;
            OnPathEndReached.Raise();
        }
    }
    dirToNextPoint = engine::Normalized(nextPathPoint - curPos);
    // The height is dropped after normalising, so on a slope the vector is shorter than 1 and
    // steerDot shrinks with it: an offset of (3, 4, 0) gives (0.6, 0, 0).
    dirToNextPoint.y = 0;
    dirToTarget = engine::Normalized(targetPos - curPos);
    steerDot = engine::Dot(transform.Right(), dirToNextPoint);
    return true;
}

bool PathAI::MeasureStep() {
    if (retryToGetModifications)
        GetBounds();
    return MeasureMotion();
}

// Position and time step are refreshed first, because the target hooks may ask for paths and these
// start from curPos.
bool PathAI::MeasureMotion() {
    deltaTime = engine::Time::Delta();
    const engine::Transform& transform = GetTransform();
    curPos = transform.Position();
    InitTargetUpdate();
    if (spawned) {
        // Cleared here so that a reversal cut short by the respawn is not counted as an attempt by
        // ReverseStep.
        reverseTime = 0;
        stoppedTime = 0;
        RefreshTargetOnSpawn();
        spawned = false;
    }
    if (!FollowPath(transform))
        return false;
    const float speed = localVelocityMag;

    if (std::fabs(speed) < 3) {
        // For a stunned car the same amount is added and taken off, so its count is held rather
        // than cleared.
        stoppedTime += deltaTime;
        // A stunned car is not stuck.
        if (multiplayerCarControllerVoxel && multiplayerCarControllerVoxel->empApplied && stoppedTime > 0)
            stoppedTime -= deltaTime;
    } else {
        stoppedTime = 0;
    }
    ResetWhenStuck(speed);
    return true;
}

// lastReversePosition is renewed in each call, so the distance test compares two successive steps:
// a car that has just jumped 10 m or more is not reset. Setting spawned makes the next step clear
// the stopped time and pick the target again, even while Reset is still empty.
void PathAI::ResetWhenStuck(float speed) {
    if ((stoppedTime > stoppedTimeMax || reverseAttempts > maxReverseAttempts) &&
        engine::Distance(curPos, lastReversePosition) < 10) {
        if (Reset)
            Reset();
        spawned = true;
    }
    lastReversePosition = curPos;
    // A negative resetReverseCount switches off forgetting by count and leaves only a speed above
    // 10 m/s.
    if ((reverseAttempts > resetReverseCount && resetReverseCount >= 0) || speed > 10)
        reverseAttempts = 0;
}

bool PathAI::ForecastStep() {
    if (!MeasureStep())
        return false;
    // Speed must be known before this line and the forecast before ReverseStep. The ray reaches
    // one second ahead at the present speed: 20 m at 20 m/s.
    collisionForecastDistance = localVelocityMag;
    collisionForecast = RayCast();
    GetDirectionAngle();
    ReverseStep();
    return true;
}

// An attempt is counted when a reversal ends, not while it lasts, so an obstacle seen for 30 steps
// in a row adds one. reverseTime serves as a flag here: it is held at 1 and does not run down.
void PathAI::ReverseStep() {
    if (collisionForecast && localVelocityMag < 10) {
        backwards = true;
        reverseTime = 1;
    } else {
        backwards = false;
        if (reverseTime > 0) {
            reverseTime = 0;
            ++reverseAttempts;
        }
    }
}

void PathAI::Step() {
    if (!ForecastStep())
        return;
    const float speed = localVelocityMag;
    // The limit falls by 1 m/s per degree and stops at 15: an angle of 40 gives 60, an angle of 90
    // would give 10 and is raised to 15.
    maxVelocity = std::clamp(std::fabs(100 - angle), 15.f, 100.f);

    if (controller) {
        // From 25 m/s upwards the throttle needs an angle below 10 degrees, so a fast car coasts
        // into anything but a nearly straight line.
        throttleInput = speed < maxVelocity && (speed < 25 || angle < 10) ? maxThrottleInput : 0.f;
        if (reverseTime > 0 || speed > maxVelocity || (collisionForecast && speed > 15) || (speed > 15 && angle > 15))
            brakeInput += (1 - brakeInput) * std::clamp(engine::Time::Delta() * 10, 0.f, 1.f);
        else
            brakeInput = 0;
        if (driveTrain && driveTrain->gear < 1)
            steerInput = steerDot > 0 ? -1.f : 1.f;
        else
            steerInput = steerDot;
        if (brakeInput > 0)
            throttleInput = 0;
        if (angle > 60 && speed > useHandBrakeMinSpeed)
            handbrakeInput = handbrakeInput == 0 ? 1.f : 0.f;
        else
            handbrakeInput = 0;
    } else if (!FetchController(true)) {
        return;
    }
    AvoidMovingBackwards();
    EndUpdate();
    // Comes last so that neither the inputs above nor a difficulty mode can overrule the stop.
    if (inCollision) {
        throttleInput = 0;
        brakeInput = 1;
    }
}

bool PathAI::FetchController(bool applySettings) {
    controller = GetComponent<CarController>();
    if (!controller) {
        SetEnabled(false);
        return false;
    }
    if (driftHelper)
        driftHelper->AssigneCarController(controller.Get());
    if (applySettings)
        if (const auto& config = AIManagerHandler::Config())
            config->settings.carControllerSettings.ApplyCarController(*controller);
    return true;
}

void PathAI::AvoidMovingBackwards() {
    if (!backwards && localVelocityMag > 10 && driveTrain && driveTrain->gear < 1) {
        brakeInput = 0;
        driveTrain->gear = 1;
    }
}

bool PathAI::GetDirectionAngle() {
    // The main result is the stored angle, which Step and GetMaxVelocity read; ForecastStep
    // ignores the returned value.
    angle = engine::Angle(GetTransform().Forward(), dirToNextPoint);
    return angle > 45 && localVelocityMag > maxAngleSpeed;
}

bool PathAI::RayCast() const {
    // A normal of almost no length counts as no hit. For the rest, a 30 degree ramp has a normal y
    // of about 0.87 and is passed over, while a wall has 0 and is reported.
    if (!castHandler || !castHandler->result || engine::SquaredLength(castHandler->result->normal) < 1e-10f)
        return false;
    // Ground that the ray meets as the car pitches, or a ramp, can be driven over; only steep faces are in the way.
    return castHandler->result->normal.y < maxDrivableNormalY;
}

float PathAI::RayHitDistance() const {
    // Goes through RayCast, so a hit on drivable ground also gives infinity.
    return RayCast() ? castHandler->result->distance : std::numeric_limits<float>::infinity();
}

float PathAI::GetMaxVelocity() const {
    // The comparison is strict: 65 degrees takes the row of 60 and gives 30, exactly 60 takes the
    // row of 50 and gives 35. At 2 degrees or less no row applies.
    for (const AngleLimit& row : angleLimits)
        if (angle > row.angle)
            return row.limit;
    return 100;
}

void PathAI::DoBackTurn() {
    if (alignHelper) {
        alignHelper->TriggerBackTurn();
        canDoBackturn = false;
        return;
    }
    // Without a helper this call only looks one up and subscribes to it. canDoBackturn stays as it
    // is, so a later step can start the turn.
    alignHelper = GetComponent<AlignHelper>();
    if (alignHelper)
        alignHelper->BackTurnCompleted.Add(this, &PathAI::AlignHelper_BackTurnCompleted);
}

void PathAI::EnableBackTurnIfCan() {
    CallAfter(
        5, [this] { EnableBackTurn(); }, "EnableBackTurn");
}

void PathAI::AddCarControllerToWheels() {
    if (driveTrain)
        driveTrain->AddCarControllerToWheels();
}

// Nitro -----------------------------------------------------------------------------------------------------------

bool PathAI::NitroUsage(bool canUseNitro) {
    if (!StartLights::onGreenLights)
        return false;
    if (nitroCoolDown > 0)
        nitroCoolDown -= deltaTime;
    if (!nitro)
        nitro = GetComponent<BaseCarNitro>();
    if (!nitro)
        return false;
    // Ends the pulse of the previous call before a new one is considered, which limits a pulse to
    // one interval between calls.
    StopNitro();
    if (!useNitro)
        return usingNitro;
    if (canUseNitro && !usingNitro && nitroCoolDown <= 0) {
        if (const auto& power = nitro->Nitro()) {
            nitro->Active = true;
            power->UsePowerUp();
            usingNitro = true;
        }
        nitroCoolDown = 5;
    } else if (!canUseNitro && usingNitro) {
        StopNitro();
    }
    return usingNitro;
}

void PathAI::StopNitro() {
    if (!usingNitro)
        return;
    usingNitro = false;
    if (nitro) {
        nitro->Active = false;
        if (const auto& power = nitro->Nitro())
            power->UsePowerUpStopped();
    }
    // At least 1 s must pass after any stop, even if the cool-down had less left.
    nitroCoolDown = std::max(nitroCoolDown, 1.f);
}

// Paths -----------------------------------------------------------------------------------------------------------

void PathAI::InitializeTarget() {
    if (multiplayerCarControllerVoxel)
        GetPath(targetPos);
    else
        GetPath(GetRandomPointOnNavMesh());
}

void PathAI::GetPath() {
    GetPath(GetRandomPointOnNavMesh());
}

// Besides giving a position it changes state: a hit renews lastNavPos, a miss sends targetPos back
// to the start. Callers that pass targetPos hand over a copy, so a miss affects later queries, not
// the point already passed.
engine::Vector3 PathAI::GetNavMeshPosition(engine::Vector3 position) {
    engine::NavMeshHit hit;
    if (engine::NavMesh::SamplePosition(position, hit, sampleRadius, filter)) {
        lastNavPos = hit.position;
        return hit.position;
    }
    targetPos = startPos;
    return lastNavPos;
}

void PathAI::GetPath(engine::Vector3 targetPoint) {
    PathFrom(GetNavMeshPosition(curPos + dirToTarget * pathStartFactor), targetPoint);
}

void PathAI::GetPath(engine::Vector3 startPoint, engine::Vector3 targetPoint) {
    PathFrom(GetNavMeshPosition(startPoint), targetPoint);
}

void PathAI::PathFrom(engine::Vector3 startPoint, engine::Vector3 targetPoint) {
    const Vector3 target = GetNavMeshPosition(targetPoint);
    if (!engine::NavMesh::CalculatePath(startPoint, target, queryFilter, path))
        return;
    if (path.Status() == engine::NavMeshPathStatus::Complete)
        TakeCompletePath(startPoint, target);
    else if (multiplayerCarControllerVoxel && multiplayerCarControllerVoxel->playerControlEnabled)
        stoppedTime += engine::Time::Delta();
}

// Overwrites path and may move lastNavPos and targetPos, but leaves pathPoints alone, so the bot
// keeps driving its present route.
bool PathAI::CheckPath(engine::Vector3 start, engine::Vector3 destination) {
    const Vector3 from = GetNavMeshPosition(start);
    const Vector3 to = GetNavMeshPosition(destination);
    return engine::NavMesh::CalculatePath(from, to, queryFilter, path) &&
           path.Status() == engine::NavMeshPathStatus::Complete;
}

void PathAI::TakeCompletePath(engine::Vector3 start, engine::Vector3 goal) {
    const auto corners = path.Corners();
    // An empty list would leave the bot with nothing to steer at.
    if (corners.empty())
        SetupPath({start, goal});
    else
        SetupPath({corners.begin(), corners.end()});
}

void PathAI::SetupPath(std::vector<engine::Vector3> corners) {
    pathPoints = std::move(corners);
    // The path starts near the car, so corner 0 would pull it back. With five corners and the
    // third 12 m away driving begins at index 2, with the third 20 m away at index 1. An empty
    // list leaves nextPathPoint unchanged.
    if (pathPoints.size() >= 3 && engine::Distance(pathPoints[2], curPos) < 15)
        pathPointIndex = 2;
    else if (pathPoints.size() >= 2)
        pathPointIndex = 1;
    else
        pathPointIndex = 0;
    if (!pathPoints.empty())
        nextPathPoint = pathPoints[static_cast<std::size_t>(pathPointIndex)];
}

engine::Vector3 PathAI::GetRandomPointOnNavMesh() {
    const engine::NavMeshTriangulation mesh = engine::NavMesh::CalculateTriangulation(queryFilter.agentTypeId);
    const int count = static_cast<int>(mesh.indices.size());
    if (count < 3)
        return curPos;
    // Three successive indices make a triangle, and the integer division rounds down to the first
    // of them: 7 becomes 6. With fewer than three indices there is no triangle and the car's own
    // position is returned.
    const int first = rndGenerator.Range(0, count - 3) / 3 * 3;
    const auto corner = [&](int i) {
        return mesh.vertices[static_cast<std::size_t>(mesh.indices[static_cast<std::size_t>(i)])];
    };
    const float r1 = rndGenerator.Value();
    const float r2 = rndGenerator.Value();
    // Goes r1 of the way from the first corner to the second, then r2 of the way from there to the
    // third. With (0, 0), (4, 0), (0, 4) and both at 0.5 that is (2, 0), then (1, 2).
    return engine::LerpUnclamped(engine::LerpUnclamped(corner(first), corner(first + 1), r1), corner(first + 2), r2);
}

void PathAI::SpawnOnNavMesh() {
    // Placed 1.5 m above the mesh so that the car does not begin inside the ground.
    GetTransform().SetPosition(GetRandomPointOnNavMesh() + Vector3(0, 1.5f, 0));
}

engine::Vector3 PathAI::Direction(const engine::Vector3& from, const engine::Vector3& to) {
    return engine::Normalized(to - from);
}

// Body and obstacles ----------------------------------------------------------------------------------------------

void PathAI::GetBounds() {
    PlayerResetModifications* modifications =
        multiplayerCarControllerVoxel ? multiplayerCarControllerVoxel->GetModifications() : nullptr;
    // The body's measures are kept apart from its collider, which the car's physics owns.
    if (!modifications) {
        bodySize = Vector3(4, 4, 6);
        bodyCenter = Vector3(0);
        // MeasureStep calls again in each step while this is set, until the reset data exists.
        retryToGetModifications = true;
        return;
    }
    // Extents are half sizes, hence the doubling.
    bodySize = modifications->colliderBounds.extents * 2.f;
    bodyCenter = modifications->colliderBounds.center;
    retryToGetModifications = false;
    if (aiType != AIType::FollowCar)
        AddNavMeshObstacle(Object());
    pathStartFactor = colliderSize.z * 0.5f + 3;
}

void PathAI::AddNavMeshObstacle(engine::SceneObject& obj) {
    // The probe made at the end marks the work as done, so a repeated GetBounds does not stack up
    // further obstacles.
    if (aiCollision)
        return;
    const engine::Ref<MultiplayerCarControllerVoxel> car = obj.GetComponent<MultiplayerCarControllerVoxel>();
    PlayerResetModifications* modifications = car ? car->GetModifications() : nullptr;
    engine::NavMeshObstacle& obstacle = obj.AddComponent<engine::NavMeshObstacle>([&](engine::NavMeshObstacle& made) {
        made.carving = true;
        made.carveOnlyStationary = false;
        if (modifications) {
            made.size = modifications->colliderBounds.extents * 2.f;
            made.center = modifications->colliderBounds.center;
        }
    });
    navObstacle = engine::Ref<engine::NavMeshObstacle>(&obstacle);
    engine::SceneObject& probe =
        engine::SceneObject::Create("AICollision", engine::Ref<engine::Transform>(&GetTransform()));
    probe.GetTransform().SetLocalPosition(Vector3(0));
    aiCollision = engine::Ref<AICollision>(&probe.AddComponent<AICollision>());
}

void PathAI::AddNavObstacles() {
    if (aiType == AIType::FollowCar || !createPlayersObstacle)
        return;
    // Cleared before the loop, and shared by the class, so the other bots that hear the same light
    // skip the human cars.
    createPlayersObstacle = false;
    for (const int id : MultiplayerInitVoxel::GetAllCarIDs())
        if (const auto car = MultiplayerInitVoxel::GetCar(id); car && !car->AI)
            AddNavMeshObstacle(car->Object());
}

void PathAI::AddNavObstacleToHumanPlayer(MultiplayerCarControllerVoxel& car) {
    engine::SceneObject& zone =
        engine::SceneObject::Create("AICollision", engine::Ref<engine::Transform>(&car.GetTransform()));
    zone.SetLayer(engine::Layers::Index("BotObstacle"));
    zone.GetTransform().SetLocalPosition(Vector3(0));
    zone.GetTransform().SetLocalRotation(engine::Quaternion());
    zone.AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) {
        box.SetTrigger(true);
        // Reaches further ahead than behind: with a length of 25 and the centre at 10, it spans
        // from 2.5 m behind the car's origin to 22.5 m in front of it.
        box.SetSize(Vector3(12, 5, 25));
        box.SetCenter(Vector3(0, 0, 10));
    });
}

void PathAI::Describe(engine::TypeBuilder<PathAI>& type) {
    type.Base<engine::Component>();
    type.Field("followDistance", &PathAI::followDistance);
    type.Field("stoppedTime", &PathAI::stoppedTime);
    type.Field("stoppedTimeMax", &PathAI::stoppedTimeMax);
    type.Field("throttleInput", &PathAI::throttleInput);
    type.Field("brakeInput", &PathAI::brakeInput);
    type.Field("steerInput", &PathAI::steerInput);
    type.Field("handbrakeInput", &PathAI::handbrakeInput);
    type.Field("angle", &PathAI::angle);
    type.Field("targetPos", &PathAI::targetPos);
    type.Field("nextPathPoint", &PathAI::nextPathPoint);
    type.Field("collisionForecast", &PathAI::collisionForecast);
    type.Field("backwards", &PathAI::backwards);
    type.Field("pathPointIndex", &PathAI::pathPointIndex);
    type.Field("startPos", &PathAI::startPos);
    type.Command("CornerCount", &PathAI::CornerCount);
}

} // namespace holdvane
