/*
 * Checks how buttons, lists and hint objects react to selection, hovering, scrolling and a change
 * of input device. The fixture supplies a player whose event system holds the selection, and each
 * test builds its own canvas or objects on top. Most steps inject an event or call a component,
 * run a frame or two where the effect is delayed, and then compare the recorded events or the
 * buttons' interactable state.
 */
#include "engine/canvas/event_system.h"
#include "engine/canvas/scroll_rect.h"
#include "input_test.h"
#include "ui/input/controller_objects.h"
#include "ui/input/selection_feedback.h"
#include "ui/input/transition.h"
#include "ui/input/ui_utility.h"

#include <gmock/gmock.h>

namespace Velmoran {
namespace {

using ::testing::ElementsAre;

class SelectionFeedbackTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // The player is looked up only after its entities exist and a frame has run. If it is
        // absent, the fatal assertion keeps the test body from running with a null pointer.
        MakePlayerEntities();
        RunFrames(1);
        player = PlayerController::FirstOrDefault();
        ASSERT_TRUE(player);
    }
    PlayerController* player = nullptr;
};

TEST_F(SelectionFeedbackTest, SelectingNextFrameHonoursTheCurrentWindow) {
    engine::SceneObject& below = MakeCanvas("Below");
    engine::Button& button = MakeButton("Play", below.GetTransform(), {100, 100, 100, 60});
    SelectEffect& effect = button.Object().AddComponent<SelectEffect>();
    EntityWindow& lower = below.AddComponent<EntityWindow>();
    engine::SceneObject& above = MakeCanvas("Above");
    // The second window covers the first, which is what makes the plain request fail below while
    // the forced one goes through.
    above.AddComponent<EntityWindow>();
    ASSERT_TRUE(lower.Covered());

    effect.SelectNextFrame();
    // The request is carried out in a later frame, so the selection and the log can only be
    // checked after frames have run.
    RunFrames(2);
    EXPECT_FALSE(player->EventSystem()->CurrentSelected());
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::Contains("select next frame skipped: Play"));
    effect.SelectNextFrameForced();
    RunFrames(2);
    EXPECT_EQ(player->EventSystem()->CurrentSelected(), &button.Object());
    EXPECT_TRUE(effect.IsSelected());
    EXPECT_EQ(SelectEffect::Current(), &effect);

    // Selecting nothing clears the button's own state, but Current keeps pointing at the last
    // effect selected, so it does not tell whether something is selected now.
    player->Select({});
    EXPECT_FALSE(effect.IsSelected());
    EXPECT_EQ(SelectEffect::Current(), &effect) << "the last selected stays";
}

TEST_F(SelectionFeedbackTest, HoverAndSelectionMakeOneEnterAndOneExit) {
    engine::SceneObject& screen = MakeCanvas("Garage");
    engine::Button& button = MakeButton("Wheels", screen.GetTransform(), {100, 100, 100, 60});
    HoveredTrackingButton& tracking = button.Object().AddComponent<HoveredTrackingButton>();
    std::vector<std::string> events;
    tracking.Entered.Add(&tracking, [&] { events.push_back("entered"); });
    tracking.Exited.Add(&tracking, [&] { events.push_back("exited"); });
    engine::PointerEventData pointer;
    engine::BaseEventData selection;

    // Hover and selection overlap here. The first start raises entered, the second is silent, and
    // losing the pointer is silent too because the selection still holds; only the deselect raises
    // exited.
    tracking.OnPointerEnter(pointer);
    tracking.OnSelect(selection);
    tracking.OnPointerExit(pointer);
    EXPECT_THAT(events, ElementsAre("entered"));
    tracking.OnDeselect(selection);
    EXPECT_THAT(events, ElementsAre("entered", "exited"));
    tracking.OnPointerExit(pointer);
    EXPECT_THAT(events, ElementsAre("entered", "exited")) << "an end without a start counts for nothing";

    // Pointer events that arrive while tracking is off leave nothing behind, so the next enter
    // after switching on counts as a fresh start.
    tracking.Enabled = false;
    tracking.OnPointerEnter(pointer);
    tracking.OnPointerExit(pointer);
    EXPECT_THAT(events, ElementsAre("entered", "exited"));
    tracking.Enabled = true;
    tracking.OnPointerEnter(pointer);
    tracking.OnSelect(selection);
    // Clear ends hover and selection together and raises a single exited, although two starts were
    // open.
    tracking.Clear();
    EXPECT_THAT(events, ElementsAre("entered", "exited", "entered", "exited"));
}

TEST_F(SelectionFeedbackTest, ListItemsOutsideTheViewTakeNoInput) {
    engine::SceneObject& screen = MakeCanvas("List");
    engine::SceneObject& viewObject = engine::SceneObject::Create("Viewport", screen.GetTransform());
    auto& view = viewObject.AddComponent<engine::RectTransform>();
    // With anchors and pivot at the corner, position and size give the view's edges directly: 100
    // to 500 across and 100 to 400 upwards.
    view.SetAnchors(engine::Vector2(0), engine::Vector2(0));
    view.SetPivot(engine::Vector2(0));
    view.SetSizeDelta({400, 300});
    view.SetAnchoredPosition({100, 100});
    engine::ScrollRect& scroll =
        screen.AddComponent<engine::ScrollRect>([&](engine::ScrollRect& made) { made.viewport = view; });
    std::vector<engine::Button*> items;
    // Across the view's 100 to 500, Inside spans 150 to 250, Half spans 450 to 550 and crosses the
    // edge, and Outside begins at 700. A partial overlap is enough to stay usable.
    for (const auto& [name, area] :
         {std::pair{"Inside", engine::Rect{150, 150, 100, 60}}, std::pair{"Half", engine::Rect{450, 150, 100, 60}},
          std::pair{"Outside", engine::Rect{700, 150, 100, 60}}}) {
        engine::Button& item = MakeButton(name, screen.GetTransform(), area);
        // Each item's own rectangle is the one tested.
        item.Object().AddComponent<ScrollRectSelectable>([&](ScrollRectSelectable& made) {
            made.scroll = scroll;
            made.rect = item.GetComponent<engine::RectTransform>();
        });
        items.push_back(&item);
    }
    RunFrames(1);
    // Nothing scrolls in this test, so each item is told to check itself again.
    for (engine::Button* item : items)
        item->GetComponent<ScrollRectSelectable>()->Refresh();
    EXPECT_TRUE(items[0]->Interactable());
    EXPECT_TRUE(items[1]->Interactable()) << "half inside";
    EXPECT_FALSE(items[2]->Interactable());
}

TEST_F(SelectionFeedbackTest, ScrollingToAnItemLetsTheItemsComingIntoViewTakeInput) {
    engine::SceneObject& screen = MakeCanvas("List");
    engine::SceneObject& viewObject = engine::SceneObject::Create("Viewport", screen.GetTransform());
    auto& view = viewObject.AddComponent<engine::RectTransform>();
    view.SetAnchors(engine::Vector2(0), engine::Vector2(0));
    view.SetPivot(engine::Vector2(0));
    view.SetSizeDelta({400, 300});
    view.SetAnchoredPosition({100, 100});
    auto& content = engine::SceneObject::Create("Content", screen.GetTransform()).AddComponent<engine::RectTransform>();
    content.SetAnchors(engine::Vector2(0), engine::Vector2(0));
    content.SetPivot(engine::Vector2(0));
    content.SetSizeDelta({600, 1200});
    engine::ScrollRect& scroll = screen.AddComponent<engine::ScrollRect>([&](engine::ScrollRect& made) {
        made.viewport = view;
        made.content = content;
        // Unrestricted movement keeps the scroll rect from pulling the content back to its bounds,
        // so the position that the scroll sets is the one tested.
        made.movementType = engine::MovementType::Unrestricted;
    });
    // Near ends at 210 and Far starts at 900, a gap of 690 against a view 300 high, so the two
    // cannot be in view together.
    engine::Button& near = MakeButton("Near", content.GetTransform(), {150, 150, 100, 60});
    engine::Button& far = MakeButton("Far", content.GetTransform(), {150, 900, 100, 60});
    for (engine::Button* item : {&near, &far})
        item->Object().AddComponent<ScrollRectSelectable>([&](ScrollRectSelectable& made) {
            made.scroll = scroll;
            made.rect = item->GetComponent<engine::RectTransform>();
        });
    RunFrames(1);
    ASSERT_TRUE(near.Interactable());
    ASSERT_FALSE(far.Interactable());
    UIUtility::ScrollToElement(scroll, far.GetTransform(), 1);
    // No frame runs between the scroll and these checks, so the items must be refreshed as part of
    // the scroll itself.
    EXPECT_TRUE(far.Interactable());
    EXPECT_FALSE(near.Interactable());

    // A group scrolls over a few frames and tells listeners set in content when it starts and while it moves.
    Transition& marker = screen.AddComponent<Transition>();
    std::vector<float> heard;
    marker.ProgressChanged.Add(&marker, [&](float value) { heard.push_back(value); });
    // Builds a listener list with one binding that calls SetProgress on the marker. The value
    // identifies the event in the heard list: 1 for the start of a scroll, 2 for movement.
    const auto mark = [&](float value) {
        return std::vector{engine::CommandBinding{
            engine::Ref<engine::Component>(&marker), {}, "SetProgress", engine::Boxed::Of(value)}};
    };
    auto& group = screen.AddComponent<ScrollRectSelectableGroup>([&](ScrollRectSelectableGroup& made) {
        made.scroll = scroll;
        made.onScrollTo = mark(1);
        made.onScrolling = mark(2);
    });
    RunFrames(1);
    // Drops whatever was reported while the group was starting up, so that only the scroll below
    // is counted.
    heard.clear();
    group.ScrollTo(near.GetComponent<engine::RectTransform>());
    RunFrames(2);
    // One start, then one movement report for each of the two frames.
    EXPECT_THAT(heard, ElementsAre(1, 2, 2));
}

TEST_F(SelectionFeedbackTest, TheControllerMenuSettingsAreOptional) {
    // With no settings file the load yields an empty result instead of failing, and that miss is
    // not remembered: the same call succeeds once the file is written.
    EXPECT_FALSE(ControllerMenuSupportSettings::LoadSettings());
    WriteContent("Configuration/ControllerMenuSupport/ControllerMenuSupportSettings.asset",
                 R"({"$type": "Velmoran.ControllerMenuSupportSettings", "menuConfigurations": [
                     {"menuName": "Garage", "defaultButtonName": "Play", "ignoredButtons": ["Close"]}]})");
    const auto settings = ControllerMenuSupportSettings::LoadSettings();
    ASSERT_TRUE(settings);
    EXPECT_THAT(settings->menuConfigurations[0].ignoredButtons, ElementsAre("Close"));
}

} // namespace
} // namespace Velmoran

namespace Velmoran {
namespace {

TEST_F(SelectionFeedbackTest, ObjectsFollowTheSchemeOfThePlayerUsedLast) {
    engine::SceneObject& object = engine::SceneObject::Create("Hints");
    std::vector<std::string> events;
    ControllerObjects& objects = object.AddComponent<ControllerObjects>([&](ControllerObjects& made) {
        made.Controllers.resize(2);
        made.Controllers[0].id = "Gamepad";
        made.Controllers[1].id = "Touch";
    });
    engine::Tracked watcher;
    for (ControllerSettings& entry : objects.Controllers) {
        // Points into the entry held by the Controllers vector, so the vector must not be resized
        // while these handlers can still run.
        const std::string* id = &entry.id;
        entry.Enabled.Add(&watcher, [&events, id](bool on) { events.push_back(*id + (on ? " on" : " off")); });
    }
    // A full touch, pressed and released, makes Touch the scheme used last before the pad takes
    // over. The events it causes are cleared so that only the switch is recorded.
    engine::InjectedInput::Touch(0, engine::TouchPhase::Began, {100, 100});
    RunFrames(1);
    engine::InjectedInput::Touch(0, engine::TouchPhase::Ended, {100, 100});
    RunFrames(1);
    events.clear();
    UsePad(engine::PadFamily::Xbox);
    // Gamepad is first in the list, yet its on comes last: the old scheme's objects are switched
    // off before the new one's are switched on.
    EXPECT_THAT(events, ::testing::ElementsAre("Touch off", "Gamepad on"));
}

} // namespace
} // namespace Velmoran
