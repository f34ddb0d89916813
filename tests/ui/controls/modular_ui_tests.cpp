/*
 * Builds a panel of nested modules from a config asset and checks how their sizes ease between
 * named variants. The controller creates the modules, which the tests find by ID, and all resizing
 * goes through the controller. Time moves in frames of a sixtieth of a second, so the tests
 * compare sizes after known spans.
 */
#include "engine/canvas/canvas.h"
#include "engine/canvas/rect_transform.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "support/engine_test.h"
#include "ui/modular/modular_ui.h"

namespace Velmoran::ModularUI {
namespace {

/// A panel of one module "Box" of 200 x 200 with a nested module "Inner", built from content.
class ModularUITest : public engine::EngineTest {
protected:
    // Types and content are put in place before the engine is set up, and the config is loaded
    // after it. Compact names no width, which stands for -1 and keeps the current one; Full sets
    // both sides.
    void SetUp() override {
        holdvane::RegisterGameTypes();
        WriteContent("Test/Box.template", R"({"name": "Box", "components": {
            "RectTransform": {"sizeDelta": [200, 200]}, "Velmoran.ModularUI.UIModule": {"ID": "Box"}}})");
        WriteContent("Test/Inner.template", R"({"name": "Inner", "components": {
            "RectTransform": {"sizeDelta": [50, 50]}, "Velmoran.ModularUI.UIModule": {"ID": "Inner"}}})");
        WriteContent("Test/Panel.asset", R"({"$type": "Velmoran.ModularUI.UIModuleConfig", "Module": "Test/Box",
            "DefaultSizeVariant": "Full",
            "SizeVariants": [{"ID": "Compact", "height": 120}, {"ID": "Full", "width": 300, "height": 300}],
            "NestedModules": [{"$type": "Velmoran.ModularUI.UIModuleConfig", "Module": "Test/Inner",
                               "SizeVariants": [{"ID": "Full", "width": 80, "height": 80}], "DefaultSizeVariant": "Full"}]})");
        EngineTest::SetUp();
        engine::SceneObject& root = engine::SceneObject::Create("Canvas");
        root.AddComponent<engine::RectTransform>();
        root.AddComponent<engine::Canvas>();
        engine::SceneObject& panel = engine::SceneObject::Create("Panel", &root.GetTransform());
        panel.AddComponent<engine::RectTransform>();
        controller = &panel.AddComponent<ModularUIController>(
            [](ModularUIController& added) { added.Config = engine::Resources::Load<UIModuleConfig>("Test/Panel"); });
        RunFrames();
        // Asserted first, since front on an empty list is undefined.
        ASSERT_EQ(controller->Modules("Box").size(), 1u);
        box = controller->Modules("Box").front();
    }
    engine::Vector2 BoxSize() const { return box->Rect()->Size(); }

    engine::Ref<ModularUIController> controller;
    UIModule* box = nullptr;
};

TEST_F(ModularUITest, BuildsTheTreeAndEasesOneSideToAVariant) {
    ASSERT_EQ(controller->Modules("Inner").size(), 1u);
    EXPECT_EQ(controller->Modules("Inner").front()->Parent.Get(), box);
    EXPECT_TRUE(controller->Modules("Inner").front()->GetTransform().IsChildOf(box->GetTransform()));

    controller->SetModuleSize("Box", "Compact", 0.5f);
    // Half of the 0.5 seconds puts the height somewhere between 200 and 120; the 0.35 seconds that
    // follow carry it past the end.
    RunSeconds(0.25f);
    EXPECT_FLOAT_EQ(BoxSize().x, 200) << "width -1 keeps the width";
    EXPECT_GT(BoxSize().y, 120);
    EXPECT_LT(BoxSize().y, 200);
    RunSeconds(0.35f);
    EXPECT_FLOAT_EQ(BoxSize().y, 120);

    // An unknown variant and an unknown module are both ignored, so the box keeps 200 x 120.
    controller->SetModuleSize("Box", "Nothing", 0.5f);
    controller->SetModuleSize("Nobody", "Full", 0.5f);
    RunFrames();
    EXPECT_EQ(BoxSize(), engine::Vector2(200, 120));
}

// Six frames use up 0.1 of the first resize's 1 second. The remaining 0.9 at double pace takes
// 0.45 seconds, or 27 frames; the loop allows 45. If the width never arrives, reachedFull stays -1
// and fails the lower bound.
TEST_F(ModularUITest, ASecondSwitchWaitsForTheFirstWhichHurries) {
    controller->SetModuleSize("Box", "Full", 1.f);
    RunFrames(6);
    const float widthAtSwitch = BoxSize().x;
    controller->SetModuleSize("Box", "Compact", 0.1f);
    // The first resize, with 0.9 s to go, now runs at double pace and reaches its target about 0.45 s later.
    float reachedFull = -1;
    for (int frame = 1; frame <= 45 && reachedFull < 0; ++frame) {
        RunFrames();
        if (BoxSize().x > 299.9f)
            reachedFull = frame / 60.f;
    }
    EXPECT_GT(reachedFull, 0.4f);
    EXPECT_LT(reachedFull, 0.6f);
    // The second then eases to its own target, whose width was the one at the moment it was asked for.
    RunSeconds(0.3f);
    // Compact keeps the width, and the width it keeps is the one from the moment of the request,
    // not the 300 reached in between.
    EXPECT_NEAR(BoxSize().x, widthAtSwitch, 0.01f);
    EXPECT_FLOAT_EQ(BoxSize().y, 120);
}

// No frame runs between the call and the checks, so the sizes must be set within the call itself,
// for the nested module as well.
TEST_F(ModularUITest, DefaultSizesApplyAtOnce) {
    controller->SetAllToDefaultSize();
    EXPECT_EQ(BoxSize(), engine::Vector2(300, 300)) << "a time of 0 jumps on the first step";
    EXPECT_EQ(controller->Modules("Inner").front()->Rect()->Size(), engine::Vector2(80, 80));
}

} // namespace
} // namespace Velmoran::ModularUI
