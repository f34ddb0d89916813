/*
 * Reads the configuration that ConfigTools loads, with no JSON written by the test, and checks
 * that its parts agree. The stake levels, their categories, the battle loop's level id and the
 * translations sit in separate nodes, so the test collects ids and text keys first and then looks
 * each one up where it is needed.
 */
#include "async/modes/qorvx_config.h"
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/config/property_tree.h"
#include "framework/core/core.h"
#include "game_types.h"
#include "progression/live/battle_loop_config.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>

namespace QORVX {
namespace {

class ShippedStakeTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Registered before the configuration loads, because the test reads one of the game's own
        // nodes, BattleLoopConfigNode, from it.
        holdvane::RegisterGameTypes();
        Velmoran::Core::Config = Velmoran::Config::ConfigTools::LoadConfig(true);
        ASSERT_TRUE(Velmoran::Core::Config);
    }
    void TearDown() override {
        Betting::Reset();
        Velmoran::Core::Config = nullptr;
        EngineTest::TearDown();
    }
};

TEST_F(ShippedStakeTest, TheBattleThatFriendsCanBeChallengedToHasAStakeInCoinsAndEveryTextIsTranslated) {
    const BettingConfig& node = Betting::Config();
    EXPECT_EQ(node.bettingCurrency, "Coins");
    const auto battleLoop = Velmoran::Core::Config->GetConfigNode<holdvane::BattleLoopConfigNode>(
        holdvane::BattleLoopConfigNode::ConfigKey);
    // Fatal, since the lines below dereference all three.
    ASSERT_TRUE(battleLoop && node.stakeLevels && node.categories);
    std::vector<std::string> keys = {"InviteText",         "SomeoneWantsToPlayText", "RealtimeFailedTitle",
                                     "RealtimeFailedText", "oopsieMessage",          "okText"};
    std::vector<std::string> ids;
    for (const StakeLevel& level : *node.stakeLevels) {
        ids.push_back(level.levelId);
        keys.push_back(level.levelName);
        EXPECT_GT(level.stakeAmount, 0) << level.levelId;
        // The battle reports its result in the category its stake level is named after.
        EXPECT_THAT(*node.categories, ::testing::Contains(level.levelId));
    }
    // The id that the battle loop matches by must itself be a stake level.
    EXPECT_THAT(ids, ::testing::Contains(battleLoop->GetMachmakingID()));
    ASSERT_TRUE(node.messages);
    keys.insert(keys.end(), node.messages->begin(), node.messages->end());

    const auto localization = Velmoran::Core::Config->GetPropertyTree("localization");
    ASSERT_TRUE(localization);
    const auto translations = localization->GetPropertyTree("languageTranslationsCollection");
    ASSERT_TRUE(translations);
    for (const char* language : {"english", "spanish"}) {
        const auto texts = translations->GetPropertyTree(language);
        ASSERT_TRUE(texts) << language;
        // One missing key does not end the loop, so a single run names each gap by language and
        // key.
        for (const std::string& key : keys)
            EXPECT_TRUE(texts->ContainsPropertyKey(key)) << language << ": " << key;
    }
}

} // namespace
} // namespace QORVX
