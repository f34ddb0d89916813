#pragma once

namespace holdvane {

/// How much of the frame's time budget, at the application's target frame rate, is spent so far. The voxel world
/// reads it to stop rebuilding once 80 percent is gone. Reads the real-time clock twice a frame and allocates nothing.
class FrameTimer {
public:
    /// Follows the frames from now on, once per run.
    static void Install();

    static void BeginFrame();
    static void EndFrame();

    /// Seconds of real time since the frame began.
    static float CurrentFrameTime();
    /// 1 when the frame's budget is used up. Without a target frame rate (-1) it is never positive.
    static float CurrentPercentLoad() { return CurrentFrameTime() * FrameTarget; }

    static inline float FrameStartTime = 0;
    static inline float FrameTarget = 60;
    static inline float FrameTargetDuration = 1.f / 60;
    static inline float LastFrameDuration = 0;
    static inline float LastFramePercentLoad = 0;
};

} // namespace holdvane
