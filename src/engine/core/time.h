#pragma once

#include <chrono>

namespace engine {

/// Every clock of the game, in seconds. All come from one source, real or simulated, and stand still within a frame,
/// except `Realtime` and `WallClock`; only those two may be read from workers.
class Time {
public:
    /// Game time, which follows the time scale. Inside a physics step these are the step's time and length.
    static float Now() { return static_cast<float>(PreciseNow()); }
    static double PreciseNow() { return state.inStep ? state.stepNow : state.now; }
    static float Delta() { return state.inStep ? state.stepDelta : state.delta; }
    /// `Delta` averaged over the last few frames.
    static float SmoothDelta() { return state.smoothDelta; }

    static float UnscaledNow() { return static_cast<float>(state.unscaledNow); }
    static double PreciseUnscaledNow() { return state.unscaledNow; }
    static float UnscaledDelta() { return state.unscaledDelta; }

    /// Game time of the latest physics step, and the length of a step (0.02).
    static float FixedNow() { return static_cast<float>(state.stepNow); }
    static float FixedDelta() { return state.stepDelta; }
    static void SetFixedDelta(float seconds);
    static bool InPhysicsStep() { return state.inStep; }
    /// How far the frame is past the latest step, 0 to 1: for interpolation.
    static float StepFraction() { return static_cast<float>((state.now - state.stepNow) / state.stepDelta); }

    /// 1 during the first frame.
    static int FrameCount() { return state.frameCount; }

    /// A change shows from the next frame on. At 0 there are no physics steps.
    static float Scale() { return state.scale; }
    static void SetScale(float scale);

    /// The most that one frame adds to game time before scaling, so that a hitch does not cause a flood of steps.
    static void SetMaximumDelta(float seconds) { state.maximumDelta = seconds; }

    /// Frames per second that the loop does not exceed; 0 or less for no limit.
    static int TargetFrameRate() { return state.targetFrameRate; }
    static void SetTargetFrameRate(int rate) { state.targetFrameRate = rate; }
    /// With the cap lifted the loop runs frames as fast as they come whatever the target, so that a measure sees the
    /// whole cost of a frame; the target itself is kept for whoever reads it.
    static bool FrameRateCapLifted() { return capLifted; }
    static void LiftFrameRateCap(bool lifted) { capLifted = lifted; }

    /// Seconds since the engine started, at this very moment.
    static double Realtime();
    /// The device's calendar clock.
    static std::chrono::system_clock::time_point WallClock();
    /// Moves the calendar clock, as a player who changes the device's date would.
    static void ShiftWallClock(std::chrono::seconds offset);

    /// With simulated time every frame is 1/60 s (or as `SetSimulatedFrame` says), however long it takes.
    static bool IsSimulated();
    /// How long each simulated frame lasts from the next frame on, 1/60 s unless set: a slow device played exactly.
    /// Only the simulated clock follows it.
    static void SetSimulatedFrame(double seconds);
    static double SimulatedFrame();

private:
    friend class Engine;

    struct State {
        double now = 0, unscaledNow = 0, stepNow = 0;
        float delta = 0, unscaledDelta = 0, smoothDelta = 0;
        float stepDelta = 0.02f, scale = 1, maximumDelta = 1.f / 3;
        int frameCount = 0, targetFrameRate = 60;
        bool inStep = false;
    };

    static void Reset(bool simulated);
    static void BeginFrame();
    /// Enters the next physics step, if this frame has time left for one.
    static bool BeginStep();
    static void EndStep() { state.inStep = false; }

    static State state;
    /// Outlives `Reset`: it is the program's choice, not the game's.
    static inline bool capLifted = false;
};

} // namespace engine
