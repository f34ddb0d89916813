/*
 * Checks which statistics events the game reports and what they carry, and how players are sorted
 * into cohorts and experiment variants. Most tests call the tracking controller's handlers
 * directly or raise the events it listens to, then read its list of dropped events, which grows
 * through a test. The level settings, the score managers and the plug-in service are process-wide,
 * so the order of setting, loading and resetting matters. Rules that are plain functions are
 * tested without an engine.
 */
#include "ads/core/ad_results.h"
#include "ads/units/fullscreen_controllers.h"
#include "bridges_test.h"
#include "data/data_types.h"
#include "data/service/data_service_interface.h"
#include "engine/io/preferences.h"
#include "engine/scene/scene_object.h"
#include "foundation/modules/delayed_core_module.h"
#include "framework/core/core_service.h"
#include "game_types.h"
#include "match/game_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_data_manager.h"
#include "match/rewind/game_state_recorder.h"
#include "progression/records/level_score_data_manager.h"
#include "services/statistics/cohort_controller.h"
#include "services/statistics/stats_tracking_controller.h"
#include "services/statistics/variants_data.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"
#include "worldmap/levels/level_unlock.h"

namespace holdvane {
namespace {

using Cohort::CohortController;
using Statistics::ActivityEvent;

TEST(ActivityStatisticsTest, AFailedRunIsPlacedInTheQuarterOfTheTrackWhereItStopped) {
    struct Case {
        int active, count;
        ActivityEvent event;
    };
    // A quarter includes its upper end: 1 of 4 still counts as the first and 2 of 4 as the second.
    // A run that stopped at 0 falls into the first as well.
    for (const Case& c : {Case{0, 4, ActivityEvent::FAILED_IN_FIRST_QUARTER_LEVEL},
                          Case{1, 4, ActivityEvent::FAILED_IN_FIRST_QUARTER_LEVEL},
                          Case{2, 4, ActivityEvent::FAILED_IN_SECOND_QUARTER_LEVEL},
                          Case{3, 4, ActivityEvent::FAILED_IN_THIRD_QUARTER_LEVEL},
                          Case{4, 4, ActivityEvent::FAILED_IN_FOURTH_QUARTER_LEVEL}})
        EXPECT_EQ(Statistics::FailProgressEvent(c.active, c.count), c.event) << c.active << "/" << c.count;
    EXPECT_EQ(Statistics::NameOf(ActivityEvent::MAIN_MENU_RATE_ME), "MAIN_MENU_RATE_ME");
    EXPECT_EQ(Statistics::NameOf(ActivityEvent::FAILED_IN_FOURTH_QUARTER_LEVEL), "FAILED_IN_FOURTH_QUARTER_LEVEL");
}

TEST(ActivityStatisticsTest, ALevelsGlobalNumberCountsTheLevelsOfTheGroupsBeforeIt) {
    // "level7" of Arena comes after the 20 levels of Race and the 15 of Derby: 20 + 15 + 7 = 42.
    // Race has no group before it, so its level 3 stays 3. A name without a number is returned
    // unchanged.
    const std::vector<std::pair<std::string, int>> order = {{"Race", 20}, {"Derby", 15}, {"Arena", 10}};
    EXPECT_EQ(Statistics::GlobalLevelNumber(order, "Arena", "level7"), "42");
    EXPECT_EQ(Statistics::GlobalLevelNumber(order, "Race", "level3"), "3");
    EXPECT_EQ(Statistics::GlobalLevelNumber(order, "Arena", "bonus"), "bonus");
    // A number too long for an integer is no number: the name stands as it is.
    EXPECT_EQ(Statistics::GlobalLevelNumber(order, "Arena", "level99999999999"), "level99999999999");
}

class ActivityRecordTest : public BridgesTest {
protected:
    void TearDown() override {
        // The score and level managers are shared by the whole process. They are reset while the
        // framework still stands, before the base fixture takes it down.
        Scoring::LevelScoreDataManager::Reset();
        LevelDataManager::Reset();
        BridgesTest::TearDown();
    }
};

TEST_F(ActivityRecordTest, ReloadingALevelKeepsItsRecordAndAnotherLevelDropsAnUnfinishedOne) {
    Statistics::StatsTrackingController stats;
    // Group and name together say which level is meant, and the controller reads them when a level
    // is loaded. They have to be set before OnLevelLoaded.
    GameplaySettings::LevelGroup.SetValue("Race");
    GameplaySettings::LevelName.SetValue("level3");
    stats.OnLevelLoaded();
    // The restart raises the counter to 1. The load that follows it is the same level, so it must
    // not begin a new record.
    stats.OnGameRestart();
    stats.OnLevelLoaded();
    ASSERT_TRUE(stats.LevelRecord());
    EXPECT_EQ(stats.LevelRecord()->restartCounter, 1) << "the same level again keeps its record";

    GameplaySettings::LevelName.SetValue("level4");
    stats.OnLevelLoaded();
    ASSERT_TRUE(stats.LastDropped());
    EXPECT_EQ(stats.LastDropped()->first, "TRIES_SKIPPED_LEVEL");
    // Two tries: the first one and the one restart.
    EXPECT_EQ(stats.LastDropped()->second.at("triesCount"), "2");
    EXPECT_EQ(stats.LevelRecord()->levelName, "level4");
    EXPECT_EQ(stats.LevelRecord()->restartCounter, 0);
}

TEST_F(ActivityRecordTest, ALevelWonBeforeIsFinishedFromTheStartAndLeavingItSkipsNothing) {
    for (const char* level : {"Levels/G/L01.json", "Levels/G/L02.json"})
        WriteContent(level, "{}");
    Start(R"("holdvane_vehiclesInfo": {"items": [{"id": "car_a"}]}, "Level": {"groups": [{"name": "G"}]})");
    // The vehicle and the difficulty are set as well, because the win below is recorded for one
    // group, difficulty and vehicle. It is found again only under the same three.
    GameplaySettings::LevelGroup.SetValue("G");
    GameplaySettings::Difficulty.SetValue("Normal");
    GameplaySettings::VehicleType.SetValue("car_a");
    auto won = std::make_shared<Scoring::LevelScoreData>();
    won->StarCount = 2;
    // The win goes in at index 0, the first level of the group, which is L01. L02 gets no score
    // and serves as the counter-example.
    Scoring::LevelScoreDataManager::Instance()
        .LoadModeScoresRaw("G", "Normal")
        .ModeScores.at(0)
        .insert_or_assign("car_a", won);

    Statistics::StatsTrackingController stats;
    struct Case {
        const char* level;
        bool finished;
    };
    // The order matters: L02 is loaded while the record of L01 is open. Leaving L01 reports
    // nothing because it was won before, whereas the unfinished level3 of the previous test did
    // report its tries.
    for (const Case& c : {Case{"L01", true}, Case{"L02", false}}) {
        GameplaySettings::LevelName.SetValue(c.level);
        stats.OnLevelLoaded();
        ASSERT_TRUE(stats.LevelRecord()) << c.level;
        EXPECT_EQ(stats.LevelRecord()->wasFinished, c.finished) << c.level;
    }
    EXPECT_FALSE(stats.LastDropped()) << "the level left had been won: no skipped tries";
}

/// The framework with its windows, and the game's own statistics module started.
class ActivityWindowsTest : public BridgesTest {
protected:
    void SetUp() override {
        // The game's own types are registered before the engine starts, so that the window
        // components named in the templates can be created.
        RegisterGameTypes();
        BridgesTest::SetUp();
    }
    void TearDown() override {
        BridgesTest::TearDown();
        // Comes after the framework is gone, so that the delayed modules can be started afresh by
        // the next test.
        Velmoran::DelayedCoreModule::ResetForRestart();
    }
    void StartWithWindows() {
        StartFrom(R"({"servicesFacade": {"initializeCoreAutomatically": false},
                      "UI": {"mainCanvas": {"renderMode": 0},
                             "predefinedWindowsConfiguration": {"preloadedWindowsPrefabsPaths": []}}})");
        // Starts the delayed modules right away, so that the statistics module is there to be
        // fetched in the next step.
        Velmoran::DelayedCoreModule::InitializeNow();
        stats = Velmoran::Core::GetModule<Statistics::StatsTrackingController>();
        ui = Velmoran::UI::UIService::Current();
        ASSERT_TRUE(stats && stats->IsInitialized());
        ASSERT_TRUE(ui);
    }
    /// A window of the class `type` under `key`, with more components when given.
    Velmoran::UI::Window& Make(std::string_view key, std::string_view type, std::string_view more = {}) {
        // Writes a window template and loads it by the same path without its ending. In the
        // format, {0} is the key, used both as object name and window key, {1} the window class,
        // and {2} and {3} the comma and the extra components. The doubled braces are literal ones.
        WriteContent(fmt::format("Test/{}.template", key),
                     fmt::format(R"({{"name": "{0}", "components": {{"RectTransform": {{}}, "CanvasGroup": {{}},
                                     "Velmoran.UI.{1}": {{"key": "{0}"}}{2}{3}}}}})",
                                 key, type, more.empty() ? "" : ", ", more));
        Velmoran::UI::Window* window = ui->LoadAndRegisterWindow(fmt::format("Test/{}", key));
        EXPECT_TRUE(window);
        return *window;
    }
    void ShowAndSettle(Velmoran::UI::Window& window) {
        window.Show();
        ASSERT_TRUE(RunUntil([&] { return window.IsVisible(); }, 5)) << window.Key();
        // Being visible is not taken as the end of showing: ten more frames let the window's
        // opening settle before the test goes on.
        RunFrames(10);
    }
    /// The names of the events handed on since the last call.
    std::vector<std::string> Take() {
        std::vector<std::string> names;
        // Starts at the mark left by the last call. With 3 events seen and 5 in the list, the
        // names at index 3 and 4 are returned and the mark moves to 5.
        for (std::size_t i = seen; i < stats->Dropped().size(); ++i)
            names.push_back(stats->Dropped()[i].first);
        seen = stats->Dropped().size();
        return names;
    }

    // Both are filled by StartWithWindows and are null until then.
    std::shared_ptr<Statistics::StatsTrackingController> stats;
    Velmoran::UI::UIService* ui = nullptr;
    std::size_t seen = 0;
};

TEST_F(ActivityWindowsTest, AnUnlockIsNamedByTheScreenItCameFrom) {
    StartWithWindows();
    Velmoran::UI::Window& unlockWindow = Make("UnlockLevel", "ModalWindow", R"("Holdvane.UI.UnlockLevel": {})");
    RunFrames(1);
    // The component's instance is set once a frame has run, and the steps below call through it.
    ASSERT_TRUE(UnlockLevel::Instance);
    auto& scores = Scoring::LevelScoreDataManager::Instance();
    const auto unlockFrom = [&](const char* screen) {
        SCOPED_TRACE(screen);
        // The unlock is raised while the screen under test is still the current one, before the
        // unlock window opens on top of it. The window is hidden again at the end, so that the
        // next screen starts from the same state.
        scores.LevelUnlocked.Raise("Race", "Easy", "car", 4);
        UnlockLevel::Instance->OpenMenu(5);
        ASSERT_TRUE(RunUntil([&] { return unlockWindow.IsVisible(); }, 5));
        RunFrames(10);
        unlockWindow.Hide();
        ASSERT_TRUE(RunUntil([&] { return unlockWindow.IsHidden(); }, 5));
    };

    // Outside the level list and the end screen nothing is named.
    unlockFrom("no screen");
    // Taking the names also moves the mark, so the following checks see just the events of their
    // own screen.
    EXPECT_TRUE(Take().empty());

    ShowAndSettle(Make("Levels2", "StandardWindow"));
    unlockFrom("the level list");
    // The same unlock gives two events for each screen, and both their names and their order are
    // part of the check.
    EXPECT_EQ(Take(), (std::vector<std::string>{"VIDEO_AD_UNLOCK", "UNLOCK_FOR_FREE_LEVEL"}));
    EXPECT_EQ(stats->LastDropped()->second.at("LevelID"), "5");

    ShowAndSettle(Make("VoxelEndScreenWindow", "StandardWindow"));
    unlockFrom("the end screen");
    EXPECT_EQ(Take(), (std::vector<std::string>{"VIDEO_AD_SKIP_LEVEL", "END_SCREEN_NEXT_LEVEL"}));
    EXPECT_EQ(stats->LastDropped()->second.at("LevelID"), "5");

    // The more-games page is named with the screen it was opened from.
    stats->OnMoreGames();
    EXPECT_EQ(Take(), (std::vector<std::string>{"MORE_GAMES"}));
    EXPECT_EQ(stats->LastDropped()->second.at("menu"), "VoxelEndScreenWindow");
}

TEST_F(ActivityWindowsTest, EachRewardedVideoIsNamedWithItsOutcome) {
    StartWithWindows();
    // The test makes its own rewarded unit and hands it to the controller, so it can raise the
    // unit's events without an advertisement being shown.
    const auto rewarded = std::make_shared<Velmoran::Advertisements::RewardedController>();
    stats->WatchRewardedVideos(rewarded);
    rewarded->WillShow.Raise();
    EXPECT_EQ(Take(), (std::vector<std::string>{"VIDEO_AD_REQUESTED_default"}));
    EXPECT_EQ(stats->LastDropped()->second.at("MenuWindow"), "CoreIdle_NONE")
        << "the framework's idle state, no window";

    struct Case {
        bool shown, rewarded;
        const char* event;
    };
    // Being shown is decided first: a video that was not shown is a failure. One that was shown is
    // a success with the reward and a cancellation without it.
    for (const Case& c : {Case{false, false, "VIDEO_AD_FAIL_default"}, Case{true, true, "VIDEO_AD_SUCCESS_default"},
                          Case{true, false, "VIDEO_AD_CANCEL_default"}}) {
        auto result = std::make_shared<Velmoran::Advertisements::RewardedAdResult>("default");
        result->SetWasSuccess(c.shown);
        result->SetWasRewarded(c.rewarded);
        rewarded->Finished.Raise(result);
        EXPECT_EQ(Take(), (std::vector<std::string>{c.event}));
    }

    // The continue offer's video outside a match is only a request.
    stats->OnVideoStarted("crash");
    EXPECT_EQ(Take(), (std::vector<std::string>{"VIDEO_AD_REQUESTED_crash"}));

    // Passing null ends the watch on the earlier unit. The unit itself lives on and still raises
    // its event, which must no longer be heard.
    stats->WatchRewardedVideos(nullptr);
    rewarded->WillShow.Raise();
    EXPECT_TRUE(Take().empty()) << "a unit let go is no longer heard";
}

TEST_F(ActivityRecordTest, EachRewindOfTheMatchIsCountedOnce) {
    Statistics::StatsTrackingController stats;
    engine::SceneObject& object = engine::SceneObject::Create("Recorder");
    auto& recorder = object.AddComponent<GameStateRecorder>();
    // A frame runs before the states are set, so that the recorder has started.
    RunFrames(1);
    GameplaySettings::LevelGroup.SetValue("Race");
    GameplaySettings::LevelName.SetValue("level3");
    stats.OnLevelLoaded();
    using State = GameStateRecorder::RecorderState;
    // A forced jump back ends in rewinding: still one rewind; a repeated state is no new one.
    for (const State state : {State::Recording, State::Rewinding, State::Rewinding, State::Recording,
                              State::ForcingRewind, State::Rewinding, State::Recording})
        recorder.SetState(state);
    ASSERT_TRUE(stats.LevelRecord());
    // The first rewind is counted when Recording turns into Rewinding, and the repeated state adds
    // nothing. The second is counted for ForcingRewind, and the Rewinding after it belongs to the
    // same jump, which makes 2.
    EXPECT_EQ(stats.LevelRecord()->rewindCounter, 2);
}

TEST_F(ActivityRecordTest, InAMatchTheReturnToTheMenuAndTheContinueVideoAreNamedByTheMatchsState) {
    Statistics::StatsTrackingController stats;
    engine::SceneObject& object = engine::SceneObject::Create("Match");
    auto& manager = object.AddComponent<GameManager>();
    manager.LevelIndex = 6;
    RunFrames(1);

    // Only a finished match left from its end screen is a success.
    struct Case {
        GameState state;
        GameResult result;
        const char* event;
    };
    // Both conditions must hold for a success, so the other two cases each break one of them: a
    // finished result while still playing, and the end screen after a failed match.
    for (const Case& c : {Case{GameState::EndGameScreen, GameResult::Finished, "BACK_TO_MAIN_MENU_SUCCESS_LEVEL"},
                          Case{GameState::Playing, GameResult::Finished, "BACK_TO_MAIN_MENU_FAIL_LEVEL"},
                          Case{GameState::EndGameScreen, GameResult::Failed, "BACK_TO_MAIN_MENU_FAIL_LEVEL"}}) {
        manager.SetState(c.state);
        manager.Result = c.result;
        stats.OnStateWillChange("gameplay", "menu");
        ASSERT_TRUE(stats.LastDropped());
        EXPECT_EQ(stats.LastDropped()->first, c.event) << static_cast<int>(c.state);
        // The match counts its levels from 0 and the event from 1: index 6 is reported as "7".
        EXPECT_EQ(stats.LastDropped()->second.at("LevelNumber"), "7");
    }

    // The continue offer's video while the match waits for the player's answer.
    manager.SetState(GameState::CheckingContinue);
    // The list already holds the events of the returns to the menu, so the position is noted and
    // only later names are compared.
    const std::size_t before = stats.Dropped().size();
    stats.OnVideoStarted("crash");
    std::vector<std::string> names;
    for (std::size_t i = before; i < stats.Dropped().size(); ++i)
        names.push_back(stats.Dropped()[i].first);
    // Outside a match the same call gave just the request. While the match waits for the answer,
    // it is framed by the crash event and the continue event, in this order.
    EXPECT_EQ(names, (std::vector<std::string>{"VIDEO_AD_CRASH", "VIDEO_AD_REQUESTED_crash", "VIDEO_AD_CONTINUE"}));

    // A failed run names the match's level, counted from 1.
    stats.LogLevelFailProgress(1, 4);
    EXPECT_EQ(stats.LastDropped()->first, "FAILED_IN_FIRST_QUARTER_LEVEL");
    // Named an index, yet it carries the number counted from 1, the same 7 as above.
    EXPECT_EQ(stats.LastDropped()->second.at("LevelIndex"), "7");
}

/// A plug-in service of its own, which keeps the events sent through its tracking.
struct RecordingPlugins : Velmoran::CoreService, Velmoran::IPluginsService {
    // Keeps the names in the order they were sent, so that a test can compare the whole list at
    // once.
    struct Events : Velmoran::ITracking {
        void LogEvent(std::string_view name) override { sent.emplace_back(name); }
        std::vector<std::string> sent;
    };
    struct NoParameters : Velmoran::IPluginsConfig {
        // Answers each question with the caller's default, as a configuration without entries
        // does.
        std::string GetParameter(std::string_view, std::string_view defaultValue) const override {
            return std::string(defaultValue);
        }
    };
    Velmoran::IPluginsConfig& Config() override { return parameters; }
    Velmoran::ITracking& Tracking() override { return events; }
    Velmoran::ISystem& System() override { return system; }
    void OnInitialize() override {}
    void OnDeinitialize() override {}
    NoParameters parameters;
    Events events;
    Velmoran::ISystem system;
};

TEST_F(ActivityRecordTest, TheStatisticsAndVariantsReportThroughWhicheverPluginServiceThereIs) {
    const auto plugins = std::make_shared<RecordingPlugins>();
    // Put in place directly, without a start of the framework: the reporting looks for the service
    // when an event is sent.
    Velmoran::Core::Plugins = plugins;
    Statistics::StatsTrackingController stats;
    stats.LogEvent("main_menu_rate_me");
    Statistics::Variants::VariantsData variant;
    variant.SetVariantData(1, "blue", "E");
    variant.SendVariantsData();
    // The shared slot is emptied before the check, so that the recorder does not stay in place for
    // later tests. The local pointer keeps its recorded events alive.
    Velmoran::Core::Plugins.reset();
    // The event's name goes out in capitals although it was logged in small letters. The variant
    // is reported by its experiment and number, "E 1", and its text "blue" does not appear.
    EXPECT_EQ(plugins->events.sent, (std::vector<std::string>{"MAIN_MENU_RATE_ME", "Button Clicked: E 1"}));
}

class CohortTest : public BridgesTest {
protected:
    void SetUp() override {
        // The data types are needed by the container in the configuration below, so they are
        // registered before the framework can start.
        Velmoran::RegisterDataTypes();
        // The game's own cohort module waits, so that the test's properties come first.
        Velmoran::DelayedCoreModule::ResetForRestart();
        BridgesTest::SetUp();
    }
    /// The framework with the data service over the preferences store.
    void StartWithData() {
        StartFrom(R"({"servicesFacade": {"initializeCoreAutomatically": false},
                      "data": {"defaultDataContainerKey": "Local", "dataContainers": [{"key": "Local",
                          "uniqueDataIdentifier": "0", "dataContainerDefinitionHistory": [{
                          "providerTypeName": "Velmoran.Data.PreferencesDataProvider",
                          "formatterTypeName": "Velmoran.Data.StringContainerToDictionaryProviderFormatter"}]}]}})");
        ASSERT_TRUE(Velmoran::Core::Data);
        // The container loads over several frames. Properties asked for before it is ready would
        // not yet rest on the store.
        ASSERT_TRUE(RunUntil([&] { return Velmoran::Core::Data->IsContainerInitialized("Local"); }, 5));
    }
};

TEST(CohortRuleTest, TheCohortFollowsTheMoneySpentAndNeverFalls) {
    using enum CohortController::CohortType;
    struct Case {
        float money;
        CohortController::CohortType cohort;
    };
    // Nothing spent is Fish, more than 0 up to and including 5 is Dolphin, and above 5 is Whale.
    // The pairs 0 and 0.01, and 5.0 and 5.01, sit on either side of the two limits.
    for (const Case& c : {Case{0, Fish}, Case{0.01f, Dolphin}, Case{5.0f, Dolphin}, Case{5.01f, Whale}})
        EXPECT_EQ(CohortController::CohortOf(c.money), c.cohort) << c.money;

    // One decision: "stored" is the cohort's number as last written, with -1 for none, and
    // "before" the cohort held in memory. "store" is the number to write now, or no value when
    // nothing is to be written.
    struct Step {
        const char* what;
        float money;
        int stored;
        CohortController::CohortType before, after;
        std::optional<int> store;
    };
    // The player's path runs through the steps: 4.99 gives Dolphin and writes 1 over the stored 0,
    // then 9.98 gives Whale and writes 2. In the next run memory starts at Fish again, but the
    // stored 2 already matches, so the cohort becomes Whale without a write.
    for (const Step& s :
         {Step{"a fresh player", 0, -1, Fish, Fish, 0}, Step{"one purchase of 4.99", 4.99f, 0, Fish, Dolphin, 1},
          Step{"a second one, 9.98 in all", 9.98f, 1, Dolphin, Whale, 2},
          Step{"the next run", 9.98f, 2, Fish, Whale, std::nullopt},
          Step{"less on record than stored", 1, 2, Fish, Fish, 0}}) {
        const auto decision = CohortController::Decide(s.money, s.stored, s.before);
        EXPECT_EQ(decision.current, s.after) << s.what;
        EXPECT_EQ(decision.store, s.store) << s.what;
    }
}

TEST_F(CohortTest, AStoredValueOfAnotherTypeReadsAsTheDefaultAndIsLeftAsItIs) {
    StartWithData();
    auto& data = *Velmoran::Core::Data;
    // Creating the properties as text first fixes their type. The controller asks for numbers
    // under the same two keys and has to fall back to its defaults, 0 and -1.
    ASSERT_TRUE(data.GetProperty<std::string>("moneySpend", std::string("12.5")));
    ASSERT_TRUE(data.GetProperty<std::string>("lastCohortType", std::string("whale")));
    CohortController cohort;
    EXPECT_EQ(cohort.MoneySpent(), 0.f);
    EXPECT_EQ(cohort.LastCohortType(), -1);
    cohort.GetTotalMoneySpend();
    cohort.UpdateCohortType();
    EXPECT_EQ(cohort.CurrentCohortType(), CohortController::CohortType::Fish);
    // Read after the cohort was updated, which shows that the update wrote nothing over the values
    // of the other type.
    EXPECT_EQ(data.GetProperty<std::string>("moneySpend", std::string())->Value(), "12.5");
    EXPECT_EQ(data.GetProperty<std::string>("lastCohortType", std::string())->Value(), "whale");
    EXPECT_TRUE(log.Contains("Property with Key 'moneySpend' was already created with different type"));
    // The type clash is logged as an error; the errors expected here are taken out of the log.
    log.Take(engine::LogLevel::Error);
}

TEST_F(CohortTest, WithoutADataServiceTheCohortStartsFromNothingSpent) {
    // The framework was never started in this test, so there is no data service to ask.
    CohortController cohort;
    cohort.GetTotalMoneySpend();
    cohort.UpdateCohortType();
    EXPECT_EQ(cohort.MoneySpent(), 0.f);
    EXPECT_EQ(cohort.LastCohortType(), -1);
    EXPECT_EQ(cohort.CurrentCohortType(), CohortController::CohortType::Fish);
}

TEST_F(CohortTest, AVariantIsKeptUnderItsExperimentsKeyAndReportedAsText) {
    Statistics::Variants::VariantsData variant;
    variant.SetVariantData(1, "blue", "E");
    variant.SaveVariant();
    variant.SaveVariant(Statistics::Variants::SceneType::game);
    // The key is the experiment followed by the number, "E1". With a scene, the scene's name goes
    // in between, which gives "Egame1", so both can be stored side by side.
    EXPECT_EQ(engine::Preferences::Shared().GetInt("E1", -1), 1);
    EXPECT_EQ(engine::Preferences::Shared().GetInt("Egame1", -1), 1);
    variant.RandomVariant();
    EXPECT_EQ(variant.Variant, 0);
    for (int i = 0; i < 20; ++i) {
        // The upper bound is excluded: 0 and 2 allow 0 or 1. The draws are random, so twenty of
        // them check the range and not that both values occur.
        variant.RandomVariant(0, 2);
        EXPECT_TRUE(variant.Variant == 0 || variant.Variant == 1);
    }
    // Number 3 makes the key "E3", under which nothing was saved, so loading replaces the 3 with
    // the default 0.
    variant.SetVariant(3);
    variant.LoadVariant();
    EXPECT_EQ(variant.Variant, 0) << "no value under E3";
}

} // namespace
} // namespace holdvane
