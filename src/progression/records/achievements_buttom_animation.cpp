#include "progression/records/achievements_buttom_animation.h"

#include "engine/canvas/image.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"

#include <cmath>

namespace holdvane {

void AchievementsButtomAnimation::OnFrame() {
    time += engine::Time::UnscaledDelta();
    if (loopTime > 0)
        time = std::fmod(time, loopTime);
    SetAlpha(alphaCurve.Evaluate(loopTime > 0 ? time / loopTime : 0));
}

void AchievementsButtomAnimation::OnDisable() {
    SetAlpha(1);
}

void AchievementsButtomAnimation::SetAlpha(float alpha) {
    for (const auto& image : glowImages)
        if (image)
            image->SetColor(image->GetColor().WithAlpha(alpha));
}

void AchievementsButtomAnimation::Describe(engine::TypeBuilder<AchievementsButtomAnimation>& type) {
    type.Base<engine::Component>();
    type.Field("glowImages", &AchievementsButtomAnimation::glowImages);
    type.Field("alphaCurve", &AchievementsButtomAnimation::alphaCurve);
    type.Field("loopTime", &AchievementsButtomAnimation::loopTime);
}

} // namespace holdvane
