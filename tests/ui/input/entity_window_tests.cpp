/*
 * Checks the stack of windows a player sees, the transitions that animate them, and two helpers
 * for navigation links and colours. The window shown last is current: it covers the one below,
 * takes the event system's root and selects its control, and gives all this back when it hides.
 * With a transition, showing and hiding take time, so the tests tell enabled, shown and current
 * apart. The stack is static and shared by all windows, and windows find their way to the player's
 * event system by themselves.
 */
#include "engine/canvas/event_system.h"
#include "input_test.h"
#include "ui/input/transition.h"
#include "ui/input/ui_utility.h"

#include <gmock/gmock.h>

namespace Velmoran {
namespace {

using ::testing::ElementsAre;

class EntityWindowTest : public InputTest {
protected:
    // The player is looked up a frame after the entities are made, and both it and its event
    // system are asserted, because the helpers below use them unchecked.
    void SetUp() override {
        InputTest::SetUp();
        MakePlayerEntities();
        RunFrames(1);
        player = PlayerController::FirstOrDefault();
        ASSERT_TRUE(player);
        ASSERT_TRUE(player->EventSystem());
    }
    /// A screen that shows when its window is enabled, with one button, and a group that takes its input away.
    EntityWindow& MakeWindow(std::string name, bool withTransition = false, float seconds = 1) {
        engine::SceneObject& screen = MakeCanvas(name);
        screen.AddComponent<engine::CanvasGroup>();
        // Buttons are kept by window name, so names within a test must differ or the later button
        // replaces the earlier one.
        buttons[name] = &MakeButton(name + " button", screen.GetTransform(), {600, 330, 80, 60});
        if (withTransition)
            screen.AddComponent<Transition>([&](Transition& transition) {
                // The transition is added before the window, so it is there when the window
                // starts. Its length is used just when a transition was asked for.
                transition.Data = std::make_shared<TransitionData>();
                transition.Data->durationTime = seconds;
            });
        return screen.AddComponent<EntityWindow>([&](EntityWindow& window) {
            // Set while the component is being added, so that the window waits for the test's own
            // Show.
            window.ShowOnEnabled = false;
            window.SelectOnShow = *buttons[name];
        });
    }
    engine::Ref<engine::SceneObject> Selected() const { return player->EventSystem()->CurrentSelected(); }
    engine::Ref<engine::SceneObject> Root() const { return player->EventSystem()->playerRoot; }

    PlayerController* player = nullptr;
    std::map<std::string, engine::Button*> buttons;
};

TEST_F(EntityWindowTest, AWindowOnTopCoversTheOneBelowUntilItHides) {
    EntityWindow& a = MakeWindow("A");
    EntityWindow& b = MakeWindow("B");
    a.Show();
    EXPECT_EQ(Selected(), &buttons["A"]->Object()) << "shown at once, without a transition";
    EXPECT_EQ(Root(), &a.Object());
    b.Show();
    EXPECT_TRUE(b.IsCurrentWindow());
    EXPECT_TRUE(a.Covered());
    EXPECT_FALSE(a.GetComponent<engine::CanvasGroup>()->interactable);
    EXPECT_EQ(Root(), &b.Object());

    // The remembered button belongs to the other window on purpose of the check: A's own
    // SelectOnShow would give a different button, so the selection proves that the cache was used.
    a.CacheSelection(*buttons["B"]); // whatever it was told to remember
    b.Hide();
    EXPECT_TRUE(a.IsCurrentWindow());
    EXPECT_FALSE(a.Covered());
    EXPECT_TRUE(a.GetComponent<engine::CanvasGroup>()->interactable);
    EXPECT_EQ(Root(), &a.Object());
    EXPECT_EQ(Selected(), &buttons["B"]->Object()) << "the cached selection comes first";
    EXPECT_FALSE(a.CachedSelectionOf()) << "and is used once";

    // With the last window gone, the event system is left with neither a root nor a selection.
    a.Hide();
    EXPECT_FALSE(EntityWindow::AnyWindowActive());
    EXPECT_FALSE(Root());
    EXPECT_FALSE(Selected());
}

TEST_F(EntityWindowTest, HidingAWindowBelowTheTopChangesNothingElse) {
    EntityWindow& a = MakeWindow("A");
    EntityWindow& b = MakeWindow("B");
    a.Show();
    b.Show();
    // Selected by hand first, so the check below shows that hiding A left the selection alone.
    player->Select(buttons["B"]->Object());
    a.Hide();
    EXPECT_TRUE(b.IsCurrentWindow());
    EXPECT_THAT(EntityWindow::WindowStack(), ElementsAre(&b));
    EXPECT_EQ(Selected(), &buttons["B"]->Object());
}

TEST_F(EntityWindowTest, WithATransitionTheWindowBelowTakesOverAsTheHideStarts) {
    EntityWindow& a = MakeWindow("A");
    EntityWindow& b = MakeWindow("B", true, 0.5f);
    a.Show();
    b.Show();
    EXPECT_FALSE(b.IsShown());
    RunSeconds(0.6f);
    EXPECT_TRUE(b.IsShown());
    EXPECT_EQ(Selected(), &buttons["B"]->Object()) << "selected once the show has finished";

    // Control passes down when the hide begins, while B stays enabled until its animation ends;
    // the two checks below hold in the same frame.
    b.Hide();
    EXPECT_TRUE(a.IsCurrentWindow()) << "at once";
    EXPECT_TRUE(b.IsEnabled()) << "still animating out";
    b.Show();
    EXPECT_FALSE(b.IsCurrentWindow()) << "a hiding window cannot show again before it has hidden";
    RunSeconds(0.6f);
    // The Show refused during the hide is dropped, not queued, so B ends up disabled and needs a
    // new call.
    EXPECT_FALSE(b.IsEnabled());
    b.Show();
    EXPECT_TRUE(b.IsCurrentWindow());
}

TEST_F(EntityWindowTest, CloseAllHidesEveryWindowEachCurrentOnceMore) {
    std::vector<std::string> current;
    std::vector<EntityWindow*> windows;
    for (const char* name : {"A", "B", "C"}) {
        EntityWindow& window = MakeWindow(name);
        // Each handler notes which window is current as its own window goes, with "-" for none.
        // Closing from the top, C's end leaves B, B's leaves A, and A's leaves nothing.
        window.Disabled.Add(&window, [&current](const CombatEntity*) {
            current.push_back(EntityWindow::CurrentWindow() ? EntityWindow::CurrentWindow()->Object().Name() : "-");
        });
        window.Show();
        windows.push_back(&window);
    }
    EntityWindow& loose = MakeWindow("Loose");
    // Outside the hierarchy this window never enters the stack, yet CloseAll must still reach it,
    // as the last check shows.
    loose.UseHierarchy = false;
    loose.Show();
    EXPECT_TRUE(windows[2]->IsCurrentWindow()) << "a window outside the stack never becomes current";

    EntityWindow::CloseAll();
    EXPECT_THAT(current, ElementsAre("B", "A", "-"));
    EXPECT_TRUE(EntityWindow::AllWindows().empty());
    EXPECT_FALSE(loose.IsEnabled());
}

TEST_F(EntityWindowTest, ADestroyedCurrentWindowLeavesTheStack) {
    EntityWindow& a = MakeWindow("A");
    EntityWindow& b = MakeWindow("B");
    // With hiding on disable turned off, destruction has to take the window off the stack without
    // the help of a normal hide.
    b.HideOnDisabled = false;
    a.Show();
    b.Show();
    engine::DestroyImmediately(b.Object());
    EXPECT_TRUE(a.IsCurrentWindow());
    // Closing everything afterwards walks the stack again and must not meet the destroyed window.
    EntityWindow::CloseAll();
    EXPECT_FALSE(EntityWindow::AnyWindowActive());
}

TEST_F(EntityWindowTest, EnablingTheComponentShowsAndDisablingHides) {
    EntityWindow& a = MakeWindow("A");
    a.ShowOnEnabled = true;
    // The component is already enabled, and showing happens on the change to enabled, so it is
    // switched off and on again with the flag set.
    a.SetEnabled(false);
    a.SetEnabled(true);
    EXPECT_TRUE(a.IsCurrentWindow());
    a.SetEnabled(false);
    EXPECT_FALSE(EntityWindow::AnyWindowActive());
}

TEST_F(EntityWindowTest, TransitionsReverseFromTheShownValue) {
    engine::SceneObject& object = engine::SceneObject::Create("Fade");
    Transition& fade = object.AddComponent<Transition>([](Transition& made) {
        made.Data = std::make_shared<TransitionData>();
        // A straight curve over one second makes the value equal the seconds played, so 0.5
        // seconds should show about 0.5.
        made.Data->curve = engine::Curve::Linear(0, 0, 1, 1);
        made.Data->durationTime = 1;
        made.Data->reverseDurationTime = 0.5f;
    });
    std::vector<std::string> events;
    fade.PlayFinished.Add(&fade, [&] { events.push_back("finished"); });
    fade.PlayReverseFinished.Add(&fade, [&] { events.push_back("reverse finished"); });
    float shown = -1;
    fade.ProgressChanged.Add(&fade, [&](float value) { shown = value; });

    EXPECT_EQ(fade.ReverseDuration(), 1) << "equal to the forward one unless told otherwise";
    fade.Data->reverseDurationTimeEqual = false;
    EXPECT_EQ(fade.ReverseDuration(), 0.5f);
    // The reverse length is now 1 second again: the override wins, then the reverse time of its
    // own, and that one counts only once the "equal" flag is off.
    fade.OverrideReverseDuration = 1;
    EXPECT_EQ(fade.ReverseDuration(), 1) << "an override beats both";

    fade.Play();
    RunSeconds(0.5f);
    const float halfway = shown;
    EXPECT_NEAR(halfway, 0.5f, 0.05f);
    fade.PlayReverse();
    RunFrames(1);
    EXPECT_NEAR(shown, halfway, 0.05f) << "the reverse goes on from the shown value";
    // From about 0.5 the way back takes half of 1 second, inside the limit of 0.6. A reverse that
    // began at the end of the curve would need the full second and miss it.
    EXPECT_TRUE(RunUntil([&] { return !events.empty(); }, 0.6f)) << "half of the reverse duration is left";
    EXPECT_THAT(events, ElementsAre("reverse finished"));
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(fade.State(), TransitionState::Idle);

    fade.Data->loop = true;
    fade.Play();
    // Two and a half seconds cover more than two rounds of the loop without a finish event.
    RunSeconds(2.5f);
    EXPECT_THAT(events, ElementsAre("reverse finished")) << "a loop does not finish";
    // Cancelling lets the current round run out, after which the play finishes once; 1.1 seconds
    // is more than a whole round.
    fade.CancelLoop();
    RunSeconds(1.1f);
    EXPECT_THAT(events, ElementsAre("reverse finished", "finished"));

    // With the lock on, a play towards the end it already stands at is refused before PlayStarted
    // is raised.
    fade.DirectionLock = true;
    int starts = 0;
    fade.PlayStarted.Add(&fade, [&] { ++starts; });
    fade.Play();
    EXPECT_EQ(starts, 0) << "it stands at the end already";
}

TEST_F(EntityWindowTest, APausedPlayResumesWithoutWaitingItsDelayAgain) {
    engine::SceneObject& object = engine::SceneObject::Create("Delayed");
    Transition& slide = object.AddComponent<Transition>([](Transition& made) {
        made.Data = std::make_shared<TransitionData>();
        made.Data->curve = engine::Curve::Linear(0, 0, 1, 1);
        made.Data->durationTime = 1;
        // The delay is drawn anew at random, up to 20 seconds, so the wait below allows 22: the
        // longest delay plus the time to pass 0.2.
        made.Data->randomDelay = 20;
    });
    float shown = 0;
    slide.ProgressChanged.Add(&slide, [&](float value) { shown = value; });

    slide.Play();
    ASSERT_TRUE(RunUntil([&] { return shown > 0.2f; }, 22)) << "after a delay of up to 20 s";
    slide.Pause();
    const float paused = shown;
    RunSeconds(0.5f);
    EXPECT_EQ(shown, paused);
    EXPECT_FALSE(slide.IsPlaying());

    slide.Play();
    // The resumed play gains about 0.2 in this time and the check asks for 0.1. Another wait for
    // the delay would almost surely leave the value where it was paused.
    RunSeconds(0.2f);
    EXPECT_GT(shown, paused + 0.1f) << "the delay was waited once, before the pause";
    ASSERT_TRUE(RunUntil([&] { return slide.State() == TransitionState::Idle; }, 1));
    EXPECT_EQ(shown, 1);
}

TEST_F(EntityWindowTest, ListenersSetInContentHearWhichWayAPlayStarts) {
    engine::SceneObject& object = engine::SceneObject::Create("Slide");
    // This transition serves as a recorder: the other one's bindings call its SetProgress, and its
    // ProgressChanged listener notes the value. It has to be made first, since the bindings hold a
    // reference to it.
    Transition& marker = object.AddComponent<Transition>();
    std::vector<float> heard;
    marker.ProgressChanged.Add(&marker, [&](float value) { heard.push_back(value); });
    Transition& slide = object.AddComponent<Transition>([&](Transition& made) {
        made.Data = std::make_shared<TransitionData>();
        made.Data->durationTime = 0.1f;
        // Builds a list of one binding that calls the recorder with the given number, so that
        // every event leaves its own mark.
        const auto mark = [&](float value) {
            return std::vector{engine::CommandBinding{
                engine::Ref<engine::Component>(&marker), {}, "SetProgress", engine::Boxed::Of(value)}};
        };
        made.onPlayStarted = mark(1);
        made.onPlayForwardStarted = mark(2);
        made.onPlayReverseStarted = mark(3);
    });
    RunFrames(1);
    // Values heard while the components started are dropped, so the list holds the two plays
    // alone.
    heard.clear();
    slide.Play();
    ASSERT_TRUE(RunUntil([&] { return slide.State() == TransitionState::Idle; }, 1));
    slide.PlayReverse();
    // The general start event (1) comes before the one for the direction: 1, 2 for forward and 1,
    // 3 for reverse. No frame runs after PlayReverse, so its events are raised within the call.
    EXPECT_THAT(heard, ElementsAre(1, 2, 1, 3));
}

// The controls form a grid with y pointing up: two buttons at the top, one at the bottom left and
// a slider at the bottom right. Links should lead to the neighbour in each direction and stay
// empty where there is none.
TEST_F(EntityWindowTest, NavigationLinksFollowTheLayout) {
    engine::SceneObject& screen = MakeCanvas("Grid");
    engine::Button& topLeft = MakeButton("TopLeft", screen.GetTransform(), {100, 500, 100, 60});
    engine::Button& topRight = MakeButton("TopRight", screen.GetTransform(), {500, 500, 100, 60});
    engine::Button& bottomLeft = MakeButton("BottomLeft", screen.GetTransform(), {100, 200, 100, 60});
    engine::SceneObject& sliderObject = engine::SceneObject::Create("Slider", screen.GetTransform());
    auto& sliderRect = sliderObject.AddComponent<engine::RectTransform>();
    sliderRect.SetAnchors(engine::Vector2(0), engine::Vector2(0));
    sliderRect.SetSizeDelta({200, 40});
    sliderRect.SetAnchoredPosition({600, 230});
    engine::Slider& slider = sliderObject.AddComponent<engine::Slider>();
    RunFrames(1);

    const std::vector<engine::Ref<engine::Selectable>> blacklist{engine::Ref<engine::Selectable>(topRight)};
    // Layout would not give this link, as the two buttons stand at the same height, so finding it
    // unchanged proves that the blacklisted control was left alone. Others may still link to it,
    // as topLeft and the slider do.
    topRight.navigation.selectOnDown = topLeft;
    UIUtility::UpdateNavigation(screen, blacklist, true, true);
    EXPECT_EQ(topLeft.navigation.mode, engine::NavigationMode::Explicit);
    EXPECT_EQ(topLeft.navigation.selectOnRight, &topRight);
    EXPECT_EQ(topLeft.navigation.selectOnDown, &bottomLeft);
    EXPECT_FALSE(topLeft.navigation.selectOnUp);
    EXPECT_EQ(bottomLeft.navigation.selectOnUp, &topLeft);
    EXPECT_EQ(topRight.navigation.selectOnDown, &topLeft) << "a blacklisted control keeps its links";
    // The bottom left button stands to the slider's left and would otherwise be linked. Left and
    // right must stay free to change the slider's value.
    EXPECT_FALSE(slider.navigation.selectOnLeft) << "a horizontal slider moves along its axis";
    EXPECT_FALSE(slider.navigation.selectOnRight);
    EXPECT_EQ(slider.navigation.selectOnUp, &topRight);
}

TEST_F(EntityWindowTest, ColoursTravelAsHex) {
    const engine::Color orange = UIUtility::HexToColor("#FF8000");
    EXPECT_EQ(orange, engine::Color(1, 128 / 255.f, 0, 1));
    // With eight digits the first pair is alpha: 80 is 128 of 255, followed by FF, 80 and 00 for
    // red, green and blue. Six digits mean full alpha.
    EXPECT_EQ(UIUtility::HexToColor("0x80FF8000"), engine::Color(1, 128 / 255.f, 0, 128 / 255.f));
    // The way back writes neither a leading sign nor the alpha.
    EXPECT_EQ(UIUtility::ColorToHex(orange), "FF8000");
    EXPECT_EQ(UIUtility::HexToColor("zz"), engine::Color(0, 0, 0, 1)) << "bad text reads as black";
}

} // namespace
} // namespace Velmoran
