/*
 * Plays a friend's challenge through from invitation to open lobby, once started by the friend and
 * once by the player, and covers the refusal of a stake the game does not have. The friend talks
 * to the in-process server directly, while the game's client moves on only as the game runs, so
 * the tests wait by running it. A test calls StartGame first, then acts for one side and checks
 * what the other sees: Bea's inbox, the invitation window, the coins or the joined room. Much of
 * that lives in static state, which TearDown clears.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "app/states/gameplay_state.h"
#include "app/states/menu_state.h"
#include "async/client/client.h"
#include "async/client/configuration.h"
#include "async/client/matchmaking.h"
#include "async/client/matchmaking_manager.h"
#include "async/client/multiplayer_state.h"
#include "async/client/player_profile.h"
#include "async/client/qorvx_handler.h"
#include "async/invitations/friend.h"
#include "async/modes/betting_coins_manager.h"
#include "async/modes/betting_manager.h"
#include "async/screens/profile/accept_invitation_window_control.h"
#include "async/screens/social/challenge_friends_window.h"
#include "async/support/local_server.h"
#include "engine/canvas/controls.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/session/session.h"
#include "engine/session/session_fixture.h"
#include "framework/core/core.h"
#include "match/game_rules_manager.h"
#include "multiplayer/automated_lobby.h"
#include "multiplayer/networking.h"
#include "multiplayer/session_launcher.h"
#include "multiplayer/session_manager.h"
#include "services/remoteconfig/remote_parameters.h"
#include "ui/service/ui_service.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using QORVX::Json;

/// The game as launched to its menu, its client on the game's own server in this process, a relay beside it, and a
/// friend who talks to the server as another game does.
class ChallengeLobbyTest : public LaunchedGameTest {
protected:
    // The server has to be up before Bea is made, because she is given its port. The relay is a
    // member and so exists already; its loopback entry replaces the relay list, so that the
    // session for a room is opened on this machine.
    void SetUp() override {
        LaunchedGameTest::SetUp();
        server = QORVX::StartLocalServer(asyncserver::testing::TestSettings());
        ASSERT_TRUE(server);
        SessionLauncher::SetRelays({{"local", "127.0.0.1", relay.port}});
        bea = std::make_unique<QORVX::FriendsGame>(server->Port(), "Bea");
    }
    // Bea and the client go first, while the server they talk to still runs, and the server is
    // stopped last. The resets in between cover static state, which outlives the fixture object
    // and would otherwise reach the next test in the same process.
    void TearDown() override {
        bea.reset();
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
        QORVX::BettingManager::Reset();
        RemoteParametersUtility::Reset();
        SessionLauncher::SetRelays({});
        server->Stop();
    }

    // The client is pointed at the local server before the launch, since the launch is what starts
    // it. The settings come from the same TestSettings call as in SetUp, so that application id
    // and codes agree on both sides. On return the menu is up, the client is initialised and its
    // start-up requests are through.
    void StartGame() {
        const asyncserver::ServerSettings settings = asyncserver::testing::TestSettings();
        QORVX::UseTestServer(server->Port(), settings.applicationId, settings.applicationCode, settings.sessionSalt,
                             settings.rewardCode);
        LaunchGameAfterTodaysReward();
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
        // The main menu comes in with a transition of its own, which would cover a window opened meanwhile.
        RunSeconds(2);
        ASSERT_TRUE(RunUntilReally([] { return Networking::IsQORVXInitialized(); }, 20));
        // With the queue drained, what Bea's inbox or the window shows later comes from the test's
        // own steps and not from the start-up calls.
        ASSERT_TRUE(RunUntilReally([] { return QORVX::Client::Instance()->requestQueue.IsEmpty(); }, 20));
        GameRules::SetGameModeType(GameModeType::DeathMatch);
    }
    // Null while there is no UI service, so a test asserts the result before it uses the window.
    static QORVX::AcceptInvitationWindowControl* InvitationWindow() {
        auto* ui = Velmoran::UI::UIService::Current();
        return ui ? ui->GetWindow<QORVX::AcceptInvitationWindowControl>() : nullptr;
    }
    // A window that only waits in the show queue counts as showing too. That makes the negative
    // checks strict: the window must be neither on screen nor about to come up.
    static bool Showing(const Velmoran::UI::Window& window) {
        return window.IsShowing() || window.IsVisible() || window.IsRegisteredInShowQueue();
    }
    // Empty as long as there is no session or it has no info yet, so a wait can compare it with
    // the wanted room from the first frame on.
    static std::string RoomName() {
        const engine::Ref<SessionManager> session = SessionManager::Instance();
        return session && session->Info() ? session->Info()->RoomName() : std::string();
    }
    // Bea's wait is given the fixture's own way of waiting, so the game keeps running meanwhile.
    // Without that the client could not send the message she is waiting for.
    std::vector<Json> InboxOf(QORVX::FriendsGame& player) {
        return player.AwaitInbox([this](const std::function<bool()>& condition, float seconds) {
            return RunUntilReally(condition, seconds);
        });
    }

    std::unique_ptr<asyncserver::AsyncServer> server;
    engine::RelayThread relay;
    std::unique_ptr<QORVX::FriendsGame> bea;
};

TEST_F(ChallengeLobbyTest, AChallengeThePlayerAcceptsOpensTheLobbyInTheRoomThatBothNamed) {
    StartGame();
    QORVX::AcceptInvitationWindowControl* window = InvitationWindow();
    ASSERT_TRUE(window);
    // Taken before the invitation goes out, so the answer, the log and the joined session are all
    // compared with a name that did not come from the game.
    const std::string room = bea->Room("deathmatch__holdvane_deathmatch_4");
    bea->Invite("deathmatch__holdvane_deathmatch_4");
    ASSERT_TRUE(RunUntilReally([&] { return Showing(*window); }, 20));
    ASSERT_TRUE(window->InvitationStakeLevel());
    // The category carries the mode in front: "deathmatch__holdvane_deathmatch_4" has to lead to
    // the level "holdvane_deathmatch_4".
    EXPECT_EQ(window->InvitationStakeLevel()->levelId, "holdvane_deathmatch_4") << "the game's own stake level";

    // Play: Bea hears yes and confirms.
    const auto coins = QORVX::BettingCoinsManager::coins();
    // The balance above is read before this press, because accepting leads to the stake being
    // paid.
    window->AcceptButton();
    const std::vector<Json> answers = InboxOf(*bea);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["result"], true);
    EXPECT_EQ(answers[0]["room"], room);
    // The player's yes alone is not the end of the exchange: the room is awaited only after Bea
    // has confirmed it.
    bea->Confirm(room, true);

    ASSERT_TRUE(RunUntilReally([&] { return RoomName() == room; }, 30)) << "in " << RoomName();
    EXPECT_TRUE(log.Contains("Connecting to the given room: " + room));
    // The stake is paid as the battle is agreed, before anything else has selected its level.
    EXPECT_TRUE(QORVX::BettingManager::isStakeBattle);
    EXPECT_EQ(QORVX::BettingCoinsManager::coins(), coins - window->InvitationStakeLevel()->stakeAmount);
    // The room was this challenge's alone: the next battle searches as usual.
    EXPECT_TRUE(AutomatedLobby::ChallengeRoom().empty());
    EXPECT_TRUE(AutomatedLobby::GivenRoom().empty());
    ASSERT_TRUE(QORVX::Matchmaking::Instance());
    EXPECT_TRUE(QORVX::Matchmaking::Instance()->locked);

    // Once the battle's result is in, Bea's next challenge to the same stake is offered again.
    QORVX::MatchmakingManager::ReportResult();
    EXPECT_EQ(QORVX::Client::Instance()->userStatus, QORVX::UserStatus::Active);
    // The first invitation has to be gone before the second is sent, or the wait below would be
    // met by the old window.
    ASSERT_TRUE(RunUntilReally([&] { return !Showing(*window); }, 10));
    bea->Invite("deathmatch__holdvane_deathmatch_4");
    EXPECT_TRUE(RunUntilReally([&] { return Showing(*window); }, 20));
    log.Take(engine::LogLevel::Warning);
    log.Take(engine::LogLevel::Error);
}

// No button is pressed here: the client itself sends the refusal, for a stake level it cannot
// find. Bea still gets exactly one answer, with the room she asked for, so she is not left
// waiting.
TEST_F(ChallengeLobbyTest, AChallengeToAStakeThatIsNotConfiguredIsDeclinedAndNothingShows) {
    StartGame();
    QORVX::AcceptInvitationWindowControl* window = InvitationWindow();
    ASSERT_TRUE(window);
    bea->Invite("deathmatch__gold");
    const std::vector<Json> answers = InboxOf(*bea);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["request"], "response");
    EXPECT_EQ(answers[0]["result"], false);
    EXPECT_EQ(answers[0]["room"], bea->Room("deathmatch__gold"));
    // The answer may reach Bea before the game has drawn again; these frames give a wrongly opened
    // window the chance to show.
    RunFrames(5);
    EXPECT_FALSE(Showing(*window));
    ASSERT_TRUE(QORVX::Matchmaking::Instance());
    EXPECT_TRUE(QORVX::Matchmaking::Instance()->pendingInvitations.empty());
    // A later challenge to a stake that exists is offered as usual.
    bea->Invite("deathmatch__holdvane_deathmatch_4");
    EXPECT_TRUE(RunUntilReally([&] { return Showing(*window); }, 20));
    log.Take(engine::LogLevel::Warning);
}

// The same exchange the other way round: the game invites, Bea answers, and the game confirms.
TEST_F(ChallengeLobbyTest, TheOnlineFriendsRowSendsTheChallengeAndHerYesOpensTheLobbyInTheRoomThatBothNamed) {
    StartGame();
    const std::string own = QORVX::Configuration::PlayerId.value_or("");
    // Friendship and online status are set on the server before the window is opened, so that the
    // list it loads can have her in it.
    bea->client.Admin("Befriend", {{"P", own}, {"F", bea->client.player}});
    bea->client.Call("SetStatus", {{"Us", "active"}});
    auto* ui = Velmoran::UI::UIService::Current();
    auto* friends = ui ? ui->GetWindow<QORVX::ChallengeFriendsWindowControl>() : nullptr;
    ASSERT_TRUE(friends);
    friends->Show();
    engine::Ref<engine::Transform> challenge;
    // The list keeps rows for later; the friend's is the one that shows.
    const auto shownChallenge = [&]() -> engine::Ref<engine::Transform> {
        // The content is looked up anew on each try, and a missing list simply yields no button,
        // so the search can start before the window has built its rows.
        const auto content = friends->Object().GetTransform().Find("Window/List/Content");
        for (int i = 0; content && i < content->ChildCount(); ++i)
            if (auto button = content->Child(i).Find("Challenge"); button && button->Object().ActiveInHierarchy())
                return button;
        return {};
    };
    // The assignment inside the condition keeps the button that ended the wait for the press
    // below.
    ASSERT_TRUE(RunUntilReally([&] { return bool(challenge = shownChallenge()); }, 20));
    RunSeconds(1);
    const auto coins = QORVX::BettingCoinsManager::coins();
    engine::Ref<engine::Button> button = challenge->Object().GetComponent<engine::Button>();
    ASSERT_TRUE(button);
    button->Press();

    // Bea hears the challenge from the player, to the game's own stake, in the room that she names herself.
    const std::string category = "holdvane_deathmatch_4";
    const std::string room = bea->Room(category);
    const std::vector<Json> invitations = InboxOf(*bea);
    ASSERT_EQ(invitations.size(), 1u);
    EXPECT_EQ(invitations[0]["request"], "request");
    EXPECT_EQ(invitations[0]["from"], own);
    EXPECT_EQ(invitations[0]["category"], category);
    EXPECT_EQ(invitations[0]["room"], room);

    bea->Answer(room, true);
    ASSERT_TRUE(RunUntilReally([&] { return RoomName() == room; }, 30)) << "in " << RoomName();
    // Only the confirmation is left in the inbox, since the invitation was handed out by the
    // earlier look.
    const std::vector<Json> confirmations = InboxOf(*bea);
    ASSERT_EQ(confirmations.size(), 1u);
    EXPECT_EQ(confirmations[0]["request"], "confirm");
    EXPECT_EQ(confirmations[0]["result"], true);
    EXPECT_TRUE(QORVX::BettingManager::isStakeBattle);
    // The level's stake is 500, so a player with 2000 coins would be left with 1500.
    EXPECT_EQ(QORVX::BettingCoinsManager::coins(), coins - 500);
    EXPECT_EQ(GameRules::GetGameModeType(), GameModeType::DeathMatch);
    log.Take(engine::LogLevel::Warning);
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
