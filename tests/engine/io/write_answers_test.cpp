/*
 * Tests that write answers, announced by Expect and delivered by Arrive, run in order, both when
 * counted by frame and on the real clock.
 */
#include "engine/core/time.h"
#include "engine/io/write_answers.h"

#include <gmock/gmock.h>

#include <chrono>
#include <thread>

namespace engine {
namespace {

TEST(WriteAnswers, ByFrameTheMainThreadWaitsForASlowWriteAndRunsOnlyTheAnswersDue) {
    WriteAnswers answers(true);
    std::vector<int> ran;
    const int asked = Time::FrameCount();
    answers.Expect();
    answers.Expect();
    // The 50 ms sleep makes both RunUpTo calls very likely to start before anything arrives, so
    // the second has to block to see 1 and 2.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        answers.Arrive([&] { ran.push_back(1); });
        answers.Arrive([&] { ran.push_back(2); });
    });
    // The writes were asked for in this frame: a frame before it waits for nothing.
    answers.RunUpTo(asked - 1);
    EXPECT_TRUE(ran.empty());
    answers.RunUpTo(asked);
    writer.join();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_FALSE(answers.Waiting());
}

TEST(WriteAnswers, OnTheRealClockAnswersRunOnceArrivedInTheOrderAskedAndAnUnexpectedOneIsNotLost) {
    WriteAnswers answers;
    std::vector<int> ran;
    answers.Expect();
    answers.Expect();
    // Nothing has arrived yet, and the arrivals come later on this same thread, so a RunDue that
    // blocked would hang the test.
    answers.RunDue();
    EXPECT_TRUE(answers.Waiting());
    answers.Arrive([&] { ran.push_back(1); });
    answers.RunDue();
    EXPECT_EQ(ran, (std::vector<int>{1}));
    EXPECT_TRUE(answers.Waiting());
    answers.Arrive([&] { ran.push_back(2); });
    // Two were expected and this is the third arrival.
    answers.Arrive([&] { ran.push_back(3); });
    answers.RunArrived();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(answers.Waiting());
}

} // namespace
} // namespace engine
