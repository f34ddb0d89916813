#pragma once

#include "engine/scene/component.h"

namespace holdvane {

class CarDynamics;

/// Turns a car's steering feedback into the integer force of a steering wheel, once a frame. No device is driven
/// on the desktop: `force` is the output that one would read.
class ForceFeedback : public engine::Component {
public:
    /// Starts the feedback; a second start only warns.
    void InitForceFeedback();
    /// Stops it; stopping one that does not run only warns.
    void ShutdownForceFeedback();
    bool Running() const { return forceFeedbackEnabled; }
    int Force() const { return force; }

    int force = 0;           ///< the wheel's force
    float forceFeedback = 0; ///< the last input, clamped to ±`clampValue`
    int factor = 1000;
    float multiplier = 0.5f;
    /// Kept with the setup text; the force is not smoothed.
    float smoothingFactor = 0.5f;
    int clampValue = 20;
    bool invertForceFeedback = false;
    int sign = 1;

    static void Describe(engine::TypeBuilder<ForceFeedback>& type);

protected:
    void OnStart() override;
    void OnFrame() override;
    void OnQuit() override;

private:
    CarDynamics* cardynamics = nullptr;
    bool forceFeedbackEnabled = false;
};

} // namespace holdvane
