#pragma once

#include "engine/core/routine.h"

#include <optional>

namespace holdvane {

/// A timed effect that fades in and out with a value from 0 to 1: each step moves the value by the frame time
/// times its speed, toward 1 while `enable` is set and toward 0 otherwise.
class EffectTransition {
public:
    virtual ~EffectTransition() = default;

    /// One step toward on; a fade-out under way first runs out, then the direction turns.
    virtual bool EnteringState();
    /// One step toward off; the mirror image of `EnteringState`.
    virtual bool ExitingState();
    /// s of one step.
    virtual float DeltaTime() const;
    /// One step; false once the value has reached its end (it is then clamped there).
    virtual bool Transitioning();
    virtual void Init() {}
    /// Before each fade-in.
    virtual void NewTransition() {}
    /// Sets the direction (or turns it round without one) and gives the run that fades that way.
    virtual engine::Routine GetTransition(std::optional<bool> enabling);
    /// Steps the value once per frame until it reaches its end.
    virtual engine::Routine PerformTransition();

    float enableSpeed = 1;  ///< value per second fading in
    float disableSpeed = 1; ///< value per second fading out
    float transitionValue = 0;
    bool enable = false;
};

} // namespace holdvane
