#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/curve.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "foundation/util/compare_operators.h"
#include "level/scripting/spawn_callback_listener.h"
#include "match/level_element.h"

#include <optional>

namespace engine {
class Collider;
class SceneObject;
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class CarVoxelCollision;
class MultiplayerCarControllerVoxel;

/// How a car leaves a gravity zone. A scripted clear and, when enabled, a car reset work under every condition.
enum class GravityExitCondition : std::int32_t {
    Trigger = 0,  ///< on leaving the trigger volume
    Distance = 1, ///< when the distance test against the zone's point first holds
    Action = 2,   ///< only by a scripted clear or a car reset
};

/// A trigger volume inside which a car falls along the zone's force instead of the world's gravity. It only tells the
/// per-car gravity registry when local cars come and go and answers its force queries; the registry averages the
/// zones a car is in and applies the result every physics step. Each device runs the zones for its own cars.
///
/// Level parameters: "exitCondition" (and with it, all required) "rotation", "ForceDirection", "TransformRelative",
/// "exitDistance", "compareType", "distance", "distanceFalloff", "ClampVelocity", "DisableOnCarReset"; optionally
/// "_boxColliderSize" or "_sphereColliderSize" for its trigger.
class GravityTrigger : public LevelElement, public ISpawnCallbackListener {
public:
    /// A car's scene object arrives by script: it enters when it is a local car's zone collider.
    void Apply(engine::SceneObject& object) override;
    void Clear(engine::SceneObject& object) override;

    void SetForce();
    /// The zone's pull on `car`, in units per second squared.
    virtual engine::Vector3 GetForce(CarVoxelCollision& car);
    /// The orientation the zone suggests for `car` (a direction, not a rotation).
    virtual engine::Vector3 GetRotation(CarVoxelCollision& car);
    virtual float GetForceDistanceModifier(CarVoxelCollision& car);

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    bool IsHoldingCar() const { return active; }

    /// Set while some car's registry entry holds the zone.
    bool active = false;
    engine::Vector3 Force{0};
    GravityExitCondition exitCondition = GravityExitCondition::Trigger;
    engine::Vector3 rotation{0}; ///< degrees
    engine::Quaternion qRotation{1, 0, 0, 0};
    engine::Vector3 ForceDirection{0}; ///< units/s²
    bool TransformRelative = true;
    float exitDistance = 0;
    Velmoran::CompareOperatorType compareType = Velmoran::CompareOperatorType::None;
    /// The range over which `distanceFalloff` is read; 0 reads it at 0 always.
    float distance = 0;
    /// Strength over the normalised range; none gives full strength.
    std::optional<engine::Curve> distanceFalloff;
    float ClampVelocity = 20; ///< the force's largest magnitude; 0 or less leaves it unlimited
    bool DisableOnCarReset = false;
    /// Stretched from the car to the zone's point while a car is held.
    engine::Ref<engine::SceneObject> pullTrail;
    engine::Ref<CarVoxelCollision> carVoxelColl;

    static void Describe(engine::TypeBuilder<GravityTrigger>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void ElementParametersLoaded() override;
    void ElementParametersSaving() override;

    /// The point a distance exit and the pull trail measure from, in world space.
    virtual engine::Vector3 Point() const;
    void OnCarEnter(CarVoxelCollision& car);
    void OnCarExit(CarVoxelCollision& car);

    static inline int carLayer = -1;

private:
    friend class GravityHandler;
    engine::Ref<CarVoxelCollision> LocalCar(engine::Collider& collider);
    engine::Ref<CarVoxelCollision> LocalCar(engine::SceneObject& object);
    void CarWasReset(MultiplayerCarControllerVoxel& car);
    engine::Routine ExitOnDistance(engine::Ref<CarVoxelCollision> car, engine::Vector3 point,
                                   Velmoran::CompareOperatorType compare, float value);
    engine::Routine UpdatePullTrail(engine::Ref<CarVoxelCollision> car, engine::Vector3 point);
    engine::Routine RecheckCar(engine::Ref<engine::Collider> collider);
};

/// A zone that draws cars toward a point, stronger when they head for it, and brakes a car that would overshoot.
/// Further parameters, when "_position" is present (all then required): "_position", "_directionDistribution",
/// "_speedDistribution", "_forceStrength".
class GravityTowardsTrigger : public GravityTrigger {
public:
    engine::Vector3 GetForce(CarVoxelCollision& car) override;
    engine::Vector3 GetRotation(CarVoxelCollision& car) override;
    float GetForceDistanceModifier(CarVoxelCollision& car) override;

    engine::Vector3 position{0}; ///< the point of attraction, in the zone's space
    /// Strength over heading: 1 straight toward the point, 0 straight away.
    std::optional<engine::Curve> directionDistribution;
    /// Braking over the share of speed beyond the distance to the point.
    std::optional<engine::Curve> speedDistribution;
    float forceStrength = 10;

    // The last evaluation, for the level editor's view.
    engine::Vector3 direction{0}, velocity{0}, velocityCounter{0};
    float dot = 0, speed = 0;

    static void Describe(engine::TypeBuilder<GravityTowardsTrigger>& type);

protected:
    void ElementParametersLoaded() override;
    void ElementParametersSaving() override;
    engine::Vector3 Point() const override;
};

} // namespace holdvane
