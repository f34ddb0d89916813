#pragma once

#include "foundation/timing/timing_host.h"

#include <cmath>
#include <functional>
#include <string_view>
#include <type_traits>

namespace Velmoran {

/// When in a frame a repeated call would like to run. A scheduler steps every routine in its own pass, so the
/// choice changes nothing; the forms that take it behave as those that do not.
enum class UpdatePhase { Update, FixedUpdate, LateUpdate };

/// The operations that a scheduler class offers on its shared instance, and what its instances share: the shared
/// instance itself and the pending replacement of the waits. `Self` gives `Now()`, its clock, and
/// `FindOrCreateShared()`.
template <class Self>
class TimingScheduler : public TimingHost {
public:
    using TimingHost::WaitUntilDone;

    /// The shared instance, found or made when there is none.
    static Self& Instance();
    static void SetInstance(Ref<Self> host) { shared = host; }
    static bool HasInstance() { return static_cast<bool>(shared); }

    static Routine RunCoroutine(Routine routine) { return Instance().RunCoroutineOnInstance(std::move(routine)); }
    static Routine RunOnMultiThread(Routine routine) {
        return Instance().RunCoroutineOnMultiThread(std::move(routine));
    }
    /// These make no shared instance: without one they answer false.
    static bool KillCoroutine(const Routine& routine) { return shared && shared->KillCoroutineOnInstance(routine); }
    static bool KillCoroutine(std::string_view routineName) {
        return shared && shared->KillCoroutineOnInstance(routineName);
    }
    static bool KillMultiThread(const Routine& routine) {
        return shared && shared->KillCoroutineOnMultiThread(routine);
    }
    static bool KillMultiThread(std::string_view routineName) {
        return shared && shared->KillCoroutineOnMultiThread(routineName);
    }

    /// Disables the shared instance, which holds its main lane's routines where they are; its worker lane goes on.
    static void PauseAllCoroutines();
    static void ResumeAllCoroutines();
    /// Destroys the shared instance with every routine on it.
    static void KillAllCoroutines();

    /// The clock plus `waitTime` seconds (NaN counts as 0), for a routine to yield.
    static float WaitForSeconds(float waitTime) { return Self::Now() + (std::isnan(waitTime) ? 0.f : waitTime); }
    /// The same on the worker lane's clock. Throws when there is no shared instance.
    static float WaitForSecondsInMultiThread(float waitTime) {
        return (*shared).TimeCache() + (std::isnan(waitTime) ? 0.f : waitTime);
    }

    /// See `TimingHost::WaitUntilDone`, on the shared instance.
    static float WaitUntilDone(const Routine& other, bool warnIfNotFound = true) {
        Self& host = Instance();
        return host.WaitUntilDone(other, warnIfNotFound, &host);
    }

    /// Calls `action` once `delay` seconds have passed on the clock; at once when `delay` is not above 0. Gives the
    /// routine that waits, if there is one.
    static Routine CallDelayed(float delay, std::function<void()> action);
    template <class T>
    static Routine CallDelayed(T reference, float delay, std::type_identity_t<std::function<void(T)>> action) {
        if (!action)
            return {};
        return CallDelayed(delay,
                           [reference = std::move(reference), action = std::move(action)] { action(reference); });
    }
    /// Calls `action` every `period` seconds while at most `timeframe` seconds have passed since the start, then
    /// `onDone`. The first call comes a period after the start.
    static Routine CallPeriodically(float timeframe, float period, std::function<void()> action,
                                    std::function<void()> onDone = {});
    static Routine CallPeriodically(float timeframe, float period, UpdatePhase, std::function<void()> action,
                                    std::function<void()> onDone = {}) {
        return CallPeriodically(timeframe, period, std::move(action), std::move(onDone));
    }
    /// Calls `action` at every pass while at most `timeframe` seconds have passed since the start, then `onDone`.
    static Routine CallContinuously(float timeframe, std::function<void()> action, std::function<void()> onDone = {}) {
        return CallPeriodically(timeframe, 0, std::move(action), std::move(onDone));
    }
    static Routine CallContinuously(float timeframe, UpdatePhase, std::function<void()> action,
                                    std::function<void()> onDone = {}) {
        return CallContinuously(timeframe, std::move(action), std::move(onDone));
    }
    /// A missing `action` fails at its first call, which ends the routine with an error.
    template <class T>
    static Routine CallContinuously(T reference, float timeframe, std::type_identity_t<std::function<void(T)>> action,
                                    std::type_identity_t<std::function<void(T)>> onDone = {}) {
        std::function<void()> done;
        if (onDone)
            done = [reference, onDone = std::move(onDone)] { onDone(reference); };
        return RunCoroutine(RepeatedCall(
            &Self::Now, timeframe, 0, [reference, action = std::move(action)] { action(reference); }, std::move(done)));
    }
    template <class T>
    static Routine CallContinuously(T reference, float timeframe, UpdatePhase,
                                    std::type_identity_t<std::function<void(T)>> action,
                                    std::type_identity_t<std::function<void(T)>> onDone = {}) {
        return CallContinuously(std::move(reference), timeframe, std::move(action), std::move(onDone));
    }

protected:
    float Clock() const override { return Self::Now(); }
    PendingReplacement& Replacement() const override { return pending; }

    void OnCreate() override;
    void OnDestroy() override;

private:
    static inline Ref<Self> shared;
    static inline PendingReplacement pending;
};

} // namespace Velmoran
