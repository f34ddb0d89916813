/*
 * Checks when leaving the garage brings an interstitial, that the window's banner lock counts
 * once, that exits are reported, and how the upgrade sound climbs. The interstitial tests steer
 * the window from outside, through remote parameters and the stored tutorial flag, then count long
 * visits against its cooldown. Remote parameters are static and outlast a test, so the fixture
 * resets them on the way out.
 */
#include "ads/policy/banner_behaviour.h"
#include "engine/core/time.h"
#include "garage/scene/garage_test.h"
#include "garage/screens/garage_window.h"
#include "garage/widgets/garage_back_button.h"
#include "garage/widgets/upgrade_panel.h"
#include "progression/live/level_sequences_handler.h"
#include "services/remoteconfig/remote_parameters.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace holdvane {
namespace {

class GarageWindowTest : public GarageTest {
protected:
    void SetUp() override {
        GarageTest::SetUp();
        window = &engine::SceneObject::Create("PlayGarage").AddComponent<GarageWindow>();
    }
    void TearDown() override {
        RemoteParametersUtility::Reset();
        GarageTest::TearDown();
    }
    // Writes the stored flag directly, under the handler's own key, so no tutorial has to be
    // played.
    static void CompleteTutorial(bool completed) {
        Velmoran::Core::Data
            ->GetProperty<bool>(std::string(LevelSequencesHandler::MenuTutorialCompletedKey), false,
                                Velmoran::Core::Data->CloudOrDefaultContainer())
            ->SetValue(completed);
    }
    /// Whether each of `visits` long visits in a row ends with an interstitial.
    std::vector<bool> Visits(int visits) {
        std::vector<bool> shown;
        for (int i = 0; i < visits; ++i)
            shown.push_back(window->ShowPostGarageInterstitial());
        return shown;
    }

    GarageWindow* window = nullptr;
};

TEST_F(GarageWindowTest, AnInterstitialFollowsOnceTheDelayRunsOutAndThenAtEveryInterval) {
    RemoteParametersUtility::ReceivedParameters({{std::string(RemoteParameters::PostGarageInterstitialDelay), "3"},
                                                 {std::string(RemoteParameters::PostGarageInterstitialInterval), "2"}});
    CompleteTutorial(true);
    EXPECT_EQ(window->InterstitialCooldown(), 3);
    // The cooldown runs 3, 2, 1 and reaches 0 on the third visit, then restarts from the interval
    // of 2, which gives visits 5 and 7.
    EXPECT_EQ(Visits(7), (std::vector<bool>{false, false, true, false, true, false, true}));
}

TEST_F(GarageWindowTest, NoInterstitialDuringTheTutorialOrWhenSwitchedOffAndTheCooldownWaits) {
    CompleteTutorial(false);
    EXPECT_EQ(Visits(3), (std::vector<bool>{false, false, false}));
    // Three visits during the tutorial took nothing off the default cooldown of 1; only visits
    // that could show an interstitial count.
    EXPECT_EQ(window->InterstitialCooldown(), 1);

    CompleteTutorial(true);
    RemoteParametersUtility::ReceivedParameters(
        {{std::string(RemoteParameters::PostGarageInterstitialEnabled), "FALSE"}});
    EXPECT_EQ(Visits(2), (std::vector<bool>{false, false}));
    EXPECT_EQ(window->InterstitialCooldown(), 1);

    // With the defaults every long visit ends with one.
    RemoteParametersUtility::Reset();
    // A cooldown of 1 runs out on the very first visit and again on the next, so the blocked
    // visits before left no debt and no credit.
    EXPECT_EQ(Visits(2), (std::vector<bool>{true, true}));
}

TEST_F(GarageWindowTest, TheSwitchReadsAsAWordInAnyCaseAndAnUnreadableOneLeavesItOn) {
    CompleteTutorial(true);
    const struct {
        const char* text;
        bool shown;
    } cases[] = {{"false", false}, {"true", true}, {"True", true}, {"maybe", true}};
    // One window serves all cases. That works because the refused visit leaves the cooldown alone
    // and, with the defaults, each allowed visit shows one.
    for (const auto& c : cases) {
        RemoteParametersUtility::ReceivedParameters(
            {{std::string(RemoteParameters::PostGarageInterstitialEnabled), c.text}});
        EXPECT_EQ(window->ShowPostGarageInterstitial(), c.shown) << c.text;
    }
}

TEST_F(GarageWindowTest, TheWindowHoldsTheBannerLockOnceHoweverOftenItIsSet) {
    // Compared with the starting value, since other holders may already restrict banners.
    const std::int32_t before = BannerBehaviour::DisplayRestrictions().Value();
    // The second round shows that a released lock can be taken again.
    for (int visit = 0; visit < 2; ++visit) {
        window->SetLockBanners(true);
        window->SetLockBanners(true);
        EXPECT_EQ(BannerBehaviour::DisplayRestrictions().Value(), before + 1);
        window->SetLockBanners(false);
        window->SetLockBanners(false);
        EXPECT_EQ(BannerBehaviour::DisplayRestrictions().Value(), before);
    }
}

TEST_F(GarageWindowTest, EveryExitIsToldEvenRightAfterAnotherAndTheLastOneDatesTheCoinStoresPause) {
    GarageBackButton& back = engine::SceneObject::Create("Back").AddComponent<GarageBackButton>();
    engine::Tracked listener;
    int exits = 0;
    GarageBackButton::GarageExitEvent.Add(&listener, [&] { ++exits; });
    back.GarageExit();
    RunSeconds(1);
    // Comes one second after the first exit, inside its two-second pause, and must still be
    // reported and move the recorded time.
    back.GarageExit();
    EXPECT_EQ(exits, 2);
    // The coin store stays shut until two seconds after this second exit.
    EXPECT_NEAR(GarageBackButton::LastExitTime, engine::Time::Realtime(), 0.02);
    // The event is static while the listener and the counter are locals, so the handler has to go
    // before they do.
    GarageBackButton::GarageExitEvent.RemoveAll(&listener);
}

using UpgradePanelTest = GarageTest;

TEST_F(UpgradePanelTest, QuickUpgradesClimbTheScaleAndAPauseStartsItAgain) {
    // Before any upgrade panel has started there is nothing to play through.
    UpgradePanel::PlayUpgradeSound();
    EXPECT_EQ(UpgradePanel::LastSoundNumber(), 0);

    engine::SceneObject::Create("Upgrade").AddComponent<UpgradePanel>();
    RunFrames(2);
    std::vector<int> played;
    for (int i = 0; i < 5; ++i) {
        UpgradePanel::PlayUpgradeSound();
        // Sounds 0.3 seconds apart climb 1, 3, 5 and then swing between 3 and 5 instead of
        // starting over.
        played.push_back(UpgradePanel::LastSoundNumber());
        RunSeconds(0.3f);
    }
    // With the 0.3 seconds already run in the loop, 1.5 seconds separate the fifth sound from the
    // sixth, enough to return to 1.
    RunSeconds(1.2f);
    UpgradePanel::PlayUpgradeSound();
    played.push_back(UpgradePanel::LastSoundNumber());
    EXPECT_EQ(played, (std::vector<int>{1, 3, 5, 3, 5, 1}));
}

} // namespace
} // namespace holdvane
