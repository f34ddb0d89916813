/*
 * Drives the launched game between the menu, the match and the "game" state, and checks what
 * entering and leaving a match does to the banner lock, the music, the loading window and the
 * pause window. Each test first reaches the menu, changes settings there if it needs to, and then
 * switches state and waits for the switch to finish. The states keep part of their memory in
 * static members, so the fixture resets them after each test.
 */
#include "ads/policy/banner_behaviour.h"
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "app/states/gameplay_state.h"
#include "app/states/menu_state.h"
#include "app/states/state_commands.h"
#include "data/service/data_service_interface.h"
#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/render/window.h"
#include "match/game_manager.h"
#include "match/gameplay_settings.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/networking.h"
#include "services/remoteconfig/remote_parameters.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"

namespace holdvane {
namespace {

class GameplayStateTest : public LaunchedGameTest {
protected:
    // The two states are reset first, then the base class resets the core and the start-up.
    void TearDown() override {
        GameplayState::ResetForRestart();
        MenuState::ResetForRestart();
        LaunchedGameTest::TearDown();
    }
    // A switch takes effect over the following frames, so this runs the game until the new state
    // is active, for at most 20 seconds.
    void SwitchTo(std::string_view key) {
        auto states = Velmoran::Core::GetService<Velmoran::States::StateService>();
        states->SwitchState(key);
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == key; }, 20)) << "still in " << ActiveKey();
    }
    void ReachMenu() {
        LaunchGame();
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    }
};

TEST_F(GameplayStateTest, AMatchHoldsTheBannerLockAndRotatesItsMusicUntilItIsLeft) {
    ReachMenu();
    // Others may hold the lock as well, so leaving the match is checked against this value and not
    // against "unlocked".
    const bool lockedBefore = BannerBehaviour::DisplayRestrictions().IsLocked();
    SwitchTo("gameplay");
    EXPECT_TRUE(GameplayState::IsInGame());
    EXPECT_FALSE(MenuState::wasInMenu);
    // A wide screen with banners allowed and the tutorial done keeps banners in play.
    EXPECT_FALSE(GameplayState::BannersLocked());

    const auto manager = GameManager::Instance();
    ASSERT_TRUE(manager);
    std::vector<int> next;
    for (int level = 0; level < 4; ++level) {
        // Stands in for a level load: each notification moves the next track on by one. With three
        // tracks the index reads 1, 2, then wraps to 0 and reads 1 again, which is why four rounds
        // are needed to see past the wrap.
        manager->NotifyLevelLoaded();
        next.push_back(GameplayState::NextMusicIndex());
    }
    EXPECT_EQ(next, (std::vector<int>{1, 2, 0, 1}));
    // The three match tracks are not part of this build's sounds yet.
    log.Take(engine::LogLevel::Error);

    SwitchTo("menu");
    EXPECT_FALSE(GameplayState::IsInGame());
    EXPECT_TRUE(MenuState::wasInMenu);
    EXPECT_EQ(BannerBehaviour::DisplayRestrictions().IsLocked(), lockedBefore);
    log.Take(engine::LogLevel::Error);
}

TEST_F(GameplayStateTest, LeavingTheMatchGoesToTheMenuOnceTheLoadingWindowCoversTheLevel) {
    ReachMenu();
    SwitchTo("gameplay");
    const auto manager = GameManager::Instance();
    ASSERT_TRUE(manager);
    ASSERT_TRUE(RunUntil([&] { return manager->IsLevelLoaded(); }, 60));
    // The windows list gives the loading window as an interface; whether it is hidden is asked of
    // the window class.
    auto* loading = dynamic_cast<Velmoran::UI::Window*>(Velmoran::Core::UI->PredefinedWindows().LoadingWindow());
    ASSERT_TRUE(loading);
    // The start of the match must be over and its loading window gone, so that leaving has to
    // bring the window up again.
    ASSERT_TRUE(RunUntil([&] { return loading->IsHidden(); }, 10));

    // As a match that keeps the screen awake does: the menu hands the screen's sleep back to the system.
    auto& window = engine::Engine::System<engine::Window>();
    window.SetScreenSleepAllowed(false);
    manager->Exit();
    // No frame has run since `Exit`, so this sees the moment before the loading window can cover
    // anything.
    EXPECT_TRUE(GameManager::GameVisible) << "the level shows until the loading window is up";
    EXPECT_EQ(ActiveKey(), "gameplay");
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 30)) << "still in " << ActiveKey();
    EXPECT_TRUE(window.ScreenSleepAllowed());
    log.Take(engine::LogLevel::Error);
}

TEST_F(GameplayStateTest, BannersAreLockedInPlayWhenTheRemoteSettingsSaySo) {
    ReachMenu();
    // Handed over before the switch, since the lock is in place as soon as the match has been
    // entered.
    RemoteParametersUtility::ReceivedParameters({{"BANNERS_IN_GAMEPLAY", "false"}});
    // Counts holders, where `IsLocked` would only say that there is one. A match that locked twice
    // would show as +2 here and could leave a holder behind in the menu.
    const int holdersBefore = BannerBehaviour::DisplayRestrictions().Value();
    SwitchTo("gameplay");
    EXPECT_TRUE(GameplayState::BannersLocked());
    EXPECT_EQ(BannerBehaviour::DisplayRestrictions().Value(), holdersBefore + 1);
    // Setting the value it has changes nothing.
    GameplayState::SetBannersLocked(true);
    EXPECT_EQ(BannerBehaviour::DisplayRestrictions().Value(), holdersBefore + 1);
    SwitchTo("menu");
    EXPECT_EQ(BannerBehaviour::DisplayRestrictions().Value(), holdersBefore);
    log.Take(engine::LogLevel::Error);
}

TEST_F(GameplayStateTest, GoingToTheBackgroundPausesOnlyASinglePlayerMatchThatIsUnderWay) {
    ReachMenu();
    // A level that can be played: a match without one goes back to the menu.
    GameplaySettings::LevelGroup.SetValue("Single_DeathMatch");
    GameplaySettings::LevelName.SetValue("level10");
    SwitchTo("gameplay");
    const auto manager = GameManager::Instance();
    ASSERT_TRUE(manager);
    Velmoran::UI::Window* pause = Velmoran::UI::UIService::Current()->GetWindow("Pause");
    ASSERT_TRUE(pause);
    // Offline, online in a room that others share, or online in a session of its own (a battle against bots).
    enum class Play { Offline, Shared, Single };
    // Puts the match into the given state and kind of play, sends the game to the background for
    // one frame and brings it back, then tells whether the pause window came up. It also undoes
    // the pause, so the cases can follow one another in a single match.
    const auto backgroundShowsPause = [&](GameState state, Play play) {
        manager->SetState(state);
        GameplaySettings::GameplayType.SetValue(play == Play::Offline ? GameplayType::Singleplayer
                                                                      : GameplayType::Multiplayer);
        // Offline play also gets the shared mode, so the offline cases below show that a
        // single-player match pauses whatever the session mode says.
        Networking::SetGameMode(play == Play::Single ? engine::SessionMode::Single : engine::SessionMode::Shared);
        engine::Engine::SetPaused(true);
        RunFrames(1);
        engine::Engine::SetPaused(false);
        RunSeconds(0.5f);
        // Half a second may fall within the window's opening, so one that is still on its way in
        // counts as shown.
        const bool shown = pause->IsVisible() || pause->IsShowing();
        // Closed at once and with time back at normal speed, so that neither a leftover window nor
        // a stopped clock decides the next case.
        pause->HideWithoutTransition();
        engine::Time::SetScale(1);
        RunFrames(2);
        return shown;
    };
    // Offline, but the level is still loading, so there is no match to pause yet.
    EXPECT_FALSE(backgroundShowsPause(GameState::LoadingLevel, Play::Offline));
    // Others share the room and play on, so the match must not stop for one player.
    EXPECT_FALSE(backgroundShowsPause(GameState::Playing, Play::Shared));
    EXPECT_TRUE(backgroundShowsPause(GameState::StartLights, Play::Offline));
    EXPECT_TRUE(backgroundShowsPause(GameState::Playing, Play::Offline));
    // Nobody plays on in a session of its own while the player is away.
    EXPECT_TRUE(backgroundShowsPause(GameState::Playing, Play::Single));
    // Both values are set through static members, so they are put back before the test ends.
    Networking::SetGameMode(engine::SessionMode::Shared);
    GameplaySettings::GameplayType.SetValue(GameplayType::Singleplayer);
    log.Take(engine::LogLevel::Error);
}

TEST_F(GameplayStateTest, TheGameStateCommandSwitchesOnlyTheFirstTimeEver) {
    ReachMenu();
    States::StateCommands::LoadGameStateIfCalledFirstTime();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "game"; }, 20)) << "still in " << ActiveKey();
    SwitchTo("menu");
    // The second launch below can know of the first call only from stored data, so the data has to
    // be written before the tear-down.
    Velmoran::Core::Data->SaveAllImmediately();
    RunFrames(5);

    // Ends this launch and begins another within the same test. The framework and the start-up are
    // fresh again, and what was saved is the only thing meant to carry over.
    LaunchedGameTest::TearDown();
    LaunchedGameTest::SetUp();
    ReachMenu();
    States::StateCommands::LoadGameStateIfCalledFirstTime();
    // A switch that must not happen can only be waited for: a second passes, and the menu has to
    // be active still.
    RunSeconds(1);
    EXPECT_EQ(ActiveKey(), "menu");
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
