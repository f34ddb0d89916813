/*
 * Moves a tutorial's step counter with upgrade purchases and puts its car into a car sequence.
 * Both inputs come from static state: purchases through the Upgradebought event, the edited
 * sequence through CarSequenceUI. The tests raise the one and set the other without handing either
 * to the tutorial. Every test begins at step 1 with no sequence set by the fixture.
 */
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "garage/cars/car_sequence.h"
#include "garage/screens/car_sequence_ui.h"
#include "garage/widgets/upgrade_panel.h"
#include "support/engine_test.h"
#include "tutorial/tutorial_manager.h"

#include <gtest/gtest.h>

#include <memory>

namespace holdvane {
namespace {

class TutorialManagerTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        tutorial = &engine::SceneObject::Create("Tutorial").AddComponent<TutorialManager>();
        tutorial->tutorialName = "TutorialGarage";
        // Starting at 1 and not at 0 lets a reset be told from a tutorial that never moved.
        tutorial->StartAt(1);
    }
    void TearDown() override {
        // The current sequence is static and would outlast the test that set it.
        CarSequenceUI::SetCurrentSequence(nullptr);
        EngineTest::TearDown();
    }

    TutorialManager* tutorial = nullptr;
};

TEST_F(TutorialManagerTest, AStepWaitingForAnUpgradeMovesOnWithTheNextOneBoughtAndOnlyThatOne) {
    UpgradePanel::Upgradebought.Raise();
    EXPECT_EQ(tutorial->Step(), 1) << "a step that waits for nothing ignores a purchase";

    tutorial->WaitForUpgrade();
    tutorial->WaitForUpgrade(); // asked twice, still moved on once
    UpgradePanel::Upgradebought.Raise();
    EXPECT_EQ(tutorial->Step(), 2);
    EXPECT_FALSE(tutorial->WaitsForUpgrade());
    UpgradePanel::Upgradebought.Raise();
    EXPECT_EQ(tutorial->Step(), 2);

    // A reset takes the wait back with the rest.
    tutorial->WaitForUpgrade();
    // Had the wait survived the reset, the purchase below would take the tutorial from step 0 to
    // step 1.
    tutorial->ResetTutorial();
    UpgradePanel::Upgradebought.Raise();
    EXPECT_EQ(tutorial->Step(), 0);
}

TEST_F(TutorialManagerTest, TheTutorialsCarGoesThirdInTheSequenceBeingEdited) {
    EXPECT_FALSE(tutorial->AddCarToSequence("vehicle05")) << "no sequence is being edited";

    auto shortSequence = std::make_shared<CarSequence>();
    shortSequence->Cars = {"vehicle01", "vehicle02"};
    CarSequenceUI::SetCurrentSequence(shortSequence);
    EXPECT_FALSE(tutorial->AddCarToSequence("vehicle05")) << "two places have no third";

    auto sequence = std::make_shared<CarSequence>();
    // Empty names are free places: the car goes to index 2, and the count is then 3 although the
    // list has four entries.
    sequence->Cars = {"vehicle01", "vehicle02", "", ""};
    CarSequenceUI::SetCurrentSequence(sequence);
    ASSERT_TRUE(tutorial->AddCarToSequence("vehicle05"));
    EXPECT_EQ(sequence->Cars, (std::vector<std::string>{"vehicle01", "vehicle02", "vehicle05", ""}));
    EXPECT_EQ(sequence->GetCount(), 3);
}

} // namespace
} // namespace holdvane
