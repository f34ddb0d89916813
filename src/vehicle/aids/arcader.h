#pragma once

#include "engine/scene/component.h"

namespace engine {
class Rigidbody;
}

namespace holdvane {

class Axles;
class CarDynamics;

/// An assistance that makes a car easier to drive above a speed. Each physics step it finds the wheel that slides
/// sideways most and lets its kind lower the centre of mass, turn the car against the slide and add grip, all
/// scaled by `overallStrength`; below the speed, and while switched off, everything goes back to rest.
class Modifier : public engine::Component {
public:
    float minVelocity = 35;         ///< km/h above which it helps
    float overallStrength = 0.5f;   ///< 0 to 1
    float COGHelperStrength = 1;    ///< lowering of the centre of mass
    float torqueHelperStrength = 1; ///< yaw torque against sliding
    float gripHelperStrength = 1;   ///< extra grip with lateral slip

    /// What the last step worked out.
    float COGYShift = 0; ///< m the centre of mass is lowered by
    float torque = 0;    ///< N m about the car's up axis
    float gripSlip = 0;  ///< handed to every wheel
    float gripVelo = 0;  ///< handed to every wheel
    float lateralSlip = 0, absLateralSlip = 0;
    float veloKmh = 0;

    static void Describe(engine::TypeBuilder<Modifier>& type);

protected:
    virtual void COGHelper(float& shift, float absSlip, float strength) = 0;
    virtual void TorqueHelper(float& yawTorque, float absSlip, float slip, float strength) = 0;
    virtual void GripHelper(float& slipGrip, float& veloGrip, float absSlip, float strength) = 0;
    virtual void ResetParameters() = 0;

    void OnStart() override;
    void OnStep() override;
    void OnDisable() override;

    CarDynamics* carDynamics = nullptr;
    Axles* axles = nullptr;
    engine::Rigidbody* body = nullptr;
};

/// The arcade assistance: lowers the centre of mass by up to 0.35 m as the car slides, pushes back against a slide
/// beyond the tyres' ideal angle and adds grip with speed.
class Arcader : public Modifier {
public:
    static void Describe(engine::TypeBuilder<Arcader>& type);

protected:
    void COGHelper(float& shift, float absSlip, float strength) override;
    void TorqueHelper(float& yawTorque, float absSlip, float slip, float strength) override;
    void GripHelper(float& slipGrip, float& veloGrip, float absSlip, float strength) override;
    void ResetParameters() override;

private:
    /// Moves the body's centre of mass to the car's own, lowered by `shift`.
    void SetCOGYPosition(float shift);
    /// The lowering now applied, so that the car's own centre of mass can be found again.
    float appliedShift = 0;
};

} // namespace holdvane
