/*
 * Drives the static Betting facade and the managers behind it against real windows built from
 * small templates. Each window type joins a modal window with one of the stake mode's contracts,
 * so the facade can open it and the test can ask whether it is shown. The drawing window also logs
 * its calls, which makes the order of draws, settings and results comparable as one list. Managers
 * and events are static, so the fixture resets them after each test.
 */
#include "async/async_types.h"
#include "async/client/reward_manager.h"
#include "async/modes/betting_manager.h"
#include "async/modes/betting_windows.h"
#include "async/modes/levelling_manager.h"
#include "async/modes/qorvx_config.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "ui/core/window.h"
#include "ui/ui_fixture.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

namespace QORVX {

/// A drawing window that writes down what it was asked to show.
class RecordingDrawingWindow : public Velmoran::UI::ModalWindow, public IDrawingOpponentWindow {
public:
    // Logs the call and then really shows the window, so both the list and its visibility can be
    // checked. The third argument is not recorded.
    void Show(const StakeLevel& level, bool accepted, bool) override {
        calls.push_back(fmt::format("draw {} {}", level.levelId, accepted));
        ModalWindow::Show();
    }
    // Only logs and raises the flag that isResultState answers with; the window must already have
    // been shown by a draw. Winner and quit are written as their enum values.
    void Show(EloWinner winner, std::optional<int>, RageQuit quit, const std::any&) override {
        calls.push_back(fmt::format("result {} {}", static_cast<int>(winner), static_cast<int>(quit)));
        result = true;
    }
    void StopLoading() override { calls.push_back("stop"); }
    void SetCustomPlayerSettings(const std::optional<std::string>& settings) override {
        calls.push_back("settings " + settings.value_or("-"));
    }
    bool isResultState() const override { return result; }
    using ModalWindow::Show;

    std::vector<std::string> calls;
    bool result = false;

    static void Describe(engine::TypeBuilder<RecordingDrawingWindow>& type) {
        // The templates name the component by this string, so it has to match the one that SetUp
        // passes to Load.
        type.Name("StakeTest.DrawingWindow");
        type.Base<Velmoran::UI::ModalWindow>();
    }
};

class RecordingPersonalizationWindow : public Velmoran::UI::ModalWindow, public IPersonalizationWindow {
public:
    void IntroduceItem(std::shared_ptr<VanityItem>) override {}
    static void Describe(engine::TypeBuilder<RecordingPersonalizationWindow>& type) {
        type.Name("StakeTest.PersonalizationWindow");
        type.Base<Velmoran::UI::ModalWindow>();
    }
};

class PlainGiftsWindow : public Velmoran::UI::ModalWindow, public IGiftsWindow {
public:
    static void Describe(engine::TypeBuilder<PlainGiftsWindow>& type) {
        type.Name("StakeTest.GiftsWindow");
        type.Base<Velmoran::UI::ModalWindow>();
    }
};

class PlainChallengeWindow : public Velmoran::UI::ModalWindow, public IChallengeFriendsWindow {
public:
    static void Describe(engine::TypeBuilder<PlainChallengeWindow>& type) {
        type.Name("StakeTest.ChallengeWindow");
        type.Base<Velmoran::UI::ModalWindow>();
    }
};

namespace {

/// The UI service with the stake windows of this test, and two stake levels.
class StakeFacadeTest : public Velmoran::UI::UiTest {
protected:
    // The level order matters, as an unknown level id falls back to the first, "duel". The
    // optional window's key must equal the key under which SetUp loads that window.
    std::string Config() const override {
        return R"({"servicesFacade": {"initializeCoreAutomatically": false},
            "UI": {"mainCanvas": {"renderMode": 0}, "predefinedWindowsConfiguration": {"preloadedWindowsPrefabsPaths": []}},
            "QORVX": {"dataContainerKey": "Local", "optionalAfterChooseStakeWindowKey": "Optional",
                "stakeLevels": [{"levelId": "duel", "stakeAmount": 200}, {"levelId": "arena", "stakeAmount": 900}]}})";
    }
    void SetUp() override {
        // Types are registered before any template is loaded, because a template refers to its
        // window component by name.
        RegisterAsyncTypes();
        engine::TypeRegistry::Add<RecordingDrawingWindow, RecordingPersonalizationWindow, PlainGiftsWindow,
                                  PlainChallengeWindow>();
        UiTest::SetUp();
        Start();
        drawing = &Load<RecordingDrawingWindow>("Drawing", "StakeTest.DrawingWindow", "Betting");
        // Held as plain windows, since the tests only show them and ask whether they are shown.
        personalization = &Load<Velmoran::UI::Window>("Personalization", "StakeTest.PersonalizationWindow", "");
        gifts = &Load<Velmoran::UI::Window>("Gifts", "StakeTest.GiftsWindow", "");
        challenge = &Load<Velmoran::UI::Window>("Challenge", "StakeTest.ChallengeWindow", "Betting");
        optional = &Load<Velmoran::UI::Window>("Optional", "Velmoran.UI.ModalWindow", "");
    }
    void TearDown() override {
        // The static state is cleared while the UI service still exists, and only then does the
        // base fixture take that down.
        BettingManager::Reset();
        Betting::Reset();
        UiTest::TearDown();
    }
    template <class T>
    T& Load(std::string_view key, std::string_view type, std::string_view group) {
        // The key serves as file name, object name and window key at once. Doubled braces are
        // literal ones for fmt, while {0}, {1} and {2} take the key, the type and the group.
        WriteContent(fmt::format("Test/{}.template", key),
                     fmt::format(R"({{"name": "{0}", "components": {{"RectTransform": {{}}, "CanvasGroup": {{}},
                         "{1}": {{"key": "{0}", "groupIdentifier": "{2}"}}}}}})",
                                 key, type, group));
        auto* window = dynamic_cast<T*>(ui->LoadAndRegisterWindow(fmt::format("Test/{}", key)));
        EXPECT_TRUE(window) << key;
        return *window;
    }
    // A window that is merely queued counts too, so a check right after a Show call needs no
    // frames in between.
    static bool Shown(const Velmoran::UI::Window& window) {
        return window.IsRegisteredInShowQueue() || window.IsShowing() || window.IsVisible();
    }

    RecordingDrawingWindow* drawing = nullptr;
    Velmoran::UI::Window *personalization = nullptr, *gifts = nullptr, *challenge = nullptr, *optional = nullptr;
};

TEST_F(StakeFacadeTest, TheFacadeOpensTheWindowsOfItsContractsAndSetsTheGameItArranges) {
    Betting::ShowGiftsWindow();
    EXPECT_TRUE(Shown(*gifts));
    EXPECT_FALSE(Shown(*personalization));

    Betting::ShowStakeChooseWindow(true, "deathmatch");
    EXPECT_TRUE(BettingManager::forceBot);
    EXPECT_EQ(BettingManager::gameMode, "deathmatch");
    // Set here, with forceBot still true from the line before, so that the next call has something
    // to clear: a game without a stake forgets both the friend and the forced bot.
    BettingManager::friendToChallenge = PlayerData("f", "F", 0, std::nullopt);
    Betting::ShowNoStakeDrawingOpponentWindow("race", std::nullopt);
    EXPECT_FALSE(BettingManager::friendToChallenge || BettingManager::forceBot);
    EXPECT_EQ(drawing->calls, (std::vector<std::string>{"draw noStake false"}));

    // With a subscriber, a change of avatar goes to it alone; without, the personalization window opens.
    int asked = 0;
    {
        // The subscription ends with this object at the closing brace, which is what lets the
        // second request reach the window.
        engine::Tracked listener;
        Betting::avatarChangeRequested.Add(&listener, [&] { ++asked; });
        Betting::OnAvatarChangeRequested();
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(Shown(*personalization));
    }
    Betting::OnAvatarChangeRequested();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(Shown(*personalization));
}

TEST_F(StakeFacadeTest, TheDrawingWindowDrawsTheChosenLevelAndShowsTheResultUnlessThePlayerLeft) {
    // No level has this id, so "duel" is drawn instead; that is the first entry of the expected
    // list. The next call finds "arena" and draws it.
    Betting::StartFirstMatch("mode", "missing");
    Betting::StartFirstMatch("mode", "arena");
    EXPECT_TRUE(BettingManager::forceBot && BettingManager::isFirstMatch);
    optional->Show();
    // Gives the optional window time to leave the queue, so that the drawing has a window on
    // screen to drop.
    RunFrames(30);
    ASSERT_TRUE(Shown(*optional));
    BettingManager::ShowDrawingOpponentWindow(*BettingManager::GetStakeLevelWithID("duel"), true);
    EXPECT_FALSE(Shown(*optional)) << "dropped before the drawing";
    // Draws nothing yet. The first manual call passes on its settings and then runs this deferred
    // drawing, hence "settings blue" before "draw arena false". The second finds nothing deferred
    // and only passes on its empty settings.
    BettingManager::SetDrawingOpponentWindowToBeShownLater(*BettingManager::GetStakeLevelWithID("arena"), false);
    Betting::ShowDrawingOpponentWindowManually("blue");
    Betting::ShowDrawingOpponentWindowManually(std::nullopt); // the deferred drawing ran already
    EXPECT_FALSE(Betting::IsResultWindowShown());
    // The player himself left, so no result reaches the window; "result 0 0" comes from the next
    // report.
    BettingManager::ReportEloResult(EloWinner::Opponent, RageQuit::Player, {});
    Betting::ReportEloResult(EloWinner::Player, false);
    RunFrames(30);
    EXPECT_TRUE(Betting::IsResultWindowShown());
    // Stops the loading first and then shows a result of its own, the last two entries of the
    // list.
    Betting::ReportConnectionLost(true);
    EXPECT_EQ(drawing->calls,
              (std::vector<std::string>{"draw duel false", "draw arena false", "draw duel true", "settings blue",
                                        "draw arena false", "settings -", "result 0 0", "stop", "result 2 3"}));

    gifts->Show();
    challenge->Show();
    RunFrames(30);
    ASSERT_TRUE(Shown(*drawing) && Shown(*challenge) && Shown(*gifts));
    // The drawing and challenge windows were loaded with the group "Betting" and close; the gifts
    // window has an empty group and stays.
    BettingManager::LeaveBetting();
    RunFrames(30);
    EXPECT_FALSE(Shown(*drawing));
    EXPECT_FALSE(Shown(*challenge));
    EXPECT_TRUE(Shown(*gifts)) << "only the stake mode's windows go";
}

TEST_F(StakeFacadeTest, TheOpponentsSettingsReachTheFacadesSubscribersOnceStored) {
    std::vector<std::string> heard;
    engine::Tracked listener;
    // The handler reads the manager's stored settings while it is being called, so each entry
    // pairs the announced value with the stored one. Announcing before storing would give "red -"
    // first.
    Betting::OpponentCustomSettingsReceived().Add(&listener, [&](const std::optional<std::string>& settings) {
        heard.push_back(settings.value_or("-") + " " + BettingManager::opponentSettings().value_or("-"));
    });
    BettingManager::SetOpponentSettings("red");
    BettingManager::SetOpponentSettings(std::nullopt);
    EXPECT_EQ(heard, (std::vector<std::string>{"red red", "- -"})) << "stored before it is announced";
    // The handler refers to a local vector, so it is removed before that vector goes.
    Betting::OpponentCustomSettingsReceived().RemoveAll(&listener);
}

TEST_F(StakeFacadeTest, EventsWithoutSubscribersLogOrAnswerTheirDefaults) {
    // Empties what the set-up logged, so that the exact comparison below sees only the lines of
    // these three events.
    log.Take(engine::LogLevel::Info);
    Betting::OnLevelSelected("S3");
    Betting::OnBettingClosed();
    Betting::OnRematched(); // silent
    EXPECT_EQ(log.Take(engine::LogLevel::Info),
              (std::vector<std::string>{"levelSelected not handled, levelId: S3", "bettingClosed not handled."}));
    // With nobody to ask, a stake counts as available and an avatar as absent.
    EXPECT_TRUE(Betting::OnIsBetAvailable("duel"));
    EXPECT_EQ(Betting::OnAvatarRequested("7"), nullptr);
    // A single assignable function and not a list of subscribers: its answer replaces the default.
    // Being static, it is set back to null afterwards.
    Betting::IsBetAvailableEvent = [](const std::string& id) { return id != "arena"; };
    EXPECT_FALSE(Betting::OnIsBetAvailable("arena"));
    Betting::IsBetAvailableEvent = nullptr;
}

TEST_F(StakeFacadeTest, PendingRewardsAreClearedAndCollectedLevelUpsGoToTheGamesOwnWindowFirst) {
    RewardManager::SetRewards(std::vector<Reward>{Reward("league", {{"COINS", 500}}, std::nullopt)});
    // Returns false because nothing was shown, yet the pending reward is dropped all the same.
    EXPECT_FALSE(Betting::CheckRewards()) << "no reward popup and no spin due";
    // Holds for a null list as well as for an empty one.
    EXPECT_FALSE(RewardManager::Rewards() && !RewardManager::Rewards()->empty());

    // No level-up has been collected yet, so there is nothing to show.
    EXPECT_FALSE(Betting::ShowLevelUpPopup());
    LevelUpManager::AddCollectedLevelUp(3);
    LevelUpManager::AddCollectedLevelUp(4);
    std::vector<int> asked;
    engine::Tracked listener;
    Betting::customLevelUpWindowRequested.Add(&listener, [&](const std::vector<int>& levels) { asked = levels; });
    // The subscriber receives both levels in one list. Showing them does not remove them: after 3
    // is taken out by hand, 4 is still collected.
    EXPECT_TRUE(Betting::ShowLevelUpPopup());
    EXPECT_EQ(asked, (std::vector<int>{3, 4}));
    Betting::RemoveCollectedLevelUp(3);
    EXPECT_EQ(LevelUpManager::GetCollectedLevelUp(), 4);
}

} // namespace
} // namespace QORVX
