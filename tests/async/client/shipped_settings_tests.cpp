/*
 * Checks that the shipped configuration and the settings file shared with the server agree, and
 * that a broken file yields no parameters. The first test loads the file with the server's own
 * loader and compares the result with the client's configuration node and with what QORVXHandler
 * hands out. The second replaces the file with faulty text and reads the logged error. The handler
 * and the node are cached, so the fixture resets them after each test.
 */
#include "async-server/async_server.h"
#include "async/client/qorvx_handler.h"
#include "async/modes/qorvx_config.h"
#include "engine/resources/resources.h"
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "game_types.h"
#include "progression/live/battle_loop_config.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace QORVX {
namespace {

/// The shipped configuration's framework node and the settings file that the game shares with its server.
class ShippedSettingsTest : public engine::EngineTest {
protected:
    // The game's types are registered before the configuration is loaded. If loading fails, the
    // fatal assertion keeps the test body from running, so the tests can use the configuration
    // without checking it again.
    void SetUp() override {
        EngineTest::SetUp();
        holdvane::RegisterGameTypes();
        Velmoran::Core::Config = Velmoran::Config::ConfigTools::LoadConfig(true);
        ASSERT_TRUE(Velmoran::Core::Config);
    }
    // Cached users of the configuration are reset first, then the configuration itself is
    // released.
    void TearDown() override {
        QORVXHandler::Reset();
        Betting::Reset();
        Velmoran::Core::Config = nullptr;
        EngineTest::TearDown();
    }
};

TEST_F(ShippedSettingsTest, TheNodeNamesTheLocalServerAndWhatItKnowsButNoSecret) {
    const auto file = engine::Resources::FindFile("Core/async_server", ".json");
    ASSERT_TRUE(file);
    const auto server = asyncserver::ServerSettings::Load(file->string());
    const QORVXConfig& node = Betting::Config();
    EXPECT_EQ(node.enviroment, QORVXConfig::Enviroment::Local);
    EXPECT_FALSE(node.testApplicationCode.empty()); // else the node would be passed over
    // The id is kept in two places, the node and the shared file, and both must be changed
    // together or this fails.
    EXPECT_EQ(node.localApplicationId, server.applicationId);
    // The codes must stay empty in the node, since the shared file is the place that holds them.
    for (const std::string* code : {&node.localApplicationCode, &node.productionApplicationCode})
        EXPECT_TRUE(code->empty());
    EXPECT_TRUE(node.leagueManagedByClient);
    ASSERT_TRUE(node.leagues);
    // Adding or removing a league in the node needs the same change to the server's leagueCount.
    EXPECT_EQ(static_cast<int>(node.leagues->size()), server.leagueCount);
    // An entry may be null, so it is tested before its badge, and the failure message guards
    // against it too.
    for (const auto& league : *node.leagues)
        EXPECT_TRUE(league && league->leagueBadge) << (league ? league->leagueName : "null");
    // The categories that the game reports scores in: the open one, the deathmatch league's and the daily levels.
    ASSERT_TRUE(node.categories);
    // Collects the required names from their sources instead of repeating them, so a new daily
    // level in the server's file is checked here without further work. The node may list more
    // categories than these.
    std::vector<std::string> wanted = server.dailyLevels;
    wanted.push_back("open");
    const auto battleLoop = Velmoran::Core::Config->GetConfigNode<holdvane::BattleLoopConfigNode>(
        holdvane::BattleLoopConfigNode::ConfigKey);
    ASSERT_TRUE(battleLoop);
    wanted.push_back(battleLoop->GetMachmakingID());
    for (const std::string& category : wanted)
        EXPECT_THAT(*node.categories, ::testing::Contains(category));
    // The league windows ask for the week's league by the deathmatch's id, which the server knows as its name.
    EXPECT_THAT(server.leagueNames, ::testing::Contains(battleLoop->GetMachmakingID()));

    // The secrets come from the shared file.
    EXPECT_EQ(QORVXHandler::Parameter("QORVX_id"), server.applicationId);
    EXPECT_EQ(QORVXHandler::Parameter("QORVX_code"), server.applicationCode);
    EXPECT_EQ(QORVXHandler::Parameter("QORVX_salt"), server.sessionSalt);
    EXPECT_EQ(QORVXHandler::Parameter("QORVX_rewardCode"), server.rewardCode);
    EXPECT_FALSE(log.Contains(server.applicationCode));
}

TEST_F(ShippedSettingsTest, ABrokenSettingsFileIsNamedWithItsPlaceAndGivesNoSecret) {
    // The id is well formed and only the code has the wrong type, yet both are withheld: one bad
    // entry rejects the whole file.
    WriteContent("Core/async_server.json", "{\"applicationId\": \"1\",\n \"applicationCode\": 7}");
    EXPECT_FALSE(QORVXHandler::Parameter("QORVX_id"));
    EXPECT_FALSE(QORVXHandler::Parameter("QORVX_code"));
    const auto errors = log.Take(engine::LogLevel::Error);
    // Two parameters were asked for but one error was logged, so the failed load is remembered and
    // not repeated for each request.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], ::testing::HasSubstr("async_server.json: \"applicationCode\" is not a text"));

    // Forgets the failed load; otherwise the new file would not be read.
    QORVXHandler::Reset();
    WriteContent("Core/async_server.json", "{\"applicationId\": \"1\",\n \"applicationCode\": }");
    EXPECT_FALSE(QORVXHandler::Parameter("QORVX_id"));
    const auto syntax = log.Take(engine::LogLevel::Error);
    ASSERT_EQ(syntax.size(), 1u);
    EXPECT_THAT(syntax[0], ::testing::MatchesRegex(".*async_server.json: .*line 2.*"));
}

} // namespace
} // namespace QORVX
