#pragma once

#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace engine {
class Collider;
class Rigidbody;
} // namespace engine

namespace holdvane {

class CarController;
class Drivetrain;
class SteeringWheel;
class Wheel;

/// Tyre types; the name picks the coefficients.
enum class Tires {
    competition_front = 0,
    competition_rear = 1,
    supersport_front = 2,
    supersport_rear = 3,
    sport_front = 4,
    sport_rear = 5,
    touring_front = 6,
    touring_rear = 7,
    offroad_front = 8,
    offroad_rear = 9,
    truck_front = 10,
    truck_rear = 11,
};

/// The settings of one axle, handed to its wheels.
struct Axle {
    engine::Ref<Wheel> leftWheel, rightWheel;
    bool powered = false;
    float suspensionTravel = 0.2f; ///< m
    float suspensionRate = 20000;  ///< N/m
    float bumpRate = 4000, reboundRate = 4000;
    float fastBumpFactor = 0.3f, fastReboundFactor = 0.3f;
    float antiRollBarRate = 10000;    ///< N/m
    float brakeFrictionTorque = 1500; ///< N m
    float handbrakeFrictionTorque = 0;
    /// Degrees of lock; 0 cannot steer, so car templates set it.
    float maxSteeringAngle = 0;
    float maxLowSteeringAngle = 0;
    float forwardGripFactor = 1, sidewaysGripFactor = 1;
    float camber = 0; ///< degrees, within ±10
    float deltaCamber = 0;
    float oldCamber = 0;
    Tires tires = Tires::competition_front;
    float tiresPressure = 200, optimalTiresPressure = 200;

    /// The present wheels, left first, and the two slots, as the step reaches them.
    std::vector<Wheel*> wheels;
    Wheel* left = nullptr;
    Wheel* right = nullptr;
    const std::vector<Wheel*>& Wheels() const { return wheels; }

    static void Describe(engine::TypeBuilder<Axle>& type);
};

/// The wheels of a car grouped into a front axle, a rear axle and any other axles.
class Axles : public engine::Component {
public:
    void SetWheels();
    void CheckWheels() const;
    /// Counts the grounded wheels and, with three or more, takes their mean ground normal.
    void CalculateSurfaceNormal();
    int NumberOfAllWheels() const { return static_cast<int>(allWheels.size()); }
    int NumberOfAllActiveWheels() const;
    bool AllActiveWheelsOnGround() const;
    void ResetSkidmarks();

    Axle frontAxle;
    Axle rearAxle;
    std::vector<Axle> otherAxles;
    /// Front axle, rear axle, then other axles' wheels.
    std::vector<Wheel*> allWheels;
    std::vector<Wheel*> otherWheels;
    int wheelsOnGroundCount = 0;
    engine::Vector3 lastSurfaceNormal{0, 1, 0};

    static void Describe(engine::TypeBuilder<Axles>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
};

/// The tyre coefficients of every tyre type.
struct TireParameters {
    struct Set {
        std::vector<float> a, b, c;
    };
    /// Null for an unknown type.
    static const Set* Find(std::string_view name);
    static const Set* Find(Tires tires);
};

/// The body of a car: centre of mass, axle settings and brake balance handed to the wheels, tyre types, the choice of
/// controller, and the per-step scalars, anti-roll bars and load balance that the tyres read.
class CarDynamics : public engine::Component {
public:
    enum class Controller { axis = 0, mouse = 1, mobile = 2, external = 3 };
    /// What a wheel drives on, as a surface description names it.
    enum class SurfaceType { track = 0, grass = 1, sand = 2, offroad = 3, oil = 4 };

    void InitValues() {}
    void PerformCalculations();
    void SetCenterOfMass(std::optional<engine::Vector3> position = std::nullopt);
    /// Hands the car to the driver of that kind ("axis", "mouse", "mobile") and switches the other two off, adding
    /// that driver when the car has none; "external" switches all three off with their throttle released, for a
    /// driver of the game's own. Any other text changes nothing.
    void SetController(std::string_view kind);
    void SetBrakes();
    void SetWheelsParams();
    void SetTiresType();
    void LoadTiresData(Wheel& wheel, std::string_view tires);
    /// The velocity of the moving surfaces under the wheels, summed over the wheels standing on one and shared out
    /// over all the car's wheels; zero on still ground.
    engine::Vector3 GetRigidPlatformVelocity() const;
    float SlipVelo() const;
    float GetCentrifugalAccel() const;
    /// At least one wheel touches the ground.
    bool AllWheelsOnGround() const;
    static float RoundTo(float value, int precision);
    /// The widths, heights and depths of the colliders' world boxes, added up axis by axis. Wheels and fuel tanks
    /// are left out, so that the sum measures the body alone.
    static engine::Vector3 BoundingSize(std::span<const engine::Collider* const> colliders);
    /// Makes the physics take the body afresh after its shape was changed: a round through continuous collision
    /// detection, and the centre of mass moved back by the marker's offset.
    void RefreshBodyPhysics();
    engine::Vector3 CenterOfMassWorld() const;
    /// Measures the wheels and runs the set-up that the start-up routine runs; for cars built in code.
    void SetUpNow();

    float frontnforce = 0, backnforce = 0;
    float factor1 = 1, factor2 = 1, factor3 = 1, deltaFactor = 0;
    /// Grip of the rear wheels at small slip angles, 0.25..1.
    float factor = 1;
    float velo = 0; ///< m/s
    Controller controller = Controller::axis;
    float transitionDamperVelo = 0.3f; ///< m/s
    engine::Vector3 centerOfMass{0};   ///< local; the body's centre of mass
    engine::Vector3 originalCenterOfMass{0};
    engine::Vector3 deltaCenterOfMass{0};
    bool hasCenterOfMass = false;
    float cgHeight = 0;        ///< m along up
    float dampAbsRoadVelo = 8; ///< m/s
    float inertiaFactor = 1;
    float frontRearWeightRepartition = 0.5f;
    float frontRearBrakeBalance = 0.65f;
    float frontRearHandBrakeBalance = 0;
    bool enableForceFeedback = false;
    /// The steering wheel's feedback, for `ForceFeedback`; the simulation itself never reads it.
    float forceFeedback = 0;
    /// The cockpit's steering wheel, when the car has one; found among the car's parts when not set.
    engine::Ref<SteeringWheel> steeringWheel;
    float airDensity = 1.2041f; ///< kg/m³
    float normalForceR = 0, normalForceF = 0;
    float antiRollBarForce = 0;
    float fixedTimeStepScalar = 1;
    float invFixedTimeStepScalar = 1;
    float invAllWheelsLength = 0.25f;
    bool tiresFound = false;

    engine::Rigidbody* body = nullptr;
    Drivetrain* drivetrain = nullptr;
    Axles* axles = nullptr;

    static void Describe(engine::TypeBuilder<CarDynamics>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Routine StartUp();
    bool setUp = false;
};

/// Drag by the square of the speed.
class AerodynamicResistance : public engine::Component {
public:
    float Cx = 0.3f;
    float Area = 1.858f; ///< m²
    float dragForce = 0;

    static void Describe(engine::TypeBuilder<AerodynamicResistance>& type);

protected:
    void OnStep() override;
};

void Describe(engine::TypeBuilder<Tires>& type);
void Describe(engine::TypeBuilder<CarDynamics::Controller>& type);

} // namespace holdvane
