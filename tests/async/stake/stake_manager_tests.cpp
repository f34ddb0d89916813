/*
 * Checks how stake levels are read, changed, priced and unlocked, and how coins move when a staked
 * game is arranged, paired, settled or broken off. The managers keep their state in statics, so a
 * test sets the current level, the prestige and the challenge marks there and then reads the
 * balance, the pot and the statistics back. A challenge runs in a fixed order: the level and a
 * mark are set, OnMatchmakingDone takes the stake, and SettleStakeBattle pays out.
 */
#include "async/client/matchmaking_manager.h"
#include "async/modes/betting_statistics.h"
#include "engine/canvas/text.h"
#include "engine/scene/scene.h"
#include "stake_fixture.h"
#include "ui/pools/predefined_windows.h"

#include <gmock/gmock.h>

namespace QORVX {
namespace {

using StakeLevelsTest = StakeTest;

// Lists the amounts in the order of the levels, so that one comparison also shows that the other
// levels kept theirs.
std::vector<int> Amounts() {
    std::vector<int> amounts;
    for (const StakeLevel& level : BettingManager::stakeLevels())
        amounts.push_back(level.stakeAmount);
    return amounts;
}

TEST_F(StakeLevelsTest, TheSettingsListTheStakeLevelsAndTheServerChangesOnlyWellFormedKnownAmounts) {
    ASSERT_EQ(BettingManager::stakeLevels().size(), 2u);
    const StakeLevel* arena = BettingManager::GetStakeLevelWithName("Arena");
    ASSERT_TRUE(arena);
    // Compares addresses: both look-ups must lead to the same stored level, not to equal copies.
    EXPECT_EQ(arena, BettingManager::GetStakeLevelWithID("arena"));
    EXPECT_FLOAT_EQ(arena->tax, 0.25f);
    EXPECT_EQ(BettingManager::GetStakeLevelWithID("Arena"), nullptr) << "ids and names are looked up apart";
    EXPECT_EQ(Amounts(), (std::vector<int>{200, 1000}));

    // Only "duel,150" has a known id and a positive number. The others have a zero amount, no
    // amount, nothing at all, an unknown id or a text that is no number, so the arena stays at
    // 1000.
    BettingManager::UpdateStakes("duel,150;arena,0;arena;;nope,5;arena,x");
    EXPECT_EQ(Amounts(), (std::vector<int>{150, 1000}));
    BettingManager::UpdateStakes("");
    EXPECT_EQ(Amounts(), (std::vector<int>{150, 1000}));

    Load("", "[]");
    EXPECT_TRUE(BettingManager::stakeLevels().empty());
    EXPECT_EQ(BettingManager::GetStakeLevelWithID("duel"), nullptr);
}

TEST_F(StakeLevelsTest, ThePrestigePicksTheStakeAndTheVisibleLevelOrAStoredFlagUnlocks) {
    const StakeLevel& arena = *BettingManager::GetStakeLevelWithID("arena");
    const StakeLevel& duel = *BettingManager::GetStakeLevelWithID("duel");
    EXPECT_EQ(arena.currentStakeAmount(), 1000);
    BettingManager::SetCurrentPrestige("gold");
    EXPECT_EQ(arena.currentStakeAmount(), 500);
    EXPECT_EQ(duel.currentStakeAmount(), 200) << "a level without prestige stakes keeps its own";
    // The arena lists stakes for gold and silver only, so bronze falls back to the base stake. It
    // still becomes the current prestige, which is read back after the restart below.
    BettingManager::SetCurrentPrestige("bronze");
    EXPECT_EQ(arena.currentStakeAmount(), 1000);

    EXPECT_TRUE(duel.IsUnlocked());
    EXPECT_FALSE(arena.IsUnlocked());
    LevellingManager::SetLevel(4); // seen as level 5
    EXPECT_TRUE(arena.IsUnlocked());
    // Back below the required level 5, so that from here on only the stored flag can unlock the
    // arena.
    LevellingManager::SetLevel(0);
    arena.SetUnlocked(true);
    Restart();
    Reload();
    // The level is looked up afresh because Reload has read the settings again.
    EXPECT_TRUE(BettingManager::GetStakeLevelWithID("arena")->IsUnlocked()) << "the unlock is stored";
    EXPECT_EQ(BettingManager::currentPrestige(), "bronze");
}

TEST_F(StakeLevelsTest, ALevelWithoutStakeHasNoStakeNoTaxAndTheNoStakeExperience) {
    // The text begins with a comma because Tree appends it directly behind the array of stake
    // levels.
    Load(R"(, "noStakeLevelExperienceGain": 7)");
    const StakeLevel plain(true, std::nullopt);
    EXPECT_EQ(plain.levelId, "noStake");
    EXPECT_EQ(plain.stakeAmount, 0);
    EXPECT_EQ(plain.tax, 0);
    EXPECT_EQ(plain.baseExperienceGain, 7);
    EXPECT_EQ(StakeLevel(true, "friendly").levelId, "friendly");
    // The settings' 7 goes only to a level built as one without stake; built with false, it starts
    // at 0.
    EXPECT_EQ(StakeLevel(false, "x").baseExperienceGain, 0);
}

/// A game arranged on the "duel" level, 200 coins a side, from a balance of 1000.
class StakeSettlingTest : public StakeTest {
protected:
    // The base SetUp has to come first, because it reads the settings that the look-up of "duel"
    // depends on.
    void SetUp() override {
        StakeTest::SetUp();
        BettingCoinsManager::SetCoins(1000);
        BettingManager::currentLevel = *BettingManager::GetStakeLevelWithID("duel");
    }
};

// Each case pays 200 of 1000 coins, leaving 800 and a pot of 400. A win adds the pot for 1200, a
// draw gives back the player's own 200 for 1000, and a loss adds nothing. Leaving early counts as
// a loss for the side that left.
TEST_F(StakeSettlingTest, AChallengeIsPaidWhenPairedAndItsEndPaysTheWinnerThePot) {
    struct Case {
        const char* name;
        bool challenger; // else the friend who accepted
        EloWinner winner;
        RageQuit quit;
        int balance;
    };
    const Case cases[] = {
        {"won", true, EloWinner::Player, RageQuit::None, 1200},
        {"lost", false, EloWinner::Opponent, RageQuit::None, 800},
        {"drawn", true, EloWinner::Draw, RageQuit::None, 1000},
        {"the opponent left", false, EloWinner::Player, RageQuit::Opponent, 1200},
        {"the player left", true, EloWinner::Opponent, RageQuit::Player, 800},
    };
    for (const Case& c : cases) {
        BettingCoinsManager::SetCoins(1000);
        BettingCoinsManager::MakeFreeBet(); // a challenge is never the free stake
        // Either mark alone makes the game a challenge: the challenger has a friend set, the other
        // side has accepted an invitation.
        if (c.challenger)
            BettingManager::friendToChallenge = PlayerData("friend", "Friend", 0, std::nullopt);
        else
            BettingManager::isInvitationAccepted = true;
        Betting::OnMatchmakingDone("room", "eu", "duel", false);
        EXPECT_EQ(BettingCoinsManager::coins(), 800) << c.name;
        EXPECT_TRUE(BettingManager::isStakeBattle);
        Betting::OnMatchmakingDone("room", "eu", "duel", false); // announced again: paid once
        EXPECT_EQ(BettingCoinsManager::coins(), 800) << c.name;

        // A game must be set beforehand, or the check for null below could not tell whether
        // settling ended it.
        MatchmakingManager::currentGame = std::make_shared<GameConnectionData>();
        EXPECT_TRUE(BettingManager::SettleStakeBattle(c.winner, c.quit));
        EXPECT_FALSE(BettingManager::SettleStakeBattle(c.winner, c.quit)) << "settled once";
        EXPECT_EQ(BettingCoinsManager::coins(), c.balance) << c.name;
        EXPECT_EQ(MatchmakingManager::currentGame == nullptr, c.quit == RageQuit::Player)
            << c.name << ": only the player's own leaving ends the battle here";
        // Takes the challenger's mark away, so that a following case for the accepting friend
        // rests on the invitation alone.
        BettingManager::friendToChallenge.reset();
    }
    const auto stats = BettingStatistics::GetStats();
    EXPECT_EQ(stats->wins, 2);
    EXPECT_EQ(stats->loses, 2);
    EXPECT_EQ(stats->draws, 1);
    // This is the two won pots of 400. Lost stakes are not subtracted, as the net result of the
    // five games would be 0.
    EXPECT_EQ(stats->totalWinnings(), 800);
    MatchmakingManager::Reset();
}

// Goes through four games that must be free: no challenge mark, an accepted challenge overtaken by
// a random search, a level without stake, and no level at all. Checking the balance once at the
// end is enough, since a charge in any of them would lower it.
TEST_F(StakeSettlingTest, AGameThatIsNoChallengeOrHasNoStakeCostsNothingAndSettlesNothing) {
    Betting::OnMatchmakingDone("room", "eu", "duel", false);
    // An accepted challenge that never paired leaves no stake to a random search after it.
    BettingManager::isInvitationAccepted = true;
    MatchmakingManager::DrawRandomOpponent("duel", std::nullopt);
    // Sets the staked level again after the draw, so that only the dropped invitation can keep the
    // coins from being taken.
    BettingManager::currentLevel = *BettingManager::GetStakeLevelWithID("duel");
    Betting::OnMatchmakingDone(std::nullopt, std::nullopt, "duel", false);
    MatchmakingManager::Reset();
    BettingManager::isInvitationAccepted = true;
    BettingManager::currentLevel = StakeLevel(true, std::nullopt);
    Betting::OnMatchmakingDone("room", "eu", "noStake", false);
    BettingManager::isInvitationAccepted = true;
    BettingManager::currentLevel.reset();
    Betting::OnMatchmakingDone(std::nullopt, std::nullopt, std::nullopt, false);
    EXPECT_EQ(BettingCoinsManager::coins(), 1000);
    EXPECT_FALSE(BettingManager::SettleStakeBattle(EloWinner::Player, RageQuit::None));
    EXPECT_EQ(BettingCoinsManager::coins(), 1000);
    EXPECT_EQ(BettingStatistics::GetStats()->matches(), 0);
}

TEST_F(StakeSettlingTest, ALostConnectionReturnsTheStakeOnlyWhenAskedAndAFailedStartAlways) {
    // The fixture starts with a free first stake, which has to go for the bet below to cost its
    // 200.
    BettingCoinsManager::CancelFreeBet();
    BettingCoinsManager::BetMoney(200, 0);
    BettingManager::ReportConnectionLost(false);
    EXPECT_EQ(BettingCoinsManager::coins(), 800);
    EXPECT_EQ(BettingCoinsManager::stakedMoney, 400) << "the pot waits";
    // Gives back the player's own 200, not the pot: 800 + 200 = 1000, where the pot would make
    // 1200.
    BettingManager::ReportConnectionLost(true);
    EXPECT_EQ(BettingCoinsManager::coins(), 1000);
    // Stakes again, so that the failed start has 200 to return; without the return the balance
    // would stay at 800.
    BettingCoinsManager::BetMoney(200, 0);
    BettingManager::OnRealtimeConnectionFailed({});
    EXPECT_EQ(BettingCoinsManager::coins(), 1000);
    EXPECT_EQ(BettingStatistics::GetStats()->matches(), 0) << "no game was played";
}

// At silver the arena costs 300, so 1000 becomes 700. The tournament on "duel" is announced
// through its own event and costs nothing, and the unknown id changes neither the balance nor the
// current level and raises no event.
TEST_F(StakeSettlingTest, AManualGameTakesTheStakeOfItsLevelAndATournamentNothing) {
    std::vector<std::string> selected, tournaments;
    engine::Tracked listener;
    Betting::levelSelected.Add(&listener, [&](const std::string& id) { selected.push_back(id); });
    Betting::tournamentLevelSelected.Add(&listener, [&](const std::string& id) { tournaments.push_back(id); });
    BettingManager::SetCurrentPrestige("silver");
    BettingManager::InitNewGameManually("arena", false);
    BettingManager::InitNewGameManually("duel", true);
    BettingManager::InitNewGameManually("missing", false);
    EXPECT_EQ(BettingCoinsManager::coins(), 700);
    EXPECT_EQ(selected, (std::vector<std::string>{"arena"}));
    EXPECT_EQ(tournaments, (std::vector<std::string>{"duel"}));
    EXPECT_EQ(BettingManager::currentLevel->levelId, "duel");

    // A stake that the balance does not cover is refused before anything is taken, and the player is told.
    BettingCoinsManager::SetCoins(250);
    // Silver still holds, so the arena asks 300 and 250 coins fall 50 short.
    EXPECT_FALSE(BettingManager::InitNewGameManually("arena", false));
    EXPECT_EQ(BettingCoinsManager::coins(), 250);
    EXPECT_EQ(selected, (std::vector<std::string>{"arena"}));
    EXPECT_EQ(BettingManager::currentLevel->levelId, "duel") << "the refused game is not arranged";
    RunSeconds(1);
    // The test's framework has no language loaded, so the dialog shows its keys.
    std::vector<std::string> told;
    // Hidden dialogs are passed over, and comparing the whole list also shows that the player is
    // told just once.
    for (const auto& dialog : engine::Scenes::FindComponents<Velmoran::UI::MessageDialog>())
        if (dialog->IsVisible() && dialog->title && dialog->message)
            told.push_back(dialog->title->GetText() + ": " + dialog->message->GetText());
    EXPECT_EQ(told, (std::vector<std::string>{"NotEnoughCoinsTitle: notEnoughCoinsForStakeText"}));
    // This time "duel" is no tournament, so its 200 is charged and 250 becomes 50.
    EXPECT_TRUE(BettingManager::InitNewGameManually("duel", false)) << "a stake that the coins cover still goes";
    EXPECT_EQ(BettingCoinsManager::coins(), 50);
}

} // namespace
} // namespace QORVX
