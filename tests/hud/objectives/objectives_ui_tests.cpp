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
        referee = engine::SceneObject::Create("GameplayMonitor").AddComponent<GameplayMonitor>();
        engine::SceneObject& root = engine::SceneObject::Create("Objectives");
        root.AddComponent<engine::RectTransform>();
        engine::SceneObject& parent = engine::SceneObject::Create("List", &root.GetTransform());
        parent.AddComponent<engine::RectTransform>();
        main = &engine::SceneObject::Create("MainHeader", &parent.GetTransform());
        optional = &engine::SceneObject::Create("OptionalHeader", &parent.GetTransform());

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
    ASSERT_EQ(list->RowCount(), 2);
    EXPECT_TRUE(log.Contains("Custom - skipping, is custom"));
    const auto& rows = list->ActiveObjectives();
    EXPECT_EQ(main->GetTransform().SiblingIndex(), 0);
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
    EXPECT_EQ(optional->GetTransform().SiblingIndex(), 0);

    const ObjectiveUI& shown = *list->ActiveObjectives().front();
    EXPECT_EQ(RewardText(shown), "0/40");
    bonus->UpdateStatus(GameplayObjectiveState::InProgress);
    bonus->UpdateProgress(0.375f);
    EXPECT_EQ(RewardText(shown), "15/40");
}

/// A single widget on a row of its own, showing one objective.
template <class Widget>
Widget& ShowOn(const std::shared_ptr<GameplayObjective>& objective, engine::SceneObject*& holder) {
    engine::SceneObject& rowObject = engine::SceneObject::Create("Row");
    ObjectiveUI& shown = rowObject.AddComponent<ObjectiveUI>();
    holder = &engine::SceneObject::Create("Widget", &rowObject.GetTransform());
    holder->AddComponent<engine::RectTransform>();
    holder->AddComponent<engine::Text>();
    Widget& widget = holder->AddComponent<Widget>();
    shown.SetObjective(objective);
    return widget;
}

TEST_F(ObjectivesListTest, ATimedObjectiveCountsDownToZero) {
    auto& host = engine::SceneObject::Create("Match");
    const engine::Ref<GameManager> match = host.AddComponent<GameManager>();
    ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
    match->SetState(GameState::Playing);
    const auto objective = Objective("Timed", false);
    objective->TimeLimit = 70;
    engine::SceneObject* holder = nullptr;
    ShowOn<ObjectiveTimerText>(objective, holder);
    objective->Start();
    RunSeconds(4.7f);
    const std::string shown = holder->GetComponent<engine::Text>()->GetText();
    // Minutes, two-digit seconds and hundredths; the last digit depends on where the frames fall.
    EXPECT_EQ(shown.substr(0, 6), "1:05.3") << shown;
    RunSeconds(66);
    EXPECT_EQ(holder->GetComponent<engine::Text>()->GetText(), "0:00.00");
}

TEST_F(ObjectivesListTest, TimeRewardMarkersSitWhereTheBarHasDrainedToTheirTimes) {
    const auto objective = Objective("Quick", false, 100);
    objective->MeasureCompletionTime = true;
    objective->TimeLimit = 60;
    objective->minTime = 10;
    objective->maxTime = 30;
    objective->maxTimeMultiplier = 0.5f;
    engine::SceneObject& bar = engine::SceneObject::Create("Bar");
    bar.AddComponent<engine::RectTransform>().SetSizeDelta({300, 20});
    engine::SceneObject& minimum = engine::SceneObject::Create("Min");
    engine::SceneObject& maximum = engine::SceneObject::Create("Max");
    minimum.AddComponent<engine::RectTransform>();
    maximum.AddComponent<engine::RectTransform>();
    engine::SceneObject& low = engine::SceneObject::Create("Low");
    low.AddComponent<engine::Text>();

    engine::SceneObject& rowObject = engine::SceneObject::Create("Row");
    ObjectiveUI& shown = rowObject.AddComponent<ObjectiveUI>();
    engine::SceneObject& holder = engine::SceneObject::Create("Markers", &rowObject.GetTransform());
    holder.AddComponent<ObjectiveTimeRewardScalingMarkers>([&](ObjectiveTimeRewardScalingMarkers& made) {
        made.timerBar = bar.GetComponent<engine::RectTransform>();
        made.minMarker = minimum.GetComponent<engine::RectTransform>();
        made.maxMarker = maximum.GetComponent<engine::RectTransform>();
        made.maxRewardValue = low.GetComponent<engine::Text>();
    });
    shown.SetObjective(objective);
    EXPECT_FLOAT_EQ(minimum.GetComponent<engine::RectTransform>()->AnchoredPosition().x, 250);
    EXPECT_FLOAT_EQ(maximum.GetComponent<engine::RectTransform>()->AnchoredPosition().x, 150);
    EXPECT_EQ(low.GetComponent<engine::Text>()->GetText(), "50");
}

} // namespace
} // namespace holdvane
