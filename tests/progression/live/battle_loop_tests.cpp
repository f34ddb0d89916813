/*
 * Checks how the battle loop's configuration hands out events and which stage answers what. A node
 * read from a small text config steps through its event order, and the step is kept as a stored
 * property, so the tests read that property beside the returned events. The plain event object is
 * tested without the game's services.
 */
#include "framework/config/config.h"
#include "progression/live/battle_loop_config.h"
#include "progression/live/battle_reward_multiplier.h"
#include "store/store_test.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

using Velmoran::Core;

class BattleLoopConfigTest : public StoreTest {
protected:
    BattleLoopConfigTest() {
        nodes = FeatureSet() + R"("store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "holdvane_BattleLoopSettings": {
                "battleLoopEventSettings": [{"ID": "a", "PointsRequired": 9}, {"ID": "b", "BattleType": "Skulls"}],
                "battleLoopEventOrder": [{"eventID": "a"}, {"eventID": "b"}, {"eventID": "a"}],
                "LeagueDMWinCrates": [{"LeagueID": 0, "crateID": "Wooden"}],
                "DeathMatchLeagueID": "dm_league"})";
    }
    std::shared_ptr<BattleLoopConfigNode> Node() {
        return Core::Config->GetConfigNode<BattleLoopConfigNode>(BattleLoopConfigNode::ConfigKey);
    }
    // The fallback of -1 stands for no event handed out yet, so that the first step lands on 0.
    // The container has to be the one the node writes to, or the test reads a different value.
    std::int32_t Stored() {
        return Core::Data
            ->GetProperty<std::int32_t>(std::string(BattleLoopConfigNode::LastEventIndexKey), -1,
                                        Core::Data->CloudOrDefaultContainer())
            ->Value();
    }
};

TEST_F(BattleLoopConfigTest, EventsFollowTheOrderWrapAndKeepTheirPlaceAcrossARestart) {
    auto node = Node();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->GetAllIDs(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(node->GetMachmakingID(), "dm_league_4");
    ASSERT_EQ(node->LeagueDMWinCrates.size(), 1u);

    std::string handedOut;
    std::int32_t pointsOfA = 0;
    // Three entries in the order and four calls: the steps run 0, 1, 2, 0, which gives a, b, a, a
    // and leaves 0 stored. The repeated "a" in the order is a step of its own, so an ID does not
    // tell which step was reached.
    for (int i = 0; i < 4; ++i) {
        const BattleLoopEvent event = node->GetNextEvent();
        EXPECT_EQ(event.stage, BattleEventStage::Idle);
        handedOut += event.settings.ID;
        pointsOfA = event.settings.PointsRequired;
    }
    EXPECT_EQ(handedOut, "abaa");
    EXPECT_EQ(pointsOfA, 9);
    EXPECT_EQ(Stored(), 0);
    const BattleLoopEvent b = node->GetNextEvent();
    EXPECT_EQ(b.settings.BattleType, "Skulls");
    EXPECT_EQ(b.settings.PointsRequired, 7) << "what the file leaves out keeps its default";
    EXPECT_EQ(b.settings.ResetTime, 240);
    EXPECT_EQ(b.settings.SkipCurrency, "Stars");

    Restart();
    EXPECT_EQ(Node()->GetNextEvent().settings.ID, "a") << "the stored step 1 goes on at step 2";
}

TEST_F(BattleLoopConfigTest, AShortenedOrderGoesOnAtTheWrappedStepAndAnUnknownIdTakesTheFirstEvent) {
    auto node = Node();
    Core::Data
        ->GetProperty<std::int32_t>(std::string(BattleLoopConfigNode::LastEventIndexKey), -1,
                                    Core::Data->CloudOrDefaultContainer())
        ->SetValue(7);
    EXPECT_EQ(node->GetNextEvent().settings.ID, "a"); // (7 + 1) mod 3 = 2
    EXPECT_EQ(Stored(), 2);

    // With a single entry the next step wraps to 0. Its ID matches none of the settings, so the
    // first configured event is handed out and the failure is logged.
    node->battleLoopEventOrder = {{"gone"}};
    engine::LogRecorder log;
    EXPECT_EQ(node->GetNextEvent().settings.ID, "a");
    EXPECT_TRUE(log.Contains("failed to find Battle Settings with id gone"));
    log.Take(engine::LogLevel::Error);

    node->DeathMatchLeagueID.clear();
    // The suffix is joined on even when the ID is empty.
    EXPECT_EQ(node->GetMachmakingID(), "_4");
}

TEST(BattleLoopEvent, StagesAnswerWhereTheEventStands) {
    BattleLoopEvent event;
    struct Case {
        BattleEventStage stage;
        bool inProgress, completed, claimed;
    };
    // Timer counts as completed as well as claimed, so a reward still waiting to be claimed shows
    // as IsCompleted() without IsRewardClaimed().
    for (const Case& c :
         {Case{BattleEventStage::Idle, false, false, false}, Case{BattleEventStage::InProgress, true, false, false},
          Case{BattleEventStage::ClaimReward, false, true, false}, Case{BattleEventStage::Timer, false, true, true}}) {
        event.stage = c.stage;
        EXPECT_EQ(event.IsInProgress(), c.inProgress);
        EXPECT_EQ(event.IsCompleted(), c.completed);
        EXPECT_EQ(event.IsRewardClaimed(), c.claimed);
    }
}

} // namespace
} // namespace holdvane
