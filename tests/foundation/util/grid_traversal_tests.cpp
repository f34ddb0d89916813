/*
 * Compares several ways of walking grid cells with hand-written or counted results: lists of
 * normalised positions, a stepping iterator for boxes and balls, and a plotter that follows a ray.
 * Order matters as much as coverage, so short walks are compared cell by cell and larger ones by
 * count, distinct cells or end points. The last case applies the same kind of ordering to scene
 * objects placed on a grid.
 */
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/array_traversions.h"
#include "foundation/util/grid_utility.h"
#include "foundation/util/iterator.h"
#include "foundation/util/line_plotter.h"
#include "game_types.h"
#include "support/engine_test.h"

#include <cmath>
#include <set>

namespace Velmoran {
namespace {

using Cells = std::vector<Vector3>;
using Cell = std::array<int, 3>;

TEST(ArrayTraversions, OrdersAndSelections) {
    // Positions are indexes divided by the size minus one, so the middle of three cells is 0.5. An
    // axis with a single cell gives 0. The last axis runs fastest.
    EXPECT_EQ(ArrayTraversions::Basic(2, 1, 3),
              (Cells{{0, 0, 0}, {0, 0, 0.5f}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0.5f}, {1, 0, 1}}));
    EXPECT_TRUE(ArrayTraversions::BoundingBox(2, 2, 2).empty());
    const Cells shell = ArrayTraversions::BoundingBox(3, 3, 3);
    EXPECT_EQ(shell.size(), 26u);
    // Of the 27 cells only the centre is left out.
    EXPECT_EQ(std::count(shell.begin(), shell.end(), Vector3(0.5f)), 0);
    // Cells are counted from one here: index 0 is odd and index 1 is even.
    EXPECT_EQ(ArrayTraversions::Odd(2, 1, 1), (Cells{{0, 0, 0}}));
    EXPECT_EQ(ArrayTraversions::Even(2, 1, 1), (Cells{{1, 0, 0}}));
    EXPECT_EQ(ArrayTraversions::BasicOffset(2, 2, 1, 0.5f, 0, 0)[1], Vector3(0.5f, 1, 0));
    // 1, 2 and 4 are powers of two; 0 and 3 are not.
    EXPECT_EQ(ArrayTraversions::PoT(5, 1, 1), (Cells{{0.25f, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}}));
}

TEST(ArrayTraversions, DiagonalVisitsEveryCellOncePlaneByPlane) {
    const Cells cells = ArrayTraversions::Diagonal(3, 2, 4);
    EXPECT_EQ(cells.size(), 24u);
    EXPECT_EQ(cells.front(), Vector3(0));
    EXPECT_EQ(cells.back(), Vector3(1));
    std::set<std::tuple<float, float, float>> distinct;
    float lastSum = 0;
    for (const Vector3& cell : cells) {
        distinct.insert({cell.x, cell.y, cell.z});
        // Multiplying by the sizes minus one, 2, 1 and 3, turns positions back into indexes, and
        // rounding removes the error of the thirds. Their sum numbers the diagonal plane, which
        // may not fall along the walk.
        const float sum = std::round(cell.x * 2 + cell.y + cell.z * 3);
        EXPECT_GE(sum, lastSum);
        lastSum = sum;
    }
    EXPECT_EQ(distinct.size(), 24u);
    EXPECT_EQ(ArrayTraversions::Diagonal(2, 2, 2).size(), 8u);
}

TEST(ArrayTraversions, ZigZag) {
    const Cells cells = ArrayTraversions::ZigZag2d(3);
    // These are plain indexes, not normalised ones, and the direction turns on every diagonal:
    // after (0, 1) and (1, 0) in x and z the walk goes on from (2, 0) back to (0, 2).
    const Cells expected{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {2, 0, 0}, {1, 0, 1},
                         {0, 0, 2}, {1, 0, 2}, {2, 0, 1}, {2, 0, 2}};
    EXPECT_EQ(cells, expected);
    for (int n : {1, 2, 4, 7}) {
        const Cells walk = ArrayTraversions::ZigZag2d(n);
        std::set<std::pair<float, float>> seen;
        for (const Vector3& cell : walk)
            seen.insert({cell.x, cell.z});
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(n * n)) << n;
    }
}

std::vector<Cell> Walk(Iterator& iterator) {
    std::vector<Cell> cells;
    Cell cell{};
    // The limit keeps an iterator that never ends from hanging the test.
    while (iterator.Iterate(cell) && cells.size() < 10000)
        cells.push_back(cell);
    return cells;
}

TEST(Iterator, BoxVisitsEachCellOnce) {
    Iterator box;
    box.Setup(2, 1, 2);
    EXPECT_EQ(Walk(box), (std::vector<Cell>{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}}));
    box.Setup(5);
    const auto cube = Walk(box);
    // Half of 5 is 2 in whole numbers, and the upper end is left out, so each axis runs from -2 to
    // 1: 4 * 4 * 4 cells.
    EXPECT_EQ(cube.size(), 64u);
    EXPECT_EQ(cube.front(), (Cell{-2, -2, -2}));
    EXPECT_EQ(cube.back(), (Cell{1, 1, 1}));
    box.Setup(0, 0, 0, 3, 0, 3, false);
    EXPECT_TRUE(Walk(box).empty()); // an empty inner range ends the walk
    // A negative end makes the axis count down, again without reaching the end: 0 and -1 for -2.
    box.Setup(0, 0, 0, -2, 1, 1, false);
    EXPECT_EQ(Walk(box), (std::vector<Cell>{{0, 0, 0}, {-1, 0, 0}}));
}

TEST(Iterator, SphereGivesExactlyTheCellsWithinItsRadius) {
    engine::LogRecorder log;
    Iterator ball;
    ball.SetupSphere(6, 4, 0, false);
    // The radius is half of the first size, and the smaller sizes 4 and 0 do not flatten the ball:
    // the count below covers -3 to 2 on all three axes.
    EXPECT_EQ(ball.sphereRadius, 3);
    const auto cells = Walk(ball);
    std::size_t expected = 0;
    for (int y = -3; y < 3; ++y)
        for (int x = -3; x < 3; ++x)
            for (int z = -3; z < 3; ++z)
                expected += std::sqrt(x * x + y * y + z * z) <= 3;
    EXPECT_EQ(cells.size(), expected);
    for (const Cell& cell : cells)
        EXPECT_LE(std::hypot(cell[0], cell[1], cell[2]), 3.0);
    EXPECT_NE(cells.front(), (Cell{-3, -3, -3})); // the corner lies outside
    // This cell lies exactly on the radius, since 4 + 4 + 1 = 9, so the limit is inclusive.
    EXPECT_EQ(cells.back(), (Cell{2, 2, 1}));     // the last cell found is reported
    EXPECT_EQ(log.Take(engine::LogLevel::Error), std::vector<std::string>{"Sphere Setup"});
}

TEST(LinePlotter, WalksTheCellsTheRayCrosses) {
    LinePlotter plotter;
    // The last argument is the number of cells, including the one that holds the start.
    plotter.Plot({0.5f, 0.5f, 0.5f}, {1, 0, 0}, 4);
    std::vector<Vector3> cells;
    while (plotter.Next())
        cells.push_back(plotter.Get());
    EXPECT_EQ(cells, (std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));

    plotter.Plot({0.5f, 0.5f, 0}, {1, 1, 0}, 5);
    cells.clear();
    while (plotter.Next())
        cells.push_back(plotter.Get());
    // On each tie x goes first.
    EXPECT_EQ(cells, (std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}}));

    LinePlotter offset(10, 0, 0, 2, 2, 2);
    offset.Plot({13, 1, 1}, {-1, 0, 0}, 2);
    ASSERT_TRUE(offset.Next());
    // Get returns the cell index, Actual the position in the world. With the corner at x = 10 and
    // cells of size 2, x = 13 falls in cell 1, whose corner is 10 + 1 * 2 = 12.
    EXPECT_EQ(offset.Actual(), Vector3(12, 0, 0));
    ASSERT_TRUE(offset.Next());
    EXPECT_EQ(offset.Get(), Vector3(0, 0, 0));
    offset.End();
    EXPECT_FALSE(offset.Next());
}

TEST(LinePlotter, SharedWalkEndsNearTheFinish) {
    std::vector<Cell> cells;
    Cell cell{};
    // The walk's state lives between the calls and not in an object of the caller, so one line
    // must be finished before another is begun.
    while (LinePlotter::GetLine({0.5f, 0.5f, 0.5f}, {5.5f, 0.5f, 0.5f}, {1, 1, 1}, cell))
        cells.push_back(cell);
    EXPECT_EQ(cells.size(), 5u); // up to x = 4, the first within 1.7 of the finish
    EXPECT_EQ(cells.back(), (Cell{4, 0, 0}));

    LinePlotter::InitPlotter({0.5f, 0.5f, 0.5f}, {0.5f, 3.5f, 0.5f});
    cells.clear();
    while (LinePlotter::GetLine(cell))
        cells.push_back(cell);
    // The finish lies in the cell with y = 3, but the walk stops one cell earlier, at the first
    // one near enough.
    EXPECT_EQ(cells, (std::vector<Cell>{{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}));
}

class GridUtilityTest : public engine::EngineTest {};

TEST_F(GridUtilityTest, PlacesChildrenAndHidesTheRest) {
    holdvane::RegisterGameTypes();
    SceneObject& root = SceneObject::Create("Grid");
    for (int i = 0; i < 5; ++i)
        SceneObject::Create(fmt::format("child{}", i), root.GetTransform());
    auto& grid = root.AddComponent<GridUtility>();
    grid.gridLimits = {1.6f, 0.2f, 2.5f}; // rounds to 2 by 1 (at least) by 2 (half to even)
    grid.gridSpacing = {3, 4, 5};
    grid.resetScale = true;
    const Transform& t = root.GetTransform();
    // A scale other than 1 shows that resetScale takes effect, and the fifth child is made active
    // so that hiding it is a real change.
    t.Child(1).SetLocalScale({2, 2, 2});
    t.Child(4).Object().SetActive(true);
    grid.Refresh();
    // The 2 * 1 * 2 grid has room for four children, filled with z running fastest and spaced by 3
    // in x and 5 in z. The fifth child is left over and gets hidden.
    const Vector3 expected[]{{0, 0, 0}, {0, 0, 5}, {3, 0, 0}, {3, 0, 5}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t.Child(i).LocalPosition(), expected[i]) << i;
        EXPECT_TRUE(t.Child(i).Object().ActiveSelf()) << i;
    }
    EXPECT_EQ(t.Child(1).LocalScale(), Vector3(1, 1, 1));
    EXPECT_FALSE(t.Child(4).Object().ActiveSelf());
}

} // namespace
} // namespace Velmoran
