#include "async/screens/profile/accept_invitation_window_control.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "stake_fixture.h"

namespace QORVX {
namespace {

using StakeInvitationTest = StakeTest;

TEST_F(StakeInvitationTest, AChallengeIsAcceptedOnlyWhileTheCoinsCoverItsStakeAndThenIsPaidInFull) {
    auto& made = engine::Instantiate(engine::Resources::RequireTemplate("UI/Rankings/ProfileInvitation"));
    RunFrames(1);
    auto window = made.GetComponent<AcceptInvitationWindowControl>();
    ASSERT_TRUE(window);
    BettingManager::currentLevel = *BettingManager::GetStakeLevelWithID("duel");
    BettingCoinsManager::SetCoins(150);
    window->Show("Rhea", "deathmatch__duel");
    window->AcceptButton();
    EXPECT_FALSE(BettingManager::isInvitationAccepted) << "150 coins do not cover a stake of 200";
    EXPECT_FALSE(BettingCoinsManager::IsBetFree());

    BettingCoinsManager::SetCoins(1000);
    BettingCoinsManager::MakeFreeBet();
    window->AcceptButton();
    EXPECT_TRUE(BettingManager::isInvitationAccepted);
    Betting::OnMatchmakingDone("room", "eu", "deathmatch__duel", false);
    EXPECT_EQ(BettingCoinsManager::coins(), 800);
    log.Take(engine::LogLevel::Warning);
}

} // namespace
} // namespace QORVX
