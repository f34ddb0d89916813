#pragma once

#include "combat/bots/ai_config.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/random.h"
#include "engine/math/vector.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/scene/component.h"
#include "engine/scene/layers.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {
class BoxCollider;
class NavMeshObstacle;
class Rigidbody;
class SceneObject;
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class AICollision;
class AlignHelper;
class Axles;
class BaseCarNitro;
class CarController;
class CarDriftHelper;
class Drivetrain;
class MultiplayerCarControllerVoxel;
struct PhysicsCastHandler;

/// The base of every bot driver. It lives on a bot's car beside the bot's input controller, and once per frame
/// works out four driver inputs (throttle, brake, steer, hand brake) that the controller hands to the car physics.
/// It owns what all kinds share: the route as corners of a navigation-mesh path, the measurements of each frame, a
/// forward ray that forecasts obstacles, stuck detection with reversing and a reset to the spawn point, nitro
/// pulses, the back turn and the three difficulty modes. The kinds choose the target and may replace the step.
class PathAI : public engine::Component {
public:
    enum class AIType { FollowPath = 0, FollowCar = 1, Score = 2 };

    AIType AItype() const { return aiType; }
    AIDifficulty Difficulty() const { return _difficulty; }
    /// Stores the difficulty and raises `DifficultyChanged`.
    void SetDifficultyValue(AIDifficulty value);
    /// Switches the per-step mode and the values that go with it.
    void SetDifficulty(AIDifficulty value);
    virtual engine::Vector3 LastNavPoint() const { return lastNavPos; }

    /// The filter with which every bot samples positions on the mesh.
    static const engine::NavMeshQueryFilter& CurrentQueryFilter() { return filter; }
    /// Corners of the current path, the path's start among them.
    int CornerCount() const { return static_cast<int>(pathPoints.size()); }

    // Path queries.
    /// Asks for a path to `targetPos`, or to a random point of the mesh for a car outside a match.
    void InitializeTarget();
    /// A path to a random point of the mesh.
    void GetPath();
    /// A path from a little ahead of the car to the point; a complete one replaces the corners, anything less
    /// counts towards a reset while the car may drive.
    virtual void GetPath(engine::Vector3 targetPoint);
    /// The same from the mesh position of `startPoint`.
    void GetPath(engine::Vector3 startPoint, engine::Vector3 targetPoint);
    /// Whether a complete path joins the two points.
    bool CheckPath(engine::Vector3 start, engine::Vector3 destination);
    /// The nearest mesh position within 20 m; off the mesh, the last one found, and the target falls back to the
    /// start position.
    engine::Vector3 GetNavMeshPosition(engine::Vector3 position);
    /// Takes the corners, skipping the path's start (and its next corner when the third lies within 15 m).
    void SetupPath(std::vector<engine::Vector3> corners);
    /// Takes the complete path just calculated from `start` to `goal`, both on the mesh; a complete path whose
    /// corners the mesh could not give joins the two ends in a straight line.
    void TakeCompletePath(engine::Vector3 start, engine::Vector3 goal);
    /// A path from `startPoint`, already on the mesh, to the mesh position of `targetPoint`.
    void PathFrom(engine::Vector3 startPoint, engine::Vector3 targetPoint);
    engine::Vector3 GetRandomPointOnNavMesh();
    void SpawnOnNavMesh();
    static engine::Vector3 Direction(const engine::Vector3& startPos, const engine::Vector3& endPos);

    // Shared driving pieces that the kinds call from their steps.
    /// Takes the car out of reverse once it rolls forwards fast enough.
    void AvoidMovingBackwards();
    /// Measures `angle`; true for a sharp turn at speed.
    bool GetDirectionAngle();
    /// The forward ray hit something in its last cast.
    bool RayCast() const;
    /// How far ahead the ray's last hit lies; infinity without one, m.
    float RayHitDistance() const;
    void DoBackTurn();
    /// Pulses the nitro at most once per cool-down; a pulse lasts until the next call. True while one runs.
    bool NitroUsage(bool canUseNitro);
    void StopNitro();
    /// The speed limit for the current `angle`.
    float GetMaxVelocity() const;
    void GetBounds();
    void EnableBackTurnIfCan();
    void EnableBackTurn() { canDoBackturn = true; }
    void AddCarControllerToWheels();
    void StopPathRefreshing();

    // Carving around cars.
    void AddNavObstacles();
    void AddNavMeshObstacle(engine::SceneObject& obj);
    static void AddNavObstacleToHumanPlayer(MultiplayerCarControllerVoxel& car);

    /// Raised once, when the last corner is reached.
    engine::Event<> OnPathEndReached;
    engine::Event<AIDifficulty> DifficultyChanged;

    // Class-wide switches.
    /// One bot per match carves the human cars; set again whenever a bot goes.
    static inline bool createPlayersObstacle = true;
    /// Force factor of a bot car's nitro push.
    static inline float nitroForce = 0;
    /// Race bots may use nitro.
    static inline bool nitroEnabled = true;

    // Tuning and state, read by the kinds, the collision probe and tests.
    engine::Vector3 targetPos{0}; ///< The zero vector: no target yet.
    engine::Vector3 prevTargetPos{0};
    float followDistance = 6; ///< m within which a corner counts as reached
    float maxThrottleInput = 1;
    float stoppedTime = 0;    ///< s below 3 m/s
    float stoppedTimeMax = 5; ///< s below 3 m/s before a reset
    int resetReverseCount = 10;
    bool collisionForecast = false;
    float throttleInput = 0, brakeInput = 0, steerInput = 0, handbrakeInput = 0;
    float angle = 0; ///< degrees between the car's forward axis and the way to the next corner
    std::vector<engine::Vector3> pathPoints;
    engine::Vector3 nextPathPoint{0};
    int pathPointIndex = 0;
    engine::Vector3 dirToNextPoint{0};
    float steerDot = 0;
    float reverseTime = 0;
    int reverseAttempts = 0;
    engine::Vector3 startPos{0};
    engine::Vector3 localVelocity{0};
    float localVelocityMag = 0; ///< m/s
    engine::NavMeshQueryFilter queryFilter;
    engine::Vector3 lastReversePosition{0};
    float maxAngleSpeed = 15; ///< m/s above which a large angle is a sharp turn
    engine::Vector3 colliderSize{0};
    /// The body's box as the car's reset data measures it, in the car's space; 4 x 4 x 6 until that is known.
    engine::Vector3 bodySize{4, 4, 6};
    engine::Vector3 bodyCenter{0};
    engine::LayerMask layerMask;
    engine::LayerMask layerMaskVehicle;
    engine::LayerMask layerMaskCollision;
    bool spawned = false;
    float maxVelocity = 140;
    engine::Vector3 curPos{0};
    int maxReverseAttempts = 15;
    float pathStartFactor = 0;
    engine::Ref<AICollision> aiCollision;
    bool endOfPath = false;
    float useHandBrakeMinSpeed = 10;      ///< m/s
    float collisionForecastDistance = 10; ///< m
    bool useNitro = false;
    bool retryToGetModifications = false;
    /// Empty until the lights are green: a stuck bot is not moved before.
    std::function<void()> Reset;
    engine::Vector3 dirToTarget{0};
    float deltaTime = 0;
    bool backwards = false;
    bool canUseDrift = true;
    int driftCounter = 0;
    bool canDoBackturn = false;
    float focusOnPlayerProbability = 0.25f;
    bool inCollision = false;
    bool usingNitro = false;
    float nitroCoolDown = 5; ///< s
    engine::Vector3 lastNavPos{0};

    static void Describe(engine::TypeBuilder<PathAI>& type);

    /// The car stands somewhere other than where it drove to, as after a time rewind: the next step picks its target
    /// afresh, as after a respawn.
    void TakeUpRouteAgain() { spawned = true; }

protected:
    /// Takes the car's speed and moves on to the next corner once it is near: the directions to the corner and to
    /// the target, and how far the corner lies to the side. False, with nothing changed but the speed, without a path.
    bool FollowPath(const engine::Transform& transform);
    /// The kind's path-refresh routine, started when the bot is enabled.
    virtual engine::Routine RefreshPath() = 0;
    /// Picks a target again after a respawn; kinds that drive to no chosen car or point need nothing.
    virtual void RefreshTargetOnSpawn() {}
    virtual bool CalculateObstalce(float& distanceToObstacle) = 0;
    /// Starts following the target; nothing for kinds without one.
    virtual void InitTargetUpdate() {}
    /// The time this bot would still need to the finish; 0 for kinds that race to none.
    virtual float GetTimeToFinish(float) { return 0; }
    virtual void Stuck() {}
    /// Runs the difficulty mode.
    virtual void EndUpdate();
    virtual void EasyMode() {}
    virtual void MediumMode();
    virtual void HardMode() {}
    /// The per-frame step; the base one is the reference that the kinds vary.
    virtual void Step();
    /// The step's measurements, once the body's measures are retried when they were missing. False without a path,
    /// and the step ends there.
    bool MeasureStep();
    /// Speed, the next corner, the stopped time (a stunned car is not stuck) and the reset of a stuck bot. False
    /// without a path.
    bool MeasureMotion();
    /// Resets a bot that has stood still, or backed up, too long near where it was a step before, and forgets the
    /// reverse attempts once it drives off or has made enough of them.
    void ResetWhenStuck(float speed);
    /// Backs up for a while when an obstacle is forecast at low speed.
    void ReverseStep();
    /// The step's measurements, then the obstacle forecast as many metres ahead as the car goes in m/s, the angle
    /// to the next corner and the backing up. False without a path.
    bool ForecastStep();
    virtual void InitRaycastProcessor(engine::LayerMask layers);

    /// Takes the car's input controller again after it was replaced; false when there is none.
    bool FetchController(bool applySettings);
    /// The base start; the kinds call it from theirs after storing their kind.
    void StartBase();

    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    AIType aiType = AIType::FollowPath;
    AIDifficulty _difficulty = AIDifficulty::Easy;
    AIDifficulty mode = AIDifficulty::Easy;
    engine::Ref<MultiplayerCarControllerVoxel> multiplayerCarControllerVoxel;
    engine::Ref<CarController> controller;
    engine::Ref<engine::Rigidbody> myRigidbody;
    engine::Ref<Drivetrain> driveTrain;
    engine::Ref<engine::BoxCollider> bodyCollider;
    engine::Ref<Axles> axles;
    engine::Ref<CarDriftHelper> driftHelper;
    engine::Ref<AlignHelper> alignHelper;
    engine::Ref<BaseCarNitro> nitro;
    engine::Ref<engine::NavMeshObstacle> navObstacle;
    engine::Routine refreshPath;
    std::shared_ptr<PhysicsCastHandler> castHandler;
    engine::NavMeshPath path;
    engine::Random rndGenerator;

private:
    void OnFrame() override;
    void HandleManagerDifficultyChanged(AIDifficulty value);
    void PreventReset();
    void AlignHelper_BackTurnCompleted() { canDoBackturn = true; }

    static inline engine::NavMeshQueryFilter filter;
};

void Describe(engine::TypeBuilder<PathAI::AIType>& type);

} // namespace holdvane
