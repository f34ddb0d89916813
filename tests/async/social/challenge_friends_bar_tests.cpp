#include "async/screens/social/challenge_friends_window.h"
#include "game_types.h"
#include "ui/core/window.h"
#include "ui/ui_fixture.h"

#include <gtest/gtest.h>

namespace QORVX {
namespace {

/// The challenge window beside the bar of the player's balances, with nothing else of the menu.
class ChallengeFriendsBarTest : public Velmoran::UI::UiTest {
protected:
    void SetUp() override {
        holdvane::RegisterGameTypes();
        UiTest::SetUp();
        Start();
        bar = &Make("MiscHUD", "HudWindow");
        WriteContent("Test/ChallengeFriends.template",
                     R"({"name": "ChallengeFriends", "components": {"RectTransform": {}, "CanvasGroup": {},
                         "QORVX.ChallengeFriendsWindowControlExtension": {"key": "ChallengeFriends"}}})");
        friends = ui->LoadAndRegisterWindow("Test/ChallengeFriends");
        ASSERT_TRUE(friends);
    }
    /// Shows the challenge window and hides it again; whether the bar showed while it was up.
    bool BarWhileOpen() {
        friends->Show();
        EXPECT_TRUE(Settle());
        const bool shown = bar->IsVisible();
        friends->Hide();
        EXPECT_TRUE(Settle());
        return shown;
    }

    Velmoran::UI::Window* bar = nullptr;
    Velmoran::UI::Window* friends = nullptr;
};

TEST_F(ChallengeFriendsBarTest, TheBalancesBarStandsUnderTheChallengeWindowAndStaysAsTheMenuHadIt) {
    ASSERT_FALSE(bar->IsVisible());
    EXPECT_TRUE(BarWhileOpen());
    EXPECT_FALSE(bar->IsVisible()) << "brought by the window, it goes with it";

    bar->Show();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(BarWhileOpen());
    EXPECT_TRUE(bar->IsVisible()) << "the menu's bar stays for the menu";
}

} // namespace
} // namespace QORVX
