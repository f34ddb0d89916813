/*
 * Builds small rows of cells from JSON templates, pages, drags and edits them, and checks which
 * element comes to rest under the snap centre. In CarouselTest, Make writes and instantiates a
 * row, keeps it in `root` and returns its snap component; a test then acts on it, lets frames or
 * seconds pass, and reads SnapIndex and the content's x. Cells are 100 units wide, so a settled
 * index i and an x of -100 i must agree. WheelsCarouselTest fills its rows from
 * RandomizedItemDataBase instead, which is shared by the whole process, so items go in before the
 * view is activated and the database is reset after the test.
 */
#include "engine/canvas/controls.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/scroll_rect.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "garage/scene/garage_manager.h"
#include "garage/widgets/garage_item_identifiers.h"
#include "menus/carousel/carousel_row.h"
#include "menus/carousel/challenges_rect_snap.h"
#include "menus/carousel/item_scroll_rect_snap.h"
#include "menus/carousel/scroll_rect_snap.h"
#include "progression/items/randomized_item_data.h"
#include "progression/items/randomized_item_data_base.h"
#include "support/engine_test.h"
#include "worldmap/menu/sliding_window.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

namespace holdvane {
namespace {

/// A row of 100-unit elements in a 400-unit view; element i sits under the snap centre when the content stands at
/// -100 i.
class CarouselTest : public engine::EngineTest {
protected:
    void SetUp() override {
        // The templates name components by strings such as Holdvane.UI.ScrollRectSnap, so the
        // game's types are registered before a row is instantiated.
        RegisterGameTypes();
        EngineTest::SetUp();
    }

    // The returned reference points into the tree under `root`. A second call makes `root` name
    // the new row, so a test that needs two rows destroys the first one while `root` still names
    // it.
    ScrollRectSnap& Make(int count, std::string_view snapFields = "") {
        // Each row is a template of its own: a path once loaded keeps its first contents.
        const std::string path = fmt::format("Test/Row{}", ++made);
        WriteContent(path + ".template", CarouselRowTemplate(count, snapFields));
        root = engine::Instantiate(engine::Resources::RequireTemplate(path));
        // Two frames pass before the component is handed out, so a test does not start in the same
        // frame in which the row was made.
        RunFrames(2);
        return *root->GetTransform().Find("View")->Object().GetComponent<ScrollRectSnap>();
    }

    // A whole drag in one call, with no frame between press, move and release. A negative dx pulls
    // the row left, towards higher indexes: with dx -21 the pointer goes from 600 to 579.
    static void Swipe(ScrollRectSnap& snap, float dx) {
        engine::PointerEventData data;
        data.position = {600, 300};
        snap.OnBeginDrag(data);
        data.position.x += dx;
        snap.OnDrag(data);
        snap.OnEndDrag(data);
    }

    engine::Ref<engine::SceneObject> root;
    int made = 0;
};

TEST_F(CarouselTest, ASwipeLongerThanTwentyPixelsTurnsOnePage) {
    struct Case {
        int from;
        float dx;
        int to;
    };
    // The limit itself does not count: 20 units leave the page as it is and 21 turn it, in either
    // direction. The last case swipes far enough, but element 4 is the last of five, so there is
    // no page to turn to.
    const Case cases[] = {{0, -21, 1}, {0, -20, 0}, {2, 25, 1}, {2, 20, 2}, {4, -60, 4}};
    for (const Case& c : cases) {
        ScrollRectSnap& snap = Make(5);
        snap.SetCurrentElementAndMove(c.from);
        // The move to the starting element has to finish first, or the swipe would begin from
        // somewhere between two elements.
        RunSeconds(2);
        Swipe(snap, c.dx);
        RunSeconds(2);
        EXPECT_EQ(snap.SnapIndex(), c.to) << c.from << " by " << c.dx;
        // The index may change before the content arrives, so the position is checked as well: for
        // element 1 the content must stand within half a unit of -100.
        EXPECT_NEAR(snap.ScrollRectAnchoredPosition().x, -100.f * static_cast<float>(c.to), 0.5f);
        engine::DestroyImmediately(root);
    }
}

TEST_F(CarouselTest, AGarageRowClearsTheNewMarkOfTheCellThatComesInFrontAndMovesTheSelectionById) {
    ScrollRectSnap& snap = Make(3, R"("isGarageItemsHolder": true)");
    std::vector<GarageWheelTypeID*> cells;
    // The template's cells carry no garage id, so the test adds one to each. The row has already
    // run by then, which is why RebuildSnap follows before the snap is asked for its garage items.
    for (const engine::Ref<engine::RectTransform>& element : snap.Elements()) {
        auto& cell = element->Object().AddComponent<GarageWheelTypeID>();
        // The size is read before the push, so the ids run w0, w1, w2 in step with the element
        // indexes.
        cell.SetID(fmt::format("w{}", cells.size()));
        cell.SetIsNew(true);
        cells.push_back(&cell);
    }
    snap.RebuildSnap();
    ASSERT_EQ(snap.GarageItemOf(*snap.Elements()[1]), cells[1]);

    snap.SetCurrentElementAndMove(2);
    RunSeconds(1);
    EXPECT_FALSE(cells[2]->IsNew());
    // Cell 1 lies on the way from 0 to 2, yet being passed over does not clear its mark.
    EXPECT_TRUE(cells[1]->IsNew());

    // The first two calls move the selection from w1 to w0. An unknown id and an empty one must
    // then leave it on w0 rather than clear it.
    snap.SetSelected(std::string("w1"));
    snap.SetSelected(std::string("w0"));
    snap.SetSelected(std::string("missing"));
    snap.SetSelected(std::string());
    EXPECT_EQ(snap.Selected(), cells[0]);
    EXPECT_TRUE(cells[0]->selected);
    EXPECT_FALSE(cells[1]->selected);
}

TEST_F(CarouselTest, PagingPastTheEndsWrapsOnlyInALoopingList) {
    ScrollRectSnap& plain = Make(4);
    // No frames run in this test: the index changes within the call itself, before the content has
    // moved.
    plain.PrevPage();
    EXPECT_EQ(plain.SnapIndex(), 0);
    plain.SetCurrentElementAndMove(3);
    plain.NextPage();
    EXPECT_EQ(plain.SnapIndex(), 3);
    engine::DestroyImmediately(root);

    ScrollRectSnap& looping = Make(4, R"("loopList": true)");
    // One step back from 0 gives 3, the last of four, and one step forward from there gives 0
    // again.
    looping.PrevPage();
    EXPECT_EQ(looping.SnapIndex(), 3);
    looping.NextPage();
    EXPECT_EQ(looping.SnapIndex(), 0);
}

TEST_F(CarouselTest, ALooseDragSettlesOnTheNearestElementAndTiesGoToTheEarlierOne) {
    ScrollRectSnap& snap = Make(5);
    // At -170 the content is 30 units from element 2 and 70 from element 1. The drag of 5 is too
    // short to turn a page, so release settles on the nearest element, at -200.
    snap.SetScrollRectAnchoredPosition({-170, 0});
    Swipe(snap, -5);
    RunSeconds(1.5f);
    EXPECT_EQ(snap.SnapIndex(), 2);
    EXPECT_NEAR(snap.ScrollRectAnchoredPosition().x, -200, 0.5f);

    // Exactly 50 units from both element 1 and element 2. The closest index is read at once,
    // before a frame can move the content off the tie.
    snap.SetScrollRectAnchoredPosition({-150, 0});
    EXPECT_EQ(snap.GetClosestIndex(), 1);
}

TEST_F(CarouselTest, RemovingAPageKeepsTheCurrentElementInPlace) {
    ScrollRectSnap& snap = Make(5);
    snap.SetCurrentElementAndMove(2);
    std::vector<std::string> removed;
    engine::Tracked listener;
    snap.RemovedElement.Add(&listener,
                            [&](engine::RectTransform& element) { removed.push_back(element.Object().Name()); });

    // Of E0 to E4, E2 is current at index 2. Removing E4 behind it changes nothing, removing E0
    // before it shifts it to index 1, and removing E2 itself passes the place to the element
    // before, index 0.
    snap.RemovePage(4);
    EXPECT_EQ(snap.SnapIndex(), 2) << "a later page";
    snap.RemovePage(0);
    EXPECT_EQ(snap.SnapIndex(), 1) << "an earlier page";
    snap.RemovePage(1);
    EXPECT_EQ(snap.SnapIndex(), 0) << "the current page itself";
    // The element already has its new name when the event is raised, so a listener cannot tell
    // from the name which page went.
    EXPECT_THAT(removed, ::testing::ElementsAre("willdestroy", "willdestroy", "willdestroy"));
    EXPECT_EQ(snap.Elements().size(), 2u);
    // Two elements are left, so index 7 is out of range and the call must do nothing.
    snap.RemovePage(7);
    EXPECT_EQ(snap.Elements().size(), 2u);
}

TEST_F(CarouselTest, ASingleElementSitsOnTheCentreAndAnEmptyRowSwitchesTheViewOff) {
    ScrollRectSnap& single = Make(1);
    RunFrames(1);
    EXPECT_EQ(single.ScrollRectAnchoredPosition(), engine::Vector2(0, 0));
    EXPECT_TRUE(single.ScrollRect()->Enabled());
    engine::DestroyImmediately(root);

    // With no cells there is nothing to snap to: paging and moving to an element must be harmless,
    // and the index stays 0.
    ScrollRectSnap& empty = Make(0);
    EXPECT_FALSE(empty.ScrollRect()->Enabled());
    empty.NextPage();
    empty.SetCurrentElementAndMove(3);
    RunFrames(2);
    EXPECT_EQ(empty.SnapIndex(), 0);
}

TEST_F(CarouselTest, ThePreviousAndNextButtonsShowOnlyWherePagesLie) {
    WriteContent("Test/Arrow.template", R"({"components": {"RectTransform": {}, "Button": {}}})");
    ScrollRectSnap& snap = Make(3);
    engine::SceneObject& prev = engine::Instantiate(engine::Resources::RequireTemplate("Test/Arrow"));
    engine::SceneObject& next = engine::Instantiate(engine::Resources::RequireTemplate("Test/Arrow"));
    snap.prevButton = prev.GetComponent<engine::Button>();
    snap.nextButton = next.GetComponent<engine::Button>();
    // The buttons were assigned after the row had started, so this move to the element that is
    // already current is what brings their visibility up to date.
    snap.SetCurrentElementAndMove(0);
    EXPECT_FALSE(prev.ActiveSelf());
    EXPECT_TRUE(next.ActiveSelf());
    // Two pages on from 0 is 2, the last of three, where only the way back is left.
    snap.NextPage();
    snap.NextPage();
    EXPECT_TRUE(prev.ActiveSelf());
    EXPECT_FALSE(next.ActiveSelf());
}

TEST_F(CarouselTest, AnEndlessCarouselKeepsTheCurrentElementInTheLockedSlotAsItWrapsAround) {
    ScrollRectSnap& snap = Make(15, R"("carousel": true, "useFastSwipe": false)");
    ASSERT_TRUE(snap.CurrentElement());
    // The row now reads E10 to E14, then E0 to E9, which puts E0 at index 5 with neighbours on
    // both sides from the start.
    EXPECT_EQ(snap.CurrentElement()->Object().Name(), "E0") << "the last five moved to the front";
    EXPECT_EQ(snap.SnapIndex(), 5);
    std::vector<std::string> visited;
    // Fifteen steps go once round and the sixteenth starts the next round: visited[k] is element
    // (k + 1) modulo 15, so step 13 gives E14, step 14 gives E0 and step 15 gives E1.
    for (int step = 0; step < 16; ++step) {
        snap.NextPage();
        RunSeconds(1.5f);
        visited.push_back(snap.CurrentElement()->Object().Name());
        // The cells are reordered around the current one, so its sibling index stays 5 however far
        // the row has been turned.
        EXPECT_EQ(snap.CurrentElement()->GetTransform().SiblingIndex(), 5) << step;
        EXPECT_EQ(snap.GetClosestIndex(), snap.SnapIndex()) << step;
    }
    EXPECT_EQ(visited.front(), "E1");
    EXPECT_EQ(visited[13], "E14");
    EXPECT_EQ(visited[14], "E0");
    EXPECT_EQ(visited[15], "E1");
}

TEST_F(CarouselTest, SwitchingCarouselModeOnLeavesTheOtherSwitchesAlone) {
    ScrollRectSnap& snap = Make(3, R"("loopList": true, "useFastSwipe": false, "customInteria": true)");
    // The argument says whether to disable, so false switches the carousel on. That must touch
    // only `carousel`, while true also clears `loopList` and `customInteria` and turns
    // `useFastSwipe` on.
    snap.DisableCarousel(false);
    EXPECT_TRUE(snap.carousel);
    EXPECT_TRUE(snap.loopList);
    EXPECT_TRUE(snap.customInteria);
    EXPECT_FALSE(snap.useFastSwipe);
    snap.DisableCarousel(true);
    EXPECT_FALSE(snap.carousel);
    EXPECT_FALSE(snap.loopList);
    EXPECT_FALSE(snap.customInteria);
    EXPECT_TRUE(snap.useFastSwipe);
}

TEST_F(CarouselTest, AMissedPageLookUpSaysWhyAndGivesNothing) {
    EXPECT_EQ(SlidingWindows::SlidingWindowManager::GetWindow("Challenges"), nullptr);
    // The look-up logs both the cause and the missing id, in that order. Take also empties the
    // log, so the next check sees only what Initialize writes.
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::ElementsAre("SlidingWindowsManager not initialized",
                                       "Sliding window with ID: Challenges not found."));
    SlidingWindows::SlidingWindowManager::Initialize();
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::ElementsAre("No instance of SlidingWindowManager"));
}

} // namespace
} // namespace holdvane

namespace holdvane {
TEST_F(CarouselTest, TheWorldMapPagerIgnoresAMoveToAPageUntilItIsFirstEnabled) {
    std::string row = CarouselRowTemplate(3);
    // If the searched text were no longer in the row, find would give npos and replace would throw
    // std::out_of_range, so a change to the shared template's wording fails here instead of
    // testing the wrong component.
    row.replace(row.find("Holdvane.UI.ScrollRectSnap"), std::string_view("Holdvane.UI.ScrollRectSnap").size(),
                "Holdvane.UI.ChallengesRectSnap");
    row.replace(row.find(R"("name": "View",)"), std::string_view(R"("name": "View",)").size(),
                R"("name": "View", "active": false,)");
    WriteContent("Test/Pager.template", row);
    root = engine::Instantiate(engine::Resources::RequireTemplate("Test/Pager"));
    engine::SceneObject& view = root->GetTransform().Find("View")->Object();
    ChallengesRectSnap& pager = *view.GetComponent<ChallengesRectSnap>();
    engine::RectTransform& last =
        *view.GetTransform().Find("Content/E2")->Object().GetComponent<engine::RectTransform>();
    // The view was created inactive, so the pager has not been enabled yet. The same call is made
    // again after activation, and then it moves to index 2.
    pager.SetCurrentElementAndMove(last);
    EXPECT_FALSE(pager.IsInitialized()) << "a move before the first enable neither initializes nor moves";
    view.SetActive(true);
    RunFrames(2);
    ASSERT_TRUE(pager.IsInitialized());
    pager.SetCurrentElementAndMove(last);
    EXPECT_EQ(pager.SnapIndex(), 2);
}

namespace {

/// The player's wheels in a row of 100-unit cells.
class WheelsCarouselTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        EngineTest::SetUp();
        WriteContent("Test/Cell.template", R"({"components": {
            "RectTransform": {"sizeDelta": [100, 100]}, "LayoutElement": {"minWidth": 100, "preferredWidth": 100},
            "Image": {}, "Button": {}, "GarageWheelTypeID": {}}})");
        // The view starts inactive and does not initialize on awake, so a test can fill the
        // database first. The content begins at zero width and takes its size from the cells
        // through its ContentSizeFitter.
        WriteContent("Test/Wheels.template", R"({
          "components": {"RectTransform": {}, "Canvas": {"renderMode": "Overlay"}},
          "children": [{"name": "View", "active": false,
            "components": {
              "RectTransform": {"sizeDelta": [400, 200]},
              "ScrollRect": {"content": "@View/Content", "horizontal": true, "vertical": false,
                             "movementType": "Unrestricted", "inertia": false},
              "Holdvane.UI.WheelsScrollRectSnap": {"snapCenter": "@View/Center", "initializeOnAwake": false,
                                                   "isGarageItemsHolder": true, "content": "@View/Content",
                                                   "itemPrefab": "Test/Cell"}
            },
            "children": [
              {"name": "Center", "components": {"RectTransform": {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5],
                                                                 "sizeDelta": [0, 0]}}},
              {"name": "Content", "components": {
                 "RectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5], "sizeDelta": [0, 0]},
                 "HorizontalLayoutGroup": {"childControlWidth": false, "childForceExpandWidth": false},
                 "ContentSizeFitter": {"horizontalFit": "PreferredSize"}}}
            ]}]})");
    }
    void TearDown() override {
        // The items outlive the scene, so without this the wheels of one test would be counted in
        // the next.
        RandomizedItemDataBase::Reset();
        EngineTest::TearDown();
    }
    /// A wheel of the player's, which gives its unique id.
    static std::string Own(int tier, int number) {
        auto item = std::make_shared<RandomizedItemData>();
        item->ApplyData(RandomizedItemTypes::Wheel, fmt::format("W{}_{}", tier, number), tier, {});
        RandomizedItemDataBase::AddToDataBase(std::string(RandomizedItemDataBase::PlayerContainer), item);
        return item->ItemUniqueID();
    }
    // Activating the view is what starts the row, so wheels meant to be there from the beginning
    // must be owned before this call.
    WheelsScrollRectSnap& Make() {
        root = engine::Instantiate(engine::Resources::RequireTemplate("Test/Wheels"));
        engine::SceneObject& view = root->GetTransform().Find("View")->Object();
        view.SetActive(true);
        RunFrames(1);
        return *view.GetComponent<WheelsScrollRectSnap>();
    }
    // Reads the ids in sibling order, which is the order on screen, and skips children that carry
    // no wheel id.
    std::vector<std::string> CellOrder(WheelsScrollRectSnap& wheels) const {
        std::vector<std::string> ids;
        const engine::Transform& content = *wheels.content;
        for (int i = 0; i < content.ChildCount(); ++i)
            if (const auto cell = content.Child(i).Object().GetComponent<GarageWheelTypeID>())
                ids.push_back(cell->ID());
        return ids;
    }

    engine::Ref<engine::SceneObject> root;
};

TEST_F(WheelsCarouselTest, FifteenWheelsLoopFourteenPageAndTiersComeFirst) {
    // Without a wheel catalogue the cells find no pictures, which is logged.
    engine::LogRecorder log;
    std::vector<std::string> owned;
    // Numbers 0, 3, 6, 9 and 12 are of tier 2 and the other nine of tier 1, so sorting by tier has
    // to move cells while keeping the order within a tier.
    for (int i = 0; i < 14; ++i)
        owned.push_back(Own(i % 3 == 0 ? 2 : 1, i));
    WheelsScrollRectSnap& wheels = Make();
    wheels.SetCurrentElementAndMove(0);
    RunFrames(3);
    EXPECT_FALSE(wheels.carousel) << "14 wheels page";
    const auto order = CellOrder(wheels);
    ASSERT_EQ(order.size(), 14u);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 6),
              (std::vector<std::string>{owned[0], owned[3], owned[6], owned[9], owned[12], owned[1]}))
        << "higher tiers first, the player's order kept";

    const std::string fifteenth = Own(1, 14);
    // The row is already live when the fifteenth wheel is added; entering the garage is what makes
    // it look for new wheels. The second entry finds nothing new and must not add a cell twice.
    GarageManager::OnGarageEntered();
    EXPECT_TRUE(wheels.carousel) << "the fifteenth makes the row loop";
    EXPECT_EQ(CellOrder(wheels).size(), 15u) << "only the new wheel got a cell";
    GarageManager::OnGarageEntered();
    EXPECT_EQ(CellOrder(wheels).size(), 15u);

    RandomizedItemDataBase::DestroyItem(fifteenth);
    EXPECT_FALSE(wheels.carousel) << "a destroyed wheel leaves the row";
    // Destroying the item has already taken the wheel out of the row, so there is nothing left to
    // remove. The children are counted only after two more frames.
    EXPECT_FALSE(wheels.RemoveWheel(fifteenth));
    RunFrames(2);
    EXPECT_EQ(CellOrder(wheels).size(), 14u);
    log.Take(engine::LogLevel::Error);
}

TEST_F(WheelsCarouselTest, TheHubRowIsNumberedInTheOrderOfItsTableAndRemovesOnlyHubsItHolds) {
    engine::LogRecorder log;
    WriteContent("Test/HubCell.template", R"({"components": {
        "RectTransform": {"sizeDelta": [100, 100]}, "LayoutElement": {"minWidth": 100, "preferredWidth": 100},
        "Image": {}, "Button": {}, "GarageHubTypeID": {}}})");
    WriteContent("Test/Hubs.template", R"({
      "components": {"RectTransform": {}, "Canvas": {"renderMode": "Overlay"}},
      "children": [{"name": "View", "active": false,
        "components": {
          "RectTransform": {"sizeDelta": [400, 200]},
          "ScrollRect": {"content": "@View/Content", "horizontal": true, "vertical": false,
                         "movementType": "Unrestricted", "inertia": false},
          "Holdvane.UI.HubsRectSnap": {"snapCenter": "@View/Center", "initializeOnAwake": false,
                                       "isGarageItemsHolder": true, "content": "@View/Content",
                                       "itemPrefab": "Test/HubCell"}
        },
        "children": [
          {"name": "Center", "components": {"RectTransform": {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5]}}},
          {"name": "Content", "components": {
             "RectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5]},
             "HorizontalLayoutGroup": {"childControlWidth": false, "childForceExpandWidth": false}}}
        ]}]})");
    std::vector<std::string> owned;
    for (int i = 0; i < 4; ++i) {
        auto item = std::make_shared<RandomizedItemData>();
        // The tiers alternate 1, 2, 1, 2, so the order by tier differs from the order in which the
        // hubs were added.
        item->ApplyData(RandomizedItemTypes::WheelHub, fmt::format("H{}", i), 1 + i % 2, {});
        RandomizedItemDataBase::AddToDataBase(std::string(RandomizedItemDataBase::PlayerContainer), item);
        owned.push_back(item->ItemUniqueID());
    }
    root = engine::Instantiate(engine::Resources::RequireTemplate("Test/Hubs"));
    engine::SceneObject& view = root->GetTransform().Find("View")->Object();
    view.SetActive(true);
    RunFrames(1);
    HubsRectSnap& hubs = *view.GetComponent<HubsRectSnap>();
    hubs.SetCurrentElementAndMove(0);
    RunFrames(3);
    ASSERT_EQ(hubs.GarageHubsID().size(), 4u);

    // The row stands highest tier first; numbered again, it follows the table, whatever the tiers.
    hubs.ReasignIndexes();
    std::int32_t expected = 0;
    // The cell's stored index and its place among its siblings must both equal its position in the
    // table.
    for (const auto& [id, cell] : hubs.GarageHubsID()) {
        EXPECT_EQ(cell->index, expected) << id;
        EXPECT_EQ(cell->GetTransform().SiblingIndex(), expected) << id;
        ++expected;
    }
    EXPECT_EQ(hubs.GetHubsObject(owned[2]), &hubs.GarageHubsID().at(owned[2])->Object());
    // An unknown id reports false. After a real removal the look-up gives null at once, without a
    // frame in between.
    EXPECT_FALSE(hubs.RemoveHub("no such hub"));
    EXPECT_TRUE(hubs.RemoveHub(owned[2]));
    EXPECT_EQ(hubs.GetHubsObject(owned[2]), nullptr);
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
