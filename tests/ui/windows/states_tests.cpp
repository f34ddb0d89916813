/*
 * Checks what happens to windows when something above them takes over: a state switch, an
 * activity, or a drop from the history. The state tests wait until the first switch is over, then
 * start a change and watch values set by callbacks or polls, because the order of window and state
 * is what matters. The drop tests build a history of screens and remove part of it. The last test
 * upgrades and validates a configuration node on its own, without the fixture.
 */
#include "framework/states/activity_service.h"
#include "framework/states/activity_substate.h"
#include "framework/states/state_service.h"
#include "ui/canvas/ui_config_node.h"
#include "ui/pools/predefined_windows.h"
#include "ui/ui_fixture.h"

#include <gmock/gmock.h>

namespace Velmoran::UI {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// The app's states with the shipped predefined windows.
class StatesWithWindowsTest : public UiTest {
protected:
    std::string Config() const override {
        // The names have to match across the text: initialState is the identifier of a listed
        // state, and activityStateKey is the key of the listed substate.
        return R"({"servicesFacade": {"initializeCoreAutomatically": false},
            "UI": {"mainCanvas": {"renderMode": 0}},
            "states": {"initialState": "menu", "states": [
                {"type": "Velmoran.States.State", "identifier": "menu"},
                {"type": "Velmoran.States.State", "identifier": "garage"}],
              "subStates": [{"type": "Velmoran.ActivitySubstate", "key": "activity"}]},
            "activityConfig": {"activityStateKey": "activity"}})";
    }
    States::StateService& States() { return *States::StateService::Current(); }
};

TEST_F(StatesWithWindowsTest, ASwitchWaitsBehindTheLoadingWindowAndHidesItAfter) {
    Start();
    // The first switch, into menu, uses the loading window too. Waiting for it to end keeps its
    // show and hide out of the checks below.
    ASSERT_TRUE(RunUntil([&] { return States().Active() && !States().IsSwitchingState(); }));
    auto* loading = dynamic_cast<Window*>(ui->PredefinedWindows().LoadingWindow());
    ASSERT_TRUE(loading);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(loading->IsHidden()) << "the first switch showed it at once and hid it at its end";

    // Nothing is unloaded before the window covers the screen.
    std::optional<bool> coveredAtChange;
    // An empty optional means that the event has not fired, which differs from false, fired with
    // the screen uncovered. A few frames into the switch it must still be empty, and at the end it
    // must hold true.
    States().ActiveStateWillChange.Add(&watcher, [&] { coveredAtChange = loading->IsVisible(); });
    States().SwitchState("garage");
    RunFrames();
    EXPECT_TRUE(loading->IsShowing());
    EXPECT_FALSE(coveredAtChange.has_value());
    ASSERT_TRUE(RunUntil([&] { return !States().IsSwitchingState(); }));
    EXPECT_EQ(States().Active()->Identifier, "garage");
    EXPECT_EQ(coveredAtChange, true);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(loading->IsHidden());
    EXPECT_FALSE(hierarchy->IsLockedByModal());
}

TEST_F(StatesWithWindowsTest, AnActivityShowsAndHidesTheActivityWindow) {
    Start();
    ASSERT_TRUE(RunUntil([&] { return States().Active() && !States().IsSwitchingState(); }));
    auto& activities = dynamic_cast<ActivityService&>(*Core::Activity);
    Window* window = ui->PredefinedWindows().ActivityWindow();
    ASSERT_TRUE(window);
    std::optional<bool> entered;
    activities.Enter([&](bool result) { entered = result; });
    ASSERT_TRUE(RunUntil([&] { return entered.has_value(); }));
    EXPECT_EQ(entered, true);
    // No Settle() comes before this check, so the callback must arrive only after the window has
    // finished its show; the exit does the same with the hide.
    EXPECT_TRUE(window->IsVisible());
    std::optional<bool> left;
    activities.Exit([&](bool result) { left = result; });
    ASSERT_TRUE(RunUntil([&] { return left.has_value(); }));
    EXPECT_EQ(left, true);
    EXPECT_TRUE(window->IsHidden());

    // A window that something else put up already counts as shown.
    window->ShowWithoutTransition();
    // Cleared so that the wait below ends on the new answer and not on the one left from the first
    // Enter.
    entered.reset();
    activities.Enter([&](bool result) { entered = result; });
    ASSERT_TRUE(RunUntil([&] { return entered.has_value(); }));
    EXPECT_EQ(entered, true);
    EXPECT_TRUE(window->IsVisible());
}

TEST_F(StatesWithWindowsTest, AfterASwitchTheActivityWindowIsBackAtOnce) {
    Start();
    ASSERT_TRUE(RunUntil([&] { return States().Active() && !States().IsSwitchingState(); }));
    auto& activities = dynamic_cast<ActivityService&>(*Core::Activity);
    Window* window = ui->PredefinedWindows().ActivityWindow();
    ASSERT_TRUE(window);
    std::optional<bool> entered;
    activities.Enter([&](bool result) { entered = result; });
    ASSERT_TRUE(RunUntil([&] { return entered.has_value(); }));

    // The switch hides it at once; it must come back the same way, never fading in over the new state.
    bool hidden = false, faded = false;
    States().SwitchState("garage");
    // The flags gather over the polls, so a state seen in a single one is kept. The loop goes on
    // until the switch has ended and the activity substate is active again, which is when the
    // window should be back.
    ASSERT_TRUE(RunUntil([&] {
        hidden |= window->IsHidden();
        faded |= window->IsShowing();
        return !States().IsSwitchingState() && dynamic_cast<Velmoran::ActivitySubstate*>(States().Active());
    }));
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(faded);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_TRUE(activities.IsEntered());
}

using DropTest = UiTest;

TEST_F(DropTest, ADroppedScreenVanishesAndTheTopOfTheHistoryComesBack) {
    Start();
    auto& a = Make<StandardWindow>("A", "StandardWindow", R"("groupIdentifier": "shop")");
    auto& b = Make<StandardWindow>("B", "StandardWindow", R"("groupIdentifier": "shop")");
    auto& c = Make<StandardWindow>("C", "StandardWindow");
    c.Show();
    a.Show();
    b.Show();
    ASSERT_TRUE(Settle());
    // The history runs from oldest to newest. A and B share the group shop and C has none, so the
    // drop shortens it to C alone.
    ASSERT_THAT(ui->GetWindowsHistory(), ElementsAre(&c, &a, &b));

    // A hidden one only leaves the stacks; the visible one hides without history events, and C shows again.
    TakeJournal();
    ui->DropWindowsFromGroup("shop");
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(a.IsHidden() && b.IsHidden());
    EXPECT_TRUE(c.IsVisible() && c.IsFocused());
    EXPECT_THAT(ui->GetWindowsHistory(), ElementsAre(&c));
    EXPECT_FALSE(hierarchy->IsHistoryInTransition());
}

TEST_F(DropTest, ADropCallsItsCallerBackOnceItHasFinished) {
    Start();
    auto& a = Make<StandardWindow>("A", "StandardWindow");
    auto& b = Make<StandardWindow>("B", "StandardWindow");
    a.Show();
    b.Show();
    ASSERT_TRUE(Settle());
    // A shown screen: the callback waits for its hide and comes after A is back on top.
    std::vector<std::string> calls;
    // The size is read inside the callback: A and B make two entries, so 1 proves that B had left
    // the history before its caller heard of it.
    b.Drop([&] { calls.push_back(fmt::format("B dropped, history {}", ui->GetWindowsHistory().size())); });
    EXPECT_THAT(calls, IsEmpty());
    ASSERT_TRUE(Settle());
    EXPECT_THAT(calls, ElementsAre("B dropped, history 1"));
    EXPECT_TRUE(a.IsVisible());
    // A hidden one is dropped, and its caller called back, at once.
    b.Drop([&] { calls.push_back("hidden B dropped"); });
    EXPECT_THAT(calls, ElementsAre("B dropped, history 1", "hidden B dropped"));
}

TEST(UIConfigNode, UpgradeMovesTheOlderPathsIntoThePreloadList) {
    UIConfigNode node;
    node.predefinedWindowsConfiguration.preloadedWindowsPrefabsPaths = {"UI/Loading"};
    node.predefinedWindowsConfiguration.activityWindow.windowPrefabPath = "UI/Activity";
    node.predefinedWindowsConfiguration.loadingWindow.windowPrefabPath = "UI/Loading";
    node.predefinedWindowsConfiguration.messageDialogPrefabPath = "UI/Dialog";
    // The list starts with UI/Loading. The activity path is added, the loading path is already
    // there and is not added twice, and the dialog path comes last, which gives three entries.
    EXPECT_TRUE(node.UpgradeVersion());
    EXPECT_THAT(node.predefinedWindowsConfiguration.preloadedWindowsPrefabsPaths,
                ElementsAre("UI/Loading", "UI/Activity", "UI/Dialog"));
    // The path is moved, not copied, so the old field ends empty. With the version now 2, a second
    // call finds nothing to do and returns false.
    EXPECT_TRUE(node.predefinedWindowsConfiguration.activityWindow.windowPrefabPath.empty());
    EXPECT_EQ(node.version, 2);
    EXPECT_FALSE(node.UpgradeVersion());

    node.mainCanvas.name = "first";
    EXPECT_TRUE(node.Validate());
    EXPECT_EQ(node.mainCanvas.name, "main");
}

} // namespace
} // namespace Velmoran::UI
