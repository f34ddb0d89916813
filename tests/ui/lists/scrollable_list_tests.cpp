#include "engine/canvas/controls.h"
#include "engine/canvas/event_system.h"
#include "lists_test.h"

#include <numeric>

namespace Velmoran::UI {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatNear;

TEST_F(ListTest, AHundredRowsScrollThroughAFewRecycledRows) {
    ScrollableList& list = Make(350);
    int initialized = 0;
    list.Initialized.Add(&list, [&] { ++initialized; });
    list.SetValue(Places(0, 100));
    // 350 units are cut to three whole rows; the pool holds the three slots and one row beyond each end.
    ASSERT_EQ(list.SlotsCount(), 3);
    ASSERT_EQ(list.Elements().size(), 5u);
    EXPECT_EQ(initialized, 1);
    EXPECT_THAT(Visible(list), ElementsAre(0, 1, 2));

    // Move the content as a slow drag would, 37 units a frame, to the end and back.
    std::vector<int> seenAtTop{0};
    auto check = [&](float at) {
        list.SetScrollPosition(at);
        RunFrames(1);
        const int top = Visible(list)[0];
        if (top != seenAtTop.back())
            seenAtTop.push_back(top);
        for (int i = 0; i < static_cast<int>(list.Elements().size()); ++i) {
            const int entry = list.CurrentFirst() + i;
            ASSERT_EQ(Row(list, i).Shown(), entry >= 0 && entry < 100 ? entry : -1) << "at " << at;
            // Where the row stands in the view: its place in the content, moved with the content.
            const float y = list.Elements()[i]->GetComponent<engine::RectTransform>()->AnchoredPosition().y +
                            list.Content()->AnchoredPosition().y;
            ASSERT_NEAR(y, at - (100.0f * static_cast<float>(entry) + 50), 0.01f) << "at " << at;
        }
    };
    for (float at = 0; at <= 9700; at += 37)
        check(at);
    check(9700);
    std::vector<int> expected(98);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(seenAtTop, expected);
    EXPECT_THAT(Visible(list), ElementsAre(97, 98, 99));
    for (float at = 9700; at >= 0; at -= 37)
        check(at);
    check(0);
    EXPECT_THAT(Visible(list), ElementsAre(0, 1, 2));
    EXPECT_EQ(list.ElementsCreated(), 5) << "scrolling made rows";

    // A jump far down rebinds the same rows.
    list.ScrollTo(60, 0, false);
    EXPECT_THAT(Visible(list), ElementsAre(60, 61, 62));
    EXPECT_EQ(list.ElementsCreated(), 5);
}

TEST_F(ListTest, ARowsContentLengthFollowsTheEntries) {
    ScrollableList& list = Make(350);
    list.SetValue(Places(0, 100));
    EXPECT_FLOAT_EQ(list.Content()->SizeDelta().y, 6000) << "folded: twelve pool lengths of five rows";
    list.SetValue(Places(0, 2));
    EXPECT_FLOAT_EQ(list.Content()->SizeDelta().y, 300) << "never shorter than the view";
}

TEST_F(ListTest, AReleasedDragSnapsToTheNearestRowAHalfGoingToTheEvenOne) {
    struct Case {
        float releasedAt, restsAt;
        bool snaps; // past the end the scroll view's spring brings the content back instead
    };
    for (Case c : {Case{130, 100, true}, Case{170, 200, true}, Case{150, 200, true}, Case{250, 200, true},
                   Case{9999, 9700, false}}) {
        ScrollableList& list = Make(350);
        list.SetValue(Places(0, 100));
        engine::PointerEventData data;
        list.OnBeginDrag(data);
        list.SetScrollPosition(c.releasedAt);
        list.ScrollView()->StopMovement();
        list.OnEndDrag(data);
        EXPECT_EQ(list.Snapping(), c.snaps) << "released at " << c.releasedAt;
        EXPECT_EQ(list.ScrollView()->Enabled(), !c.snaps) << "the scroll view rests while the list snaps";
        RunSeconds(3);
        EXPECT_NEAR(list.ScrollPosition(), c.restsAt, c.snaps ? 0 : 0.05f) << "released at " << c.releasedAt;
        EXPECT_TRUE(list.ScrollView()->Enabled());
        EXPECT_FALSE(list.Snapping());
    }
}

TEST_F(ListTest, ButtonsPadAndKeysStepOneRowAndStopAtTheEnds) {
    ScrollableList& list = Make(350, R"("scrollingSpeed": 20)");
    list.SetValue(Places(0, 5));
    int forwardDisabled = 0;
    list.ScrollForwardDisabled.Add(&list, [&] { ++forwardDisabled; });
    EXPECT_FALSE(list.CanScrollBack());
    EXPECT_TRUE(list.CanScrollForward());

    engine::AxisEventData down;
    down.moveDir = engine::MoveDirection::Down;
    engine::ExecuteEvents::Execute(engine::Ref<engine::SceneObject>(listObject), down, &engine::IMoveHandler::OnMove);
    RunSeconds(1);
    EXPECT_THAT(Visible(list), ElementsAre(1, 2, 3));
    list.ScrollForward();
    RunSeconds(1);
    EXPECT_THAT(Visible(list), ElementsAre(2, 3, 4));
    EXPECT_FALSE(list.CanScrollForward());
    EXPECT_EQ(forwardDisabled, 1);
    list.ScrollForward(); // at the end it targets the last entry, which is already there
    RunSeconds(1);
    EXPECT_THAT(Visible(list), ElementsAre(2, 3, 4));

    engine::AxisEventData up;
    up.moveDir = engine::MoveDirection::Up;
    list.OnMove(up);
    RunSeconds(1);
    EXPECT_THAT(Visible(list), ElementsAre(1, 2, 3));
    EXPECT_TRUE(list.CanScrollForward());
}

TEST_F(ListTest, AHorizontalListStepsRightAndSnaps) {
    ScrollableList& list = Make(300, R"("scrollingSpeed": 20)", "ScrollableList", true);
    list.SetValue(Places(0, 10));
    EXPECT_TRUE(list.ScrollView()->horizontal);
    EXPECT_FALSE(list.ScrollView()->vertical);
    engine::AxisEventData right;
    right.moveDir = engine::MoveDirection::Right;
    list.OnMove(right);
    RunSeconds(1);
    EXPECT_FLOAT_EQ(list.Content()->AnchoredPosition().x, -100) << "the content moves left";
    EXPECT_THAT(Visible(list), ElementsAre(1, 2, 3));
    const float x = list.Elements()[0]->GetComponent<engine::RectTransform>()->AnchoredPosition().x;
    EXPECT_FLOAT_EQ(x, 100.0f * static_cast<float>(list.CurrentFirst()) + 50);
}

TEST_F(ListTest, AnEmptyListShowsNothingAndCannotScroll) {
    ScrollableList& list = Make(350);
    list.SetValue(Places(0, 3));
    list.Clear();
    for (int i = 0; i < static_cast<int>(list.Elements().size()); ++i)
        EXPECT_EQ(Row(list, i).Shown(), -1);
    EXPECT_FALSE(list.CanScrollForward());
    EXPECT_FALSE(list.CanScrollBack());
    list.ScrollForward();
    list.ScrollBack();
    RunSeconds(1);
    EXPECT_FLOAT_EQ(list.ScrollPosition(), 0);
}

TEST_F(ListTest, EntriesOutsideTheListAreNoneOrWrapWhenLooping) {
    ScrollableList& plain = Make(350);
    plain.SetValue(Places(0, 3));
    EXPECT_EQ(plain.GetEntryAtIndex(-1), nullptr);
    EXPECT_EQ(plain.GetEntryAtIndex(3), nullptr);
    EXPECT_EQ(plain.GetEntryIndexForElement(0), -1) << "the row before the first entry";
    EXPECT_EQ(Row(plain, 0).Shown(), -1);

    ScrollableList& looping = Make(350, R"("loop": true)");
    EXPECT_EQ(looping.GetEntryIndexForElement(0), -1) << "before any value";
    looping.SetValue(Places(0, 3));
    EXPECT_EQ(std::dynamic_pointer_cast<const Place>(looping.GetEntryAtIndex(-1))->place, 2);
    EXPECT_EQ(Row(looping, 0).Shown(), 2);
    EXPECT_TRUE(looping.CanScrollBack());
    EXPECT_TRUE(looping.CanScrollForward());
    EXPECT_EQ(looping.ScrollView()->movementType, engine::MovementType::Unrestricted);
}

TEST_F(ListTest, ScrollingToAnEntryInTheMiddleOfSevenSlots) {
    ScrollableList& list = Make(700);
    list.SetValue(Places(0, 50));
    list.ScrollTo(20, true, false);
    EXPECT_EQ(list.GetEntryIndexAtSlot(0), 17);
    EXPECT_EQ(list.GetEntryIndexAtSlot(3), 20);
    RunFrames(2);
    EXPECT_THAT(Visible(list), ElementsAre(17, 18, 19, 20, 21, 22, 23));
}

TEST_F(ListTest, TheListIsFittedToWholeRows) {
    // A 350-unit list of 100-unit rows; without centring only its far (bottom) edge moves.
    struct Case {
        const char* mode;
        float bottom, top; // edge offsets from the anchor, 175 each way before fitting
        int slots;
    };
    for (Case c : {Case{"Cut", -125, 175, 3}, Case{"Extend", -225, 175, 4}, Case{"CenteredCut", -150, 150, 3},
                   Case{"CenteredExtend", -200, 200, 4}, Case{"None", -175, 175, 4}}) {
        ScrollableList& list = Make(350, fmt::format(R"("resizeMode": "{}")", c.mode));
        list.SetValue(Places(0, 10));
        auto rect = listObject->GetComponent<engine::RectTransform>();
        EXPECT_FLOAT_EQ(rect->OffsetMin().y, c.bottom) << c.mode;
        EXPECT_FLOAT_EQ(rect->OffsetMax().y, c.top) << c.mode;
        EXPECT_EQ(list.SlotsCount(), c.slots) << c.mode;
    }
}

TEST_F(ListTest, AListFilledBeforeItsWindowHadASizeIsMadeAgainOnceItHasOne) {
    // A list in a window that is laid out after the list was filled: it had no length when its rows were made.
    ScrollableList& list = Make(0, R"("resizeMode": "Cut")");
    list.SetValue(Places(0, 100));
    list.ScrollTo(40, 0, false);
    auto rect = listObject->GetComponent<engine::RectTransform>();
    // The layout grows it by 350 units, as a window's stretched list grows with the window.
    rect->SetOffsetMax(rect->OffsetMax() + engine::Vector2{0, 350});
    RunFrames(2);
    // Fitted from its own 350 units, not from the length of the first fit; the place scrolled to is kept.
    EXPECT_EQ(list.SlotsCount(), 3);
    EXPECT_FLOAT_EQ(rect->Size().y, 300);
    EXPECT_THAT(Visible(list), ElementsAre(40, 41, 42));
    // Settled: later frames make nothing more.
    const int made = list.ElementsCreated();
    RunFrames(3);
    EXPECT_EQ(list.ElementsCreated(), made);
}

TEST_F(ListTest, RowsAreScaledByTheirDistanceToTheCentralSlot) {
    ScrollableList& list =
        Make(500, R"("centralSlot": 2, "selectedElementScaleFactor": 1.2, "unselectedElementScaleFactor": 0.8)");
    list.SetValue(Places(0, 20));
    RunFrames(1);
    auto scaleAtSlot = [&](int slot) { return list.GetElementAtSlot(slot)->GetTransform().LocalScale().x; };
    EXPECT_FLOAT_EQ(scaleAtSlot(2), 1.2f);
    EXPECT_FLOAT_EQ(scaleAtSlot(1), 0.8f + 0.4f * (1 - 1.0f / 3));
    // Pool row 0 stands one row before slot 0: three rows from the centre, the whole radius.
    EXPECT_FLOAT_EQ(list.Elements()[0]->GetTransform().LocalScale().x, 0.8f);
    EXPECT_EQ(list.GetElementAtSlot(2)->GetTransform().SiblingIndex(), 6) << "the largest row is drawn last";
}

TEST_F(ListTest, BlockedSwipingIgnoresDragsButStillScrollsToEntries) {
    ScrollableList& list = Make(350, R"("blockSwiping": true)");
    list.SetValue(Places(0, 20));
    EXPECT_FALSE(list.ScrollView()->Enabled());
    engine::PointerEventData data;
    list.OnBeginDrag(data);
    list.SetScrollPosition(130);
    list.OnEndDrag(data);
    EXPECT_FALSE(list.Snapping());
    list.ScrollTo(5, 0, false);
    EXPECT_THAT(Visible(list), ElementsAre(5, 6, 7));
    EXPECT_FALSE(list.ScrollView()->Enabled());
}

} // namespace
} // namespace Velmoran::UI

namespace Velmoran::UI {
namespace {

// The wheel and a pointer drag reach the list through its scroll view, as a player's do.
TEST_F(ListTest, TheWheelAndADragScrollTheListOntoWholeRows) {
    ScrollableList& list = Make(350, R"("snapingSpeed": 10)");
    list.SetValue(Places(0, 100));
    const engine::Ref<engine::SceneObject> target(listObject);

    // Notches quicker than a snap: each one must still count.
    for (int notch = 0; notch < 3; ++notch) {
        engine::PointerEventData wheel;
        wheel.scrollDelta = {0, -1};
        engine::ExecuteEvents::Execute(target, wheel, &engine::IScrollHandler::OnScroll);
    }
    RunSeconds(2);
    EXPECT_FLOAT_EQ(list.ScrollPosition(), 400) << "three notches of 120 units rest on the nearest row";
    EXPECT_THAT(Visible(list), ElementsAre(4, 5, 6));

    engine::PointerEventData drag;
    drag.position = drag.pressPosition = {640, 500};
    engine::ExecuteEvents::Execute(target, drag, &engine::IInitializePotentialDragHandler::OnInitializePotentialDrag);
    engine::ExecuteEvents::Execute(target, drag, &engine::IBeginDragHandler::OnBeginDrag);
    for (int step = 0; step < 10; ++step) {
        drag.position.y += 23;
        engine::ExecuteEvents::Execute(target, drag, &engine::IDragHandler::OnDrag);
        RunFrames(1);
    }
    const float dragged = list.ScrollPosition();
    RunSeconds(0.5f);
    engine::ExecuteEvents::Execute(target, drag, &engine::IEndDragHandler::OnEndDrag);
    RunSeconds(3);
    EXPECT_NE(dragged, 400);
    EXPECT_FLOAT_EQ(list.ScrollPosition(), std::nearbyint(dragged / 100) * 100) << "dragged to " << dragged;
    EXPECT_EQ(list.ElementsCreated(), 5);
}

} // namespace
} // namespace Velmoran::UI

namespace Velmoran::UI {
namespace {

// A marker of the player's row follows it and sticks to the first or last slot while the row is out of view, with
// the mark on the side where its entry lies.
TEST_F(ListTest, AnAnchorFollowsItsEntryAndSticksToTheEdges) {
    ScrollableList& list = Make(350, "", "ScrollableList", false,
                                R"({"name": "Marker", "components": {"RectTransform": {"sizeDelta": [10, 10]},
                                    "Velmoran.UI.ScrollableListAnchor": {"scrollableList": "@List", "index": 10,
                                      "aboveMark": "@List/Marker/Above", "belowMark": "@List/Marker/Below"}},
                                    "children": [{"name": "Above", "components": {"RectTransform": {}}},
                                                 {"name": "Below", "components": {"RectTransform": {}}}]})");
    list.SetValue(Places(0, 100));
    engine::Transform& marker = root->GetTransform().Find("List")->Find("Marker")->Object().GetTransform();
    auto localY = [&] { return list.GetTransform().InverseTransformPoint(marker.Position()).y; };
    const engine::SceneObject& above = marker.Find("Above")->Object();
    const engine::SceneObject& below = marker.Find("Below")->Object();
    struct Case {
        int entryOnFirstSlot;
        int markerSlot;
        bool above, below;
    };
    for (Case c : {Case{0, 2, true, false}, Case{9, 1, false, false}, Case{10, 0, false, false},
                   Case{50, 0, false, true}, Case{8, 2, false, false}}) {
        list.ScrollTo(c.entryOnFirstSlot, 0, false);
        RunFrames(1);
        EXPECT_NEAR(localY(), list.GetSlotLocalPosition(c.markerSlot).y, 0.01f) << "entry " << c.entryOnFirstSlot;
        EXPECT_EQ(above.ActiveSelf(), c.above) << "entry " << c.entryOnFirstSlot;
        EXPECT_EQ(below.ActiveSelf(), c.below) << "entry " << c.entryOnFirstSlot;
    }
}

TEST_F(ListTest, TheSentinelsBoundTheSlotsAndFollowTheListsLeadingEdge) {
    // Three 100-unit slots of a list cut to 300 units: one step above the first and one below the last.
    ScrollableList& list = Make(350, "", "ScrollableList", false,
                                R"({"name": "Marker", "components": {"RectTransform": {"sizeDelta": [10, 10]},
                                    "Velmoran.UI.ScrollableListAnchor": {"scrollableList": "@List", "index": 50}}})");
    list.SetValue(Places(0, 100));
    const engine::Transform& own = list.GetTransform();
    auto local = [&](const engine::Vector3& world) { return own.InverseTransformPoint(world); };
    auto slotYs = [&] {
        std::vector<float> ys;
        for (int slot = 0; slot < list.SlotsCount(); ++slot)
            ys.push_back(list.GetSlotLocalPosition(slot).y);
        return ys;
    };
    EXPECT_NEAR(local(list.topPosition()).y, 200, 0.01f);
    EXPECT_NEAR(local(list.bottomPosition()).y, -200, 0.01f);
    EXPECT_THAT(slotYs(), ElementsAre(FloatNear(100, 0.01f), FloatNear(0, 0.01f), FloatNear(-100, 0.01f)));

    // Sentinels set closer together draw the slots in, and an anchored marker of a row out of view keeps to them.
    list.SetTopPosition(own.TransformPoint({0, 100, 0}));
    list.SetBottomPosition(own.TransformPoint({0, -300, 0}));
    EXPECT_THAT(slotYs(), ElementsAre(FloatNear(0, 0.01f), FloatNear(-100, 0.01f), FloatNear(-200, 0.01f)));
    RunFrames(1);
    engine::Transform& marker = root->GetTransform().Find("List")->Find("Marker")->Object().GetTransform();
    EXPECT_NEAR(local(marker.Position()).y, -200, 0.01f) << "entry 50 lies below the last slot";

    // A taller rectangle moves its top edge up by 100, and the sentinels with it.
    auto& rect = *list.GetComponent<engine::RectTransform>();
    rect.SetSizeDelta({rect.SizeDelta().x, 500});
    EXPECT_NEAR(local(list.topPosition()).y, 200, 0.01f);
    EXPECT_NEAR(local(list.bottomPosition()).y, -200, 0.01f);
    EXPECT_NEAR(list.GetSlotLocalPosition(0).y, 100, 0.01f);
}

// The frame stands over the middle of five slots of a horizontal carousel.
TEST_F(ListTest, ASelectorFrameReportsEachNewEntryUnderItOnce) {
    ScrollableList& list = Make(500, R"("scrollingSpeed": 5)", "ScrollableList", true,
                                R"({"name": "Frame", "components": {"RectTransform": {"sizeDelta": [100, 100]},
                                    "Velmoran.UI.SelectorFrame": {"scrollableList": "@List"}}})");
    auto& frame = *root->GetTransform().Find("List")->Find("Frame")->Object().GetComponent<SelectorFrame>();
    std::vector<std::string> journal;
    frame.SelectedEntryChanged.Add(&frame, [&](const ListEntryPtr& entry) {
        journal.push_back(fmt::format("entry {}", std::dynamic_pointer_cast<const Place>(entry)->place));
    });
    frame.PanelUnselected.Add(&frame, [&](IScrollableElement& row) {
        journal.push_back(fmt::format("unselect {}", dynamic_cast<NoteRow&>(row).Shown()));
    });
    frame.PanelSelected.Add(&frame, [&](IScrollableElement& row) {
        journal.push_back(fmt::format("select {}", dynamic_cast<NoteRow&>(row).Shown()));
    });
    list.SetValue(Places(0, 10));
    RunFrames(3);
    EXPECT_EQ(frame.centerIndex, 2);
    EXPECT_EQ(list.centralSlot, 2) << "the rows scale around the frame";
    list.ScrollForward();
    RunSeconds(2);
    EXPECT_THAT(journal, ElementsAre("entry 2", "select 2", "entry 3", "unselect 2", "select 3"));
    EXPECT_EQ(frame.selectedEntryIndex, 3);
    EXPECT_EQ(dynamic_cast<NoteRow&>(*frame.selectedPanel).selects, 1);
    // A change reported from outside reaches the same event, but none is no entry to report.
    journal.clear();
    frame.OnSelectedEntryChanged(nullptr, list.GetEntryAtIndex(3));
    frame.OnSelectedEntryChanged(list.GetEntryAtIndex(5), list.GetEntryAtIndex(3));
    EXPECT_THAT(journal, ElementsAre("entry 5"));
}

} // namespace
} // namespace Velmoran::UI

namespace Velmoran::UI {
namespace {

// A 400-unit-wide grid of 100-unit cells: four entries to a row, three rows in view.
TEST_F(ListTest, AGridRecyclesWholeRowsOfEntries) {
    ScrollableList& list = Make(350, R"("grid": true, "scrollingSpeed": 20)");
    list.SetValue(Places(0, 30));
    ASSERT_EQ(list.SecondarySize(), 4);
    ASSERT_EQ(list.Elements().size(), 20u);
    EXPECT_FLOAT_EQ(list.Content()->SizeDelta().y, 800) << "eight rows, the last one short";
    auto checkPool = [&] {
        for (int i = 0; i < 20; ++i) {
            const int entry = list.CurrentFirst() + i;
            ASSERT_EQ(Row(list, i).Shown(), entry >= 0 && entry < 30 ? entry : -1);
            const engine::Vector2 at = list.Elements()[i]->GetComponent<engine::RectTransform>()->AnchoredPosition();
            const int row = entry >= 0 ? entry / 4 : -1 - (-entry - 1) / 4, column = entry - 4 * row;
            ASSERT_FLOAT_EQ(at.x, 100.0f * static_cast<float>(column) + 50) << "entry " << entry;
            ASSERT_FLOAT_EQ(at.y, -(100.0f * static_cast<float>(row) + 50)) << "entry " << entry;
        }
    };
    checkPool();
    EXPECT_EQ(list.GetEntryIndexAtSlot(1), 4);

    for (float at = 0; at <= 500; at += 37) {
        list.SetScrollPosition(at);
        RunFrames(1);
    }
    list.SetScrollPosition(500);
    RunFrames(1);
    checkPool();
    EXPECT_EQ(list.GetEntryIndexAtSlot(0), 20);
    EXPECT_FALSE(list.CanScrollForward()) << "the last, short row is in view";

    list.ScrollTo(13, 0, false); // any entry of a row brings that row
    EXPECT_EQ(list.GetEntryIndexAtSlot(0), 12);
    checkPool();
    list.ScrollBack();
    RunSeconds(1);
    EXPECT_EQ(list.GetEntryIndexAtSlot(0), 8);
    EXPECT_EQ(list.ElementsCreated(), 20);
}

} // namespace
} // namespace Velmoran::UI

namespace Velmoran::UI {
namespace {

// Five pooled rows of 100 units make a pool length of 500; ten of them are folded away at a time.
TEST_F(ListTest, ALongListFoldsItsContentWithoutMovingTheRows) {
    ScrollableList& list = Make(350);
    list.SetValue(Places(0, 1000));
    EXPECT_FLOAT_EQ(list.Content()->SizeDelta().y, 6000) << "twelve pool lengths, not a thousand rows";
    std::vector<int> seenAtTop{0};
    std::vector<std::pair<float, int>> folds;
    float realMax = 0;
    for (float at = 0; at <= 99700; at += 43) {
        list.SetScrollPosition(at);
        RunFrames(1);
        ASSERT_NEAR(list.ScrollPosition(), at, 0.01f);
        if (folds.empty() || folds.back().second != list.FoldedScreensCount())
            folds.emplace_back(at, list.FoldedScreensCount());
        realMax = std::max(realMax, list.Content()->AnchoredPosition().y);
        const int top = Visible(list)[0];
        if (top != seenAtTop.back())
            seenAtTop.push_back(top);
        // On screen, a row stands where its entry belongs whatever the fold.
        for (int i = 0; i < 5; ++i) {
            const float y = list.Elements()[i]->GetComponent<engine::RectTransform>()->AnchoredPosition().y +
                            list.Content()->AnchoredPosition().y;
            ASSERT_NEAR(y, at - 100.0f * static_cast<float>(list.CurrentFirst() + i) - 50, 0.05f) << "at " << at;
        }
    }
    std::vector<int> expected(998);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(seenAtTop, expected);
    ASSERT_GE(folds.size(), 3u);
    EXPECT_EQ(folds[1].second, 1);
    EXPECT_NEAR(folds[1].first, 5500, 43) << "the first fold comes past eleven pool lengths";
    EXPECT_EQ(folds[2].second, 2);
    EXPECT_NEAR(folds[2].first, 10500, 43);
    EXPECT_EQ(folds.back().second, 19);
    EXPECT_LT(realMax, 5500) << "the content stays within eleven pool lengths";
    EXPECT_FLOAT_EQ(list.Content()->SizeDelta().y, 100000 - 95000) << "the last screen ends with the entries";
    EXPECT_EQ(list.ElementsCreated(), 5);

    list.ScrollTo(0, 0, false);
    EXPECT_EQ(list.FoldedScreensCount(), 0);
    EXPECT_THAT(Visible(list), ElementsAre(0, 1, 2));
}

// A pointer drag that crosses a fold goes on as smoothly as one that does not.
TEST_F(ListTest, ADragCarriesOnAcrossAFold) {
    auto travel = [&](float from) {
        ScrollableList& list = Make(350, R"("snapingSpeed": 100)");
        list.SetValue(Places(0, 1000));
        list.ScrollTo(static_cast<int>(from / 100), 0, false);
        RunFrames(1);
        const engine::Ref<engine::SceneObject> target(listObject);
        engine::PointerEventData drag;
        drag.position = drag.pressPosition = {640, 300};
        engine::ExecuteEvents::Execute(target, drag, &engine::IBeginDragHandler::OnBeginDrag);
        for (int step = 0; step < 20; ++step) {
            drag.position.y += 10;
            engine::ExecuteEvents::Execute(target, drag, &engine::IDragHandler::OnDrag);
            RunFrames(1);
        }
        const float moved = list.ScrollPosition() - from;
        engine::ExecuteEvents::Execute(target, drag, &engine::IEndDragHandler::OnEndDrag);
        return std::pair(moved, list.FoldedScreensCount());
    };
    const auto [plain, plainFolds] = travel(400);
    const auto [across, acrossFolds] = travel(5400);
    EXPECT_GT(plain, 150);
    EXPECT_EQ(plainFolds, 0);
    EXPECT_EQ(acrossFolds, 1);
    EXPECT_NEAR(across, plain, 0.5f);
}

} // namespace
} // namespace Velmoran::UI

namespace Velmoran::UI {
namespace {

// Released while still moving slowly forward, a list that snaps on swipes goes on to the next row.
TEST_F(ListTest, ASlowSwipeSnapsOnInItsDirection) {
    struct Case {
        bool swipeToSnap;
        float speed; // units per second at the release, forward
        float restsAt;
    };
    for (Case c : {Case{true, 150, 200}, Case{false, 150, 100}, Case{true, -150, 100}, Case{true, 0, 100}}) {
        ScrollableList& list = Make(350, fmt::format(R"("swipeToSnap": {})", c.swipeToSnap));
        list.SetValue(Places(0, 100));
        engine::PointerEventData data;
        list.OnBeginDrag(data);
        list.SetScrollPosition(130);
        list.ScrollView()->SetVelocity({0, c.speed});
        list.OnEndDrag(data);
        RunSeconds(4);
        EXPECT_FLOAT_EQ(list.ScrollPosition(), c.restsAt) << c.swipeToSnap << " at " << c.speed;
    }
}

TEST_F(ListTest, AStaticListMakesOneRowPerEntry) {
    ScrollableList& list = Make(350, R"("staticList": true)");
    list.SetValue(Places(0, 4));
    ASSERT_EQ(list.Elements().size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Row(list, i).Shown(), i);
    list.SetScrollPosition(100);
    RunFrames(2);
    EXPECT_EQ(Row(list, 0).Shown(), 0) << "nothing is recycled";
    list.SetValue(Places(10, 6));
    ASSERT_EQ(list.Elements().size(), 6u);
    EXPECT_EQ(Row(list, 5).Shown(), 15);
}

TEST_F(ListTest, TheEntryNearestAPointOnScreen) {
    ScrollableList& list = Make(350);
    list.SetValue(Places(0, 20));
    RunFrames(1);
    const float slot1 = list.GetSlotPosition(1).y;
    EXPECT_EQ(list.GetSlotIndexAtGlobalSpacePosition(slot1 + 10), 1);
    EXPECT_EQ(std::dynamic_pointer_cast<const Place>(list.GetEntryAtGlobalSpacePosition(slot1 - 20, false))->place, 1);
    list.ScrollView()->SetVelocity({0, 500});
    EXPECT_EQ(list.GetEntryAtGlobalSpacePosition(slot1, false), nullptr) << "not while it moves";
    EXPECT_NE(list.GetEntryAtGlobalSpacePosition(slot1, true), nullptr);
}

} // namespace
} // namespace Velmoran::UI

namespace Velmoran::UI {
namespace {

// The pad and the arrow keys move the selection from row button to row button; the list follows it.
TEST_F(ListTest, TheListBringsTheSelectedRowIntoView) {
    rowComponents = R"("Button": {})";
    ScrollableList& list = Make(350, R"("scrollingSpeed": 20)", "ScrollableList", false,
                                R"({"name": "Events", "components": {"EventSystem": {}}})");
    list.SetValue(Places(0, 20));
    const engine::Ref<engine::EventSystem> events = engine::EventSystem::Current();
    ASSERT_TRUE(events);
    auto select = [&](int place) {
        for (int i = 0; i < static_cast<int>(list.Elements().size()); ++i)
            if (Row(list, i).Shown() == place)
                events->SetSelected(&list.Elements()[i]->Object());
        RunSeconds(1);
    };
    select(1);
    EXPECT_THAT(Visible(list), ElementsAre(0, 1, 2)) << "a row in view stays where it is";
    select(3);
    EXPECT_THAT(Visible(list), ElementsAre(1, 2, 3));
    select(4);
    EXPECT_THAT(Visible(list), ElementsAre(2, 3, 4));
    select(1);
    EXPECT_THAT(Visible(list), ElementsAre(1, 2, 3));
}

} // namespace
} // namespace Velmoran::UI

namespace Velmoran::UI {
namespace {

// A template switches its row-step button off at the end of the list, with no code of its own.
TEST_F(ListTest, ATemplatesButtonsFollowWhetherTheListCanScroll) {
    ScrollableList& list =
        Make(350,
             R"("scrollingSpeed": 20,
        "onScrollForwardEnabled": [{"target": "@List/Next:Button", "command": "SetInteractable", "argument": true}],
        "onScrollForwardDisabled": [{"target": "@List/Next:Button", "command": "SetInteractable", "argument": false}])",
             "ScrollableList", false, R"({"name": "Next", "components": {"RectTransform": {}, "Button": {}}})");
    auto next = root->GetTransform().Find("List")->Find("Next")->Object().GetComponent<engine::Button>();
    list.SetValue(Places(0, 4));
    EXPECT_TRUE(next->IsInteractable());
    list.ScrollForward();
    RunSeconds(1);
    EXPECT_FALSE(next->IsInteractable());
    list.ScrollBack();
    RunSeconds(1);
    EXPECT_TRUE(next->IsInteractable());
}

} // namespace
} // namespace Velmoran::UI
