/*
 * Stamps the start and end of each engine frame in real time, so that code running inside a frame
 * can ask how much of the frame's budget is already spent.
 */
#include "presentation/performance/frame_timer.h"

#include "engine/core/time.h"
#include "engine/engine.h"

#include <algorithm>

namespace holdvane {

namespace {

float Now() {
    return static_cast<float>(engine::Time::Realtime());
}

} // namespace

void FrameTimer::Install() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    engine::Engine::FrameStarted.AddStatic(&FrameTimer::BeginFrame);
    engine::Engine::FrameEnded.AddStatic(&FrameTimer::EndFrame);
}

void FrameTimer::BeginFrame() {
    FrameStartTime = Now();
    FrameTarget = static_cast<float>(engine::Time::TargetFrameRate());
    // Floors the rate at 1, so a target of -1 gives a duration of 1 second instead of a negative
    // one.
    FrameTargetDuration = 1.f / std::max(FrameTarget, 1.f);
}

void FrameTimer::EndFrame() {
    LastFrameDuration = Now() - FrameStartTime;
    LastFramePercentLoad = LastFrameDuration * FrameTarget;
}

float FrameTimer::CurrentFrameTime() {
    return Now() - FrameStartTime;
}

} // namespace holdvane
