#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/date_time.h"

#include <memory>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

class TimerTracker;

/// A bonus that is active until a wall-clock moment, counted down once a second while it runs. What is stored is
/// `timeOutTarget` and `isActive`; the countdown and the events are made again at run time (`CheckState`).
class TimedBooster : public engine::Tracked, public std::enable_shared_from_this<TimedBooster> {
public:
    /// Extends an active booster at once. An inactive one starts when the wall-clock time arrives, with all the
    /// time added until then.
    void BoosterTimeAquired(engine::TimeSpan duration);
    void BoosterTimeAquired(double hours) { BoosterTimeAquired(engine::TimeSpan::FromHours(hours)); }
    void BoosterTimeAquiredMinutes(double minutes) { BoosterTimeAquired(engine::TimeSpan::FromMinutes(minutes)); }

    /// At start, for a stored booster: runs on when its target is later than `now`, else ends.
    void CheckState(engine::DateTime now);
    /// A new countdown from `startTime`; the one before ends without ending the booster.
    void StartTimer(engine::DateTime startTime);
    /// Ends the booster at the countdown's next tick.
    void StopTimer();
    void TimerFinished();
    const std::shared_ptr<TimerTracker>& GetTimer() const { return timer; }

    bool IsActive() const { return isActive; }
    void SetIsActive(bool value) { isActive = value; }

    engine::DateTime timeOutTarget{};
    bool isActive = false;

    engine::Event<TimedBooster&> BoosterStarted;
    engine::Event<TimedBooster&> BoosterEnded;
    /// Any booster started or ended: for screens that follow the loot module's boosters, which a load of the
    /// player's data may replace.
    static inline engine::Event<TimedBooster&> AnyChanged;

    static void Describe(engine::TypeBuilder<TimedBooster>& type);

private:
    static engine::Routine Track(std::weak_ptr<TimedBooster> booster, std::shared_ptr<TimerTracker> tracker);

    std::shared_ptr<TimerTracker> timer;
    /// Time added while waiting for the wall clock; every addition counts.
    engine::TimeSpan pending{};
    bool waitingForTime = false;
};

} // namespace holdvane
