/*
 * Checks how elapsed time turns into progress between 0 and 1, first through the pure handler
 * functions and then through timers driven frame by frame. A timer does not advance by itself: its
 * owner has to call `CalculateProgress` after each frame, which the fixture's helpers do. Further
 * tests cover the time sources a timer can read, the reuse of timers through a pool, and the
 * single real time delta component.
 */
#include "engine/core/function_ref.h"
#include "engine/core/time.h"
#include "engine/scene/scene.h"
#include "foundation/util/progress_over_time.h"
#include "support/engine_test.h"

namespace Velmoran {
namespace {

TEST(ProgressHandlers, LoopAndWave) {
    // One of two seconds is 0.5, plus the offset 0.25 makes 0.75.
    EXPECT_FLOAT_EQ(ProgressHandlers::Loop(2, 0.25f, 1), 0.75f);
    // The wave rises for one duration and falls for the next: 3 / 2 = 1.5 is halfway down again,
    // and exactly 2 / 2 is the peak. Negative time mirrors, so -1 also gives 0.5.
    EXPECT_FLOAT_EQ(ProgressHandlers::Wave(2, 0, 3), 0.5f);
    EXPECT_FLOAT_EQ(ProgressHandlers::Wave(2, 0, 2), 1);
    EXPECT_FLOAT_EQ(ProgressHandlers::Wave(2, 0, -1), 0.5f);
    EXPECT_EQ(ProgressHandlers::FromType(ProgressHandlerType::Wave), &ProgressHandlers::Wave);
    EXPECT_EQ(ProgressHandlers::FromType(static_cast<ProgressHandlerType>(9)), &ProgressHandlers::Loop);
}

TEST(ProgressOverTime, OffsetsWrapTheTimersWay) {
    ProgressOverTime loop;
    loop.timerType = TimerType::InfiniteLoop;
    ProgressOverTime wave;
    // Progress is only set by running; a stopped timer at 0 shows the offsets alone.
    EXPECT_FLOAT_EQ(loop.ProgressOffset(1.25f), 0.25f);
    // 1.25 is a quarter past the peak: the wave folds back to 0.75 where the loop above wraps to
    // 0.25. Reversing flips it to 1 - 0.75 = 0.25.
    EXPECT_FLOAT_EQ(wave.ProgressOffset(1.25f), 0.75f);
    wave.Reverse();
    EXPECT_FLOAT_EQ(wave.ProgressOffset(1.25f), 0.25f);
}

class TimerTest : public engine::EngineTest {
protected:
    /// Runs `seconds` of game time, updating the timer every frame as its owner would.
    void Run(ProgressOverTime& timer, float seconds) {
        // Rounded and not cut, because 1.f / 60 times 60 may land just below 1 and would then run
        // no frame at all.
        const int frames = static_cast<int>(std::lround(seconds * 60));
        for (int i = 0; i < frames; ++i) {
            RunFrames(1);
            timer.CalculateProgress();
        }
    }
    /// Updates until the condition holds; false when it still does not after a minute.
    bool RunUntilTimer(ProgressOverTime& timer, engine::FunctionRef<bool()> condition) {
        // The condition is tested before each frame, so one that already holds runs none and
        // leaves the timer as it is.
        for (int i = 0; i < 3600 && !condition(); ++i) {
            RunFrames(1);
            timer.CalculateProgress();
        }
        return condition();
    }
};

TEST_F(TimerTest, FiniteLoopStopsAtOne) {
    ProgressOverTime timer;
    timer.timerType = TimerType::FiniteLoop;
    timer.CalculateProgress(); // never started: stays idle
    EXPECT_EQ(timer.Progress(), 0);
    // `InProgress` has three states: no value before the start, true while running, false once all
    // runs are finished.
    EXPECT_FALSE(timer.InProgress().has_value());

    timer.StartTimer(2);
    Run(timer, 1);
    EXPECT_NEAR(timer.Progress(), 0.5f, 0.02f);
    // Brings the total to 2.1 seconds, past the duration of 2; progress is held at exactly 1 and
    // stays there in later frames.
    Run(timer, 1.1f);
    EXPECT_EQ(timer.Progress(), 1);
    EXPECT_EQ(timer.InProgress(), false);
    Run(timer, 3);
    EXPECT_EQ(timer.Progress(), 1);
}

TEST_F(TimerTest, FiniteLoopRestartsUntilItsRepeatsAreDone) {
    ProgressOverTime timer;
    timer.timerType = TimerType::FiniteLoop;
    timer.finiteRepeats = 2;
    timer.StartTimer(0.5f);
    ASSERT_TRUE(RunUntilTimer(timer, [&] { return timer.IsDone(); }));
    EXPECT_EQ(timer.Progress(), 1);
    // Runs a single frame. The update that finishes a run still reports 1, and the restart at 0
    // comes with the update after it.
    Run(timer, 1.f / 60);
    EXPECT_EQ(timer.Progress(), 0); // the restart
    // `IsDone` already held at the end of the first run, so the end of the whole timer is awaited
    // through `InProgress`, which turns false after the second.
    ASSERT_TRUE(RunUntilTimer(timer, [&] { return timer.InProgress() == false; }));
    EXPECT_EQ(timer.Progress(), 1);
    EXPECT_EQ(timer.InProgress(), false);
    EXPECT_EQ(timer.finiteCount, 2);
}

TEST_F(TimerTest, WaveRunsBackThroughReversed) {
    ProgressOverTime timer;
    timer.StartTimer(1);
    Run(timer, 0.5f);
    EXPECT_NEAR(timer.Progress(), 0.5f, 0.02f);
    ASSERT_TRUE(RunUntilTimer(timer, [&] { return timer.IsDone(); }));
    EXPECT_EQ(timer.Progress(), 1);
    Run(timer, 1.f / 60);
    EXPECT_EQ(timer.Progress(), 1); // the way back starts at 1
    // A quarter second into the way back at duration 1: 1 - 0.25 = 0.75.
    Run(timer, 0.25f);
    EXPECT_NEAR(timer.Progress(), 0.75f, 0.02f);
    // Killing freezes progress where it stands instead of resetting it.
    timer.KillTimer();
    const float stopped = timer.Progress();
    Run(timer, 0.5f);
    EXPECT_EQ(timer.Progress(), stopped);
}

TEST_F(TimerTest, ClocksAndPooledTimers) {
    EXPECT_EQ(TimeSources::FromType(TimeSourceType::GameTime)(), 0); // no match runs
    // Moves the clocks away from 0 first; otherwise a source counting from now would look the same
    // as one counting from the start.
    RunSeconds(1);
    const TimeSource sinceNow = TimeSources::FromType(TimeSourceType::FixedTime, true);
    const TimeSource gameSinceNow = TimeSources::FromType(TimeSourceType::Time, true);
    // An unknown type falls back to the plain engine time, and the request to count from now has
    // no effect on it.
    const TimeSource unknown = TimeSources::FromType(static_cast<TimeSourceType>(7), true);
    EXPECT_EQ(sinceNow(), 0);
    EXPECT_EQ(gameSinceNow(), 0);
    RunSeconds(0.5f);
    EXPECT_NEAR(sinceNow(), 0.5f, 0.03f);
    EXPECT_NEAR(gameSinceNow(), 0.5f, 0.03f);
    EXPECT_EQ(unknown(), engine::Time::Now());

    MemoryManagment::ObjectPoolWithReset<ProgressOverTime> pool;
    TimerData data;
    data.duration = 3;
    data.timerType = TimerType::FiniteWave;
    auto first = data.GetTimer(pool);
    auto second = data.GetTimer(pool);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->duration, 3);
    EXPECT_EQ(second->timerType, TimerType::FiniteWave);

    first->StartTimer();
    first->Reverse();
    // Storing resets the timer: the reversal and the running state are gone when it is handed out
    // again, and the duration is the 1 of `plain`, not the earlier 3.
    pool.Store(std::move(first));
    TimerData plain;
    auto reused = plain.GetTimer(pool);
    EXPECT_FALSE(reused->reversed);
    EXPECT_FALSE(reused->InProgress().has_value());
    EXPECT_EQ(reused->duration, 1);
}

TEST_F(TimerTest, RealTimeDeltaIsMadeOnce) {
    RealTimeDelta& delta = RealTimeDelta::Instance();
    EXPECT_EQ(&RealTimeDelta::Instance(), &delta);
    // Creation logs this one error. A single entry after two calls of `Instance()` confirms that
    // the component was made once.
    EXPECT_EQ(log.Take(engine::LogLevel::Error), std::vector<std::string>{"FOOOOOT"});
    RunFrames(3);
    EXPECT_GE(delta.Delta(), 0);
    EXPECT_LT(delta.Delta(), 1);
}

} // namespace
} // namespace Velmoran
