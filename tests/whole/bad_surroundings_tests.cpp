// The game in bad surroundings: damaged files in its data folder, a folder it cannot write, no sound device and no
// display. Each gives a clear line in the log, the game goes on, and what was good stays as it was.

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/canvas/image.h"
#include "engine/io/files.h"
#include "engine/io/preferences.h"
#include "engine/render/window.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "framework/config/config_tools.h"
#include "platform/games_platform.h"
#include "support/engine_test.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace holdvane {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> BrokenFilesIn(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().filename().string().find(".broken-") != std::string::npos)
            found.push_back(entry.path());
    return found;
}

/// An environment variable changed for one test.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name))
            previous = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name;
    std::optional<std::string> previous;
};

class BadSurroundingsTest : public engine::EngineTest {};

struct DamagedPlayerState {
    const char* what;
    std::string contents;
};

// The games platform's state: what cannot be read goes aside whole, and the player keeps what could be read.
TEST_F(BadSurroundingsTest, DamagedPlayerStateIsKeptAsideAndReplaced) {
    const std::vector<DamagedPlayerState> cases = {
        {"bytes that are no text", std::string("\x00\x9f\xff\x01 player\n\x13", 12)},
        {"no player", "achievement 40 first_blood\n"},
        {"a line cut short", "player desktop-00aa11bb22cc33dd\nscore 12 best\nachievement 4"},
    };
    for (const auto& [what, contents] : cases) {
        SCOPED_TRACE(what);
        StartEngine();
        const fs::path folder = dataFolder.Path() / "GamesPlatform";
        fs::remove_all(folder);
        dataFolder.Write("GamesPlatform/player.txt", contents);

        auto& platform = engine::Engine::System<platform::DesktopGamesPlatform>();

        EXPECT_FALSE(platform.PlayerId().empty());
        const auto broken = BrokenFilesIn(folder);
        ASSERT_EQ(broken.size(), 1u);
        EXPECT_EQ(engine::ReadFile(broken[0]), contents);
        const auto stored = engine::ReadFile(folder / "player.txt");
        ASSERT_TRUE(stored);
        EXPECT_NE(stored->find("player " + platform.PlayerId()), std::string::npos);
        const auto errors = log.Take(engine::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("is damaged"), std::string::npos) << errors[0];
    }
    // What a cut file still held is kept.
    auto& platform = engine::Engine::System<platform::DesktopGamesPlatform>();
    EXPECT_EQ(platform.PlayerId(), "desktop-00aa11bb22cc33dd");
    EXPECT_EQ(platform.BestScore("best"), 12);
}

TEST_F(BadSurroundingsTest, GoodPlayerStateIsReadAsItIs) {
    const std::string contents = "player desktop-00aa11bb22cc33dd\nachievement 40 first_blood\nscore 7 best\n";
    StartEngine();
    dataFolder.Write("GamesPlatform/player.txt", contents);
    auto& platform = engine::Engine::System<platform::DesktopGamesPlatform>();
    EXPECT_EQ(platform.PlayerId(), "desktop-00aa11bb22cc33dd");
    EXPECT_EQ(platform.StepsOf("first_blood"), 40);
    EXPECT_EQ(engine::ReadFile(dataFolder.Path() / "GamesPlatform/player.txt"), contents);
    EXPECT_TRUE(BrokenFilesIn(dataFolder.Path() / "GamesPlatform").empty());
}

// A missing sound or sprite in the game's content: the object is still made, with that one asset left empty, and the
// log names the file, the field and what is missing. Baking and tests keep refusing such content.
TEST_F(BadSurroundingsTest, MissingAssetsAreLeftEmptyInPlay) {
    WriteContent("Props/Siren.template", R"({"components": {"AudioSource": {"clip": "Sounds/Gone/Siren", "loop": true},
                                            "Image": {"sprite": "Sprites/Gone/Lamp"}}})");
    EXPECT_THROW(engine::Resources::RequireTemplate("Props/Siren"), engine::ContentError);
    log.Take(engine::LogLevel::Error);

    options.missingAssetsFail = false;
    StartEngine();
    const engine::Ref<engine::SceneObject> siren = engine::Resources::LoadTemplate("Props/Siren");
    ASSERT_TRUE(siren);
    const engine::Ref<engine::AudioSource> source = siren->GetComponent<engine::AudioSource>();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->clip, nullptr);
    EXPECT_TRUE(source->loop);
    const auto errors = log.Take(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_THAT(errors, ::testing::Contains(::testing::AllOf(
                            ::testing::HasSubstr("Props/Siren.template: components.AudioSource.clip"),
                            ::testing::HasSubstr("Sounds/Gone/Siren"), ::testing::HasSubstr("left empty"))));
    // The copy that a scene gets is as usable.
    engine::SceneObject& copy = engine::Instantiate(*siren);
    EXPECT_FALSE(copy.GetComponent<engine::Image>()->Sprite());
    RunFrames(3);
}

// Content without the game's configuration cannot start the screens; the log says what is missing.
TEST_F(BadSurroundingsTest, MissingConfigurationIsNamed) {
    options.contentFolders = {contentFolder.Path()};
    StartEngine();
    EXPECT_FALSE(Velmoran::Config::ConfigTools::LoadConfigText());
    const auto errors = log.Take(engine::LogLevel::Error);
    EXPECT_THAT(errors, ::testing::Contains(::testing::HasSubstr("configuration is missing")));
    EXPECT_THAT(log.Take(engine::LogLevel::Warning), ::testing::Contains("Local config not found"));
}

// A folder that can only be read: the preferences still give what they hold, a save fails and says so once, and the
// file is left as it was. The check runs in a process of its own, which gives up the administrator's rights that
// would write anyway.
TEST_F(BadSurroundingsTest, PreferencesInAFolderThatCanOnlyBeRead) {
    const fs::path folder = dataFolder.Path() / "readonly";
    const fs::path file = folder / "preferences.db";
    {
        engine::Preferences preferences(file);
        preferences.SetString("Garage/car", "Limousine");
        ASSERT_TRUE(preferences.Flush());
    }
    const auto before = engine::ReadFile(file);
    ASSERT_TRUE(before);
    fs::permissions(dataFolder.Path(), fs::perms::all);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                std::_Exit(3);
            int failedFlushes = 0;
            std::vector<std::string> errors;
            engine::LogListener listener([&](engine::LogLevel level, std::string_view line) {
                if (level == engine::LogLevel::Error)
                    errors.emplace_back(line);
            });
            engine::Preferences preferences(file);
            const bool kept = preferences.GetString("Garage/car") == "Limousine";
            preferences.SetInt("Settings/volume", 3);
            for (int i = 0; i < 3; ++i)
                failedFlushes += preferences.Flush() ? 0 : 1;
            const bool said = errors.size() == 2 && errors[0].find("can only be read") != std::string::npos &&
                              errors[1].find("cannot be saved") != std::string::npos;
            std::_Exit(kept && failedFlushes == 3 && said && preferences.SavingFails() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(engine::ReadFile(file), before);
    fs::permissions(folder, fs::perms::all);
}

// Damaged preferences go aside whole, and the menu can tell the player where they are.
TEST_F(BadSurroundingsTest, DamagedPreferencesAreKeptAside) {
    const std::string damaged = "SQLite format 3" + std::string(4000, '\x5a');
    const fs::path file = dataFolder.Write("damaged/preferences.db", damaged);
    engine::Preferences preferences(file);
    ASSERT_FALSE(preferences.MovedAside().empty());
    EXPECT_EQ(engine::ReadFile(preferences.MovedAside()), damaged);
    EXPECT_FALSE(preferences.Has("anything"));
    preferences.SetInt("Settings/volume", 3);
    EXPECT_TRUE(preferences.Flush());
    EXPECT_FALSE(preferences.SavingFails());
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::ElementsAre(::testing::HasSubstr("were broken")));
}

// No display for a window: the engine says why, draws offscreen, and the game can tell the player.
TEST_F(BadSurroundingsTest, NoDisplayForAWindow) {
    const ScopedEnvironment display("DISPLAY", nullptr);
    const ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
    const ScopedEnvironment driver("SDL_VIDEODRIVER", nullptr);
    options.video = engine::EngineOptions::Video::Window;
    StartEngine();
    const auto& window = engine::Engine::System<engine::Window>();
    EXPECT_FALSE(window.IsVisible());
    EXPECT_NE(window.WindowFailure().find("no display"), std::string::npos) << window.WindowFailure();
    EXPECT_TRUE(window.HasGraphics());
    RunFrames(3);
    EXPECT_TRUE(log.Contains("There is no display"));
}

// No sound device: the game runs silent, and the log says so where a player running it from a terminal reads it.
TEST_F(BadSurroundingsTest, NoSoundDevice) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The sound library reads its drivers once, when first used: this process has not used it yet.
            setenv("ALSOFT_DRIVERS", "none-such", 1);
            bool warned = false;
            engine::LogListener listener([&](engine::LogLevel level, std::string_view line) {
                warned |= level == engine::LogLevel::Warning && line.find("No sound device") != std::string_view::npos;
            });
            options.sound = engine::EngineOptions::Sound::Device;
            StartEngine();
            const bool silent = engine::Audio::OutputSampleRate() == 0;
            RunFrames(3);
            std::_Exit(warned && silent ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace holdvane
