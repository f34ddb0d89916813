/*
 * Keeps one transition instance for each usable setup and runs it on behalf of whichever user
 * asks. Enabling finds an instance by the user's type, stores it in the user and starts the
 * fade-in; disabling takes the stored instance back, so the fade-out runs on the same one. The
 * running routine belongs to the instance, not the user, so a later request on a shared instance
 * replaces the run under way. Lookups find nothing until Init has filled the list from the scene's
 * setups.
 */
#include "presentation/effects/power_up_image_effect_manager.h"

#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "presentation/effects/camera_effect_controller.h"
#include "presentation/effects/image_effect_power_up.h"

#include <algorithm>

namespace holdvane {

engine::Ref<PowerUpImageEffectManager> PowerUpImageEffectManager::Instance() {
    if (!instance) {
        engine::LogError("FOOOOOT");
        instance = engine::Scenes::FindComponent<PowerUpImageEffectManager>();
    }
    return instance;
}

void PowerUpImageEffectManager::OnCreate() {
    instance = *this;
    if (!controller)
        controller = GetComponent<CameraEffectController>();
}

void PowerUpImageEffectManager::OnStart() {
    Init();
}

void PowerUpImageEffectManager::OnDestroy() {
    activePowerUp.reset();
    // Only the registered manager unregisters, so destroying an older one leaves a newer one in
    // place.
    if (instance.Get() == this)
        instance = {};
}

void PowerUpImageEffectManager::Init() {
    transitionInstances.clear();
    for (const ImageEffectTransitionSetup& setup : transitions) {
        auto made = GetTransitionInstance(setup);
        // A setup of kind Random or an unknown kind makes nothing, so the list can be shorter than
        // the setups and its indices need not match theirs.
        if (!made)
            continue;
        // Comes after the effect, intensity, controller and host have been filled in, so the
        // kind's own Init can use them.
        made->Init();
        transitionInstances.push_back(std::move(made));
    }
}

std::shared_ptr<ImageEffectTransition>
PowerUpImageEffectManager::GetTransitionInstance(const ImageEffectTransitionSetup& setup) {
    auto made = MakeImageEffectTransition(setup.type);
    if (!made)
        return nullptr;
    made->type = setup.type;
    made->effect = setup.effect;
    made->intensity = setup.intensity;
    made->controller = controller;
    made->host = *this;
    return made;
}

std::shared_ptr<ImageEffectTransition> PowerUpImageEffectManager::GetTransition(ImageEffectTransitionType type) {
    if (type != ImageEffectTransitionType::Random) {
        for (const auto& made : transitionInstances)
            if (made->type == type && made->IsAvailable())
                return made;
        return nullptr;
    }
    // Every available instance is equally likely.
    std::vector<std::shared_ptr<ImageEffectTransition>> available;
    for (const auto& made : transitionInstances)
        if (made->IsAvailable())
            available.push_back(made);
    if (available.empty())
        return nullptr;
    return available[static_cast<std::size_t>(engine::Random::Shared().Range(0, static_cast<int>(available.size())))];
}

void PowerUpImageEffectManager::StartTransition(IImageEffectTransitionUser& user, bool enable, bool /*randomized*/) {
    std::shared_ptr<ImageEffectTransition> transition;
    if (auto* powerUp = dynamic_cast<ImageEffectPowerUp*>(&user)) {
        if (enable && activePowerUp && activePowerUp.get() != powerUp) {
            // The local copy keeps the earlier power-up alive through ClearPowerUp, even if that
            // call leads back here and resets activePowerUp. Clearing before the lookup also means
            // that a shared instance ends in the new fade-in, not the old fade-out.
            const auto previous = activePowerUp;
            previous->ClearPowerUp();
        }
        if (enable) {
            // The power-up must already be owned by a shared_ptr, or shared_from_this throws.
            activePowerUp = std::static_pointer_cast<ImageEffectPowerUp>(powerUp->shared_from_this());
            transition = GetTransition(user.TransitionType());
            user.SetUserTransition(transition);
        } else {
            // A power-up that was already displaced still fades out, but must not drop its
            // successor's claim.
            if (activePowerUp.get() == powerUp)
                activePowerUp.reset();
            transition = user.GetUserTransition();
        }
    } else if (enable) {
        transition = GetTransition(user.TransitionType());
        user.SetUserTransition(transition);
    } else {
        transition = user.GetUserTransition();
    }
    // Null when no instance of the type is available, or when a user disables without having got
    // one.
    if (!transition)
        return;
    if (enable)
        transition->NewTransition();
    // Two runs of one instance would both write the same effect quantity each frame.
    transition->run.Stop();
    transition->run = StartRoutine(transition->GetTransition(enable));
}

void PowerUpImageEffectManager::Preview(int type) {
    // Goes first, while the preview user still holds the old instance.
    EndPreview();
    preview.type = static_cast<ImageEffectTransitionType>(type);
    StartTransition(preview, true);
}

void PowerUpImageEffectManager::EndPreview() {
    if (preview.transition)
        StartTransition(preview, false);
    // The fade-out goes on, since the manager's list also owns the instance; a second call finds
    // nothing to end.
    preview.transition.reset();
}

void ImageEffectTransitionSetup::Describe(engine::TypeBuilder<ImageEffectTransitionSetup>& type) {
    type.Field("type", &ImageEffectTransitionSetup::type);
    type.Field("effect", &ImageEffectTransitionSetup::effect);
    type.Field("intensity", &ImageEffectTransitionSetup::intensity);
}

void PowerUpImageEffectManager::Describe(engine::TypeBuilder<PowerUpImageEffectManager>& type) {
    type.Base<engine::Component>();
    type.Field("transitions", &PowerUpImageEffectManager::transitions);
    type.Field("controller", &PowerUpImageEffectManager::controller);
    type.Command("Preview", &PowerUpImageEffectManager::Preview);
    type.Command("EndPreview", &PowerUpImageEffectManager::EndPreview);
}

} // namespace holdvane
