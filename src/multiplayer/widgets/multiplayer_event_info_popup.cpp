/*
 * Shows a countdown and colours it, once per frame. `OnFrame` picks the running event's end or the
 * next event's start from the static values, lets `UpdateTimer` refresh the text, then works out
 * `animatedColor` from a gradient or by fading back to the default. `SetColor` finally passes that
 * colour to the frame and header. Text and colour are both cached, so the controls are touched
 * only when something visible changes.
 */
#include "multiplayer/widgets/multiplayer_event_info_popup.h"

#include "engine/canvas/image.h"
#include "engine/core/time.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "ui/controls/label.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {
/// The countdown blinks below this, s.
constexpr float blinkBelow = 10;
} // namespace

// Minutes are not carried into hours: 3600 gives "60:00".
std::string MultiplayerEventInfoPopup::TimeString(int seconds) {
    return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
}

void MultiplayerEventInfoPopup::OnStart() {
    HudWindow::OnStart();
    animatedColor = defaultColor;
    SetColor();
}

void MultiplayerEventInfoPopup::OnFrame() {
    // Cleared every frame and set again by `GetColorFromGradient`, so it tells the fade below
    // whether a gradient supplied this frame's colour.
    isBlinking = false;
    const float countdown = eventRunning ? timeToEventEnd : timeToNextEvent;
    UpdateTimer(eventRunning ? timeToEventEndKey : timeToNextEventKey, countdown);
    if (countdown < blinkBelow)
        animatedColor = GetColorFromGradient(eventRunning ? blinkingToEventEnd : blinkingToNextEvent, countdown);
    if (!isBlinking) {
        // A frame of 0.02 s closes 20% of the gap to the default colour. The clamp makes frames of
        // 0.1 s or longer land exactly on it instead of overshooting.
        const float t = std::clamp(engine::Time::Delta() * 10, 0.f, 1.f);
        animatedColor = animatedColor + (defaultColor - animatedColor) * t;
    }
    SetColor();
}

void MultiplayerEventInfoPopup::UpdateTimer(const std::string& key, float seconds) {
    // An infinite or NaN time has no whole number of seconds, so the label keeps its last text.
    if (!std::isfinite(seconds))
        return;
    // Fractions are cut, not rounded: 9.9 s shows as "0:09".
    const int whole = engine::ToInt(std::trunc(seconds));
    if (whole == cachedSeconds)
        return;
    cachedSeconds = whole;
    if (header)
        header->SetText(key, {TimeString(whole)});
}

engine::Color MultiplayerEventInfoPopup::GetColorFromGradient(const engine::Gradient& gradient, float t) {
    isBlinking = true;
    // A cycle of zero or less would break the division below, so it counts as one second.
    const float cycle = blinkCycleDuration > 0 ? blinkCycleDuration : 1;
    // Maps the time to a position within the cycle: 2.5 s with a 2 s cycle leaves 0.5 s, which is
    // 0.25 along the gradient. As the countdown falls, the gradient is run from its end to its
    // start.
    return gradient.Evaluate(std::fmod(t, cycle) / cycle);
}

void MultiplayerEventInfoPopup::SetColor() {
    if (animatedColor == currentColor)
        return;
    if (frame)
        frame->SetColor(animatedColor);
    if (header)
        header->SetColor(animatedColor);
    currentColor = animatedColor;
}

void MultiplayerEventInfoPopup::Describe(engine::TypeBuilder<MultiplayerEventInfoPopup>& type) {
    type.Base<Velmoran::UI::HudWindow>();
    type.Field("frame", &MultiplayerEventInfoPopup::frame);
    type.Field("header", &MultiplayerEventInfoPopup::header);
    type.Field("defaultColor", &MultiplayerEventInfoPopup::defaultColor);
    type.Field("blinkingToNextEvent", &MultiplayerEventInfoPopup::blinkingToNextEvent);
    type.Field("blinkingToEventEnd", &MultiplayerEventInfoPopup::blinkingToEventEnd);
    type.Field("blinkCycleDuration", &MultiplayerEventInfoPopup::blinkCycleDuration);
    type.Field("timeToNextEventKey", &MultiplayerEventInfoPopup::timeToNextEventKey);
    type.Field("timeToEventEndKey", &MultiplayerEventInfoPopup::timeToEventEndKey);
}

} // namespace holdvane
