/*
 * Checks how the progress of nested loading steps adds up to one total between 0 and 1. A
 * CumulativeProgress can hand a share of its range to a child, whose own progress is scaled into
 * the parent. OperationsProgressTracker builds such a chain from RegisterOperation calls and
 * reports the total through its two callbacks. Refused or doubtful calls log a warning, and the
 * tests read these back from the recorder.
 */
#include "framework/framework_types.h"
#include "framework/logging/log.h"
#include "framework/states/operations_progress_tracker.h"
#include "support/engine_test.h"

namespace Velmoran::States {
namespace {

using engine::LogLevel;

class LoadingProgressTest : public ::testing::Test {
protected:
    LoadingProgressTest() {
        RegisterFrameworkTypes();
        Log::Setup();
    }

    engine::LogRecorder log;
};

struct Listener : engine::Tracked {
    std::vector<float> totals;
    int completions = 0;
};

TEST_F(LoadingProgressTest, OwnProgressIsClampedAndTellsEachChangeOnce) {
    CumulativeProgress progress;
    Listener listener;
    progress.ChangedTo.Add(&listener, [&](float total) { listener.totals.push_back(total); });
    progress.Completed.Add(&listener, [&] { ++listener.completions; });

    progress.SetProgress(0.25f);
    progress.SetProgress(0.25f);
    progress.SetProgress(1.5f);
    // The repeated 0.25 changes nothing and is not told; 1.5 is cut to 1, which also counts as
    // completion.
    EXPECT_THAT(listener.totals, testing::ElementsAre(0.25f, 1.f));
    EXPECT_EQ(listener.completions, 1);
    EXPECT_THAT(log.Take(LogLevel::Warning),
                testing::ElementsAre("Progress cannot be less than 0.0 or more than 1.0. Passed progress: 1.5"));
}

TEST_F(LoadingProgressTest, AChildFollowsItsShareAndGivesAllOfItWhenFinished) {
    CumulativeProgress root;
    Listener listener;
    root.ChangedTo.Add(&listener, [&](float total) { listener.totals.push_back(total); });
    root.SetProgress(0.3f);
    const auto child = root.StartSubprogress(0.4f);

    child->SetProgress(0.5f);
    // The child owns 0.4 of the range, starting at the parent's 0.3, so half of it gives 0.3 + 0.4
    // * 0.5 = 0.5.
    EXPECT_FLOAT_EQ(root.Progress(), 0.5f);
    root.SetProgress(0.9f);
    EXPECT_THAT(log.Take(LogLevel::Warning),
                testing::ElementsAre("Cannot increase progress while subprogress is active."));

    root.FinishSubprogress();
    EXPECT_FLOAT_EQ(root.Progress(), 0.7f);
    EXPECT_FALSE(root.Subprogress());
    // The three totals are 0.3, 0.5 and 0.7; the refused 0.9 told nobody.
    EXPECT_EQ(listener.totals.size(), 3u);
}

TEST_F(LoadingProgressTest, TheNextMagnitudeIsConsumedByReadingIt) {
    OperationsProgressTracker tracker({}, {});
    tracker.SetNextSuboperationMagnitude(0.4f);
    tracker.SetNextSuboperationMagnitude(0.3f);
    // The later 0.3 replaces the unread 0.4 with a warning. Reading sets the value back to 0, so
    // the second read warns as well.
    EXPECT_FLOAT_EQ(tracker.NextSuboperationMagnitude(), 0.3f);
    EXPECT_EQ(tracker.NextSuboperationMagnitude(), 0);
    EXPECT_THAT(log.Take(LogLevel::Warning),
                testing::ElementsAre("Previous value of \"NextSuboperationMagnitude\" was not consumed!",
                                     "Next suboperation magnitude was not set! Progress won't be viewed properly!"));
}

TEST_F(LoadingProgressTest, AStateSwitchWithNothingToLoadStillReachesOne) {
    std::vector<float> totals;
    int completions = 0;
    OperationsProgressTracker tracker([&](float total) { totals.push_back(total); }, [&] { ++completions; });

    const auto root = tracker.RegisterOperation();
    EXPECT_TRUE(tracker.IsRunning());
    root->SetProgress(root->Progress() + 0.3f); // nothing was released early
    tracker.SetNextSuboperationMagnitude(0.4f);
    const auto sceneUpdate = tracker.RegisterOperation();
    EXPECT_EQ(root->Subprogress(), sceneUpdate);
    sceneUpdate->SetProgress(0.4f);
    tracker.SetNextSuboperationMagnitude(0.5f);
    const auto sceneLoad = tracker.RegisterOperation();
    EXPECT_EQ(sceneUpdate->Subprogress(), sceneLoad);
    // Without an argument the innermost operation, here sceneLoad, is closed. That puts
    // sceneUpdate at 0.4 + 0.5 = 0.9 and root at 0.3 + 0.4 * 0.9 = 0.66. Closing sceneUpdate lifts
    // root to 0.7, and the last share of 0.3 fills it to 1.
    tracker.UnregisterOperation();
    tracker.UnregisterOperation(sceneUpdate);
    tracker.SetNextSuboperationMagnitude(0.3f);
    tracker.UnregisterOperation(tracker.RegisterOperation()); // an empty preload

    EXPECT_EQ(tracker.Progress(), 1.f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(totals.back(), 1.f);
    EXPECT_TRUE(std::is_sorted(totals.begin(), totals.end()));

    // Completion was reported while root was still registered. Removing root sets the tracker back
    // to 0 without telling the listener.
    tracker.UnregisterOperation(root);
    EXPECT_FALSE(tracker.IsRunning());
    EXPECT_EQ(tracker.Progress(), 0);
    root->SetProgress(0);
    EXPECT_EQ(totals.back(), 1.f); // detached
}

} // namespace
} // namespace Velmoran::States
