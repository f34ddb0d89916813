#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"

#include <memory>
#include <optional>

namespace engine {
class Camera;
}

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

/// Fades the scene's fog in and out, tinting the car camera's background towards the fog's colour as it thickens.
class FogEffectTransition : public EffectTransition {
public:
    /// Takes the car camera and its background colour as the effect finds them.
    void Init() override;
    engine::Routine PerformTransition() override;

    engine::Color color{0, 1, 0, 1};
    float density = 0.03f; ///< at full strength
    engine::Color defaultColor{0, 0, 0, 1};
    engine::Ref<engine::Camera> cam;
};

/// Thickens fog over the scene while it is enabled, and clears it again when it is disabled.
class SetTransitionEffect : public engine::Component {
public:
    engine::Color color{0, 1, 0, 1};
    float intensity = 0.03f; ///< fog density at full strength

    const std::shared_ptr<FogEffectTransition>& Effect() const { return effect; }

    static void Describe(engine::TypeBuilder<SetTransitionEffect>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Run(bool enabling);

    std::shared_ptr<FogEffectTransition> effect;
};

} // namespace holdvane
