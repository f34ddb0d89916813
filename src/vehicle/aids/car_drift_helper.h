#pragma once

#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

namespace engine {
class Rigidbody;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class Axles;
class CarController;
class CarDynamics;
class GameplayValueCache;
class PlayerGameplayProperties;
class WheelData;

/// The drift aid of a car. While all four wheels are down it pushes the tail of a sliding car round, makes the body
/// heavier to turn the further it slides, straightens it when the driver lets go of the steering, and loosens the
/// rear grip for a moment when the hand brake is pulled at speed. It does nothing until the car's wheels are fitted
/// (`SetWheelGrip`); switching the component off switches the aid off.
class CarDriftHelper : public engine::Component {
public:
    /// Front wheels take the wheel kind's front grip, the others its rear grip, each through the driver's wheel-grip
    /// modifiers; then the aid starts.
    void SetWheelGrip(const WheelData& data, const PlayerGameplayProperties& properties);
    /// Takes the body's inertia as the base to scale from; the first call also remembers the rear grip.
    void Init();
    /// Every wheel's target and current grip become its default times `value`.
    void ChangeForwardWheelGrip(float value);
    void ChangeSideWheelGrip(float value);
    /// Binds the aid to a driver and switches it on.
    void AssigneCarController(CarController* controller);
    /// One physics step, on the main thread, after the car's own calculation.
    void PerformFixedUpdate();

    bool Initialized() const { return initialized; }
    /// The hand brake's share of the rear grip, 1 when it is released.
    float HandBrakeGrip() const { return hBrakeGrip; }
    /// Degrees between the car's heading and its velocity over the ground.
    float Angle() const { return angle; }

    float optimalAngle = 70;                     ///< degrees of slide at which the push is full
    float intensity = 20;                        ///< weight of the push
    engine::Vector3 forcePosition{0, -0.5f, -3}; ///< where the push acts, in car space
    float body_inertiaFactor = 2;                ///< the last scale of the body's inertia
    engine::Vector2 inertiaLimits{0.5f, 6};      ///< bounds of the inertia's extra scale
    float handBrakeGripFactor = 0.2f;            ///< rear grip share right after the hand brake is pulled
    float handBrakeGripBackSpeed = 0.75f;        ///< s for the grip to come back in full
    engine::Vector3 stabilizerAxis{0, 1, 0};     ///< car space
    float torqueAlign = 9000;                    ///< N m per m/s of sideways speed
    float minVelo = 10;                          ///< m/s of forward speed at which the push is full
    float deadzone = 0.01f;                      ///< steering below this lets the stabiliser act

    static void Describe(engine::TypeBuilder<CarDriftHelper>& type);

protected:
    void OnCreate() override;

private:
    void FindCar();
    /// Puts the body back on its own inertia, if the push had made it heavier.
    void RestoreInertia();
    void Push(const engine::Vector3& velocity);
    void Stabilise();
    void HandBrakeGripStep();

    engine::Ref<engine::Rigidbody> body;
    engine::Ref<CarDynamics> carDynamics;
    engine::Ref<Axles> axles;
    engine::Ref<CarController> carController;
    engine::Ref<GameplayValueCache> gameplayValues;
    bool initialized = false;
    bool rearGripTaken = false;
    float angle = 0;
    float x = 0, z = 0;
    float smooth = 0;
    float force = 0;
    float temp_inertia = 3;
    engine::Vector3 temp_bodyInertiaVec{1, 1, 1};
    float clampedAngleNormalized = 0;
    float temp_RearForwardGripFactor = 1, temp_RearSidewaysGripFactor = 1;
    float hBrakeGrip = 1;
    float stabilizerForce = 0;
    bool gripTriggered = false;
};

} // namespace holdvane
