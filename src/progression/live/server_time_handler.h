#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/math/date_time.h"

#include <functional>

namespace holdvane {

/// Where every wall-clock timer of the progression takes "now": the framework's server date-time service.
///
/// A request is answered at once when the service already holds a time, else when the first one arrives, and
/// again after every later refresh (success) or final failure. Callers that must act once guard their callback
/// themselves. The handlers go with `owner`, so a destroyed owner is never called back.
class ServerTimeHandler {
public:
    using Callback = std::function<void(engine::DateTime)>;

    /// With no date-time service, `failed` gets the zero date at once.
    static void RequestServerTime(const engine::Tracked& owner, Callback success, Callback failed = {});

    /// The time handed out last, on success or failure; the zero date before the first.
    static engine::DateTime LastResult() { return lastResult; }
    static void SetLastResult(engine::DateTime value) { lastResult = value; }

    /// When false, every request first gets the device's local time. Nothing in the game switches it off.
    static inline bool Enabled = true;

private:
    static inline engine::DateTime lastResult{};
};

/// One running countdown's remaining time, refreshed once a second by its owner's routine; screens show it.
class TimerTracker : public engine::Tracked {
public:
    /// Stores `value` as it is and reports it, as zero when it has run out.
    void UpdateTimer(engine::TimeSpan value);

    engine::DateTime startTime{};
    engine::TimeSpan value{}; ///< unclamped
    /// Set by the owner to end its tracking routine at the routine's next step.
    bool StopTimer = false;
    engine::Event<engine::TimeSpan> TimerUpdated;
};

} // namespace holdvane
