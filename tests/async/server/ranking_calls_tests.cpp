/*
 * Runs the game's client against the game's own server in one process and follows ranking calls
 * from the request to the parsed record. Most calls go through Ask, which queues a request, runs
 * until an answer or an error has come and the client is idle, and returns the record or leaves
 * the server's code in `error`. A test starts the game first, as that sets `client` and `me`, then
 * fills tables with seeded players through admin calls and compares what different calls say of
 * the same rows. Scores, fills and clock changes add up on the server, so their order matters.
 */
#include "async/client/pictures_cache.h"
#include "async/client/qorvx_requests.h"
#include "async/modes/betting_statistics.h"
#include "async/support/server_game_test.h"

#include <gmock/gmock.h>

#include <numeric>
#include <set>
#include <tuple>

namespace QORVX {
namespace {

using ::testing::Each;
using ::testing::Eq;

asyncserver::ServerSettings Settings() {
    asyncserver::ServerSettings settings;
    settings.applicationId = "7";
    settings.applicationCode = "ranking-application-code";
    settings.sessionSalt = "a:0123456789abcdefghijklmnopqrstu:";
    settings.rewardCode = "ranking-reward";
    settings.leagueCount = 3;
    // The tests here play in league 0, whose whole reward is 100 COINS, so an amount in a row
    // equals its percentage.
    settings.leagueRewards = {{{"COINS", 100}}, {{"COINS", 250}, {"COINS2", 3}}};
    // Pairs of a last place and a percentage: place 1 gets 100, places 2 and 3 get 50, places 4 to
    // 10 get 20, and later places get nothing.
    settings.leagueRewardTiers = {{1, 100}, {3, 50}, {10, 20}};
    settings.leagueNames = {"deathmatch_1"};
    return settings;
}

/// The game's client started as the game starts it, against the game's own server in this process on a free
/// loopback port; the game manages its league and keeps its statistics on the server.
class RankingCallsTest : public ServerGameTest {
protected:
    RankingCallsTest() {
        // Set in the constructor because SetUp runs after it, so whatever is started there or
        // later finds both texts in place.
        settings = Settings();
        nodes = holdvane::FeatureSet() + R"(
            "store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "QORVX": {"dataContainerKey": "Local", "leagueManagedByClient": true, "saveStatsOnServer": true,
                      "categories": ["open"],
                      "leagues": [{"leagueName": "Bronze"}, {"leagueName": "Silver"}, {"leagueName": "Gold"}]},
            "Leagues": {"useTheSamePromotionRangesForAllLeagues": true,
                        "leagues": [{"promotionRanges": [{"from": 1, "to": 1, "promotion": 1}]}]})";
    }

    /// Waits until the player's data, his league and the reward check are done.
    Client& StartGame() {
        // Stored before the wait, since Idle() without an argument reads through this pointer. The
        // wait uses EXPECT, as ASSERT cannot be used in a function that returns a value.
        client = &StartClient();
        EXPECT_TRUE(RunUntilReally(
            [&] { return MultiplayerState::isInitialized && PlayerProfile::isAssignedToLeague && Idle(); }, 20));
        // Read after the wait, when the start has settled which player this is.
        me = PlayerProfile::playerId();
        return *client;
    }
    using ServerGameTest::Idle;
    // An overload declared here hides the base's Idle, which takes the client; the using line
    // above keeps both callable.
    bool Idle() { return Idle(*client); }

    /// Sends a call of the catalogue through the client's queue and gives its record, or none with `error` set to
    /// the server's code.
    template <class T, class Build>
    std::optional<T> Ask(Build build) {
        // The callbacks write to these locals by reference, so the call has to be over before Ask
        // returns. That is why the wait below asks for an idle client as well as for `done`.
        std::optional<T> record;
        bool done = false;
        // Cleared for each call, so a code read after Ask belongs to the latest request and not to
        // an earlier one.
        error.clear();
        auto request = build([&](const T& answer) {
            record = answer;
            done = true;
        });
        // Attached while the request is still outside the queue, so that an error cannot arrive
        // before there is a handler for it. Setting `done` here too lets a refused call end the
        // wait with an empty record instead of running into the time limit.
        request->errorHandlers.push_back([&](ErrorType, const std::string& text, Request&) {
            error = text;
            done = true;
        });
        client->requestQueue.Add(request);
        EXPECT_TRUE(RunUntilReally([&] { return done && Idle(); }, 20));
        return record;
    }
    // Reads the week's league points, which ScoreInLeague feeds. The scores sent by
    // ReportHighscore belong to the category tables that Challenges reads, so a test has to pair
    // the right report with the right table.
    std::optional<GetRankingsArgs> World(int top, std::optional<int> from, bool country = false,
                                         std::optional<std::string> category = std::nullopt) {
        return Ask<GetRankingsArgs>(
            [&](auto done) { return QORVXRequests::GetLeagueHighscoresWeekly(done, top, from, country, category); });
    }
    std::optional<GetRankingsArgs> League() {
        return Ask<GetRankingsArgs>(
            [](auto done) { return QORVXRequests::GetLeagueList(done, std::nullopt, std::nullopt, false); });
    }
    // The bounds are texts in two notations: "x5" is the fifth place from the top, while "-3",
    // "+3" or "3" is a step from the player's own place.
    std::optional<GetRankingsArgs> Challenges(const std::string& from, const std::string& to, bool country = false) {
        return Ask<GetRankingsArgs>(
            [&](auto done) { return QORVXRequests::GetChallenges(done, from, to, country, std::string("open")); });
    }
    // Drops the record, so whether the score arrived shows in the tables a test asks for
    // afterwards.
    void ReportHighscore(float score) {
        Ask<ReportScoreArgs>(
            [&](auto done) { return QORVXRequests::ReportHighscore(done, std::string("open"), score, std::nullopt); });
    }
    /// The player's data sent again, as the game sends it after a battle.
    void SendPlayerData() {
        client->SetPlayerDataRequest(PlayerProfile::myNickname(), std::nullopt, std::nullopt);
        ASSERT_TRUE(RunUntilReally([&] { return Idle(); }, 20));
    }
    /// Plays a room of one and reports the player's points, as a finished battle does.
    void ScoreInLeague(float points) {
        // Two requests in order: the room's id comes back through the first callback, and the
        // score can be reported only with that id, hence the wait and the check between them.
        std::optional<std::string> room;
        client->requestQueue.Add(QORVXRequests::FillUpRoom([&](const FillUpRoomArgs& args) { room = args.roomId; }, 1,
                                                           std::string("open"), std::string("match"), false));
        ASSERT_TRUE(RunUntilReally([&] { return Idle(); }, 20));
        ASSERT_TRUE(room);
        client->requestQueue.Add(
            QORVXRequests::ReportRoomScore(nullptr, room, {{me, 1, points}}, std::string("match")));
        ASSERT_TRUE(RunUntilReally([&] { return Idle(); }, 20));
    }
    /// An admin call, as the server takes it from loopback; gives the answer's body.
    std::string Admin(const std::string& call, const std::string& form) { return server->Admin(call, form); }
    // The answer is examined as raw text. A failed ASSERT in a helper leaves just the helper: the
    // test is marked as failed but goes on.
    void Fill(const std::string& form) { ASSERT_THAT(Admin("Fill", form), ::testing::HasSubstr("\"Ss\":true")); }

    // A row without an id gives "", so positions in the result still match the rows.
    static std::vector<std::string> Ids(const std::vector<Ranking>& rows) {
        std::vector<std::string> ids;
        for (const Ranking& row : rows)
            ids.push_back(row.id.value_or(""));
        return ids;
    }
    static std::vector<int> Ranks(const std::vector<Ranking>& rows) {
        std::vector<int> ranks;
        for (const Ranking& row : rows)
            ranks.push_back(row.rank);
        return ranks;
    }
    // RanksFrom(41, 3) gives 41, 42, 43. The count must not be negative, as the cast would turn it
    // into a huge size.
    static std::vector<int> RanksFrom(int first, int count) {
        std::vector<int> ranks(static_cast<std::size_t>(count));
        std::iota(ranks.begin(), ranks.end(), first);
        return ranks;
    }

    Client* client = nullptr;
    std::string me;
    std::string error;
};

TEST_F(RankingCallsTest, TheWeeksWorldCountryAndLeagueTablesAnswerTheLeaderboardsTabs) {
    StartGame();
    ScoreInLeague(1235);
    // With the player's own row the 100 made-up ones make 101, so a first page of 100 leaves one
    // row for the page that starts at place 101.
    Fill("count=100&seed=7");

    // The world: every player of the week's league table, best first, in pages of up to a hundred.
    const auto world = World(100, std::nullopt);
    ASSERT_TRUE(world && world->rankings);
    ASSERT_EQ(world->rankings->size(), 100u);
    EXPECT_EQ(world->totalRecordsCount, 101);
    EXPECT_EQ(world->week, MultiplayerState::week());
    EXPECT_GT(world->secondsToEnd.value_or(0), 0);
    const auto rest = World(100, 101);
    ASSERT_TRUE(rest && rest->rankings);
    ASSERT_EQ(rest->rankings->size(), 1u);
    std::vector<Ranking> all = *world->rankings;
    all.push_back(rest->rankings->front());
    // Joined, the two pages must number the places from 1 to 101 without a gap or a repeat, which
    // a page boundary off by one would break.
    EXPECT_EQ(Ranks(all), RanksFrom(1, 101));
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        // rank counts from 1 and realRank() from 0, so the latter is the row's index in a table
        // that starts at the top.
        EXPECT_EQ(all[i].realRank(), static_cast<int>(i));
        EXPECT_EQ(all[i].league, 0);
        if (i > 0) {
            // Equal scores are allowed next to each other; a rise is not.
            EXPECT_LE(all[i].score, all[i - 1].score);
        }
        ASSERT_TRUE(all[i].userData);
        EXPECT_TRUE(all[i].userData->stats || all[i].id == me);
    }
    ASSERT_TRUE(world->userRanking);
    EXPECT_EQ(world->userRanking->id, me);
    EXPECT_EQ(world->userRanking->score, 1235);
    // Using realRank() as an index works because `all` holds the table from its first place on.
    EXPECT_EQ(all[static_cast<std::size_t>(world->userRanking->realRank())].id, me);

    // The player's country: the same table, only its players, ranked among themselves.
    const auto country = World(100, std::nullopt, true);
    ASSERT_TRUE(country && country->rankings);
    // Counted from the world table and not written as a number, because the seeded fill decides
    // how many players share "en".
    const auto countryRows =
        std::count_if(all.begin(), all.end(), [](const Ranking& row) { return row.country == "en"; });
    EXPECT_EQ(country->totalRecordsCount, countryRows);
    EXPECT_THAT(*country->rankings, Each(::testing::Field(&Ranking::country, Eq("en"))));
    EXPECT_EQ(Ranks(*country->rankings), RanksFrom(1, static_cast<int>(countryRows)));
    ASSERT_TRUE(country->userRanking);
    // Leaving out players of other countries can only move him up or keep him where he is: 40th in
    // the world is 40th or better in his country.
    EXPECT_LE(country->userRanking->rank, world->userRanking->rank);

    // The league: the player's group of thirty, each place with the share of the reward that the week's end pays.
    const auto league = League();
    ASSERT_TRUE(league && league->rankings);
    ASSERT_EQ(league->rankings->size(), 30u);
    EXPECT_EQ(league->league, 0);
    ASSERT_TRUE(league->userRanking);
    EXPECT_EQ(league->userRanking->id, me);
    std::vector<int> coins;
    for (const Ranking& row : *league->rankings)
        coins.push_back(row.rewardAmount());
    // The widest tier is written first and the narrower ones over it, which gives 100, then 50
    // twice, 20 seven times and 0 for the remaining twenty places.
    std::vector<int> wanted(30, 0);
    std::fill_n(wanted.begin(), 10, 20);
    std::fill_n(wanted.begin(), 3, 50);
    wanted[0] = 100;
    EXPECT_EQ(coins, wanted);
    // The last argument, true here, asks for rows without user data.
    const auto bare = Ask<GetRankingsArgs>(
        [](auto done) { return QORVXRequests::GetLeagueList(done, std::nullopt, std::nullopt, true); });
    ASSERT_TRUE(bare && bare->rankings);
    EXPECT_THAT(*bare->rankings, Each(::testing::Field(&Ranking::userData, Eq(std::nullopt))));
}

TEST_F(RankingCallsTest, TheWeeksEndPaysThePlaceTheShareOfTheRewardThatItsRowShowed) {
    StartGame();
    // 29 made-up players and the player fill one group of thirty, so the places in it are known.
    Fill("count=29&seed=4");
    const auto before = League();
    ASSERT_TRUE(before && before->rankings && before->rankings->size() == 30u);
    const float first = before->rankings->at(0).score, second = before->rankings->at(1).score;
    ASSERT_GT(first, second);
    // Points between the first's and the second's make the player second.
    ScoreInLeague(second + 5);
    const auto league = League();
    ASSERT_TRUE(league && league->userRanking);
    ASSERT_EQ(league->userRanking->rank, 2);
    EXPECT_EQ(league->userRanking->rewardAmount(), 50);

    // Weeks turn on Monday at 00:00 UTC, and the epoch was a Thursday, so taking off 4 days makes
    // the remainder the seconds since Monday. On a Wednesday at noon that is 216000, leaving
    // 388800 to the turn, and 60 more put the clock past it. Exactly at the turn the remainder is
    // 0 and a whole week is added.
    const std::int64_t now = server->Now(), week = 7 * 86400;
    ASSERT_THAT(Admin("AdvanceClock", fmt::format("seconds={}", week - (now - 4 * 86400) % week + 60)),
                ::testing::HasSubstr("\"Ss\":true"));
    // The game's next start finds the reward waiting.
    ForgetTheRun();
    StartGame();
    // Rewards() can be null until the check has been answered, so the wait includes it before it
    // is read.
    ASSERT_TRUE(RunUntilReally([&] { return Idle() && RewardManager::Rewards(); }, 20));
    ASSERT_EQ(RewardManager::Rewards()->size(), 1u);
    // Half of league 0's 100 COINS: the amount paid equals the one that the row for place 2 showed
    // before the week ended.
    EXPECT_EQ(RewardManager::Rewards()->front().items, (std::map<std::string, std::int32_t>{{"COINS", 50}}));
}

// Needs no running server, since loading the settings file is the whole subject.
TEST(RankingRewardTiers, TiersThatDoNotRiseOrGiveMoreThanAllAreNamedWithTheFile) {
    engine::TemporaryFolder folder;
    // The same for all three files, so the tiers are the one thing that differs between them.
    const std::string secrets =
        R"("applicationId": "1", "applicationCode": "c", "sessionSalt": "s", "rewardCode": "r")";
    // The faults in turn: a second tier that ends at the same place as the first, a share above
    // 100 percent, and a tier without its percentage.
    for (const std::string tiers : {R"([{"to": 3, "percent": 50}, {"to": 3, "percent": 20}])",
                                    R"([{"to": 1, "percent": 150}])", R"([{"to": 1}])"}) {
        SCOPED_TRACE(tiers);
        const auto file = folder.Write("settings.json", "{" + secrets + R"(, "leagueRewardTiers": )" + tiers + "}");
        try {
            asyncserver::ServerSettings::Load(file.string());
            // Reached only if Load does not throw. It records the failure without throwing, so the
            // loop goes on to the next case.
            ADD_FAILURE() << "loaded";
        } catch (const std::exception& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr(file.string()));
        }
    }
}

TEST_F(RankingCallsTest, AFillIsTheSameForTheSameSeedAndItsPagesOfFortyAnswerAsAsked) {
    StartGame();
    // C names the category, so the three fills make three separate tables: two with the same seed
    // and one with another.
    Fill("count=100&seed=7&C=a");
    Fill("count=100&seed=7&C=b");
    Fill("count=100&seed=8&C=c");
    const auto a = World(100, std::nullopt, false, "a"), b = World(100, std::nullopt, false, "b"),
               c = World(100, std::nullopt, false, "c");
    ASSERT_TRUE(a && b && c && a->rankings && b->rankings && c->rankings);
    ASSERT_EQ(a->rankings->size(), 100u);
    EXPECT_EQ(a->totalRecordsCount, 100);
    // Compares rows in order with their scores, names and countries, so equal seeds must agree in
    // more than the ids. The id is read without a test, so each row has to have one.
    const auto Table = [](const GetRankingsArgs& args) {
        std::vector<std::tuple<std::string, float, std::string, std::string>> rows;
        for (const Ranking& row : *args.rankings)
            rows.emplace_back(*row.id, row.score, row.nickname.value_or(""), row.country.value_or(""));
        return rows;
    };
    EXPECT_EQ(Table(*a), Table(*b));
    EXPECT_NE(Ids(*a->rankings), Ids(*c->rankings));

    // Varied enough to look like players: many names and countries, a few without points or country.
    std::set<std::string> names, countries;
    // The count adds the comparison itself, which is 1 for a row without points and 0 otherwise. A
    // missing country goes into the set as "", which the check below expects to find.
    int scoreless = 0;
    for (const Ranking& row : *a->rankings) {
        names.insert(row.nickname.value_or(""));
        countries.insert(row.country.value_or(""));
        scoreless += row.score == 0;
    }
    EXPECT_GT(names.size(), 60u);
    EXPECT_GT(countries.size(), 10u);
    EXPECT_TRUE(countries.contains(""));
    EXPECT_GT(scoreless, 5);

    std::vector<std::string> paged;
    // Pairs of a first place and the rows expected from it. The last page asks for 40 like the
    // others but finds 20, since the table ends at 100.
    for (const auto& [from, rows] : std::vector<std::pair<int, int>>{{1, 40}, {41, 40}, {81, 20}}) {
        const auto page = World(40, from, false, "a");
        ASSERT_TRUE(page && page->rankings);
        EXPECT_EQ(Ranks(*page->rankings), RanksFrom(from, rows));
        const auto ids = Ids(*page->rankings);
        paged.insert(paged.end(), ids.begin(), ids.end());
    }
    // Joined, the pages must give the same order as the single page of a hundred; a row that
    // changed its place between two requests would show here.
    EXPECT_EQ(paged, Ids(*a->rankings));
}

TEST_F(RankingCallsTest, RangesAreRowsFromTheTopOrStepsAroundThePlayer) {
    StartGame();
    Fill("count=100&seed=3&scores=open");
    ReportHighscore(5000.5f);
    // The player's own row comes with the answer whatever range is asked for, so a range of one
    // row is enough to learn his place.
    const auto mine = Challenges("x1", "x1");
    ASSERT_TRUE(mine && mine->userRanking);
    const int own = mine->userRanking->rank;
    // Places from 11 to 91 leave ten rows on both sides of him among the 101, so "-10" to "+10"
    // gives the full 21 rows and is not cut at an end.
    ASSERT_GT(own, 10);
    ASSERT_LE(own + 10, 101);

    struct Case {
        std::string from, to;
        int first, count;
    };
    // Ranges are cut to fit: x81 to x120 ends at 101 and gives 21 rows, x1 to x100000 stops at 100
    // rows, and x0 counts as x1. A range whose end lies before its start gives the row at its
    // start. A step without a sign counts as plus, so "-3" to "3" gives 7 rows.
    for (const Case& range : std::vector<Case>{{"x1", "x40", 1, 40},
                                               {"x41", "x80", 41, 40},
                                               {"x81", "x120", 81, 21},
                                               {"-10", "+10", own - 10, 21},
                                               {"-3", "3", own - 3, 7},
                                               {"x1", "x100000", 1, 100},
                                               {"x0", "x2", 1, 2},
                                               {"x50", "x10", 50, 1}}) {
        SCOPED_TRACE(range.from + " " + range.to);
        const auto challenges = Challenges(range.from, range.to);
        // GetHighscores takes the end of the range before its start, the other way round from
        // GetChallenges. Both are texts, so the compiler would not notice a swap.
        const auto highscores = Ask<GetRankingsArgs>([&](auto done) {
            return QORVXRequests::GetHighscores(done, std::string("open"), range.to, range.from, false, false);
        });
        ASSERT_TRUE(challenges && challenges->rankings && highscores && highscores->rankings);
        EXPECT_EQ(Ranks(*challenges->rankings), RanksFrom(range.first, range.count));
        EXPECT_EQ(Ids(*highscores->rankings), Ids(*challenges->rankings));
        EXPECT_EQ(challenges->totalRecordsCount, 101);
        EXPECT_EQ(challenges->userRanking->rank, own);
    }
    const auto around = Challenges("-10", "+10");
    ASSERT_TRUE(around && around->rankings);
    // Ten rows stand before him in this range, so he is at index 10.
    EXPECT_EQ(around->rankings->at(10).id, me);

    const auto country = Challenges("x1", "x40", true);
    ASSERT_TRUE(country && country->rankings);
    EXPECT_THAT(*country->rankings, Each(::testing::Field(&Ranking::country, Eq("en"))));
    EXPECT_THAT(Ids(*country->rankings), ::testing::Contains(me));

    // These are refused, not cut to fit: words in place of numbers, a missing number, two signs,
    // and a number too large for 64 bits. Compare x100000 above, which is large but readable and
    // is merely limited.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"abc", "x10"}, {"x1", "ten"}, {"x", "x5"}, {"+-3", "x2"}, {"x1", "99999999999999999999"}}) {
        SCOPED_TRACE(from + " " + to);
        EXPECT_FALSE(Challenges(from, to));
        EXPECT_EQ(error, "100");
    }
}

TEST_F(RankingCallsTest, TheLeagueViewsCategoryRanksTheWeeksLeagueTable) {
    StartGame();
    ScoreInLeague(777);
    Fill("count=50&seed=6&friend=" + me);
    const auto world = World(100, std::nullopt);
    ASSERT_TRUE(world && world->userRanking);
    // The category "league" leads this call to the week's league table and away from the high
    // scores, so place and points must match those that World gives.
    const auto around = Ask<GetRankingsArgs>(
        [](auto done) { return QORVXRequests::GetChallenges(done, "-10", "+10", false, std::string("league")); });
    ASSERT_TRUE(around && around->rankings && around->userRanking) << error;
    EXPECT_EQ(around->userRanking->rank, world->userRanking->rank);
    EXPECT_EQ(around->userRanking->score, 777);
    // The 50 made-up players and the player himself.
    EXPECT_EQ(around->totalRecordsCount, 51);
    EXPECT_GT(around->secondsToEnd.value_or(0), 0);
    EXPECT_THAT(*around->rankings, Each(::testing::Field(&Ranking::league, Eq(0))));
    const auto friends = Ask<GetRankingsArgs>(
        [](auto done) { return QORVXRequests::GetFriendsChallenges(done, std::string("league")); });
    ASSERT_TRUE(friends && friends->rankings);
    EXPECT_EQ(friends->rankings->size(), 6u) << "the player and every tenth made-up player";

    // Asked by one of its names, the week's league is the same group; another category holds no league.
    const auto unnamed = Ask<GetRankingsArgs>(
        [](auto done) { return QORVXRequests::GetLeagueList(done, std::nullopt, std::nullopt, false); });
    // "deathmatch_1" is the one name in the settings' leagueNames, so it leads to the same group
    // as no name does. "deathmatch_2" is not listed there.
    const auto named = Ask<GetRankingsArgs>(
        [](auto done) { return QORVXRequests::GetLeagueList(done, std::nullopt, std::string("deathmatch_1"), false); });
    const auto other = Ask<GetRankingsArgs>(
        [](auto done) { return QORVXRequests::GetLeagueList(done, std::nullopt, std::string("deathmatch_2"), false); });
    ASSERT_TRUE(unnamed && named && other && unnamed->rankings && named->rankings) << error;
    EXPECT_GT(unnamed->rankings->size(), 1u);
    EXPECT_EQ(named->rankings->size(), unnamed->rankings->size());
    ASSERT_TRUE(named->userRanking);
    EXPECT_EQ(named->userRanking->score, 777);
    // An answer without a table and one with an empty table both count as no league.
    EXPECT_TRUE(!other->rankings || other->rankings->empty());
}

TEST_F(RankingCallsTest, FriendsFormsRankThePlayerAmongHisFriendsOnly) {
    StartGame();
    ReportHighscore(50);
    // The fill makes every tenth player a friend, from 000 on, so 30 players give three: 000, 010
    // and 020.
    Fill("count=30&seed=5&scores=open&friend=" + me);
    // Befriending 001 brings the number to 4. An unknown player is refused with 300 and the player
    // himself with 100, and neither may change the list checked below.
    EXPECT_THAT(Admin("Befriend", "P=" + me + "&F=g_fill5_001"), ::testing::HasSubstr("\"Friends\":4"));
    EXPECT_THAT(Admin("Befriend", "P=" + me + "&F=g_nobody"), ::testing::HasSubstr("\"Err\":\"300\""));
    EXPECT_THAT(Admin("Befriend", "P=" + me + "&F=" + me), ::testing::HasSubstr("\"Err\":\"100\""));
    const std::set<std::string> friends{"g_fill5_000", "g_fill5_001", "g_fill5_010", "g_fill5_020"};

    const auto list = Ask<GetFriendsArgs>([](auto done) { return QORVXRequests::GetFriends(done); });
    ASSERT_TRUE(list && list->friends);
    std::set<std::string> ids;
    for (const Friend& person : *list->friends) {
        ids.insert(person.id.value_or(""));
        EXPECT_FALSE(person.name.value_or("").empty());
        EXPECT_EQ(person.league, 0);
        ASSERT_TRUE(person.userData);
        EXPECT_TRUE(person.userData->stats);
    }
    EXPECT_EQ(ids, friends);

    // The friends list leaves the player out, while the friends tables rank him among them: four
    // ids there, five rows here.
    std::set<std::string> withMe = friends;
    withMe.insert(me);
    // The ids are compared as a set because the order depends on the table, and the ranks
    // separately, which must run from 1 to 5 among the friends and not repeat their places in the
    // world.
    const auto Check = [&](const std::optional<GetRankingsArgs>& args) {
        ASSERT_TRUE(args && args->rankings) << error;
        const auto rows = Ids(*args->rankings);
        EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()), withMe);
        EXPECT_EQ(Ranks(*args->rankings), RanksFrom(1, 5));
        EXPECT_EQ(args->totalRecordsCount, 5);
        ASSERT_TRUE(args->userRanking);
        EXPECT_EQ(args->rankings->at(static_cast<std::size_t>(args->userRanking->realRank())).id, me);
    };
    Check(
        Ask<GetRankingsArgs>([](auto done) { return QORVXRequests::GetFriendsChallenges(done, std::string("open")); }));
    Check(
        Ask<GetRankingsArgs>([](auto done) { return QORVXRequests::GetFriendsHighscores(done, std::string("open")); }));
    // The weekly table is accepted without a category, unlike the challenges in the next call,
    // which answer 420.
    Check(Ask<GetRankingsArgs>(
        [](auto done) { return QORVXRequests::GetFriendsLeagueHighscoresWeekly(done, std::nullopt); }));
    EXPECT_FALSE(
        Ask<GetRankingsArgs>([](auto done) { return QORVXRequests::GetFriendsChallenges(done, std::nullopt); }));
    EXPECT_EQ(error, "420") << "a friends' table needs its category";
}

TEST_F(RankingCallsTest, ThePlayersFlagAvatarAndStatisticsComeBackInHisRows) {
    StartGame();
    PlayerProfile::SetCountry("fr");
    PlayerProfile::SetAvatar("avatar_07");
    PlayerProfile::SetAvatarId(3);
    BettingStatistics::Win();
    BettingStatistics::Lose();
    // The changes above are made on the client; the server's rows show them after this request has
    // sent them.
    SendPlayerData();
    // A lambda that returns a value cannot use ASSERT, so a missing row is reported by EXPECT and
    // replaced by an empty one, on which the checks that follow fail without a crash. The country
    // table asked for is that of the player's present country.
    const auto Mine = [&] {
        const auto country = World(100, std::nullopt, true);
        EXPECT_TRUE(country && country->userRanking);
        return country && country->userRanking ? *country->userRanking : Ranking{};
    };
    Ranking row = Mine();
    EXPECT_EQ(row.country, "fr");
    // Two separate avatars travel with a row: this text is a field of its own, while the number 3
    // lies in the user data beside the statistics.
    EXPECT_EQ(row.avatarId, "avatar_07");
    ASSERT_TRUE(row.userData && row.userData->stats);
    EXPECT_EQ(row.userData->avatarId, 3);
    auto stats = BettingStatistics::FromJson(*row.userData->stats);
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->wins, 1);
    EXPECT_EQ(stats->matches(), 2);

    // After a won battle the rows show the new count.
    BettingStatistics::Win();
    SendPlayerData();
    row = Mine();
    ASSERT_TRUE(row.userData && row.userData->stats);
    stats = BettingStatistics::FromJson(*row.userData->stats);
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->wins, 2);
}

TEST_F(RankingCallsTest, HostileRangesCategoriesAndPlayerDataGetAnErrorOrAClampAndHarmNothing) {
    StartGame();
    Fill("count=120&seed=2");
    // Each row gives the size asked for, the first place, the rows expected and the rank of the
    // first of them. A size of 1000000 is cut to 100 and 0 is raised to 1; a start of -5 becomes
    // 1; a start past the end gives an empty page and no error.
    for (const auto& [top, from, rows, first] : std::vector<std::tuple<int, int, int, int>>{
             {1000000, 1, 100, 1}, {0, 1, 1, 1}, {40, -5, 40, 1}, {40, 2000000000, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << top << " from " << from);
        const auto page = World(top, from);
        ASSERT_TRUE(page && page->rankings) << error;
        ASSERT_EQ(page->rankings->size(), static_cast<std::size_t>(rows));
        // front() on an empty page would be undefined, so the last case stops at the count of
        // rows.
        if (rows > 0) {
            EXPECT_EQ(page->rankings->front().rank, first);
        }
    }
    // A name of 65 characters is refused with 420, the code that a missing category gets in the
    // friends' tables.
    EXPECT_FALSE(World(100, std::nullopt, false, std::string(65, 'c')));
    EXPECT_EQ(error, "420");
    // Quotes and SQL words are taken as just another name that has no rows, so the answer is an
    // empty table and not an error.
    const auto odd = World(100, std::nullopt, false, "o'pen%\"; DROP TABLE players;--");
    ASSERT_TRUE(odd && odd->rankings);
    EXPECT_TRUE(odd->rankings->empty());

    // A country that is no code is refused, and the player keeps his.
    PlayerProfile::SetCountry("x'); DELETE FROM players;--");
    EXPECT_FALSE(Ask<SetPlayerDataArgs>([](auto done) {
        return QORVXRequests::SetPlayerData(done, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    }));
    EXPECT_EQ(error, "100");
    // SetPlayerData takes the country from the profile, so the refused one has to be replaced or
    // the calls below would be refused for the same reason.
    PlayerProfile::SetCountry("en");

    // Custom data that is no record of the game's leaves the rows without it, or with only what has its form.
    struct Case {
        std::string additionalData;
        bool hasUserData;
        int avatarId;
        bool hasStats;
    };
    // The game's record is the JSON after "|||". Broken JSON, nested arrays in place of an object
    // and a missing separator give no user data at all. In an object, fields are judged one by
    // one: a text for A leaves -1, an array for S leaves no statistics, and a number too large for
    // A is cut to 2147483647.
    for (const Case& data : std::vector<Case>{{"-1|||{not json", false, -1, false},
                                              {"-1|||" + std::string(40, '[') + std::string(40, ']'), false, -1, false},
                                              {R"(-1|||{"A":"7","S":[1,2]})", true, -1, false},
                                              {R"(-1|||{"A":99999999999,"S":{"W":3}})", true, 2147483647, true},
                                              {R"(no separator)", false, -1, false}}) {
        SCOPED_TRACE(data.additionalData);
        ASSERT_TRUE(Ask<SetPlayerDataArgs>([&](auto done) {
            return QORVXRequests::SetPlayerData(done, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                data.additionalData, std::nullopt, std::nullopt, std::nullopt,
                                                std::nullopt, std::nullopt);
        })) << error;
        const auto league = League();
        ASSERT_TRUE(league && league->userRanking) << error;
        const Ranking& row = *league->userRanking;
        // Has to stop the test on a mismatch, as the checks inside the next block make sense only
        // for the expected form.
        ASSERT_EQ(row.userData.has_value(), data.hasUserData);
        if (row.userData) {
            EXPECT_EQ(row.userData->avatarId, data.avatarId);
            EXPECT_EQ(row.userData->stats.has_value(), data.hasStats);
        }
    }
    const auto world = World(100, std::nullopt);
    ASSERT_TRUE(world);
    // The 120 made-up players and the player are all still there after the odd category and the
    // refused country.
    EXPECT_EQ(world->totalRecordsCount, 121);
}

TEST_F(RankingCallsTest, TotalsGiveTheBestThreeThePlayerTheCountsAndTheLeaders) {
    StartGame();
    Fill("count=40&seed=9&scores=open");
    ReportHighscore(10);

    const auto totals = Ask<GetChallengesTotalArgs>([](auto done) { return QORVXRequests::GetChallengesTotal(done); });
    ASSERT_TRUE(totals);
    const TotalRankings* open = totals->GetTotalRanking("open");
    ASSERT_TRUE(open && open->world && open->country);
    EXPECT_EQ(open->globalTotal, 41);
    // The list is the best three followed by the player, whose 10 points put him last of 41, so
    // its ranks jump from 3 to 41 and must not be used as indexes.
    ASSERT_EQ(open->world->size(), 4u);
    EXPECT_EQ(Ranks(*open->world), (std::vector<int>{1, 2, 3, 41}));
    ASSERT_TRUE(open->userWorldRanking && open->globalLeader);
    EXPECT_EQ(open->userWorldRanking->id, me);
    EXPECT_EQ(open->globalLeader->id, open->world->front().id);
    EXPECT_THAT(*open->country, Each(::testing::Field(&Ranking::country, Eq("en"))));
    EXPECT_TRUE(open->userCountryRanking);

    const auto league =
        Ask<GetLeagueTotalArgs>([](auto done) { return QORVXRequests::GetLeagueTotal(done, std::nullopt); });
    ASSERT_TRUE(league && league->leagueList && league->leagueHighscores);
    EXPECT_EQ(league->league, 0);
    // The league's list has the same shape: three leaders, then the player. The first row shows
    // the whole reward of 100.
    ASSERT_EQ(league->leagueList->size(), 4u);
    EXPECT_EQ(league->leagueList->back().id, me);
    EXPECT_EQ(league->leagueList->front().rewardAmount(), 100);
    EXPECT_EQ(league->leagueHighscores->globalTotal, 41);
    ASSERT_TRUE(league->leagueHighscores->userWorldRanking);
    EXPECT_EQ(league->leagueHighscores->userWorldRanking->id, me);
}

TEST_F(RankingCallsTest, ABestScoreTakesItsRecordedRunToTheServerWhichHandsItBackWithTheScoresRow) {
    StartGame();
    // Makes bytes that depend on the seed alone, so a run can be made again for comparison instead
    // of being kept. The cast wraps at 256: for seed 1, byte 50 is 1 + 350 + 1 = 352, stored as
    // 96.
    const auto Run = [](std::uint8_t seed) {
        std::vector<std::uint8_t> bytes(3000);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 50);
        return bytes;
    };
    // A range from "0" to "0" is zero steps from the player, his own row. The link to the recorded
    // run is its additional data, and "" means that it has none.
    const auto OwnRow = [&] {
        const auto rows = Challenges("0", "0");
        EXPECT_TRUE(rows && rows->userRanking);
        return rows && rows->userRanking ? rows->userRanking->additionalData.value_or("") : std::string();
    };
    // Both callbacks set `done`, so a failed fetch ends the wait with an empty result. They write
    // to locals, which is why the wait comes before the return.
    const auto Fetched = [&](const std::string& link) {
        std::optional<std::vector<std::uint8_t>> data;
        bool done = false;
        GhostCache::GetGhost(
            link,
            [&](const auto& result) {
                data = result.result.data;
                done = true;
            },
            [&](const auto&) { done = true; });
        EXPECT_TRUE(RunUntilReally([&] { return done; }, 10));
        return data;
    };

    ASSERT_TRUE(client->ReportScore(10, std::nullopt, Run(1), std::string("open"), false));
    ASSERT_TRUE(RunUntilReally([&] { return Idle(); }, 20));
    const std::string first = OwnRow();
    ASSERT_THAT(first, ::testing::StartsWith(fmt::format("http://127.0.0.1:{}/ghosts/", server->Port())));
    EXPECT_EQ(Fetched(first), Run(1));
    // The link that the table shows takes no run, and a link that no score gave is unknown.
    const std::string token = first.substr(first.rfind('/') + 1);
    EXPECT_EQ(server->Ghost(token, "AD=%7B%22AD%22%3A%22x%22%7D", true).status, 405);
    EXPECT_EQ(server->Ghost(std::string(32, 'a'), "AD=%7B%22AD%22%3A%22x%22%7D", true).status, 404);
    // Asks the server itself and not GhostCache, so a copy held on the client's side could not
    // hide a changed run.
    const auto kept = JsonText::Parse(server->Ghost(token, "", false).body);
    ASSERT_TRUE(kept);
    EXPECT_EQ(Ghost::FromJson(*kept).data, Run(1)) << "a refused upload leaves the kept run alone";

    // A better score brings its own run, which replaces the former one; a best without a run has none.
    ASSERT_TRUE(client->ReportScore(12, std::nullopt, Run(2), std::string("open"), false));
    ASSERT_TRUE(RunUntilReally([&] { return Idle(); }, 20));
    const std::string second = OwnRow();
    ASSERT_NE(second, first);
    EXPECT_EQ(Fetched(second), Run(2));
    EXPECT_EQ(server->Ghost(first.substr(first.rfind('/') + 1), "", false).status, 404) << "the former run is gone";
    ASSERT_TRUE(client->ReportScore(15, std::nullopt, std::nullopt, std::string("open"), false));
    ASSERT_TRUE(RunUntilReally([&] { return Idle(); }, 20));
    // The run of the 12 points must not stay beside a score of 15 that it does not belong to, so
    // the link goes when the better score brings no run.
    EXPECT_EQ(OwnRow(), "");
}

} // namespace
} // namespace QORVX
