/*
 * Feeds collects into the match's ledger and checks when a goal reports progress and when, how
 * often and with which result it completes. Goal builds the data, the watcher follows the ledger
 * from its construction unless autoStart is off, and Watch gathers its events in `progress` and
 * `results`. The goals count car 0 of the local participant, so a collect by car 1 must not move
 * them. `results` keeps growing when a test uses several watchers.
 */
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/rules/collection_callback.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatEq;

/// A match in play where the local participant 0 drives car 0 and a bot drives car 1.
class WatcherTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        auto& host = engine::SceneObject::Create("Match");
        match = host.AddComponent<GameManager>();
        ledger = host.AddComponent<CollectionsManager>();
        ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
        match->SetState(GameState::Playing);
        for (const int id : {0, 1}) {
            auto& car = engine::SceneObject::Create("Car").AddComponent<MultiplayerCarControllerVoxel>();
            car.myID = id;
            car.entityID = id;
            car.AI = id == 1;
        }
        RunFrames(2);
    }

    // What a test leaves alone keeps its default: a total counted from the watcher's start, which
    // succeeds on reaching the amount. The data is shared, so it can still be changed after the
    // watcher is made.
    static std::shared_ptr<CollectionCallbackData> Goal(std::string key, int amount) {
        auto data = std::make_shared<CollectionCallbackData>();
        data->collectionID = std::move(key);
        data->amount = amount;
        return data;
    }
    /// Records what the watcher reports.
    void Watch(CollectionCallback& watcher) {
        // ListenComplete also hands over a completion that is already waiting, so `results` can
        // grow before Watch returns.
        watcher.Progress.Add(&listener, [this](float value) { progress.push_back(value); });
        watcher.ListenComplete(&listener, [this](CompareResultType result) { results.push_back(result); });
    }
    void Collect(int car, const std::string& key, int amount) {
        ledger->NewCollect(car, engine::Vector3(0), key, static_cast<float>(amount), false, false);
    }

    engine::Ref<GameManager> match;
    engine::Ref<CollectionsManager> ledger;
    engine::Tracked listener;
    std::vector<float> progress;
    std::vector<CompareResultType> results;
};

TEST_F(WatcherTest, ATotalGoalReportsItsShareAndCompletesOnceOnTheCollectThatReachesIt) {
    CollectionCallback watcher(Goal("Coins", 10), nullptr);
    Watch(watcher);
    // The shares are 3/10, 7/10 and 12/10, the last capped at 1. The two collects after that
    // change nothing: one is another car's, and the other comes when the goal is already complete.
    for (const int amount : {3, 4, 5})
        Collect(0, "Coins", amount);
    Collect(1, "Coins", 50);
    Collect(0, "Coins", 5);
    EXPECT_THAT(progress, ElementsAre(FloatEq(0.3f), FloatEq(0.7f), FloatEq(1)));
    EXPECT_THAT(results, ElementsAre(CompareResultType::Success));
    EXPECT_EQ(watcher.GetState(), GameplayObjectiveState::Completed);
}

TEST_F(WatcherTest, AGlobalGoalStartsFromWhatThePlayerHoldsAlready) {
    // The 8 held before the watcher exists count for a global goal: 8 + 1 is still short, 8 + 1 +
    // 2 = 11 completes it. Counted from zero it would stand at 3.
    Collect(0, "Coins", 8);
    auto data = Goal("Coins", 10);
    data->collectionScope = CollectionScope::Global;
    CollectionCallback watcher(data, nullptr);
    Watch(watcher);
    Collect(0, "Coins", 1);
    EXPECT_TRUE(results.empty());
    Collect(0, "Coins", 2);
    EXPECT_THAT(results, ElementsAre(CompareResultType::Success));
}

TEST_F(WatcherTest, ASingleGoalCountsOnlyTheCollectsThatReachTheAmount) {
    auto data = Goal("DriftScoreTotal", 5000);
    data->collectionContext = CollectionContext::Single;
    // For a single goal `amount` is what one collect must reach and `singleAmount` how many such
    // collects are needed, so 6000 and 7000 make two of three.
    data->singleAmount = 3;
    CollectionCallback watcher(data, nullptr);
    Watch(watcher);
    int textChanges = 0;
    watcher.DisplayTextChanged.Add(&listener, [&] { ++textChanges; });
    for (const int score : {6000, 4000, 7000})
        Collect(0, "DriftScoreTotal", score);
    EXPECT_THAT(progress, ElementsAre(FloatEq(1 / 3.f), FloatEq(2 / 3.f)));
    EXPECT_EQ(textChanges, 0) << "4000 is below the highest single collect";
    EXPECT_EQ(watcher.DisplayText(), "DriftScoreTotal 2/3 -> 5000");
}

TEST_F(WatcherTest, ResolvingReportsTheOppositeAndNoneNeverCompletes) {
    auto limit = Goal("Deaths", 3);
    limit->compareType = Velmoran::CompareOperatorType::LessEqual;
    limit->compareResult = CompareResultType::Fail;
    limit->autoStart = false;
    CollectionCallback deaths(limit, nullptr);
    Watch(deaths);
    deaths.Start();
    EXPECT_THAT(results, ElementsAre(CompareResultType::Fail)) << "0 deaths is at most 3";

    auto never = Goal("Coins", 1);
    never->compareType = Velmoran::CompareOperatorType::None;
    CollectionCallback none(never, nullptr);
    none.ListenComplete(&listener, [this](CompareResultType result) { results.push_back(result); });
    Collect(0, "Coins", 100);
    EXPECT_EQ(none.GetState(), GameplayObjectiveState::InProgress);
    // Resolve settles an unmet goal with the opposite of its compareResult: this one, left at
    // Success, fails, and the one below, set to Fail, succeeds.
    none.Resolve();
    EXPECT_THAT(results, ElementsAre(CompareResultType::Fail, CompareResultType::Fail));
    EXPECT_EQ(none.GetState(), GameplayObjectiveState::Failed);

    auto capped = Goal("Coins", 1000);
    capped->compareResult = CompareResultType::Fail;
    CollectionCallback opposite(capped, nullptr);
    opposite.ListenComplete(&listener, [this](CompareResultType result) { results.push_back(result); });
    opposite.Resolve();
    EXPECT_EQ(results.back(), CompareResultType::Success);
}

TEST_F(WatcherTest, AStoppedLocalGoalThatResetsOnExitStartsAgainFromZero) {
    auto data = Goal("Coins", 10);
    data->resetOnExit = true;
    CollectionCallback watcher(data, nullptr);
    Watch(watcher);
    Collect(0, "Coins", 6);
    // Of the three collects of 6 only the last counts: Stop drops the first, and the second comes
    // while stopped. Either of them would have brought the goal to 12 and completed it.
    watcher.Stop();
    EXPECT_FLOAT_EQ(watcher.GetProgress(), 0);
    Collect(0, "Coins", 6);
    watcher.Start();
    Collect(0, "Coins", 6);
    EXPECT_TRUE(results.empty()) << "only 6 counted since the restart";
    EXPECT_FLOAT_EQ(watcher.GetProgress(), 0.6f);
}

TEST_F(WatcherTest, AnEndlessGoalGoesOnCountingPastItsAmountAndNeverCompletes) {
    auto data = Goal("Coins", 10);
    data->isEndless = true;
    CollectionCallback watcher(data, nullptr);
    Watch(watcher);
    Collect(0, "Coins", 10);
    Collect(0, "Coins", 15);
    // 25 / 10 is not capped at 1 for an endless goal, and the state turns Completed without the
    // event being raised.
    EXPECT_FLOAT_EQ(watcher.GetProgress(), 2.5f);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(watcher.GetState(), GameplayObjectiveState::Completed);
}

TEST_F(WatcherTest, AGoalThatHoldsAtItsStartIsDeliveredOnceToWhoeverListensFirst) {
    // The goal is met while the watcher is being built, before anyone can listen, so the
    // completion is kept until it can be delivered.
    Collect(0, "Coins", 20);
    auto held = Goal("Coins", 10);
    held->collectionScope = CollectionScope::Global;

    // A trigger hears it as soon as it subscribes, once.
    CollectionCallback forTrigger(held, nullptr);
    Watch(forTrigger);
    Watch(forTrigger);
    forTrigger.DeliverPendingCompletion();
    EXPECT_THAT(results, ElementsAre(CompareResultType::Success));

    // An objective subscribes first and takes it after its own start.
    results.clear();
    CollectionCallback forObjective(std::make_shared<CollectionCallbackData>(*held), nullptr);
    // Adding to Complete directly, not through ListenComplete, leaves the completion waiting for
    // the explicit delivery.
    forObjective.Complete.Add(&listener, [this](CompareResultType result) { results.push_back(result); });
    EXPECT_TRUE(results.empty());
    forObjective.DeliverPendingCompletion();
    forObjective.DeliverPendingCompletion();
    EXPECT_THAT(results, ElementsAre(CompareResultType::Success));

    // An endless objective never hears it.
    results.clear();
    auto endless = std::make_shared<CollectionCallbackData>(*held);
    CollectionCallback forEndless(endless, nullptr);
    // Set only after construction, so a completion is already waiting and has to be held back at
    // delivery.
    endless->isEndless = true;
    Watch(forEndless);
    forEndless.DeliverPendingCompletion();
    EXPECT_TRUE(results.empty());
}

TEST_F(WatcherTest, TheComparerRuleAsksOneCarsCount) {
    Collect(1, "Coins", 5);
    CollectionComparerData rule;
    rule.amount = 5;
    // 5 against 5 passes, so the default comparison includes the amount itself; None refuses the
    // same count.
    EXPECT_TRUE(rule.Compare(1));
    EXPECT_FALSE(rule.Compare(0));
    rule.compareType = Velmoran::CompareOperatorType::None;
    EXPECT_FALSE(rule.Compare(1));
}

} // namespace
} // namespace holdvane
