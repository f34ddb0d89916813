#pragma once

#include "engine/math/curve.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Rigidbody;
}

namespace Velmoran {
template <class T>
class SmartProperty;
}

namespace holdvane {

class Axles;
class FuelTank;
class CarAsyncController;
class CarController;
class CarDynamics;
class GameplayValueCache;
class Wheel;
enum class CarDriver;

/// The clutch between engine and gearbox. Position 0 is open, 1 fully engaged.
struct Clutch {
    float maxTorque = 0; ///< N m of capacity; 0 until the drivetrain derives it
    float speedDiff = 0; ///< rad/s, engine minus clutch side
    float clutch_position = 0;
    float impulseLimit = 0; ///< N m s, the last coupling limit

    float GetClutchPosition() const { return clutch_position; }
    void SetClutchPosition(float value) { clutch_position = value; }
    /// The impulse the clutch passes between an engine and a drive side in one step scaled by `t`.
    float GetDragImpulse(float engineSpeed, float driveSpeed, float engineInertia, float totalRotationalInertia,
                         float ratio, float wheelImpulse, float engineTorqueImpulse, float t);
};

/// Engine, clutch, gearbox with an automatic mode and an open differential of one car. It also pushes the body with a
/// tuned arcade force so that cars pull away and stop harder than the tyres alone allow. A step is `InitValues` (main
/// thread), `PerformCalculations` (arithmetic on this car only, possibly on the worker) and `ApplyForces` (main).
class Drivetrain : public engine::Component {
public:
    enum class Transmissions { RWD = 0, FWD = 1, AWD = 2, XWD = 3 };

    /// All three phases, unless the car is on the worker path this step.
    void DrivetrainUpdate();
    void InitValues();
    void PerformCalculations();
    void ApplyForces();

    /// Asks for gear index `gear`; ignored outside the table, while a change runs, or with a manual clutch held in.
    void Shift(int gear);
    void SetTransmission(Transmissions kind);
    /// Any powered wheel touches the ground.
    bool OnGround() const;

    float CalcEngineTorque(float factor, float rpm) const;
    float CalcEngineFrictionTorque(float factor, float rpm) const;
    /// CV; `total` takes the friction off.
    float CalcEnginePower(float rpm, bool total, float factor) const;
    float CalcRPMAtSpeedInLastGear(float speedKmh) const;
    void CalcValues(float externalFactor, bool setMaxPower);
    void CalcEngineMaxPower(float powerMultiplier, bool setMaxPower);
    void CalcengineMaxTorque(float powerMultiplier, bool setMaxTorque);
    void CalcIdleThrottle();
    void CalcClutchTorque();
    /// The first torque-table row above `rpm`, or the row count.
    int FindRightPoint(float rpm) const;
    void StartEngine();
    void DisengageClutch();
    void EngageClutch();
    void DoGearShifting();
    /// Finds neutral, powers the axles, derives the clutch and idle values and starts the engine: what the start-up
    /// routine runs once the car's wheels are measured. Then the arcade tuning that every car drives with.
    void SetUp();
    void ApplyArcadeTuning();
    /// For the car's network side: stop or resume every wheel's step, or switch the wheels off and on.
    void SkipWheelsUpdate(bool skip);
    void SetAllWheelsActive(bool active);
    /// Hands every wheel the car's controller, found on the car or above it: the one that drives it now.
    void AddCarControllerToWheels();
    /// Every wheel lays tyre marks from now on.
    void EnableSkidmarks();

    /// Arcade force factor over speed fraction, shared by every car.
    static engine::Curve accelerationDistribution;

    // Torque table: rows of (rpm, torque) by ascending rpm, used instead of the built-in curve when set.
    bool engineTorqueFromFile = false;
    std::vector<engine::Vector2> torqueRPMValues;

    Clutch clutch;

    float maxPower = 210;      ///< CV
    float maxPowerRPM = 5000;  ///< rpm
    float maxTorque = 360;     ///< N m
    float maxTorqueRPM = 2500; ///< rpm
    float originalMaxPower = 210;
    float maxNetTorque = 0;
    float torque = 0;
    float netTorque = 0;
    float netTorqueImpulse = 0;
    float wheelTireVelo = 0; ///< m/s, mean of the powered wheels
    float minRPM = 1000;     ///< idle
    float maxRPM = 6000;     ///< red line
    bool canStall = false;
    bool startEngine = true;
    bool revLimiter = false;
    float revLimiterTime = 0.1f; ///< s the limiter cuts the throttle
    bool revLimiterTriggered = false;
    bool revLimiterReleased = false;
    float timer = 0;
    float engineInertia = 0.3f;      ///< kg m²
    float drivetrainInertia = 0.02f; ///< kg m², wheel side
    float rotationalInertia = 0;
    float engineFrictionFactor = 0.25f;
    /// Kept with the tuning; no step reads it.
    float differentialLockCoefficient = 80;
    /// The engine's forward axis, kept with the tuning; no step reads it.
    engine::Vector3 engineOrientation{1, 0, 0};
    /// l per 100 km at `FuelConsumptionSpeed`, never below 0.
    float FuelConsumptionAtCostantSpeed() const { return fuelConsumptionAtCostantSpeed; }
    void SetFuelConsumptionAtCostantSpeed(float litres) { fuelConsumptionAtCostantSpeed = std::max(litres, 0.f); }
    /// km/h of the consumption figure, never below 1.
    float FuelConsumptionSpeed() const { return fuelConsumptionSpeed; }
    void SetFuelConsumptionSpeed(float kmh) { fuelConsumptionSpeed = std::max(kmh, 1.f); }
    Transmissions transmission = Transmissions::RWD;
    /// Exactly one 0 (neutral); negative ratios are reverse gears.
    std::vector<float> gearRatios{-2.66f, 0, 2.66f, 1.91f, 1.39f, 1.0f, 0.71f};
    int neutral = 1;
    int first = 2;
    int firstReverse = 0;
    float turbo_rpm = 0;
    float turbo_maxrpm = 20000;
    float turbo_pressure = 1;
    float finalDriveRatio = 6.09f;
    bool shifter = false;
    bool automatic = true;
    bool autoReverse = true;
    float shiftDownRPM = 2000;
    float shiftUpRPM = 0;   ///< 0 takes maxPowerRPM
    float shiftTime = 0.5f; ///< s, unit of a timed shift
    float clutchMaxTorque = 0;
    bool autoClutch = true;
    float engageRPM = 1500;
    float disengageRPM = 1000;
    float clutchEngageSpeed = 0; ///< s for a full engagement
    float clutchPosition = 0;
    float throttle = 0;
    float idlethrottle = 0;
    float idlethrottleMinRPMDown = 0;
    float idleNetTorque = 0;
    float startTorque = 0;
    float startThrottle = 0;
    float nextStartImpulse = 0;
    float duration = 0;
    /// A shift has just put a gear in; the sound clears it.
    bool shiftTriggered = false;
    bool soundPlayed = false;
    float clutchDragImpulse = 0;
    float wheelImpulse = 0;
    float differentialSpeed = 0;
    float clutchSpeed = 0;
    bool engaging = false;
    float TimeToShiftAgain = 0;
    bool CanShiftAgain = true;
    float ShiftDelay = -1;
    float lastShiftTime = -1;
    int gear = 1;
    float rpm = 0;
    float slipRatio = 0;
    float idealSlipRatio = 0;
    float engineAngularVelo = 0; ///< rad/s
    static constexpr float angularVelo2RPM = 9.549296f;
    /// The locking impulse of a powered wheel is this many N·m·s per second of step and rad/s that it turns apart
    /// from the others' mean.
    static constexpr float lockingStiffness = 1000;
    static constexpr float RPM2angularVelo = 0.10471976f;
    static constexpr float KW2CV = 1.359f;
    static constexpr float CV2KW = 0.7358f;
    float maxPowerKW = 0;
    float maxPowerAngVel = 0;
    float maxPowerEngineTorque = 0;
    float P1 = 0, P2 = 0, P3 = 0;
    float powerMultiplier = 1;
    float externalMultiplier = 1;
    float ratio = 0;
    bool changingGear = false;
    bool shiftImmediately = false;
    int nextGear = 0;
    float lockingTorqueImpulse = 0;
    float drivetrainFraction = 0.5f;
    float velo = 0; ///< m/s forward, relative to a platform under the car
    bool fuel = true;
    /// The car's fuel tanks, found at creation; without any the engine never runs dry.
    std::vector<engine::Ref<FuelTank>> fuelTanks;
    /// l/s that the engine burns this step, shared by the tanks.
    float istantConsumption = 0;
    /// rpm at `FuelConsumptionSpeed` in the top gear, and s to cover 100 km at that speed; set at start-up.
    float RPMAtSpeedInLastGear = 0;
    float secondsToCover100Km = 0;
    /// The engine is decoupled from the wheels until the player may drive.
    bool blockWheels = true;
    bool startCalled = false;
    /// Hands the car to the car processor, driven by `driver`, as soon as its start-up has derived the engine's
    /// values. A match car's match state calls it; any other car hands itself over.
    void StepAs(CarDriver driver);
    /// The engine's rpm over the red line, for the rev counter; published on the main thread.
    float tachometer = 0;
    /// The player's "tachometer" property, only for the match's own car.
    std::shared_ptr<Velmoran::SmartProperty<float>> rpmNormalizedProperty;

    float additionalAccelerationForce = 80000; ///< N at curve factor 1
    float additionalBrakingForce = 30000;      ///< N
    float additionalAccelerationMaxVelo = 50;  ///< m/s at curve position 1
    float additionalForceN = 0;

    // Copied for the step by `InitValues`.
    engine::Vector3 currentGravity{0, -20, 0};
    engine::Vector3 bodyVelocity{0};
    engine::Vector3 transformForward{0, 0, 1};
    engine::Vector3 platformVelocity{0};
    float fixedDelta = 0.02f, deltaTime = 0.02f, timeScale = 1, time = 0;
    float mass = 1000;
    engine::Vector3 Force1{0};
    // The arcade force's inputs of the last step, kept for the HUD's diagnostic dump.
    float carControllerThrottleInput = 0, carControllerBrakeInput = 0;
    bool carControllerReverse = false;
    float l = 0; ///< speed fraction velo / additionalAccelerationMaxVelo
    engine::Vector3 centerOfMassWorld{0};

    // The car's parts, found on the main thread at creation; the step reaches them only while the car lives.
    engine::Rigidbody* body = nullptr;
    CarDynamics* carDynamics = nullptr;
    CarController* carController = nullptr;
    Axles* axles = nullptr;
    GameplayValueCache* gameplayValues = nullptr;
    std::vector<Wheel*> poweredWheels;
    CarAsyncController* asyncUpdate = nullptr;

    static void Describe(engine::TypeBuilder<Drivetrain>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    bool startedUp = false;
    std::optional<CarDriver> driver;
    engine::Routine StartUp();
    float fuelConsumptionAtCostantSpeed = 4.3f;
    float fuelConsumptionSpeed = 130;
    /// Works out this step's consumption and whether any tank still holds fuel.
    void BurnFuel();
    float CalcEngineTorqueInt(float factor, float rpm) const;
    float CalcEngineTorqueExt(float factor, float rpm) const;
    void AutomaticGearbox();
    void Starter(bool& switchedOff);
};

void Describe(engine::TypeBuilder<Drivetrain::Transmissions>& type);

} // namespace holdvane
