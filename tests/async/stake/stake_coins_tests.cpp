/*
 * Follows coins from the balance into the pot and back out, through static managers whose state
 * outlives a single test. BetMoney charges the stake and builds the pot; a win, a loss or a draw
 * then settles it and leaves a pot of 0. The boosts scale what a win pays and what a loss gives
 * back, and two events report those amounts to the fixture, which records them.
 */
#include "async/modes/betting_boosts.h"
#include "async/modes/betting_coins_manager.h"
#include "async/modes/betting_statistics.h"
#include "stake_fixture.h"

#include <gmock/gmock.h>

namespace QORVX {
namespace {

class StakeCoinsTest : public StakeTest {
protected:
    void SetUp() override {
        StakeTest::SetUp();
        // Set after the base fixture is ready; the balances expected below all start from these
        // 1000 coins.
        BettingCoinsManager::SetCoins(1000);
        Betting::CoinsWon.Add(&listener, [this](int coins) { won.push_back(coins); });
        Betting::CoinsReturnedByBetSafetyBoost.Add(&listener, [this](int coins) { returned.push_back(coins); });
    }
    engine::Tracked listener;
    std::vector<int> won, returned;
};

TEST_F(StakeCoinsTest, TheBalanceIsTheStoresCountOfTheConfiguredCurrenciesAndNeverGoesBelowZero) {
    BettingCoinsManager::AddCoins(250);
    // 1250 - 2000 would be -750, so the whole withdrawal is refused and not cut down to what is
    // there. Taking exactly 1250 afterwards is allowed and leaves 0.
    BettingCoinsManager::TakeCoins(2000);
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::Contains(::testing::HasSubstr("'Coins' cannot become -750: it stays 1250")));
    BettingCoinsManager::TakeCoins(1250);
    BettingCoinsManager::AddCoins(300);
    BettingCoinsManager::AddSecondaryCoins(7);
    const auto& store = *Velmoran::Core::Store;
    EXPECT_EQ(store.GetCurrencyCount("Coins"), 300);
    EXPECT_EQ(store.GetCurrencyCount("Stars"), 7);
    EXPECT_EQ(BettingCoinsManager::coinsName(), "coinsName");
}

TEST_F(StakeCoinsTest, AStakeFillsThePotWithBothStakesLessTaxAndEachEndSettlesIt) {
    struct Case {
        const char* end;
        int stake;
        float tax;
        float currencyBoost, safetyBoost;
        int pot, balance;
    };
    // Tax comes off each stake and is rounded down before doubling: 99 at 0.5 gives 49, so the pot
    // is 98 and not 99. A win pays the pot times the currency boost, 900 + 200 * 1.5 = 1200. A
    // draw returns half the pot, 900 + 75 = 975. A loss returns that half times the safety boost,
    // 75 * 0.5 = 37.5, paid as 37.
    const Case cases[] = {
        {"win", 100, 0.25f, 1, 0, 150, 1050}, {"win", 100, 0, 1.5f, 0, 200, 1200},
        {"draw", 100, 0.25f, 1, 0, 150, 975}, {"loss", 100, 0.25f, 1, 0.5f, 150, 937},
        {"loss", 100, 0.25f, 1, 0, 150, 900}, {"draw", 99, 0.5f, 1, 0, 98, 950},
    };
    for (const Case& c : cases) {
        BettingCoinsManager::SetCoins(1000);
        // Without this the first stake would be free and the balance would stay at 1000.
        BettingCoinsManager::CancelFreeBet();
        BettingBoosts::SetCurrencyBoost(c.currencyBoost);
        BettingBoosts::SetBetSafetyBoost(c.safetyBoost);
        won.clear();
        returned.clear();
        BettingCoinsManager::BetMoney(c.stake, c.tax);
        EXPECT_EQ(BettingCoinsManager::coins(), 1000 - c.stake) << c.end;
        EXPECT_EQ(BettingCoinsManager::stakedMoney, c.pot) << c.end << " " << c.stake;
        const std::string end = c.end;
        if (end == "win")
            BettingCoinsManager::WinBetMoney();
        else if (end == "loss")
            BettingCoinsManager::LoseBetMoney();
        else
            BettingCoinsManager::TakeBackPlayersBet();
        EXPECT_EQ(BettingCoinsManager::coins(), c.balance) << c.end << " " << c.stake;
        EXPECT_EQ(BettingCoinsManager::stakedMoney, 0);
        // The balance after the stake is 1000 - stake, so this difference is the payout alone:
        // 1050 - 1000 + 100 = 150. A loss without a safety boost still raises its event, with 0,
        // while a draw raises neither.
        EXPECT_EQ(won, end == "win" ? std::vector<int>{c.balance - 1000 + c.stake} : std::vector<int>{});
        EXPECT_EQ(returned, end == "loss" ? std::vector<int>{c.balance - 1000 + c.stake} : std::vector<int>{});
    }
}

TEST_F(StakeCoinsTest, TheFirstStakeIsFreeButBuildsTheWholePotAndAWinCountsInTheWinnings) {
    EXPECT_TRUE(BettingCoinsManager::IsBetFree());
    BettingCoinsManager::BetMoney(100, 0.25f);
    EXPECT_EQ(BettingCoinsManager::coins(), 1000);
    EXPECT_EQ(BettingCoinsManager::stakedMoney, 150);
    // The new pot of 200 replaces the 150 of the free stake and is not added to it, as the win
    // below pays 200.
    BettingCoinsManager::BetMoney(100, 0);
    EXPECT_EQ(BettingCoinsManager::coins(), 900) << "only the first stake is free";
    BettingCoinsManager::WinBetMoney();
    BettingCoinsManager::WinBetMoney(); // settled already: a pot of 0
    EXPECT_EQ(BettingCoinsManager::coins(), 1100);
    EXPECT_EQ(won, (std::vector<int>{200, 0}));
    EXPECT_EQ(BettingStatistics::GetStats()->totalWinnings(), 200);
}

TEST_F(StakeCoinsTest, AStakeThatTheBalanceDoesNotCoverIsRefusedAndChargesNothing) {
    BettingCoinsManager::CancelFreeBet();
    EXPECT_FALSE(BettingCoinsManager::CanAfford(1001));
    // A refused stake also leaves the pot at 0, so there is nothing to settle. The limit is
    // inclusive: 1000 of 1000 is accepted below.
    EXPECT_FALSE(BettingCoinsManager::BetMoney(1001, 0));
    EXPECT_EQ(BettingCoinsManager::coins(), 1000);
    EXPECT_EQ(BettingCoinsManager::stakedMoney, 0);
    EXPECT_TRUE(BettingCoinsManager::BetMoney(1000, 0));
    EXPECT_EQ(BettingCoinsManager::coins(), 0);
    // A free stake charges nothing, so any balance covers it.
    BettingCoinsManager::MakeFreeBet();
    EXPECT_TRUE(BettingCoinsManager::BetMoney(500, 0));
    EXPECT_EQ(BettingCoinsManager::stakedMoney, 1000);
    log.Take(engine::LogLevel::Warning);
}

TEST(StakeBoosts, SettersClampAndResetRestoresTheNeutralValues) {
    // The boosts are static and keep what earlier tests set, so the test starts from a reset.
    BettingBoosts::ResetBoosts();
    EXPECT_EQ(BettingBoosts::experienceBoost, 1);
    EXPECT_EQ(BettingBoosts::currencyBoost, 1);
    BettingBoosts::SetBetSafetyBoost(1.7f);
    BettingBoosts::SetOpponentBetSafetyBoost(-0.2f);
    BettingBoosts::SetExperienceBoost(-2);
    BettingBoosts::SetCurrencyBoost(0);
    // The safety boosts are held within 0 to 1. The other two stop at 0 from below, and 2.5 passes
    // unchanged further down.
    EXPECT_EQ(BettingBoosts::betSafetyBoost, 1);
    EXPECT_EQ(BettingBoosts::opponentBetSafetyBoost, 0);
    EXPECT_EQ(BettingBoosts::experienceBoost, 0);
    EXPECT_EQ(BettingBoosts::currencyBoost, 0);
    BettingBoosts::SetBetSafetyBoost(0.4f);
    BettingBoosts::SetExperienceBoost(2.5f);
    EXPECT_FLOAT_EQ(BettingBoosts::betSafetyBoost, 0.4f);
    EXPECT_FLOAT_EQ(BettingBoosts::experienceBoost, 2.5f);
    BettingBoosts::ResetBoosts();
    EXPECT_EQ(BettingBoosts::betSafetyBoost, 0);
    EXPECT_EQ(BettingBoosts::experienceBoost, 1);
}

} // namespace
} // namespace QORVX
