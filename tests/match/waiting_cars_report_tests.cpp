#include "match/waiting_cars_report.h"
#include "support/engine_test.h"

#include <gtest/gtest.h>

namespace {

TEST(WaitingCarsReportTest, ACrowdOfCarsThatNeverSetUpTakesALineAStateAndOneMoreAStretch) {
    engine::LogRecorder log;
    WaitingCarsReport report;
    // A hostile peer's 39 cars wait in one state, looked at again and again, as loading does every two seconds.
    for (int round = 0; round < 5; ++round)
        for (int car = 0; car < 39; ++car)
            report.Tell("car" + std::to_string(car), 2);
    // One of them moves on to another state, which is news.
    report.Tell("car7", 5);
    const std::vector<std::string> lines = log.Take(engine::LogLevel::Error);
    ASSERT_EQ(lines.size(), 3u) << fmt::format("{}", fmt::join(lines, "\n"));
    EXPECT_EQ(lines[0], "#### CAR FAILED car0 // 2");
    EXPECT_EQ(lines[1], "#### CAR FAILED, more cars // 2 (told before)");
    EXPECT_EQ(lines[2], "#### CAR FAILED car7 // 5");
}

} // namespace
