#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/date_time.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

class TimerTracker;

enum class CrateOpeningStage { Idle = 0, Timer = 1, ClaimReward = 2 };

/// The crates in the player's slots, in the order won, and the one crate being opened behind its wall-clock timer.
/// What is stored is the stage, the queue, the slot in progress and the three times; the countdown and its routine
/// are made again at run time. The loot module owns it and writes it into the player's data.
class CrateOpeningSequence : public engine::Tracked, public std::enable_shared_from_this<CrateOpeningSequence> {
public:
    /// Starts the crate's timer, or readies a crate that needs none. True when a timer started before returning.
    bool TryStartCrateTimer(int index);
    /// Opens the crate in slot `index` when it is the one in progress and ready.
    void TryOpenCrate(int index);
    /// Restarts tracking the timer, from `startTime` for the second form.
    void StartTimer();
    void StartTimer(engine::DateTime startTime);
    /// Ends a running timer: the crate may be opened.
    void TimerFinished();
    void PaidToSkipTimer() { TimerFinished(); }
    /// Takes the whole minutes of `time` off a running timer.
    void SkipTimeForVideo(float time);
    /// The tracking routine ends the timer at its next tick.
    void StopTimer();
    engine::TimeSpan GetTimeLeft() const;
    /// [d.]hh:mm:ss[.fffffff]
    std::string GetDisplayTimeLeft() const;
    /// Hard currency to finish the running timer now, at least 1; 0 when no timer runs.
    int GetSkipCost(const std::string& variant) const;
    bool CanAffordSkip(const std::string& variant) const;
    /// Writes the queue into the player's data.
    void Serialize();

    CrateOpeningStage State() const { return stage; }
    /// A real change raises `StateChanged` and, when anyone listens, writes the queue.
    void SetState(CrateOpeningStage value);
    const std::shared_ptr<TimerTracker>& Timer() const { return timer; }

    engine::Event<CrateOpeningStage> StateChanged;
    engine::Event<const std::shared_ptr<TimerTracker>&> NewTimer;

    CrateOpeningStage stage = CrateOpeningStage::Idle;
    std::vector<std::string> CratesInQueue;
    std::int32_t currentOpeningIndex = -1;
    engine::DateTime TimeOutTarget{};
    engine::DateTime TimerStartTime{};
    engine::TimeSpan TotalTimeSkipped{};

    static void Describe(engine::TypeBuilder<CrateOpeningSequence>& type);

private:
    /// The crate's opening time in seconds; 0 for an id that is no longer configured, so such a crate opens at once.
    int OpeningTime(const std::string& crateID) const;
    void BeginTimer(int index, engine::DateTime now);
    void OpenCrate();
    static engine::Routine Track(std::weak_ptr<CrateOpeningSequence> sequence, std::shared_ptr<TimerTracker> tracker);

    std::shared_ptr<TimerTracker> timer;
};

} // namespace holdvane
