#include "app/launch.h"
#include "app/launched_game_test.h"
#include "app/states/gameplay_state.h"
#include "app/states/menu_state.h"
#include "async/client/client.h"
#include "async/client/configuration.h"
#include "async/client/multiplayer_state.h"
#include "async/client/player_profile.h"
#include "async/client/qorvx_handler.h"
#include "async/client/test_server.h"
#include "engine/session/session.h"
#include "engine/session/session_fixture.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/rules/gameplay_monitor.h"
#include "menus/commands/common_commands.h"
#include "multiplayer/automated_lobby.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/networking.h"
#include "multiplayer/session_launcher.h"
#include "multiplayer/session_manager.h"
#include "platform/remote_config_platform.h"
#include "progression/live/battle_loop_handler.h"
#include "services/remoteconfig/remote_parameters.h"
#include "tools/async-server/server_client.h"

#include <fmt/format.h>

namespace holdvane {
namespace {

using asyncserver::testing::Fields;
using asyncserver::testing::GameClient;
using asyncserver::testing::Json;

/// The game as launched, its client started on the game's own server in this process, and a relay beside it.
class ServerRoomsTest : public LaunchedGameTest {
protected:
    void SetUp() override {
        LaunchedGameTest::SetUp();
        asyncserver::ServerOptions serverOptions;
        serverOptions.port = 0;
        serverOptions.settings = asyncserver::testing::TestSettings();
        server = std::make_unique<asyncserver::AsyncServer>(std::move(serverOptions));
        std::string whyNot;
        ASSERT_TRUE(server->Open(&whyNot)) << whyNot;
        server->Start();
        SessionLauncher::SetRelays({{"local", "127.0.0.1", relay.port}});
    }
    void TearDown() override {
        QORVX::Client::Destroy();
        QORVX::QORVXHandler::Reset();
        QORVX::MultiplayerState::isInitialized = false;
        QORVX::MultiplayerState::pluginsInitialized = false;
        GameplayState::ResetForRestart();
        MenuState::ResetForRestart();
        LaunchedGameTest::TearDown();
        QORVX::Configuration::Reset();
        QORVX::MultiplayerState::Reset();
        QORVX::PlayerProfile::Reset();
        RemoteParametersUtility::Reset();
        platform::DesktopRemoteConfig::SetLaunchValues({});
        SessionLauncher::SetRelays({});
        server->Stop();
    }

    /// To the menu of a game started with the server's address and the secrets it shares with the server, whose
    /// client has its session and player there.
    void StartGame() {
        const asyncserver::ServerSettings settings = asyncserver::testing::TestSettings();
        QORVX::UseTestServer(server->Port(), settings.applicationId, settings.applicationCode, settings.sessionSalt,
                             settings.rewardCode);
        LaunchGameAfterTodaysReward();
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
        // The main menu comes in with a transition of its own, which would cover a lobby opened meanwhile.
        RunSeconds(2);
        ASSERT_TRUE(RunUntilReally([] { return Networking::IsQORVXInitialized(); }, 20));
        ASSERT_TRUE(RunUntilReally([] { return QORVX::Client::Instance()->requestQueue.IsEmpty(); }, 20));
        // The room's kind names the mode, which the Start button sets: the others below ask for a deathmatch too.
        GameRules::SetGameModeType(GameModeType::DeathMatch);
    }

    /// What the menu's Start button does.
    static void PressStart() {
        CommonCommands::SetSingeplayerGameplay();
        GameRules::SetGameModeType(GameModeType::DeathMatch);
        AutomatedLobby::BattleFromMenu();
    }
    /// Another player of the server, who asks for the kind of room that the lobby does.
    GameClient Other() {
        GameClient other(server->Port(), asyncserver::testing::TestSettings());
        other.SignUp("Other");
        return other;
    }
    /// The game's own player, as the server knows it.
    GameClient Self() {
        GameClient self(server->Port(), asyncserver::testing::TestSettings());
        self.player = QORVX::PlayerProfile::playerId();
        self.session = QORVX::Configuration::SessionId.value_or("");
        self.key = QORVX::Configuration::PlayerKey.value_or("");
        return self;
    }
    static Fields LobbysRoom() {
        return {{"R_max", std::to_string(AutomatedLobby::MaxPlayers)},
                {"C", AutomatedLobby::RoomCategory()},
                {"EC", BattleLoopHandler::config->GetMachmakingID()}};
    }
    static std::string RoomName() {
        const engine::Ref<SessionManager> session = SessionManager::Instance();
        return session && session->Info() ? session->Info()->RoomName() : std::string();
    }
    [[nodiscard]] bool MatchPlaying(float seconds = 60) {
        return RunUntilReally(
            [] {
                const auto match = GameManager::Instance();
                return match && match->State() == GameState::Playing;
            },
            seconds);
    }

    std::unique_ptr<asyncserver::AsyncServer> server;
    engine::RelayThread relay;
};

TEST_F(ServerRoomsTest, ALeagueOnlyRoomIsClosedAtOnceAndItsBotsMatchPutsThePlayerInTheLeagueTable) {
    StartGame();
    // The rating is the player's row of the deathmatch league's high scores.
    GameClient self = Self();
    ASSERT_EQ(self.Call("ReportHighscore", {{"S", "1234"}, {"C", BattleLoopHandler::config->DeathMatchLeagueID}})["Ss"],
              true);
    BattleLoopHandler::Instance()->CachePlayersELO();
    ASSERT_TRUE(RunUntilReally([] { return BattleLoopHandler::Instance()->GetLeagueELOScore() == 1234; }, 10));

    PressStart();
    ASSERT_TRUE(RunUntilReally([] { return !MultiplayerInitVoxel::QORVXRoomID().empty(); }, 20));
    const std::string room = MultiplayerInitVoxel::QORVXRoomID();
    EXPECT_TRUE(MultiplayerInitVoxel::QORVXGame());
    // The server closed the room as soon as it was filled: another player gets a room of his own.
    ASSERT_TRUE(RunUntilReally([] { return QORVX::Client::Instance()->requestQueue.IsEmpty(); }, 10));
    GameClient other = Other();
    const Json theirs = other.Call("FillUpRoom", LobbysRoom())["Data"];
    EXPECT_NE(theirs["R"], room);
    EXPECT_EQ(theirs["RPA"], 1);

    // Played alone with bots, in the single session.
    ASSERT_TRUE(MatchPlaying());
    EXPECT_EQ(RoomName(), "single");
    EXPECT_EQ(Networking::BotPlayerCount(), AutomatedLobby::MaxPlayers - 1);
    GameplayMonitor::Instance()->CallTimeUp();
    ASSERT_TRUE(RunUntilReally([] { return !MultiplayerInitVoxel::QORVXGame(); }, 30)) << "no report was sent";
    ASSERT_TRUE(RunUntilReally([] { return QORVX::Client::Instance()->requestQueue.IsEmpty(); }, 10));
    const Json table = self.Call("GetLeagueList", {})["Data"];
    ASSERT_TRUE(table.contains("HP")) << table.dump();
    EXPECT_EQ(table["HP"]["Id"], QORVX::PlayerProfile::playerId());
    EXPECT_EQ(other.Call("ReportRoomScore", {{"Rid", room}, {"rr", ""}})["Err"], "100") << "not his room";
    EXPECT_EQ(self.Call("ReportRoomScore", {{"Rid", room}, {"rr", ""}})["Err"], "610") << "reported once already";
}

TEST_F(ServerRoomsTest, OnlineTheLobbyJoinsTheRoomThatTheServerFilledAndItsMasterClosesIt) {
    // As the remote configuration serves it, over the shipped values.
    platform::DesktopRemoteConfig::SetLaunchValues({{"GAME_MATCHMAKING_LEAGUE_ONLY", "false"}});
    StartGame();
    GameClient other = Other();
    const std::string room = other.Call("FillUpRoom", LobbysRoom())["Data"]["R"];

    PressStart();
    ASSERT_TRUE(RunUntilReally([&] { return RoomName() == room; }, 30)) << "in " << RoomName();
    EXPECT_EQ(MultiplayerInitVoxel::QORVXRoomID(), room);
    // While the lobby waits for others, the room stays open for them.
    const Json meanwhile = Other().Call("FillUpRoom", LobbysRoom())["Data"];
    EXPECT_EQ(meanwhile["R"], room);
    EXPECT_EQ(meanwhile["RPA"], 3);

    // Nobody else came through the relay: the master closes the room on the server and plays alone with bots.
    ASSERT_TRUE(MatchPlaying(60));
    EXPECT_FALSE(log.Contains("connecting to default room"));
    EXPECT_NE(Other().Call("FillUpRoom", LobbysRoom())["Data"]["R"], room);
    EXPECT_TRUE(MultiplayerInitVoxel::QORVXGame());
}

} // namespace
} // namespace holdvane
