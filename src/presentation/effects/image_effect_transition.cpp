/*
 * Runs the timed view disturbances, each a class that turns the shared 0 to 1 fade value into one
 * quantity of a camera effect, a camera lens or a post-processing profile. `PerformTransition` is
 * the common path: `BeginRun`, then `Transitioning` and `Apply` once per frame, then `EndRun`. The
 * classes differ in what they write and in how they ease it, and they clean up only after a
 * fade-out, so an effect stays on between its two runs. `MakeImageEffectTransition` picks the
 * class for a kind.
 */
#include "presentation/effects/image_effect_transition.h"

#include "engine/animation/virtual_camera.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/image_effect.h"
#include "menus/widgets/auto.h"
#include "presentation/cameras/virtual_camera_activator.h"
#include "presentation/effects/camera_effect_controller.h"
#include "presentation/effects/camera_image_effects.h"
#include "presentation/effects/power_up_image_effect_manager.h"
#include "progression/loot/custom_random.h"

#include <algorithm>

namespace holdvane {

namespace {

// Keeps a share within its range where `intensity` or an elastic easing would carry it past 0 or
// 1.
float Clamp01(float value) {
    return std::clamp(value, 0.f, 1.f);
}

/// The image-effect kinds: a camera effect switched on for the run and off after a fade-out, and one quantity.
class SwitchedTransition : public ImageEffectTransition {
public:
    SwitchedTransition(CameraEffects switched, Easer easing) : switched(switched), easing(std::move(easing)) {}

    void NewTransition() override {
        if (controller)
            controller->SetEffect(switched, true);
    }

protected:
    // A finished fade-in must leave the effect switched on, as its full strength is held until a
    // later run fades it out.
    void EndRun(bool enabling) override {
        if (!enabling && controller)
            controller->SetEffect(switched, false);
    }

    CameraEffects switched;
    Easer easing;
};

// Serves two camera effects that both have an angle. `twirl` must agree with the effect switched
// on: when the cast finds another type, the step writes nothing.
class AngleTransition : public SwitchedTransition {
public:
    AngleTransition(CameraEffects switched, bool twirl)
        : SwitchedTransition(switched, AutoEase::ElasticInOut), twirl(twirl) {}

protected:
    void Apply(float v, bool last) override {
        // The last step leaves out the easing and lands on a plain share of the range: with
        // `intensity` 1 that is 60 after a fade-in and 0 after a fade-out. Steps before it may
        // swing outside the range, since the elastic curve overshoots and is not clamped here.
        const float angle = last ? disabledAngle + (enabledAngle - disabledAngle) * Clamp01(v * intensity)
                                 : disabledAngle + (enabledAngle - disabledAngle) * easing(v) * intensity;
        if (twirl) {
            if (auto* target = dynamic_cast<TwirlEffect*>(effect.Get()))
                target->angle = angle;
        } else if (auto* target = dynamic_cast<VortexEffect*>(effect.Get())) {
            target->angle = angle;
        }
    }

    float disabledAngle = 0, enabledAngle = 60;
    bool twirl;
};

class BlackoutTransition : public SwitchedTransition {
public:
    BlackoutTransition() : SwitchedTransition(CameraEffects::Blackout, AutoEase::SineInOut) {}

protected:
    // The range runs downward, so a larger share gives a smaller number: share 0 sends 1.3, share
    // 0.5 sends 1.3 - 1.4 * 0.5 = 0.6, and share 1 sends -0.1.
    void Apply(float v, bool last) override {
        const float share = last ? Clamp01(v * intensity) : Clamp01(easing(v) * intensity);
        if (auto* target = dynamic_cast<BlackoutEffect*>(effect.Get()))
            target->SetTransition(disabledIntensity + (enabledIntensity - disabledIntensity) * share);
    }

    float disabledIntensity = 1.3f, enabledIntensity = -0.1f;
};

class EdgeDetectionTransition : public SwitchedTransition {
public:
    EdgeDetectionTransition() : SwitchedTransition(CameraEffects::Contouring, AutoEase::SineInOut) {}

protected:
    void Apply(float v, bool last) override {
        const float value = last ? Clamp01(v * intensity) : Clamp01(easing(v) * intensity);
        // One share drives both fields, so the edge-only look and the sampling distance grow
        // together and reach 0 together.
        if (auto* target = dynamic_cast<EdgeDetectionEffect*>(effect.Get()))
            target->edgesOnly = target->sampleDistance = value;
    }
};

// Writes nothing to the picture itself, yet its run still steps the value and takes as long as its
// speeds demand, so whoever waits for the run sees ordinary timing.
class GlobalFogTransition : public ImageEffectTransition {
protected:
    void Apply(float, bool) override {}
};

class DrunkTransition : public SwitchedTransition {
public:
    DrunkTransition() : SwitchedTransition(CameraEffects::Drunk, AutoEase::ElasticInOut) {}

protected:
    void Apply(float v, bool) override {
        // The elastic curve swings below 0 and above 1; the clamp flattens those swings before
        // they reach the effect.
        if (auto* target = dynamic_cast<DrunkEffect*>(effect.Get()))
            target->SetIntensity(Clamp01(easing(v) * intensity));
    }
};

class TiltTransition : public ImageEffectTransition {
public:
    // The camera is looked up once, here. Without one the error is logged and later runs still
    // keep their timing but tilt nothing.
    void Init() override {
        camera = VirtualCameraActivator::GetCamera();
        if (!camera)
            engine::LogError("Need old camera");
    }
    void NewTransition() override {
        // Drawn afresh for each fade-in and kept for the fade-out, so the view returns from the
        // same side. The size lies between 45 and 180: a draw of 0.5 gives 45 + 135 * 0.5 = 112.5,
        // and an even chance then decides the sign.
        enabledAngle = minAngle + (maxAngle - minAngle) * Clamp01(CustomRandom::FloatBaked());
        if (!CustomRandom::Chance(0.5f))
            enabledAngle = -enabledAngle;
    }

protected:
    void Apply(float v, bool) override {
        // Not clamped, so the view rocks past the drawn angle and back as the elastic curve does.
        if (camera)
            camera->lens.dutch = disabledAngle + (enabledAngle - disabledAngle) * AutoEase::ElasticInOut(v) * intensity;
    }
    void EndRun(bool enabling) override {
        if (!enabling && camera)
            camera->lens.dutch = 0;
    }

    engine::Ref<engine::VirtualCamera> camera;
    float disabledAngle = 0, minAngle = 45, maxAngle = 180, enabledAngle = 0;
};

/// The post-processing kinds: one overridable value of a settings kind of the active profile, eased from where it
/// stands to the kind's target and back to rest.
template <class Settings>
class ProfileTransition : public ImageEffectTransition {
public:
    ProfileTransition(float enabledTarget, Easer easing) : enabledTarget(enabledTarget), easing(std::move(easing)) {}

    // More than a query: it fetches the active profile and its settings again, so each caller goes
    // on with what is active at that moment. A missing controller, profile or settings kind leaves
    // `settings` null, which the other methods test before use.
    bool IsAvailable() override {
        profile = controller ? controller->GetActivePostProcessProfile() : nullptr;
        settings = profile ? profile->template Get<Settings>() : nullptr;
        return settings != nullptr;
    }
    void Init() override {
        if (!IsAvailable())
            return;
        // Starts from a known rest state, with the value at 0 and the settings kind switched off,
        // whatever the profile held before.
        Value() = engine::Overridable<float>(0);
        settings->enabled.Override(false);
    }

protected:
    // Overrides reach through `settings`, so it may be called only once that is known not to be
    // null.
    virtual engine::Overridable<float>& Value() = 0;
    virtual float RestValue() const { return 0; }

    void BeginRun(bool enabling) override {
        if (!IsAvailable())
            return;
        Value().overridden = true;
        // On the way out the value standing in the profile becomes the target, so it must be read
        // before the first `Apply` overwrites it. Ripples left at 10 fade from 10, for instance.
        target = enabling ? EnablingTarget() : Value().value;
        settings->enabled.Override(true);
    }
    virtual float EnablingTarget() { return enabledTarget; }
    void Apply(float v, bool) override {
        // Ripples fading in have a target of 10, so halfway, where the sine curve gives 0.5, an
        // `intensity` of 1 writes 5.
        if (settings)
            Value().value = target * easing(v) * intensity;
    }
    void EndRun(bool enabling) override {
        if (enabling || !settings)
            return;
        // Replaces the whole overridable rather than just its number, which also discards the flag
        // set by `BeginRun`.
        Value() = engine::Overridable<float>(RestValue());
        settings->enabled.Override(false);
    }

    // Shared ownership keeps the profile alive while `settings` points into it; the two must be
    // changed together, as `IsAvailable` does.
    std::shared_ptr<engine::PostProcessProfile> profile;
    Settings* settings = nullptr;
    float enabledTarget;
    float target = 0;
    // Can be changed between runs: `LensBendTransition` picks a new curve at the start of each.
    Easer easing;
};

class SpeedLinesTransition : public ProfileTransition<SpeedLinesSettings> {
public:
    SpeedLinesTransition() : ProfileTransition(1, AutoEase::SineInOut) {}

protected:
    engine::Overridable<float>& Value() override { return settings->strength; }
};

class RippleTransition : public ProfileTransition<RipplesSettings> {
public:
    RippleTransition() : ProfileTransition(10, AutoEase::SineInOut) {}

protected:
    engine::Overridable<float>& Value() override { return settings->strength; }
};

class CinematicBarsTransition : public ProfileTransition<BlackBarsSettings> {
public:
    // The back curve runs a little below 0 at its start and above 1 near its end, so the size does
    // too.
    CinematicBarsTransition() : ProfileTransition(1, AutoEase::BackInOut) {}
    /// The bars keep their pace while a cut-scene slows the game down.
    float DeltaTime() const override { return engine::Time::UnscaledDelta(); }

protected:
    engine::Overridable<float>& Value() override { return settings->size; }
};

class LensBendTransition : public ProfileTransition<LensDistortionSettings> {
public:
    LensBendTransition() : ProfileTransition(-70, AutoEase::SineOut) {}

protected:
    engine::Overridable<float>& Value() override { return settings->intensity; }
    void BeginRun(bool enabling) override {
        // Chosen from the value before the run's first step. A fade-out from 1 takes the elastic
        // curve, whose swings lie near 1 and so come first on the way down; a fade-out from 0.3,
        // like every fade-in, takes the smooth one.
        easing = !enabling && transitionValue > 0.5f ? Easer(AutoEase::ElasticIn) : Easer(AutoEase::SineOut);
        ProfileTransition::BeginRun(enabling);
    }
};

/// Colour grading: the effect is on whenever the profile's colour grading is, so only the value is overridden.
class GradingTransition : public ProfileTransition<ColorGradingSettings> {
public:
    using ProfileTransition::ProfileTransition;

    // The kind has to be active already, because `BeginRun` below, unlike the base version, does
    // not switch it on.
    bool IsAvailable() override { return ProfileTransition::IsAvailable() && settings->IsActive(); }

protected:
    void BeginRun(bool enabling) override {
        if (!IsAvailable())
            return;
        Value().overridden = true;
        target = enabling ? EnablingTarget() : Value().value;
    }
    void EndRun(bool enabling) override {
        if (!enabling && settings)
            Value() = Rest();
    }
    // Gives a whole overridable, not a number, because the kinds differ in the flag as well:
    // saturation rests as an override, while hue rests on a newly made 0.
    virtual engine::Overridable<float> Rest() const = 0;
};

class GrayscaleTransition : public GradingTransition {
public:
    // The squared curve starts slowly: halfway through, 0.5 * 0.5 = 0.25 of the target is written,
    // which is -25 at `intensity` 1.
    GrayscaleTransition() : GradingTransition(-100, AutoEase::QuadIn) {}
    void Init() override {
        if (IsAvailable())
            settings->saturation.Override(restSaturation);
    }

protected:
    // The resting saturation is not 0. `Apply` heads for 0 on the way out, and `EndRun` then puts
    // this value back.
    static constexpr float restSaturation = 8.8f;
    engine::Overridable<float>& Value() override { return settings->saturation; }
    engine::Overridable<float> Rest() const override {
        engine::Overridable<float> rest;
        rest.Override(restSaturation);
        return rest;
    }
};

class HueTransition : public GradingTransition {
public:
    // The 0 handed to the base never becomes the target, since `EnablingTarget` is overridden to
    // draw one.
    HueTransition() : GradingTransition(0, AutoEase::QuadInOut) {}
    void Init() override {
        if (IsAvailable())
            settings->hueShift = engine::Overridable<float>(0);
    }

protected:
    engine::Overridable<float>& Value() override { return settings->hueShift; }
    engine::Overridable<float> Rest() const override { return engine::Overridable<float>(0); }
    // A draw of 0.5 gives 0.5 * 180 + 30 = 120; the added 30 keeps even a draw of 0 from leaving
    // the hue where it was.
    float EnablingTarget() override { return CustomRandom::FloatBaked() * 180 + 30; }
    void BeginRun(bool enabling) override {
        // The drift would otherwise go on writing the hue in the same frames as the fade-out.
        if (!enabling)
            cycle.Stop();
        GradingTransition::BeginRun(enabling);
    }
    void Apply(float v, bool last) override {
        GradingTransition::Apply(v, last);
        // `last` is true at the end of both directions, so `enable` is what limits the drift to a
        // finished fade-in. Without a host the hue simply stays at its target.
        if (last && enable && host)
            cycle = host->StartRoutine(Cycle());
    }

private:
    /// An endless drift of the hue, a new target every 2 s, until a fade-out stops it.
    engine::Routine Cycle() {
        while (true) {
            if (!settings)
                co_return;
            // Each leg sets out from the hue the previous one reached, so changing targets causes
            // no jump.
            const float start = settings->hueShift.value;
            settings->hueShift.overridden = true;
            float to = CustomRandom::FloatBaked() * 180 + 30;
            if (!CustomRandom::Chance(0.5f))
                to = -to;
            // Time starts at 0 for each leg, so the loop waits at least one frame before a new
            // target is drawn; that wait is what keeps the endless outer loop from blocking the
            // game.
            for (float t = 0; t < 2;) {
                co_await engine::NextFrame();
                t += engine::Time::Delta();
                // Tested again after the wait, as `IsAvailable` may have changed the pointer in
                // the meantime. The factor 0.5 maps the 2 s onto 0 to 1: from 120 toward -60, with
                // `intensity` 1, the hue after 1 s is 120 - 180 * 0.5 = 30.
                if (settings)
                    settings->hueShift.value = start + (to - start) * AutoEase::QuadInOut(t * 0.5f * intensity);
            }
        }
    }

    // Kept so that a later fade-out can stop the drift, which has no end of its own while
    // `settings` is set.
    engine::Routine cycle;
};

} // namespace

engine::Routine ImageEffectTransition::PerformTransition() {
    // Remembered so that `BeginRun` and `EndRun` get the same direction even if `enable` is turned
    // during the waits; `Transitioning` itself follows the current flag.
    const bool enabling = enable;
    BeginRun(enabling);
    while (true) {
        const bool going = Transitioning();
        // Comes before the exit test so that the end value is applied too, with `last` set. A
        // value already at its end gets exactly one `Apply` and no wait.
        Apply(transitionValue, !going);
        if (!going)
            break;
        co_await engine::NextFrame();
    }
    EndRun(enabling);
}

// Builds the object without calling `Init`, which is left to the caller, as is a check for null.
// The switch has no default, so compilers that check enum switches can point out a kind not
// handled here.
std::shared_ptr<ImageEffectTransition> MakeImageEffectTransition(ImageEffectTransitionType type) {
    switch (type) {
    case ImageEffectTransitionType::Vortex: return std::make_shared<AngleTransition>(CameraEffects::Vortex, false);
    case ImageEffectTransitionType::Twirl: return std::make_shared<AngleTransition>(CameraEffects::Twirl, true);
    case ImageEffectTransitionType::Blackout: return std::make_shared<BlackoutTransition>();
    case ImageEffectTransitionType::EdgeDetection: return std::make_shared<EdgeDetectionTransition>();
    case ImageEffectTransitionType::Fog: return std::make_shared<GlobalFogTransition>();
    case ImageEffectTransitionType::Drunk: return std::make_shared<DrunkTransition>();
    case ImageEffectTransitionType::Tilt: return std::make_shared<TiltTransition>();
    case ImageEffectTransitionType::Hue: return std::make_shared<HueTransition>();
    case ImageEffectTransitionType::Grayscale: return std::make_shared<GrayscaleTransition>();
    case ImageEffectTransitionType::SpeedLines: return std::make_shared<SpeedLinesTransition>();
    case ImageEffectTransitionType::LensBend: return std::make_shared<LensBendTransition>();
    case ImageEffectTransitionType::Ripple: return std::make_shared<RippleTransition>();
    case ImageEffectTransitionType::CinematicBars: return std::make_shared<CinematicBarsTransition>();
    // Not a kind of its own: a caller has to settle on a concrete one first.
    case ImageEffectTransitionType::Random: return nullptr;
    }
    // Reached only by a number outside the enum's named values.
    return nullptr;
}

// Pairs each value with the name it goes by in reflected data. A new kind needs an entry here as
// well as a case in `MakeImageEffectTransition`.
void Describe(engine::TypeBuilder<ImageEffectTransitionType>& type) {
    type.Value("Random", ImageEffectTransitionType::Random)
        .Value("Vortex", ImageEffectTransitionType::Vortex)
        .Value("Twirl", ImageEffectTransitionType::Twirl)
        .Value("Blackout", ImageEffectTransitionType::Blackout)
        .Value("EdgeDetection", ImageEffectTransitionType::EdgeDetection)
        .Value("Fog", ImageEffectTransitionType::Fog)
        .Value("Drunk", ImageEffectTransitionType::Drunk)
        .Value("Tilt", ImageEffectTransitionType::Tilt)
        .Value("Hue", ImageEffectTransitionType::Hue)
        .Value("Grayscale", ImageEffectTransitionType::Grayscale)
        .Value("SpeedLines", ImageEffectTransitionType::SpeedLines)
        .Value("LensBend", ImageEffectTransitionType::LensBend)
        .Value("Ripple", ImageEffectTransitionType::Ripple)
        .Value("CinematicBars", ImageEffectTransitionType::CinematicBars);
}

} // namespace holdvane
