/*
 * Checks how a device gets its performance class and how the game reacts to it, from the remote
 * settings text and the stored benchmark records down to the scene switches that follow the class.
 * A launch loads the benchmark scene, whose results go into the preferences as a mark and a
 * measure under each name; the classification reads them back and picks the active settings rows.
 * The class sits in one shared instance and in static fields that outlive a single test, so the
 * fixtures that set it reset it on teardown. Where a certain machine is needed, a test writes the
 * records or sets the class itself instead of measuring. The parser tests work on plain objects,
 * the benchmark tests launch the game as far as its menu, and the watchdog and switch tests build
 * small scenes of their own.
 */
#include "app/agents/application_initialization.h"
#include "app/launch.h"
#include "app/states/init_state.h"
#include "app/states/menu_state.h"
#include "data/service/data_service_interface.h"
#include "engine/engine.h"
#include "engine/io/crypto.h"
#include "engine/io/preferences.h"
#include "engine/render/camera.h"
#include "engine/render/image_effect.h"
#include "engine/render/quality.h"
#include "engine/render/window.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/timing/timing_update.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/states/state_service.h"
#include "game_types.h"
#include "match/game_manager.h"
#include "presentation/effects/camera_image_effects.h"
#include "presentation/performance/benchmark.h"
#include "presentation/performance/device_info.h"
#include "presentation/performance/device_performance.h"
#include "presentation/performance/device_performance_settings.h"
#include "presentation/performance/frame_rate_meters.h"
#include "presentation/performance/performance_helper.h"
#include "presentation/performance/performance_switches.h"
#include "presentation/performance/shader_warmer.h"
#include "progression/live/features.h"
#include "progression/live/special_event_module.h"
#include "support/engine_test.h"
#include "voxel/scheduling/debris_queue_pool.h"
#include "voxel/scheduling/voxel_collector.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using C = DevicePerformanceClass;

// The same settings are parsed twice, once with blanks round every separator and once without, and
// both must give the same entries. "|" parts the sections, ";" the entries, "@" an entry from its
// parameters and ":" a parameter's name from its value.
TEST(RemoteFeatureSettings, ParseSectionsEntriesAndParameters) {
    // The third device here, "NotADevice", is dropped, which is why both texts end with two
    // devices. "Some,Phone" is kept whole: a comma does not split an entry.
    const auto spaced = DisabledFunctionalityParams::Parse(" classes = Medium_Slow @ lighting : STATIC ; Fast |"
                                                           " devices = iPhone6 ; Some,Phone ; NotADevice ");
    const auto tight =
        DisabledFunctionalityParams::Parse("classes=Medium_Slow@lighting:STATIC;Fast|devices=iPhone6;Some,Phone");
    ASSERT_TRUE(spaced && tight);
    for (const auto* settings : {&*spaced, &*tight}) {
        ASSERT_EQ(settings->classParams->size(), 2u);
        EXPECT_EQ(settings->classParams->at(0).performanceClass, C::Medium_Slow);
        EXPECT_EQ(settings->classParams->at(0).parameters->at("lighting"), "STATIC");
        EXPECT_FALSE(settings->classParams->at(1).parameters.has_value());
        ASSERT_EQ(settings->deviceParams->size(), 2u);
        EXPECT_EQ(settings->deviceParams->at(1).deviceIdentifier, "Some,Phone");
    }

    // Names are exact: a class in lower case is no entry, and nothing valid means no settings.
    EXPECT_FALSE(DisabledFunctionalityParams::Parse("classes=medium"));
    // A section name without "=" and a list is no section, so the whole parse yields no settings.
    EXPECT_FALSE(DisabledFunctionalityParams::Parse("classes"));
    EXPECT_FALSE(DisabledFunctionalityParams::Parse(""));
    // The word for clearing is accepted in capitals here and in small letters further down. It
    // counts as a defined class section even though it names no class, so the caller can tell
    // "cleared" from "not mentioned".
    const auto cleared = DisabledFunctionalityParams::Parse("classes=CLEAR");
    ASSERT_TRUE(cleared);
    EXPECT_TRUE(cleared->ClassDefined());
    EXPECT_FALSE(cleared->DevicesDefined());

    // The table is turned round: the text lists devices under a class, the result maps each device
    // to its class. Of the four rows only two leave an entry. "nothing" is not a known device,
    // "bogus" is not a class, and "Medium" has no device list at all.
    const auto table = ParseClassRedefinition("Fast = iPhone6 ; nothing | Slow=iPod1 | bogus=iPad5 | Medium");
    EXPECT_EQ(table, (std::map<std::string, C>{{"iPhone6", C::Fast}, {"iPod1", C::Slow}}));
}

// The threshold is read from the front of the entry list, and looking up a value sorts that list
// in place. The answer therefore depends on which of the two calls came first, and the order of
// the calls in this test matters.
TEST(RemoteFeatureSettings, ThresholdIsTheFirstEntryUntilTheEntriesAreSorted) {
    DevicePerformance performance;
    auto settings = *DisabledFunctionalityParams::Parse("classes=Fast;Medium_Slow");
    settings.functionalityType = PerformanceFunctionality::LIGHTING;
    // The entries stand as written, Fast before Medium_Slow, so the front one is Fast. The class
    // passed in as the second argument does not win over an entry.
    EXPECT_EQ(DevicePerformance::GetDefaultFunctionalityClass(&settings, C::Slow), C::Fast);

    struct Case {
        C device;
        std::optional<C> entry;
    };
    performance.SetPerformanceClass(C::Medium);
    // The entry chosen is the lowest one that is not below the device's class. For a Medium
    // device, Medium_Slow lies below it, so Fast is taken.
    EXPECT_EQ(performance.GetValueForCurrentClass(&settings)->performanceClass, C::Fast);
    // Sorting in place moved the lowest class to the front: the threshold follows.
    EXPECT_EQ(DevicePerformance::GetDefaultFunctionalityClass(&settings, C::Slow), C::Medium_Slow);
    // With the entries at Medium_Slow and Fast, a Slow device moves up to the Medium_Slow entry,
    // while a device whose class has an entry of its own gets exactly that one.
    for (const Case& c :
         {Case{C::Medium_Slow, C::Medium_Slow}, Case{C::Fast, C::Fast}, Case{C::Slow, C::Medium_Slow}}) {
        performance.SetPerformanceClass(c.device);
        const DisabledClassParam* entry = performance.GetValueForCurrentClass(&settings);
        // This has to be an ASSERT: the next line dereferences the entry, and a null one must end
        // the test first.
        ASSERT_EQ(entry != nullptr, c.entry.has_value());
        EXPECT_EQ(entry->performanceClass, *c.entry);
    }

    // "clear" makes the threshold None, so the class test fails on every device.
    auto cleared = *DisabledFunctionalityParams::Parse("classes=clear");
    cleared.functionalityType = PerformanceFunctionality::SKYBOX;
    for (const C device : {C::Slow, C::Medium, C::Fast}) {
        performance.SetPerformanceClass(device);
        EXPECT_FALSE(performance.ClassSlowerEqual(&cleared, C::Fast));
    }
}

// A new DevicePerformance already stands at Slow, so setting Slow is no change. Of the two calls
// with Medium only the first moves the class, which leaves the count at one.
TEST(RemoteFeatureSettings, ClassChangeIsAnnouncedOnlyWhenReal) {
    DevicePerformance performance;
    int changes = 0;
    performance.PerformanceClassChanged.Add(&performance, [&] { ++changes; });
    performance.SetPerformanceClass(C::Slow);
    EXPECT_EQ(changes, 0);
    performance.SetPerformanceClass(C::Medium);
    performance.SetPerformanceClass(C::Medium);
    EXPECT_EQ(changes, 1);
}

class PerformanceSwitchTest : public engine::EngineTest {};

// Two switches with the same event and opposite SetTo values sit on a third object. Their targets
// go inactive during the test, and the host stays active throughout, so the switches go on
// listening whatever happens to the targets.
TEST_F(PerformanceSwitchTest, ASpecialEventSwitchFollowsTheRunningEventEitherWay) {
    auto& shown = engine::SceneObject::Create("XmasTree");
    auto& hidden = engine::SceneObject::Create("SummerSign");
    auto& host = engine::SceneObject::Create("Switches");
    host.AddComponent<SetActiveBasedOnSpecialEvent>([&](SetActiveBasedOnSpecialEvent& s) {
        s.eventID = "Xmas";
        s.target = shown;
    });
    host.AddComponent<SetActiveBasedOnSpecialEvent>([&](SetActiveBasedOnSpecialEvent& s) {
        s.eventID = "Xmas";
        s.SetTo = false;
        s.target = hidden;
    });
    // Without a running event both switches already take a side in their first frame: the plain
    // one hides its target, and the one with SetTo false leaves its target shown.
    RunFrames(1);
    EXPECT_FALSE(shown.ActiveSelf()) << "no event runs";
    EXPECT_TRUE(hidden.ActiveSelf());
    SpecialEventModule::EventChanged.Raise("Xmas");
    EXPECT_TRUE(shown.ActiveSelf());
    EXPECT_FALSE(hidden.ActiveSelf());
    SpecialEventModule::EventChanged.Raise("Halloween");
    EXPECT_FALSE(shown.ActiveSelf());
    // Destroy takes effect with the frame, not at once, so a frame has to run before the event is
    // raised again. The target is an object of its own and outlives the host, so its state can
    // still be read afterwards.
    engine::Destroy(engine::Ref<engine::SceneObject>(host));
    RunFrames(1);
    SpecialEventModule::EventChanged.Raise("Xmas");
    EXPECT_FALSE(shown.ActiveSelf()) << "a destroyed switch no longer listens";
}

/// A 4:3 screen, where the menu lays its buttons out narrow, and the three flags of purchases and videos.
class NarrowSwitchTest : public engine::EngineTest {
protected:
    // The configuration has to be written before the core is set up, since the setup reads it. The
    // core is started here by hand, because the configuration switches its automatic start off.
    void SetUp() override {
        RegisterGameTypes();
        const std::string config = R"({"servicesFacade": {"initializeCoreAutomatically": false},
            "battleGame_FeatureSet": {"Predefined": [{"ID": "IAPS/Consumable"}, {"ID": "IAPS/NonConsumable"},
                                                     {"ID": "ADS/Video"}]}})";
        WriteContent("Core/config.json", config);
        // The hash is computed from the very string written above, so an edit to the configuration
        // text keeps the two in step.
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        EngineTest::SetUp();
        Velmoran::Core::Setup();
        // 1024 by 768 is 4:3. The size has to be set before a test asks whether the menu is
        // narrow, as that answer is kept for the rest of the process.
        engine::Engine::System<engine::Window>().SetSize({1024, 768});
    }
    // The button side, the forced features and the cached configuration are process-wide. They are
    // put back here so that a later test does not start with this fixture's three flags.
    void TearDown() override {
        MenuState::ShowButtonSide = true;
        Features::Reset();
        Velmoran::Core::Reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }
};

TEST_F(NarrowSwitchTest, OnANarrowMenuWithPurchasesAndVideosOnlyTheElementOfTheShownSideStays) {
    if (!MenuState::IsNarrow())
        GTEST_SKIP() << "the menu's layout was measured on a wide screen earlier in this process";
    // An element is hidden only if three things hold together: it belongs to the side not shown,
    // videos are on, and at least one of the two purchase kinds is on. With videos off, or with
    // both purchase kinds off, the element stays whatever its side, as the last two cases show.
    struct Case {
        bool consumable, nonConsumable, video, side, active;
    };
    // The shown side is the right one (true) throughout.
    for (const Case c : {Case{true, true, true, true, true}, Case{true, true, true, false, false},
                         Case{true, false, true, false, false}, Case{false, true, true, false, false},
                         Case{false, false, true, false, true}, Case{true, true, false, false, true}}) {
        // Both the off and the on override are written for each feature in every round. Otherwise
        // an override left by the round before could decide this one.
        Features::IAPS_Consumable()->SetForceOff(!c.consumable);
        Features::IAPS_NonConsumable()->SetForceOff(!c.nonConsumable);
        Features::ADS_Video()->SetForceOff(!c.video);
        Features::IAPS_Consumable()->SetForceOn(c.consumable);
        Features::IAPS_NonConsumable()->SetForceOn(c.nonConsumable);
        Features::ADS_Video()->SetForceOn(c.video);
        MenuState::ShowButtonSide = true;
        auto& target = engine::SceneObject::Create("VideoButton");
        auto& host = engine::SceneObject::Create("Switch");
        // The host is inactive while the switch gets its side and target, and the switch acts as
        // the host is activated. That is why the result can be checked at once, without running a
        // frame.
        host.SetActive(false);
        host.AddComponent<SetActiveBasedOnNarrow>([&](SetActiveBasedOnNarrow& s) {
            s.side = c.side;
            s.target = target;
        });
        host.SetActive(true);
        EXPECT_EQ(target.ActiveSelf(), c.active) << c.consumable << c.nonConsumable << c.video << " side " << c.side;
        // Both objects are removed at once, so no switch from an earlier round is around when the
        // features are changed for the next.
        engine::DestroyImmediately(host);
        engine::DestroyImmediately(target);
    }
}

// The first number of a row works as a percentage of the parameter's range, here 0 to 300:
// "Second" begins at 25 percent, which is 75, and "Last" at 50 percent, which is 150. A value on a
// threshold already belongs to the higher row, so 75 is "Second" and 150 is "Last". A value under
// the range, such as -1, gets no mark.
TEST(BenchmarkMarks, LastMatchingThresholdWins) {
    const std::vector<BenchmarkParameter> parameters{
        {"FPS", 0, 300, false, {{"First", 0, 25}, {"Second", 25, 50}, {"Last", 50, 25}}}};
    struct Case {
        float value;
        std::string mark;
    };
    for (const Case& c : {Case{75, "Second"}, Case{10, "First"}, Case{300, "Last"}, Case{150, "Last"}, Case{-1, ""}}) {
        EXPECT_EQ(ResultSaver::GetResultMark("FPS", c.value, &parameters), c.mark) << c.value;
    }
    // A name that the table does not hold and a table that is not there both give no mark instead
    // of failing.
    EXPECT_EQ(ResultSaver::GetResultMark("RAM", 10, &parameters), "");
    EXPECT_EQ(ResultSaver::GetResultMark("FPS", 10, nullptr), "");
}

// Frame times are rounded to a tenth of a millisecond, so 1/60 s, or 16.67 ms, reads 16.7. The
// elapsed text has seven decimals: 3725.25 s is one hour, two minutes and 5.25 s, and the second
// value is a single unit in the last place.
TEST(PerformanceReadouts, TheFrameTimeAndTheWarmUpsLengthReadAsTheyAreLogged) {
    EXPECT_EQ(FPS::Text(1 / 60.f), "16.7 ms (60 fps)");
    EXPECT_EQ(FPS::Text(0.05f), "50.0 ms (20 fps)");
    EXPECT_EQ(ShaderWarmer::ElapsedText(3725.25), "01:02:05.2500000");
    EXPECT_EQ(ShaderWarmer::ElapsedText(0.0000001), "00:00:00.0000001");
}

TEST(BenchmarkThreads, CountUntilStoppedAndJoined) {
    CountingThreads threads(2);
    EXPECT_EQ(threads.Count(), 2);
    // The threads need some time to run before they are stopped; stopped at once, they might not
    // have counted anything and the sum could be zero.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::uint64_t sum = threads.StopAndSum();
    EXPECT_GT(sum, 0u);
    // Stopped for good: a second stop adds nothing.
    EXPECT_EQ(threads.StopAndSum(), sum);
}

/// The game on its shipped configuration and content.
class PerformanceTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        EngineTest::SetUp();
    }
    void TearDown() override {
        Stop();
        EngineTest::TearDown();
    }
    // Brings the game down far enough for another launch in the same process. It serves both as
    // teardown and as the first half of a restart inside a test. The stored preferences are left
    // alone, which is what lets a restart find the benchmark done.
    void Stop() {
        // Some tests here never launch the game. Without a running core there is no data service
        // to save through, so the save is skipped and only the static state is reset.
        if (Velmoran::Core::IsInitialized()) {
            bool saved = false;
            Velmoran::Core::Data->SaveAll([&](auto&&...) { saved = true; }, true);
            // The save reports its end through a callback that writes to a local, so this waits
            // for it before the core is torn down and the local goes out of scope.
            EXPECT_TRUE(RunUntilReally([&] { return saved; }, 10));
        }
        Velmoran::Core::Reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        InitState::ResetForRestart();
        DevicePerformance::ResetForRestart();
        DevicePerformanceSettings::ResetForRestart();
        Benchmark::ResetForRestart();
    }
    // Can be polled at any time during a launch: while the state service does not exist yet, or
    // has no active state, the answer is "none".
    std::string ActiveKey() const {
        auto states = Velmoran::Core::GetService<Velmoran::States::StateService>();
        return states && states->Active() ? states->Active()->Identifier : "none";
    }
    // An ASSERT in a helper only leaves the helper. If the menu is not reached, the failure is
    // recorded and the calling test still goes on with its next line.
    void LaunchToMenu() {
        LaunchGame();
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    }
    // Reads the stored mark as a class. A mark that names no class comes back as None, which lets
    // the tests tell "nothing usable stored" from a real class.
    static C Mark(const std::string& id) {
        std::string mark;
        ResultSaver::ReadRecord(id, mark);
        return engine::ParseEnum<C>(mark).value_or(C::None);
    }
};

TEST_F(PerformanceTest, FirstLaunchMeasuresOnceAndClassesByTheLowerMark) {
    // The handlers below capture locals by reference, and the fixture's teardown runs after these
    // locals are gone. They are therefore registered under an owner that lives no longer than the
    // test body.
    struct Owner : engine::Tracked {
    } owner;
    int initializations = 0;
    DevicePerformance::PerformanceInitialized.Add(&owner, [&] { ++initializations; });
    bool measuredState = false;
    engine::Scenes::Loaded.Add(&owner, [&](engine::Scene& scene) { measuredState |= scene.Name() == "benchmark"; });
    LaunchToMenu();
    EXPECT_TRUE(measuredState);
    auto& prefs = engine::Preferences::Shared();
    EXPECT_EQ(prefs.GetInt("BENCHMARK_DONE"), 1);
    // Both marks must be real classes before they are compared below, since None would otherwise
    // take part in the minimum.
    ASSERT_NE(Mark("RAM"), C::None);
    ASSERT_NE(Mark("FPS"), C::None);
    EXPECT_TRUE(prefs.Has("BENCHMARK_VALUE_CPU"));
    EXPECT_TRUE(prefs.Has("BENCHMARK_VALUE_TIME"));
    // Classified before the measurements, without storing that guess, and again after them, for good.
    EXPECT_EQ(initializations, 2);
    // The enumerators rise from slow to fast, so the smaller value is the slower class. A device
    // with much memory and a poor frame rate is thus held to its frame rate, and the other way
    // round.
    const C expected = std::min(Mark("RAM"), Mark("FPS"));
    EXPECT_EQ(DevicePerformance::Instance().PerformanceClass(), expected);
    EXPECT_EQ(DevicePerformance::PlayersChoice(), expected);
    EXPECT_EQ(DevicePerformanceSettings::activeQualitySettings.devicePerformance, expected);
    log.Take(engine::LogLevel::Warning);

    // A restart finds the benchmark done and the choice stored.
    Stop();
    StartEngine();
    // The handler only ever sets this flag, so it has to be cleared by hand before the second
    // launch can show that the benchmark scene was not loaded again.
    measuredState = false;
    LaunchToMenu();
    EXPECT_FALSE(measuredState);
    EXPECT_EQ(DevicePerformance::Instance().PerformanceClass(), expected);
    log.Take(engine::LogLevel::Warning);
}

// The marks' thresholds are those of the full shading: a first start, at the slowest class's simple shading, measures
// the frame rate with the full one, and has the level's own shading back once the benchmark is over.
TEST_F(PerformanceTest, TheFrameRateIsMeasuredWithTheFullShading) {
    struct Owner : engine::Tracked {
    } owner;
    bool inBenchmark = false, measuredFull = false, simpleMeanwhile = false;
    // The two handlers keep a flag that is true exactly between the loading and the unloading of
    // the benchmark scene, so that frames of the start-up and of the menu are not counted.
    engine::Scenes::Loaded.Add(&owner, [&](engine::Scene& scene) { inBenchmark |= scene.Name() == "benchmark"; });
    engine::Scenes::Unloaded.Add(&owner, [&](engine::Scene& scene) { inBenchmark &= scene.Name() != "benchmark"; });
    engine::Engine::FrameStarted.Add(&owner, [&] {
        const auto levels = engine::QualitySettings::Levels();
        // The level's stored value is set against the current one to see an override. Only frames
        // whose level is itself simple are looked at, as on any other level full shading would
        // prove nothing.
        const bool levelsOwn = levels[static_cast<std::size_t>(engine::QualitySettings::LevelIndex())].simpleShading;
        if (inBenchmark && levelsOwn) {
            measuredFull |= !engine::QualitySettings::Current().simpleShading;
            simpleMeanwhile |= engine::QualitySettings::Current().simpleShading;
        }
    });
    // Both flags have to be seen in one launch: some benchmark frame with the level's own simple
    // shading and some frame with the full one in its place. The comparison at the end then shows
    // that the override has not outlived the benchmark.
    LaunchToMenu();
    EXPECT_TRUE(measuredFull);
    EXPECT_TRUE(simpleMeanwhile) << "the slowest class's level starts the benchmark";
    const auto levels = engine::QualitySettings::Levels();
    EXPECT_EQ(engine::QualitySettings::Current().simpleShading,
              levels[static_cast<std::size_t>(engine::QualitySettings::LevelIndex())].simpleShading);
    log.Take(engine::LogLevel::Warning);
}

// A machine that draws on Mesa's software renderer with four cores measured 30 to 56 frames a second at a load
// average of 9 to 11 (75 at most quiet); there a battle in a window drew 30 frames a second in the lowest class, 28 in
// the next, 12 to 14 in the middle one and 7 to 9 above it. Each class needs the measure that much faster, and more.
TEST_F(PerformanceTest, TheMeasureGivesAMachineTheClassThatDrawsItsBattleAtThirtyFramesASecond) {
    // The launch brings in the shipped thresholds. The records of the real run are then
    // overwritten in each round, so the speed of the machine running the test does not matter.
    LaunchToMenu();
    const float memory = 24099; // MB, as on that machine: the memory's mark is the fastest
    const struct {
        float frameRate;
        C expected;
        const char* machine;
    } cases[] = {
        {40, C::Slow, "the software renderer on four processors under heavy load"},
        {112, C::Slow, "the same at a load of 8"},
        {140, C::Slow, "on fifteen processors under load"},
        {180, C::Medium_Slow, "on fifteen processors at a load of 10"},
        {239, C::Medium, "the same, quiet: the middle class draws 50 frames a second there, the one above 21"},
        {280, C::Medium_Fast, "a machine near the measure's cap"},
        {299, C::Fast, "a graphics card, at the measure's cap of 300"},
    };
    // Each name is stored twice, as text for the mark and as a number for the measure, and the
    // classification uses both. With the memory at the fastest mark, the frame rate alone decides.
    // At 180 the measure just reaches Medium_Slow: the mark lies at 150, and a fifth of that
    // range, 30, is added to it.
    for (const auto& machine : cases) {
        ResultSaver::SaveRecord("RAM", ResultSaver::CompareWithConfig("RAM", memory));
        ResultSaver::SaveRecord("RAM", memory);
        ResultSaver::SaveRecord("FPS", ResultSaver::CompareWithConfig("FPS", machine.frameRate));
        ResultSaver::SaveRecord("FPS", machine.frameRate);
        EXPECT_EQ(DevicePerformance::EstablishDeviceClassBasedOnBenchmarking(), machine.expected) << machine.machine;
    }
    log.Take(engine::LogLevel::Warning);
}

// Four processors of the software renderer measured up to 151 at a quiet start, and took "Medium_Slow" with its
// mark at 150; that class's battle then drew 16 to 28 frames a second at loads of 24 to 43, where "Slow" holds 30.
// A start has to clear a mark by a fifth of the range under it: the mark stored is still the measure's own, and a
// value in that margin keeps the class below it, never one further down.
TEST_F(PerformanceTest, AStartThatClearsAFrameRateMarkOnlyJustKeepsTheClassThatHoldsItsRate) {
    LaunchToMenu();
    // The margin is reckoned from the mark below. Medium_Slow begins at 150 with 0 below it, so it
    // takes 150 + 30 = 180 to hold it: 175 falls short and 185 is enough. Medium begins at 210, 60
    // above the last mark, so it takes 210 + 12 = 222: 215 falls back to Medium_Slow and 225
    // holds.
    const struct {
        float frameRate;
        const char* storedMark;
        C expected;
    } cases[] = {
        {151, "Medium_Slow", C::Slow}, // the quiet start at the edge
        {175, "Medium_Slow", C::Slow}, // still within a fifth of the 150 below the mark
        {185, "Medium_Slow", C::Medium_Slow},
        {215, "Medium", C::Medium_Slow}, // just over the middle mark of 210: the
                                         // class under it, not the lowest
        {225, "Medium", C::Medium},
        {266, "Medium_Fast", C::Medium},
        {293, "Fast", C::Medium_Fast},
    };
    for (const auto& start : cases) {
        ResultSaver::SaveRecord("RAM", ResultSaver::CompareWithConfig("RAM", 24099));
        ResultSaver::SaveRecord("RAM", 24099.f);
        const std::string mark = ResultSaver::CompareWithConfig("FPS", start.frameRate);
        EXPECT_EQ(mark, start.storedMark) << start.frameRate;
        ResultSaver::SaveRecord("FPS", mark);
        ResultSaver::SaveRecord("FPS", start.frameRate);
        EXPECT_EQ(DevicePerformance::EstablishDeviceClassBasedOnBenchmarking(), start.expected) << start.frameRate;
    }
    // Marks stored without their measure (an older start's) are taken as they stand.
    engine::Preferences::Shared().Delete("BENCHMARK_VALUE_FPS");
    // The memory records of the last round are still stored at the fastest mark, so this mark is
    // the lower of the two and decides. With no measure beside it there is nothing to hold against
    // the margin.
    ResultSaver::SaveRecord("FPS", std::string("Medium"));
    EXPECT_EQ(DevicePerformance::EstablishDeviceClassBasedOnBenchmarking(), C::Medium);
    log.Take(engine::LogLevel::Warning);
}

// Fifteen processors of the software renderer measure 275 to 300 at a quiet start, the measure's cap, as a graphics
// card does; the "Fast" and "Medium_Fast" that this gave drew 27 to 29 frames a second once only four to six
// processors were left to the game. A software renderer takes at most the configured class; a graphics card, or a
// start that drew nothing, is judged by its marks alone.
TEST_F(PerformanceTest, ASoftwareRendererTakesAtMostTheClassThatHoldsItsRateOnFewerProcessors) {
    LaunchToMenu();
    const std::string software = "llvmpipe (LLVM 15.0.6, 256 bits)";
    // This name mentions Mesa as well, which also provides hardware drivers. The renderer
    // therefore cannot be told to be a software one by that word.
    const std::string card = "Mesa Intel(R) UHD Graphics 630 (CFL GT2)";
    // The renderer members are references to the two strings above, which have to outlive the
    // table. The cap only lowers: at 300 the software renderer comes down from Fast to
    // Medium_Slow, while at 151 it stays at Slow, where the margin already puts it. The card's
    // rows show the same rates without the cap.
    const struct {
        float frameRate;
        const std::string& renderer;
        C expected;
    } cases[] = {
        {300, software, C::Medium_Slow}, {277, software, C::Medium_Slow}, {225, software, C::Medium_Slow},
        {185, software, C::Medium_Slow}, {151, software, C::Slow},        {300, card, C::Fast},
        {277, card, C::Medium_Fast},     {225, card, C::Medium},          {151, card, C::Slow},
    };
    for (const auto& start : cases) {
        ResultSaver::SaveRecord("RAM", ResultSaver::CompareWithConfig("RAM", 24099));
        ResultSaver::SaveRecord("RAM", 24099.f);
        ResultSaver::SaveRecord("FPS", ResultSaver::CompareWithConfig("FPS", start.frameRate));
        ResultSaver::SaveRecord("FPS", start.frameRate);
        EXPECT_EQ(DevicePerformance::EstablishDeviceClassBasedOnBenchmarking(start.renderer), start.expected)
            << start.frameRate << " on " << start.renderer;
    }
    // No drawing at all names no renderer: the marks decide.
    EXPECT_EQ(DevicePerformance::EstablishDeviceClassBasedOnBenchmarking(""), C::Slow);
    ResultSaver::SaveRecord("FPS", ResultSaver::CompareWithConfig("FPS", 300));
    ResultSaver::SaveRecord("FPS", 300.f);
    EXPECT_EQ(DevicePerformance::EstablishDeviceClassBasedOnBenchmarking(""), C::Fast);
    EXPECT_TRUE(DeviceInfo::IsSoftwareRenderer("softpipe"));
    EXPECT_FALSE(DeviceInfo::IsSoftwareRenderer(card));
    log.Take(engine::LogLevel::Warning);
}

TEST_F(PerformanceTest, ABenchmarkSceneWithoutItsRunnerLetsTheStartUpGoOnUnmeasured) {
    // Replaces the shipped benchmark scene with one that has an object but no benchmark component.
    // It has to be in place before the launch, which loads the scene.
    WriteContent("Scenes/benchmark.scene", R"({"children": [{"name": "Empty"}]})");
    LaunchToMenu();
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::Contains(::testing::HasSubstr("holds no benchmark")));
    // Nothing is stored, so the next start measures again.
    EXPECT_FALSE(engine::Preferences::Shared().Has("BENCHMARK_DONE"));
    EXPECT_EQ(DevicePerformance::PlayersChoice(), C::None);
    log.Take(engine::LogLevel::Warning);
}

TEST_F(PerformanceTest, ADoneBenchmarkAskedForByStateTypeGoesStraightToThatStateWithoutMeasuring) {
    LaunchToMenu();
    auto& prefs = engine::Preferences::Shared();
    // A marker value far above the measure's cap of 300. A second measurement could not produce
    // it, so finding it unchanged at the end proves that none was stored.
    prefs.SetFloat("BENCHMARK_VALUE_FPS", 12345);
    Velmoran::TimingUpdate::RunCoroutine(Benchmark::RunBenchmarking<BenchmarkingState>());
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "benchmark"; }, 10)) << "still in " << ActiveKey();
    EXPECT_FALSE(Benchmark::IsRunning());
    // The state is reached before this point, so a further second is given in which a measurement
    // could still begin and overwrite the marker.
    RunSeconds(1);
    EXPECT_FLOAT_EQ(prefs.GetFloat("BENCHMARK_VALUE_FPS"), 12345) << "nothing measured again";
    log.Take(engine::LogLevel::Warning);
}

// The size of a pooled queue comes from the active debris row, which exists only once the device
// has been classified. The expected value is read from that row, so the test holds for whatever
// class this machine gets.
TEST_F(PerformanceTest, OnceTheClassIsKnownTheDebrisQueuesArePooledForItsUsualBurst) {
    LaunchToMenu();
    const DebrisQueuePool* pool = VoxelCollector::GetDebrisQueuePool();
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->Count(), 1) << "one queue ready";
    EXPECT_EQ(pool->DefaultStackSize(), DevicePerformanceSettings::debrisActiveSetting.load()->predictedDebrisCount);
}

// No launch is made here. The settings component gets a single row, for Slow, and the class is set
// directly, so Fast stands for a class without a row, first before any row was chosen and later
// after one was.
TEST_F(PerformanceTest, TheProcessingRowOfTheClassIsChosenAndTheDefaultsOnlyWhileNoneEverWas) {
    DevicePerformanceSettings& settings =
        engine::SceneObject::Create("Settings").AddComponent<DevicePerformanceSettings>();
    settings.processingSettings = {
        {.devicePerformance = C::Slow, .meshInGameplay = 3, .AdditionalMeshBuilderCount = 5}};
    // The builder count belongs to the collector as a whole, not to the settings object, so it is
    // remembered here and put back at the end for the tests that follow.
    const int builders = VoxelCollector::MeshBuilderCount();
    DevicePerformanceSettings::performanceClass = C::Fast;
    settings.InitProcessingSettings();
    EXPECT_TRUE(log.Contains("Requested Processing settings not found, using default"));
    EXPECT_EQ(DevicePerformanceSettings::processingActiveSettings.meshInGameplay, 1);
    EXPECT_FLOAT_EQ(DevicePerformanceSettings::processingActiveSettings.navMeshRefreshRate, 5);
    // The count is the number of processors plus the row's extra builders: on eight processors the
    // defaults give 10, and the Slow row below, with its 5, gives 13.
    EXPECT_EQ(VoxelCollector::MeshBuilderCount(), DeviceInfo::ProcessorCount() + 2);

    DevicePerformanceSettings::performanceClass = C::Slow;
    settings.InitProcessingSettings();
    EXPECT_TRUE(log.Contains("Processing setting used: Slow"));
    EXPECT_EQ(DevicePerformanceSettings::processingActiveSettings.meshInGameplay, 3);
    EXPECT_EQ(VoxelCollector::MeshBuilderCount(), DeviceInfo::ProcessorCount() + 5);
    // A class without a row later keeps the row chosen before.
    DevicePerformanceSettings::performanceClass = C::Fast;
    settings.InitProcessingSettings();
    EXPECT_EQ(DevicePerformanceSettings::processingActiveSettings.meshInGameplay, 3);
    VoxelCollector::SetMeshBuilderCount(builders);
    log.Take(engine::LogLevel::Error);
}

TEST_F(PerformanceTest, TheShippedDebrisRowsKeepTheStandardPushAndHide) {
    LaunchToMenu();
    const auto settings = DevicePerformanceSettings::Instance();
    ASSERT_TRUE(settings);
    ASSERT_EQ(settings->debrisSettings.size(), 5u);
    // The boot scene leaves these to the defaults, so every class throws and hides its bricks alike; the last row
    // is the one that the debris reads.
    std::vector<DebrisDensityClassParameters> rows = settings->debrisSettings;
    ASSERT_TRUE(DevicePerformanceSettings::debrisActiveSetting.load());
    // The rows are a copy, so the active one can be added for the check without changing the live
    // settings. The pointer is checked first, as it is null while no row has been chosen.
    rows.push_back(*DevicePerformanceSettings::debrisActiveSetting.load());
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.devicePerformance));
        EXPECT_FLOAT_EQ(row.explosionForce, 3);
        EXPECT_FLOAT_EQ(row.explosionForceUpMultiplier, 0.6f);
        EXPECT_EQ(row.InstancesPerMaterial, 4);
        EXPECT_TRUE(row.CollisionDetection);
        EXPECT_TRUE(row.Raycasting);
        EXPECT_TRUE(row.AnimatedHide);
    }
}

// Choosing a setting by hand runs the whole initialization again instead of only changing the
// class. Listeners hear PerformanceInitialized once and PerformanceClassChanged not at all, and
// the quality and debris rows are already those of the new class when the call returns.
TEST_F(PerformanceTest, ChoosingHighReappliesTheMediumFastRows) {
    LaunchToMenu();
    // Low is chosen before the handlers are added, so that the switch to High starts from another
    // class and the counts cover that switch alone.
    DevicePerformance::SetPlayersChoiceLow();
    struct Owner : engine::Tracked {
    } owner;
    int initialized = 0, changed = 0;
    DevicePerformance::PerformanceInitialized.Add(&owner, [&] { ++initialized; });
    DevicePerformance::Instance().PerformanceClassChanged.Add(&owner, [&] { ++changed; });

    DevicePerformance::SetPlayersChoiceHigh();
    EXPECT_EQ(DevicePerformance::Instance().PerformanceClass(), C::Medium_Fast);
    EXPECT_EQ(initialized, 1);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(DevicePerformanceSettings::activeQualitySettings.devicePerformance, C::Medium_Fast);
    EXPECT_EQ(DevicePerformanceSettings::debrisActiveSetting.load()->devicePerformance, C::Medium_Fast);
    EXPECT_EQ(engine::QualitySettings::Levels()[engine::QualitySettings::LevelIndex()].name,
              DevicePerformanceSettings::activeQualitySettings.QualitySettings);

    // The voxel budgets: large while a match loads and after it, small while it plays.
    const auto budgets = [] {
        return std::tuple(VoxelCollector::IsGameplay(), VoxelCollector::MeshRebuildAmount(),
                          VoxelCollector::MultithreadedRebuildAmount(), VoxelCollector::MainThreadOperationsAmount());
    };
    engine::Scene& match = engine::Scenes::Create("match");
    // The scene is made active before the manager is created, so the manager belongs to it.
    // Unloading the scene then takes the manager away, which is what ends the match for the
    // collector.
    engine::Scenes::SetActive(match);
    auto& manager = engine::SceneObject::Create("Game").AddComponent<GameManager>();
    // A manager alone does not mean play: until the level is reported as loaded, the collector
    // keeps its large budgets, so that the level is built quickly.
    EXPECT_EQ(budgets(), std::tuple(false, 32, 32, 32));
    manager.NotifyLevelLoaded();
    EXPECT_EQ(budgets(), std::tuple(true, 1, 8, 8));
    engine::Scenes::Unload(&match);
    // The unloading is given two frames to take effect before the budgets are read again.
    RunFrames(2);
    EXPECT_EQ(budgets(), std::tuple(false, 32, 32, 32));
    log.Take(engine::LogLevel::Warning);
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

// Gives the watchdog three quality levels of its own, so the tests can compare level names without
// the shipped configuration. "High" is the starting point, which makes a move to "HalfRes"
// visible.
class WatchdogTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        EngineTest::SetUp();
        engine::QualitySettings::SetLevels({{.name = "Low"}, {.name = "High"}, {.name = "HalfRes"}});
        engine::QualitySettings::SetLevel("High");
    }
    void TearDown() override {
        DevicePerformance::ResetForRestart();
        EngineTest::TearDown();
    }
    /// A fresh watchdog fed six samples of that rate.
    void Feed(float rate) {
        // A watchdog makes its decision once, so each rate needs a new one. Six samples are
        // exactly as many as it waits for.
        auto& watchdog = engine::SceneObject::Create("Watchdog").AddComponent<HUDFPS>();
        for (int i = 0; i < 6; ++i)
            watchdog.AddSample(rate);
    }
    static std::string Level() {
        return std::string(engine::QualitySettings::Levels()[engine::QualitySettings::LevelIndex()].name);
    }
};

// At 20 frames a second a Fast device drops to Medium and the level goes to "HalfRes". Medium_Slow
// and Slow already lie under Medium and keep their class, since setting Medium there would raise
// them, but their level still drops. At 23 neither class nor level moves.
TEST_F(WatchdogTest, ASlowStretchOnlyEverLowersTheClass) {
    struct Case {
        C before;
        float rate;
        C after;
        std::string level;
    };
    for (const Case& c : {Case{C::Fast, 20, C::Medium, "HalfRes"}, Case{C::Medium_Slow, 20, C::Medium_Slow, "HalfRes"},
                          Case{C::Slow, 20, C::Slow, "HalfRes"}, Case{C::Fast, 23, C::Fast, "High"}}) {
        // The round before may have left the level at "HalfRes", which would make this round's
        // check pass without the watchdog doing anything.
        engine::QualitySettings::SetLevel("High");
        DevicePerformance::Instance().SetPerformanceClass(c.before);
        Feed(c.rate);
        EXPECT_EQ(DevicePerformance::Instance().PerformanceClass(), c.after) << engine::EnumName(c.before);
        EXPECT_EQ(Level(), c.level) << engine::EnumName(c.before) << " at " << c.rate;
    }
    log.Take(engine::LogLevel::Warning);
}

TEST_F(WatchdogTest, AHelperMadeInARunningMatchTakesTheValuesOfTheClassTheDeviceHasSoFar) {
    // Only the Slow values are filled in, because that is the class a device has before it is
    // classified. Finding them in the helper shows which set it copied from.
    const auto make = [] {
        return engine::Ref<PerformanceHelper>(
            engine::SceneObject::Create("Helper").AddComponent<PerformanceHelper>([](PerformanceHelper& helper) {
                helper.Slow.sunShaftsCanada = true;
                helper.Slow.destroyPropsFraction = 0.5f;
            }));
    };
    const auto outside = make();
    EXPECT_FALSE(outside->IsInitialized()) << "outside a match it waits for the classification";
    // The presence of a game manager is what marks a running match. The two helpers are made in
    // the same way and differ only in whether the manager already existed.
    engine::SceneObject::Create("Match").AddComponent<GameManager>();
    const auto inside = make();
    EXPECT_TRUE(inside->IsInitialized());
    EXPECT_TRUE(inside->sunShaftsCanada);
    EXPECT_FLOAT_EQ(inside->destroyPropsFraction, 0.5f);
    log.Take(engine::LogLevel::Warning);
}

TEST_F(WatchdogTest, DecidesOnceOnTheFirstSixPositiveSamples) {
    DevicePerformance::Instance().SetPerformanceClass(C::Fast);
    auto& watchdog = engine::SceneObject::Create("Watchdog").AddComponent<HUDFPS>();
    // A zero is no sample: this makes six positive ones.
    for (const float rate : {60.f, 60.f, 0.f, 60.f, 60.f, 60.f, 60.f})
        watchdog.AddSample(rate);
    // Decided on those; a slow spell afterwards changes nothing.
    for (int i = 0; i < 6; ++i)
        watchdog.AddSample(5);
    // Had the later samples of 5 been counted, the class would have dropped to Medium, as it does
    // for a Fast device at 20.
    EXPECT_EQ(DevicePerformance::Instance().PerformanceClass(), C::Fast);
    log.Take(engine::LogLevel::Warning);
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

/// Scene switches on a classified device whose class the test sets.
class SwitchTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        EngineTest::SetUp();
        // Classifies the device up front, so that the switches act on the class at once instead of
        // waiting for the classification. Each test then sets the class it needs.
        DevicePerformance::Instance().InitPerformance();
    }
    void TearDown() override {
        log.Take(engine::LogLevel::Warning);
        DevicePerformance::ResetForRestart();
        EngineTest::TearDown();
    }
    // Goes through the shared instance, so a real change is announced and switches already in the
    // scene react to it, not only those created later.
    static void SetClass(C c) { DevicePerformance::Instance().SetPerformanceClass(c); }
};

TEST_F(SwitchTest, DeviceListSwitchFollowsTheClassAsItDrops) {
    // The class is filled in after the component has been added, before any frame has run. The
    // object is returned as a Ref, which reads as false once the object is destroyed, so the tests
    // can ask about an object that is gone.
    const auto make = [] {
        auto& object = engine::SceneObject::Create("Prop");
        object.AddComponent<DestroyOnSpecifiedDevices>().performanceClass = C::Medium;
        return engine::Ref<engine::SceneObject>(&object);
    };
    SetClass(C::Fast);
    const auto kept = make();
    RunFrames(2);
    EXPECT_TRUE(kept);
    // The watchdog's drop to Medium reaches it.
    SetClass(C::Medium);
    RunFrames(1);
    EXPECT_FALSE(kept);

    // An object made when the class is already under its limit goes too: the switch tests the
    // class when it starts and not only when the class changes.
    SetClass(C::Slow);
    const auto gone = make();
    RunFrames(2);
    EXPECT_FALSE(gone);
}

TEST_F(SwitchTest, ActiveExactlyWhenTheClassTestEqualsSetTo) {
    // The rule asks whether the device is at or below Medium, and the object is active if the
    // answer equals SetTo, here false. On a Fast device the answer is no, so the object shows; on
    // Medium and Slow it is yes, so the object is hidden.
    struct Case {
        C device;
        bool active;
    };
    for (const Case& c : {Case{C::Fast, true}, Case{C::Medium, false}, Case{C::Slow, false}}) {
        SetClass(c.device);
        auto& object = engine::SceneObject::Create("Shown");
        auto& rule = object.AddComponent<SetActiveBasedOnDevicePerformance>();
        rule.performance = C::Medium;
        rule.SetTo = false;
        RunFrames(1);
        EXPECT_EQ(object.ActiveSelf(), c.active) << engine::EnumName(c.device);
    }
}

// No frame is run in this test: the camera changes while the event is being raised. The switch
// remembers the sky mode, or it could not bring it back once the class rises above its limit.
TEST_F(SwitchTest, TheSkyboxSwitchClearsWithAColourAtOrBelowItsClassOnceTheGameRunsAndFollowsTheClass) {
    SetClass(C::Slow);
    auto& object = engine::SceneObject::Create("Sky");
    auto& camera = object.AddComponent<engine::Camera>();
    camera.clearMode = engine::ClearMode::Sky;
    object.AddComponent<DisableSkyboxOnDevices>().performanceClass = C::Medium;
    EXPECT_EQ(camera.clearMode, engine::ClearMode::Sky) << "nothing before the game's agents have started";
    ApplicationInitialization::InitializedEvent.Raise();
    EXPECT_EQ(camera.clearMode, engine::ClearMode::Color);
    SetClass(C::Fast);
    EXPECT_EQ(camera.clearMode, engine::ClearMode::Sky);
    // The mode is changed by hand behind the switch's back, on a device that should show the sky.
    // Getting the sky back shows that the refresh applies the rule again even though the class has
    // not changed.
    camera.clearMode = engine::ClearMode::Color;
    ApplicationInitialization::Refresh.Raise();
    EXPECT_EQ(camera.clearMode, engine::ClearMode::Sky) << "fresh remote values are looked at again";
}

TEST_F(SwitchTest, TheImageEffectsSwitchDropsTheBloomAndTheSunShaftsButLeavesASharedProfileAlone) {
    // Other cameras may hold this same profile, so the switch must give the volume a profile of
    // its own before it removes the bloom. The checks at the end look at both: the volume's
    // profile has lost the bloom and the shared one still has it.
    auto shared = std::make_shared<engine::PostProcessProfile>();
    shared->GetOrAdd<engine::BloomSettings>();
    auto& object = engine::SceneObject::Create("Camera");
    object.AddComponent<engine::Camera>();
    auto& volume = object.AddComponent<engine::PostProcessVolume>();
    volume.profile = shared;
    object.AddComponent<SunShaftsEffect>();
    object.AddComponent<DisableImageEffects>();
    RunFrames(2);
    EXPECT_FALSE(volume.profile->Has<engine::BloomSettings>());
    EXPECT_TRUE(shared->Has<engine::BloomSettings>());
    EXPECT_FALSE(object.GetComponent<SunShaftsEffect>());
}

TEST_F(SwitchTest, QualityComponentPrefersTheDeviceEntry) {
    engine::QualitySettings::SetLevels({{.name = "Low"}, {.name = "High"}, {.name = "Device"}});
    engine::QualitySettings::SetLevel("High");
    SetClass(C::Medium);
    auto& object = engine::SceneObject::Create("Quality");
    // Kept inactive until the class row is in place, because the component applies its rows on
    // activation. The level stands at "High", index 1, beforehand, so index 0 can only come from
    // the row for Medium.
    object.SetActive(false);
    auto& quality = object.AddComponent<ChangeQualitySettings>();
    quality.qualityClass = {{C::Medium, "Low"}};
    object.SetActive(true);
    EXPECT_EQ(engine::QualitySettings::LevelIndex(), 0);

    // The current device is "Undefined": a device row of that name wins over the class rows.
    quality.qualityDevices = {{iOSDeviceType::Undefined, "Device"}};
    // Rows changed on a live component are not picked up by themselves here; the call applies
    // them. The class row for "Low" is still present, so index 2 shows that the device row came
    // first.
    quality.ChangeParameters(PerformanceFunctionality::QUALITY_SETTINGS);
    EXPECT_EQ(engine::QualitySettings::LevelIndex(), 2);
}

TEST_F(SwitchTest, DepthOfFieldGoesOnSlowDevicesWithoutTouchingASharedProfile) {
    auto shared = std::make_shared<engine::PostProcessProfile>();
    // The effect is in the shared profile but switched off. On a Fast device it must come out
    // switched on, which the component can only do in a copy, since the shared profile is still
    // off at the end.
    shared->GetOrAdd<engine::DepthOfFieldSettings>().enabled.Override(false);
    struct Case {
        C device;
        bool kept;
    };
    // All three cameras start from the same profile. Had an earlier round removed the effect from
    // it, the Fast round, which comes last, would find nothing left to keep.
    for (const Case& c : {Case{C::Slow, false}, Case{C::Medium, false}, Case{C::Fast, true}}) {
        SetClass(c.device);
        auto& camera = engine::SceneObject::Create("Camera");
        camera.SetActive(false);
        auto& volume = camera.AddComponent<engine::PostProcessVolume>();
        volume.profile = shared;
        camera.AddComponent<DestroyDoFOnDevicePerformanceOrSlower>();
        camera.SetActive(true);
        RunFrames(1);
        const auto* dof = volume.profile->Get<engine::DepthOfFieldSettings>();
        EXPECT_EQ(dof != nullptr, c.kept) << engine::EnumName(c.device);
        if (dof) {
            EXPECT_TRUE(dof->IsActive());
        }
    }
    EXPECT_FALSE(shared->Get<engine::DepthOfFieldSettings>()->IsActive());
}

// The two lights stand outside the object that holds the component, so activating that object does
// not show or hide them by itself. Whatever state they are in afterwards was set by the component.
TEST_F(SwitchTest, LightingShowsOnlyTheChosenKind) {
    SetClass(C::Medium);
    auto& root = engine::SceneObject::Create("Lights");
    root.SetActive(false);
    auto& lighting = root.AddComponent<ChangeLightingOnTargetPerformance>();
    lighting.functionality = PerformanceFunctionality::LIGHTING;
    auto& stat = engine::SceneObject::Create("Static");
    auto& dynamic = engine::SceneObject::Create("Dynamic");
    lighting.lightingObjects = {{LightingType::STATIC, &stat}, {LightingType::DYNAMIC, &dynamic}};
    lighting.perClassParams = {{C::Medium, LightingType::DYNAMIC}};
    root.SetActive(true);
    EXPECT_FALSE(stat.ActiveSelf());
    EXPECT_TRUE(dynamic.ActiveSelf());

    // NONE matches neither light, so both go dark, including the dynamic one that the first choice
    // had switched on.
    lighting.perClassParams = {{C::Medium, LightingType::NONE}};
    lighting.ChangeParameters(PerformanceFunctionality::LIGHTING);
    EXPECT_FALSE(stat.ActiveSelf());
    EXPECT_FALSE(dynamic.ActiveSelf());
}

} // namespace
} // namespace holdvane
