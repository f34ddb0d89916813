/*
 * Computes when the next frame is due, from the previous slot rather than from the frame's actual
 * start.
 */
#include "engine/core/frame_pacer.h"

#include <algorithm>

namespace engine {

FramePacer::Clock::time_point FramePacer::NextFrame(Clock::time_point begun, int rate) {
    Clock::time_point mine = slot && slotRate == rate ? *slot : begun;
    // At 50 frames a second, a slot at 100 ms whose frame begins at 107 gives 120; one that begins
    // at 400 counts from 150 and gives 170.
    mine = std::max(mine, begun - MostBehind);
    slot = mine + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    slotRate = rate;
    return *slot;
}

} // namespace engine
