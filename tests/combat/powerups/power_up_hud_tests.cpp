/*
 * Checks the charge ring of a power-up button and the row of power-up icons, both built by hand
 * from bare scene objects. The button tests read the fill and the mark angles straight after a
 * call. The icon tests go through the panel, which looks icons up by id, and then let time run so
 * that the animations can be measured at their start and end. The icons must be on the panel's
 * list before they are shown.
 */
#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "hud/powerups/power_up_button.h"
#include "hud/powerups/power_up_icon.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>

#include <cmath>
#include <vector>

namespace holdvane {
namespace {

class PowerUpHudTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
    }

    /// A button with a mark template and a parent for its marks.
    PowerUpButton& Button() {
        auto& object = engine::SceneObject::Create("Button");
        auto& button = object.AddComponent<PowerUpButton>();
        button.imageFill = object.AddComponent<engine::Image>();
        auto& mark = engine::SceneObject::Create("Mark", object.GetTransform());
        // The template is inactive so that its copies start hidden, and a visible mark is
        // therefore one that BuildSeparators switched on.
        mark.SetActive(false);
        button.separatorTemplate = mark;
        button.separatorParent = engine::SceneObject::Create("Marks", object.GetTransform());
        return button;
    }

    static float Angle(const engine::Ref<engine::SceneObject>& mark) {
        // Adding a full turn before the remainder brings negative angles into 0 to 360: -105
        // becomes 255, and 255 stays 255.
        return std::fmod(mark->GetTransform().LocalEulerAngles().z + 360.f, 360.f);
    }

    /// An icon in a row under `row`, invisible until shown.
    PowerUpIcon& Icon(engine::SceneObject& row, bool stackable = false) {
        auto& object = engine::SceneObject::Create("Icon", row.GetTransform());
        object.AddComponent<engine::CanvasGroup>();
        auto& icon = object.AddComponent<PowerUpIcon>();
        icon.stackable = stackable;
        return icon;
    }
};

TEST_F(PowerUpHudTest, TheRingMapsChargeOntoFiveSixthsAndMarksTheBoundaries) {
    struct Case {
        float charge, fill;
    };
    // The fill is 1/12 plus 10/12 of the charge, so 0.5 gives 0.5 and 1 gives 11/12. Charges
    // outside 0 to 1 are clamped first, which is why 1.5 fills like 1 and -0.2 like 0.
    for (const Case c :
         {Case{0, 0.083333f}, Case{1, 0.916667f}, Case{1.5f, 0.916667f}, Case{-0.2f, 0.083333f}, Case{0.5f, 0.5f}}) {
        PowerUpButton& button = Button();
        button.SetFill(c.charge);
        EXPECT_NEAR(button.imageFill->FillAmount(), c.fill, 1e-5f) << c.charge;
    }

    PowerUpButton& button = Button();
    button.BuildSeparators(4);
    ASSERT_EQ(button.separators.size(), 4u);
    // The ring's usable arc is 300 degrees and begins at 30. Four charges take 75 degrees apiece,
    // which puts the inner boundaries at 105, 180 and 255.
    const std::vector<float> quarters = {105, 180, 255};
    for (std::size_t i = 0; i < quarters.size(); ++i) {
        EXPECT_TRUE(button.separators[i]->ActiveSelf());
        EXPECT_NEAR(Angle(button.separators[i]), quarters[i], 0.01f);
    }
    EXPECT_FALSE(button.separators[3]->ActiveSelf()) << "the last mark keeps its template's state";

    // Fewer charges reuse the marks: one boundary at the half, the rest hidden.
    button.BuildSeparators(2);
    ASSERT_EQ(button.separators.size(), 4u);
    EXPECT_TRUE(button.separators[0]->ActiveSelf());
    // With two charges a step is 150 degrees, so the reused first mark has to turn from 105 to 30
    // + 150 = 180.
    EXPECT_NEAR(Angle(button.separators[0]), 180, 0.01f);
    EXPECT_FALSE(button.separators[1]->ActiveSelf());
    EXPECT_FALSE(button.separators[2]->ActiveSelf());

    // No charges make no marks, and the pedal's marks for a charge of 0 neither divide by zero.
    PowerUpButton& empty = Button();
    empty.BuildSeparators(0);
    EXPECT_TRUE(empty.separators.empty());
    EXPECT_TRUE(PowerUpButton::CreateSeperators(0, *empty.separatorTemplate, *empty.separatorParent).empty());
    EXPECT_EQ(PowerUpButton::CreateSeperators(3.f, 2.f, *empty.separatorTemplate, *empty.separatorParent).size(), 2u);
}

TEST_F(PowerUpHudTest, IconsSlideInFromThreeSlotsBeyondAndCloseUpWhenOneLeaves) {
    auto& row = engine::SceneObject::Create("Row");
    auto& panel = row.AddComponent<GlobalPowerUpsPanel>();
    std::vector<PowerUpIcon*> icons;
    for (const char* id : {"A", "B", "C"}) {
        PowerUpIcon& icon = Icon(row);
        panel.powerUpIconObjects.push_back({id, icon});
        icons.push_back(&icon);
    }
    panel.SetIcon("A", true, {});
    panel.SetIcon("B", true, {});
    panel.SetIcon("C", true, {});
    RunFrames(2);
    // Slots lie 6.6 apart, at -13.79, -7.19 and -0.59. Slot 2 is entered from three slots further
    // on, at -0.59 + 19.8 = 19.21, and after two frames the icon has hardly left that point.
    EXPECT_NEAR(icons[2]->GetTransform().LocalPosition().x, 19.21f, 0.2f) << "entry of slot 2";
    EXPECT_LT(icons[2]->Object().GetComponent<engine::CanvasGroup>()->Alpha(), 0.05f);
    RunSeconds(1.5f);
    EXPECT_NEAR(icons[2]->GetTransform().LocalPosition().x, -0.59f, 1e-3f);
    EXPECT_FLOAT_EQ(icons[2]->Object().GetComponent<engine::CanvasGroup>()->Alpha(), 1);

    // The first leaves: it sinks away and the others move one slot along.
    panel.SetIcon("A", false, {});
    RunSeconds(1.6f);
    EXPECT_EQ(panel.ShownCount(), 2);
    EXPECT_FLOAT_EQ(icons[0]->Object().GetComponent<engine::CanvasGroup>()->Alpha(), 0);
    EXPECT_NEAR(icons[0]->GetTransform().LocalPosition().y, 2, 1e-3f);
    // B moves from slot 1 to slot 0 and C from slot 2 to slot 1, so the gap closes from the front.
    EXPECT_NEAR(icons[1]->GetTransform().LocalPosition().x, -13.79f, 1e-3f);
    EXPECT_NEAR(icons[2]->GetTransform().LocalPosition().x, -7.19f, 1e-3f);

    // Shown again while fading, it turns back from where it is.
    panel.SetIcon("B", false, {});
    RunSeconds(0.5f);
    const float halfway = icons[1]->Object().GetComponent<engine::CanvasGroup>()->Alpha();
    EXPECT_GT(halfway, 0);
    panel.SetIcon("B", true, {});
    RunFrames(2);
    // An entry that started over would begin close to 0, whereas this one must still be near the
    // value read before the call.
    EXPECT_NEAR(icons[1]->Object().GetComponent<engine::CanvasGroup>()->Alpha(), halfway, 0.05f);
    EXPECT_EQ(panel.GetPowerUpIcon("Missing"), engine::Ref<PowerUpIcon>());
}

TEST_F(PowerUpHudTest, OnlyAStackableIconCountsItsPowerUps) {
    auto& row = engine::SceneObject::Create("Row");
    auto& panel = row.AddComponent<GlobalPowerUpsPanel>();
    PowerUpIcon& single = Icon(row);
    PowerUpIcon& stack = Icon(row, true);
    panel.powerUpIconObjects = {{"Single", single}, {"Stack", stack}};

    for (const char* id : {"Single", "Stack"}) {
        // Two shows and one clear leave a stackable icon at 2 - 1 = 1. A single icon ignores the
        // second show, so the one clear takes it away.
        panel.SetIcon(id, true, {});
        panel.SetIcon(id, true, {});
        panel.SetIcon(id, false, {});
    }
    EXPECT_EQ(panel.ShownCount(), 1) << "the single icon goes at the first clear; the stack stays";
    EXPECT_EQ(stack.powerUpCount, 1);
}

} // namespace
} // namespace holdvane
