/*
 * Plays pausing and resuming through in the launched game. Showing the pause window stops a
 * single-player match; hiding it starts a countdown, and the match goes on when that ends. The
 * tests begin with ReachMatch, which fills in the manager and the two windows they use. The game
 * mode, the level settings and several resettable singletons outlive a test, so TearDown puts them
 * back.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "app/states/gameplay_state.h"
#include "app/states/menu_state.h"
#include "engine/core/time.h"
#include "hud/frame/hud_controller.h"
#include "hud/windows/count_down_hud.h"
#include "hud/windows/pause_window.h"
#include "match/game_manager.h"
#include "match/gameplay_settings.h"
#include "multiplayer/networking.h"
#include "services/remoteconfig/remote_parameters.h"
#include "ui/controls/label.h"
#include "ui/service/ui_service.h"

#include <algorithm>
#include <string>
#include <vector>

namespace holdvane {
namespace {

/// A single-player match of the shipped game, under way, with its pause and countdown windows.
class PauseWindowTest : public LaunchedGameTest {
protected:
    void TearDown() override {
        // The online test leaves a shared session mode behind, which would make the next match an
        // online one.
        Networking::SetGameMode(modeBefore);
        // The next match's level is the process's, which the menu and not a test would set.
        GameplaySettings::LevelGroup.SetValue(groupBefore);
        GameplaySettings::LevelName.SetValue(levelBefore);
        GameplaySettings::GameplayType.SetValue(GameplayType::Singleplayer);
        GameplayState::ResetForRestart();
        MenuState::ResetForRestart();
        HUDController::ResetForRestart();
        RemoteParametersUtility::Reset();
        LaunchedGameTest::TearDown();
    }
    void ReachMatch() {
        LaunchGame();
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
        // Chosen before the switch of state, since the gameplay state loads the level as it
        // starts.
        UseEmptyLevel();
        Velmoran::Core::GetService<Velmoran::States::StateService>()->SwitchState("gameplay");
        // The state can be active before its manager exists, and the manager exists before its
        // level is loaded, hence the separate waits.
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "gameplay" && GameManager::Instance(); }, 20));
        manager = GameManager::Instance();
        ASSERT_TRUE(RunUntil([&] { return manager->IsLevelLoaded(); }, 20));
        manager->SetState(GameState::Playing);
        pause = PauseWindow::Find();
        countDown = Velmoran::UI::UIService::Current()->GetWindow<CountDownHUD>();
        ASSERT_TRUE(pause);
        ASSERT_TRUE(countDown);
        RunSeconds(0.5f);
    }
    /// The numbers the countdown shows until it is over, and how long it took in real time.
    std::vector<int> CountedDown(float& seconds) {
        std::vector<int> shown;
        // Measured in unscaled time, because the game is paused while the countdown runs.
        const float start = engine::Time::UnscaledNow();
        // The limit of 10 s makes a countdown that never ends fail the test instead of hanging it.
        while (countDown->CountDownRunning() && engine::Time::UnscaledNow() - start < 10) {
            // Sampled once a frame, a number is noted when it differs from the last one: 3, 3, 3,
            // 2, 2, 1 gives {3, 2, 1}.
            if (shown.empty() || shown.back() != countDown->Current())
                shown.push_back(countDown->Current());
            EXPECT_TRUE(manager->IsPaused());
            RunFrames(1);
        }
        seconds = engine::Time::UnscaledNow() - start;
        return shown;
    }
    // A window still popping in counts as visible too.
    bool Visible() const { return pause->IsVisible() || pause->IsShowing(); }
    /// A shown text with its line breaks as blanks.
    static std::string OneLine(std::string text) {
        // Where a text breaks depends on the layout, which the comparisons should not depend on.
        std::ranges::replace(text, '\n', ' ');
        return text;
    }

    engine::Ref<GameManager> manager;
    PauseWindow* pause = nullptr;
    CountDownHUD* countDown = nullptr;
    // These constants are read when the fixture is constructed, before SetUp and the test body can
    // change the settings.
    const engine::SessionMode modeBefore = Networking::GameMode();
    const std::string groupBefore = GameplaySettings::LevelGroup.Value();
    const std::string levelBefore = GameplaySettings::LevelName.Value();
};

TEST_F(PauseWindowTest, TheBackKeyPausesAloneAndTheResumeCountsThreeTwoOne) {
    ReachMatch();
    Velmoran::Core::RequestBack();
    RunSeconds(0.5f);
    EXPECT_TRUE(Visible());
    EXPECT_TRUE(PauseWindow::PauseShown());
    EXPECT_TRUE(manager->IsPaused());
    ASSERT_TRUE(pause->bodyLabel);
    EXPECT_EQ(OneLine(pause->bodyLabel->Shown()), "The match waits for you.");
    // The match clock is compared exactly below: a whole second in pause must not add even a
    // fraction.
    const float clock = manager->ElapsedTime;
    RunSeconds(1);
    EXPECT_EQ(manager->ElapsedTime, clock);

    // The same key that opened the window closes it again, and closing is what starts the
    // countdown.
    Velmoran::Core::RequestBack();
    ASSERT_TRUE(RunUntil([&] { return countDown->CountDownRunning(); }, 2));
    // Filled in by CountedDown. Three numbers at 0.75 s apiece make 2.25 s.
    float seconds = 0;
    EXPECT_EQ(CountedDown(seconds), (std::vector<int>{3, 2, 1}));
    // Three numbers, each popping in and out over 0.25 s and standing 0.25 s.
    EXPECT_NEAR(seconds, 3 * (2 * 0.25f + 0.25f), 0.1f);
    EXPECT_FALSE(manager->IsPaused());
    EXPECT_FALSE(PauseWindow::PauseShown());
    log.Take(engine::LogLevel::Error);
}

TEST_F(PauseWindowTest, TheWindowNamesTheLevelByItsGroupsOrItsIslandsOwnNameAndNotItsKey) {
    ReachMatch();
    // Both settings are in place before the window opens, so that its label is made from them: the
    // group's display name, then the number out of "level10".
    GameplaySettings::LevelGroup.SetValue("Single_DeathMatch");
    GameplaySettings::LevelName.SetValue("level10");
    Velmoran::Core::RequestBack();
    RunSeconds(0.5f);
    ASSERT_TRUE(Visible());
    ASSERT_TRUE(pause->levelNameLabel);
    EXPECT_EQ(pause->levelNameLabel->Shown(), "Deathmatch 10");
    EXPECT_EQ(PauseWindow::GroupDisplayName("Challenges01"), "Toy Yard");
    EXPECT_EQ(PauseWindow::GroupDisplayName("Challenges06"), "Ember Canyon");
    // A group that is not known comes back as the id it was asked by.
    EXPECT_EQ(PauseWindow::GroupDisplayName("NoSuchGroup"), "NoSuchGroup");
    log.Take(engine::LogLevel::Error);
}

TEST_F(PauseWindowTest, OnlineThePauseShowsWhileTheMatchGoesOn) {
    ReachMatch();
    // The match was started as a single-player one; switching the type and the session mode now is
    // enough for the pause to treat it as online.
    GameplaySettings::GameplayType.SetValue(GameplayType::Multiplayer);
    Networking::SetGameMode(engine::SessionMode::Shared);
    pause->ShowPause();
    RunSeconds(0.5f);
    EXPECT_TRUE(Visible());
    EXPECT_FALSE(manager->IsPaused());
    // Nor does the window say that the match waits.
    ASSERT_TRUE(pause->bodyLabel);
    EXPECT_EQ(OneLine(pause->bodyLabel->Shown()),
              "The match goes on while you are away. Leaving it gives up your place.");
    pause->Hide();
    RunSeconds(0.5f);
    // Nothing was paused, so there is nothing to count down to.
    EXPECT_FALSE(countDown->CountDownRunning());
    EXPECT_FALSE(manager->IsPaused());
    log.Take(engine::LogLevel::Error);
}

TEST_F(PauseWindowTest, PausingDuringTheCountdownStopsItAndTheNextResumeCountsAgain) {
    ReachMatch();
    pause->ShowPause();
    RunSeconds(0.5f);
    pause->Hide();
    ASSERT_TRUE(RunUntil([&] { return countDown->CountDownRunning(); }, 2));
    int canceled = 0;
    // Declared after the counter, so it is destroyed first and the counter outlives the listener
    // that the callback is registered with.
    engine::Tracked listener;
    countDown->CountdownCanceled.Add(&listener, [&] { ++canceled; });
    // Half a second is well inside the 2.25 s of the countdown, so the pause lands in the middle
    // of it.
    RunSeconds(0.5f);
    pause->ShowPause();
    // No frame has run since ShowPause, so the cancelling happens within that call.
    EXPECT_EQ(canceled, 1);
    EXPECT_FALSE(countDown->CountDownRunning());
    EXPECT_TRUE(manager->IsPaused());
    RunSeconds(0.5f);
    // Looked at again after a while, in case the cancelled countdown still let the match go on.
    EXPECT_TRUE(manager->IsPaused());

    pause->Hide();
    ASSERT_TRUE(RunUntil([&] { return countDown->CountDownRunning(); }, 2));
    float seconds = 0;
    // The count starts afresh at 3 and does not pick up where it was stopped.
    EXPECT_EQ(CountedDown(seconds), (std::vector<int>{3, 2, 1}));
    EXPECT_FALSE(manager->IsPaused());
    log.Take(engine::LogLevel::Error);
}

TEST_F(PauseWindowTest, StayingInPauseKeepsTheGamePausedUntilTheNextShowing) {
    ReachMatch();
    pause->ShowPause();
    RunSeconds(0.5f);
    // Has to be set before Hide, which would otherwise start the countdown.
    pause->SetStayInPause();
    pause->Hide();
    RunSeconds(1);
    EXPECT_FALSE(Visible());
    EXPECT_TRUE(manager->IsPaused());
    // PauseShown follows the pause and not the window: it stays true although the window has gone.
    EXPECT_TRUE(PauseWindow::PauseShown());
    EXPECT_FALSE(countDown->CountDownRunning());

    // The next showing clears the flag, so closing resumes again; without the countdown when it is skipped.
    pause->Show();
    RunSeconds(0.5f);
    pause->SkipCoutDown();
    pause->Hide();
    // Too short for a countdown of 2.25 s, so a match that runs by now was resumed without one.
    RunSeconds(0.5f);
    EXPECT_FALSE(countDown->CountDownRunning());
    EXPECT_FALSE(manager->IsPaused());
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
