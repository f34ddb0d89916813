#pragma once

#include "engine/scene/component.h"

namespace holdvane {

/// An assistance that makes a car easier to drive above a speed. Its strengths are shared by every kind; each kind
/// decides how it helps.
class Modifier : public engine::Component {
public:
    float minVelocity = 35; ///< km/h from which it helps
    float overallStrength = 0.5f;
    float COGHelperStrength = 1;    ///< lowering of the centre of mass
    float torqueHelperStrength = 1; ///< yaw torque against sliding
    float gripHelperStrength = 1;   ///< extra grip with lateral slip

    static void Describe(engine::TypeBuilder<Modifier>& type);
};

/// The arcade assistance: lowers the centre of mass, turns the car against a slide and adds grip as it slips.
class Arcader : public Modifier {
public:
    static void Describe(engine::TypeBuilder<Arcader>& type);
};

} // namespace holdvane
