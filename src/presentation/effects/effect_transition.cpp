#include "presentation/effects/effect_transition.h"

#include "engine/core/time.h"

namespace holdvane {

float EffectTransition::DeltaTime() const {
    return engine::Time::Delta();
}

bool EffectTransition::Transitioning() {
    if (enable) {
        transitionValue += DeltaTime() * enableSpeed;
        if (transitionValue >= 1) {
            transitionValue = 1;
            return false;
        }
        return true;
    }
    transitionValue -= DeltaTime() * disableSpeed;
    if (transitionValue <= 0) {
        transitionValue = 0;
        return false;
    }
    return true;
}

bool EffectTransition::EnteringState() {
    if (enable)
        return Transitioning();
    if (!Transitioning())
        enable = true;
    return true;
}

bool EffectTransition::ExitingState() {
    if (!enable)
        return Transitioning();
    if (!Transitioning())
        enable = false;
    return true;
}

engine::Routine EffectTransition::GetTransition(std::optional<bool> enabling) {
    enable = enabling ? *enabling : !enable;
    return PerformTransition();
}

engine::Routine EffectTransition::PerformTransition() {
    while (Transitioning())
        co_await engine::NextFrame();
}

} // namespace holdvane
