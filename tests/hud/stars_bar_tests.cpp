/*
 * Plays short matches under the timer bar and reads what its labels, fill image and sounds show.
 * The fixture writes the framework's settings, a game config and two levels, and Play then picks a
 * level, puts up the bar and starts the match manager. From there the tests move the clock by
 * setting the elapsed time and letting two frames pass. Those frames also count, so the clock
 * reads slightly past the value set, and running times are compared by their leading characters or
 * with a tolerance.
 */
#include "engine/audio/audio_source.h"
#include "engine/canvas/image.h"
#include "engine/io/crypto.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/offline_config.h"
#include "hud/stars_bar.h"
#include "match/game_manager.h"
#include "match/gameplay_settings.h"
#include "match/match_test.h"
#include "ui/controls/label.h"

namespace holdvane {
namespace {

/// The shipped timer bar over a counting-down match of the group "G": the level "Timed" lasts 20 s, "Endless" has no
/// limit. The framework runs, so that labels show their texts.
class StarsBarTest : public MatchTest {
protected:
    void TearDown() override {
        Velmoran::Core::Reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        MatchTest::TearDown();
    }
    void SetUp() override {
        const std::string settings = Velmoran::WithoutOutsideTimeServers(
            R"({"servicesFacade": {"initializeCoreAutomatically": false},
                "UI": {"mainCanvas": {"renderMode": 0}, "predefinedWindowsConfiguration": {"preloadedWindowsPrefabsPaths": []}},
                "localization": {"defaultLanguage": "english",
                  "languages": [{"name": "english", "isSupported": true, "cultureInfoName": "en-US"}],
                  "languageTranslationsCollection": {"english": {"timeUp": "Time's up!"}}}})");
        WriteContent("Core/config.json", settings);
        // The hash must be taken from exactly the text written above, so any change to the
        // settings has to go through the same string.
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(settings));
        MatchTest::SetUp();
        Velmoran::Core::Setup();
        std::optional<bool> started;
        Velmoran::Core::Initialize([&](bool success) { started = success; });
        // Start-up reports back through the callback, so frames have to run until it has been
        // called.
        ASSERT_TRUE(RunUntil([&] { return started.has_value(); }));
        GameConfig config;
        config.TimeSettings.TimeFlow = TimeFlow::Decrease;
        config.ModeConfigs["G"] = std::make_shared<GameModeConfig>();
        WriteData("GameConfig/GameConfig", config);
        // A target time of 0 stands for a level without limit.
        for (const auto& [name, limit] : {std::pair{"Timed", 20.f}, std::pair{"Endless", 0.f}}) {
            LevelData level;
            level.Settings.LevelName = name;
            level.Settings.TargetTime = limit;
            WriteData(std::string("Levels/G/") + name, level);
        }
        GameplaySettings::LevelGroup.SetValue("G");
        GameplaySettings::Difficulty.SetValue("Normal");
    }

    // The level's name is set before the manager exists, because the manager loads on creation.
    // Pass false to stay in the state before play, where the countdown hasn't begun.
    GameManager& Play(const std::string& level, bool start = true) {
        GameplaySettings::LevelName.SetValue(level);
        engine::Instantiate(*engine::Resources::LoadTemplate("Match/TimerBar"));
        GameManager& manager = engine::SceneObject::Create("Match").AddComponent<GameManager>(
            [](GameManager& added) { added.loadOnCreate = true; });
        EXPECT_TRUE(RunUntil([&] { return manager.IsLevelLoaded(); }, 30));
        RunFrames(3);
        if (start)
            manager.SetState(GameState::Playing);
        return manager;
    }
    static std::string Shown(std::string_view name) {
        for (const auto& label : engine::Scenes::FindComponents<Velmoran::UI::Label>())
            if (label->Object().Name() == name)
                return label->Shown();
        return "<none>";
    }
    // Inactive objects are included because "RunningOut" stays switched off until the last
    // seconds, and the tests have to find it before that.
    static engine::Ref<engine::SceneObject> Find(std::string_view name) {
        return engine::Scenes::FindObject(name, engine::Inactive::Include);
    }
    /// The tick is the running-out object's first sound, the time-out its second.
    static engine::Ref<engine::AudioSource> Sound(std::size_t index) {
        return Find("RunningOut")->GetComponents<engine::AudioSource>().at(index);
    }
};

TEST_F(StarsBarTest, BeforeTheStartACountdownShowsTheWholeTimeItRunsFrom) {
    GameManager& manager = Play("Timed", false);
    EXPECT_EQ(Shown("Time"), "0:20.00");
    manager.SetState(GameState::Playing);
    manager.ElapsedTime = 5;
    RunFrames(2);
    // 20 - 5 leaves 15 s, and the two frames take it just below, so the whole seconds read 14.
    EXPECT_EQ(Shown("Time").substr(0, 4), "0:14");
    log.Take(engine::LogLevel::Error);
}

TEST_F(StarsBarTest, TheTimeCountsDownTicksTheLastSecondsAndEndsTheMatchOnceWithTimeUp) {
    GameManager& manager = Play("Timed");
    int timeUps = 0;
    manager.TimeUp.Add(&owner, [&] { ++timeUps; });
    const auto fill = Find("Fill")->GetComponent<engine::Image>();

    manager.ElapsedTime = 5;
    RunFrames(2);
    EXPECT_EQ(Shown("Time").substr(0, 4), "0:14");
    // 15 of 20 s left is a fill of 0.75.
    EXPECT_NEAR(fill->FillAmount(), 0.75f, 0.01f);
    EXPECT_FALSE(Find("RunningOut")->ActiveSelf());

    // Below 6 s the whole seconds left show, with one tick each.
    manager.ElapsedTime = 14.02f;
    RunFrames(2);
    EXPECT_TRUE(Find("RunningOut")->ActiveSelf());
    EXPECT_EQ(Shown("Count"), "5");
    EXPECT_TRUE(Sound(0)->IsPlaying());
    EXPECT_EQ(timeUps, 0);

    // With half a second left the whole seconds are 0, so the text and its sound come up while the
    // match is still running.
    manager.ElapsedTime = 19.5f;
    RunFrames(2);
    EXPECT_EQ(Shown("Count"), "Time's up!");
    EXPECT_TRUE(Sound(1)->IsPlaying());
    EXPECT_EQ(timeUps, 0);
    // Reading the time past the limit is what ends the match.
    manager.ElapsedTime = 20.5f;
    RunFrames(2);
    EXPECT_GE(timeUps, 1);
    // The clock holds at zero instead of showing the half second of overrun.
    EXPECT_EQ(Shown("Time"), "0:00.00");
    log.Take(engine::LogLevel::Error);
}

// The clock that counts the time played stops at the match's length, however long the match is kept in play.
TEST_F(StarsBarTest, AClockCountingUpNeverRunsPastTheMatchsLength) {
    // Replaces the fixture's countdown config. It has to be written before Play, which creates the
    // manager that loads the match.
    GameConfig config;
    config.TimeSettings.TimeFlow = TimeFlow::Increase;
    config.ModeConfigs["G"] = std::make_shared<GameModeConfig>();
    WriteData("GameConfig/GameConfig", config);
    GameManager& manager = Play("Timed");
    manager.ElapsedTime = 12;
    RunFrames(2);
    EXPECT_TRUE(Shown("Time").starts_with("0:12")) << Shown("Time");
    manager.ElapsedTime = 33;
    RunFrames(2);
    // 33 s of play in a 20 s match: the clock stays at the limit.
    EXPECT_EQ(Shown("Time"), "0:20.00");
    log.Take(engine::LogLevel::Error);
}

TEST_F(StarsBarTest, ALevelWithoutLimitShowsNoClockAndTheBarStandsStill) {
    GameManager& manager = Play("Endless");
    manager.ElapsedTime = 50;
    RunFrames(2);
    EXPECT_EQ(Shown("Time"), "--:--:--");
    EXPECT_EQ(Find("Fill")->GetComponent<engine::Image>()->FillAmount(), 1);
    const auto bar = engine::Scenes::FindComponents<StarsBar>();
    ASSERT_EQ(bar.size(), 1u);
    // The bar switches its own component off but remains in the scene, so the search above still
    // finds it.
    EXPECT_FALSE(bar.front()->Enabled());
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
