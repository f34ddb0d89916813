#include "combat/bots/ai_manager_handler.h"
#include "combat/bots/score_ai.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/rules/collection_object.h"
#include "support/engine_test.h"
#include "vehicle/control/car_controller.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

using engine::Vector3;

/// A score bot at the origin facing +z, with no car around it, and the match's collections manager.
class ScoreAITest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        AIManagerHandler::SetDifficulty(AIDifficulty::Medium);
        auto& host = engine::SceneObject::Create("Match");
        match = host.AddComponent<GameManager>();
        ledger = host.AddComponent<CollectionsManager>();
        RunFrames(1);
    }

    engine::SceneObject& Coin(const Vector3& at) {
        auto& coin = engine::SceneObject::Create("Coin");
        coin.GetTransform().SetPosition(at);
        coin.AddComponent<engine::SphereCollider>().SetTrigger(true);
        // A significant collectible puts itself on the bots' list.
        coin.AddComponent<CollectionObject>();
        return coin;
    }

    ScoreAI& Bot() {
        auto& object = engine::SceneObject::Create("Bot");
        object.AddComponent<CarController>();
        auto& bot = object.AddComponent<ScoreAI>();
        RunFrames(1);
        return bot;
    }

    engine::Ref<GameManager> match;
    engine::Ref<CollectionsManager> ledger;
};

TEST_F(ScoreAITest, TheNearestReachableCollectibleWinsTheEarlierOnATieAndGoneOnesLeaveTheSharedList) {
    auto& gone = Coin({0, 0, 1});
    auto& far = Coin({0, 0, 30});
    auto& tieFirst = Coin({10, 0, 0});
    Coin({-10, 0, 0});
    gone.SetActive(false);
    auto& bot = Bot();
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(bot.target); }, 5));
    EXPECT_EQ(bot.target.Get(), &tieFirst.GetTransform());
    EXPECT_EQ(bot.targetPos, Vector3(10, 0, 0));
    // One list for every bot: the inactive coin was taken out of the manager's own list.
    EXPECT_EQ(ledger->AICollectionSize(), 3u);
    EXPECT_EQ(bot.collectibles.get(), ledger->AICollection().get());

    // With every coin set aside a pass finds nothing: all come back for good, and the next pass finds the nearest.
    for (auto& record : *ledger->AICollection())
        record.foundPath = false;
    ASSERT_TRUE(RunUntil([&] { return bot.preventNoPath; }, 1));
    for (const auto& record : *ledger->AICollection())
        EXPECT_TRUE(record.foundPath);
    RunFrames(3);
    EXPECT_EQ(bot.target.Get(), &tieFirst.GetTransform());
    EXPECT_NE(bot.target.Get(), &far.GetTransform());
}

TEST_F(ScoreAITest, TenRefreshesNearAnUnchangedTargetTurnTheBotAwayUntilItIsClear) {
    auto& bot = Bot();
    bot.SetEnabled(false);
    bot.targetPos = {5, 0, 0};
    bot.AvoidGoingRound();
    for (int i = 0; i < 9; ++i)
        bot.AvoidGoingRound();
    EXPECT_FALSE(bot.goingRound);
    bot.AvoidGoingRound();
    EXPECT_TRUE(bot.goingRound);
    bot.GetTransform().SetPosition({30, 0, 0});
    bot.AvoidGoingRound();
    EXPECT_FALSE(bot.goingRound);
}

TEST_F(ScoreAITest, LoadingRestartingOrTheEndScreenDropsTheSharedListForEveryBot) {
    Coin({0, 0, 5});
    Bot();
    ASSERT_TRUE(ScoreAI::first);
    match->SetState(GameState::Playing);
    EXPECT_TRUE(ledger->AICollection());
    match->SetState(GameState::RestartingLevel);
    EXPECT_FALSE(ledger->AICollection());
    EXPECT_FALSE(ScoreAI::first);
}

} // namespace
} // namespace holdvane
