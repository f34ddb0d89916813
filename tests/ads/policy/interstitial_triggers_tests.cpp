/*
 * These cases check what makes the game ask for an interstitial or for the rate prompt: the start
 * of a match, the first arrival in the menu and each return to it. Remote parameters set the
 * spacing, and counters kept with the player's data or in static state decide whether a try is
 * due. A scripted unit stands in for the ad, so a case finishes it by hand and sees what follows.
 * The static policy classes are reset after each case, while Granted resets one of them in the
 * middle to drop only the cooldown.
 */
#include "ads/policy/interstitial_behaviour.h"
#include "ads/policy/scripted_units.h"
#include "app/agents/social_agent.h"
#include "app/states/menu_state.h"
#include "data/service/data_service_interface.h"
#include "framework/states/activity_service.h"
#include "framework/states/state.h"
#include "framework/states/state_service.h"
#include "hud/hud_commands.h"
#include "progression/live/features.h"
#include "services/remoteconfig/remote_parameters.h"
#include "ui/ui_fixture.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using InterstitialUnit = ScriptedUnit<IInterstitialController, IInterstitialAdResult, InterstitialAdResult>;

/// The whole framework with the player's data, and interstitials switched on.
class InterstitialTriggersTest : public Velmoran::UI::UiTest {
protected:
    // Turns on the interstitial flag alone, so no video or banner can mix in. The activity
    // substate is declared because the start-up interstitial covers the game with it.
    std::string Config() const override {
        std::string predefined;
        for (std::string_view id : Features::NamedIDs())
            predefined += fmt::format(R"({}{{"ID": "{}", "DefaultValue": {}}})", predefined.empty() ? "" : ",", id,
                                      id == Features::ADS_InterstitialID);
        return fmt::format(R"({{"servicesFacade": {{"initializeCoreAutomatically": false}},
                   "battleGame_FeatureSet": {{"Predefined": [{}]}},
                   "states": {{"subStates": [{{"type": "Velmoran.ActivitySubstate", "key": "activity"}}]}},
                   "UI": {{"mainCanvas": {{"renderMode": 0}},
                          "predefinedWindowsConfiguration": {{"preloadedWindowsPrefabsPaths": []}}}}}})",
                           predefined);
    }
    // The unit is handed over only after the services have started.
    void Begin() {
        Start();
        InterstitialBehaviour::UseController(unit);
    }
    // Only lines that begin with one of these trace texts are let through; any other error line
    // fails the case.
    void TearDown() override {
        for (const std::string& line : log.Take(engine::LogLevel::Error))
            if (!line.starts_with("IT.") && !line.starts_with("PRE GAME") && !line.starts_with("#####") &&
                !line.starts_with("INT COOLDOWN") && !line.starts_with("Play VIDEO") &&
                !line.starts_with("SHOW BANNER FAILED"))
                ADD_FAILURE() << line;
        InterstitialBehaviour::Reset();
        Features::Reset();
        RemoteParametersUtility::Reset();
        UiTest::TearDown();
    }
    /// Which of `attempts` pre-game tries were granted, each answered as `shown`.
    std::vector<int> Granted(int attempts, bool shown) {
        std::vector<int> granted;
        for (int attempt = 1; attempt <= attempts; ++attempt) {
            bool heard = false;
            // True means that an ad was opened and the answer waits for the unit; false means that
            // the caller was already answered within the call. Either way it has been heard by the
            // end of the round.
            if (InterstitialBehaviour::TryPlayInterstitial([&](bool) { heard = true; })) {
                granted.push_back(attempt);
                EXPECT_FALSE(heard);
                unit->Finish(shown);
                InterstitialBehaviour::Reset(); // forget the cooldown, keep the stored counter
                InterstitialBehaviour::UseController(unit);
            }
            EXPECT_TRUE(heard);
        }
        return granted;
    }

    // Shared with the behaviour and kept by the fixture, so the same unit can be handed over again
    // after each reset.
    std::shared_ptr<InterstitialUnit> unit = std::make_shared<InterstitialUnit>();
};

TEST_F(InterstitialTriggersTest, ThePreGameCounterSpacesTheInterstitials) {
    Begin();
    RemoteParametersUtility::ReceivedParameters(
        {{"PRE_GAME_INTERSTITIAL_DELAY", "3"}, {"PRE_GAME_INTERSTITIAL_INTERVAL", "2"}});
    // The delay of 3 sets the first grant and the interval of 2 the later ones, which gives tries
    // 3, 5 and 7.
    EXPECT_EQ(Granted(7, true), (std::vector<int>{3, 5, 7}));
    // The counter goes on from the calls before, so these are tries 8 and 9. The ad granted on the
    // 9th fails to show, so the interval does not start again and the 10th is granted instead of
    // the 11th.
    EXPECT_EQ(Granted(2, false), (std::vector<int>{2})) << "after the 7th, the 9th";
    EXPECT_EQ(Granted(1, true), (std::vector<int>{1})) << "nothing showed, so the next try is granted";
}

TEST_F(InterstitialTriggersTest, TheStartUpAsksForOneInterstitial) {
    Begin();
    InterstitialBehaviour::InstallTriggers();
    // Handed over again after the triggers are installed, so that the scripted unit is the one in
    // use when the state changes.
    InterstitialBehaviour::UseController(unit);
    auto states = Velmoran::Core::GetService<Velmoran::States::StateService>();
    ASSERT_TRUE(states);
    Velmoran::States::State init, menu, activity;
    init.Identifier = "init";
    menu.Identifier = "menu";
    activity.Identifier = "activity";
    // Coming from init marks the start-up, which is the only arrival in the menu that asks for an
    // ad here.
    states->ActiveStateChanged.Raise(&init, &menu);
    EXPECT_EQ(unit->shownPlacements, (std::vector<std::string>{"defaultPlacement"}));
    const auto cover = Velmoran::Core::GetService<Velmoran::ActivityService>();
    ASSERT_TRUE(cover);
    EXPECT_TRUE(cover->IsEntered()) << "the activity covers the game during the ad";
    unit->Finish(false);
    EXPECT_TRUE(cover->IsEntered());
    // The cover outlasts the answer by a few frames, so it has to be checked both before and after
    // they run.
    RunFrames(4);
    EXPECT_FALSE(cover->IsEntered()) << "left a couple of frames after the ad";
    // Coming back from the activity also ends in the menu. It must not count as another start-up,
    // or each ad would bring on the next.
    states->ActiveStateChanged.Raise(&activity, &menu);
    EXPECT_EQ(unit->shownPlacements.size(), 1u);
}

TEST_F(InterstitialTriggersTest, EveryOtherReturnBringsTheVideoAndAnIntervalOfZeroNever) {
    Begin();
    using R = RemoteParametersUtility;
    // Every call moves a counter, so their order matters; a braced list is evaluated from left to
    // right. With the default interval the second return is the one that plays the video.
    EXPECT_EQ(
        (std::vector<bool>{R::PlayBackToMainMenuVideo(), R::PlayBackToMainMenuVideo(), R::PlayBackToMainMenuVideo()}),
        (std::vector<bool>{false, true, false}));
    // Four calls cover more than one round of the default interval, so a zero that fell back to it
    // would be noticed.
    R::ReceivedParameters({{"BACK_TO_MAIN_MENU_VIDEO_INTERVAL", "0"}});
    for (int call = 0; call < 4; ++call)
        EXPECT_FALSE(R::PlayBackToMainMenuVideo());
    // With an interval of 1 every return would be due, so the lower-case text alone accounts for
    // the refusal.
    R::ReceivedParameters({{"BACK_TO_MAIN_MENU_VIDEO", "true"}, {"BACK_TO_MAIN_MENU_VIDEO_INTERVAL", "1"}});
    EXPECT_FALSE(R::PlayBackToMainMenuVideo()) << "only the exact text switches it on";
}

TEST_F(InterstitialTriggersTest, RatingTheGameOnceStopsThePromptForGoodAndOpensNoStorePage) {
    Begin();
    // With no matches needed, an interval of 1 and 100 showings allowed, the prompt is due on
    // every return. Nothing but the rated mark can then stop it. The video is off so that it does
    // not take the place of the prompt.
    RemoteParametersUtility::ReceivedParameters({{"BACK_TO_MAIN_MENU_VIDEO", "FALSE"},
                                                 {"RATE_ME_MIN_GAMES_PLAYED", "0"},
                                                 {"RATE_ME_MENU_INTERVAL", "1"},
                                                 {"RATE_ME_MAX_SHOW_COUNT", "100"}});
    int opened = 0;
    engine::Tracked listener;
    SocialAgent::OpeningRateThisApp.Add(&listener, [&] { ++opened; });
    // The flag is static and stays set until somebody clears it, so it is cleared before each step
    // to make sure that a later true is new.
    MenuState::showRateMe = false;
    InterstitialBehaviour::HandleBackToMainMenu();
    ASSERT_TRUE(MenuState::showRateMe);
    MenuState::showRateMe = false;
    InterstitialBehaviour::ShowRateMe();
    // The prompt's own button marks the game rated; it opens no store page, so the statistics hear of none.
    HUDCommands::RateMe();
    EXPECT_EQ(opened, 0);
    auto& data = *Velmoran::Core::Data;
    // The default given here is false, so true can only come from a stored value.
    EXPECT_TRUE(data.GetProperty<bool>("RateMeCompleted", false, data.CloudOrDefaultContainer())->Value());
    for (int back = 0; back < 5; ++back) {
        InterstitialBehaviour::HandleBackToMainMenu();
        EXPECT_FALSE(MenuState::showRateMe) << "return " << back;
    }
}

TEST_F(InterstitialTriggersTest, TheRatePromptIsDueAfterEnoughReturnsAndOnlyAsOftenAsAllowed) {
    Begin();
    // The prompt needs two matches played and two returns, and it may appear once.
    RemoteParametersUtility::ReceivedParameters({{"BACK_TO_MAIN_MENU_VIDEO", "FALSE"},
                                                 {"RATE_ME_MIN_GAMES_PLAYED", "2"},
                                                 {"RATE_ME_MENU_INTERVAL", "2"},
                                                 {"RATE_ME_MAX_SHOW_COUNT", "1"}});
    auto& data = *Velmoran::Core::Data;
    const auto played = data.GetProperty<std::int32_t>("TotalLevelsPlayed", 0, data.CloudOrDefaultContainer());
    played->SetValue(1);
    MenuState::showRateMe = false;
    // Two returns satisfy the interval, but with 1 match played against the 2 required the prompt
    // stays away.
    InterstitialBehaviour::HandleBackToMainMenu();
    InterstitialBehaviour::HandleBackToMainMenu();
    EXPECT_FALSE(MenuState::showRateMe) << "too few matches played";

    played->SetValue(2);
    // One return is enough now: the two refused ones still count towards the interval, and only
    // the number of matches was holding the prompt back.
    InterstitialBehaviour::HandleBackToMainMenu();
    EXPECT_TRUE(MenuState::showRateMe);
    MenuState::showRateMe = false;
    // Showing the prompt raises the stored count to 1, which is the maximum set above. The two
    // returns that follow meet the interval again, so the limit alone keeps the flag down.
    InterstitialBehaviour::ShowRateMe();
    const auto shown = data.GetProperty<std::int32_t>("RateMeShowCount", 0, data.CloudOrDefaultContainer());
    EXPECT_EQ(shown->Value(), 1);
    // The returns count from the prompt on, and one showing is all this player allows.
    InterstitialBehaviour::HandleBackToMainMenu();
    InterstitialBehaviour::HandleBackToMainMenu();
    EXPECT_FALSE(MenuState::showRateMe);
    EXPECT_TRUE(unit->shownPlacements.empty()) << "the video was off, so no ad was asked for";
}

} // namespace
} // namespace holdvane
