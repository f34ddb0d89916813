#include "combat/bots/ai_manager_handler.h"
#include "combat/bots/remote_car_ai.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "support/engine_test.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

using engine::Vector3;

/// A bot driver on an object of its own at the origin, with no car around it.
class PathAITest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        AIManagerHandler::SetDifficulty(AIDifficulty::Medium);
        bot = &engine::SceneObject::Create("Bot").AddComponent<RemoteCarAI>();
        RunFrames(1);
    }

    RemoteCarAI* bot = nullptr;
};

TEST_F(PathAITest, APathSkipsItsStartAndTheNextCornerOnlyWhenTheThirdIsNear) {
    struct Case {
        float third;
        int index;
    };
    for (const Case c : {Case{14, 2}, Case{15, 1}}) {
        bot->SetupPath({Vector3(0), Vector3(5, 0, 0), Vector3(c.third, 0, 0)});
        EXPECT_EQ(bot->pathPointIndex, c.index) << c.third;
        EXPECT_EQ(bot->nextPathPoint, bot->pathPoints[static_cast<std::size_t>(c.index)]);
    }
    bot->SetupPath({Vector3(0), Vector3(30, 0, 0)});
    EXPECT_EQ(bot->pathPointIndex, 1);
    bot->SetupPath({Vector3(3, 0, 0)});
    EXPECT_EQ(bot->pathPointIndex, 0);
}

TEST_F(PathAITest, EveryBotFollowsTheManagersDifficultyAtOnce) {
    EXPECT_EQ(bot->Difficulty(), AIDifficulty::Medium);
    EXPECT_FLOAT_EQ(bot->nitroCoolDown, 10);
    EXPECT_FLOAT_EQ(bot->focusOnPlayerProbability, 1);
    AIManagerHandler::SetDifficulty(AIDifficulty::Easy);
    EXPECT_EQ(bot->Difficulty(), AIDifficulty::Easy);
    EXPECT_FLOAT_EQ(bot->nitroCoolDown, 30);
    EXPECT_FLOAT_EQ(bot->focusOnPlayerProbability, 0.1f);
    AIManagerHandler::SetDifficulty(AIDifficulty::Hard);
    EXPECT_FLOAT_EQ(bot->nitroCoolDown, 5);
}

TEST_F(PathAITest, ARemoteBotTakesTheSharedThrottleAndNeverSteers) {
    RemoteCarAI::Throttle = 0.7f;
    RunFrames(1);
    EXPECT_FLOAT_EQ(bot->throttleInput, 0.7f);
    EXPECT_FLOAT_EQ(bot->steerInput, 0);
    ASSERT_EQ(RemoteCarAI::Remotes.size(), 1u);
    bot->SetEnabled(false);
    EXPECT_TRUE(RemoteCarAI::Remotes.empty());
    RemoteCarAI::Throttle = 0;
}

} // namespace
} // namespace holdvane
