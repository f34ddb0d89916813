/*
 * Drives the window in which a player answers a challenge, once with too few coins and once with
 * enough, and judges the outcome by BettingManager's accepted flag and BettingCoinsManager's
 * balance. The stake shown, the stake the coins are held against and the stake charged must be the
 * same amount.
 */
#include "async/screens/profile/accept_invitation_window_control.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "stake_fixture.h"
#include "ui/controls/label.h"
#include "ui/pools/predefined_windows.h"

#include <algorithm>

namespace QORVX {
namespace {

using StakeInvitationTest = StakeTest;

TEST_F(StakeInvitationTest, AChallengeShowsAndIsAcceptedForTheStakeItChargesAndOnlyWhileTheCoinsCoverIt) {
    auto& made = engine::Instantiate(engine::Resources::RequireTemplate("UI/Rankings/ProfileInvitation"));
    RunFrames(1);
    auto window = made.GetComponent<AcceptInvitationWindowControl>();
    ASSERT_TRUE(window && window->messageLabel);
    // At the gold prestige the arena's stake is 500, not its base 1000.
    BettingManager::SetCurrentPrestige("gold");
    BettingManager::currentLevel = *BettingManager::GetStakeLevelWithID("arena");
    BettingCoinsManager::SetCoins(400);
    window->Show("Rhea", "deathmatch__arena");
    EXPECT_EQ(window->messageLabel->Parameters(), (std::vector<std::string>{"Rhea", "500"}));
    window->AcceptButton();
    EXPECT_FALSE(BettingManager::isInvitationAccepted) << "400 coins do not cover a stake of 500";
    EXPECT_FALSE(BettingCoinsManager::IsBetFree());
    EXPECT_FALSE(window->IsShowing()) << "the challenge is declined, and the player told why";
    RunSeconds(1);
    const auto dialogs = engine::Scenes::FindComponents<Velmoran::UI::MessageDialog>();
    EXPECT_TRUE(std::ranges::any_of(dialogs, [](const auto& dialog) { return dialog->IsVisible(); }))
        << "the player is told that the coins do not cover the stake";

    // 600 coins cover the stake of 500, so this time accepting sets the flag. The free bet must
    // not spare the player the stake, since a challenge is paid for even then.
    BettingCoinsManager::SetCoins(600);
    BettingCoinsManager::MakeFreeBet();
    window->Show("Rhea", "deathmatch__arena");
    window->AcceptButton();
    EXPECT_TRUE(BettingManager::isInvitationAccepted);
    // Announcing the pair completes the payment, and 600 - 500 leaves 100. Charging on acceptance
    // and again here would not.
    Betting::OnMatchmakingDone("room", "eu", "deathmatch__arena", false);
    EXPECT_EQ(BettingCoinsManager::coins(), 100);
    log.Take(engine::LogLevel::Warning);
}

} // namespace
} // namespace QORVX
