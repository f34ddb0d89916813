/*
 * Checks how the objectives list turns registered objectives into rows under two headers. The
 * tests register objectives with the referee, ask the list to show them and read the order of the
 * siblings, the headers' active flags and the reward text. Later progress reaches a row through
 * the objective itself, without showing the list again.
 */
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/text.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "hud/objectives/objective_widgets.h"
#include "hud/objectives/objectives_ui.h"
#include "match/game_manager.h"
#include "match/objectives/gameplay_objectives_container.h"
#include "match/rules/gameplay_monitor.h"
#include "support/engine_test.h"

namespace holdvane {
namespace {

/// A list with its two headers and a row template of one reward widget, and a referee to fill it from.
class ObjectivesListTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        // The list is never handed the referee, so the referee has to be in the scene before the
        // objectives are shown.
        referee = engine::SceneObject::Create("GameplayMonitor").AddComponent<GameplayMonitor>();
        engine::SceneObject& root = engine::SceneObject::Create("Objectives");
        root.AddComponent<engine::RectTransform>();
        engine::SceneObject& parent = engine::SceneObject::Create("List", &root.GetTransform());
        parent.AddComponent<engine::RectTransform>();
        main = &engine::SceneObject::Create("MainHeader", &parent.GetTransform());
        optional = &engine::SceneObject::Create("OptionalHeader", &parent.GetTransform());

        // The template is inactive and has no parent, so it neither appears as a row nor shifts
        // the sibling indices in the list.
        row = &engine::SceneObject::Create("Row");
        row->SetActive(false);
        row->AddComponent<ObjectiveUI>();
        engine::SceneObject& reward = engine::SceneObject::Create("Reward", &row->GetTransform());
        reward.AddComponent<engine::Text>();
        reward.AddComponent<ObjectiveCurrentAndMaxRewardValue>();

        list = root.AddComponent<ObjectivesUI>([&](ObjectivesUI& made) {
            made.ObjectivesParent = &parent.GetTransform();
            made.ObjectiveTemplate = row;
            made.MainHeader = &main->GetTransform();
            made.OptionalHeader = &optional->GetTransform();
        });
    }

    std::shared_ptr<GameplayObjective> Objective(std::string id, bool isOptional, int reward = 40) {
        auto objective = std::make_shared<GameplayObjective>();
        objective->idKey = std::move(id);
        objective->isOptional = isOptional;
        objective->rewardAmount = reward;
        // Lets a part of the reward count before the objective is complete, which the reward text
        // test relies on.
        objective->PartialProgressReward = true;
        return objective;
    }
    static std::string RewardText(const ObjectiveUI& shown) {
        return shown.GetComponentInChildren<engine::Text>()->GetText();
    }

    engine::Ref<GameplayMonitor> referee;
    engine::Ref<ObjectivesUI> list;
    engine::Ref<engine::SceneObject> main, optional, row;
};

TEST_F(ObjectivesListTest, PutsMainObjectivesFirstUnderTheirHeadersAndSkipsCustomOnes) {
    const auto bonus = Objective("Bonus", true);
    const auto goal = Objective("Goal", false);
    auto custom = Objective("Custom", false);
    custom->customRegister = true;
    for (const auto& objective : {bonus, goal, custom})
        referee->RegisterNewObjective(objective);

    list->ShowObjectives();
    // An ASSERT, because the lines below index two rows.
    ASSERT_EQ(list->RowCount(), 2);
    EXPECT_TRUE(log.Contains("Custom - skipping, is custom"));
    const auto& rows = list->ActiveObjectives();
    EXPECT_EQ(main->GetTransform().SiblingIndex(), 0);
    // The rows are kept in the order of registration, bonus at 0 and goal at 1, while the siblings
    // follow the display order. That is why rows[1] comes before rows[0] on screen.
    EXPECT_EQ(rows[1]->GetTransform().SiblingIndex(), 1);
    EXPECT_EQ(optional->GetTransform().SiblingIndex(), 2);
    EXPECT_EQ(rows[0]->GetTransform().SiblingIndex(), 3);

    // A row made by hand is not checked for custom objectives.
    list->AddObjective(custom);
    EXPECT_EQ(list->RowCount(), 3);
}

TEST_F(ObjectivesListTest, HidesAnEmptyHeaderAndKeepsTheRewardUpToDate) {
    const auto bonus = Objective("Bonus", true);
    referee->RegisterNewObjective(bonus);
    list->ShowObjectives();
    EXPECT_FALSE(main->ActiveSelf());
    // With no main objective the optional header moves up to index 0, the place the main header
    // had when the list was built.
    EXPECT_EQ(optional->GetTransform().SiblingIndex(), 0);

    const ObjectiveUI& shown = *list->ActiveObjectives().front();
    EXPECT_EQ(RewardText(shown), "0/40");
    bonus->UpdateStatus(GameplayObjectiveState::InProgress);
    bonus->UpdateProgress(0.375f);
    // 0.375 of the reward of 40 is 15. The row is not rebuilt in between, so the same widget has
    // to pick up the change.
    EXPECT_EQ(RewardText(shown), "15/40");
}

} // namespace
} // namespace holdvane
