/*
 * Runs a one-off countdown for a button: the first start fixes an end time on the system clock,
 * and the time left is worked out from it on each request. The length comes from a remote
 * parameter when that is usable, otherwise from the component's own default.
 */
#include "store/limited_time_button.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/effects/effect.h"
#include "services/remoteconfig/plugin_manager_util.h"

#include <charconv>
#include <chrono>

namespace holdvane {

namespace {

std::int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

float LimitedTimeButton::OfferHours() const {
    if (!remoteHoursParameter.empty())
        if (const auto remote = PluginManagerUtil::GetRemoteParameter(remoteHoursParameter)) {
            float hours = 0;
            const char* end = remote->data() + remote->size();
            // The whole text must be a number: "1.5" gives 1.5 hours, while "12h" stops before the
            // end and falls back to `defaultHours`, as do zero and negative values.
            if (const auto [at, error] = std::from_chars(remote->data(), end, hours);
                error == std::errc() && at == end && hours > 0)
                return hours;
        }
    return defaultHours;
}

void LimitedTimeButton::StartOffer() {
    // Nothing here resets the flag, so repeated calls neither extend the offer nor replay the
    // effect.
    if (offerStarted)
        return;
    offerStarted = true;
    // The length is read only once, here; a remote value that changes later does not move the end.
    // An offer of 1.5 hours ends 5400 seconds from now.
    endTime = UnixNow() + static_cast<std::int64_t>(OfferHours() * 3600.f);
    Object().SetActive(true);
    if (effect)
        effect->Play();
}

std::int64_t LimitedTimeButton::SecondsLeft() const {
    return offerStarted ? std::max<std::int64_t>(endTime - UnixNow(), 0) : 0;
}

void LimitedTimeButton::Describe(engine::TypeBuilder<LimitedTimeButton>& type) {
    type.Name("Holdvane.UI.LimitedTimeButton");
    type.Base<engine::Component>();
    type.Field("remoteHoursParameter", &LimitedTimeButton::remoteHoursParameter);
    type.Field("defaultHours", &LimitedTimeButton::defaultHours);
    type.Field("effect", &LimitedTimeButton::effect);
    type.Command("StartOffer", &LimitedTimeButton::StartOffer);
    type.Command("OfferStarted", &LimitedTimeButton::OfferStarted);
}

} // namespace holdvane
