#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

namespace engine {
class Rigidbody;
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class Axles;
class CarController;

/// A driving aid that acts where the wheels cannot. In the air it turns the driver's throttle, brake and steering
/// into pitch and yaw torques, for stunts; on the ground it frees a stuck car with impulses at its front or rear
/// wheels; and on request it turns the car about (the back turn). The stunt check decides when air control and
/// bumps apply.
class AlignHelper : public engine::Component {
public:
    /// One step of air control; it begins 0.35 s after the car left the ground.
    void HandleAirStuntRotation();
    /// One physics step of a stuck car's bump, `strength` 1 when the car is level and 0 when it is pitched 25
    /// degrees or more: after 2 s stuck, growing impulses lift its front (throttle) or rear (brake).
    void HelperBump(float strength);
    /// A step in which the car is not stuck: the bump fades.
    void ResetBump();
    /// Clears the air timer and lets the air strengths fade.
    void ResetStrength();
    /// One frame of the wheelie torque.
    void DoWheelie();
    /// More than three wheels down: the ground's angular drag, else the air's.
    void HandleRigidbodyChangeAngularDrag(int wheelsOnGround);
    /// Starts turning the car about by 180 degrees in 1/3 s; refused while a turn or its 2 s hold runs.
    bool TriggerBackTurn();
    bool IsInBackTurn() const { return isInBackTurn; }
    /// A back turn and its hold are over.
    bool BackTurnRunning() const { return turning; }
    void OnBackTurnCompleted() { BackTurnCompleted.Raise(); }

    engine::Event<> BackTurnCompleted;

    // Input weights of the air torques.
    float toRearStrength = 900, toFrontStrength = 900, toLeftRightStrength = 250;
    /// rad/s; the body's limit becomes twice this.
    float maxAngularVelocity = 2;
    /// The signed self-righting amount, bounded by `maxLength`.
    float length = 0;
    float maxLength = 100;
    /// Air control follows the driver; off, only the self-righting torque acts.
    bool moveByInputs = true;
    /// Weight of the wheelie torque.
    float rotationStrength = 1;
    /// Per-second rates; the ground's is the body's own at start.
    float angularDragOnGround = 0.8f, angularDragInAir = 0.2f;
    /// Seconds in the air so far; negative holds air control back (after a bump).
    float airDuration = 0;
    float forwardStrengthUsed = 0, sideStrengthUsed = 0;
    /// Seconds stuck, and the eased bump strength (-1 rear .. 1 front).
    float bumpDuration = 0, forwardBumpUsed = 0;
    /// The last bump's impulse, N s.
    engine::Vector3 _force{0};

    static void Describe(engine::TypeBuilder<AlignHelper>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    /// The local player's turn-round counts towards the match's "BackSpin" collection.
    void CountBackSpin();
    engine::Routine BackTurn();
    float SelfRighting() const;
    float PlayerThrottle() const;
    float PlayerBrake() const;

    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<CarController> controller;
    engine::Ref<Axles> axles;
    engine::Ref<engine::Transform> frontWheel1, frontWheel2, rearWheel1, rearWheel2;
    engine::Vector3 vectorUp{0, 1, 0};
    float multiplierForce = 0.5f;
    float mass = 1000;
    float globalMultiplier = 1;
    int lastBump = 0, currentBump = 0;
    bool isInBackTurn = false;
    bool turning = false;
    engine::Routine backTurn;
};

} // namespace holdvane
