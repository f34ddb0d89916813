#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/date_time.h"

#include <functional>
#include <memory>
#include <optional>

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

    /// One direct request of the older plain-text date endpoint (the setting "dateEndpointHost" of "core_time").
    struct TimeRequest {
        /// None while it runs; then whether a date was read.
        std::optional<bool> timeRecived;
        engine::DateTime timeFromServer{};
        float timeout = 5; ///< s of game time
    };
    using RequestCallback = std::function<void(const std::shared_ptr<TimeRequest>&)>;

    /// Asks the date endpoint once, on the engine host, and calls back with the finished request: a date read, or
    /// none after an error, an answer that is no date, or `timeout` seconds of game time without an answer.
    static void RequestServerTime(RequestCallback callBack, float timeout);
    static void RequestServerTimePersistant(RequestCallback callBack, float timeout) {
        RequestServerTime(std::move(callBack), timeout);
    }
    /// Asks again and again, a tenth of a second apart, until a request reads a date; then calls back with it.
    static engine::Routine PersistantRequest(RequestCallback callBack, float timeout);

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
