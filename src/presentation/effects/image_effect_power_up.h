#pragma once

#include "combat/powerups/power_up.h"
#include "presentation/effects/image_effect_transition.h"

#include <memory>

namespace Velmoran::Audio {
class ICoreAudioSource;
}

namespace holdvane {

struct ImageEffectPowerUpData : PowerUpData {
    ImageEffectTransitionType transitionType = ImageEffectTransitionType::Random;
    static void Describe(engine::TypeBuilder<ImageEffectPowerUpData>& type);
};

/// Disturbs the view of the device that applies it for as long as it lasts (twisted, darkened, drained of colour,
/// tilted, bent, hue-cycled), with a warbling hum; the view comes back when it clears.
class ImageEffectPowerUp : public PowerUp, public IImageEffectTransitionUser {
public:
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;
    void ClearPowerUp() override;

    std::shared_ptr<ImageEffectTransition> GetUserTransition() const override { return transition; }
    void SetUserTransition(std::shared_ptr<ImageEffectTransition> value) override { transition = std::move(value); }
    ImageEffectTransitionType TransitionType() const override;

    std::shared_ptr<ImageEffectTransition> transition;
    std::shared_ptr<Velmoran::Audio::ICoreAudioSource> source;
};

} // namespace holdvane
