/*
 * Each frame reads the feedback value of the CarDynamics on the same object, clamps it, scales it
 * and leaves the result in the force member. The running flag is set at start and cleared on quit.
 */
#include "vehicle/control/force_feedback.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "vehicle/dynamics/car_dynamics.h"

#include <algorithm>

namespace holdvane {

void ForceFeedback::OnStart() {
    cardynamics = GetComponent<CarDynamics>().Get();
    InitForceFeedback();
}

void ForceFeedback::InitForceFeedback() {
    if (forceFeedbackEnabled) {
        engine::LogWarning("Kestrava: Force feedback attempted to initialise but was aleady running!");
        return;
    }
    forceFeedbackEnabled = true;
}

void ForceFeedback::ShutdownForceFeedback() {
    if (!forceFeedbackEnabled) {
        engine::LogWarning("Kestrava:  Force feedback attempted to shutdown but wasn't running!");
        return;
    }
    forceFeedbackEnabled = false;
}

void ForceFeedback::OnFrame() {
    if (!cardynamics)
        return;
    // Worked out again each frame, so toggling the inversion takes effect at once.
    sign = invertForceFeedback ? -1 : 1;
    const float limit = static_cast<float>(clampValue);
    // clampValue must not be negative, since std::clamp needs its lower bound not above the upper
    // one.
    forceFeedback = std::clamp(cardynamics->forceFeedback, -limit, limit);
    // The cast drops the fraction before factor is applied, so the force moves in steps of factor.
    // With the defaults an input of 30 is clamped to 20 and gives 10000; 3.3 gives 1.65, then 1,
    // then 1000.
    force = factor * sign * static_cast<int>(forceFeedback * multiplier);
}

void ForceFeedback::OnQuit() {
    ShutdownForceFeedback();
}

void ForceFeedback::Describe(engine::TypeBuilder<ForceFeedback>& type) {
    type.Base<engine::Component>();
    type.Field("factor", &ForceFeedback::factor);
    type.Field("multiplier", &ForceFeedback::multiplier);
    type.Field("smoothingFactor", &ForceFeedback::smoothingFactor);
    type.Field("clampValue", &ForceFeedback::clampValue);
    type.Field("invertForceFeedback", &ForceFeedback::invertForceFeedback);
    type.Command("Force", &ForceFeedback::Force);
}

} // namespace holdvane
