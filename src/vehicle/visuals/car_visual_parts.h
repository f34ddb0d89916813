#pragma once

#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

namespace engine {
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class GameplayValueCache;
class Vehicle;

/// Tilts a car's visual body from the car's cached motion: sideways while it turns, forward and back while its
/// speed changes. Degrees, turned towards at most 0.2 per frame.
class RotationBySlipAngle : public engine::Component {
public:
    /// The target tilt of one frame for a yaw rate (rad/s), the dot of forward and velocity, and the change of
    /// the driving speed (m/s) since the last frame: pitch and roll in degrees before their modifiers.
    void Tilt(float yawRate, float forwardDot, float speedChange);

    float sideRotationMod = 1;
    float sideRotationSmoothTime = 0.15f;
    float forwardRotationMod = 1;
    float forwardRotationSmoothTime = 0.08f;
    float targetSideStrength = 0, smoothSideStrength = 0;
    float targetForwardStrength = 0, smoothForwardStrength = 0;
    int sideSign = 0;
    float veloDelta = 0, lastVelo = 0;

    static void Describe(engine::TypeBuilder<RotationBySlipAngle>& type);

protected:
    void OnStart() override;
    void OnLateFrame() override;

private:
    engine::Ref<GameplayValueCache> gameplayValues;
    engine::Ref<Vehicle> vehicleInstance;
};

/// Tilts a car part from its own motion, measured each physics step, for cars whose physics runs elsewhere.
class RotationByVelocity : public engine::Component {
public:
    /// The tilt of one step from a yaw rate (rad/s) and the change of the driving speed (m/s).
    void Tilt(float yawRate, float speedChange);

    float sideRotationMod = 1;
    float forwardRotationMod = 1;
    bool useClamp = false;
    float maxForwardPitch = 2; ///< degrees
    float maxSidePitch = 2;    ///< degrees
    engine::Vector3 Velocity{0}, AngularVelocity{0};
    float DrivingDirection = 0;
    float targetSideStrength = 0, smoothSideStrength = 0;
    float targetForwardStrength = 0, smoothForwardStrength = 0;
    int sideSign = 1;
    float veloDelta = 0, lastVelo = 0;

    static void Describe(engine::TypeBuilder<RotationByVelocity>& type);

protected:
    void OnStart() override;
    void OnStep() override;

private:
    engine::Ref<engine::Transform> parent, rotatedPosition;
    engine::Vector3 previousPosition{0}, previousAngularPosition{0};
};

/// Turns its object to face the way the car camera faces, for labels over cars.
class RotateTowardsCamera : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<RotateTowardsCamera>& type);

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    engine::Ref<engine::Transform> gameCamera;
};

/// Shows or hides a part of a car (smoke, dents, intact panels) by the car's health fraction: active as
/// `stateIfTrue` while the health lies within `minHealth`..`maxHealth`, the opposite outside.
class SetActiveBasedOnCarHealth : public engine::Component {
public:
    void Init() { CheckValue(1); }
    void CheckValue(float value);
    /// Frozen while locked.
    void Lock(bool value) { locked = value; }

    float minHealth = 0.5f;
    float maxHealth = 1;
    bool stateIfTrue = false;
    bool locked = false;

    static void Describe(engine::TypeBuilder<SetActiveBasedOnCarHealth>& type);
};

} // namespace holdvane
