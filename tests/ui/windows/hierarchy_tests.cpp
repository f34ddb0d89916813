/*
 * Runs windows through frames and checks how the hierarchy queues, shows, hides, focuses, enables,
 * sorts and finds them. Tests start the fixture, put windows in place and read the effects of
 * their calls at two kinds of moments. A short RunFrames or RunSeconds catches a transition half
 * way, and Settle() comes before checks on the resting state. Checks with no frame before them pin
 * down what has to happen inside the call itself.
 */
#include "engine/input/injected_input.h"
#include "engine/reflect/type_of.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "ui/core/window_waits.h"
#include "ui/ui_fixture.h"

#include <gmock/gmock.h>

namespace Velmoran::UI {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using HierarchyTest = UiTest;

TEST_F(HierarchyTest, ScreenOverScreenHidesTheOneBelowFirstAndBackBringsItAgain) {
    Start();
    auto& a = Make<StandardWindow>("A", "StandardWindow");
    auto& b = Make<StandardWindow>("B", "StandardWindow");
    a.Show();
    ASSERT_TRUE(Settle());
    TakeJournal();

    b.Show();
    // A transition here outlasts 0.15 s but not 0.35 s: at the first check A is still on its way
    // out, and after 0.2 s more A has gone while B, which started later, is still coming in.
    RunSeconds(0.15f);
    EXPECT_TRUE(a.IsHiding());
    EXPECT_TRUE(b.IsHidden()) << "B waits for A's hide";
    RunSeconds(0.2f);
    EXPECT_TRUE(a.IsHidden());
    EXPECT_TRUE(b.IsShowing());
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(b.IsVisible() && b.IsEnabled() && b.IsFocused());
    // B's show runs inside the completion of A's hide, before the hierarchy's bookkeeping of that hide.
    EXPECT_THAT(TakeJournal(), ElementsAre("history start A>B", "will hide A", "will show B", "hidden A",
                                           "history end A>B", "shown B"));
    // The hidden A stays in the history below B, oldest first. That entry is what the back step
    // has to return to.
    EXPECT_THAT(ui->GetWindowsHistory(), ElementsAre(&a, &b));

    // The back key, polled once per frame, hides the screen in front.
    engine::InjectedInput::Key(engine::Key::Escape, true);
    RunFrames();
    engine::InjectedInput::Key(engine::Key::Escape, false);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(b.IsHidden());
    EXPECT_TRUE(a.IsVisible() && a.IsEnabled() && a.IsFocused());
    // Here the hide is the trigger, so "will hide B" comes ahead of the history start, while on
    // the way forward the history start came first. "hidden B" also comes before "will show A",
    // the reverse of the A to B order.
    EXPECT_THAT(TakeJournal(), ElementsAre("will hide B", "history start B>A", "hidden B", "will show A",
                                           "history end B>A", "shown A"));
    EXPECT_THAT(ui->GetWindowsHistory(), ElementsAre(&a));
}

TEST_F(HierarchyTest, AWaitByKeyEndsOnceTheWindowQueuedBehindAnotherHasShown) {
    Start();
    auto& a = Make<StandardWindow>("A", "StandardWindow");
    Make<StandardWindow>("B", "StandardWindow").Show();
    engine::Routine unknown = Core::EngineHost->StartRoutine(WaitForWindowShow("Nowhere"));
    RunFrames(1);
    EXPECT_FALSE(unknown.IsRunning()) << "an unknown key ends at once";
    // The test never calls a.Show() itself, so A has to become visible through this routine while
    // B's show still fills the queue.
    engine::Routine wait = Core::EngineHost->StartRoutine(WaitForWindowShow("A"));
    RunFrames(2);
    EXPECT_TRUE(wait.IsRunning()) << "A waits behind B";
    ASSERT_TRUE(RunUntil([&] { return !wait.IsRunning(); }));
    EXPECT_TRUE(a.IsVisible());
}

// An effect belongs to the nearest element above it. Title's is the window, Badge's is Panel, so
// the window's transition must drive Title and leave Badge alone although both lie beneath it.
TEST_F(HierarchyTest, AWindowsTransitionLeavesTheEffectsOfAnyElementNestedInIt) {
    Start();
    // A screen with a fading title of its own and a panel that is an element of another kind, with its own fade.
    WriteContent("Test/Nested.template", R"({"name": "Nested",
        "components": {"RectTransform": {}, "CanvasGroup": {}, "Velmoran.UI.StandardWindow": {"key": "Nested"}},
        "children": [
          {"name": "Title", "components": {"RectTransform": {}, "CanvasGroup": {},
             "Velmoran.Effects.Effect": {"container": "Effects/FadeIn", "controlMode": "Transition"}}},
          {"name": "Panel", "components": {"RectTransform": {}, "CanvasGroup": {}, "Velmoran.UI.UIElement": {}},
           "children": [{"name": "Badge", "components": {"RectTransform": {}, "CanvasGroup": {},
             "Velmoran.Effects.Effect": {"container": "Effects/FadeIn", "controlMode": "Transition"}}}]}]})");
    Window* window = ui->LoadAndRegisterWindow("Test/Nested");
    ASSERT_TRUE(window);
    window->Show();
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(window->EffectGroup());
    std::vector<std::string> driven;
    for (const engine::Ref<Effects::Effect>& effect : window->EffectGroup()->Effects())
        if (effect)
            driven.push_back(effect->Object().Name());
    EXPECT_THAT(driven, ElementsAre("Title"));
}

TEST_F(HierarchyTest, SimultaneousScreensPlayBothTransitionsTogether) {
    Start();
    auto& a = Make<StandardWindow>("A", "StandardWindow", R"("supportsSimultaneousTransition": true)");
    auto& b = Make<StandardWindow>("B", "StandardWindow", R"("supportsSimultaneousTransition": true)");
    a.Show();
    ASSERT_TRUE(Settle());
    b.Show();
    // Three frames are enough to tell the modes apart: without the flag B would still be hidden
    // here, waiting for A's hide to end.
    RunFrames(3);
    EXPECT_TRUE(a.IsHiding());
    EXPECT_TRUE(b.IsShowing());
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(a.IsHidden() && b.IsVisible());
    EXPECT_FALSE(hierarchy->IsHistoryInTransition());
}

TEST_F(HierarchyTest, ModalLockDisablesAllButOverModalHudAndStacksModals) {
    Start();
    auto& screen = Make<StandardWindow>("Screen", "StandardWindow");
    auto& hud = Make<HudWindow>("Hud", "HudWindow");
    auto& overModal = Make<HudWindow>("Over", "HudWindow", R"("hudLayer": "OverModal")");
    auto& first = Make<ModalWindow>("First", "ModalWindow");
    auto& second = Make<ModalWindow>("Second", "ModalWindow");
    auto& later = Make<StandardWindow>("Later", "StandardWindow");
    screen.Show();
    hud.Show();
    overModal.Show();
    ASSERT_TRUE(Settle());

    first.Show();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(hierarchy->IsLockedByModal());
    // The lock works on the enabled flag: the screen and the ordinary HUD window lose it, while
    // the window placed on the OverModal layer keeps it.
    EXPECT_FALSE(screen.IsEnabled());
    EXPECT_FALSE(hud.IsEnabled());
    EXPECT_TRUE(overModal.IsEnabled());
    EXPECT_TRUE(first.IsEnabled() && first.IsFocused());

    // A screen shown under the modal becomes visible but stays disabled, and does not take the focus.
    later.Show();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(later.IsVisible());
    EXPECT_FALSE(later.IsEnabled());
    EXPECT_TRUE(first.IsFocused());

    second.Show();
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(first.IsEnabled());
    EXPECT_TRUE(second.IsEnabled() && second.IsFocused());

    // One of two modals leaves, so the lock passes to the first and Later, which lies under both,
    // must stay disabled.
    second.Hide();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(first.IsEnabled() && first.IsFocused());
    EXPECT_FALSE(later.IsEnabled());

    first.Hide();
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(hierarchy->IsLockedByModal());
    for (Window* window : {static_cast<Window*>(&later), static_cast<Window*>(&hud), static_cast<Window*>(&overModal)})
        EXPECT_TRUE(window->IsEnabled()) << window->Key();
    EXPECT_TRUE(later.IsFocused());
}

TEST_F(HierarchyTest, RemovingAModalInMidShowReleasesItsLockOnce) {
    Start();
    auto& screen = Make<StandardWindow>("Screen", "StandardWindow");
    auto& modal = Make<ModalWindow>("Modal", "ModalWindow");
    screen.Show();
    ASSERT_TRUE(Settle());
    modal.Show();
    RunFrames(3);
    ASSERT_TRUE(modal.IsShowing());
    ASSERT_TRUE(hierarchy->IsLockedByModal());

    // No frame runs between this call and the next three checks, so the lock, the screen's enabled
    // state and its focus must all be restored inside UnregisterWindow.
    ui->UnregisterWindow(&modal);
    EXPECT_FALSE(hierarchy->IsLockedByModal());
    EXPECT_TRUE(screen.IsEnabled());
    EXPECT_TRUE(screen.IsFocused());
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(hierarchy->IsLockedByModal());
}

TEST_F(HierarchyTest, DestroyingAnOpenModalGivesTheLockBack) {
    Start();
    auto& screen = Make<StandardWindow>("Screen", "StandardWindow");
    auto& modal = Make<ModalWindow>("Modal", "ModalWindow");
    screen.Show();
    modal.Show();
    ASSERT_TRUE(Settle());
    ASSERT_FALSE(screen.IsEnabled());
    // The reference modal is dead after this line, so the window is looked up by its key from here
    // on. As no frame follows, the clean-up has to happen during the destruction itself.
    engine::DestroyImmediately(engine::Ref<engine::SceneObject>(&modal.Object()));
    EXPECT_EQ(ui->GetWindow("Modal"), nullptr);
    EXPECT_FALSE(hierarchy->IsLockedByModal());
    EXPECT_TRUE(screen.IsEnabled() && screen.IsFocused());
}

TEST_F(HierarchyTest, QueueDropsRepeatsAndCancellingPairs) {
    Start();
    auto& busy = Make<FocusableWindow>("Busy", "FocusableWindow");
    auto& x = Make<FocusableWindow>("X", "FocusableWindow");
    auto& y = Make<FocusableWindow>("Y", "FocusableWindow");
    std::vector<std::string> calls;
    const auto note = [&](std::string what) { return [&calls, what] { calls.push_back(what); }; };

    // A second show of a window whose show runs, with nothing behind it, is dropped without a word.
    busy.Show(note("busy ok"), note("busy fail"));
    busy.Show(note("busy again ok"), note("busy again fail"));
    EXPECT_THAT(hierarchy->CommandWorker.Tasks(), IsEmpty());

    // Behind the running show: a show and a hide of X cancel out, and of show Y, show X, show Y only the last
    // stays.
    x.Show(note("x show"), note("x show fail"));
    // Step by step the waiting list goes from X's show to nothing, then to Y's first show, then to
    // Y and X, and ends as Y's last show alone.
    x.Hide(note("x hide"), note("x hide fail"));
    y.Show(note("y first"), {});
    x.Show(note("x second"), {});
    y.Show(note("y last"), {});
    ASSERT_TRUE(Settle());
    // A dropped call reports neither success nor failure: none of X's callbacks, nor "y first" or
    // the repeat's "busy again fail", may turn up.
    EXPECT_THAT(calls, ElementsAre("busy ok", "y last"));
    EXPECT_TRUE(x.IsHidden());
    EXPECT_TRUE(y.IsVisible());
}

TEST_F(HierarchyTest, ACallEndedBeforeItsTurnDoesNotHoldTheQueue) {
    Start();
    auto& busy = Make<FocusableWindow>("Busy", "FocusableWindow");
    auto& dropped = Make<FocusableWindow>("Dropped", "FocusableWindow");
    auto& after = Make<FocusableWindow>("After", "FocusableWindow");
    busy.Show();
    // The test keeps a share of the call's arguments so that it can end the call from outside
    // while it is still queued behind Busy.
    auto args = std::make_shared<ShowCallArgs>();
    dropped.Show(args);
    after.Show();
    args->Terminate();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(dropped.IsHidden());
    EXPECT_TRUE(after.IsVisible());
}

TEST_F(HierarchyTest, HideDuringShowTurnsTheTransitionBackAndHoldsTheQueue) {
    Start();
    auto& a = Make<FocusableWindow>("A", "FocusableWindow");
    auto& other = Make<FocusableWindow>("Other", "FocusableWindow");
    std::vector<std::string> calls;
    a.Show([&] { calls.push_back("show ok"); }, [&] { calls.push_back("show failed"); });
    RunSeconds(0.15f);
    ASSERT_TRUE(a.IsShowing());
    a.Hide([&] { calls.push_back("hide ok"); }, {});
    other.Show();
    // Both effects happen inside a.Hide(), before any frame: the show reports failure and the
    // window is already on its way back. The hide does not wait for a turn in the queue.
    EXPECT_THAT(calls, ElementsAre("show failed"));
    EXPECT_TRUE(a.IsHiding());
    // The reversed hide starts from where the show stood, so it ends sooner than a whole transition.
    RunSeconds(0.2f);
    EXPECT_THAT(calls, ElementsAre("show failed", "hide ok"));
    EXPECT_TRUE(a.IsHidden());
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(other.IsVisible());
}

TEST_F(HierarchyTest, ShowWithoutTransitionCompletesInTheCallAndShowingAVisibleWindowFails) {
    Start();
    auto& a = Make<FocusableWindow>("A", "FocusableWindow");
    std::vector<std::string> calls;
    a.ShowWithoutTransition([&] { calls.push_back("ok"); }, {});
    EXPECT_TRUE(a.IsVisible() && a.IsEnabled());
    EXPECT_THAT(calls, ElementsAre("ok"));
    EXPECT_THAT(TakeJournal(), ElementsAre("will show A", "shown A"));

    // A is at rest and visible, so this show ends in the failure callback. That differs from
    // repeating a show which is still running, which is dropped without a callback.
    a.Show([&] { calls.push_back("again ok"); }, [&] { calls.push_back("again failed"); });
    ASSERT_TRUE(Settle());
    EXPECT_THAT(calls, ElementsAre("ok", "again failed"));
}

TEST_F(HierarchyTest, HudWindowsPassTheQueueUnlessToldOtherwise) {
    Start();
    auto& busy = Make<FocusableWindow>("Busy", "FocusableWindow");
    auto& hud = Make<HudWindow>("Hud", "HudWindow");
    auto& queued = Make<HudWindow>("Queued", "HudWindow", R"("useQueue": true)");
    busy.Show();
    hud.Show();
    queued.Show();
    // Read before any frame: Hud starts at once although Busy's show is running, while Queued, set
    // to use the queue, waits its turn.
    EXPECT_TRUE(hud.IsShowing());
    EXPECT_TRUE(queued.IsHidden() && queued.IsRegisteredInShowQueue());
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(queued.IsVisible());
}

TEST_F(HierarchyTest, FreeWindowGivesTheFocusBackAsItStartsHiding) {
    Start();
    auto& below = Make<FocusableWindow>("Below", "FocusableWindow");
    auto& free = Make<FreeWindow>("Free", "FreeWindow");
    below.Show();
    free.Show();
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(free.IsFocused());
    free.Hide();
    // Two frames leave Free in the middle of its hide, so the focus must pass at the start of the
    // hide and not at its end.
    RunFrames(2);
    EXPECT_TRUE(free.IsHiding());
    EXPECT_TRUE(below.IsFocused());
}

TEST_F(HierarchyTest, RenderOrderFollowsLayerThenOffset) {
    Start();
    auto& modal = Make<ModalWindow>("Modal", "ModalWindow");
    auto& plain = Make<Window>("Plain", "Window");
    auto& hud = Make<HudWindow>("Hud", "HudWindow", R"("hudLayer": "OverStandard")");
    auto& screen = Make<StandardWindow>("Screen", "StandardWindow");
    // Shown as Modal, Plain, Hud, Screen, an order unlike the expected one, so that sorting by
    // time of showing could not pass. Without transitions all four are visible as soon as the loop
    // ends.
    for (Window* window :
         {static_cast<Window*>(&modal), &plain, static_cast<Window*>(&hud), static_cast<Window*>(&screen)})
        window->ShowWithoutTransition();
    std::vector<std::string> order;
    for (const auto& window : hierarchy->VisibleWindows())
        order.push_back(window->Key());
    EXPECT_THAT(order, ElementsAre("Plain", "Screen", "Hud", "Modal"));
    // Drawn in that order: later siblings are on top.
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(hierarchy->GetWindow(order[i])->GetTransform().SiblingIndex(), int(i));
}

TEST_F(HierarchyTest, WindowsAreFoundByTheKindTheyAreOrDeriveFrom) {
    Start();
    auto& modal = Make<ModalWindow>("Modal", "ModalWindow");
    auto& plain = Make<Window>("Plain", "Window");
    auto& screen = Make<StandardWindow>("Screen", "StandardWindow");
    // Modal and Screen derive from FocusableWindow and Plain does not, so it is missing here and
    // appears only in the list for the base kind Window.
    EXPECT_THAT(hierarchy->GetWindows(engine::TypeOf<FocusableWindow>()), ElementsAre(&modal, &screen));
    EXPECT_THAT(hierarchy->GetWindows(engine::TypeOf<StandardWindow>()), ElementsAre(&screen));
    EXPECT_THAT(hierarchy->GetWindows(engine::TypeOf<Window>()), ElementsAre(&modal, &plain, &screen));
    EXPECT_THAT(hierarchy->GetWindows(engine::TypeOf<HudWindow>()), IsEmpty());
}

TEST_F(HierarchyTest, RenamingToATakenKeyIsRefused) {
    Start();
    auto& a = Make<Window>("A", "Window");
    Make<Window>("B", "Window");
    // The refusal changes nothing but the log: A keeps its key and its place in the registry, and
    // one error is recorded.
    a.SetKey("B");
    EXPECT_EQ(a.Key(), "A");
    EXPECT_EQ(hierarchy->GetWindow("A"), &a);
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 1u);
    a.SetKey("C");
    EXPECT_EQ(hierarchy->GetWindow("C"), &a);
    EXPECT_EQ(hierarchy->GetWindow("A"), nullptr);
}

} // namespace
} // namespace Velmoran::UI
