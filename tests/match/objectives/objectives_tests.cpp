/*
 * Checks objectives from the single goal up to the end of a match. Collect books an amount for car
 * 0 in the ledger, goals watching that key move on, and the objective changes its state once
 * enough goals are reached; the referee then scores it and ends the match. Objectives get Init and
 * then Start before anything is collected for them. The last tests cover the container that names,
 * saves, copies and pastes objectives, whose clipboard is shared between containers.
 */
#include "combat/bots/ai_spawner.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/objectives/collection_objective.h"
#include "match/objectives/composite_objectives.h"
#include "match/rules/collection_callback.h"
#include "match/rules/game_mode_result.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using ::testing::FloatEq;

/// A match in play with its ledger and referee, where the local car 0 collects.
class ObjectiveTest : public engine::EngineTest {
protected:
    // The order matters: the level must be loaded before the match is set to Playing, and the car
    // must have its ids before the two frames that let the new components start.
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
        car.myID = 0;
        car.entityID = 0;
        RunFrames(2);
    }

    // With Success, reaching the amount counts towards winning; with Fail, reaching it makes the
    // objective fail.
    static std::shared_ptr<CollectionCallbackData> Goal(std::string key, int amount,
                                                        CompareResultType result = CompareResultType::Success) {
        auto data = std::make_shared<CollectionCallbackData>();
        data->collectionID = std::move(key);
        data->amount = amount;
        data->compareResult = result;
        return data;
    }
    // The number required is how many of the goals must be reached, not an amount to collect.
    static std::shared_ptr<CollectionObjective> Collecting(std::vector<std::shared_ptr<CollectionCallbackData>> goals,
                                                           int required) {
        auto objective = std::make_shared<CollectionObjective>();
        objective->callbackData = std::move(goals);
        objective->completedRequired = required;
        return objective;
    }
    // Amounts add up in the ledger: 6 and then 4 of a key reach a goal of 10.
    void Collect(const std::string& key, int amount) {
        ledger->NewCollect(0, engine::Vector3(0), key, static_cast<float>(amount), false, false);
    }

    engine::Ref<GameManager> match;
    engine::Ref<CollectionsManager> ledger;
    engine::Ref<GameplayMonitor> referee;
};

TEST_F(ObjectiveTest, TheRewardShrinksWithTheTimeTakenAndRoundsHalvesToEven) {
    struct Case {
        int reward;
        float taken;
        int expected;
    };
    // From 10 s to 30 s the multiplier falls from 1 to 0.
    for (const Case c : {Case{100, 20, 50}, Case{100, 5, 100}, Case{100, 40, 0}, Case{5, 20, 2}, Case{7, 20, 4}}) {
        GameplayObjective objective;
        objective.rewardAmount = c.reward;
        objective.MeasureCompletionTime = true;
        objective.minTime = 10;
        objective.maxTime = 30;
        // State and time are set by hand, so the reward is worked out without playing. For a
        // completed objective the progress reward equals the maximum.
        objective.state = GameplayObjectiveState::Completed;
        objective.completionTime = c.taken;
        EXPECT_EQ(objective.GetMaxRewardValue(), c.expected) << c.reward << " after " << c.taken << " s";
        EXPECT_EQ(objective.GetProgressRewardAmount(), c.expected);
    }
}

TEST_F(ObjectiveTest, ACollectionObjectiveShowsItsBestGoalsAndCompletesWhenEnoughAreReached) {
    const auto objective = Collecting({Goal("Coins", 10), Goal("Gems", 10), Goal("Keys", 10)}, 2);
    objective->Init();
    objective->Start();
    EXPECT_EQ(objective->GetState(), GameplayObjectiveState::InProgress);
    Collect("Coins", 6);
    Collect("Gems", 2);
    Collect("Keys", 4);
    // Two goals are required, so the best two count: Coins at 0.6 and Keys at 0.4 average 0.5.
    // With Gems at 0.2 included it would be 0.4.
    EXPECT_THAT(objective->GetProgress(), FloatEq(0.5f));
    Collect("Coins", 4);
    // Coins has reached its goal, but that is only one of the two required.
    EXPECT_EQ(objective->GetState(), GameplayObjectiveState::InProgress);
    Collect("Keys", 6);
    EXPECT_EQ(objective->GetState(), GameplayObjectiveState::Completed);
    // Completing an objective is itself booked in the ledger as a collection of car 0.
    EXPECT_EQ(ledger->GetCarCollectionCount(0, "ObjectivesCompleted"), 1);
}

TEST_F(ObjectiveTest, AnObjectiveToAvoidCountsAsWonUntilItsGoalIsReached) {
    const auto objective = Collecting({Goal("FellFromMap", 1, CompareResultType::Fail)}, 1);
    objective->Init();
    objective->Start();
    // The Fail goal turns the progress round: it starts full and is lost when the goal is reached,
    // so the objective can be resolved as won while nothing has happened.
    EXPECT_TRUE(objective->ProgressValueFlipped);
    EXPECT_THAT(objective->GetProgress(), FloatEq(1));
    EXPECT_THAT(objective->GetProgressReward(), FloatEq(1));
    EXPECT_TRUE(objective->IsResolvable());
    Collect("FellFromMap", 1);
    EXPECT_EQ(objective->GetState(), GameplayObjectiveState::Failed);
    EXPECT_THAT(objective->GetProgressReward(), FloatEq(0));
}

TEST_F(ObjectiveTest, ATimeLimitedObjectiveIsResolvedWhenItsTimeRunsOut) {
    const auto objective = Collecting({Goal("Coins", 10)}, 1);
    objective->TimeLimit = 1;
    objective->Init();
    objective->Start();
    Collect("Coins", 3);
    RunSeconds(0.5f);
    EXPECT_EQ(objective->GetState(), GameplayObjectiveState::InProgress);
    // That makes 1.1 s in all, past the limit of 1 s, and 3 of 10 coins do not reach the goal.
    RunSeconds(0.6f);
    EXPECT_EQ(objective->GetState(), GameplayObjectiveState::Failed);
}

TEST_F(ObjectiveTest, ATimeLimitNeedsTwoOfThreeDependenciesAndAbsorbsOneFailure) {
    std::vector<std::shared_ptr<GameplayObjective>> dependencies;
    for (int i = 0; i < 3; ++i)
        dependencies.push_back(std::make_shared<GameplayObjective>());
    const auto limit = std::make_shared<TimeLimitObjective>(60.f, 2);
    limit->SetSuccessDependancies(dependencies);
    limit->Init();
    limit->Start();
    // Two of three must complete. After one failure the other two can still do it; after the
    // second at most one can, so the limit fails at once. No frame is run here, so the
    // dependencies alone decide.
    dependencies[0]->UpdateStatus(GameplayObjectiveState::Failed);
    EXPECT_EQ(limit->GetState(), GameplayObjectiveState::InProgress);
    dependencies[1]->UpdateStatus(GameplayObjectiveState::Completed);
    // Progress is measured against the two required, not all three: 1 / 2.
    EXPECT_THAT(limit->GetProgress(), FloatEq(0.5f));
    EXPECT_TRUE(log.Contains("dependency completed 1"));
    dependencies[2]->UpdateStatus(GameplayObjectiveState::Failed);
    EXPECT_EQ(limit->GetState(), GameplayObjectiveState::Failed);
}

TEST_F(ObjectiveTest, ASequencePlaysItsStagesInTurnEachStartingFiveFramesLater) {
    const auto sequence = std::make_shared<SequencedObjective>();
    sequence->rewardAmount = 100;
    // The list of stages is optional and begins unset, so it has to be created before a stage is
    // added.
    sequence->randomizedObjectives.emplace();
    for (const char* key : {"Coins", "Gems", "Keys"}) {
        auto stage = std::make_shared<RandomizedObjective>();
        stage->callbackData = std::vector{Goal(key, 2)};
        sequence->randomizedObjectives->push_back(stage);
    }
    // Before Init there is no current stage; the call logs that and returns.
    sequence->DebugPrintCurrnetObjectiveGoals("");
    EXPECT_TRUE(log.Contains("Current objective is null"));
    sequence->Init();
    sequence->Start();
    const auto first = sequence->CurrentObjective();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetState(), GameplayObjectiveState::Idle);
    sequence->DebugPrintCurrnetObjectiveGoals("Sequence");
    EXPECT_TRUE(log.Contains("### Objective: Coins -> 2"));
    // The reward of 100 is shared among the three stages, and 33.3 rounds to 33.
    EXPECT_EQ(first->GetMaxRewardValue(), 33);
    RunFrames(6);
    EXPECT_EQ(first->GetState(), GameplayObjectiveState::InProgress);

    Collect("Coins", 2);
    EXPECT_EQ(first->GetState(), GameplayObjectiveState::Completed);
    // The sequence moves on as soon as a stage is completed, but the next stage begins five frames
    // later. The six frames run before each Collect make sure that the stage is already in
    // progress.
    EXPECT_EQ(sequence->CurrentSequenceStage(), 1);
    EXPECT_THAT(sequence->GetProgress(), FloatEq(1.f / 3));
    RunFrames(6);
    Collect("Gems", 2);
    RunFrames(6);
    Collect("Keys", 2);
    EXPECT_EQ(sequence->GetState(), GameplayObjectiveState::Completed);
    EXPECT_FALSE(sequence->CurrentObjective());
}

TEST_F(ObjectiveTest, TheRefereeEndsTheMatchOnceTheMainObjectiveIsWonAndScoresItsPoints) {
    const auto main = Collecting({Goal("Coins", 10)}, 1);
    // The objective must not be optional for its completion to end the match. Its reward id makes
    // the amount count as points in the referee's total.
    main->isOptional = false;
    main->rewardID = GameplayObjective::ObjectivesScoreID;
    main->rewardAmount = 80;
    referee->RegisterNewObjective(main);
    ASSERT_TRUE(referee->ObjectivesBasedGame());
    referee->InitObjectives();
    referee->StartObjectives();
    Collect("Coins", 9);
    RunSeconds(0.5f);
    EXPECT_EQ(match->State(), GameState::Playing);
    Collect("Coins", 1);
    // The points are there at once, while the match is given up to 2 s to leave Playing.
    EXPECT_THAT(referee->GetObjectivesTotalPoints(), FloatEq(80));
    ASSERT_TRUE(RunUntil([&] { return match->State() != GameState::Playing; }, 2));

    ObjectiveModeResult result;
    result.Summary = ResultSummary::Finished;
    EXPECT_EQ(referee->GetCrateRewardValue(result), 3);
    // The crate value is worked out from the current amounts on each call, so lowering the reward
    // after the win changes it from 3 to 1.
    main->rewardAmount = 30;
    EXPECT_EQ(referee->GetCrateRewardValue(result), 1);
}

TEST_F(ObjectiveTest, ContainersKeepTheirObjectivesButAreDroppedWhereBotsAreSpawned) {
    auto& object = engine::SceneObject::Create("Gameplay Objectives");
    auto& container = object.AddComponent<GameplayObjectivesContainer>();
    const auto added = container.AddObjective(GameplayObjectiveTypes::Collections);
    container.AddObjective(GameplayObjectiveTypes::Collections);
    EXPECT_EQ(added->idKey, "Collections0");
    container.RemoveObjective(0);
    // Removing the first objective frees its number, so "Collections0" is offered again although
    // "Collections1" is still in use.
    EXPECT_EQ(container.GetUnusedName(GameplayObjectiveTypes::Collections), "Collections0");
    std::static_pointer_cast<CollectionObjective>(container.objectives.front())->completedRequired = 2;
    const auto blob = container.Serialize();
    ASSERT_TRUE(blob);

    auto& copy = engine::SceneObject::Create("Gameplay Objectives").AddComponent<GameplayObjectivesContainer>();
    copy.Deserialize(*blob);
    ASSERT_EQ(copy.objectives.size(), 1u);
    const auto read = std::dynamic_pointer_cast<CollectionObjective>(copy.objectives.front());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->completedRequired, 2);
    // The id is read back as it was saved, not numbered anew from 0.
    EXPECT_EQ(read->idKey, "Collections1");
    EXPECT_EQ(referee->GetObjectives().size(), 1u);

    // The spawner must exist before the container is made, since its presence is what makes the
    // container go.
    engine::SceneObject::Create("Bots").AddComponent<AISpawner>();
    auto& dropped = engine::SceneObject::Create("Gameplay Objectives").AddComponent<GameplayObjectivesContainer>();
    // A Ref is taken because the plain reference would dangle once the object is destroyed.
    const engine::Ref<engine::SceneObject> droppedObject(&dropped.Object());
    RunFrames(1);
    EXPECT_FALSE(droppedObject);
}

TEST_F(ObjectiveTest, APastedObjectiveIsACopyOfItsOwnWithAFreshIdOfItsKind) {
    EXPECT_FALSE(GameplayObjectiveData::GetInstance(7));
    // Each number makes an object whose type translates back to the same number; 7 names no type
    // and gives null.
    for (const int type : {0, 1, 2}) {
        const auto made = GameplayObjectiveData::GetInstance(type);
        ASSERT_TRUE(made);
        EXPECT_EQ(CustomElementData::TranslateTypeToEnumValue<GameplayObjective>(*made), type);
    }

    auto& container = engine::SceneObject::Create("Gameplay Objectives").AddComponent<GameplayObjectivesContainer>();
    const auto original =
        std::static_pointer_cast<CollectionObjective>(container.AddObjective(GameplayObjectiveTypes::Collections));
    original->completedRequired = 2;
    original->rewardAmount = 40;
    EXPECT_FALSE(GameplayObjectivesContainer::IsPastePossible());
    EXPECT_FALSE(container.PasteGameplayObjective());
    container.CopyObjective(0);
    ASSERT_TRUE(GameplayObjectivesContainer::IsPastePossible());

    auto& other = engine::SceneObject::Create("Gameplay Objectives").AddComponent<GameplayObjectivesContainer>();
    // This container already has a "Collections0", the id the copied original carries, so the
    // pasted one must take "Collections1".
    other.AddObjective(GameplayObjectiveTypes::Collections);
    const auto pasted = std::dynamic_pointer_cast<CollectionObjective>(other.PasteGameplayObjective());
    // The clipboard outlives the containers and this test, so it is emptied; otherwise a later
    // check that nothing can be pasted would fail.
    GameplayObjectivesContainer::ClearClipboard();
    ASSERT_TRUE(pasted);
    EXPECT_NE(pasted, original);
    EXPECT_EQ(pasted->idKey, "Collections1");
    EXPECT_EQ(pasted->completedRequired, 2);
    EXPECT_EQ(pasted->rewardAmount, 40);
    EXPECT_EQ(other.objectives.size(), 2u);
    // The original is changed after the paste: had the two shared their data, the pasted reward
    // would now read 10.
    original->rewardAmount = 10;
    EXPECT_EQ(pasted->rewardAmount, 40) << "nothing is shared with the original";
}

} // namespace
} // namespace holdvane
