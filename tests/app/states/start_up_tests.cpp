/*
 * Runs cold starts and later state changes of the whole game, and checks what the start waits for,
 * in which order, and what it must not repeat. Most tests prepare remote values or settings,
 * launch, then run frames until a state, window or log line appears within a time limit. The step
 * lines of the start-up, which are logged as errors, serve as its trace, and the wait for remote
 * values is read from the last of them. States, windows and remote parameters are reached through
 * statics and services, so anything meant to influence the start has to be set before LaunchGame.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "app/states/init_state.h"
#include "data/platforms/platform_achievements.h"
#include "engine/canvas/controls.h"
#include "engine/core/time.h"
#include "engine/io/files.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "framework/core/core_service.h"
#include "framework/logging/logger_configurator.h"
#include "garage/cars/game_mode_progression.h"
#include "menus/modals/downloading_modal.h"
#include "progression/live/level_sequences_handler.h"
#include "services/appstate/disconnected_state.h"
#include "services/appstate/game_state_agent.h"
#include "services/remoteconfig/remote_config_service.h"
#include "services/remoteconfig/remote_parameters.h"
#include "tutorial/tutorial_handler.h"
#include "ui/controls/label.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace holdvane {

namespace {

// Adds a configurable delay for the remote values and lookups that can be polled from the first
// frame on.
class StartUpTest : public LaunchedGameTest {
protected:
    /// The shipped configuration, with the desktop remote configuration's fetch answered only after `seconds`.
    void AnswerRemoteValuesAfter(double seconds) {
        const auto shipped = engine::ReadFile(engine::DefaultContentFolder() / "Core" / "config.json");
        ASSERT_TRUE(shipped);
        // Must match the shipped text character for character, as it is searched for and replaced
        // as plain text rather than parsed as JSON.
        const std::string prompt = R"("remoteConfig":{"outcome":"success","delay":0.1})";
        const std::size_t at = shipped->find(prompt);
        // Also keeps npos from reaching replace, which would throw out_of_range.
        ASSERT_NE(at, std::string::npos) << "the shipped stand-in settings changed";
        std::string held = *shipped;
        // Doubled braces are fmt's way to write single ones. With seconds = 0.5 the result is
        // "remoteConfig":{"outcome":"late","delay":0.1,"lateDelay":0.5}, and the rest of the file
        // stays as shipped.
        held.replace(at, prompt.size(),
                     fmt::format(R"("remoteConfig":{{"outcome":"late","delay":0.1,"lateDelay":{}}})", seconds));
        WriteContent("Core/config.json", held);
    }
    // The disconnected flag and the list of reconnect actions are static and would outlast the
    // test, and the actions pushed below refer to a test's local variables. The reset comes before
    // the base fixture's own teardown.
    void TearDown() override {
        DisconnectedState::ResetForRestart();
        LaunchedGameTest::TearDown();
    }
    // Null while there is no UI service yet, so that a wait can begin straight after the launch.
    static Velmoran::UI::Window* Window(std::string_view key) {
        Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
        return ui ? ui->GetWindow(key) : nullptr;
    }
    /// ms that the start-up waited for the remote values, as it logged them; -1 before it did.
    long RemoteWait() {
        // The two blanks at the end belong to the prefix: "CoreInit.Start 5, RC time  3004" gives
        // 3004. Take also removes the lines it returns, so a second call gives -1 unless the line
        // has been logged again. Callers wait with log.Contains first, which leaves the line in
        // place.
        constexpr std::string_view line = "CoreInit.Start 5, RC time  ";
        for (const std::string& logged : log.Take(engine::LogLevel::Error))
            if (logged.starts_with(line))
                return std::stol(logged.substr(line.size()));
        return -1;
    }
    // False for a window that is not there as well as for one that is hidden; a negative check
    // alone does not prove that the window exists.
    static bool Visible(std::string_view key) {
        Velmoran::UI::Window* window = Window(key);
        return window && window->IsVisible();
    }
};

TEST_F(StartUpTest, TheSplashShowsUntilTheLoadingWindowComesOverIt) {
    LaunchGame();
    // Seeing the splash first gives the later check its meaning, since a splash that was never
    // shown would also count as not visible.
    ASSERT_TRUE(RunUntil([&] { return Visible("Splash"); }, 2));
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    EXPECT_FALSE(Visible("Splash"));
    EXPECT_EQ(GameStateAgent::Instance().LastDecision(), GameStateAgent::GameState::MainMenu);
}

TEST_F(StartUpTest, TheColdStartStepsThroughItsWaitsInOrderAndNeedsNoVideoToGoOn) {
    Velmoran::FilteredLoggerConfigurator::LoggerSettings::SetBuildKind(
        Velmoran::FilteredLoggerConfigurator::BuildKind::Development);
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return log.Contains("CoreInit.Start 5, RC time  "); }, 20));
    // Engine time at the end of the last logged wait; the menu must follow within one second of
    // it.
    const float waitsEnded = engine::Time::Now();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    // A build without an advertisements service does not sit out the rewarded video's delay.
    EXPECT_LT(engine::Time::Now() - waitsEnded, 1.f);

    // The start-up's progress lines are errors, so that they stand in the log of a build that keeps no others.
    const std::vector<std::string> lines = log.Take(engine::LogLevel::Error);
    // The first 16 characters hold the name and a one-digit step, so "CoreInit.Start 5, RC time
    // 12" becomes "CoreInit.Start 5". ElementsAre then demands these six in this order, and a
    // repeated or skipped step fails.
    std::vector<std::string> steps;
    // Stays -1 if the line is missing, which the lower bound of 0 below turns into a failure.
    long remoteWait = -1;
    for (const std::string& line : lines) {
        if (line.starts_with("CoreInit.Start "))
            steps.push_back(line.substr(0, 16));
        if (constexpr std::string_view rc = "CoreInit.Start 5, RC time  "; line.starts_with(rc))
            remoteWait = std::stol(line.substr(rc.size()));
    }
    EXPECT_THAT(steps, ::testing::ElementsAre("CoreInit.Start 0", "CoreInit.Start 1", "CoreInit.Start 2",
                                              "CoreInit.Start 3", "CoreInit.Start 4", "CoreInit.Start 5"));
    EXPECT_TRUE(std::ranges::find(lines, "InitState.InitAsync()") != lines.end());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("##### Delayed Init on "); }),
              1);
    EXPECT_GE(remoteWait, 0);
    EXPECT_LE(remoteWait, 3000);
}

// The answer is held back for 8 seconds, well past the limit, so the wait can end only by running
// out.
TEST_F(StartUpTest, TheStartUpWaitsForTheRemoteValuesAtMostThreeSeconds) {
    AnswerRemoteValuesAfter(8);
    Velmoran::FilteredLoggerConfigurator::LoggerSettings::SetBuildKind(
        Velmoran::FilteredLoggerConfigurator::BuildKind::Development);
    // Answered late: the start goes on after 3000 ms, and the late answer still arrives.
    dataFolder.Write("RemoteValues.json", R"({"TUTORIAL_ENABLED": "FALSE"})");
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return log.Contains("CoreInit.Start 5, RC time  "); }, 20));
    // The logged wait must lie between 2950 and 3050 ms.
    EXPECT_NEAR(RemoteWait(), 3000, 50);
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    // Still the value from before the answer: the menu has come while the file's FALSE is
    // outstanding. The next wait sees it change, which shows that a late answer is applied and not
    // dropped.
    EXPECT_TRUE(RemoteParametersUtility::TutorialEnabled());
    ASSERT_TRUE(RunUntil([&] { return !RemoteParametersUtility::TutorialEnabled(); }, 10));
}

TEST_F(StartUpTest, RemoteValuesThatArriveInTimeEndTheWaitAtOnce) {
    AnswerRemoteValuesAfter(0.5);
    dataFolder.Write("RemoteValues.json", R"({"MANUAL_QUALITY_SELECTION": "FALSE"})");
    Velmoran::FilteredLoggerConfigurator::LoggerSettings::SetBuildKind(
        Velmoran::FilteredLoggerConfigurator::BuildKind::Development);
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return log.Contains("CoreInit.Start 5, RC time  "); }, 20));
    // About 500 ms, far below the limit of 3000, so it was the arrival that ended the wait.
    EXPECT_NEAR(RemoteWait(), 500, 100);
    // The fallback is empty, so "FALSE" can only come from a received value.
    EXPECT_EQ(RemoteParametersUtility::GetParameter("MANUAL_QUALITY_SELECTION", ""), "FALSE");
}

TEST_F(StartUpTest, ANewPlayersFirstStartMarksTheTutorialDoneOnlyAfterTheGameModesHaveSeenANewPlayer) {
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    // The shipped game has no tutorial levels: the menu comes at once and its features are open.
    EXPECT_TRUE(TutorialHandler::TutorialCompleted());
    EXPECT_FALSE(LevelSequencesHandler::ActiveSequence());
    ASSERT_TRUE(GameModeProgression::Instance());
    // The trace of the order: the tutorial already counts as completed, yet Race is locked as for
    // a new player. Checking the tutorial alone would not show which came first.
    EXPECT_TRUE(GameModeProgression::Instance()->IsModeLocked(GameModeType::Race)) << "modes still wait for cars";
}

TEST_F(StartUpTest, ALaterWayBackToTheMenuRunsNeitherTheWaitsNorTheModulesAgain) {
    Velmoran::FilteredLoggerConfigurator::LoggerSettings::SetBuildKind(
        Velmoran::FilteredLoggerConfigurator::BuildKind::Development);
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    // Empties the log of the first start; its step and release lines would otherwise be found by
    // the checks at the end.
    log.Take(engine::LogLevel::Info);
    log.Take(engine::LogLevel::Error);
    auto states = Velmoran::Core::GetService<Velmoran::States::StateService>();
    // Leaves the menu first, so that LoadMenu has a real way back to make.
    states->SwitchState("disconnected");
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "disconnected"; }, 10));
    InitState::LoadMenu();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 10)) << "still in " << ActiveKey();
    const std::vector<std::string> lines = log.Take(engine::LogLevel::Error);
    EXPECT_THAT(lines, ::testing::Not(::testing::Contains(::testing::StartsWith("CoreInit.Start"))));
    EXPECT_THAT(lines, ::testing::Not(::testing::Contains(::testing::StartsWith("##### Delayed Init on "))));
}

TEST_F(StartUpTest, AnUnreadableSaveShowsTheCorruptedWindowWithThePlatformsErrorCode) {
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    const auto platform = Velmoran::Core::GetService<Velmoran::Data::PlatformService>();
    ASSERT_TRUE(platform);
    // Set by hand after a normal start, and CheckForError is called directly, so the test needs no
    // damaged save file.
    platform->DataErrorCode = "E42";
    EXPECT_TRUE(InitState::CheckForError());
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::Contains("Cloud container threw an error: E42"));
    auto* window = Velmoran::UI::UIService::Current()->GetWindow<SaveCorruptedWindow>();
    ASSERT_TRUE(window && window->errorCode);
    ASSERT_TRUE(RunUntil([&] { return window->IsVisible(); }, 5));
    RunFrames(1);
    EXPECT_EQ(window->errorCode->Shown(), "E42");
    // Withdraws the error, so that nothing running after this test's checks meets it.
    platform->DataErrorCode.reset();
}

TEST_F(StartUpTest, EnteringOrLeavingAnOverlayDoesNotMoveTheGameStateAgent) {
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    GameStateAgent& agent = GameStateAgent::Instance();
    // A value that differs from the MainMenu decision made on entering the menu. If closing the
    // overlay counted as entering the menu again, Store would be overwritten.
    agent.SetGameState(GameStateAgent::GameState::Store);
    auto states = Velmoran::Core::GetService<Velmoran::States::StateService>();
    ASSERT_TRUE(states->EnterSubstate("activity"));
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "activity"; }, 10));
    EXPECT_EQ(agent.LastDecision(), GameStateAgent::GameState::Store);
    states->ExitCurrentState();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 10));
    EXPECT_EQ(agent.LastDecision(), GameStateAgent::GameState::Store);
    // The counterpart: a full switch, unlike an overlay, does move the agent.
    states->SwitchState("gameplay");
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "gameplay"; }, 20));
    EXPECT_EQ(agent.LastDecision(), GameStateAgent::GameState::Gameplay);
    log.Take(engine::LogLevel::Error);
}

TEST_F(StartUpTest, AManualQualityChoiceHoldsTheStartUpUntilThePlayerAnswers) {
    // Handed over before the launch, because the start-up decides on the window while it runs.
    RemoteParametersUtility::ReceivedParameters({{"MANUAL_QUALITY_SELECTION", "TRUE"}});
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return Visible("SelectQuality"); }, 20));
    // Three more seconds with no answer show that the start is really held and not merely slow.
    RunSeconds(3);
    EXPECT_NE(ActiveKey(), "menu");
    InitState::ChooseMediumQuality();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    EXPECT_FALSE(Visible("SelectQuality"));
}

// The comparison is case-sensitive: "true" is not "TRUE", so the menu is reached with nobody
// answering.
TEST_F(StartUpTest, OnlyTheExactTextAsksForTheQualityWindow) {
    RemoteParametersUtility::ReceivedParameters({{"MANUAL_QUALITY_SELECTION", "true"}});
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    EXPECT_FALSE(Visible("SelectQuality"));
}

TEST_F(StartUpTest, ReconnectActionsRunOnceWhenTheMenuIsNextActive) {
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20));
    std::vector<int> ran;
    // The flag and the actions are in place before the state is entered. The actions record their
    // number in a local list, so both their order and any repetition can be seen.
    DisconnectedState::SetDisconnected();
    DisconnectedState::OnReconnected.push_back([&] { ran.push_back(1); });
    DisconnectedState::OnReconnected.push_back([&] { ran.push_back(2); });
    auto states = Velmoran::Core::GetService<Velmoran::States::StateService>();
    states->SwitchState("disconnected");
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "disconnected"; }, 10));
    // The state's window is all there is on the screen; its retry finds the connection (checks pass while none is
    // required) and goes on towards the menu.
    ASSERT_TRUE(RunUntil([&] { return Visible(DisconnectedState::WindowKey); }, 3));
    const auto retry = Window(DisconnectedState::WindowKey)->Object().GetTransform().Find("Window/Answers/Confirm");
    ASSERT_TRUE(retry && retry->Object().GetComponent<engine::Button>());
    retry->Object().GetComponent<engine::Button>()->Press();
    // Checked with no frame in between: the press itself clears the flag, before the menu is
    // active.
    EXPECT_FALSE(DisconnectedState::Disconnected());
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 10)) << "still in " << ActiveKey();
    EXPECT_TRUE(RunUntil([&] { return !Visible(DisconnectedState::WindowKey); }, 3));
    EXPECT_THAT(ran, ::testing::ElementsAre(1, 2));
    // A detour through another state makes the menu active a second time. The list staying at 1, 2
    // shows that the actions were used up the first time.
    states->SwitchState("empty");
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "empty"; }, 10));
    states->SwitchState("menu");
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 10));
    EXPECT_THAT(ran, ::testing::ElementsAre(1, 2));
}

} // namespace
} // namespace holdvane
