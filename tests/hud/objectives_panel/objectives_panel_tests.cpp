/*
 * Checks how objectives turn into HUD panels: which get one, where it stands among its siblings,
 * and how it follows time, progress, failure and folding. The fixture builds a small match and
 * inactive templates in code, and an ObjectivesPanel that does not build by itself. Most tests
 * hand a list of objectives to Build, which makes a separate ObjectivesGUI over that owner, and
 * look panels up by objective pointer; the folding test goes through the referee and the owner's
 * own GUI instead. The last test needs no panel and drives single entries directly.
 */
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "hud/objectives/objectives_panel.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/objectives/collection_objective.h"
#include "match/objectives/composite_objectives.h"
#include "match/rules/collection_callback.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "support/engine_test.h"
#include "ui/controls/label.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

/// A match in play with its referee and the objectives panel: two headers and a panel template with a title, one
/// row template and a status light.
class ObjectivesPanelTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        auto& host = engine::SceneObject::Create("Match");
        match = host.AddComponent<GameManager>();
        ledger = host.AddComponent<CollectionsManager>();
        referee = engine::SceneObject::Create("GameplayMonitor").AddComponent<GameplayMonitor>();
        ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
        match->SetState(GameState::Playing);
        auto& car = engine::SceneObject::Create("Car").AddComponent<MultiplayerCarControllerVoxel>();
        // Collect books its amounts for id 0, so the car carries 0 both as its own id and as its
        // entity's.
        car.myID = 0;
        car.entityID = 0;

        rowTemplate = &engine::SceneObject::Create("Row");
        // Row and panel templates stay switched off; the tests look at the copies made from them.
        rowTemplate->SetActive(false);
        engine::SceneObject& text = engine::SceneObject::Create("Text", &rowTemplate->GetTransform());
        text.AddComponent<Velmoran::UI::Label>();
        engine::SceneObject::Create("Edge", &text.GetTransform());
        engine::SceneObject::Create("Glow", &text.GetTransform()).AddComponent<engine::Image>();

        panelTemplate = &engine::SceneObject::Create("Panel");
        panelTemplate->SetActive(false);
        // The height of 128 is what an unfolded panel must return to in the folding test.
        panelTemplate->AddComponent<engine::RectTransform>().SetSizeDelta({320, 128});
        engine::SceneObject& anchor = engine::SceneObject::Create("Rows", &panelTemplate->GetTransform());
        engine::SceneObject& light = engine::SceneObject::Create("Status", &panelTemplate->GetTransform());
        light.AddComponent<engine::Image>();
        std::vector<engine::Ref<engine::Image>> squares;
        for (int i = 0; i < 3; ++i) {
            engine::SceneObject& square = engine::SceneObject::Create("Square", &panelTemplate->GetTransform());
            squares.emplace_back(&square.AddComponent<engine::Image>());
            engine::SceneObject::Create("Main", &square.GetTransform());
            engine::SceneObject::Create("Side", &square.GetTransform());
        }
        panelTemplate->AddComponent<ObjectivePanel>([&](ObjectivePanel& made) {
            made.squares = squares;
            // The order counts: a stage's state picks its colour by position, from not begun
            // through current and done to failed.
            made.squareStatesColor = {NotBegun, Current, Done, Failed};
            made.callbackTemplate = rowTemplate;
            made.callbackAnchor = &anchor.GetTransform();
            made.status = light.GetComponent<engine::Image>();
        });

        engine::SceneObject& root = engine::SceneObject::Create("ObjectivesPanel");
        root.AddComponent<engine::RectTransform>();
        parent = &engine::SceneObject::Create("Panels", &root.GetTransform());
        // The main header is created first and so has sibling index 0, with the side header at 1
        // until main panels are put between them.
        mainHeader = &engine::SceneObject::Create("MainHeader", &parent->GetTransform());
        sideHeader = &engine::SceneObject::Create("SideHeader", &parent->GetTransform());
        owner = root.AddComponent<ObjectivesPanel>([&](ObjectivesPanel& made) {
            made.objectivePanel = panelTemplate;
            made.collectionObjectivesParent = &parent->GetTransform();
            made.mainObjectives = mainHeader;
            made.sideObjectives = sideHeader;
            // Leaves building to the tests, which decide what objectives exist before a panel is
            // made.
            made.buildOnReady = false;
        });
        RunFrames(2);
    }

    static constexpr engine::Color NotBegun{0.2f, 0.2f, 0.2f, 1}, Current{1, 0.8f, 0, 1}, Done{0, 1, 0, 1},
        Failed{1, 0, 0, 1};

    static std::shared_ptr<CollectionCallbackData> Goal(std::string key, int amount) {
        auto data = std::make_shared<CollectionCallbackData>();
        data->collectionID = std::move(key);
        data->amount = amount;
        return data;
    }
    // Books an amount for id 0 in the ledger; the objectives are left to notice it themselves, so
    // a test sees the whole way from collecting to panel.
    void Collect(const std::string& key, int amount) {
        ledger->NewCollect(0, engine::Vector3(0), key, static_cast<float>(amount), false, false);
    }
    // Every objective made here asks for the same "Coins" key, whatever its id, so tests tell them
    // apart by pointer. Init has already run on return; a time limit is set afterwards, before
    // Start.
    std::shared_ptr<CollectionObjective> Coins(std::string id, bool isOptional, int amount = 10) {
        auto data = std::make_shared<CollectionCallbackData>();
        data->collectionID = "Coins";
        data->amount = amount;
        auto objective = std::make_shared<CollectionObjective>();
        objective->idKey = std::move(id);
        objective->isOptional = isOptional;
        objective->callbackData = std::vector{data};
        objective->Init();
        return objective;
    }
    // The new GUI replaces the one from an earlier call, so a reference returned by that call must
    // not be used any more.
    ObjectivesPanel::ObjectivesGUI& Build(std::vector<std::shared_ptr<GameplayObjective>> list) {
        gui = std::make_unique<ObjectivesPanel::ObjectivesGUI>(*owner);
        gui->InitializePanels(std::move(list));
        return *gui;
    }
    // Works only for an objective that got a panel in the last Build; the lookup is by address,
    // not by id or collection key.
    ObjectivePanel& PanelOf(const std::shared_ptr<GameplayObjective>& objective) {
        const auto* found = gui->Panels().TryGet(objective.get());
        EXPECT_TRUE(found && *found);
        return **found;
    }

    engine::Ref<GameManager> match;
    engine::Ref<CollectionsManager> ledger;
    engine::Ref<GameplayMonitor> referee;
    engine::Ref<engine::SceneObject> rowTemplate, panelTemplate, parent, mainHeader, sideHeader;
    engine::Ref<ObjectivesPanel> owner;
    std::unique_ptr<ObjectivesPanel::ObjectivesGUI> gui;
};

TEST_F(ObjectivesPanelTest, MainPanelsFollowTheirHeaderAndSidePanelsComeLast) {
    const auto bonus = Coins("Bonus", true);
    const auto first = Coins("First", false);
    const auto second = Coins("Second", false);
    // A plain objective and a sequence stage are not collection objectives of their own and get no panel.
    const auto plain = std::make_shared<GameplayObjective>();
    const auto stage = std::make_shared<RandomizedObjective>();
    auto& built = Build({bonus, first, second, plain, stage});

    ASSERT_EQ(built.Panels().size(), 3u);
    EXPECT_EQ(mainHeader->GetTransform().SiblingIndex(), 0);
    // Main panels come in reverse order of creation after the header, side ones at the end.
    EXPECT_EQ(PanelOf(second).GetTransform().SiblingIndex(), 1);
    // Created earlier, it was put at index 1 and then pushed to 2 when the second panel took that
    // place.
    EXPECT_EQ(PanelOf(first).GetTransform().SiblingIndex(), 2);
    EXPECT_EQ(PanelOf(bonus).GetTransform().SiblingIndex(), parent->GetTransform().ChildCount() - 1);
    EXPECT_TRUE(owner->HasMainObjectives());
    EXPECT_TRUE(owner->HasSideObjectives());
    EXPECT_TRUE(mainHeader->ActiveSelf());
    EXPECT_EQ(built.mainObjectives, 2);
    EXPECT_EQ(built.sideObjectives, 1);
    EXPECT_EQ(PanelOf(first).Rows().size(), 1u);
    EXPECT_EQ(built.GetAllPanels().back().Get(), &PanelOf(bonus).Object());
}

TEST_F(ObjectivesPanelTest, ASharedDependencyGetsOnePanelWithTheFlagsOfTheFirstTimeLimit) {
    const auto coins = Coins("Coins", true);
    const auto sideLimit = std::make_shared<TimeLimitObjective>(40.f, 1);
    sideLimit->isOptional = true;
    const auto mainLimit = std::make_shared<TimeLimitObjective>(90.f, 1);
    mainLimit->isOptional = false;
    sideLimit->SetSuccessDependancies({coins});
    mainLimit->SetSuccessDependancies({coins});

    // Three entries lead to one panel: the time limits get none themselves, and the coins they
    // both depend on, though also listed directly, are not built twice. The first limit's 40
    // seconds and side flag win over the second's 90 and main flag.
    auto& built = Build({sideLimit, mainLimit, coins});
    ASSERT_EQ(built.Panels().size(), 1u);
    const ObjectivePanel& panel = PanelOf(coins);
    EXPECT_TRUE(panel.isDependant);
    EXPECT_TRUE(panel.isOptional);
    EXPECT_EQ(panel.TimeLimit, 40);
    // Only side objectives: the main header is hidden.
    EXPECT_FALSE(owner->HasMainObjectives());
    EXPECT_FALSE(mainHeader->ActiveSelf());
    EXPECT_TRUE(sideHeader->ActiveSelf());
}

TEST_F(ObjectivesPanelTest, ATimedObjectiveTellsItsPanelTheTimeLeftAndTheTimerBarFollowsIt) {
    const auto timed = Coins("Timed", false);
    timed->TimeLimit = 30;
    const auto untimed = Coins("Untimed", false);
    Build({timed, untimed});
    ObjectivePanel& panel = PanelOf(timed);
    EXPECT_EQ(timed->panel.Get(), &panel);
    EXPECT_EQ(untimed->panel.Get(), &PanelOf(untimed));
    // The template has no timer bar, so one is hung onto the finished panel before the objective
    // starts and the bar is first needed.
    engine::SceneObject& frame = engine::SceneObject::Create("TimerFrame", &panel.GetTransform());
    panel.timerBar = &engine::SceneObject::Create("TimerBar", &frame.GetTransform()).AddComponent<engine::Image>();

    timed->Start();
    RunSeconds(3);
    // Computed from the objective's own clock, not from the 3 seconds run, so a start that is late
    // by some frames does not upset the comparison.
    const float left = 30 - timed->CurrentTime();
    ASSERT_GT(timed->CurrentTime(), 2.f);
    EXPECT_NEAR(panel.time, left, 0.1f);
    // After two seconds the bar follows the time left in full: it shows about nine tenths, not an empty bar.
    EXPECT_NEAR(panel.timerBar->FillAmount(), left / 30, 0.02f);
    EXPECT_FLOAT_EQ(PanelOf(untimed).time, 0);
}

TEST_F(ObjectivesPanelTest, BadListsAndMissingKeysAreLoggedAndChangeNothing) {
    int raised = 0;
    // The event belongs to the class and not to one GUI, so this handler counts for both Build
    // calls.
    ObjectivesPanel::ObjectivesGUI::PanelsInitialized.Add(owner.Get(), [&] { ++raised; });
    // A plain objective yields no panel, so the collection stays empty: that is logged and the
    // event is not raised.
    Build({std::make_shared<GameplayObjective>()});
    EXPECT_TRUE(log.Contains("Panels Collection is empty"));
    EXPECT_EQ(raised, 0);

    const auto coins = Coins("Coins", false);
    auto& built = Build({coins});
    EXPECT_EQ(raised, 1);
    // Same collection key, different object: panels are keyed by address, so this one is not found
    // and the existing panel stays.
    const auto stranger = Coins("Stranger", false);
    built.Remove(stranger.get());
    EXPECT_TRUE(log.Contains("Collection does not contain a referenced key."));
    EXPECT_EQ(built.Panels().size(), 1u);
    built.Remove(coins.get());
    EXPECT_TRUE(built.Panels().empty());
}

TEST_F(ObjectivesPanelTest, FoldingAllPanelsAlternatesAndAFoldedPanelIgnoresAnotherFold) {
    const auto coins = Coins("Coins", false);
    // Registered with the referee before StartPanels, since the owner takes its objectives from
    // there rather than from a list passed in.
    referee->RegisterNewObjective(coins);
    owner->StartPanels();
    RunFrames(8);
    ASSERT_NE(owner->GUI(), nullptr);
    // PanelOf cannot be used here: it reads the fixture's gui, which stays null when Build is not
    // called.
    ObjectivePanel& panel = **owner->GUI()->Panels().TryGet(coins.get());

    owner->ManageEveryPanelContent();
    EXPECT_TRUE(panel.ContentHidden());
    ASSERT_TRUE(RunUntil([&] { return !panel.ContentRunning(); }, 5));
    EXPECT_FLOAT_EQ(panel.Height(), 0);
    // Asking a hidden panel to hide must not start the animation again; ContentRunning would be
    // true if it did.
    panel.ManageContent(ObjectivePanel::Content::Hide);
    EXPECT_FALSE(panel.ContentRunning());

    // The same call unfolds the panels now, because the previous one folded them.
    owner->ManageEveryPanelContent();
    ASSERT_TRUE(RunUntil([&] { return !panel.ContentRunning(); }, 5));
    EXPECT_FALSE(panel.ContentHidden());
    EXPECT_FLOAT_EQ(panel.Height(), 128);
}

TEST_F(ObjectivesPanelTest, AFailedMainObjectiveTurnsItsRowsAndStatusRed) {
    const auto coins = Coins("Coins", false);
    coins->Start();
    Build({coins});
    ObjectivePanel& panel = PanelOf(coins);
    int ended = 0;
    ObjectivePanel::ObjectiveEnded.Add(owner.Get(), [&](GameplayObjective&) { ++ended; });

    coins->UpdateStatus(GameplayObjectiveState::Failed);
    RunFrames(1);
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(panel.Rows().size(), 1u);
    EXPECT_EQ(panel.Rows()[0]->Text(), "Failed");
    EXPECT_EQ(panel.Rows()[0]->label->GetColor(), engine::Color(1, 0, 0, 1));
    EXPECT_EQ(panel.status->GetColor(), engine::Color(1, 0, 0, 1));
}

TEST_F(ObjectivesPanelTest, ASequencePanelMarksEachStageAsItIsPlayed) {
    const auto sequence = std::make_shared<SequencedObjective>();
    sequence->isOptional = false;
    // The optional list has to be created before stages can be pushed into it.
    sequence->randomizedObjectives.emplace();
    for (const char* key : {"Coins", "Gems", "Keys"}) {
        auto stage = std::make_shared<RandomizedObjective>();
        // Each stage wants 2 of its own key, so one Collect of 2 finishes just that stage.
        stage->callbackData = std::vector{Goal(key, 2)};
        sequence->randomizedObjectives->push_back(stage);
    }
    sequence->Init();
    sequence->Start();
    RunFrames(6);
    auto& built = Build({sequence});
    ASSERT_EQ(built.Panels().size(), 1u);
    const ObjectivePanel& panel = *built.Panels().begin()->second;
    EXPECT_TRUE(panel.isSequenced);
    EXPECT_EQ(panel.allObjectives, 3);
    const auto colours = [&] {
        std::vector<engine::Color> shown;
        for (const auto& square : panel.squares)
            shown.push_back(square->GetColor());
        return shown;
    };
    EXPECT_EQ(colours(), (std::vector{Current, NotBegun, NotBegun}));

    Collect("Coins", 2);
    // The finished stage and the next current one show at once, without a frame in between.
    EXPECT_EQ(colours(), (std::vector{Done, Current, NotBegun}));
    RunFrames(6);
    Collect("Gems", 2);
    RunFrames(6);
    Collect("Keys", 2);
    EXPECT_EQ(sequence->GetState(), GameplayObjectiveState::Completed);
    EXPECT_EQ(colours(), (std::vector{Done, Done, Done}));
}

TEST_F(ObjectivesPanelTest, CollectionEntriesCountSingleAndTotalGoals) {
    struct Case {
        CollectionContext context;
        int singleAmount, amount;
        float progress;
        const char* shown;
    };
    // The count is progress times goal, with halves going to the even number: 0.5 * 3 = 1.5 shows
    // 2, 0.25 * 10 = 2.5 shows 2, 0.35 * 10 = 3.5 shows 4. A single goal above 1 also shows the
    // total after an arrow; a single amount of 1 counts against the total instead.
    for (const Case& c : {Case{CollectionContext::Single, 3, 10, 0.5f, "2/3 -> 10"},
                          Case{CollectionContext::Total, 0, 10, 0.25f, "2/10"},
                          Case{CollectionContext::Single, 1, 10, 0.35f, "4/10"}}) {
        engine::SceneObject& row = engine::SceneObject::Create("Entry");
        engine::SceneObject& text = engine::SceneObject::Create("Text", &row.GetTransform());
        auto& label = text.AddComponent<Velmoran::UI::Label>();
        auto& entry = row.AddComponent<CollectionObjectiveEntry>(
            [&](CollectionObjectiveEntry& made) { made.displayText = &label; });
        auto data = std::make_shared<CollectionCallbackData>();
        data->collectionContext = c.context;
        data->singleAmount = c.singleAmount;
        data->amount = c.amount;
        entry.SetCallbackData(data);
        entry.OnProgressUpdated(c.progress);
        RunFrames(1);
        EXPECT_EQ(label.nonLocalizedText, c.shown);
    }
}

} // namespace
} // namespace holdvane
