#include "async/client/multiplayer_state.h"
#include "async/client/response_records.h"
#include "async/modes/qorvx_config.h"
#include "async/screens/basic_leaderboards/basic_leaderboards_hud_control.h"
#include "async/screens/basic_leaderboards/basic_leaderboards_window.h"
#include "async/screens/basic_leaderboards/challenge_reward_tiers.h"
#include "async/screens/career/career_window_view.h"
#include "engine/scene/scene_object.h"
#include "multiplayer/multiplayer_commands.h"
#include "progression/daily/daily_challenge_config.h"
#include "ui/controls/label.h"
#include "ui/ui_fixture.h"
#include "worldmap/map/world.h"

#include <gmock/gmock.h>

namespace QORVX {
namespace {

using holdvane::ChallengeEventReward;

std::vector<ChallengeEventReward> Tiers(const std::vector<int>& thresholds) {
    std::vector<ChallengeEventReward> tiers;
    for (int threshold : thresholds)
        tiers.push_back({.ScoreThreshold = threshold});
    return tiers;
}

TEST(RewardTierRanges, EachTierCoversTheRanksAfterTheOneBefore) {
    struct Case {
        std::vector<int> thresholds;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {{1, 3, 10}, {"#1", "#2-3", "#4-10"}},
        {{5, 6, 7}, {"#1-5", "#6", "#7"}},
        {{1, 10, 50}, {"#1", "#2-10", "#11-50"}},
        {{3, 4}, {"#1-3", "#4"}},
        {{2}, {"#1-2"}},
        // A table whose thresholds do not rise shows each threshold alone rather than a range running backwards.
        {{10, 10, 4}, {"#1-10", "#10", "#4"}},
    };
    for (const Case& each : cases) {
        const auto tiers = Tiers(each.thresholds);
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < tiers.size(); ++i)
            texts.push_back(ChallengeRewardTiers::RangeText(tiers, i));
        EXPECT_EQ(texts, each.texts) << each.texts.front();
    }
}

/// The framework with the UI service and two leaderboards windows, the league's and the daily challenge's, each a
/// career view beside the shipped reward rows; and reward tables of the test's own: the world's with two tiers, the
/// country's with three.
class BasicLeaderboardsTest : public Velmoran::UI::UiTest {
protected:
    std::string Config() const override {
        return R"({"servicesFacade": {"initializeCoreAutomatically": false},
                   "UI": {"mainCanvas": {"renderMode": 0},
                          "predefinedWindowsConfiguration": {"preloadedWindowsPrefabsPaths": []}},
                   "holdvane_BattleLoopSettings": {"DeathMatchLeagueID": "holdvane_deathmatch"},
                   "holdvane_ChallengeLoopSettings": {"challengeRewards": [
                       {"ID": "DailyReward_World", "challengeRewards": [
                           {"ScoreThreshold": 1, "LootBoxID": "Crate_T5",
                            "CurrencyRewards": [{"Currency": "Stars", "Amount": 5}, {"Currency": "Coins", "Amount": 500},
                                                {"Currency": "Stars", "Amount": 1500}]},
                           {"ScoreThreshold": 10, "CurrencyRewards": [{"Currency": "Coins", "Amount": 2500}]}]},
                       {"ID": "DailyReward_Country", "challengeRewards": [
                           {"ScoreThreshold": 5, "LootBoxID": "Crate_T4"},
                           {"ScoreThreshold": 6, "LootBoxID": "Crate_T3"},
                           {"ScoreThreshold": 7, "LootBoxID": "Crate_T2"}]}]}})";
    }
    void SetUp() override {
        UiTest::SetUp();
        Start();
        // The league's window comes first, so that a lookup by kind alone would find it.
        league = &MakeLeaderboards(BasicLeaderboardsWindowControlExtension::LeagueWindowKey);
        daily = &MakeLeaderboards(BasicLeaderboardsWindowControlExtension::DailyWindowKey);
        ASSERT_TRUE(daily->leaderboards && league->leaderboards);
        ASSERT_EQ(daily->rewards.size(), 3u);
    }

    /// The references of reward row `index`, under `at` (a path in the file that ends in "/", or empty).
    static std::string Tier(std::string_view at, int index) {
        return fmt::format(R"({{"gameObject": "@{1}Rewards/Tier{0}",
            "threshold": "@{1}Rewards/Tier{0}/Range:Velmoran.UI.Label",
            "crate": "@{1}Rewards/Tier{0}/Prizes/Crate", "crateIcon": "@{1}Rewards/Tier{0}/Prizes/Crate/Icon:Image",
            "diamond": "@{1}Rewards/Tier{0}/Prizes/Stars",
            "diamondLabel": "@{1}Rewards/Tier{0}/Prizes/Stars/Amount:Velmoran.UI.Label",
            "coin": "@{1}Rewards/Tier{0}/Prizes/Coins",
            "coinLabel": "@{1}Rewards/Tier{0}/Prizes/Coins/Amount:Velmoran.UI.Label"}})",
                           index, at);
    }
    /// An object of that name with the leaderboards' parts: a career view, the information button, the social
    /// buttons and the reward board with its three rows. `components` are its own beside the panel's component, and
    /// `fields` the panel's own; `at` is the object's path in its file, ending in "/", or empty for the file's root.
    static std::string Leaderboards(std::string_view name, std::string_view at, std::string_view components,
                                    std::string_view panelType, std::string_view fields, bool active = true) {
        return fmt::format(R"({{"name": "{0}", "active": {6}, "components": {{"RectTransform": {{}}, {4},
            "{5}": {{{7}
                "leaderboards": "@{8}View:QORVX.CareerWindowView", "rankingInfoButton": "@{8}Info",
                "fbButtons": "@{8}Social", "fullRewardsBoard": "@{8}Rewards", "commingSoonInfo": "@{8}Rewards/Note",
                "rewards": [{1}, {2}, {3}]}}}},
            "children": [
                {{"name": "View", "components": {{"RectTransform": {{}}, "QORVX.CareerWindowView": {{}}}}}},
                {{"name": "Info"}}, {{"name": "Social", "active": false}},
                {{"name": "Rewards", "children": [{{"name": "Note"}},
                    {{"name": "Tier1", "extends": "UI/Rankings/BasicRewardTier"}},
                    {{"name": "Tier2", "extends": "UI/Rankings/BasicRewardTier"}},
                    {{"name": "Tier3", "extends": "UI/Rankings/BasicRewardTier"}}]}}]}})",
                           name, Tier(at, 1), Tier(at, 2), Tier(at, 3), components, panelType, active, fields, at);
    }
    BasicLeaderboardsWindowControlExtension& MakeLeaderboards(std::string_view key) {
        WriteContent(fmt::format("Test/{}.template", key),
                     Leaderboards(key, "", R"("CanvasGroup": {})", "QORVX.BasicLeaderboardsWindowControlExtension",
                                  fmt::format(R"("key": "{}",)", key)));
        Velmoran::UI::Window* window = ui->LoadAndRegisterWindow(fmt::format("Test/{}", key));
        EXPECT_TRUE(window);
        return dynamic_cast<BasicLeaderboardsWindowControlExtension&>(*window);
    }
    void TearDown() override {
        MultiplayerState::isInitialized = false;
        UiTest::TearDown();
    }

    /// What each reward row shows: hidden, or its range, then "crate" when it pays one, the stars and the coins.
    std::vector<std::string> Rows() const { return Rows(daily->rewards); }
    static std::vector<std::string> Rows(const std::vector<LeaderBoardChallengeReward>& rewards) {
        std::vector<std::string> rows;
        for (const LeaderBoardChallengeReward& row : rewards) {
            if (!row.gameObject->ActiveSelf()) {
                rows.push_back("hidden");
                continue;
            }
            // The text given, which the label draws once it is laid out.
            std::string text = row.threshold->nonLocalizedText;
            if (row.crate->ActiveSelf())
                text += " crate";
            if (row.diamond->ActiveSelf())
                text += " stars " + row.diamondLabel->nonLocalizedText;
            if (row.coin->ActiveSelf())
                text += " coins " + row.coinLabel->nonLocalizedText;
            rows.push_back(text);
        }
        return rows;
    }

    BasicLeaderboardsWindowControlExtension* daily = nullptr;
    BasicLeaderboardsWindowControlExtension* league = nullptr;
};

TEST_F(BasicLeaderboardsTest, TheWorldAndCountryTabsShowTheirRewardTiers) {
    daily->Show(std::string("DailyChallenges/daily01"), "Daily", ChallengeRankingFilter::Global);
    // Two tiers hide the third row; of two star rewards the last is shown, grouped.
    EXPECT_THAT(Rows(), testing::ElementsAre("#1 crate stars 1,500 coins 500", "#2-10 coins 2,500", "hidden"));
    EXPECT_TRUE(daily->fullRewardsBoard->ActiveSelf());
    EXPECT_FALSE(daily->fbButtons->ActiveSelf());

    daily->leaderboards->SetActiveTab(ChallengeRankingFilter::Country);
    EXPECT_THAT(Rows(), testing::ElementsAre("#1-5 crate", "#6 crate", "#7 crate"));
}

TEST_F(BasicLeaderboardsTest, TheFriendsTabSwapsTheRewardsForTheSocialButtons) {
    daily->Show(std::string("DailyChallenges/daily01"), "Daily", ChallengeRankingFilter::Country);
    const auto country = Rows();

    daily->leaderboards->SetActiveTab(ChallengeRankingFilter::Friends);
    EXPECT_TRUE(daily->fbButtons->ActiveSelf());
    EXPECT_FALSE(daily->fullRewardsBoard->ActiveSelf());
    EXPECT_FALSE(daily->commingSoonInfo->ActiveSelf());

    // The league has no reward table: the board comes back as the country tab left it.
    daily->leaderboards->SetActiveTab(ChallengeRankingFilter::League);
    EXPECT_FALSE(daily->fbButtons->ActiveSelf());
    EXPECT_TRUE(daily->fullRewardsBoard->ActiveSelf());
    EXPECT_EQ(Rows(), country);
}

TEST_F(BasicLeaderboardsTest, OnlyLastingRankingsOfferTheResetNotice) {
    const std::vector<std::pair<std::optional<std::string>, bool>> cases = {
        {"open", true}, {"special", true}, {"DailyChallenges/daily01", false}, {std::nullopt, false}};
    ASSERT_TRUE(daily->rankingInfoButton);
    for (const auto& [category, offered] : cases) {
        daily->Show(category, "Ranking", ChallengeRankingFilter::Global);
        EXPECT_EQ(daily->rankingInfoButton->ActiveSelf(), offered) << category.value_or("none");
        EXPECT_EQ(daily->leaderboards->category(), category.value_or(std::string())) << category.value_or("none");
    }
}

TEST_F(BasicLeaderboardsTest, TheLeagueRankingWaitsForTheCompetitiveClient) {
    log.Take(engine::LogLevel::Warning);
    holdvane::MultiplayerCommands::ShowDMLeaderboards();
    league->ShowDMLeaderboards();
    EXPECT_EQ(log.Take(engine::LogLevel::Warning),
              (std::vector<std::string>{"QORVX not initialized", "QORVX not initialized"}));
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(league->IsVisible());
    EXPECT_FALSE(league->Category());

    MultiplayerState::isInitialized = true;
    holdvane::MultiplayerCommands::ShowDMLeaderboards();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(league->IsVisible());
    EXPECT_FALSE(daily->IsVisible());
    EXPECT_EQ(league->Category(), "holdvane_deathmatch_4");
    EXPECT_EQ(league->leaderboards->filter, ChallengeRankingFilter::League);
}

// The end screen's panel waits switched off until the screen opens it on the country's ranking; it hears the tab
// that opening selects, though it was never active before.
TEST_F(BasicLeaderboardsTest, TheEndScreenPanelOpensOnTheCountryTiers) {
    WriteContent("Test/EndScreen.template",
                 R"({"name": "EndScreen", "components": {"RectTransform": {}, "CanvasGroup": {},
                         "Velmoran.UI.HudWindow": {"key": "EndScreen"}}, "children": [)" +
                     Leaderboards("Panel", "Panel/", R"("Image": {})", "QORVX.LeaderBoardsExtension", "", false) +
                     "]}");
    Velmoran::UI::Window* screen = ui->LoadAndRegisterWindow("Test/EndScreen");
    ASSERT_TRUE(screen);
    const auto panel = screen->GetComponentInChildren<LeaderBoardsExtension>(engine::Inactive::Include);
    ASSERT_TRUE(panel);
    ASSERT_FALSE(panel->Object().ActiveSelf());

    panel->ShowCustom(std::string("open"), "Daily", ChallengeRankingFilter::Country);
    EXPECT_TRUE(panel->Object().ActiveSelf());
    EXPECT_THAT(Rows(panel->rewards), testing::ElementsAre("#1-5 crate", "#6 crate", "#7 crate"));
    EXPECT_TRUE(panel->rankingInfoButton->ActiveSelf());
    EXPECT_EQ(panel->rankingReset.titleContent.localizedEntry.localizedStringKey, "RankingReset");
    panel->leaderboards->SetActiveTab(ChallengeRankingFilter::Friends);
    EXPECT_TRUE(panel->fbButtons->ActiveSelf());
}

TEST_F(BasicLeaderboardsTest, TheWorldPanelGivesWayToALeaderboardAndComesBackOnlyWhenItHadToGo) {
    using holdvane::VoxelLevel::World;
    WriteContent("Test/MainMenu.template",
                 R"({"name": "MainMenu", "components": {"RectTransform": {}, "CanvasGroup": {},
                         "Velmoran.UI.HudWindow": {"key": "MainMenu"}}})");
    Velmoran::UI::Window* panel = ui->LoadAndRegisterWindow("Test/MainMenu");
    ASSERT_TRUE(panel);
    ASSERT_EQ(CategoryRankings::WorldPanel(), panel);
    panel->Show();
    ASSERT_TRUE(Settle());
    World::ShowFade = true;
    const auto openAndClose = [&] {
        Betting::ShowBasicLeaderboardsWindow(std::string("DailyChallenges/daily01"), "Daily",
                                             ChallengeRankingFilter::Global);
        ASSERT_TRUE(Settle());
        EXPECT_TRUE(daily->IsVisible());
        EXPECT_FALSE(panel->IsVisible());
        daily->Hide();
        ASSERT_TRUE(Settle());
    };
    openAndClose();
    EXPECT_TRUE(panel->IsVisible()) << "back once the leaderboard goes";
    EXPECT_FALSE(World::ShowFade);

    // A leaderboard over a screen without the panel brings none up.
    panel->Hide();
    ASSERT_TRUE(Settle());
    openAndClose();
    EXPECT_FALSE(panel->IsVisible());
    World::ShowFade = true;
}

TEST_F(BasicLeaderboardsTest, TheFacadeOpensTheDailyWindowAmongOthersOfItsKind) {
    Betting::ShowBasicLeaderboardsWindow(std::string("DailyChallenges/daily01"), "Daily",
                                         ChallengeRankingFilter::Global);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(daily->IsVisible());
    EXPECT_FALSE(league->IsVisible());
    EXPECT_EQ(daily->leaderboards->filter, ChallengeRankingFilter::Global);
}

} // namespace
} // namespace QORVX
