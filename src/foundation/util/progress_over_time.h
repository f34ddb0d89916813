#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "foundation/util/pools.h"
#include "framework/namespaces.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace Velmoran {

enum class TimerType : std::int32_t {
    FiniteLoop = 0, ///< runs 0 to 1 `finiteRepeats` times, each time from 0 again
    FiniteWave = 1, ///< runs 0 to 1, then back, `finiteRepeats` runs in all
    InfiniteLoop = 2,
    InfiniteWave = 3,
};

enum class TimeSourceType : std::int32_t {
    Time = 0,        ///< game time
    FixedTime = 1,   ///< time of the current physics step
    RealTime = 2,    ///< real time since the start, whatever the time scale
    GameTime = 3,    ///< elapsed time of the running match; 0 without one
    Multiplayer = 4, ///< time of the network session; 0 without one
};

enum class ProgressHandlerType : std::int32_t { Loop = 0, Wave = 1 };

/// A clock, in seconds.
using TimeSource = std::function<float()>;

/// The clocks that a timer can read.
class TimeSources {
public:
    /// The shared clock of that type; with `cacheStart`, a new clock that reads the seconds since this call instead.
    /// An unknown type gives the shared game clock, also with `cacheStart`.
    static TimeSource FromType(TimeSourceType type, bool cacheStart = false);

    static float Time();
    static float FixedTime();
    static float RealTime();
    static float GameTime();
    static float Multiplayer();
};

/// Progress from 0 to 1 as a function of time, for effects that need no state of their own.
class ProgressHandlers {
public:
    using ProgressHandler = float (*)(float duration, float offsetPercent, float time);

    /// `Wave` for `Wave`, `Loop` for anything else.
    static ProgressHandler FromType(ProgressHandlerType type);
    /// Rises from 0 to 1 over each duration, then starts again.
    static float Loop(float duration, float offsetPercent, float time);
    /// Rises over one duration and falls back over the next.
    static float Wave(float duration, float offsetPercent, float time);
};

/// A timer that turns elapsed time into progress from 0 to 1 and repeats it. Its owner calls `CalculateProgress`
/// once per update. A wave timer runs back by flipping `reversed` at each restart; a finite timer stops at its last
/// value after `finiteRepeats` runs.
class ProgressOverTime {
public:
    /// From the start of a run on the timer's clock, chosen from `timeSourceType` at the first start.
    void StartTimer();
    void StartTimer(float duration);
    /// The per-update step. A timer that was never started stays as it is.
    void CalculateProgress();

    /// 0 to 1, turned round when reversed.
    float Progress() const { return reversed ? 1 - progress : progress; }
    /// The progress shifted by `offset`, wrapped the timer's way.
    float ProgressOffset(float offset) const;
    void Reverse() { reversed = !reversed; }
    /// Later updates do nothing until the next start.
    void KillTimer() { inProgress = false; }
    void ResetRepeats() { finiteCount = 0; }
    /// Back to the state of a new timer, for reuse from a pool.
    void Reset();

    bool IsDone() const { return done; }
    /// Stopped after its last run, as a finite timer does.
    bool IsFinished() const { return inProgress.has_value() && !*inProgress; }
    /// True while running, false once stopped, none between runs and before the first.
    std::optional<bool> InProgress() const { return inProgress; }

    float startTime = 0;
    float duration = 1; ///< s per run
    bool reversed = false;
    TimerType timerType = TimerType::InfiniteWave;
    TimeSourceType timeSourceType = TimeSourceType::Time;
    std::int32_t finiteRepeats = 1;
    std::int32_t finiteCount = 0; ///< runs completed by a finite timer

private:
    bool IsWave() const { return timerType == TimerType::FiniteWave || timerType == TimerType::InfiniteWave; }

    TimeSource timeSource;
    bool done = false;
    std::optional<bool> inProgress;
    float progress = 0; ///< of the current run, before reversing
};

/// The stored settings of a timer.
struct TimerData {
    float duration = 1;
    bool reversed = false;
    TimerType timerType = TimerType::InfiniteWave;
    TimeSourceType timeSourceType = TimeSourceType::Time;
    std::int32_t finiteRepeats = 1;

    /// A reset timer from `pool` with these settings, not yet started. The game's shared pool is the voxel
    /// collector's timer pool.
    std::unique_ptr<ProgressOverTime> GetTimer(MemoryManagment::ObjectPoolWithReset<ProgressOverTime>& pool) const;

    static void Describe(TypeBuilder<TimerData>& type);
};

/// Measures the real seconds between the last two frames, once per game.
class RealTimeDelta : public Component {
public:
    /// The one in the scenes, made when there is none.
    static RealTimeDelta& Instance();

    float Delta() const { return delta; }
    void SetDelta(float seconds) { delta = seconds; }
    void UpdateValue();

private:
    void OnCreate() override;
    void OnStart() override;
    void OnLateFrame() override;

    static inline Ref<RealTimeDelta> instance;
    float delta = 0;     ///< s
    float lastValue = 0; ///< real time at the last update, s
};

} // namespace Velmoran
