#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "presentation/effects/effect_transition.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace engine {
class Component;
class PostProcessProfile;
class VirtualCamera;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class CameraEffectController;
class ColorGradingSettings;
class PowerUpImageEffectManager;

/// The disturbances of the view that a transition can fade in.
enum class ImageEffectTransitionType : std::int32_t {
    Random = 0,
    Vortex = 1,
    Twirl = 2,
    Blackout = 3,
    EdgeDetection = 4,
    Fog = 5,
    Drunk = 6,
    Tilt = 7,
    Hue = 8,
    Grayscale = 9,
    SpeedLines = 10,
    LensBend = 11,
    Ripple = 12,
    CinematicBars = 13
};
void Describe(engine::TypeBuilder<ImageEffectTransitionType>& type);

class ImageEffectTransition;

/// Whatever runs a camera transition through the manager: the image-effect power-up, the nitro's lines and lens,
/// the cut-scene's bars.
class IImageEffectTransitionUser {
public:
    virtual ~IImageEffectTransitionUser() = default;
    virtual std::shared_ptr<ImageEffectTransition> GetUserTransition() const = 0;
    virtual void SetUserTransition(std::shared_ptr<ImageEffectTransition> transition) = 0;
    virtual ImageEffectTransitionType TransitionType() const = 0;
};

/// A user of one kind of transition that is not a power-up: the slam's bars, the nitro's speed lines.
class FixedTransitionUser : public IImageEffectTransitionUser {
public:
    explicit FixedTransitionUser(ImageEffectTransitionType type) : type(type) {}

    std::shared_ptr<ImageEffectTransition> GetUserTransition() const override { return transition; }
    void SetUserTransition(std::shared_ptr<ImageEffectTransition> value) override { transition = std::move(value); }
    ImageEffectTransitionType TransitionType() const override { return type; }

private:
    ImageEffectTransitionType type;
    std::shared_ptr<ImageEffectTransition> transition;
};

/// One camera effect faded in over a second, held, and faded out over a second. Each run steps the shared value
/// once a frame and writes the effect's quantity every step, the last included: the eased value times `intensity`.
class ImageEffectTransition : public EffectTransition {
public:
    /// False while what it drives is missing (a post-processing kind without its settings in the active profile).
    virtual bool IsAvailable() { return true; }
    engine::Routine PerformTransition() override;

    engine::Ref<engine::Component> effect;
    ImageEffectTransitionType type = ImageEffectTransitionType::Random;
    float intensity = 1;
    engine::Ref<CameraEffectController> controller;
    /// Where kinds run routines of their own (the hue cycle).
    engine::Ref<PowerUpImageEffectManager> host;
    /// The run under way, which a run in the other direction replaces.
    engine::Routine run;

protected:
    /// At the first step of a run, with its direction.
    virtual void BeginRun(bool /*enabling*/) {}
    /// Every step: `v` the transition value, `last` at its end.
    virtual void Apply(float v, bool last) = 0;
    /// After a run has ended.
    virtual void EndRun(bool /*enabling*/) {}
};

/// A kind made by its type; null for `Random` and values outside the table.
std::shared_ptr<ImageEffectTransition> MakeImageEffectTransition(ImageEffectTransitionType type);

} // namespace holdvane
