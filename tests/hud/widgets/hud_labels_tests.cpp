/*
 * Tries three small HUD components on bare scene objects: one scales an element by the screen's
 * aspect, one writes a level into a label, and one keeps a label on the current level group. The
 * last two choose between a localized key and verbatim text, and the assertions read which of the
 * two the label holds. The group test writes state shared by the whole process, the group setting
 * and the loaded groups, so it empties both at its end.
 */
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "hud/widgets/hud_labels.h"
#include "match/gameplay_settings.h"
#include "match/level_groups.h"
#include "support/engine_test.h"
#include "ui/controls/label.h"

namespace holdvane {
namespace {

class HudLabelsTest : public engine::EngineTest {};

TEST_F(HudLabelsTest, NarrowScreensShrinkTheElementAndWideOnesKeepIt) {
    // 1.7 still counts as wide and 16:10, which is 1.6, as narrow, so the limit lies between them.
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
    // The "b" after the digits means there is no plain number to show, so the whole key is looked
    // up instead.
    SetLevelName::Apply(label, "level12b");
    EXPECT_FALSE(label.UseNonLocalizedTextInput());
    EXPECT_EQ(label.LocalizedStringKey(), "level12b");
}

TEST_F(HudLabelsTest, TheModesNameFollowsTheLevelGroupByItsKeyOrElseVerbatim) {
    auto group = std::make_shared<LevelGroup>();
    group->id = "Battles01";
    group->levelGroupNameLocaleKey = "group_battles";
    Velmoran::Items::ItemsGroup<LevelGroup>::LoadItems({group});
    GameplaySettings::LevelGroup.SetValue("Battles01");
    auto& object = engine::SceneObject::Create("Mode");
    auto& label = object.AddComponent<Velmoran::UI::Label>();
    object.AddComponent<SetGameModeName>();
    RunFrames(1);
    EXPECT_FALSE(label.UseNonLocalizedTextInput());
    EXPECT_EQ(label.LocalizedStringKey(), "group_battles");
    // A later change of group is followed; a group that is not configured shows its id.
    GameplaySettings::LevelGroup.SetValue("Nowhere");
    // No frame runs between the change and this check, so the label has to be updated within
    // SetValue itself.
    EXPECT_TRUE(label.UseNonLocalizedTextInput());
    EXPECT_EQ(label.nonLocalizedText, "Nowhere");
    // Gone with its object, it follows no more.
    engine::Destroy(object);
    RunFrames(1);
    GameplaySettings::LevelGroup.SetValue("Battles01");
    GameplaySettings::LevelGroup.SetValue("");
    Velmoran::Items::ItemsGroup<LevelGroup>::Clear();
}

} // namespace
} // namespace holdvane
