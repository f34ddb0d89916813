/*
 * Builds small trees of rectangles under the fixture's canvas and compares where they end up with
 * numbers worked out by hand. The tests of plain rectangles read WorldRect straight after the
 * setters. Results that come from a scaler, a safe area or a grid are read after RunFrames, and
 * the vertical list is laid out by a forced rebuild instead. Rectangles are given as x, y, width
 * and height from the lower left with y growing upwards, so children stacked from the top have
 * falling y values.
 */
#include "canvas_fixture.h"
#include "engine/canvas/layout.h"
#include "engine/canvas/screen.h"

namespace engine {
namespace {

// Counts the resize calls that reach the object it is added to, so a test can compare the count
// before and after a change.
class Resizes final : public Component {
public:
    int count = 0;
    void OnRectResized() override { ++count; }
};

using RectTransformTest = CanvasTest;

TEST_F(RectTransformTest, AnchorsPivotAndOffsetsPlaceTheRectangle) {
    RectTransform& parent = Box("Parent", {100, 100, 400, 200});
    struct Case {
        Vector2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
        Rect inParent; ///< The child's rectangle, from the parent's lower left.
    };
    // In the first case the anchor is the parent's middle (200, 100), and the pivot takes off half
    // of 100 x 50, which gives (150, 75). With spread anchors sizeDelta is added to the parent's
    // size: 400 - 20 = 380 and 200 - 40 = 160. In the third case the pivot lands at (390, 190) and
    // the rectangle reaches 50 back from there. The last case spreads in x alone, so its height is
    // sizeDelta's own 30.
    const Case cases[]{
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {150, 75, 100, 50}},
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20, 380, 160}},
        {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 50}, {340, 140, 50, 50}},
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {0, 30}, {0, 5, 400, 30}},
    };
    for (const Case& c : cases) {
        RectTransform& child = Box("Child", parent.GetTransform(), {});
        child.SetAnchors(c.anchorMin, c.anchorMax);
        child.SetPivot(c.pivot);
        child.SetSizeDelta(c.sizeDelta);
        child.SetAnchoredPosition(c.anchored);
        const Rect world = child.WorldRect();
        // The parent stands at (100, 100), so the expected rectangle is moved by that much; the
        // size stays as listed.
        EXPECT_EQ(world, Rect(c.inParent.x + 100, c.inParent.y + 100, c.inParent.width, c.inParent.height))
            << c.inParent.x << "," << c.inParent.y;
        // The parent is shared by all cases, so each child goes before the next one is made.
        DestroyImmediately(child.Object());
    }
}

TEST_F(RectTransformTest, StretchedChildrenFollowTheirParentAndHearOfNewSizes) {
    RectTransform& parent = Box("Parent", {0, 0, 400, 200});
    RectTransform& child = Box("Child", parent.GetTransform(), {});
    Resizes& resizes = child.Object().AddComponent<Resizes>();
    // The insets run left, bottom, right, top: the width is 400 - 10 - 30 = 360 and the height 200
    // - 20 - 40 = 140.
    child.Stretch({10, 20, 30, 40});
    EXPECT_EQ(child.WorldRect(), Rect(10, 20, 360, 140));
    // Setting the child up may already have raised the count, so the checks below compare with
    // this value and not with zero.
    const int before = resizes.count;
    parent.SetSizeDelta({500, 200});
    EXPECT_EQ(child.WorldRect(), Rect(10, 20, 460, 140));
    // One change of the parent's size must be heard once, although the child's own fields were not
    // touched.
    EXPECT_EQ(resizes.count, before + 1);
    parent.SetAnchoredPosition({5, 5});
    // Moving the parent shifts the child without changing its size, so no further call may come.
    EXPECT_EQ(resizes.count, before + 1);
    // Corner 2 is the upper right one: 5 + 10 + 460 = 475 and 5 + 20 + 140 = 165.
    EXPECT_EQ(child.WorldCorners()[2], Vector3(475, 165, 0));
}

TEST_F(RectTransformTest, ScalerFactorsForEachMode) {
    struct Case {
        ScreenMatchMode mode;
        float match;
        Vector2 screen;
        float factor;
    };
    // These follow from a reference of 1280 x 720, which the scaler has without being told.
    // Matching the height gives 1080 / 720 = 1.5, and matching the width 2400 / 1280 = 1.875. At
    // 0.5 the ratios 2 and 0.5 must cancel out to 1, where a plain average would give 1.25. For
    // 1024 x 768 the ratios are 0.8 and 1.0667: Expand takes the smaller, Shrink the larger.
    const Case cases[]{
        {ScreenMatchMode::MatchWidthOrHeight, 1, {2400, 1080}, 1.5f},
        {ScreenMatchMode::MatchWidthOrHeight, 0, {2400, 1080}, 1.875f},
        {ScreenMatchMode::MatchWidthOrHeight, 0.5f, {2560, 360}, 1},
        {ScreenMatchMode::Expand, 0, {1024, 768}, 0.8f},
        {ScreenMatchMode::Shrink, 0, {1024, 768}, 1.0666667f},
    };
    CanvasScaler& scaler = canvas->Object().AddComponent<CanvasScaler>();
    for (const Case& c : cases) {
        scaler.screenMatchMode = c.mode;
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.FactorFor(c.screen), c.factor, 1e-5f) << c.screen.x << "x" << c.screen.y;
    }
    // On the canvas itself: the root covers the window in units of the factor.
    scaler.matchWidthOrHeight = 1;
    scaler.screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // Against the window of 1280 x 720 this gives a factor of 2, so the root measures 640 x 360
    // units and the corner box doubles in position and size.
    scaler.referenceResolution = {640, 360};
    RunFrames();
    EXPECT_EQ(canvas->ScaleFactor(), 2);
    EXPECT_EQ(canvas->GetComponent<RectTransform>()->Size(), Vector2(640, 360));
    RectTransform& corner = Box("Corner", {10, 10, 20, 20});
    EXPECT_EQ(corner.WorldRect(), Rect(20, 20, 40, 40));
}

TEST_F(RectTransformTest, SafeAreaKeepsItsRectangleOffTheNotch) {
    RectTransform& safe = Box("Safe", {});
    safe.Object().AddComponent<SafeArea>();
    // Leaves 80 pixels free on the left and on the right, and 20 at the top.
    Screen::SimulateSafeArea(Rect{80, 0, 1120, 700});
    RunFrames();
    EXPECT_EQ(safe.WorldRect(), Rect(80, 0, 1120, 700));
    // Without a simulated area the rectangle must grow back to the whole window. This also keeps
    // the simulated value from outliving the test.
    Screen::SimulateSafeArea(std::nullopt);
    RunFrames();
    EXPECT_EQ(safe.WorldRect(), Rect(0, 0, 1280, 720));
}

using LayoutTest = CanvasTest;

// Gives both axes the same numbers, so it serves any layout direction. With flexible left at -1
// the element takes no share of spare room, as A and B show below.
LayoutElement& Sized(RectTransform& rect, float preferred, float flexible = -1) {
    return rect.Object().AddComponent<LayoutElement>([&](LayoutElement& element) {
        element.preferredHeight = element.preferredWidth = preferred;
        element.flexibleHeight = element.flexibleWidth = flexible;
    });
}

TEST_F(LayoutTest, VerticalGroupStacksChildrenFromTheTop) {
    RectTransform& list = Box("List", {0, 0, 200, 500});
    VerticalLayoutGroup& group = list.Object().AddComponent<VerticalLayoutGroup>();
    // The fourth number is the top: A ends at 480, which is 20 below the list's upper edge at 500.
    // B then starts at 430 - 5 - 100 = 325.
    group.padding = {10, 10, 10, 20};
    group.spacing = 5;
    group.childForceExpandHeight = false;
    RectTransform& a = Box("A", list.GetTransform(), {});
    RectTransform& b = Box("B", list.GetTransform(), {});
    RectTransform& hidden = Box("Hidden", list.GetTransform(), {});
    RectTransform& c = Box("C", list.GetTransform(), {});
    Sized(a, 50);
    Sized(b, 100);
    Sized(c, 30, 1);
    // An inactive child must take neither height nor spacing, so three children are laid out with
    // two gaps.
    hidden.Object().SetActive(false);
    // Lays the list out at once, so the rectangles can be read without running a frame.
    LayoutRebuilder::ForceRebuildLayoutImmediate(list);
    EXPECT_EQ(a.WorldRect(), Rect(10, 430, 180, 50));
    EXPECT_EQ(b.WorldRect(), Rect(10, 325, 180, 100));
    // The only flexible child takes what is left: 500 - 20 - 10 - 50 - 100 - 2 * 5.
    EXPECT_EQ(c.WorldRect(), Rect(10, 10, 180, 310));
    // Axis 1 is the vertical one. The sum of 220 counts C with its preferred 30, not with the 310
    // it was stretched to.
    EXPECT_EQ(LayoutRebuilder::SizesOf(list, 1).preferred, 20 + 50 + 100 + 30 + 10 + 10);
}

TEST_F(LayoutTest, AGridWithFewerChildrenThanItsColumnsCentresThem) {
    RectTransform& grid = Box("Grid", {0, 0, 240, 100});
    GridLayoutGroup& layout = grid.Object().AddComponent<GridLayoutGroup>();
    layout.cellSize = {40, 30};
    layout.spacing = {10, 5};
    layout.childAlignment = LayoutAlignment::MiddleCenter;
    layout.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    // More columns than cells: if room were kept for all four, the row would be 190 wide and start
    // at 25 instead of 75.
    layout.constraintCount = 4;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 2; ++i)
        cells.push_back(&Box("Cell", grid.GetTransform(), {}));
    RunFrames();
    // Two cells of 40 with 10 between them, in the middle of 240.
    const Rect area = grid.WorldRect();
    EXPECT_EQ(cells[0]->WorldRect().x, area.x + 75);
    EXPECT_EQ(cells[1]->WorldRect().x, area.x + 125);
    EXPECT_EQ(LayoutRebuilder::SizesOf(grid, 0).preferred, 2 * 40 + 10);
}

TEST_F(LayoutTest, FitterAndGridSizeToTheirContent) {
    RectTransform& grid = Box("Grid", {0, 0, 100, 100});
    // Anchors and pivot both sit at the upper left, so when the fitter resizes the grid it grows
    // to the right and downwards while that corner stays put.
    grid.SetAnchors({0, 1}, {0, 1});
    grid.SetPivot({0, 1});
    GridLayoutGroup& layout = grid.Object().AddComponent<GridLayoutGroup>();
    layout.cellSize = {40, 30};
    layout.spacing = {10, 5};
    layout.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    layout.constraintCount = 3;
    grid.Object().AddComponent<ContentSizeFitter>(
        [](ContentSizeFitter& fitter) { fitter.horizontalFit = fitter.verticalFit = FitMode::PreferredSize; });
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back(&Box("Cell", grid.GetTransform(), {}));
    RunFrames();
    // Five cells in three columns make two rows, so the fitter replaces the 100 x 100 box with 140
    // x 65.
    EXPECT_EQ(grid.Size(), Vector2(3 * 40 + 2 * 10, 2 * 30 + 5));
    const Rect area = grid.WorldRect();
    EXPECT_EQ(cells[0]->WorldRect(), Rect(area.x, area.y + area.height - 30, 40, 30));
    // Index 4 is the second cell of the second row: one step of 40 + 10 to the right, on the
    // grid's lower edge.
    EXPECT_EQ(cells[4]->WorldRect(), Rect(area.x + 50, area.y, 40, 30));

    // A child that comes later is laid out before the next drawing.
    cells.push_back(&Box("Cell", grid.GetTransform(), {}));
    cells.push_back(&Box("Cell", grid.GetTransform(), {}));
    RunFrames();
    // Seven cells need a third row.
    EXPECT_EQ(grid.Size().y, 3 * 30 + 2 * 5);

    // A cell moved by hand goes back to its place; the grid moved as a whole keeps its cells where they stand in it.
    cells[1]->SetAnchoredPosition({300, 300});
    RunFrames();
    // The area was read before the third row came, but its left and upper edges still hold, and
    // these are what the sums use.
    EXPECT_EQ(cells[1]->WorldRect(), Rect(area.x + 50, area.y + area.height - 30, 40, 30));
    grid.SetAnchoredPosition(grid.AnchoredPosition() + Vector2(20, 0));
    RunFrames();
    EXPECT_EQ(cells[1]->WorldRect(), Rect(area.x + 70, area.y + area.height - 30, 40, 30));
}

} // namespace
} // namespace engine
