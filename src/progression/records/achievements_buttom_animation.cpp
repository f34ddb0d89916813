/*
 * Writes the curve's alpha for the current time to each glow that is set, then advances the time,
 * so a frame shows the step made by the frame before.
 */
#include "progression/records/achievements_buttom_animation.h"

#include "engine/canvas/image.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"

namespace holdvane {

namespace {
/// The step of a frame that ignores the game's time scale, in s.
constexpr float FixedFrame = 0.016f;
} // namespace

void AchievementsButtomAnimation::OnFrame() {
    SetAlpha(curve.Evaluate(time));
    // The overshoot past 1 is dropped, not carried over. At speed 1 with the fixed step, 63 steps
    // reach about 1.008, that value is shown for one frame, and the loop starts again at exactly
    // 0.
    if (time >= 1)
        time = 0;
    else
        time += (ignoreTimeScale ? FixedFrame : engine::Time::Delta()) * speed;
}

void AchievementsButtomAnimation::OnDisable() {
    SetAlpha(1);
}

void AchievementsButtomAnimation::SetAlpha(float alpha) {
    for (const auto& image : glows)
        if (image)
            image->SetColor(image->GetColor().WithAlpha(alpha));
}

void AchievementsButtomAnimation::Describe(engine::TypeBuilder<AchievementsButtomAnimation>& type) {
    using A = AchievementsButtomAnimation;
    type.Base<engine::Component>();
    type.Field("glows", &A::glows).Formerly("glowImages");
    type.Field("curve", &A::curve).Formerly("alphaCurve");
    type.Field("speed", &A::speed);
    type.Field("time", &A::time);
    type.Field("ignoreTimeScale", &A::ignoreTimeScale);
}

} // namespace holdvane
