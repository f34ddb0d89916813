/*
 * Runs a timed bonus from the moment time is added until its target passes. Added time either
 * moves the target of a running booster or waits in `pending` for the wall clock, whose answer
 * sets the target and calls StartTimer. That starts the Track routine, which re-reads the target
 * each second and ends in TimerFinished. A stored booster enters through CheckState instead.
 */
#include "progression/loot/timed_booster.h"

#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "progression/live/server_time_handler.h"

#include <cmath>

namespace holdvane {

void TimedBooster::BoosterTimeAquired(engine::TimeSpan duration) {
    if (isActive) {
        // Track reads the target anew at each tick, so the running countdown picks up the later
        // end without a restart or an event.
        timeOutTarget = timeOutTarget + duration;
        return;
    }
    pending = pending + duration;
    if (waitingForTime)
        return;
    waitingForTime = true;
    // The wall clock may answer again later; only the first answer starts the booster.
    const std::weak_ptr<TimedBooster> weak = weak_from_this();
    // Shared, so that copies of the callback see one flag.
    const auto once = std::make_shared<bool>(false);
    ServerTimeHandler::RequestServerTime(*this, [weak, once](engine::DateTime now) {
        const auto booster = weak.lock();
        if (!booster || std::exchange(*once, true))
            return;
        booster->waitingForTime = false;
        // Additions of 1 h and 30 min made during the wait give now + 1 h 30 min; `pending`
        // returns to zero for the next wait.
        booster->timeOutTarget = now + std::exchange(booster->pending, engine::TimeSpan{});
        booster->StartTimer(now);
    });
}

void TimedBooster::CheckState(engine::DateTime now) {
    if (!isActive)
        return;
    if (timeOutTarget > now) {
        StartTimer(now);
        return;
    }
    isActive = false;
    BoosterEnded.Raise(*this);
    AnyChanged.Raise(*this);
}

void TimedBooster::StartTimer(engine::DateTime startTime) {
    if (timer)
        timer->StopTimer = true;
    // The new tracker must be in `timer` before the routine starts, since Track gives up when its
    // tracker is not the current one.
    timer = std::make_shared<TimerTracker>();
    timer->startTime = startTime;
    if (Velmoran::Core::EngineHost)
        Velmoran::Core::EngineHost->StartRoutine(Track(weak_from_this(), timer));
    isActive = true;
    BoosterStarted.Raise(*this);
    AnyChanged.Raise(*this);
}

void TimedBooster::StopTimer() {
    if (timer)
        timer->StopTimer = true;
}

void TimedBooster::TimerFinished() {
    // The state is cleared before the events, so a handler that adds time finds an inactive
    // booster and begins a new run.
    timer.reset();
    isActive = false;
    BoosterEnded.Raise(*this);
    AnyChanged.Raise(*this);
}

// Holds the booster weakly, so a countdown does not keep it alive between ticks.
engine::Routine TimedBooster::Track(std::weak_ptr<TimedBooster> booster, std::shared_ptr<TimerTracker> tracker) {
    const double started = engine::Time::PreciseUnscaledNow();
    // A tracker that a newer countdown replaced ends without a word: the booster runs on under the new one.
    const auto current = [&]() -> std::shared_ptr<TimedBooster> {
        auto self = booster.lock();
        return self && self->timer == tracker ? self : nullptr;
    };
    if (const auto self = current(); self && tracker->StopTimer) {
        self->TimerFinished();
        co_return;
    }
    for (;;) {
        co_await engine::RealSeconds(1);
        const auto self = current();
        if (!self)
            co_return;
        // The wall clock is read once, at the start; engine time carries it on. From 12:00:00 with
        // a target of 12:00:10, 3.4 s elapsed floors to 3 and leaves 7 s.
        const double elapsed = std::floor(engine::Time::PreciseUnscaledNow() - started);
        const engine::TimeSpan left =
            self->timeOutTarget - (tracker->startTime + engine::TimeSpan::FromSeconds(elapsed));
        tracker->UpdateTimer(left);
        if (left.TotalSeconds() <= 0 || tracker->StopTimer) {
            self->TimerFinished();
            co_return;
        }
    }
}

void TimedBooster::Describe(engine::TypeBuilder<TimedBooster>& type) {
    type.Field("timeOutTarget", &TimedBooster::timeOutTarget);
    type.Field("isActive", &TimedBooster::isActive);
}

} // namespace holdvane
