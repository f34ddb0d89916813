/*
 * Launches the whole game, takes it from the menu into a challenge and checks what the HUD shows
 * of the goals there. A test first calls Reach, which waits step by step until the level is
 * loaded, and only then searches the scene. One test compares the texts of the objectives list;
 * the other has the panels built and measures their world rectangles against the controls beside
 * them.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "app/states/gameplay_state.h"
#include "app/states/menu_state.h"
#include "engine/canvas/rect_transform.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "hud/objectives/objective_widgets.h"
#include "hud/objectives/objectives_panel.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_commands.h"
#include "ui/controls/label.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace holdvane {
namespace {

using ::testing::UnorderedElementsAre;

/// The shipped game brought into one of its challenges, with its HUD.
class ShippedObjectivesTest : public LaunchedMatchTest {
protected:
    // A failed ASSERT in here returns from Reach alone; the calling test runs on, already marked
    // as failed.
    void Reach(const std::string& level) {
        LaunchGame();
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
        // Mode and level are set before the switch, so the gameplay state starts with both in
        // place.
        GameRules::SetGameModeType(GameModeType::Challenge);
        GameplayCommands::UseLevel(level);
        Velmoran::Core::GetService<Velmoran::States::StateService>()->SwitchState("gameplay");
        // The instance is part of the condition because the next wait dereferences it.
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "gameplay" && GameManager::Instance(); }, 20));
        ASSERT_TRUE(RunUntil([&] { return GameManager::Instance()->IsLevelLoaded(); }, 20));
        RunSeconds(1);
    }
    /// What the objectives list at the left of the HUD names each objective.
    static std::vector<std::string> Titles() {
        std::vector<std::string> titles;
        // Status texts without an ObjectiveUI above them are not rows of the list and are skipped.
        for (const auto& title : engine::Scenes::FindComponents<ObjectiveStatusText>())
            if (title->label && title->GetComponentInParent<ObjectiveUI>())
                titles.push_back(title->label->nonLocalizedText);
        return titles;
    }
};

TEST_F(ShippedObjectivesTest, TheYardChallengeNamesItsGoalsInWordsAndNotByTheirCollectionKeys) {
    Reach("Challenges/challenge01");
    EXPECT_THAT(Titles(), UnorderedElementsAre("Coins 0/10", "Never fall off the yard"));
    log.Take(engine::LogLevel::Error);
}

TEST_F(ShippedObjectivesTest, TheObjectivePanelsAtTheRightKeepClearOfTheCameraButtonsAndTheLineUp) {
    Reach("Challenges/challenge01");
    // The HUD shows its objectives in the list at its left; the panels are built when a control asks for them.
    EXPECT_TRUE(engine::Scenes::FindComponents<ObjectivePanel>().empty());
    ASSERT_TRUE(ObjectivesPanel::Instance());
    ObjectivesPanel::Instance()->StartPanels();
    RunSeconds(0.5f);
    const auto panels = engine::Scenes::FindComponents<ObjectivePanel>();
    // Two goals give two panels; with none, the overlap loop below would pass without checking
    // anything.
    ASSERT_EQ(panels.size(), 2u);
    for (const char* other : {"CameraViews/NextView", "CameraViews/FreeLook", "HUD/SafeArea/CarSequence"}) {
        const auto found = engine::Scenes::FindObject(other);
        ASSERT_TRUE(found) << other;
        const engine::Rect otherRect = found->GetComponent<engine::RectTransform>()->WorldRect();
        for (const auto& panel : panels)
            EXPECT_FALSE(panel->GetComponent<engine::RectTransform>()->WorldRect().Overlaps(otherRect)) << other;
    }
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
