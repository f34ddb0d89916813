/*
 * Starts a view disturbance and its looping sound when the power-up is applied to a car, and fades
 * both out when it clears, leaving the choice and running of the transition to the manager.
 */
#include "presentation/effects/image_effect_power_up.h"

#include "engine/reflect/type_builder.h"
#include "presentation/audio/core_audio_source.h"
#include "presentation/effects/power_up_image_effect_manager.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "progression/live/features.h"

namespace holdvane {

// Data of another record type counts as `Random`, for which `MakeImageEffectTransition` gives
// null.
ImageEffectTransitionType ImageEffectPowerUp::TransitionType() const {
    const auto* record = dynamic_cast<const ImageEffectPowerUpData*>(data.get());
    return record ? record->transitionType : ImageEffectTransitionType::Random;
}

bool ImageEffectPowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    viewID = id;
    if (!FindCar(&on, id))
        return false;
    const auto minimal = Features::MinimalUI();
    // Under the minimal UI both picture and sound are left out, but the use is still counted and
    // the base still applies; `source` is then not set here.
    if (!(minimal && minimal->Enabled())) {
        if (const auto manager = PowerUpImageEffectManager::Instance())
            manager->StartTransition(*this, true);
        source = GameplayVisualSettings::PlayAudio("ImageEffectLoop");
    }
    Count("ImageEffect");
    return PowerUp::ApplyPowerUp(on, id);
}

void ImageEffectPowerUp::ClearPowerUp() {
    // Holds this object until the end of the call, in case a step below drops the last other
    // reference.
    const auto keep = weak_from_this().lock();
    if (const auto manager = PowerUpImageEffectManager::Existing())
        manager->StartTransition(*this, false);
    if (source) {
        source->FadeOut(0.5f);
        source.reset();
    }
    PowerUp::ClearPowerUp();
}

void ImageEffectPowerUpData::Describe(engine::TypeBuilder<ImageEffectPowerUpData>& type) {
    type.Base<PowerUpData>();
    type.Field("transitionType", &ImageEffectPowerUpData::transitionType);
}

} // namespace holdvane
