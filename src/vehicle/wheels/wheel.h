#pragma once

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/physics.h"
#include "engine/scene/component.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class ParticleSystem;
class Rigidbody;
} // namespace engine

namespace holdvane {

class Axles;
class CarAsyncController;
class CarController;
class CarDynamics;
class Drivetrain;
class GameplayValueCache;
struct PhysicsCastHandler;

enum class WheelPos { FRONT_LEFT = 0, FRONT_RIGHT = 1, REAR_LEFT = 2, REAR_RIGHT = 3 };

/// One wheel of a car: finds the ground with the batched sphere cast, springs and damps the suspension, deflects the
/// tyre, and turns slip into tyre forces with a slip-based formula, relaxed over distance. Forces go to the car body.
/// A step is `InitValues` (main), `PerformCalculations` (arithmetic, possibly on the worker), `ApplyForces` (main).
class Wheel : public engine::Component {
public:
    /// The three phases, unless the car is on the worker path this step.
    void WheelUpdate();
    void InitValues();
    void PerformCalculations();
    void ApplyForces();

    /// (Fx, Fy, Mz) for a load in newtons.
    engine::Vector3 CalcForces(float Fz);
    float CalcLongitudinalForce(float Fz, float slip) const;
    float CalcLateralForce(float Fz, float slip, float inclinationDegrees) const;
    float CalcAligningForce(float Fz, float slip, float inclinationDegrees) const;
    static float PseudoAtan(float x);
    engine::Vector3 RoadForce(float load, const engine::Vector3& normal);
    float SuspensionForce(float compressionMetres);
    float BumpStopForce(float overtravel) const;
    float TireForce();
    float CalculateFractionalMass() const;
    float CalcWheelImpulse(float frictionImpulse, float roadImpulse, float inertia, float angular) const;
    void CalculateIdealSlipRatioIdealSlipAngle(int tableSize);
    void FindIdealSlipRatioIdealSlipAngle(float load, int index, int iterations);
    void LookupIdealSlipRatioIdealSlipAngle(float load);
    void SetTireStiffness();
    void InitWheel();
    /// Measures the radius from the model's renderer.
    void InitRadius();
    void ResetWheel();
    /// A wheel knocked off leaves its smoke behind to fade where it was; a wheel put back is whole again and takes
    /// its smoke back.
    void HandleWheelSetActive(bool value);
    void ResetSkidmarks() { lastSkid = -1; }
    /// A powered wheel takes a copy of the gameplay visuals' tyre smoke, silent until the wheel slides.
    void EnableSkidSmoke();
    /// Per frame: the smoke follows the wheel's skid marks while the car is filmed.
    void UpdateSkidSmoke();
    /// A flat tyre on the ground runs on its rim.
    bool ScrapesRim() const { return onGroundDown && tirePuncture; }
    float DynamicSteeringAngle(float lowSpeedAngle, float highSpeedAngle, float maxVelo) const;
    /// Spins, steers and lowers the visible model; once a frame.
    void CalcWheelMovement(float frameTime);

    /// The ground probe's origin offset, radius and length, read by the cast processor: as the last step left them,
    /// taken on the main thread when its forces were applied.
    engine::Vector3 ProbeOffset() const { return probeOffset; }
    float ProbeRadius() const { return probeRadius; }
    float ProbeLength() const { return probeLength; }
    engine::LayerMask ProbeLayers() const { return layerMask; }

    WheelPos wheelPos = WheelPos::FRONT_LEFT;
    engine::Ref<engine::SceneObject> model;
    bool isPowered = false;
    float relaxLong = 0, relaxLat = 0;
    float tireDeflection = 0;
    float lateralTireDeflection = 0;
    float lateralTireStiffness = 0, longitudinalTireStiffness = 0;
    float overTurningMoment = 0;
    float pressure = 200;
    float optimalPressure = 200;
    bool tirePuncture = false;
    float pressureFactor = 1;
    float verticalTireStiffness = 0, tireDampingRate = 0;
    bool tirePressureEnabled = true;
    float cos = 1;
    float differentialSlipRatio = 0;
    float tanSlipAngle = 0;
    float localScale = 1;
    float lateralSlipVelo = 0, longitunalSlipVelo = 0;
    std::vector<float> slipRatio_hat, slipAngle_hat;
    float Fx = 0, Fy = 0, Mz = 0;
    engine::LayerMask layerMask = engine::LayerMask::All();
    bool onGroundDown = false;
    std::optional<engine::RaycastHit> hitDown;
    /// The probe's slot in the batched casts; null until registered.
    std::shared_ptr<PhysicsCastHandler> spherecastHandler;
    float mass = 50;        ///< kg
    float radius = 0.34f;   ///< m
    float rimRadius = 0.2f; ///< m
    float sidewallHeight = 0.14f;
    float width = 0.2f;                        ///< m
    float suspensionTravel = 0.2f;             ///< m
    float suspensionRate = 20000;              ///< N/m
    float bumpRate = 4000, reboundRate = 4000; ///< N s/m
    float fastBumpFactor = 0.3f, fastReboundFactor = 0.3f;
    float rotationalInertia = 0; ///< kg m²
    float totalRotationalInertia = 0;
    float brakeFrictionTorque = 1500; ///< N m
    float handbrakeFrictionTorque = 0;
    float rollingResistanceTorque = 0;
    float rollingFrictionCoefficient = 0.018f;
    float totalFrictionTorque = 0, totalFrictionTorqueImpulse = 0, frictionAngularDelta = 0;
    float staticFrictionCoefficient = 1;
    float gripMaterial = 1;
    float sidewaysGripFactor = 1, forwardGripFactor = 1;
    float gripPressure = 1;
    float gripSlip = 0, gripVelo = 0;
    float targetSidewaysGripFactor = 1, targetForwardGripFactor = 1;
    float defaultSidewaysGripFactor = 1, defaultForwardGripFactor = 1;
    float m_gripMaterial = 1;
    float maxSteeringAngle = 33;    ///< degrees
    float maxLowSteeringAngle = 20; ///< degrees, of the model at standstill
    std::vector<float> a{1.5f,   -40,      1600,   2600,  8.7f,   0.014f, -0.24f, 1,
                         -0.03f, -0.0013f, -0.06f, -8.5f, -0.29f, 17.8f,  -2.4f};
    std::vector<float> b{1.5f, -80, 1950, 23.3f, 390, 0.05f, 0, 0.055f, -0.024f, 0.014f, 0.26f};
    std::vector<float> c{2.2f,  -3.9f,  -3.9f,  -1.26f,   -8.2f,  0.025f, 0,       0.044f, -0.58f,
                         0.18f, 0.043f, 0.048f, -0.0035f, -0.18f, 0.14f,  -1.029f, 0.27f,  -1.1f};
    float wheelFrictionTorque = 0.5f; ///< N m of bearing friction
    float lockingTorqueImpulse = 0;
    float roadTorqueImpulse = 0;
    float drivetrainInertia = 0;
    float brake = 0, handbrake = 0, steering = 0, deltaSteering = 0;
    float add_brake = 0;
    float antiRollBarForce = 0;
    float m_maxVeloFix = 20;                  ///< m/s of tyre speed below which the coasting brake acts
    float m_additionalBrakeIntensity = 0.25f; ///< brake while the throttle is off
    float max_SteeringVelo = 20;
    float wheelImpulse = 0;
    float angularVelocity = 0; ///< rad/s
    float oldAngularVelocity = 0;
    float slipVelo = 0;
    float slipVeloThreshold = 7; ///< m/s above which marks are laid
    /// The gameplay visuals' particle effect of the tyre smoke.
    std::string skidSmokeID = "WheelParticle_4";
    float slipRatio = 0, slipAngle = 0;
    float longitudinalSlip = 0, lateralSlip = 0;
    float idealSlipRatio = 0.1f, idealSlipAngle = 6;
    float compression = 0;
    float overTravel = 0;
    float wheelTireVelo = 0;
    float wheelRoadVelo = 0, wheelRoadVeloLat = 0;
    float absRoadVelo = 0, dampAbsRoadVelo = 8;
    engine::Vector3 wheelVelo{0};
    engine::Vector3 groundNormal{0};
    float normalForce = 0;
    float suspensionForce = 0, tireForce = 0, bumpStopForce = 0.2f, springForce = 0;
    float normalVelocity = 0, oldNormalVelocity = 0, deltaVelocity = 0;
    float nextCompression = 0;
    float deflectionVelocity = 0;
    float maxAngularVelocity = 1000;
    float inclination = 0;
    float camber = 0, deltaCamber = 0;
    engine::Quaternion camberRotation;
    float roadDistance = 0;
    float springLength = 0.2f;
    float radiusLoaded = 0.34f;
    engine::Vector3 velocity{0};
    engine::Vector3 roadForce{0};
    engine::Vector3 up{0, 1, 0}, right{1, 0, 0};
    engine::Vector3 forwardNormal{0, 0, 1}, rightNormal{1, 0, 0};
    engine::Quaternion localRotation;
    int lastSkid = -1;
    bool useSkidmarks = false;
    int axleWheelsLength = 2;
    /// Other axles + 2; 0 switches the wheel off.
    int axlesNumber = 2;
    float velo = 0; ///< km/h
    bool skipWheelUpdate = false;
    float forcesScale = 1;
    float additionalForceNm = 0;
    bool isDetached = false;
    float initRadius = 0.34f, initRimRadius = 0.2f;
    float bodyMass = 1000;
    /// The radius was just measured; the drivetrain re-derives its inertias and clears it.
    bool initialized = false;
    float angularMomentumFactor = 1, roadTorqueImpulseFactor = 1;
    float rotation = 0, rotation_new = 0;
    engine::Vector3 transformForward{0, 0, 1}, transformRight{1, 0, 0};
    float sideNormal = 1;
    engine::Vector3 gravity{0, -20, 0};
    engine::Vector3 Force1{0}, Force2{0}, Force3{0}, Force4{0}, Force5{0}, Force6{0};
    engine::Vector3 Force1_last{0}, Force2_last{0};
    bool _f1 = false, _f2 = false, _f3 = false, _f4 = false, _f5 = false, _f6 = false;
    /// The velocity of the moving surface under the wheel this step; zero off any.
    engine::Vector3 affectorVelocity{0};
    bool onAffector = false;
    float fixedDelta = 0.02f;
    /// The contact reference point and the model's position, copied for the step.
    engine::Vector3 contactPoint{0}, modelPosition{0};
    /// What the visible model follows, taken after each step on the main thread.
    float modelCompression = 0, modelDeflection = 0, modelSpin = 0, modelRoadVelo = 0, modelSteering = 0;
    engine::Vector3 probeOffset{0, 0.34f, 0};
    float probeRadius = 0.34f, probeLength = 0.54f;
    /// m, the sphere radius of the cast whose hit the step reads: the probe radius when the cast was prepared.
    float castRadius = 0.34f;
    /// A skid mark the step wants laid (point, normal, intensity), laid on the main thread.
    bool skidPending = false;
    engine::Vector3 skidPoint{0}, skidNormal{0};
    float skidIntensity = 0;
    /// The tyre smoke, and its emission per metre, start size and start lifetime at full strength.
    engine::Ref<engine::ParticleSystem> skidParticle;
    engine::Ref<engine::SceneObject> skidSmoke;
    float smokeEmission = 0;
    float smokeSizeMin = 0, smokeSizeMax = 0, smokeLifetimeMin = 0, smokeLifetimeMax = 0;

    // Inputs of the step copied on the main thread.
    float throttleInput = 0;
    float drivetrainRatio = 0;
    float clutchPositionInput = 0;

    // The car's parts, found at start; the step reaches them only while the car lives.
    engine::Rigidbody* body = nullptr;
    CarDynamics* cardynamics = nullptr;
    Drivetrain* drivetrain = nullptr;
    CarController* carController = nullptr;
    GameplayValueCache* gameplayValues = nullptr;
    CarAsyncController* asyncUpdate = nullptr;

    static void Describe(engine::TypeBuilder<Wheel>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnFrame() override;

private:
    void Airborne();
    void Grounded();
    void StandstillHold();
    void Register();
    void TakeProbe();
    void AttachSkidSmoke();
    engine::Routine RegisterWhenMatchExists();

    bool started = false;
};

void Describe(engine::TypeBuilder<WheelPos>& type);

} // namespace holdvane
