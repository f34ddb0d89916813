#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "hud/widgets/hud_labels.h"
#include "support/engine_test.h"
#include "ui/controls/label.h"

namespace holdvane {
namespace {

class HudLabelsTest : public engine::EngineTest {};

TEST_F(HudLabelsTest, NarrowScreensShrinkTheElementAndWideOnesKeepIt) {
    const struct {
        float aspect;
        float scale;
    } cases[] = {{16.f / 9, 1}, {1.7f, 1}, {16.f / 10, 0.55f}, {4.f / 3, 0.55f}};
    for (const auto& each : cases) {
        auto& element = engine::SceneObject::Create("Element").AddComponent<SetScaleOnAspect>();
        element.ApplyFor(each.aspect);
        EXPECT_FLOAT_EQ(element.GetTransform().LocalScale().x, each.scale) << each.aspect;
        EXPECT_FLOAT_EQ(element.GetTransform().LocalScale().z, each.scale) << each.aspect;
    }
}

TEST_F(HudLabelsTest, ALevelShowsItsNumberOrElseItsNameByKey) {
    auto& label = engine::SceneObject::Create("Label").AddComponent<Velmoran::UI::Label>();
    SetLevelName::Apply(label, "level7");
    EXPECT_TRUE(label.UseNonLocalizedTextInput());
    SetLevelName::Apply(label, "level12b");
    EXPECT_FALSE(label.UseNonLocalizedTextInput());
    EXPECT_EQ(label.LocalizedStringKey(), "level12b");
}

} // namespace
} // namespace holdvane
