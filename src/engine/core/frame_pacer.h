#pragma once

#include <chrono>
#include <optional>

namespace engine {

/// The schedule that the loop keeps its frames to on the real clock. Each frame has a slot, one interval after the
/// slot before it, whenever the frame itself began: a late wake or a frame that ran over its interval is made up by
/// the shorter waits of the frames after it, so that the rate holds on average where the frames fit in it on
/// average. The schedule makes up at most `MostBehind`: a longer stall (a load, the system holding the game) is let
/// go rather than followed by a flood of frames.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    /// Long enough to carry the frames of a stretch that is heavier than the interval, on a loaded machine, through
    /// to the lighter ones after it.
    static constexpr Clock::duration MostBehind = std::chrono::milliseconds(250);

    /// When the frame that began at `begun` should be followed by the next, at `rate` frames a second (above 0). A
    /// new rate starts a new schedule: the slots of another rate say nothing of this one's.
    Clock::time_point NextFrame(Clock::time_point begun, int rate);

    /// The frames are not paced for now; the next paced frame starts a new schedule.
    void Stop() { slot.reset(); }

private:
    /// The slot of the frame to come, and the rate that it was set at.
    std::optional<Clock::time_point> slot;
    int slotRate = 0;
};

} // namespace engine
