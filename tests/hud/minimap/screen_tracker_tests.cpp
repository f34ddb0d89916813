/*
 * Checks two components that move HUD elements. The first shows a world target on the HUD: it
 * reads the target through the gameplay camera and places itself before the HUD camera, with
 * optional clamping, turning and scaling. The second slides an element between a shown and a
 * hidden spot and is enabled only while it moves. The tests set a target or start a slide, run
 * frames and read the transform.
 */
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "hud/minimap/gui_translate_object.h"
#include "hud/minimap/translate_position.h"
#include "support/engine_test.h"

#include <cmath>

namespace holdvane {
namespace {

TEST(TranslatePositionPointer, TurnsByTheEdgeOrCornerItIsPinnedTo) {
    const engine::Vector2 size{800, 600};
    struct Case {
        engine::Vector2 at;
        float degrees;
    };
    // Left is negative and right positive. The edge at y = 0 gives 0 and the one at y = 600 gives
    // 180, so corners fall halfway: 45 at (800, 0), 135 at (800, 600). A point on no edge gets 0.
    const Case cases[] = {{{0, 0}, -45},    {{800, 0}, 45}, {{0, 600}, -135},  {{800, 600}, 135}, {{0, 300}, -90},
                          {{800, 300}, 90}, {{400, 0}, 0},  {{400, 600}, 180}, {{400, 300}, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(TranslatePosition::PointerAngle(c.at, size), c.degrees) << c.at.x << ", " << c.at.y;
}

/// A gameplay camera at the origin looking along +z, and a HUD camera far off that draws the tracker.
class TranslatePositionTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        world = engine::SceneObject::Create("World").AddComponent<engine::Camera>();
        auto& hudRig = engine::SceneObject::Create("Hud");
        hudRig.GetTransform().SetPosition({1000, 0, -50});
        hud = hudRig.AddComponent<engine::Camera>([](engine::Camera& c) { c.orthographic = true; });
        target = &engine::SceneObject::Create("Target").GetTransform();
        tracker = engine::SceneObject::Create("Tracker").AddComponent<TranslatePosition>([&](TranslatePosition& t) {
            t.guiCam = hud;
            t.worldTarget = target;
        });
        RunFrames(1);
        // Assigned after the tracker's first frame, so that nothing it does on starting can
        // replace this camera.
        tracker->worldCam = world;
    }
    engine::Vector2 ScreenSize() const {
        const engine::Vector2Int pixels = world->PixelSize();
        return {static_cast<float>(pixels.x), static_cast<float>(pixels.y)};
    }
    /// Where the HUD camera shows the tracker, in pixels.
    engine::Vector3 Shown() const { return hud->WorldToScreenPoint(tracker->GetTransform().Position()); }

    engine::Ref<engine::Camera> world, hud;
    engine::Ref<engine::Transform> target;
    engine::Ref<TranslatePosition> tracker;
};

TEST_F(TranslatePositionTest, FollowsItsTargetInFrontOfTheHudCamera) {
    target->SetPosition({0, 0, 10});
    RunFrames(1);
    const engine::Vector3 at = Shown();
    EXPECT_NEAR(at.x, ScreenSize().x / 2, 1);
    EXPECT_NEAR(at.y, ScreenSize().y / 2, 1);
    // The depth is the HUD camera's z of -50 plus 0.5. The target's own z of 10 does not carry
    // over.
    EXPECT_FLOAT_EQ(tracker->GetTransform().Position().z, -50 + 0.5f);
}

TEST_F(TranslatePositionTest, ATargetBehindAndBelowIsMirroredToTheTopEdgeAndPointedAt) {
    tracker->clampToScreen = true;
    tracker->isPointer = true;
    // Behind the camera, to its left and below it: on the left half of the top edge, not pinned to a corner.
    target->SetPosition({-3, -2, -10});
    // A plain perspective divide by the depth of -10 turns -3 and -2 positive, which means right
    // and up. The tracker is expected at the top but on the left, so the sideways flip has to be
    // undone.
    RunFrames(1);
    const engine::Vector3 at = Shown();
    EXPECT_NEAR(at.y, ScreenSize().y, 1);
    EXPECT_GT(at.x, 0);
    EXPECT_LT(at.x, ScreenSize().x / 2);
    const engine::Vector3 euler = engine::ToEuler(tracker->GetTransform().LocalRotation());
    // 180 is the angle that PointerAngle gives for the edge at full height away from the corners.
    EXPECT_NEAR(euler.z, 180, 0.01);

    // Back in view the pointer straightens again.
    target->SetPosition({0, 0, 10});
    RunFrames(1);
    EXPECT_NEAR(engine::ToEuler(tracker->GetTransform().LocalRotation()).z, 0, 0.01);
}

TEST_F(TranslatePositionTest, ShrinksWithTheTargetsDistance) {
    tracker->scaleWithDistance = true;
    target->SetPosition({0, 0, 8});
    RunFrames(1);
    // The scale is one over the distance: 1 / 8 = 0.125.
    EXPECT_FLOAT_EQ(tracker->GetTransform().LocalScale().x, 1.f / 8);
}

class GuiTranslateObjectTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        auto& element = engine::SceneObject::Create("Banner");
        element.GetTransform().SetPosition({10, 20, 5});
        slide = element.AddComponent<GuiTranslateObject>([](GuiTranslateObject& s) {
            // With delta set, hideOrDeltaPos is added to the shown position: 20 + 100 puts the
            // hidden y at 120.
            s.delta = true;
            s.hideOrDeltaPos = {0, 100, 7};
            s.disableObjectAfterHide = true;
        });
    }
    engine::Ref<GuiTranslateObject> slide;
};

TEST_F(GuiTranslateObjectTest, SlidesToTheHiddenSpotAndSwitchesItselfOffThere) {
    EXPECT_FALSE(slide->Enabled());
    slide->Hide();
    RunFrames(1);
    const float first = slide->GetTransform().Position().y;
    EXPECT_GT(first, 20);
    EXPECT_LT(first, 120);
    // Without depth the hidden spot keeps the shown z.
    EXPECT_FLOAT_EQ(slide->GetTransform().Position().z, 5);
    ASSERT_TRUE(RunUntil([&] { return !slide->Object().ActiveSelf(); }, 3));
    EXPECT_EQ(slide->GetTransform().Position(), engine::Vector3(10, 120, 5));
    EXPECT_FALSE(slide->Enabled());
}

TEST_F(GuiTranslateObjectTest, AReversedSlideStartsAgainFromWhereItIs) {
    slide->Hide();
    RunSeconds(0.5f);
    const float halfway = slide->GetTransform().Position().y;
    ASSERT_GT(halfway, 20);
    slide->Show();
    RunFrames(1);
    // The share starts again near nothing, so the first step back is small.
    EXPECT_NEAR(slide->GetTransform().Position().y, halfway, (halfway - 20) * 0.05f);
    ASSERT_TRUE(RunUntil([&] { return !slide->Enabled(); }, 3));
    EXPECT_EQ(slide->GetTransform().Position(), engine::Vector3(10, 20, 5));
    // disableObjectAfterHide applies to hiding alone, so after Show the object stays active.
    EXPECT_TRUE(slide->Object().ActiveSelf());
}

} // namespace
} // namespace holdvane
