/*
 * Drives the client's social features end to end: downloading friends, choosing and inviting
 * opponents, the friends' rows, logging in and the connect prompt. Two plain tests check text
 * handling alone; the others share a fixture that runs a game server in the process and signs
 * three more players up on it. A test sets what the test plugin's social network is to answer,
 * calls the client or a window, then runs the game until the request queue is empty or an event
 * has been counted. Most of them begin with StartGame, and those that depend on the downloaded
 * friends run GetFriends before anything else uses them.
 */
#include "async/client/facebook_client.h"
#include "async/client/matchmaking.h"
#include "async/client/pictures_cache.h"
#include "async/client/player_profile.h"
#include "async/client/qorvx_util.h"
#include "async/modes/betting_coins_manager.h"
#include "async/modes/betting_manager.h"
#include "async/screens/social/challenge_friends_window.h"
#include "async/screens/social/fb_prompt_popup.h"
#include "async/support/server_game_test.h"
#include "devtools/testplugins/social_plugins.h"
#include "devtools/testplugins/test_plugins_service.h"
#include "engine/canvas/image.h"
#include "engine/canvas/sprite.h"
#include "engine/io/preferences.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "tools/async-server/server_client.h"

#include <gmock/gmock.h>

namespace QORVX {
namespace {

using asyncserver::testing::GameClient;
using ::testing::ElementsAre;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

TEST(SocialNickname, IsTheFirstWordWithTheInitialsOfTheNextTwo) {
    // Only the first word is kept whole; a fourth word adds nothing, so "Ana Maria Lopez Diaz"
    // gives the same "AnaML" as the three-word name. A doubled or trailing space must not leave a
    // blank or a stray character in the result.
    const std::pair<std::string_view, std::string_view> cases[] = {{"Ramona", "Ramona"},
                                                                   {"Ramona Flowers", "RamonaF"},
                                                                   {"Ana Maria Lopez", "AnaML"},
                                                                   {"Ana Maria Lopez Diaz", "AnaML"},
                                                                   {"Ana  Lopez", "AnaL"},
                                                                   {"Ana ", "Ana"},
                                                                   {"", ""}};
    for (const auto& [full, nickname] : cases)
        EXPECT_EQ(FacebookClient::BuildNickname(full), nickname) << full;
}

TEST(SocialSelectorAnswer, GivesTheSameIdsAsTextOrAsList) {
    const JsonObject text{{"request", "1"}, {"to", "11,22,33"}};
    // The last id is a number on purpose: it has to come out as the text "33", equal to the one
    // cut from the comma-separated form.
    const JsonObject list{{"to", JsonArray{JsonValue("11"), JsonValue("22"), JsonValue(33)}}};
    EXPECT_THAT(FBRequests::OnFriendsSelected(text), ElementsAre("11", "22", "33"));
    EXPECT_EQ(FBRequests::OnFriendsSelected(list), FBRequests::OnFriendsSelected(text));
    // An answer without "to" yields an empty list rather than an error.
    EXPECT_TRUE(FBRequests::OnFriendsSelected({{"request", "1"}}).empty());
}

/// The game's client on the real game server, in this process on a free loopback port, logged in to the desktop
/// social network, whose graph the same server answers; and three other players, of whom Bea and Dana are friends.
class SocialNetworkTest : public ServerGameTest {
protected:
    // Filled in the constructor because GoogleTest runs it before SetUp, so both are in place by
    // the time the base class's SetUp runs.
    SocialNetworkTest() {
        settings = asyncserver::testing::TestSettings();
        nodes = holdvane::FeatureSet() + R"(
            "store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "QORVX": {"dataContainerKey": "Local", "categories": ["open"], "bettingCurrency": "Coins"})";
    }
    void SetUp() override {
        ServerGameTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function. Without this check
        // the code below would go on to use a server that may not have started.
        if (HasFatalFailure())
            return;
        // The order matters: Bea(), Carl() and Dana() pick their client by its index in this list.
        for (const char* name : {"Bea Stone", "Carl", "Dana"}) {
            others.push_back(std::make_unique<GameClient>(server->Port(), settings));
            others.back()->SignUp(name);
        }
        plugins = Velmoran::Core::GetService<Velmoran::TestPlugins::TestPluginsService>();
        // Later code dereferences Node() without asking again, so the test ends here if the
        // service or its node is absent.
        ASSERT_TRUE(plugins && plugins->Node());
        plugins->Node()->social.facebook.isLoggedIn = true;
    }
    void LetGo() override {
        // SetUp can return before plugins is assigned, hence the check for null here.
        if (plugins && plugins->Node())
            plugins->Node()->social.facebook.isLoggedIn = false;
        others.clear();
    }
    void TearDown() override {
        ServerGameTest::TearDown();
        // This count is static and would carry over into the next test of the same process.
        FacebookClient::selectedFriendsCount = 0;
    }

    /// Starts the game's client, waits until the server has confirmed the player's data and the log-in's calls are
    /// through, and makes Bea and Dana his friends.
    FacebookClient& StartGame() {
        StartWithPlayerData();
        // Carl is left out, which gives the tests a player who exists on the server but is no
        // friend. The friendship is made on the server; the tests that need it in the client run
        // GetFriends afterwards.
        for (const GameClient* other : {Bea(), Dana()})
            server->Admin("Befriend", "P=" + Own() + "&F=" + other->player);
        return *FacebookClient::Instance();
    }
    /// Runs the request through the client's queue to its end.
    void Run(std::shared_ptr<Request> request) {
        Client& client = *Client::Instance();
        client.requestQueue.Add(std::move(request));
        // Waits for the whole queue, so requests that were already in it, or that follow from this
        // one, are finished too. On a timeout the assertion leaves only this helper: the test is
        // marked as failed, but its body goes on.
        ASSERT_TRUE(RunUntilReally([&] { return client.requestQueue.IsEmpty(); }, 20));
    }

    // The three accessors lend a pointer that others owns; it is no longer valid once LetGo has
    // cleared the list.
    GameClient* Bea() { return others[0].get(); }
    GameClient* Carl() { return others[1].get(); }
    GameClient* Dana() { return others[2].get(); }

    std::vector<std::unique_ptr<GameClient>> others;
    std::shared_ptr<Velmoran::TestPlugins::TestPluginsService> plugins;
    engine::Tracked listener;
};

TEST_F(SocialNetworkTest, TheFriendsAndTheNameComeFromTheServersPlayersThroughTheSocialNetwork) {
    FacebookClient& social = StartGame();
    std::vector<bool> changes;
    // Keeps the flag of each event, so the checks below see both how often a download was reported
    // and whether it counted as a change.
    social.FriendsListReceived.Add(&listener, [&](bool changed) { changes.push_back(changed); });

    Run(social.GetFriends());
    EXPECT_THAT(social.friendsArray, UnorderedElementsAre(Bea()->player, Dana()->player));
    EXPECT_THAT(social.friendsDictionary,
                UnorderedElementsAre(Pair(Bea()->player, "Bea Stone"), Pair(Dana()->player, "Dana")));
    // The same friends again are no change.
    Run(social.GetFriends());
    // The second download is still announced, with false: listeners get an event for each of the
    // two, not only for the one that brought something new.
    EXPECT_THAT(changes, ElementsAre(true, false));

    Run(Client::Instance()->BuildSetPlayerData("Ramona Flowers", std::nullopt, std::nullopt));
    // The name is first changed on the server and then read back through the social network, so a
    // match shows that both work on the same player. The short name follows the nickname rule:
    // "Ramona" plus the "F" of "Flowers".
    Run(social.GetMyNameRequest());
    EXPECT_EQ(social.name, "Ramona Flowers");
    EXPECT_EQ(social.shortName, "RamonaF");

    // Logged out, the network answers nothing and the download is kept.
    plugins->Node()->social.facebook.isLoggedIn = false;
    Run(social.GetFriends());
    // Still two entries, so the failed request raised no event. It did leave the queue, or Run
    // would have timed out; the failure shows only in the log.
    EXPECT_THAT(changes, ElementsAre(true, false));
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::Contains(::testing::HasSubstr("FB Error")));
}

TEST_F(SocialNetworkTest, TheSelectorLeavesOutFriendsInABattleAndAnInvitationIsRewardedOncePerNewFriend) {
    FacebookClient& social = StartGame();
    plugins->Node()->social.facebook.appRequestResult = Velmoran::TestPlugins::ActionResult::Success;
    plugins->Node()->social.facebook.inviteResult = Velmoran::TestPlugins::ActionResult::Success;
    // Exclusion applies to friends only, so they have to be loaded before SetExcludedFriends.
    Run(social.GetFriends());
    // Only friends are left out, each once: Carl is none, and an empty id is nobody.
    social.SetExcludedFriends({Dana()->player, "", Dana()->player, Carl()->player});
    // Four entries go in and one stays: the empty id, the second Dana and Carl all drop out.
    EXPECT_THAT(social.excludedFriendsIds, ElementsAre(Dana()->player));
    EXPECT_THAT(social.excludedNames, ElementsAre("Dana"));

    int chosen = 0, invitations = 0;
    social.DidChooseFriends.Add(&listener, [&] { ++chosen; });
    Velmoran::TestPlugins::Facebook& network = plugins->Social().facebook;
    network.InviteSuccess.Add(&listener, [&] { ++invitations; });
    // The number passed in is the running total of invitations, not those of this call, which is
    // why the second use passes 2. The selector counts as shown as soon as ChooseOpponent returns;
    // its answer arrives while the game is run afterwards.
    const auto invite = [&](int expected) {
        social.ChooseOpponent();
        EXPECT_TRUE(social.isFriendSelectorShown);
        ASSERT_TRUE(RunUntilReally([&] { return invitations == expected; }, 20));
    };
    // Taken before the first invitation, so the reward is checked as a difference and does not
    // depend on the starting balance.
    const std::int64_t coins = Velmoran::Core::Store->GetCurrencyCount();
    invite(1);
    EXPECT_FALSE(social.isFriendSelectorShown);
    EXPECT_EQ(chosen, 1);
    // Dana is excluded and Carl is no friend, which leaves Bea as the only choice.
    EXPECT_THAT(social.currentOpponentIds, ElementsAre(Bea()->player));
    EXPECT_THAT(social.currentOpponentNames, ElementsAre("Bea Stone"));
    EXPECT_EQ(RewardManager::dailyInvitedFriends(), 1);
    // One new friend pays coinsForInvitedFriend once.
    EXPECT_EQ(Velmoran::Core::Store->GetCurrencyCount(), coins + MultiplayerSettings::coinsForInvitedFriend);

    // Bea again, and Dana now too: only Dana is new.
    social.SetExcludedFriends({});
    invite(2);
    EXPECT_THAT(social.currentOpponentIds, UnorderedElementsAre(Bea()->player, Dana()->player));
    // Both friends were chosen this time, yet the count goes from 1 to 2 and not to 3, because Bea
    // was counted in the first round.
    EXPECT_EQ(RewardManager::dailyInvitedFriends(), 2);
    // The ids already rewarded are kept in the preferences as one string, each with "&" before it,
    // in the order they were invited. Bea stands in it once although she was invited twice.
    EXPECT_EQ(engine::Preferences::Shared().GetString(FacebookClient::invitedPrefsKey),
              "&" + Bea()->player + "&" + Dana()->player);
}

TEST_F(SocialNetworkTest, AFailedSelectorAsksNoNamesAndSendsNoInvitation) {
    FacebookClient& social = StartGame();
    Run(social.GetFriends());
    int chosen = 0, none = 0;
    social.DidChooseFriends.Add(&listener, [&] { ++chosen; });
    social.DidNotChooseAnyFriends.Add(&listener, [&] { ++none; });
    // A selector that the player closes answers with nobody.
    plugins->Node()->social.facebook.appRequestResult = Velmoran::TestPlugins::ActionResult::Success;
    // Both ways of ending with nobody are tried, an empty answer from the custom selector and an
    // empty list of selected friends, and each must raise DidNotChooseAnyFriends once.
    social.FriendsFromCustomFriendSelector({}, {});
    social.FriendsSelectedSuccessful({});
    EXPECT_EQ(none, 2);
    // One that fails ends the selection there.
    plugins->Node()->social.facebook.appRequestResult = Velmoran::TestPlugins::ActionResult::Fail;
    social.SelectFiends();
    ASSERT_TRUE(RunUntilReally([&] { return Client::Instance()->requestQueue.IsEmpty(); }, 20));
    EXPECT_EQ(chosen, 0);
    // A failure must also clear this flag, or the client would still count as being in the middle
    // of an invitation.
    EXPECT_FALSE(social.isInvitingOnFacebook);
    log.Take(engine::LogLevel::Error);
    log.Take(engine::LogLevel::Warning);
}

TEST_F(SocialNetworkTest, AFriendsRowSpinsItsPlaceholderOnlyWhileHisPictureIsOnItsWay) {
    StartGame();
    auto& row = engine::SceneObject::Create("Row");
    auto& picture = engine::SceneObject::Create("Picture", &row.GetTransform());
    // The image sits on a child object, so its turning can be checked apart from the row's own
    // transform.
    engine::Ref<ChallengeFriendPanel> panel = row.AddComponent<ChallengeFriendPanel>();
    panel->pictureImage = picture.AddComponent<engine::Image>();
    panel->rotatedSprite = std::make_shared<engine::Sprite>();
    struct Case {
        const char* what;
        std::optional<std::string> socialId;
        bool pictured;
        // The first three cases keep -1, for no avatar chosen; only the last one sets a real
        // number.
        int avatarId = -1;
    };
    for (const Case& c : {Case{"on the social network", Bea()->player, true}, Case{"not on it", std::nullopt, false},
                          Case{"whose picture cannot be fetched", "nobody", false},
                          Case{"who chose an avatar in its place", Bea()->player, false, 3}}) {
        Friend shown;
        // The player's id is Bea's in every case. Only the social id and the avatar differ, so the
        // outcome depends on those two.
        shown.id = Bea()->player;
        shown.facebookId = c.socialId;
        shown.userData.emplace().avatarId = c.avatarId;
        // The same panel serves all four cases in turn. After the first it holds Bea's picture, so
        // the second also checks that a reused row goes back to the placeholder.
        panel->DisplayValue(std::make_shared<FriendEntry>(shown));
        EXPECT_TRUE(RunUntilReally([&] { return !panel->isRotating; }, 10)) << c.what;
        // Compares pointers: any sprite other than the placeholder object counts as a fetched
        // picture. In the avatar case the placeholder stays although Bea's social id would lead to
        // a picture.
        EXPECT_EQ(panel->pictureImage->Sprite() != panel->rotatedSprite, c.pictured) << c.what;
        // The turning has to be undone when it stops, or the image would stay tilted at whatever
        // angle it had reached.
        EXPECT_EQ(picture.GetTransform().LocalRotation(), engine::Quaternion{}) << c.what;
    }
    log.Take(engine::LogLevel::Warning);
    log.Take(engine::LogLevel::Error);
}

TEST_F(SocialNetworkTest, AFriendsRowShowsHisPresenceAndChallengingHimPicksHimAsTheStakeOpponent) {
    StartGame();
    auto& row = engine::SceneObject::Create("Row");
    auto& indicator = engine::SceneObject::Create("Indicator");
    auto& button = engine::SceneObject::Create("Challenge");
    engine::Ref<ChallengeFriendPanel> panel = row.AddComponent<ChallengeFriendPanel>();
    panel->indicatorImage = indicator.AddComponent<engine::Image>();
    panel->challengeButton = &button;

    struct Case {
        UserStatus status;
        engine::Color tint;
        bool challengeable;
    };
    const engine::Color yellow{1, 0.92156863f, 0.015686275f, 1};
    // Only an active friend can be challenged. Waiting and playing share one tint, so four states
    // make three kinds of presence.
    for (const Case& c :
         {Case{UserStatus::Active, {0, 1, 0, 1}, true}, Case{UserStatus::Offline, {0.5f, 0.5f, 0.5f, 1}, false},
          Case{UserStatus::Waiting, yellow, false}, Case{UserStatus::Playing, yellow, false}}) {
        Friend shown;
        shown.id = Bea()->player;
        shown.name = "Bea Stone";
        shown.status = c.status;
        panel->DisplayValue(std::make_shared<FriendEntry>(shown));
        EXPECT_EQ(panel->indicatorImage->GetColor(), c.tint) << static_cast<int>(c.status);
        EXPECT_EQ(button.ActiveSelf(), c.challengeable) << static_cast<int>(c.status);
    }
    // Three sprites stand for the three kinds of presence; two are not enough, and tints stay.
    const auto sprite = [] { return std::make_shared<engine::Sprite>(); };
    panel->indicators = {sprite(), sprite(), sprite()};
    panel->SetUserIndicator(UserStatus::Waiting);
    // Waiting takes the middle of the three sprites, at index 1.
    EXPECT_EQ(panel->indicatorImage->Sprite(), panel->indicators[1]);

    // A challenge that the player cannot pay is refused with a word, before anything is sent.
    BettingManager::friendToChallenge.reset();
    BettingManager::currentLevel = StakeLevel("duel", 10, 200);
    // The level asks for 200, so 150 is refused; further down exactly 200 is enough, which fixes
    // the limit as inclusive.
    BettingCoinsManager::SetCoins(150);
    panel->ButtonClicked();
    EXPECT_FALSE(BettingManager::friendToChallenge);
    EXPECT_FALSE(Matchmaking::Instance()->IsSendingInvitation());
    EXPECT_TRUE(log.Contains("notEnoughCoinsToChallengeText"));
    // A refusal must leave the balance as it was.
    EXPECT_EQ(BettingCoinsManager::coins(), 150);

    BettingCoinsManager::SetCoins(200);
    panel->ButtonClicked();
    EXPECT_TRUE(Matchmaking::Instance()->IsSendingInvitation());
    ASSERT_TRUE(BettingManager::friendToChallenge);
    // A second press while the first challenge is under way says so, rather than nothing.
    panel->ButtonClicked();
    EXPECT_TRUE(log.Contains("ChallengeUnderWayText"));
    // The refused second press leaves the opponent picked by the first one in place.
    EXPECT_EQ(BettingManager::friendToChallenge->id, Bea()->player);
    EXPECT_EQ(BettingManager::friendToChallenge->name, "Bea Stone");
    // A row given no entry hides itself.
    panel->DisplayValue(nullptr);
    EXPECT_FALSE(row.ActiveSelf());
    // The picked opponent is static and would otherwise still be set when the next test starts.
    BettingManager::friendToChallenge.reset();
    log.Take(engine::LogLevel::Warning);
}

/// The challenge window, counting its loads of the friends.
class CountingChallengeWindow : public ChallengeFriendsWindowControl {
public:
    void GetFriends() override {
        ++loads;
        // The base class still does the loading; the override only counts, so the window behaves
        // as it does in the game.
        ChallengeFriendsWindowControl::GetFriends();
    }
    int loads = 0;
    static void Describe(engine::TypeBuilder<CountingChallengeWindow>& type) {
        type.Name("Tests.CountingChallengeWindow");
        type.Base<ChallengeFriendsWindowControl>();
    }
};

TEST_F(SocialNetworkTest, InvitingWhileLoggedOutLogsInAndThenLoadsTheFriendsOnce) {
    StartGame();
    plugins->Node()->social.facebook.isLoggedIn = false;
    plugins->Node()->social.facebook.loginResult = Velmoran::TestPlugins::ActionResult::Success;
    // The type is registered before AddComponent creates it, under the name and base class given
    // in Describe.
    engine::TypeRegistry::Add<CountingChallengeWindow>();
    auto& object = engine::SceneObject::Create("ChallengeFriends");
    engine::Ref<CountingChallengeWindow> window = object.AddComponent<CountingChallengeWindow>();
    int logins = 0;
    Client::FBLoggedIn.Add(&listener, [&] { ++logins; });

    window->InviteButton();
    // The log-in event alone is not enough to wait for: the friends are loaded through the queue,
    // so the queue has to be empty as well before the loads are counted.
    ASSERT_TRUE(RunUntilReally([&] { return logins == 1 && Client::Instance()->requestQueue.IsEmpty(); }, 20));
    EXPECT_EQ(window->loads, 1);
    // A later log-in is no business of the window's.
    Client::FBLoggedIn.Raise();
    // The window listens for one log-in only, the one its button started. If it kept listening,
    // this event would make it load a second time.
    EXPECT_EQ(window->loads, 1);
    // Logged in, the button opens the friend selector instead.
    window->InviteButton();
    EXPECT_TRUE(FacebookClient::Instance()->isFriendSelectorShown);
    ASSERT_TRUE(RunUntilReally([&] { return Client::Instance()->requestQueue.IsEmpty(); }, 20));
    EXPECT_EQ(window->loads, 1);
    log.Take(engine::LogLevel::Error);
    log.Take(engine::LogLevel::Warning);
}

TEST_F(SocialNetworkTest, ConnectingLogsInThroughTheServersGraphWhateverTheStandInsOwnSetting) {
    StartGame();
    auto& facebook = plugins->Node()->social.facebook;
    facebook.isLoggedIn = false;
    // Set to fail on purpose. The log-in must succeed all the same, because it is the server's
    // graph that decides and not this setting.
    facebook.loginResult = Velmoran::TestPlugins::ActionResult::Fail;
    engine::TypeRegistry::Add<CountingChallengeWindow>();
    auto& object = engine::SceneObject::Create("ChallengeFriends");
    engine::Ref<CountingChallengeWindow> window = object.AddComponent<CountingChallengeWindow>();
    int logins = 0;
    Client::FBLoggedIn.Add(&listener, [&] { ++logins; });
    window->InviteButton();
    ASSERT_TRUE(RunUntilReally([&] { return logins == 1 && Client::Instance()->requestQueue.IsEmpty(); }, 20));
    // The plugin's own flag has to follow the log-in, since it starts as false here.
    EXPECT_TRUE(facebook.isLoggedIn);
    EXPECT_EQ(window->loads, 1);
    for (const auto& line : log.Take(engine::LogLevel::Warning))
        EXPECT_THAT(line, ::testing::Not(::testing::HasSubstr("social network failed")));
    log.Take(engine::LogLevel::Error);
}

TEST_F(SocialNetworkTest, ConnectedThePlayerIsKnownByHisPlayerIdAndHisPictureComesFromTheGraph) {
    StartGame();
    auto& facebook = plugins->Node()->social.facebook;
    facebook.isLoggedIn = false;
    facebook.loginResult = Velmoran::TestPlugins::ActionResult::Success;
    engine::TypeRegistry::Add<CountingChallengeWindow>();
    auto& object = engine::SceneObject::Create("ChallengeFriends");
    engine::Ref<CountingChallengeWindow> window = object.AddComponent<CountingChallengeWindow>();
    int logins = 0;
    Client::FBLoggedIn.Add(&listener, [&] { ++logins; });
    window->InviteButton();
    ASSERT_TRUE(RunUntilReally([&] { return logins == 1 && Client::Instance()->requestQueue.IsEmpty(); }, 20));
    // Not the stand-in's placeholder id, whose picture the graph does not have.
    EXPECT_EQ(PlayerProfile::facebookId(), Own());
    const auto link = QORVXUtil::GetPictureURL(PlayerProfile::facebookId());
    ASSERT_TRUE(link);
    // Has three states: empty while no answer has come, false for an answer without a picture and
    // true for one with it. The wait below ends on either answer, and only then is the result
    // checked.
    std::optional<bool> pictured;
    PicturesCache::GetPictureOrNone(
        *link, [&](const std::string&, std::shared_ptr<engine::Sprite> sprite) { pictured = sprite != nullptr; });
    ASSERT_TRUE(RunUntilReally([&] { return pictured.has_value(); }, 10));
    EXPECT_TRUE(*pictured) << *link;
    log.Take(engine::LogLevel::Error);
    log.Take(engine::LogLevel::Warning);
}

TEST_F(SocialNetworkTest, TheConnectPromptOpensEveryFewRoundsOnlyWhileAllowedAndLoggedOut) {
    auto& object = engine::SceneObject::Create("Prompt");
    engine::Ref<FBPromptPopup> prompt = object.AddComponent<FBPromptPopup>();
    MultiplayerSettings::randomRoundsToFBPrompt = 3;
    // Plays the given number of rounds and returns, round by round, whether the prompt opened.
    const auto rounds = [&](int count, bool show) {
        std::vector<bool> opened;
        for (int i = 0; i < count; ++i)
            opened.push_back(prompt->IncrementCounter(show));
        return opened;
    };
    // Not allowed, as it starts, or logged in: never, and nothing is counted.
    EXPECT_THAT(rounds(4, true), ElementsAre(false, false, false, false));
    prompt->dontShowFbPrompt = false;
    // The prompt is allowed now, but the fixture's SetUp has logged the player in, so it still
    // stays shut.
    EXPECT_THAT(rounds(4, true), ElementsAre(false, false, false, false));
    // The eight rounds so far left the counter at 0. Had they counted, the prompt would not come
    // exactly on the third round below.
    EXPECT_EQ(MultiplayerState::FBPromptCounter(), 0);

    plugins->Node()->social.facebook.isLoggedIn = false;
    // With the setting at 3, rounds one and two only count and the third opens the prompt;
    // counting then starts over, so the next one is the sixth.
    EXPECT_THAT(rounds(6, true), ElementsAre(false, false, true, false, false, true));
    EXPECT_TRUE(prompt->popupShown);
    prompt->CloseButton();
    EXPECT_FALSE(object.ActiveSelf());
    // A round where the popup may not show keeps counting past the due one.
    EXPECT_THAT(rounds(4, false), ElementsAre(false, false, false, false));
    // Four rounds were counted while the popup could not show, one more than the 3 needed. The
    // fifth opens it, so the rule is "at least 3": a test for exactly 3, or for multiples of 3,
    // would miss it.
    EXPECT_THAT(rounds(1, true), ElementsAre(true));
}

} // namespace
} // namespace QORVX
