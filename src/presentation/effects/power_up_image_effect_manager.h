#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "presentation/effects/image_effect_transition.h"

#include <memory>
#include <vector>

namespace holdvane {

class ImageEffectPowerUp;

/// How the scene sets up one transition: its kind, the camera effect it drives and how far it goes.
struct ImageEffectTransitionSetup {
    ImageEffectTransitionType type = ImageEffectTransitionType::Random;
    engine::Ref<engine::Component> effect;
    float intensity = 1;

    static void Describe(engine::TypeBuilder<ImageEffectTransitionSetup>& type);
};

/// The match camera's one instance of each configured transition, run on request for any user: a fade-in when the
/// user enables it, a fade-out of the same instance when it disables it. Users asking for one type share its
/// instance. At most one image-effect power-up holds a transition: a new one clears the one before.
class PowerUpImageEffectManager : public engine::Component {
public:
    /// The singleton; looked for in the scene, with an error, when it was not set.
    static engine::Ref<PowerUpImageEffectManager> Instance();
    static engine::Ref<PowerUpImageEffectManager> Existing() { return instance; }

    void Init();
    /// The first available instance of that type; for `Random` one of the available instances at random.
    std::shared_ptr<ImageEffectTransition> GetTransition(ImageEffectTransitionType type);
    void StartTransition(IImageEffectTransitionUser& user, bool enable, bool randomized = false);

    const std::vector<std::shared_ptr<ImageEffectTransition>>& Instances() const { return transitionInstances; }

    /// Fades in the transition of that type (a value of `ImageEffectTransitionType`) alone, to look at it; the
    /// one shown before fades out.
    void Preview(int type);
    void EndPreview();

    std::vector<ImageEffectTransitionSetup> transitions;
    engine::Ref<CameraEffectController> controller;

    static void Describe(engine::TypeBuilder<PowerUpImageEffectManager>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    std::shared_ptr<ImageEffectTransition> GetTransitionInstance(const ImageEffectTransitionSetup& setup);

    std::vector<std::shared_ptr<ImageEffectTransition>> transitionInstances;
    std::shared_ptr<ImageEffectPowerUp> activePowerUp;

    struct PreviewUser : IImageEffectTransitionUser {
        std::shared_ptr<ImageEffectTransition> GetUserTransition() const override { return transition; }
        void SetUserTransition(std::shared_ptr<ImageEffectTransition> value) override { transition = std::move(value); }
        ImageEffectTransitionType TransitionType() const override { return type; }
        std::shared_ptr<ImageEffectTransition> transition;
        ImageEffectTransitionType type = ImageEffectTransitionType::Random;
    };
    PreviewUser preview;
    static inline engine::Ref<PowerUpImageEffectManager> instance;
};

} // namespace holdvane
