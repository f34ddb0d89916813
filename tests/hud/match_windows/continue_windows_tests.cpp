/*
 * Brings the player of the launched game to the point of being out, of cars or of time, and checks
 * where each answer to the offered window leads. OutOfLivesTest wrecks the cars until the window
 * opens; OutOfTimeTest builds on it and takes more time off the clock than is left. The match is
 * paused while it waits for the answer: a finished video or a payment in Stars lets it go on,
 * giving up moves it to the end animation. The tests call the windows and HUD commands directly,
 * without input.
 */
#include "ads/policy/scripted_units.h"
#include "ads/policy/video_behaviour.h"
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "app/states/gameplay_state.h"
#include "app/states/menu_state.h"
#include "engine/core/time.h"
#include "hud/frame/hud_controller.h"
#include "hud/hud_commands.h"
#include "hud/windows/continue_windows.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_commands.h"
#include "match/gameplay_settings.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"
#include "progression/live/features.h"
#include "services/remoteconfig/remote_parameters.h"
#include "store/store_service_interface.h"
#include "ui/service/ui_service.h"

#include <memory>

namespace holdvane {
namespace {

/// A single-player match of the shipped game in which the player loses every car.
class OutOfLivesTest : public LaunchedGameTest {
protected:
    // The forced features and the video controller are static, so they are released here even when
    // a test stops halfway.
    void TearDown() override {
        VideoBehaviour::Reset();
        Features::ADS_Video()->SetForceOn(false);
        Features::ADS_VideoRewardForFree()->SetForceOff(false);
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
        UseEmptyLevel();
        Velmoran::Core::GetService<Velmoran::States::StateService>()->SwitchState("gameplay");
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "gameplay" && GameManager::Instance(); }, 20));
        manager = GameManager::Instance();
        ASSERT_TRUE(RunUntil([&] { return manager->IsLevelLoaded(); }, 20));
        // Put into play by hand, so the test does not depend on how the match gets there.
        manager->SetState(GameState::Playing);
        window = Velmoran::UI::UIService::Current()->GetWindow<OutOfLivesModalWindow>("OutOfLives");
        ASSERT_TRUE(window);
        entity = MultiplayerInitVoxel::GetLocalEntity();
        ASSERT_TRUE(entity);
        // With unlimited lives the entity would not finish, and LoseEveryCar would run into its
        // limit of 60 seconds.
        entity->SetUnlimitedLives(false);
        RunSeconds(0.5f);
    }
    /// Wrecks the player's cars one after another until the last is gone and the window offers a way back.
    void LoseEveryCar() {
        // Negative until the entity has finished for the first time.
        float outAt = -1;
        ASSERT_TRUE(RunUntil(
            [&] {
                // Runs on every check of the wait, so each respawned car is wrecked as soon as it
                // is alive, until no new one comes.
                if (const auto car = MultiplayerInitVoxel::GetCurrentLocalCar(); car && car->IsAlive())
                    car->SetIsAlive(false);
                // Taken once, when the last life is gone. Unscaled time is used, so a changed time
                // scale does not distort the delay measured below.
                if (outAt < 0 && entity->isFinished())
                    outAt = engine::Time::UnscaledNow();
                return Open();
            },
            60));
        // The window waits a moment after the last wreck.
        EXPECT_NEAR(engine::Time::UnscaledNow() - outAt, 1.5f, 0.1f);
        EXPECT_TRUE(manager->IsPaused());
        EXPECT_TRUE(entity->isFinished());
    }
    // A window that is still on its way in counts as open too, so a wait for it to close does not
    // end too early.
    bool Open() const { return window->IsVisible() || window->IsShowing(); }

    engine::Ref<GameManager> manager;
    OutOfLivesModalWindow* window = nullptr;
    std::shared_ptr<PlayerEntity> entity;
};

TEST_F(OutOfLivesTest, TheLastWreckOffersTheWindowAndACancelledVideoKeepsItOpenAndTheMatchPaused) {
    ReachMatch();
    LoseEveryCar();
    // A real video, not the free reward that the shipped game hands out at once.
    Features::ADS_Video()->SetForceOn(true);
    Features::ADS_VideoRewardForFree()->SetForceOff(true);
    // The unit keeps the request pending until Finish is called, which lets the test choose the
    // moment and the outcome: false for a cancelled video, true for one watched to the end.
    auto unit = std::make_shared<RewardedUnit>();
    VideoBehaviour::UseController(unit);

    window->WatchVideoForExtraTime();
    ASSERT_TRUE(unit->pending);
    unit->Finish(false);
    // Leaves a second in which the window could close or the match go on, neither of which may
    // happen.
    RunSeconds(1);
    EXPECT_TRUE(Open());
    EXPECT_TRUE(manager->IsPaused());
    EXPECT_TRUE(entity->isFinished());

    // Watched to the end, it brings the car back.
    window->WatchVideoForExtraTime();
    // The cancelled video must not block the next one: a new request has to be waiting.
    ASSERT_TRUE(unit->pending);
    unit->Finish(true);
    ASSERT_TRUE(RunUntil([&] { return !Open(); }, 2));
    EXPECT_FALSE(entity->isFinished());
}

TEST_F(OutOfLivesTest, APaidContinuationRespawnsTheCarWithOneMoreLife) {
    ReachMatch();
    LoseEveryCar();
    // Read when the player is already out, so the one life gained is measured against that number.
    const int lives = entity->livesLeft();
    Velmoran::Core::Store->SetCurrencyCount("Stars", 5);

    window->TryGetExtraTimeForCurrency();
    // The continuation costs 3 Stars: 5 - 3 = 2.
    EXPECT_EQ(Velmoran::Core::Store->GetCurrencyCount("Stars"), 2);
    EXPECT_EQ(entity->livesLeft(), lives + 1);
    EXPECT_FALSE(entity->isFinished());
    // Payment and life are checked straight after the call, but the window, the pause and the new
    // car need some frames, hence the waits.
    ASSERT_TRUE(RunUntil([&] { return !Open() && !manager->IsPaused(); }, 6));
    ASSERT_TRUE(RunUntil(
        [&] {
            const auto car = MultiplayerInitVoxel::GetCurrentLocalCar();
            return car && car->IsAlive();
        },
        6));
    EXPECT_EQ(manager->State(), GameState::Playing);
}

TEST_F(OutOfLivesTest, GivingUpPutsThePlayerOutAndEndsTheMatch) {
    ReachMatch();
    LoseEveryCar();
    window->Hide();
    HUDCommands::CancelExtraLife();
    // Compares by the order of the states, because the match may already have moved beyond the
    // animation when it is looked at.
    ASSERT_TRUE(RunUntil([&] { return manager->State() >= GameState::EndGameAnimation; }, 6));
    const auto car = MultiplayerInitVoxel::GetCurrentLocalCar();
    // The car may have been removed or may remain as a wreck; both mean that the player is out.
    EXPECT_TRUE(!car || !car->IsAlive());
}

/// A challenge of the shipped game, which the player plays against the clock alone.
class OutOfTimeTest : public OutOfLivesTest {
protected:
    void TearDown() override {
        // OutOfLivesTest does not set the mode itself, so the one chosen in Reach has to be
        // replaced here.
        GameRules::SetGameModeType(GameModeType::DeathMatch);
        OutOfLivesTest::TearDown();
    }
    // Unlike ReachMatch it loads a real level, because a running clock is needed. It does not set
    // window and entity, so LoseEveryCar and Open must not be used after it.
    void Reach(GameModeType mode = GameModeType::Challenge, const std::string& level = "Challenges/challenge01") {
        LaunchGame();
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
        GameRules::SetGameModeType(mode);
        GameplayCommands::UseLevel(level);
        Velmoran::Core::GetService<Velmoran::States::StateService>()->SwitchState("gameplay");
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "gameplay" && GameManager::Instance(); }, 20));
        manager = GameManager::Instance();
        ASSERT_TRUE(RunUntil([&] { return manager->IsLevelLoaded(); }, 20));
        manager->SetState(GameState::Playing);
        timeWindow = Velmoran::UI::UIService::Current()->GetWindow<OutOfTimeModalWindow>("OutOfTime");
        ASSERT_TRUE(timeWindow);
        RunSeconds(0.5f);
        // Shows that the level has a time limit, without which a penalty would prove nothing.
        ASSERT_GT(manager->TimeLeft(), 0);
    }
    /// The clock runs out at once.
    void RunOutOfTime() {
        // One second more than is left, so with 90 seconds on the clock the penalty is 91.
        manager->ApplyTimePenalty(manager->TimeLeft() + 1);
        ASSERT_TRUE(RunUntil([&] { return TimeOpen(); }, 2)) << "the window offers more time";
        RunSeconds(0.5f);
        EXPECT_TRUE(manager->IsPaused());
        EXPECT_EQ(manager->State(), GameState::Playing) << "the match waits for the answer";
    }
    bool TimeOpen() const { return timeWindow->IsVisible() || timeWindow->IsShowing(); }

    OutOfTimeModalWindow* timeWindow = nullptr;
};

TEST_F(OutOfTimeTest, PayingForMoreTimeLetsTheChallengeGoOnWithAMinuteOnTheClock) {
    Reach();
    RunOutOfTime();
    Velmoran::Core::Store->SetCurrencyCount("Stars", 5);
    timeWindow->TryGetExtraTimeForCurrency();
    EXPECT_EQ(Velmoran::Core::Store->GetCurrencyCount("Stars"), 2);
    ASSERT_TRUE(RunUntil([&] { return !TimeOpen() && !manager->IsPaused(); }, 6));
    // The clock runs on while the window closes, so some loss is allowed for: a bonus of 60 passes
    // with 57 to 61 seconds left.
    EXPECT_NEAR(manager->TimeLeft(), timeWindow->bonusTime - 1, 2);
    RunSeconds(2);
    EXPECT_EQ(manager->State(), GameState::Playing);
}

TEST_F(OutOfTimeTest, DecliningEndsTheChallenge) {
    Reach();
    RunOutOfTime();
    timeWindow->Hide();
    // Hiding the window is not the answer in itself; this command declines the offer and lets the
    // match end.
    HUDCommands::CancelGameProlongation();
    ASSERT_TRUE(RunUntil([&] { return manager->State() >= GameState::EndGameAnimation; }, 6));
}

TEST_F(OutOfTimeTest, ADeathmatchEndsWhenItsTimeIsUpWithoutAnOffer) {
    Reach(GameModeType::DeathMatch, "Single_DeathMatch/level18");
    manager->ApplyTimePenalty(manager->TimeLeft() + 1);
    ASSERT_TRUE(RunUntil([&] { return manager->State() >= GameState::EndGameAnimation; }, 6));
    // Together with the state reached above this shows that the match ended without waiting for an
    // answer.
    EXPECT_TRUE(timeWindow->IsHidden());
}

} // namespace
} // namespace holdvane
