/*
 * Checks what a ranking answer looks like once shown: rewards grouped into tiers, the time left as
 * text, and the rows themselves. The row tests place a panel from a template, pass it a Ranking
 * wrapped in a RankingEntry, and read back its texts, colours, sprites and active objects. Panels
 * are reused for other players, so many tests show the player first and somebody else next, to see
 * that nothing of the first look stays behind. Names, avatars and the league score also depend on
 * shared state such as the profile, the vanity items and the battle loop.
 */
#include "async/client/qorvx_util.h"
#include "async/modes/vanity_items_manager.h"
#include "async/screens/career/career_window_view.h"
#include "async/screens/career/challenge_ranking_panel.h"
#include "career_test.h"
#include "engine/canvas/image.h"
#include "engine/canvas/sprite.h"
#include "engine/scene/transform.h"
#include "foundation/modules/delayed_core_module.h"
#include "foundation/util/text_utils.h"
#include "progression/live/battle_loop_handler.h"
#include "ui/controls/label.h"

#include <gmock/gmock.h>

namespace QORVX {
namespace {

using Range = GetRankingsArgs::RewardRange;

// Builds rows that carry rewards only. No rank is set, so the tiers' places can come only from the
// rows' positions.
GetRankingsArgs WithRewards(const std::vector<std::map<std::string, std::int32_t>>& rewards) {
    GetRankingsArgs args;
    // Makes a list that exists but may be empty, which is not the same as an answer without any
    // list.
    args.rankings.emplace();
    for (const auto& reward : rewards) {
        Ranking row;
        // An empty map leaves the row's rewards unset, so "no reward" and "a reward of zero" can
        // be told apart.
        if (!reward.empty())
            row.rewards = reward;
        args.rankings->push_back(row);
    }
    return args;
}

TEST(RewardRanges, NeighbouringRowsOfTheSameRewardMakeOneTier) {
    struct Case {
        std::vector<std::int32_t> coins;
        std::vector<Range> ranges;
    };
    // A range holds the amount and its first and last place, 1-based and inclusive. For 500, 500,
    // 300, 0, 0, 100 the two 500s make places 1 to 2, 300 stands alone at 3, the zeros end the run
    // without a tier, and 100 is at place 6 because the zeros still count as places.
    const std::vector<Case> cases{
        {{500, 500, 300, 0, 0, 100}, {{{}, 500, 1, 2}, {{}, 300, 3, 3}, {{}, 100, 6, 6}}},
        {{0, 0, 0}, {}},
        {{0, 0, 50}, {{{}, 50, 3, 3}}},
        {{7, 7, 7}, {{{}, 7, 1, 3}}},
        {{}, {}},
    };
    for (const Case& test : cases) {
        std::vector<std::map<std::string, std::int32_t>> rewards;
        // A second key with a hundredth of the amount rides along; the primary ranges must not be
        // affected by it. Amounts below 100 give it zero.
        for (std::int32_t coins : test.coins)
            rewards.push_back(coins ? std::map<std::string, std::int32_t>{{"COINS", coins}, {"COINS2", coins / 100}}
                                    : std::map<std::string, std::int32_t>{});
        EXPECT_EQ(WithRewards(rewards).rewardRanges(), test.ranges) << ::testing::PrintToString(test.coins);
    }
    // The secondary reward has runs of its own: 5, 5, 3, 0, 0, 1.
    const std::vector<Range> secondary{{{}, 5, 1, 2}, {{}, 3, 3, 3}, {{}, 1, 6, 6}};
    EXPECT_EQ(WithRewards({{{"COINS2", 5}}, {{"COINS2", 5}}, {{"COINS2", 3}}, {}, {}, {{"COINS2", 1}}})
                  .secondaryRewardRanges(),
              secondary);
    EXPECT_TRUE(GetRankingsArgs{}.rewardRanges().empty()) << "an answer without rows";
}

TEST(RewardRanges, WholeRewardsMakeATierOnlyWhileEveryKeyMatches) {
    const std::map<std::string, std::int32_t> gold{{"COINS", 100}, {"GEMS", 2}};
    const std::map<std::string, std::int32_t> coins{{"COINS", 100}};
    const std::map<std::string, std::int32_t> nothing{{"COINS", 0}};
    // `gold` and `coins` agree on COINS, but the extra GEMS keeps them in different tiers. A zero
    // amount and a missing reward both give no tier, yet they separate the two `coins` rows into
    // places 3 and 6. The amount stays 0 in these ranges because the map carries the reward.
    const auto ranges = WithRewards({gold, gold, coins, nothing, {}, coins}).GetRewardRanges();
    const std::vector<Range> expected{{gold, 0, 1, 2}, {coins, 0, 3, 3}, {coins, 0, 6, 6}};
    EXPECT_EQ(ranges, expected);
}

TEST(CareerTimes, TheTimeLeftShowsItsTwoLargestUnitsOrAllFour) {
    // Negative time counts as zero. From an hour up the seconds are dropped, and a zero second
    // unit is left out while the space after the first stays, as in "1h ". Below an hour zero
    // seconds are kept, as in "1m 0s". Eight days and five seconds read "8d " in the short form,
    // while the full form still shows the 05.
    const std::vector<std::tuple<int, std::string, std::string>> cases{
        {-5, "0s", "00:00:00:00"},
        {0, "0s", "00:00:00:00"},
        {59, "59s", "00:00:00:59"},
        {60, "1m 0s", "00:00:01:00"},
        {61, "1m 1s", "00:00:01:01"},
        {3600, "1h ", "00:01:00:00"},
        {3661, "1h 1m ", "00:01:01:01"},
        {86400, "1d ", "01:00:00:00"},
        {90061, "1d 1h ", "01:01:01:01"},
        {864000, "10d ", "10:00:00:00"},
        {8 * 86400 + 5, "8d ", "08:00:00:05"},
    };
    for (const auto& [seconds, formatted, full] : cases) {
        EXPECT_EQ(CareerWindowView::GetFormattedTime(seconds), formatted) << seconds;
        EXPECT_EQ(CareerWindowView::GetFullTime(seconds), full) << seconds;
    }
}

/// The rows on the canvas: the game's row from content and a plain row that shows the base row's looks.
class RankingRowTest : public CareerTest {
protected:
    void SetUp() override {
        CareerTest::SetUp();
        // References name a child and the component wanted on it; "@:Image" has no child name and
        // means the row's own image. The arrows are green and red so that a test can tell whose
        // colour the rank change took.
        WriteContent("Test/PlainRow.template", R"({
          "components": {"RectTransform": {"sizeDelta": [600, 80]}, "Image": {},
            "QORVX.ChallengeRankingPanel": {"nameText": "@Name:Velmoran.UI.Label", "rankText": "@Rank:Velmoran.UI.Label",
              "highscoreText": "@Score:Velmoran.UI.Label", "panelBackground": "@:Image",
              "userPanelBackground": "@Glow:Image", "rankingArrowUp": "@Up", "rankingArrowDown": "@Down",
              "rankingChange": "@Change:Velmoran.UI.Label", "countryFlagParent": "@Flag", "countryFlag": "@Flag:Image", "playerAvatar": "@Avatar:Image",
              "userFontColor": "#ffffff", "regularFontColor": "#808080", "userBkgColor": "#ff8a1f",
              "regularBkgColor": "#1f2a3a"}},
          "children": [
            {"name": "Name", "components": {"RectTransform": {}, "Velmoran.UI.Label": {"font": "Fonts/Body"}}},
            {"name": "Rank", "components": {"RectTransform": {}, "Velmoran.UI.Label": {"font": "Fonts/Body"}}},
            {"name": "Score", "components": {"RectTransform": {}, "Velmoran.UI.Label": {"font": "Fonts/Body"}}},
            {"name": "Change", "active": false,
             "components": {"RectTransform": {}, "Velmoran.UI.Label": {"font": "Fonts/Body"}}},
            {"name": "Glow", "active": false, "components": {"RectTransform": {}, "Image": {}}},
            {"name": "Flag", "components": {"RectTransform": {}, "Image": {}}},
            {"name": "Avatar", "components": {"RectTransform": {}, "Image": {}}},
            {"name": "Up", "active": false, "components": {"RectTransform": {}, "Image": {"color": "#00ff00"}}},
            {"name": "Down", "active": false, "components": {"RectTransform": {}, "Image": {"color": "#ff0000"}}}
          ]})");
    }

    // Each call places a new row, so a test that checks reuse has to keep the reference it got.
    ChallengeRankingPanelExtension& GameRow() {
        return *Place("UI/Rankings/CareerRow").GetComponent<ChallengeRankingPanelExtension>();
    }
    ChallengeRankingPanel& PlainRow() { return *Place("Test/PlainRow").GetComponent<ChallengeRankingPanel>(); }

    // Goes through the entry type that the lists hold, so the row is filled in the same way as
    // from a list.
    static void Show(RankingPanelBase& row, const Ranking& ranking) { row.DisplayValue(RankingEntry::Make(ranking)); }
    static bool Shown(const engine::Ref<engine::SceneObject>& object) { return object && object->ActiveSelf(); }
    static std::string Text(const engine::Ref<Velmoran::UI::Label>& label) { return label->Shown(); }
};

TEST_F(RankingRowTest, AReusedPlainRowDropsEveryLookOfThePlayersRow) {
    ChallengeRankingPanel& row = PlainRow();
    // The nickname "Me" must not appear, as the player's own row reads "You". The score 1234.4 is
    // shown without its fraction and with a thousands separator.
    Ranking mine = Row("g_me", 4, 1234.4f, "Me");
    Show(row, mine);
    EXPECT_EQ(Text(row.nameText), "You");
    EXPECT_EQ(Text(row.highscoreText), "1,234");
    EXPECT_EQ(row.nameText->GetColor(), row.userFontColor);
    EXPECT_EQ(row.panelBackground->GetColor(), row.userBkgColor);
    EXPECT_TRUE(row.userPanelBackground->Object().ActiveSelf());
    EXPECT_FLOAT_EQ(row.GetTransform().LocalScale().x, row.enlargedPanelScale);
    // Leaves an arrow and a rank change on the row, so that the next ranking has something to
    // clear.
    row.ShowJump(5);
    EXPECT_TRUE(Shown(row.rankingArrowUp));

    Show(row, Row("g_other", 5, 1000, "Other"));
    EXPECT_EQ(Text(row.nameText), "Other");
    // Walks over pointers to the references, so the labels are read in place and not copied.
    for (const auto* label : {&row.nameText, &row.rankText, &row.highscoreText})
        EXPECT_EQ((*label)->GetColor(), row.regularFontColor);
    EXPECT_EQ(row.panelBackground->GetColor(), row.regularBkgColor);
    EXPECT_FALSE(row.userPanelBackground->Object().ActiveSelf());
    EXPECT_FLOAT_EQ(row.GetTransform().LocalScale().x, row.normalPanelScale);
    EXPECT_FALSE(Shown(row.rankingArrowUp)) << "another player's row shows no rank change";
    EXPECT_FALSE(row.rankingChange->Object().ActiveSelf());

    // A null value empties the row: it is hidden and forgets its ranking.
    row.DisplayValue(nullptr);
    EXPECT_FALSE(row.Object().ActiveSelf());
    EXPECT_FALSE(row.displayedRanking);
}

TEST_F(RankingRowTest, AReusedGameRowDropsTheHighlightAndTheUserColours) {
    ChallengeRankingPanelExtension& row = GameRow();
    Show(row, Row("g_me", 2, 50, "Me"));
    EXPECT_EQ(Text(row.nameText), row.you());
    EXPECT_TRUE(row.highlightImage->Enabled());
    EXPECT_TRUE(row.userPanelBackground->Object().ActiveSelf());
    EXPECT_EQ(row.nameText->GetColor(), row.userFontColor);
    // The name and its underline take the player's colour, but the rank keeps the regular one even
    // on his own row.
    EXPECT_EQ(row.underlineImage->GetColor(), row.userFontColor);
    EXPECT_EQ(row.rankText->GetColor(), row.regularFontColor);

    Show(row, Row("g_other", 3, 40, "Other"));
    EXPECT_EQ(Text(row.nameText), "Other");
    EXPECT_FALSE(row.highlightImage->Enabled());
    EXPECT_FALSE(row.userPanelBackground->Object().ActiveSelf());
    // Unlike the plain row, this row does not return the name to the regular colour: another
    // player's name is gray, while his score is regular.
    EXPECT_EQ(row.nameText->GetColor(), row.grayColor);
    EXPECT_EQ(row.highscoreText->GetColor(), row.regularFontColor);
    EXPECT_EQ(row.panelBackground->GetColor(), row.regularBkgColor);
}

TEST_F(RankingRowTest, ARowWhosePageIsOnItsWaySpinsThePlaceholderAndShowsNoScore) {
    ChallengeRankingPanelExtension& row = GameRow();
    // The controller is added to the row's own object just to obtain the placeholder entry that
    // stands for a page not yet received.
    ChallengeModeScreenControl& control = row.Object().AddComponent<ChallengeModeScreenControl>();
    row.DisplayValue(control.GetDummy());
    EXPECT_TRUE(row.Object().ActiveSelf());
    EXPECT_EQ(row.playerAvatar->Sprite(), row.rotatedSprite);
    EXPECT_TRUE(row.isRotating);
    EXPECT_EQ(Text(row.highscoreText), "");
    // A placeholder has no place in the ranking, so the rank is hidden, while the score label is
    // only emptied.
    EXPECT_FALSE(row.rankText->Object().ActiveSelf());
    RunFrames(3);
    EXPECT_NE(row.playerAvatar->GetTransform().LocalRotation(), engine::Quaternion{}) << "it turns";

    Show(row, Row("g_other", 7, 300));
    EXPECT_FALSE(row.isRotating) << "the row's own picture stops it";
    // The rotation must return to identity as well; stopping the spin alone would leave the
    // picture tilted at its last angle.
    EXPECT_EQ(row.playerAvatar->GetTransform().LocalRotation(), engine::Quaternion{});
    EXPECT_EQ(Text(row.highscoreText), Velmoran::TextUtils::NumberFormat(300));
}

TEST_F(RankingRowTest, ARowWhosePictureCannotBeFetchedShowsHisAvatarRatherThanSpinning) {
    // Nothing listens there: every picture fails at once.
    const std::string base = std::exchange(QORVXUtil::socialPictureBaseUrl, "http://127.0.0.1:1/");
    struct Case {
        const char* what;
        bool gameRow;
        std::string id;
        std::optional<std::string> socialId;
    };
    // The first player has a social id beside his own id. The second has none, so his picture can
    // be looked for only under his own id. The two cases also cover both kinds of row.
    for (const Case& c : {Case{"on the social network", false, "g_other", "fb-other"},
                          Case{"signed in there under his own id", true, "p_other", std::nullopt}}) {
        RankingPanelBase& row = c.gameRow ? static_cast<RankingPanelBase&>(GameRow()) : PlainRow();
        // Fresh sprites make the spinning picture and the default one different objects, so
        // comparing them tells which is shown.
        row.rotatedSprite = std::make_shared<engine::Sprite>();
        row.defaultSprite = std::make_shared<engine::Sprite>();
        Ranking ranking = Row(c.id, 4);
        ranking.facebookId = c.socialId;
        Show(row, ranking);
        // The failure comes from a real connection attempt, so this waits on real time with a
        // limit instead of counting frames.
        EXPECT_TRUE(RunUntilReally([&] { return !row.isRotating; }, 10)) << c.what;
        const auto avatar = RankingPanelBase::AvatarOf(ranking.id, ranking.userData);
        // The avatar is looked up in the same way as the row does it; without one the row falls
        // back to its default sprite.
        EXPECT_EQ(row.playerAvatar->Sprite(), avatar ? avatar : row.defaultSprite) << c.what;
        EXPECT_EQ(row.playerAvatar->GetTransform().LocalRotation(), engine::Quaternion{}) << c.what;
    }
    // The address is static, so it is put back for the tests that follow.
    QORVXUtil::socialPictureBaseUrl = base;
    log.Take(engine::LogLevel::Warning);
    log.Take(engine::LogLevel::Error);
}

TEST_F(RankingRowTest, AGameRowNamesAPlayerWhoChoseHisNameAfterIt) {
    ChallengeRankingPanelExtension& row = GameRow();
    PlayerProfile::SetMyNickname("Rusty");
    PlayerProfile::SetIsNameManualySet(true);
    // This row's nickname is just its id, "g_me", so "Rusty" can come only from the profile. It is
    // used because the name is marked as chosen by hand.
    Show(row, Row("g_me", 9));
    EXPECT_EQ(Text(row.nameText), "Rusty (You)");
    Show(row, Row("g_x", 10, 0, "You"));
    EXPECT_EQ(Text(row.nameText), row.you()) << "a player called \"You\" reads in the player's language";
}

TEST_F(RankingRowTest, TheRankChangeShowsItsArrowAndAtMostThreeDigits) {
    struct Case {
        int jump;
        bool up, down;
        std::string text;
    };
    // The sign picks the arrow and the text shows the size without it. 999 is the largest number
    // written out; from 1000 in either direction the text is "999+".
    for (const Case& test : std::vector<Case>{{-1500, false, true, "999+"},
                                              {3, true, false, "3"},
                                              {-999, false, true, "999"},
                                              {1000, true, false, "999+"}}) {
        ChallengeRankingPanel& row = PlainRow();
        Show(row, Row("g_me", 1));
        row.ShowJump(test.jump);
        EXPECT_EQ(Shown(row.rankingArrowUp), test.up) << test.jump;
        EXPECT_EQ(Shown(row.rankingArrowDown), test.down) << test.jump;
        EXPECT_EQ(Text(row.rankingChange), test.text);
        // The number takes the colour of the arrow beside it, so the expected colour is read from
        // that arrow.
        const auto& arrow = test.up ? row.rankingArrowUp : row.rankingArrowDown;
        EXPECT_EQ(row.rankingChange->GetColor(), arrow->GetComponent<engine::Image>()->GetColor());
    }
    ChallengeRankingPanel& still = PlainRow();
    Show(still, Row("g_me", 1));
    // A jump of zero shows neither arrow nor number, even on the player's own row.
    still.ShowJump(0);
    EXPECT_FALSE(Shown(still.rankingArrowUp) || Shown(still.rankingArrowDown) ||
                 still.rankingChange->Object().ActiveSelf());
}

TEST_F(RankingRowTest, ThePlayersRowGivesTheBattleLoopHisLeagueScoreRoundedToEven) {
    // The battle loop is created by a delayed module, so the modules are started here before its
    // instance is asked for.
    Velmoran::DelayedCoreModule::InitializeNow();
    auto* loop = holdvane::BattleLoopHandler::Instance();
    ASSERT_TRUE(loop);
    ChallengeRankingPanelExtension& row = GameRow();
    // Halves go to the even neighbour: 12.5 becomes 12 and 13.5 becomes 14, where plain rounding
    // up would give 13 for the first. Other fractions go to the nearest number, so 7.6 becomes 8,
    // the value the last check relies on.
    for (const auto& [score, stored] : std::vector<std::pair<float, int>>{{12.5f, 12}, {13.5f, 14}, {7.6f, 8}}) {
        Show(row, Row("g_me", 1, score));
        EXPECT_EQ(loop->GetLeagueScore(), stored) << score;
    }
    Show(row, Row("g_other", 2, 99));
    EXPECT_EQ(loop->GetLeagueScore(), 8) << "another player's row leaves it";
}

/// The avatars configured: none, an empty group, or two avatars (ids 0 and 1).
class AvatarTest : public RankingRowTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        // Set before the base setup, which writes it into the configuration; later it would have
        // no effect.
        competitive = GetParam();
        RankingRowTest::SetUp();
        // Gives each configured avatar a sprite of its own so that they can be told apart. Without
        // avatars the lookup returns null and nothing is changed.
        for (int id : {0, 1})
            if (auto item = VanityItemsManager::GetAvatarVanityItem(id))
                item->itemSprite = std::make_shared<engine::Sprite>();
    }
};

TEST_P(AvatarTest, ARowShowsTheChosenAvatarTheGroupsFirstForAnUnknownOneOrTheDefaultWithoutAvatars) {
    ChallengeRankingPanelExtension& row = GameRow();
    row.defaultSprite = std::make_shared<engine::Sprite>();
    const auto first = VanityItemsManager::GetAvatarVanityItem(0);
    const auto chosen = VanityItemsManager::GetAvatarVanityItem(1);
    // 1 is a configured id, 5 is not, and 0x7fffffff is the largest 32-bit int, which must be
    // treated as just another unknown id.
    for (int avatar : {1, 5, 0x7fffffff}) {
        Ranking ranking = Row("g_other", 3);
        ranking.userData.emplace();
        ranking.userData->avatarId = avatar;
        Show(row, ranking);
        // No second avatar means that none is configured in these groups, so the default is
        // expected and `first`, null in that case, is not dereferenced.
        const auto expected = !chosen ? row.defaultSprite : avatar == 1 ? chosen->itemSprite : first->itemSprite;
        EXPECT_EQ(row.playerAvatar->Sprite(), expected) << "avatar " << avatar;
    }
    Ranking plain = Row("g_other", 3);
    // The same row is reused, so the avatar from the loop must give way to the default even when
    // avatars are configured.
    Show(row, plain);
    EXPECT_EQ(row.playerAvatar->Sprite(), row.defaultSprite) << "a row without user data";
}

// Each text is inserted after the categories in the "QORVX" node, hence the leading comma. The
// empty one leaves the group out altogether, which is a different case from a group without items.
INSTANTIATE_TEST_SUITE_P(
    Groups, AvatarTest,
    ::testing::Values("", R"(, "avatarsGroup": {"groupId": "avatars", "items": []})",
                      R"(, "avatarsGroup": {"groupId": "avatars", "items": [{"id": 0, "pictureName": "a"},
                                                                            {"id": 1, "pictureName": "b"}]})"));

} // namespace
} // namespace QORVX
