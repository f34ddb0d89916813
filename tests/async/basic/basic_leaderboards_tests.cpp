#include "async/client/multiplayer_state.h"
#include "async/client/response_records.h"
#include "async/modes/qorvx_config.h"
#include "async/screens/basic_leaderboards/basic_leaderboards_hud_control.h"
#include "async/screens/basic_leaderboards/basic_leaderboards_window.h"
#include "async/screens/career/career_window_view.h"
#include "engine/scene/scene_object.h"
#include "multiplayer/multiplayer_commands.h"
#include "progression/daily/daily_challenge_config.h"
#include "ui/controls/label.h"
#include "ui/ui_fixture.h"

#include <gmock/gmock.h>

namespace QORVX {
namespace {

using holdvane::ChallengeEventReward;

std::vector<ChallengeEventReward> Tiers(std::initializer_list<int> thresholds) {
    std::vector<ChallengeEventReward> tiers;
    for (int threshold : thresholds)
        tiers.push_back({.ScoreThreshold = threshold});
    return tiers;
}

TEST(RewardTierRanges, EachTierCoversTheRanksAfterTheOneBefore) {
    struct Case {
        std::initializer_list<int> thresholds;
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

/// The framework with the UI service, the shipped leaderboards windows, and reward tables of the test's own: the
/// world's with two tiers, the country's with three.
class BasicLeaderboardsTest : public Velmoran::UI::UiTest {
protected:
    std::string Config() const override {
        return R"({"servicesFacade": {"initializeCoreAutomatically": false},
                   "UI": {"mainCanvas": {"renderMode": 0},
                          "predefinedWindowsConfiguration": {"preloadedWindowsPrefabsPaths": [
                              "UI/PredefinedWindows/MessageDialog",
                              "UI/Rankings/BasicLeagueLeaderboardsWindow",
                              "UI/Rankings/BasicLeaderboardsWindow"]}},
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
        daily = ui->GetWindow<BasicLeaderboardsWindowControlExtension>(
            BasicLeaderboardsWindowControlExtension::DailyWindowKey);
        league = ui->GetWindow<BasicLeaderboardsWindowControlExtension>(
            BasicLeaderboardsWindowControlExtension::LeagueWindowKey);
        ASSERT_TRUE(daily && league);
        ASSERT_TRUE(daily->leaderboards && league->leaderboards);
        ASSERT_EQ(daily->rewards.size(), 3u);
    }
    void TearDown() override {
        MultiplayerState::isInitialized = false;
        UiTest::TearDown();
    }

    /// What each reward row shows: hidden, or its range, then "crate" when it pays one, the stars and the coins.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (const LeaderBoardChallengeReward& row : daily->rewards) {
            if (!row.gameObject->ActiveSelf()) {
                rows.push_back("hidden");
                continue;
            }
            std::string text = row.threshold->Shown();
            if (row.crate->ActiveSelf())
                text += " crate";
            if (row.diamond->ActiveSelf())
                text += " stars " + row.diamondLabel->Shown();
            if (row.coin->ActiveSelf())
                text += " coins " + row.coinLabel->Shown();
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
