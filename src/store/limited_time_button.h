#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <string>

namespace Velmoran::Effects {
class Effect;
}

namespace holdvane {

/// A button for an offer that lasts a limited time. Its offer starts once: the button shows with its effect, and the
/// offer ends the remote number of hours later (`defaultHours` while the remote value is missing or not a number).
class LimitedTimeButton : public engine::Component {
public:
    void StartOffer();

    bool OfferStarted() const { return offerStarted; }
    /// Unix time, in seconds, at which the offer ends; 0 before it starts.
    std::int64_t EndTime() const { return endTime; }
    /// Seconds left of the offer, 0 before it starts and once it is over.
    std::int64_t SecondsLeft() const;
    /// The offer's length in hours: the remote value when it reads as a positive number, else `defaultHours`.
    float OfferHours() const;

    std::string remoteHoursParameter;
    float defaultHours = 24;
    engine::Ref<Velmoran::Effects::Effect> effect;

    static void Describe(engine::TypeBuilder<LimitedTimeButton>& type);

private:
    bool offerStarted = false;
    std::int64_t endTime = 0;
};

} // namespace holdvane
