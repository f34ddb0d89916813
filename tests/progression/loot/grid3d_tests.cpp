/*
 * Checks how Grid3D lays cards out in rows of four cells and how a drag scrolls the grid. The
 * fixture builds one grid with an offset start and uneven gaps, so that a mix-up of axes or gaps
 * shows in the numbers. The tests add and remove card transforms and compare their local positions
 * with values worked out by hand.
 */
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "progression/loot/grid3d.h"
#include "support/engine_test.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

class Grid3DTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        EngineTest::SetUp();
        grid = &engine::SceneObject::Create("Grid").AddComponent<Grid3D>([](Grid3D& g) {
            g.startPos = {1, 0, 2};
            g.cellSize = {2, 3, 1};
            g.horSpace = 0.5f;
            // A column step is 2 + 0.5 = 2.5 and a row step is 3 + 0.25 = 3.25.
            g.verSpace = 0.25f;
        });
    }
    engine::Ref<engine::Transform> Card() { return &engine::SceneObject::Create("Card").GetTransform(); }

    engine::Ref<Grid3D> grid;
};

TEST_F(Grid3DTest, CardsFillRowsInTheOrderTheyCame) {
    std::vector<engine::Ref<engine::Transform>> cards;
    for (int i = 0; i < 9; ++i) {
        cards.push_back(Card());
        // The turn is there to show that joining the grid resets the rotation.
        cards.back()->SetLocalEulerAngles({0, 30, 0});
        grid->AddElement(cards.back());
    }
    // Adding a card that the grid already holds changes neither the count nor its place.
    grid->AddElement(cards[3]);
    EXPECT_EQ(grid->Count(), 9);
    EXPECT_EQ(cards[8]->Parent(), engine::Ref<engine::Transform>(&grid->GetTransform()));
    // The ninth card opens row 2 at column 0; the fourth ends row 0.
    EXPECT_EQ(cards[8]->LocalPosition(), engine::Vector3(1, -2 * 3.25f, 2));
    EXPECT_EQ(cards[3]->LocalPosition(), engine::Vector3(1 + 3 * 2.5f, 0, 2));
    EXPECT_EQ(cards[3]->LocalRotation(), engine::Quaternion{});
    EXPECT_FLOAT_EQ(grid->Size().y, 3 * 3.25f);
    EXPECT_FLOAT_EQ(grid->Size().x, 4 * 2.5f);
    // Three rows take 9.75; less two cells of 2.75 that leaves 4.25, so the limit is -4.25.
    EXPECT_FLOAT_EQ(grid->minY, -(3 * 3.25f - 2 * (3 - 0.25f)));

    grid->RemoveElement(cards[0]);
    EXPECT_FALSE(cards[0]->Parent());
    EXPECT_FALSE(grid->ContainsElement(cards[0]));
    EXPECT_EQ(cards[1]->LocalPosition(), engine::Vector3(1, 0, 2));
    // With the first card gone, the ninth has index 7: row 1, column 3.
    EXPECT_EQ(cards[8]->LocalPosition(), engine::Vector3(1 + 3 * 2.5f, -3.25f, 2));
}

TEST_F(Grid3DTest, ADragScrollsOnlyRowsTallerThanACellAndStaysWithinItsLimits) {
    grid->canDrag = true;
    grid->AddElement(Card());
    // A single row leaves nothing to scroll, so this drag is ignored.
    grid->currentY = -1;
    RunFrames(1);
    EXPECT_EQ(grid->GetTransform().LocalPosition().y, 0);

    for (int i = 0; i < 11; ++i)
        grid->AddElement(Card());
    grid->maxY = 0.5f;
    grid->currentY = -30;
    RunFrames(1);
    const float moved = grid->GetTransform().LocalPosition().y;
    EXPECT_GT(moved, 0);
    // The drag amount is used up by the frame that applies it.
    EXPECT_EQ(grid->currentY, 0);
    // Past the top it is put back at the limit first.
    RunFrames(1);
    EXPECT_LE(grid->GetTransform().LocalPosition().y, 0.5f);
}

} // namespace
} // namespace holdvane
