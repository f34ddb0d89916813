#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "framework/util/smart_property.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace holdvane {

class CarDynamics;
class Drivetrain;
class GameplayValueCache;
class MultiplayerCarControllerVoxel;

/// The inputs of one car step, taken on the main thread before the step and read by it wherever it runs.
struct CarInputs {
    float throttleInput = 0, brakeInput = 0, steerInput = 0, clutchInput = 0;
    float steering = 0;
    bool reverse = false;
    bool isInDrift = false;
};

/// The driver of a car. A concrete driver fills the raw inputs in `GetInput`; the base smooths them, reverses by
/// braking at rest, and applies steering assistance, stability control and anti-lock brakes. Everything it hands
/// the physics goes through `CopyInputs`, which the drivetrain calls on the main thread before each car step, so a
/// step on the worker never sees the driver mid-change.
class CarController : public engine::Component {
public:
    /// Applies the latest outputs to the drivetrain and the wheels, and takes the values that the aids read back
    /// from the step that has just finished.
    void CopyInputs(Drivetrain& drivetrain);
    /// The inputs of the running step.
    const CarInputs& StepInputs() const { return stepInputs; }
    /// What the driver asks for now, for scenarios and tools that watch a car being driven.
    float SteerInput() const { return steerInput; }
    float ThrottleInput() const { return throttleInput; }
    float BrakeInput() const { return brakeInput; }

    // Raw inputs, -1..1 for steering and 0..1 for the pedals.
    float steerInput = 0, throttleInput = 0, brakeInput = 0, handbrakeInput = 0, clutchInput = 0;
    bool startEngineInput = true;
    int targetGear = 0;
    /// Driving backwards: the pedals swap.
    bool reverse = false;
    bool isInDrift = false;

    // Smoothed outputs.
    float steering = 0, throttle = 0, brake = 0;
    float maxSteer = 1;
    float steerTimer = 0;

    bool smoothInput = true;
    float throttleTime = 0.1f, throttleReleaseTime = 0.1f;     ///< s for a full rise and fall
    float brakesTime = 0.1f, brakesReleaseTime = 0.1f;         ///< s
    float steerTime = 0.1f, steerReleaseTime = 0.1f;           ///< s for a full travel and return
    float veloSteerTime = 0.05f, veloSteerReleaseTime = 0.05f; ///< extra s per m/s
    float steerCorrectionFactor = 0;
    float maxThrottleInForward = 1;
    /// Kept with the tuning; no step reads it.
    float maxThrottleInReverse = 1;
    bool steerAssistance = true;
    float SteerAssistanceMinVelocity = 20; ///< km/h
    /// Traction control settings, kept with the tuning; no step reads them.
    bool TCS = true;
    float TCSThreshold = 0;
    float TCSMinVelocity = 20; ///< km/h
    bool ABS = true;
    float ABSThreshold = 0;
    float ABSMinVelocity = 20; ///< km/h
    bool ESP = true;
    float ESPStrength = 2;
    float ESPMinVelocity = 35; ///< km/h
    /// Whether the car may be driven, as an observable value for whoever wants to follow it; nothing in the car's
    /// own physics reads it.
    const std::shared_ptr<Velmoran::SmartProperty<bool>>& CanDriveProperty() const { return canDrive; }
    bool UseDriftFixedSteer = false;
    float driftFixedSteerMinVelo = 10;
    float driftHelperFactor = 0.5f;
    float optimalAngle = 20; ///< degrees of drift
    /// m/s² of the push that frees a stuck car.
    float force = 10;
    bool stuck = false;
    /// Degrees between the world's up and the car's, as the stuck test last measured them.
    float angle = 0;
    /// |steering input + the side the car slides to (1 or -1)|, measured each step.
    float slipDirInput = 0;

    static void Describe(engine::TypeBuilder<CarController>& type);

protected:
    /// Fills the raw inputs and the target gear; the default leaves them as a bot or test wrote them.
    virtual void GetInput() {}
    /// Whether the push that frees a stuck car may act this step.
    virtual bool MayFreeStuckCar() const { return true; }
    /// Whether that push may act with two wheels or fewer on the ground, as for a bot.
    virtual bool FreedOffTheGround() const { return false; }
    /// The gear that the named desktop buttons ask for, from the current `targetGear`: one up or down for the shift
    /// buttons, and with `gate` set the gear of the first gate button held (reverse to sixth), else neutral.
    int ShiftedGear(std::string_view shiftUp, std::string_view shiftDown, bool gate) const;
    /// The car has a gate gearbox: one button per gear.
    bool HasGateGearbox() const;

    /// A car is no walkable ground: the navigation sources that its body's chunks may carry go at once.
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnStep() override;

private:
    std::shared_ptr<Velmoran::SmartProperty<bool>> canDrive = std::make_shared<Velmoran::SmartProperty<bool>>(true);
    struct Feedback {
        int gear = 1, first = 2, firstReverse = 0;
        bool automatic = true, autoReverse = true, changingGear = false;
        bool revLimiterTriggered = false, revLimiterReleased = false;
        float idlethrottle = 0, ratio = 0;
        float velo = 0, fixedTimeStepScalar = 1;
        bool onGround = false;
        int wheelsOnGround = 0;
        float meanLateralSlip = 0;
        std::vector<float> longitudinalSlips;
    };

    void AutomaticReverse();
    /// An EMP hit on the car takes the driver's inputs away until it wears off, and then ends it.
    void HoldInputsUnderEmp();
    void SmoothSteer(float frameTime, float velo);
    void SmoothThrottle(float frameTime);
    void SmoothBrakes(float frameTime);
    void SteerAssistance(float frameTime);
    void Stuck();

    Drivetrain* drivetrain = nullptr;
    CarDynamics* dynamics = nullptr;
    GameplayValueCache* values = nullptr;
    /// The car's match state, which says when an EMP holds it.
    engine::Ref<MultiplayerCarControllerVoxel> match;
    Feedback feedback;
    CarInputs stepInputs;
    float oldSteering = 0, deltaSteering = 0;
    float dot = 1;
    float veloMs = 0;
    int lastPosCounter = 0;
    bool absActive = false;
    std::vector<float> wheelBrakes;
    /// Gear changes asked for since the last step: a shift request and a direct gear set.
    int requestedShift = -1;
    int forcedGear = -1;
};

/// Drives the player's car from the desktop's axes and buttons. Steering and the pedals come through the player's
/// input, which binds these names to keys, pads and the touch screen alike; clutch, gear buttons and the gate
/// gearbox are named input axes and buttons.
class AxisCarController : public CarController {
public:
    std::string throttleAxis = "Throttle";
    std::string brakeAxis = "Brake";
    std::string steerAxis = "Horizontal";
    std::string handbrakeAxis = "Handbrake";
    std::string clutchAxis = "Clutch";
    std::string shiftUpButton = "ShiftUp";
    std::string shiftDownButton = "ShiftDown";
    /// Kept with the bindings: the engine is never stopped from the keyboard, as an engine that ran only while a
    /// key was held would leave the car dead on the grid.
    std::string startEngineButton = "StartEngine";

    static void Describe(engine::TypeBuilder<AxisCarController>& type);

protected:
    void GetInput() override;
};

} // namespace holdvane
