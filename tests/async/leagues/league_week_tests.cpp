#include "async/client/qorvx_requests.h"
#include "async/support/server_game_test.h"

#define CPPHTTPLIB_OPENSSL_SUPPORT
#include <gmock/gmock.h>
#include <httplib.h>

namespace QORVX {
namespace {

constexpr std::int64_t Day = 86400;
constexpr std::int64_t Week = 7 * Day;

asyncserver::ServerSettings Settings() {
    asyncserver::ServerSettings settings;
    settings.applicationId = "7";
    settings.applicationCode = "league-application-code";
    settings.sessionSalt = "a:0123456789abcdefghijklmnopqrstu:";
    settings.rewardCode = "league-rewards";
    settings.leagueCount = 3;
    settings.leagueRewardPlaces = 1;
    settings.leagueRewards = {{{"COINS", 100}}, {{"COINS", 250}, {"COINS2", 3}}};
    return settings;
}

/// The game's framework with its data container, and the real game server on a free loopback port of this process.
/// The game manages its league itself: last week's first place moves up one league.
class LeagueWeekTest : public ServerGameTest {
protected:
    LeagueWeekTest() {
        settings = Settings();
        nodes = holdvane::FeatureSet() + R"(
            "store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "QORVX": {"dataContainerKey": "Local", "leagueManagedByClient": true, "categories": ["open"],
                      "leagues": [{"leagueName": "Bronze"}, {"leagueName": "Silver"}, {"leagueName": "Gold"}]},
            "Leagues": {"useTheSamePromotionRangesForAllLeagues": true,
                        "leagues": [{"promotionRanges": [{"from": 1, "to": 1, "promotion": 1}]}]})";
    }
    void SetUp() override {
        ServerGameTest::SetUp();
        Betting::PromotedToLeague.Add(&listener,
                                      [this](const PromotedToLeagueEventArgs& args) { promotions.push_back(args); });
    }

    /// Starts the game's client on the server, with the secrets of the settings both share, and waits until the
    /// player's data, his league and the reward check are done.
    Client& StartGame(std::string rewardCode = Settings().rewardCode) {
        Client& client = StartClient(rewardCode);
        EXPECT_TRUE(RunUntilReally(
            [&] { return MultiplayerState::isInitialized && PlayerProfile::isAssignedToLeague && Idle(client); }, 20));
        return client;
    }

    /// Plays a room of one and reports the player's score, as a finished battle does.
    void Score(Client& client, float score) {
        std::optional<std::string> room;
        client.requestQueue.Add(QORVXRequests::FillUpRoom([&](const FillUpRoomArgs& args) { room = args.roomId; }, 1,
                                                          std::string("open"), std::string("match"), false));
        ASSERT_TRUE(RunUntilReally([&] { return Idle(client); }, 20));
        ASSERT_TRUE(room);
        bool reported = false;
        client.requestQueue.Add(QORVXRequests::ReportRoomScore(
            [&] { reported = true; }, room, {{Configuration::PlayerId, 1, score}}, std::string("match")));
        ASSERT_TRUE(RunUntilReally([&] { return Idle(client); }, 20));
        ASSERT_TRUE(reported);
    }

    /// The server's clock a minute past the start of the next league week, through its loopback admin call.
    void EndTheWeek() {
        httplib::Client admin("127.0.0.1", server->Port());
        const std::int64_t now = server->Now();
        const std::int64_t seconds = Week - (now - 4 * Day) % Week + 60;
        const auto answer =
            admin.Post("/admin/AdvanceClock", fmt::format("seconds={}", seconds), "application/x-www-form-urlencoded");
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 200) << answer->body;
    }

    std::vector<PromotedToLeagueEventArgs> promotions;
};

TEST_F(LeagueWeekTest, AWeeksResultMovesTheLeagueAtTheNextStartAndItsRewardArrivesOnce) {
    Client* client = &StartGame();
    // A new player is placed in the first league by the game itself.
    EXPECT_EQ(PlayerProfile::league(), 0);
    EXPECT_TRUE(promotions.empty());
    Score(*client, 500);
    const int week = MultiplayerState::week();

    EndTheWeek();
    ForgetTheRun();
    Restart();
    std::vector<std::vector<Reward>> received;
    std::string checkStamp;
    const auto listen = [&](Client& started) {
        started.RewardReceived.Add(&listener, [&](const std::vector<Reward>& list) { received.push_back(list); });
        started.RewardReceivedFromServer.Add(&listener, [&](const std::string&, const std::string&, const std::string&,
                                                            const std::string& stamp) { checkStamp = stamp; });
    };
    // A reward whose signature does not hold (here: signed with another code than this run's) is not confirmed,
    // and stays waiting on the server.
    Configure("forged-reward!");
    Client& forged = Client::Initialize();
    listen(forged);
    client = &StartGame("forged-reward!");
    ASSERT_EQ(client, &forged);
    EXPECT_FALSE(checkStamp.empty());
    EXPECT_TRUE(received.empty());
    EXPECT_FALSE(RewardManager::Rewards());
    MultiplayerSettings::rewardCode = Settings().rewardCode;
    client->GetRewardRequest();
    ASSERT_TRUE(RunUntilReally([&] { return Idle(*client) && !received.empty(); }, 20));

    // Last week's first place moved the player up one league.
    EXPECT_EQ(PlayerProfile::league(), 1);
    EXPECT_EQ(PlayerProfile::previousLeagueWeek(), week);
    ASSERT_EQ(promotions.size(), 1u);
    EXPECT_EQ(promotions[0].oldLeague, 0);
    EXPECT_EQ(promotions[0].newLeague, 1);
    EXPECT_EQ(promotions[0].previousLeagueWeek, week);
    ASSERT_EQ(received.size(), 1u);
    ASSERT_EQ(received[0].size(), 1u);
    EXPECT_EQ(received[0][0].name, fmt::format("league_{}", week));
    EXPECT_EQ(received[0][0].items, (std::map<std::string, std::int32_t>{{"COINS", 100}}));
    EXPECT_EQ(RewardManager::Rewards(), received[0]);
    ASSERT_TRUE(RewardManager::GetRewards());
    EXPECT_EQ(RewardManager::GetRewards()->totalWinnings, 100);
    EXPECT_EQ(RewardManager::GetRewards()->place, 1);

    // Replayed: a second confirmation of the same check is refused, and another check finds nothing.
    bool confirmed = false;
    std::string refusal;
    auto replay = QORVXRequests::AuthReward([&](const AuthRewardArgs&) { confirmed = true; }, checkStamp);
    replay->errorHandlers.push_back([&](ErrorType, const std::string& error, Request&) { refusal = error; });
    client->requestQueue.Add(replay);
    client->GetRewardRequest();
    ASSERT_TRUE(RunUntilReally([&] { return Idle(*client); }, 20));
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(refusal, "200");
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(RewardManager::Rewards()->size(), 1u);
    // The reward survives a restart until a screen shows it.
    ForgetTheRun();
    Restart();
    EXPECT_EQ(RewardManager::Rewards()->size(), 1u);
}

} // namespace
} // namespace QORVX
