/*
 * Checks small scene components by building objects in an empty scene, running a counted number of
 * frames and looking at the result. The exact frame counts matter, because the components act on
 * their start or some frames later. The framework is not started, so the component types are
 * registered here directly. The last test calls a static rotation rule and needs no scene.
 */
#include "engine/canvas/font.h"
#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "services/components/scene_components.h"
#include "services/services_types.h"
#include "support/engine_test.h"
#include "ui/controls/label.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

class SceneComponentsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        // Registered ahead of the engine's own setup, in the same order as the types in the other
        // fixtures.
        RegisterSceneComponentTypes();
        EngineTest::SetUp();
    }
};

TEST_F(SceneComponentsTest, AnObjectGoesTheGivenNumberOfFramesAfterItStarts) {
    for (const int frames : {0, 3}) {
        SCOPED_TRACE(frames);
        engine::SceneObject& object = engine::SceneObject::Create("Short-lived");
        object.AddComponent<DestroyAfterFrames>().frames = frames;
        // The reference turns false once the object is destroyed, so it can be tested after the
        // plain reference above is no longer valid.
        engine::Ref<engine::SceneObject> alive(&object);
        // The object starts on its first frame and waits that many frames before it goes.
        RunFrames(frames);
        // With 3, the object lives through three frames and goes in the fourth. With 0, no frame
        // has run yet at this point and the first one removes it.
        EXPECT_TRUE(alive);
        RunFrames(1);
        EXPECT_FALSE(alive);
    }
}

TEST_F(SceneComponentsTest, AnEmissiveObjectsRendererGivesOffItsHalfGreyLightOnceItStarts) {
    engine::SceneObject& object = engine::SceneObject::Create("Glow");
    auto& renderer = object.AddComponent<engine::MeshRenderer>();
    // The block holds a colour before the component starts. This shows whether the component adds
    // its emission to the existing block or replaces the block.
    engine::MaterialPropertyBlock block;
    block.SetColor("_Color", engine::Color{1, 0, 0, 1});
    renderer.SetPropertyBlock(block);
    object.AddComponent<SetEmissive>();
    RunFrames(1);
    // Half grey means 0.5 in all four channels, alpha included.
    EXPECT_EQ(renderer.PropertyBlock().GetColor(SetEmissive::EmissionProperty),
              (engine::Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(renderer.PropertyBlock().GetColor("_Color"), (engine::Color{1, 0, 0, 1})) << "its other values stay";
    // Without a renderer there is nothing to light.
    engine::SceneObject::Create("Bare").AddComponent<SetEmissive>();
    RunFrames(1);
}

TEST_F(SceneComponentsTest, TheFrameRateDropsInTheBackgroundAndComesBackAFrameAfterTheReturn) {
    engine::SceneObject& object = engine::SceneObject::Create("Focus");
    auto& fix = object.AddComponent<OmbrelFocusFix>();
    RunFrames(1);
    static_cast<engine::Component&>(fix).OnFocus(false);
    EXPECT_EQ(engine::Time::TargetFrameRate(), 30);
    static_cast<engine::Component&>(fix).OnFocus(true);
    // Regaining focus does not restore the rate at once: it is still 30 directly after the call
    // and is back at 60 when two frames have run.
    EXPECT_EQ(engine::Time::TargetFrameRate(), 30);
    RunFrames(2);
    EXPECT_EQ(engine::Time::TargetFrameRate(), 60);
}

TEST_F(SceneComponentsTest, AFontGoesOnceToTheLabelsBelowThatHaveNone) {
    engine::SceneObject& root = engine::SceneObject::Create("Panel");
    // Both labels are children of the object that carries the component. One has no font and the
    // other has its own, so filling in can be told from overwriting.
    auto& bare = engine::SceneObject::Create("Bare", engine::Ref<engine::Transform>(&root.GetTransform()))
                     .AddComponent<Velmoran::UI::Label>();
    auto& styled = engine::SceneObject::Create("Styled", engine::Ref<engine::Transform>(&root.GetTransform()))
                       .AddComponent<Velmoran::UI::Label>();
    const auto own = std::make_shared<engine::Font>();
    styled.font = own;
    auto& reattach = root.AddComponent<ReattachFont>();
    reattach.font = std::make_shared<engine::Font>();
    RunFrames(2);
    EXPECT_EQ(bare.font, reattach.font);
    EXPECT_EQ(styled.font, own) << "a label's own font stays";
    EXPECT_FALSE(reattach.doIt);
    // The font is taken away again on purpose: a component that kept working would fill it in
    // within the next two frames.
    bare.font.reset();
    RunFrames(2);
    EXPECT_FALSE(bare.font) << "it works only once";
}

TEST(FolowObjectRotationTest, OnlyTheChosenAxesFollowTheAnchorAndEveryAngleIsWithinOneTurn) {
    // The first angles are the object's own, the second the anchor's. X does not follow, so -90
    // stays its own and becomes 270. Y takes the anchor's 200, and Z takes its -30, which becomes
    // 330.
    const engine::Vector3 result = FolowObjectRotation::Follow({-90, 370, 10}, {45, 200, -30}, false, true, true);
    EXPECT_FLOAT_EQ(result.x, 270);
    EXPECT_FLOAT_EQ(result.y, 200);
    EXPECT_FLOAT_EQ(result.z, 330);
}

} // namespace
} // namespace holdvane
