/*
 * Feeds injected pointer, touch and key input through an EventSystem and checks which canvas
 * elements or colliders respond. Input is queued first and takes effect when frames run, so each
 * test injects, runs frames and then looks at control states, handler counts or the names in
 * clicked. The cases go from clicks, hit testing and drags through keyboard focus to toggles,
 * sliders and scrolling, and end with canvases placed in the world or before a camera. Elements
 * are placed in window pixels, so pointer positions can be read straight off their rectangles.
 */
#include "canvas_fixture.h"
#include "engine/canvas/canvas_driver.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/layout.h"
#include "engine/canvas/scroll_rect.h"
#include "engine/input/injected_input.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"

namespace engine {
namespace {

/// Counts what reaches it.
class Listener final : public Component,
                       public IPointerClickHandler,
                       public IPointerEnterHandler,
                       public IPointerExitHandler,
                       public IBeginDragHandler,
                       public IDragHandler,
                       public IEndDragHandler {
public:
    int clicks = 0, enters = 0, exits = 0, begins = 0, drags = 0, ends = 0;
    void OnPointerClick(PointerEventData&) override { ++clicks; }
    void OnPointerEnter(PointerEventData&) override { ++enters; }
    void OnPointerExit(PointerEventData&) override { ++exits; }
    void OnBeginDrag(PointerEventData&) override { ++begins; }
    void OnDrag(PointerEventData&) override { ++drags; }
    void OnEndDrag(PointerEventData&) override { ++ends; }
};

class EventsTest : public CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        events = SceneObject::Create("Events").AddComponent<EventSystem>();
    }

    Button& MakeButton(std::string name, Rect area) {
        // The image comes first to give the button an area that the pointer can hit. The button is
        // then added to the child found by this name, so names under the canvas should differ.
        ImageBox(name, area);
        Button& button = canvas->GetTransform().Find(name)->Object().AddComponent<Button>();
        // The name is captured by value because the parameter is gone once this function returns,
        // while the handler runs later.
        button.Clicked.Add(&button, [this, name](Button&) { clicked.push_back(name); });
        return button;
    }

    // Injects and then runs one frame, so a test can check the outcome as soon as the call
    // returns.
    void Press(Vector2 at) { InjectedInput::PointerButton(at, MouseButton::Left, true), RunFrames(); }
    void Release(Vector2 at) { InjectedInput::PointerButton(at, MouseButton::Left, false), RunFrames(); }
    void MoveTo(Vector2 at) { InjectedInput::PointerMove(at), RunFrames(); }

    Ref<EventSystem> events;
    std::vector<std::string> clicked;
};

TEST_F(EventsTest, AClickNeedsPressAndReleaseOnTheSameControl) {
    Button& button = MakeButton("Play", {100, 100, 200, 80});
    MakeButton("Quit", {400, 100, 200, 80});
    Press({150, 120});
    EXPECT_EQ(button.State(), SelectionState::Pressed);
    Release({150, 130});
    EXPECT_EQ(clicked, (std::vector<std::string>{"Play"}));
    // Pressed on one, released on the other: neither is clicked.
    Press({150, 120});
    Release({450, 120});
    EXPECT_EQ(clicked.size(), 1u);
    // A press and release queued in one go still click.
    InjectedInput::Click({450, 120});
    // Press and release were queued together; two frames give both of them time to be handled.
    RunFrames(2);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Play", "Quit"}));
}

TEST_F(EventsTest, EveryHandlerOnTheObjectHearsAndGroupsAndMasksDecideWhatIsHit) {
    Image& back = ImageBox("Back", {0, 0, 600, 600});
    Listener& first = back.Object().AddComponent<Listener>();
    Listener& second = back.Object().AddComponent<Listener>();
    Image& front = ImageBox("Front", {100, 100, 100, 100});
    Listener& onFront = front.Object().AddComponent<Listener>();
    // Both images cover this point. The one created later lies on top and takes the click, and
    // nothing is passed on to the one behind.
    InjectedInput::Click({150, 150});
    RunFrames(2);
    EXPECT_EQ(onFront.clicks, 1);
    EXPECT_EQ(first.clicks, 0);

    // Shrunk to nothing, as while it pops out, the front covers nothing, neither its own place nor any other.
    front.GetTransform().SetLocalScale(Vector3(0));
    // The front image still has its place in the tree but no area, so this click and the one at
    // (500, 500) both go to the back, which makes two.
    InjectedInput::Click({150, 150});
    RunFrames(2);
    InjectedInput::Click({500, 500});
    RunFrames(2);
    EXPECT_EQ(onFront.clicks, 1);
    EXPECT_EQ(first.clicks, 2);
    EXPECT_FALSE(front.Rect().ContainsWorldPoint({150, 150}));
    front.GetTransform().SetLocalScale(Vector3(1));

    CanvasGroup& group = front.Object().AddComponent<CanvasGroup>();
    // The front stays visible but lets the pointer through, so the back gets its third click. Both
    // listeners on that object have heard all three.
    group.blocksRaycasts = false;
    InjectedInput::Click({150, 150});
    RunFrames(2);
    EXPECT_EQ(first.clicks, 3);
    EXPECT_EQ(second.clicks, 3);

    // Cut to a mask above it, the back is only hit inside the mask.
    RectTransform& window = Box("Window", {0, 0, 50, 50});
    window.Object().AddComponent<Mask>();
    // Reparenting keeps the back where it was, so (300, 300) still lies on its rectangle but
    // outside the 50 x 50 mask, while (20, 20) lies inside both.
    back.GetTransform().SetParent(window.GetTransform());
    InjectedInput::Click({300, 300});
    RunFrames(2);
    EXPECT_EQ(first.clicks, 3);
    InjectedInput::Click({20, 20});
    RunFrames(2);
    EXPECT_EQ(first.clicks, 4);
}

TEST_F(EventsTest, TheCanvasSortedHighestTakesThePointer) {
    MakeButton("Below", {100, 100, 200, 200});
    SceneObject& popup = SceneObject::Create("Popup");
    popup.AddComponent<RectTransform>();
    Canvas& top = popup.AddComponent<Canvas>([](Canvas& made) { made.sortingOrder = 5; });
    RunFrames();
    // MakeButton builds under the fixture's canvas, so the button is moved afterwards. Keeping its
    // local pose gives it the same offset of (100, 100) in the popup, right over the other button.
    MakeButton("Above", {100, 100, 200, 200}).GetTransform().SetParent(popup.GetTransform(), Keep::LocalPose);
    InjectedInput::Click({150, 150});
    RunFrames(2);
    // Now below the first canvas, so the second click reaches the button that was covered.
    top.sortingOrder = -5;
    InjectedInput::Click({150, 150});
    RunFrames(2);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Above", "Below"}));

    // Inside the first canvas, it is placed as its element and still sorted by its own order.
    popup.GetTransform().SetParent(canvas->GetTransform());
    // Once nested, the popup is laid out like any other element and has to be stretched to fill
    // its parent's 1280 x 720.
    popup.GetComponent<RectTransform>()->Stretch();
    top.sortingOrder = 5;
    RunFrames();
    EXPECT_EQ(popup.GetComponent<RectTransform>()->WorldRect(), Rect(0, 0, 1280, 720));
    InjectedInput::Click({150, 150});
    RunFrames(2);
    EXPECT_EQ(clicked.back(), "Above");
}

TEST_F(EventsTest, DragsBeginPastTheThresholdAndCancelTheClick) {
    Image& area = ImageBox("Area", {0, 0, 400, 400});
    Listener& listener = area.Object().AddComponent<Listener>();
    Press({100, 100});
    // Five pixels from the press is still within the threshold; the next move, to thirty, is past
    // it.
    MoveTo({105, 100});
    EXPECT_EQ(listener.begins, 0);
    MoveTo({130, 100});
    EXPECT_EQ(listener.begins, 1);
    // The frame that begins the drag also delivers its first drag event, so one move raises both
    // counts.
    EXPECT_EQ(listener.drags, 1);
    MoveTo({160, 100});
    EXPECT_EQ(listener.drags, 2);
    Release({160, 100});
    EXPECT_EQ(listener.ends, 1);
    // The release is on the object that was pressed, which would be a click had no drag begun.
    EXPECT_EQ(listener.clicks, 0);
    // The pointer has stayed within the 400 x 400 area, so it entered once. The move to (900, 600)
    // is the first to leave it.
    EXPECT_EQ(listener.enters, 1);
    MoveTo({900, 600});
    EXPECT_EQ(listener.exits, 1);
}

TEST_F(EventsTest, AClickThatSwitchesTheEventSystemOffEndsItsHandlingThere) {
    Button& pause = MakeButton("Pause", {100, 100, 200, 80});
    // Added beside the handler from MakeButton, under the same owner. Both run, so the click is
    // still recorded although this one disables the event system in the middle of its handling.
    pause.Clicked.Add(&pause, [this](Button&) { events->SetEnabled(false); });
    InjectedInput::Click({150, 120});
    RunFrames(2);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Pause"}));
    EXPECT_FALSE(events->Enabled());
    // Switched on again it takes the next click as new.
    events->SetEnabled(true);
    // This click disables the system again, but it is recorded first, which gives two.
    InjectedInput::Click({150, 120});
    RunFrames(2);
    EXPECT_EQ(clicked.size(), 2u);
}

TEST_F(EventsTest, TwoTouchesHoldTwoButtonsAtOnce) {
    Button& left = MakeButton("Left", {0, 0, 200, 200});
    Button& right = MakeButton("Right", {1000, 0, 200, 200});
    InjectedInput::Touch(1, TouchPhase::Began, {100, 100});
    InjectedInput::Touch(2, TouchPhase::Began, {1100, 100});
    RunFrames();
    EXPECT_EQ(left.State(), SelectionState::Pressed);
    EXPECT_EQ(right.State(), SelectionState::Pressed);
    // Each finger is a pointer of its own: lifting the first clicks Left and leaves Right held by
    // the second.
    InjectedInput::Touch(1, TouchPhase::Ended, {100, 100});
    RunFrames();
    EXPECT_NE(left.State(), SelectionState::Pressed);
    EXPECT_EQ(right.State(), SelectionState::Pressed);
    InjectedInput::Touch(2, TouchPhase::Ended, {1100, 100});
    RunFrames();
    EXPECT_EQ(clicked, (std::vector<std::string>{"Left", "Right"}));
}

TEST_F(EventsTest, KeysMoveTheSelectionAndSubmitClicks) {
    Button& a = MakeButton("A", {100, 300, 100, 100});
    Button& b = MakeButton("B", {300, 300, 100, 100});
    Button& c = MakeButton("C", {300, 100, 100, 100});
    Button& off = MakeButton("Off", {500, 300, 100, 100});
    off.SetInteractable(false);
    events->firstSelected = a.Object();
    events->SetSelected(a.Object());
    struct Step {
        Key key;
        const Button* selected;
    };
    // Right goes to B and stops there, since the button beyond it is disabled; down from B is C; up goes back.
    for (const Step step :
         {Step{Key::RightArrow, &b}, Step{Key::RightArrow, &b}, Step{Key::DownArrow, &c}, Step{Key::UpArrow, &b}}) {
        // Press and release go in together, so the key is not held down and moves the selection
        // one step.
        InjectedInput::Key(step.key, true);
        InjectedInput::Key(step.key, false);
        RunFrames(2);
        EXPECT_EQ(events->CurrentSelected().Get(), &step.selected->Object()) << EnumName(step.key);
    }
    EXPECT_EQ(b.State(), SelectionState::Selected);
    // By position A is the neighbour on the left. Explicit navigation overrides that and leads to
    // C, which lies below.
    b.navigation.mode = NavigationMode::Explicit;
    b.navigation.selectOnLeft = c;
    InjectedInput::Key(Key::LeftArrow, true);
    InjectedInput::Key(Key::LeftArrow, false);
    // Queued behind the arrow key in the same batch, so it must be handled after the selection has
    // moved for C to be the one clicked.
    InjectedInput::Key(Key::Enter, true);
    InjectedInput::Key(Key::Enter, false);
    RunFrames(3);
    EXPECT_EQ(events->CurrentSelected().Get(), &c.Object());
    EXPECT_EQ(clicked, (std::vector<std::string>{"C"}));
}

TEST_F(EventsTest, TheFocusStaysOnTheWindowAndOneControlAtATimeShowsIt) {
    Button& a = MakeButton("A", {100, 300, 100, 100});
    Button& b = MakeButton("B", {300, 300, 100, 100});
    // A page that has slid off the window to the right, as the menu's pages do.
    MakeButton("Away", {1400, 300, 100, 100});
    events->SetSelected(a.Object());
    // Taps a key, with press and release queued together and two frames to handle them.
    const auto press = [&](Key key) {
        InjectedInput::Key(key, true);
        InjectedInput::Key(key, false);
        RunFrames(2);
    };
    press(Key::RightArrow);
    press(Key::RightArrow);
    EXPECT_EQ(events->CurrentSelected().Get(), &b.Object()) << "nothing to its right on the window";

    // The mouse comes onto A, and rests there while the keys move the focus: B alone is lit.
    MoveTo({140, 350});
    MoveTo({150, 350});
    EXPECT_EQ(a.State(), SelectionState::Highlighted);
    EXPECT_EQ(b.State(), SelectionState::Normal) << "the pointer leads; the selection shows where it is";
    // Left and then right takes the focus to A and back to B. The pointer rests on A all the
    // while, so A going back to normal is the work of the keys alone.
    press(Key::LeftArrow);
    press(Key::RightArrow);
    EXPECT_EQ(events->CurrentSelected().Get(), &b.Object());
    EXPECT_EQ(b.State(), SelectionState::Selected);
    EXPECT_EQ(a.State(), SelectionState::Normal) << "the keys lead";
    // Ten pixels within the same button are enough to give the lead back to the pointer.
    MoveTo({160, 350});
    EXPECT_EQ(a.State(), SelectionState::Highlighted);
    EXPECT_EQ(b.State(), SelectionState::Normal);
}

TEST_F(EventsTest, TogglesInAGroupAndSlidersFollowThePointer) {
    ToggleGroup& group = Box("Group", {0, 0, 10, 10}).Object().AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    for (int i = 0; i < 3; ++i) {
        ImageBox(fmt::format("T{}", i), {float(100 + 150 * i), 500, 100, 100});
        toggles.push_back(
            &canvas->GetTransform().Find(fmt::format("T{}", i))->Object().AddComponent<Toggle>([&](Toggle& toggle) {
                toggle.group = group;
            }));
    }
    toggles[0]->SetIsOn(true);
    std::vector<bool> heard;
    toggles[1]->ValueChanged.Add(toggles[1], [&](bool on) { heard.push_back(on); });
    // The second toggle covers x from 250 to 350, since they stand 150 apart from 100 on. Turning
    // it on turns the first one off.
    InjectedInput::Click({300, 550});
    RunFrames(2);
    EXPECT_FALSE(toggles[0]->IsOn());
    EXPECT_TRUE(toggles[1]->IsOn());
    // The group keeps one on, and a click on it still reports it on.
    InjectedInput::Click({300, 550});
    RunFrames(2);
    EXPECT_TRUE(toggles[1]->IsOn());
    // Two entries for two clicks: the second could not turn off the group's only active toggle,
    // but listeners were still told that it is on.
    EXPECT_EQ(heard, (std::vector<bool>{true, true}));
    ASSERT_EQ(group.ActiveToggles().size(), 1u);

    RectTransform& track = Box("Track", {100, 100, 400, 40});
    RectTransform& handle = Box("Handle", track.GetTransform(), {0, 0, 20, 0});
    // Pivoted at its middle, so that its centre, not an edge, stands at the slider's value.
    handle.SetPivot(Vector2(0.5f));
    Slider& slider = track.Object().AddComponent<Slider>([&](Slider& made) {
        made.handleRect = handle;
        made.maxValue = 10;
    });
    track.Object().AddComponent<Image>();
    std::vector<float> values;
    slider.ValueChanged.Add(&slider, [&](float value) { values.push_back(value); });
    // The track runs from x = 100 to 500, so x = 400 is (400 - 100) / 400 = 0.75 of the range, or
    // 7.5 of 10. At x = 200 it is a quarter, or 2.5.
    Press({400, 120});
    EXPECT_FLOAT_EQ(slider.Value(), 7.5f);
    MoveTo({200, 120});
    EXPECT_FLOAT_EQ(slider.Value(), 2.5f);
    Release({200, 120});
    EXPECT_EQ(handle.WorldRect().Center().x, 200);
    slider.wholeNumbers = true;
    slider.SetValue(3.4f);
    // 3.4 was rounded to 3 before it was reported, and the release added no entry of its own.
    EXPECT_EQ(values, (std::vector<float>{7.5f, 2.5f, 3}));
}

TEST_F(EventsTest, TogglesChangeGroupsAndSlidersTurn) {
    ToggleGroup& first = Box("First", {0, 0, 10, 10}).Object().AddComponent<ToggleGroup>();
    ToggleGroup& second = Box("Second", {20, 0, 10, 10}).Object().AddComponent<ToggleGroup>();
    // Its group and state are set in the callback, so it starts out as the active toggle of the
    // second group.
    Toggle& member = Box("Member", {100, 500, 50, 50}).Object().AddComponent<Toggle>([&](Toggle& made) {
        made.group = second;
        made.isOn = true;
    });
    Toggle& mover =
        Box("Mover", {200, 500, 50, 50}).Object().AddComponent<Toggle>([&](Toggle& made) { made.group = first; });
    Toggle& witness = Box("Witness", {300, 500, 50, 50}).Object().AddComponent<Toggle>();
    std::vector<bool> heard;
    mover.ValueChanged.Add(&mover, [&](bool on) { heard.push_back(on); });
    // A command that turns the witness on, which shows whether the commands ran, apart from
    // handlers such as the one added above.
    mover.onValueChanged = {CommandBinding{Ref<Component>(&witness), {}, "SetIsOn", Boxed::Of(true)}};
    mover.SetIsOnWithoutNotify(true);
    EXPECT_EQ(heard, std::vector<bool>{true}) << "bound code hears every change";
    EXPECT_FALSE(witness.IsOn()) << "but the commands run only when it notifies";

    // Moving between groups applies the rule of one active toggle at once: the mover arrives
    // switched on, so the member gives way.
    mover.SetGroup(second);
    EXPECT_EQ(mover.group.Get(), &second);
    EXPECT_FALSE(member.IsOn()) << "the newcomer was on, so the group's other toggle went off";
    EXPECT_EQ(second.ActiveToggles(), std::vector<Ref<Toggle>>{mover});
    mover.SetGroup(first);
    EXPECT_TRUE(second.ActiveToggles().empty());
    // Switched off and on, it leaves its group for the time and comes back to it.
    mover.Object().SetActive(false);
    EXPECT_TRUE(first.ActiveToggles().empty());
    mover.Object().SetActive(true);
    EXPECT_EQ(mover.group.Get(), &first);
    EXPECT_EQ(first.ActiveToggles(), std::vector<Ref<Toggle>>{mover});
    // Switched on while inactive, a toggle still takes the lead, and keeps it when it comes back.
    Toggle& rival =
        Box("Rival", {400, 500, 50, 50}).Object().AddComponent<Toggle>([&](Toggle& made) { made.group = first; });
    rival.Object().SetActive(false);
    // The rival is inactive here, yet the mover goes off at once, so the group is not left with
    // two active toggles when the rival returns.
    rival.SetIsOn(true);
    EXPECT_FALSE(mover.IsOn());
    rival.Object().SetActive(true);
    EXPECT_EQ(first.ActiveToggles(), std::vector<Ref<Toggle>>{rival});
    try {
        // The mover belongs to the first group by now, so the second refuses the notice, and the
        // message names both.
        second.NotifyToggleOn(mover);
        ADD_FAILURE() << "a toggle of another group";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Toggle Mover is not part of ToggleGroup Second");
    }

    RectTransform& track = Box("Track", {100, 100, 400, 40});
    RectTransform& fill = Box("Fill", track.GetTransform(), {0, 0, 0, 0});
    fill.SetAnchors({0, 0}, {0.3f, 1});
    fill.SetPivot({0, 0.5f});
    fill.SetAnchoredPosition({5, 2});
    Slider& slider = track.Object().AddComponent<Slider>();
    const Vector2 trackPivot = track.Pivot();
    // With false the direction changes but the rectangles do not, so the fill keeps its anchors.
    slider.SetDirection(SliderDirection::RightToLeft, false);
    EXPECT_EQ(fill.AnchorMax(), Vector2(0.3f, 1)) << "the layout was left alone";
    // Back to the starting direction, so that the next call is a real reversal and has something
    // to mirror.
    slider.SetDirection(SliderDirection::LeftToRight, false);
    slider.SetDirection(SliderDirection::RightToLeft, true);
    EXPECT_EQ(slider.direction, SliderDirection::RightToLeft);
    // Mirrored along x: the fill covered 0 to 0.3 and now covers 1 - 0.3 = 0.7 to 1. Its pivot
    // goes from 0 to 1 and its offset from 5 to -5, and the track's own pivot is mirrored too.
    EXPECT_EQ(fill.AnchorMin(), Vector2(0.7f, 0));
    EXPECT_EQ(fill.AnchorMax(), Vector2(1, 1));
    EXPECT_EQ(fill.Pivot(), Vector2(1, 0.5f));
    EXPECT_EQ(fill.AnchoredPosition(), Vector2(-5, 2));
    EXPECT_EQ(track.Pivot(), Vector2(1 - trackPivot.x, trackPivot.y));
    slider.SetDirection(SliderDirection::TopToBottom, true);
    // Both directions are reversed, so x and y change places without another mirroring: anchors
    // (0.7, 0) become (0, 0.7) and the offset (-5, 2) becomes (2, -5).
    EXPECT_EQ(fill.AnchorMin(), Vector2(0, 0.7f)) << "the same reversal, on the other axis";
    EXPECT_EQ(fill.AnchorMax(), Vector2(1, 1));
    EXPECT_EQ(fill.AnchoredPosition(), Vector2(2, -5));
}

TEST_F(EventsTest, AToggleWithoutTransitionShowsItsMarkAtOnceAndAFadingOneTakesATenthOfASecond) {
    for (const ToggleTransition transition : {ToggleTransition::None, ToggleTransition::Fade}) {
        SCOPED_TRACE(static_cast<int>(transition));
        Image& mark = ImageBox("Mark", {700, 500, 40, 40});
        Image& box = ImageBox("Box", {600, 500, 100, 100});
        Toggle& toggle = box.Object().AddComponent<Toggle>([&](Toggle& made) {
            made.graphic = mark;
            made.toggleTransition = transition;
        });
        InjectedInput::Click({650, 550});
        // Two frames are a thirtieth of a second, less than the tenth that a fade takes, so a
        // fading mark is caught on its way while the other is already done.
        RunFrames(2);
        ASSERT_TRUE(toggle.IsOn());
        if (transition == ToggleTransition::None)
            EXPECT_FLOAT_EQ(mark.Tint().a, 1);
        else
            EXPECT_LT(mark.Tint().a, 1);
        InjectedInput::Click({650, 550});
        RunFrames(2);
        ASSERT_FALSE(toggle.IsOn());
        if (transition == ToggleTransition::None)
            EXPECT_FLOAT_EQ(mark.Tint().a, 0);
        else
            EXPECT_GT(mark.Tint().a, 0);
        // Longer than the fade, so by now the mark must be gone for either transition.
        RunSeconds(0.2f);
        EXPECT_FLOAT_EQ(mark.Tint().a, 0);
        // The next pass builds the same pair in the same place, so the old one has to be gone
        // before it clicks there.
        DestroyImmediately(Ref<SceneObject>(&mark.Object()));
        DestroyImmediately(Ref<SceneObject>(&box.Object()));
    }
}

TEST_F(EventsTest, AFlungListCoastsAndSpringsBack) {
    RectTransform& view = Box("View", {100, 100, 300, 400});
    view.Object().AddComponent<Image>();
    view.Object().AddComponent<Mask>();
    RectTransform& content = Box("Content", view.GetTransform(), {0, 0, 300, 1200});
    // Anchored along the top edge, which changes what size and position mean, so both are set
    // again. A width delta of 0 now means as wide as the view, and position 0 means that the top
    // of the list is in view. Scrolling down the list raises y.
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0, 1});
    content.SetSizeDelta({0, 1200});
    content.SetAnchoredPosition({0, 0});
    ScrollRect& scroll = view.Object().AddComponent<ScrollRect>([&](ScrollRect& made) {
        made.content = content;
        made.horizontal = false;
    });
    for (int row = 0; row < 12; ++row)
        MakeButton(fmt::format("Row{}", row), {0, 0, 1, 1}).GetTransform().SetParent(content.GetTransform());

    // A quick upward fling: the content goes on moving after the finger lifts, slower each frame.
    InjectedInput::Touch(0, TouchPhase::Began, {250, 200});
    RunFrames();
    for (int step = 1; step <= 4; ++step) {
        // Forty pixels per frame, 160 in all, which gives the content speed to keep when the
        // finger lifts.
        InjectedInput::Touch(0, TouchPhase::Moved, {250, 200.f + 40 * float(step)});
        RunFrames();
    }
    InjectedInput::Touch(0, TouchPhase::Ended, {250, 360});
    RunFrames();
    const float released = content.AnchoredPosition().y;
    EXPECT_GT(scroll.Velocity().y, 0);
    RunFrames(10);
    const float coasted = content.AnchoredPosition().y;
    // More than the drag itself could give: the finger is already up, so the distance comes from
    // the speed that was left.
    EXPECT_GT(coasted, released + 20);
    const float speed = scroll.Velocity().y;
    RunFrames(10);
    EXPECT_LT(scroll.Velocity().y, speed);

    // Pulled past the top, it springs back inside.
    scroll.StopMovement();
    // Below its resting place at 0, which opens a gap above the first row. This counts as a
    // negative overshoot and must be drawn back within a second.
    content.SetAnchoredPosition({0, -150});
    EXPECT_LT(scroll.Overshoot().y, -1);
    RunSeconds(1);
    EXPECT_NEAR(content.AnchoredPosition().y, 0, 0.5f);
    EXPECT_TRUE(clicked.empty());
}

TEST_F(EventsTest, AScrollbarShowsAndSetsWhereTheViewStands) {
    RectTransform& view = Box("View", {100, 100, 300, 400});
    view.Object().AddComponent<Image>();
    RectTransform& content = Box("Content", view.GetTransform(), {});
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0, 1});
    content.SetSizeDelta({0, 1600});
    content.SetAnchoredPosition({0, 0});
    RectTransform& bar = Box("Bar", {420, 100, 20, 400});
    RectTransform& handle = Box("Handle", bar.GetTransform(), {});
    bar.Object().AddComponent<Image>();
    Scrollbar& scrollbar = bar.Object().AddComponent<Scrollbar>([&](Scrollbar& made) {
        made.handleRect = handle;
        made.direction = SliderDirection::BottomToTop;
    });
    ScrollRect& scroll = view.Object().AddComponent<ScrollRect>([&](ScrollRect& made) {
        made.content = content;
        made.horizontal = false;
        made.verticalScrollbar = scrollbar;
    });
    RunFrames();
    // A quarter of the content is in view, and the view stands at its top.
    EXPECT_FLOAT_EQ(scrollbar.size, 0.25f);
    EXPECT_FLOAT_EQ(scrollbar.Value(), 1);
    // The bar is 400 high, so a quarter is a handle of 100. At value 1 it stands at the top, from
    // y = 400 to 500.
    EXPECT_EQ(handle.WorldRect(), Rect(420, 400, 20, 100));
    scrollbar.SetValue(0);
    RunFrames();
    // The content is 1600 high and the view 400, so the bottom is reached at 1600 - 400 = 1200.
    EXPECT_FLOAT_EQ(content.AnchoredPosition().y, 1200);
    EXPECT_FLOAT_EQ(scroll.NormalizedPosition().y, 0);
    EXPECT_EQ(handle.WorldRect(), Rect(420, 100, 20, 100));
}

TEST_F(EventsTest, ControlsAreFoundByNameAndClicked) {
    RectTransform& settings = Box("Settings", {0, 0, 600, 600});
    MakeButton("Back", {10, 10, 50, 50}).GetTransform().SetParent(settings.GetTransform());
    Button& disabled = MakeButton("Locked", {100, 10, 50, 50});
    disabled.SetInteractable(false);
    // Takes a path as well as a bare name and acts at once, with no frame run. It returns false
    // for a disabled control and for a name that is not found.
    EXPECT_TRUE(CanvasDriver::Click("Settings/Back"));
    EXPECT_FALSE(CanvasDriver::Click("Locked"));
    EXPECT_FALSE(CanvasDriver::Click("Missing"));
    ASSERT_TRUE(CanvasDriver::ClickWithPointer("Back"));
    RunFrames(2);
    // One entry from the direct click and one from the pointer click, which needed frames to
    // arrive.
    EXPECT_EQ(clicked, (std::vector<std::string>{"Back", "Back"}));
}

TEST_F(EventsTest, PointersReachWorldCanvasesAndColliders) {
    // A camera at the origin looking along +z, a world canvas 4 m ahead, to the left, and a box 8 m ahead.
    SceneObject& eye = SceneObject::Create("Eye");
    eye.AddComponent<Camera>();
    // Lets the pointer reach colliders through this camera; the box below has no canvas graphic to
    // be hit.
    eye.AddComponent<PhysicsRaycaster>();
    SceneObject& panel = SceneObject::Create("Panel");
    panel.GetTransform().SetPosition({-1, 0, 4});
    // At this scale the 100 x 100 units of the panel are one metre square in the world.
    panel.GetTransform().SetLocalScale(Vector3(0.01f));
    panel.AddComponent<RectTransform>().SetSizeDelta({100, 100});
    panel.AddComponent<Canvas>().renderMode = CanvasRenderMode::World;
    SceneObject& sign = SceneObject::Create("Sign", panel.GetTransform());
    sign.AddComponent<RectTransform>().SetSizeDelta({100, 100});
    sign.AddComponent<Image>();
    Listener& onSign = sign.AddComponent<Listener>();
    SceneObject& box = SceneObject::Create("Box");
    box.GetTransform().SetPosition({1, 0, 8});
    box.AddComponent<BoxCollider>().SetSize(Vector3(1));
    Listener& onBox = box.AddComponent<Listener>();
    RunFrames(2);

    const Camera& camera = *eye.GetComponent<Camera>();
    // The world point is projected to the window through the same camera, and the conversion to
    // Vector2 drops its depth.
    InjectedInput::Click(Vector2(camera.WorldToScreenPoint({-1, 0, 4})));
    RunFrames(2);
    EXPECT_EQ(onSign.clicks, 1);
    EXPECT_EQ(onBox.clicks, 0);
    // The box is 1 m deep and centred at z = 8, so 7.5 is the middle of the face towards the
    // camera.
    InjectedInput::Click(Vector2(camera.WorldToScreenPoint({1, 0, 7.5f})));
    RunFrames(2);
    EXPECT_EQ(onBox.clicks, 1);
    EXPECT_EQ(onSign.clicks, 1);
}

TEST_F(EventsTest, ACameraCanvasFillsTheCamerasView) {
    SceneObject& eye = SceneObject::Create("Eye");
    eye.AddComponent<Camera>();
    SceneObject& hud = SceneObject::Create("Hud");
    hud.AddComponent<RectTransform>();
    // Mode and distance are set in the callback, while the canvas is being added, and frames run
    // before its corners are read.
    Canvas& camera = hud.AddComponent<Canvas>([](Canvas& made) {
        made.renderMode = CanvasRenderMode::Camera;
        made.planeDistance = 5;
    });
    RectTransform& corner = Box("Corner", hud.GetTransform(), {40, 40, 200, 100});
    corner.Object().AddComponent<Image>();
    Listener& listener = corner.Object().AddComponent<Listener>();
    RunFrames(2);
    // Units are window pixels on the camera's plane: the box's corners land where an overlay would put them.
    const auto corners = corner.WorldCorners();
    // Corner 0 is the lower left and corner 2 the upper right, so x is 40 and y is 40 + 100 = 140,
    // as the box was given.
    EXPECT_NEAR(camera.WorldToScreen(corners[0]).x, 40, 0.5f);
    EXPECT_NEAR(camera.WorldToScreen(corners[2]).y, 140, 0.5f);
    // Inside the box, which covers 40 to 240 across and 40 to 140 up, so hit testing must agree
    // with where the box is seen.
    InjectedInput::Click({100, 60});
    RunFrames(2);
    EXPECT_EQ(listener.clicks, 1);
}

} // namespace
} // namespace engine
