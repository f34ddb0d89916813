/*
 * Checks the client's helpers and its local reward bookkeeping without a server. The first tests
 * call static functions directly: packing, texts, battle order, bots, regions and remote
 * parameters. The `RewardStoreTest` ones run on a store fixture, so that paid coins can be read
 * back as a balance and stored state can be looked at again after a `Restart`. Much of the tested
 * state is static and shared by the whole process, so it is put back at the end of a test or in
 * TearDown.
 */
#include "async/async_types.h"
#include "async/client/configuration.h"
#include "async/client/data_records.h"
#include "async/client/multiplayer_state.h"
#include "async/client/qorvx_util.h"
#include "async/client/reward_manager.h"
#include "async/modes/betting_manager.h"
#include "async/modes/levelling_manager.h"
#include "async/modes/qorvx_config.h"
#include "engine/io/preferences.h"
#include "framework/core/core.h"
#include "store/store_service_interface.h"
#include "store/store_test.h"

#include <gmock/gmock.h>

namespace QORVX {
namespace {

// Null, empty and unreadable input stay apart: null gives null, empty gives empty, and text that
// cannot be decoded gives null and not an empty result.
TEST(FrameworkUtilities, PackedBytesGoBothWays) {
    EXPECT_FALSE(QORVXUtil::CompressBytes(std::nullopt));
    EXPECT_EQ(QORVXUtil::CompressBytes(std::vector<std::uint8_t>{}), "");
    EXPECT_EQ(QORVXUtil::DecompressString(std::string()), std::vector<std::uint8_t>{});
    EXPECT_FALSE(QORVXUtil::DecompressString(std::nullopt));
    EXPECT_FALSE(QORVXUtil::DecompressString(std::string("not base64!")));
    std::vector<std::uint8_t> ghost;
    // Six of seven bytes are 42 and the seventh is the low byte of `i`, for example 3 for i = 259.
    // The data thus repeats enough to shrink but still covers many byte values.
    for (int i = 0; i < 3000; ++i)
        ghost.push_back(static_cast<std::uint8_t>(i % 7 == 0 ? i : 42));
    const auto packed = QORVXUtil::CompressBytes(ghost);
    ASSERT_TRUE(packed);
    // The packed form has to be shorter than the raw bytes even though it is text.
    EXPECT_LT(packed->size(), ghost.size());
    EXPECT_EQ(QORVXUtil::DecompressString(packed), ghost);
    // A packed string unpacks to its bytes, so the result is compared with the 15 characters and
    // not with a string.
    EXPECT_EQ(QORVXUtil::DecompressString(QORVXUtil::CompressString("lap lap lap lap")),
              std::vector<std::uint8_t>({'l', 'a', 'p', ' ', 'l', 'a', 'p', ' ', 'l', 'a', 'p', ' ', 'l', 'a', 'p'}));
    EXPECT_EQ(QORVXUtil::DecodeFrom64(QORVXUtil::EncodeTo64("Guest_40718")), "Guest_40718");
}

TEST(FrameworkUtilities, TimesColoursPicturesAndTexts) {
    // Negative times count as zero. Clock text ends at 86399; from a full day on, whole days are
    // counted and the rest is dropped: 172799 is still 1 day, and 200000 / 86400 gives 2. The word
    // changes above one day.
    const std::pair<int, const char*> times[] = {{0, "00:00:00"},       {-5, "00:00:00"},      {59, "00:00:59"},
                                                 {3661, "01:01:01"},    {86399, "23:59:59"},   {86400, "1 dayText"},
                                                 {172799, "1 dayText"}, {200000, "2 daysText"}};
    for (const auto& [seconds, text] : times)
        EXPECT_EQ(QORVXUtil::SecondsToTimeString(seconds), text) << seconds;

    // Alpha is left out of the text, so the 7 is lost and the way back gives full opacity.
    EXPECT_EQ(QORVXUtil::ColorToHex(engine::Color32(255, 128, 0, 7)), "FF8000");
    const engine::Color colour = QORVXUtil::HexToColor("FF8000");
    EXPECT_FLOAT_EQ(colour.r, 1);
    // Hex 80 is 128, and channels are scaled by 255, so the middle value is slightly above one
    // half.
    EXPECT_FLOAT_EQ(colour.g, 128.0f / 255);
    EXPECT_FLOAT_EQ(colour.b, 0);
    EXPECT_FLOAT_EQ(colour.a, 1);

    // Without sizes the picture is 256 by 256. The type is added to the address only when one is
    // given, as the next check shows.
    EXPECT_THAT(*QORVXUtil::GetPictureURL(std::string("42")), ::testing::EndsWith("42/picture?g&width=256&height=256"));
    EXPECT_THAT(*QORVXUtil::GetPictureURL(std::string("42"), 50, 60, std::string("square")),
                ::testing::EndsWith("/picture?g&width=50&height=60&type=square"));
    // An empty id is treated like a missing one: there is no address at all.
    EXPECT_FALSE(QORVXUtil::GetPictureURL(std::string()));
    EXPECT_FALSE(QORVXUtil::GetPictureURL(std::nullopt));
    // The number has exactly five digits.
    EXPECT_THAT(QORVXUtil::CreateGuestName(), ::testing::MatchesRegex("Guest_[0-9]{5}"));

    EXPECT_TRUE(ExtensionMethods::IsNullOrWhiteSpace(std::nullopt));
    EXPECT_TRUE(ExtensionMethods::IsNullOrWhiteSpace(std::string(" \t\n")));
    EXPECT_FALSE(ExtensionMethods::IsNullOrWhiteSpace(std::string(" x ")));
    // The last character lies outside ASCII, so the mask is tested on more than plain letters.
    const std::u16string text = u"Stats \u00e9";
    const auto masked = ExtensionMethods::Xor(text, 0x5a3c);
    EXPECT_NE(masked, text);
    EXPECT_EQ(masked->size(), text.size());
    // Applying the same key twice restores the text: 'S' is 0x0053, becomes 0x5a6f under 0x5a3c,
    // and 0x0053 again.
    EXPECT_EQ(ExtensionMethods::Xor(masked, 0x5a3c), text);
    EXPECT_FALSE(ExtensionMethods::Xor(std::nullopt, 1));
}

TEST(FrameworkUtilities, ThePlayersTurnsComeFirst) {
    std::vector<Battle> battles(4);
    for (std::size_t i = 0; i < battles.size(); ++i) {
        battles[i].battleId = std::to_string(i);
        // Battles 1 and 3 are the player's turn, 0 and 2 are not.
        battles[i].SetMyTurn(i % 2 == 1);
    }
    QORVXUtil::SortBattles(battles);
    std::vector<std::string> order;
    for (const Battle& battle : battles)
        order.push_back(*battle.battleId);
    // Within each group the earlier order is kept, so the sort has to be stable: 1 before 3, then
    // 0 before 2.
    EXPECT_EQ(order, (std::vector<std::string>{"1", "3", "0", "2"}));
}

TEST(FrameworkUtilities, ABotsSexFromTheBotList) {
    // Fields are separated by four semicolons: name, sex and picture come first. Bob is listed
    // twice with different sexes, to show which entry a lookup by name uses.
    MultiplayerState::avatarsForBots = {BotAvatar::Parse("http://bots/", "Ann;;;;F;;;;ann.png"),
                                        BotAvatar::Parse("http://bots/", "Bob;;;;M;;;;bob.png"),
                                        BotAvatar::Parse("http://bots/", "Bob;;;;F;;;;bob2.png")};
    EXPECT_EQ(QORVXUtil::GetBotSex("Ann"), BotAvatar::Sex::Female);
    EXPECT_EQ(QORVXUtil::GetBotSex("Bob"), BotAvatar::Sex::Male); // the first of that name
    EXPECT_FALSE(QORVXUtil::GetBotSex("Cid"));
    // The fourth field is the clan's name: "Owls" for Cid, empty for Dee. The picture field is
    // empty in both.
    MultiplayerState::avatarsForBots.push_back(BotAvatar::Parse("http://bots/", "Cid;;;;M;;;;;;;;Owls;;;;owl"));
    MultiplayerState::avatarsForBots.push_back(BotAvatar::Parse("http://bots/", "Dee;;;;F;;;;;;;;;;;;owl"));
    const auto clanBots = MultiplayerState::avatarsForClanBots();
    ASSERT_EQ(clanBots.size(), 1u); // a bot without a clan name plays for none
    EXPECT_EQ(clanBots[0].name, "Cid");
    // The list is static, so these bots would otherwise still be there for later tests.
    MultiplayerState::avatarsForBots.clear();
}

TEST(FrameworkUtilities, RegionsOfCountryCodes) {
    // Codes are matched with their case: "DE" is found while "de" gives "none", the same answer as
    // for an unknown or empty code.
    const std::pair<const char*, const char*> regions[] = {
        {"--", "none"}, {"ZZ", "none"}, {"XK", "none"}, {"EG", "asia"}, {"RU", "asia"}, {"BR", "us"},
        {"JP", "jp"},   {"KR", "jp"},   {"de", "none"}, {"DE", "eu"},   {"NZ", "au"},   {"", "none"}};
    for (const auto& [code, region] : regions)
        EXPECT_EQ(RegionCode::GetRegion(code), region) << code;
    // `GetRegion` gives "none" for a missing row as well as for a row that says so, so the rows
    // are counted in the table itself. The six counts add up to 237.
    std::map<std::string, int> perRegion;
    for (const auto& [code, region] : RegionCode::Table())
        ++perRegion[region];
    EXPECT_EQ(RegionCode::Table().size(), 237u);
    EXPECT_EQ(perRegion,
              (std::map<std::string, int>{{"asia", 105}, {"jp", 2}, {"eu", 50}, {"us", 50}, {"au", 28}, {"none", 2}}));
}

TEST(FrameworkUtilities, RemoteParametersOrTheirDefaults) {
    // What the remote side offers, followed by the values expected in the static settings
    // afterwards.
    struct Case {
        std::map<std::string, std::string> remote;
        int coins, limit, challenge;
        bool blocked;
    };
    // Empty text and text that is no number give the default, like a missing key. Of the three
    // values tried for the enabled switch, "False" blocks multiplayer, while "TRUE" and "off" do
    // not.
    const Case cases[] = {
        {{}, 500, 10, 0, false},
        {{{"BETTING_COINS_FOR_INVITED_FRIEND", ""}, {"BETTING_DAILY_LIMIT_FOR_INVITED_FRIEND", "ten"}},
         500,
         10,
         0,
         false},
        {{{"BETTING_COINS_FOR_INVITED_FRIEND", "250"},
          {"BETTING_DAILY_LIMIT_FOR_INVITED_FRIEND", "4"},
          {"QORVX_COINS_FOR_MOVING_UP_IN_CHALLENGE_RANKINGS", "30"},
          {"QORVX_ENABLED", "False"}},
         250,
         4,
         30,
         true},
        {{{"QORVX_ENABLED", "TRUE"}}, 500, 10, 0, false},
        {{{"QORVX_ENABLED", "off"}}, 500, 10, 0, false},
    };
    // The last number of each level is its stake amount, the one value that `amounts` reads back.
    BettingManager::stakeLevels() = {{"small", 10, 100}, {"big", 20, 500}, {"huge", 40, 900}};
    const auto amounts = [] {
        std::vector<int> list;
        for (const StakeLevel& level : BettingManager::stakeLevels())
            list.push_back(level.stakeAmount);
        return list;
    };
    // The cases run one after another on the same static settings. The fourth must return from 250
    // to 500 coins and from blocked to unblocked, so an absent key has to write its default and
    // not keep the old value.
    for (const Case& c : cases) {
        QORVXUtil::GetRemoteParameters([&](std::string_view key) -> std::optional<std::string> {
            // A missing key is answered with null, a key with empty text by that empty text; the
            // cases cover both.
            const auto found = c.remote.find(std::string(key));
            return found == c.remote.end() ? std::nullopt : std::optional(found->second);
        });
        EXPECT_EQ(MultiplayerSettings::coinsForInvitedFriend, c.coins);
        EXPECT_EQ(RewardManager::dailyFriendsLimit, c.limit);
        EXPECT_EQ(MultiplayerSettings::coinsForChallenge, c.challenge);
        EXPECT_EQ(MultiplayerSettings::multiplayerBlocked, c.blocked);
        EXPECT_EQ(amounts(), (std::vector<int>{100, 500, 900}));
    }
    // The server's stake list: unknown ids, parts without an amount, zero and text change nothing.
    QORVXUtil::GetRemoteParameters([](std::string_view key) -> std::optional<std::string> {
        return key == "BETTING_UPDATED_STAKES"
                   ? std::optional<std::string>("big,700;nope,5;huge;small,0;huge,x;small,150")
                   : std::nullopt;
    });
    // "big,700" and the final "small,150" take effect. The earlier "small,0" is passed over, and
    // "huge" keeps 900 because neither of its entries has a usable amount.
    EXPECT_EQ(amounts(), (std::vector<int>{150, 700, 900}));
    BettingManager::stakeLevels().clear();
    MultiplayerSettings::Reset();
    // Puts back the default limit that the friends' reward test below counts on.
    RewardManager::dailyFriendsLimit = 10;
}

/// The reward store with the store service's coins.
class RewardStoreTest : public holdvane::StoreTest {
protected:
    // The configuration is set in the constructor so that it is in place before the base's SetUp
    // runs. Store and betting name the same currency, so rewards show up in `Coins`.
    RewardStoreTest() {
        nodes = holdvane::FeatureSet() + R"(
            "store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "QORVX": {"dataContainerKey": "Local", "bettingCurrency": "Coins"})";
    }
    void SetUp() override {
        RegisterAsyncTypes();
        holdvane::StoreTest::SetUp();
        // The stake mode's coins are the currency that this test's configuration names.
        Betting::Reset();
        // These events are static, so the handlers are added with `listener`. `changed` counts
        // reports, and `announced` keeps the numbers of friends and coins.
        RewardManager::invitedFriendsChanged.Add(&listener, [this] { ++changed; });
        Betting::CoinsForInvitedFriends.Add(&listener,
                                            [this](int friends, int coins) { announced.emplace_back(friends, coins); });
        MultiplayerSettings::coinsForInvitedFriend = 500;
    }
    // The settings, the server state and the stake mode are static and outlive the fixture, so
    // they are reset for the next test.
    void TearDown() override {
        holdvane::StoreTest::TearDown();
        MultiplayerSettings::Reset();
        MultiplayerState::Reset();
        Betting::Reset();
    }
    // The balance in the store's own currency. Tests compare it with an earlier reading, so the
    // starting balance does not matter.
    std::int64_t Coins() { return Velmoran::Core::Store->GetCurrencyCount(); }

    engine::Tracked listener;
    int changed = 0;
    std::vector<std::pair<int, int>> announced;
};

TEST_F(RewardStoreTest, InvitedFriendsAreRewardedUpToTheDaysLimitUntilTheNextServerDay) {
    const std::int64_t before = Coins();
    // Two below the limit of 10, so that the next reward is cut short.
    RewardManager::SetDailyInvitedFriends(8);
    // Zero friends changes neither the count nor the balance and raises no event.
    RewardManager::RewardForInvitedFriends(0);
    EXPECT_EQ(RewardManager::dailyInvitedFriends(), 8);
    EXPECT_EQ(changed, 0);
    // Five friends come but only 10 - 8 = 2 places are left, so 2 * 500 = 1000 coins are paid and
    // the event names 2 friends, not 5.
    RewardManager::RewardForInvitedFriends(5);
    EXPECT_EQ(RewardManager::dailyInvitedFriends(), 10);
    EXPECT_EQ(Coins(), before + 1000);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(announced, (std::vector<std::pair<int, int>>{{2, 1000}}));
    // With the limit reached, nothing is paid and no event is raised.
    RewardManager::RewardForInvitedFriends(3);
    EXPECT_EQ(RewardManager::dailyInvitedFriends(), 10);
    EXPECT_EQ(Coins(), before + 1000);
    EXPECT_EQ(changed, 1);

    // The server's clock reaching another day starts the count again, before the new day is announced.
    int countWhenAnnounced = -1;
    // Reads the count inside the event, so a reset that came after the announcement would show as
    // 10. The starting value of -1 would remain if the event were not raised.
    MultiplayerState::DayEnded.Add(&listener, [&] { countWhenAnnounced = RewardManager::dailyInvitedFriends(); });
    MultiplayerState::SetDay(MultiplayerState::day() + 1);
    EXPECT_EQ(countWhenAnnounced, 0);
    RewardManager::RewardForInvitedFriends(1);
    // The 1000 coins from before plus 500 for the one friend of the new day.
    EXPECT_EQ(Coins(), before + 1500);
}

TEST_F(RewardStoreTest, SinglePlayerOpponentsBeatenPerCategory) {
    auto& prefs = engine::Preferences::Shared();
    // The progress is kept in the shared preferences under "progress" and the category, so the key
    // is deleted before and after the test.
    prefs.Delete("progressdesert");
    EXPECT_EQ(SinglePlayerLocationsManager::GetLocationProgress("desert"), (std::array<bool, 3>{false, false, false}));
    // Gold is the third flag of the location's progress. The category is set separately, since it
    // forms part of the key.
    MissionResult won(MissionResult::ResultType::SinglePlayer, MissionResult::SinglePlayerOpponent::Gold, "1st",
                      "desert run", "", "");
    won.category = "desert";
    SinglePlayerLocationsManager::UpdateLocation(won);
    MissionResult chased(MissionResult::ResultType::LeaderboardChasing, won, "desert run", "", "", "");
    // A different opponent from the one already beaten: if this result were counted, the first
    // flag would turn true as well.
    chased.opponent = MissionResult::SinglePlayerOpponent::Bronze;
    chased.category = "desert";
    SinglePlayerLocationsManager::UpdateLocation(chased); // not a single-player mission: nothing
    EXPECT_TRUE(SinglePlayerLocationsManager::IsLeaderboardChasingMissionResult(chased));
    EXPECT_FALSE(SinglePlayerLocationsManager::IsMissionResult(Result()));
    EXPECT_EQ(SinglePlayerLocationsManager::GetLocationProgress("desert"), (std::array<bool, 3>{false, false, true}));
    // Writes the stored text directly, which shows that progress is read from the preferences at
    // each request: "1" is the first flag alone.
    prefs.SetString("progressdesert", "1");
    EXPECT_EQ(SinglePlayerLocationsManager::GetLocationProgress("desert"), (std::array<bool, 3>{true, false, false}));
    prefs.Delete("progressdesert");
}

TEST_F(RewardStoreTest, GiftsAreKeptOneByOneAndAnAcceptedGiftPaysOnce) {
    std::vector<GiftMessage> heard;
    // Collects what is announced, to compare with what is stored: the two messages that are turned
    // away must not be heard either.
    GiftManager::GiftRecieved.Add(&listener, [&](const GiftMessage& message) { heard.push_back(message); });
    GiftManager::OnMessageReceived("g", "gift", "Ann", "g_1");
    GiftManager::OnMessageReceived("r", "gift", "Bob", "g_2");
    GiftManager::OnMessageReceived("g", "chat", "Ann", "g_1"); // another category
    GiftManager::OnMessageReceived("x", "gift", "Ann", "g_1"); // another key
    // A copy, because the same gift is accepted twice below, the second time after it has left the
    // store.
    const std::vector<GiftMessage> stored = GiftManager::gifts();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(heard, stored);
    // The key decides the type: "g" is a standard gift, "r" a request.
    EXPECT_EQ(stored[0].type, GiftMessage::Type::Standard);
    EXPECT_EQ(stored[0].giftAmount, 1000);
    EXPECT_EQ(stored[0].sender.id, "g_1");
    EXPECT_EQ(stored[0].sender.name, "Ann");
    EXPECT_FALSE(stored[0].sender.country);
    EXPECT_EQ(stored[1].type, GiftMessage::Type::Request);

    const std::int64_t before = Coins();
    GiftManager::AcceptGift(stored[0]);
    GiftManager::AcceptGift(stored[0]); // no longer stored: nothing
    EXPECT_EQ(Coins(), before + 1000);
    Restart();
    // After the restart the accepted gift is still gone and Bob's request is still there, so both
    // the arrival and the removal were saved.
    ASSERT_EQ(GiftManager::gifts().size(), 1u);
    EXPECT_EQ(GiftManager::gifts()[0].sender.name, "Bob");
}

TEST_F(RewardStoreTest, StoredRewardsAddUpAndLeaveOneByOne) {
    std::vector<std::optional<TotalRewards>> totals;
    RewardManager::totalRewardsChanged.Add(&listener,
                                           [&](const std::optional<TotalRewards>& total) { totals.push_back(total); });
    // Without rewards there is no sum and nothing to remove. Neither call raises an event, as the
    // count of one after `SetRewards` shows.
    EXPECT_FALSE(RewardManager::GetRewardSum());
    EXPECT_FALSE(RewardManager::RemoveReward(0));
    RewardInfo third, first;
    third.rank = 3;
    first.rank = 1;
    RewardManager::SetRewards(std::vector<Reward>{Reward("a", {{"COINS", 100}, {"COINS2", 5}}, third),
                                                  Reward("b", {{"COINS", 50}}, first), Reward("", {{"GEMS", 2}}, {})});
    const auto sum = RewardManager::GetRewardSum();
    ASSERT_TRUE(sum);
    // Amounts are added by item over the three rewards: 100 + 50 COINS, while COINS2 and GEMS
    // occur once each.
    EXPECT_EQ(sum->items, (std::map<std::string, std::int32_t>{{"COINS", 150}, {"COINS2", 5}, {"GEMS", 2}}));
    EXPECT_EQ(sum->info->rank, 1); // a reward without details has no rank to offer
    ASSERT_EQ(totals.size(), 1u);
    ASSERT_TRUE(totals[0]);
    // The total takes COINS and COINS2 as its two winnings and leaves GEMS out. The place is the
    // best rank, 1 out of 3 and 1.
    EXPECT_EQ(totals[0]->totalWinnings, 150);
    EXPECT_EQ(totals[0]->secondaryWinnings, 5);
    EXPECT_EQ(totals[0]->place, 1);

    // The indexes just outside 0 to 2: both are refused without an event.
    for (int bad : {-1, 3})
        EXPECT_FALSE(RewardManager::RemoveReward(bad)) << bad;
    EXPECT_EQ(totals.size(), 1u);
    // Removes reward "b", the one with rank 1, so the best place left is 3.
    EXPECT_TRUE(RewardManager::RemoveReward(1));
    EXPECT_EQ(RewardManager::GetRewards()->place, 3);
    EXPECT_EQ(RewardManager::Rewards()->size(), 2u);
    RewardManager::ClearRewards();
    EXPECT_FALSE(RewardManager::Rewards());
    // One event each for setting, removing and clearing. The last carries null, which tells
    // listeners that nothing is left.
    ASSERT_EQ(totals.size(), 3u);
    EXPECT_FALSE(totals.back());

    int bossChanges = 0;
    RewardManager::BossRewardChanged.Add(&listener, [&] { ++bossChanges; });
    // Boss rewards are kept apart from the others and have to survive the restart. The two changes
    // counted below are setting and clearing.
    RewardManager::SetBossRewards(std::vector<BossReward>{BossReward{std::string("ogre"), 2, 40, 1}});
    Restart();
    EXPECT_EQ(RewardManager::BossRewards()->at(0).type, "ogre");
    RewardManager::ClearBossReward();
    EXPECT_FALSE(RewardManager::BossRewards());
    EXPECT_EQ(bossChanges, 2);
}

TEST_F(RewardStoreTest, TheDailySpinComesBackAfterItsIntervalOfServerTime) {
    EXPECT_TRUE(RewardManager::IsDailyRewardAvailable()); // never spun
    MultiplayerState::SetCurrentTime(1'000'000);
    // Taking the spin stamps it with the server's time, which the test sets by hand, so no real
    // waiting is needed.
    RewardManager::ClearDailyReward();
    EXPECT_EQ(RewardManager::rewardTimeStamp(), 1'000'000);
    EXPECT_EQ(RewardManager::timeToDailySpin(), 86400);
    EXPECT_FALSE(RewardManager::IsDailyRewardAvailable());
    // One second short of the interval: 86400 - 86399 leaves 1, and the spin is still closed.
    MultiplayerState::SetCurrentTime(1'000'000 + 86399);
    EXPECT_EQ(RewardManager::timeToDailySpin(), 1);
    MultiplayerState::SetCurrentTime(1'000'000 + 90000);
    // 90000 seconds are 3600 more than the interval; the remaining time stops at 0 and does not go
    // negative.
    EXPECT_EQ(RewardManager::timeToDailySpin(), 0);
    EXPECT_TRUE(RewardManager::IsDailyRewardAvailable());
}

} // namespace
} // namespace QORVX
