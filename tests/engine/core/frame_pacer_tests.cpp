#include "engine/core/frame_pacer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace engine {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::milliseconds;

Clock::time_point At(double ms) {
    return Clock::time_point(
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms)));
}

TEST(FramePacerTest, FramesThatRanLateOrWokeLateAreMadeUpByTheNextOnes) {
    FramePacer pacer;
    // At 50 frames a second: when each frame began, and when the next one is due.
    const struct {
        double begun, next;
    } frames[] = {
        {0, 20},    {21, 40},   {43, 60},   {60, 80}, // woken a little late, or on time
        {80, 100},  {170, 120},                       // a frame of 90 ms: the next ones start at once
        {172, 140}, {174, 160}, {176, 180},           // until the schedule is caught up
        {180, 200},
    };
    for (const auto& frame : frames)
        EXPECT_EQ(pacer.NextFrame(At(frame.begun), 50), At(frame.next)) << "the frame begun at " << frame.begun;
}

TEST(FramePacerTest, ItMakesUpAHeavyStretchButLetsALongerStallGo) {
    const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 30));
    FramePacer behind;
    behind.NextFrame(At(0), 30);
    EXPECT_EQ(behind.NextFrame(At(230), 30), At(0) + 2 * interval) << "some 200 ms behind: every frame is made up";

    FramePacer stalled;
    stalled.NextFrame(At(0), 30);
    EXPECT_EQ(stalled.NextFrame(At(2000), 30), At(2000) - FramePacer::MostBehind + interval)
        << "two seconds behind: only the last quarter second is made up";
}

TEST(FramePacerTest, ANewRateOrAStopInThePacingStartsANewSchedule) {
    FramePacer pacer;
    // A measure at 300 frames a second that the machine cannot keep falls ever further behind.
    for (int frame = 0; frame < 10; ++frame)
        pacer.NextFrame(At(10.0 * frame), 300);
    const auto sixtieth = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
    EXPECT_EQ(pacer.NextFrame(At(100), 60), At(100) + sixtieth) << "no run of frames to make up the measure's";
    EXPECT_EQ(pacer.NextFrame(At(300), 60), At(100) + 2 * sixtieth);
    pacer.Stop();
    EXPECT_EQ(pacer.NextFrame(At(300), 60), At(300) + sixtieth) << "nothing made up from before the stop";
}

} // namespace
} // namespace engine
