// holdvane: the game.

#include "app/launch.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/io/preferences.h"
#include "engine/render/window.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/session/session.h"
#include "framework/logging/logger_configurator.h"
#include "game_types.h"
#include "version.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace {

// CLI11 keeps references to these fields and writes through them while it parses, so the object
// must stay in place until parsing is over. An option that is not given leaves its field as it is
// here; Play takes an empty dataFolder as a wish for the default folder.
struct Options {
    std::filesystem::path dataFolder;
    std::string size;
    bool fullscreen = false;
    bool verbose = false;
    bool uncapped = false;
    holdvane::LaunchOptions launch;
};

// Splits at the first x: "1280x720" gives {1280, 720}. "1280x720x2" leaves "720x2" as the height
// and fails, and so does a missing number on either side. The --size check and Play both call
// this, so they accept the same texts.
std::optional<std::pair<int, int>> ParseSize(std::string_view text) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos)
        return std::nullopt;
    int width = 0, height = 0;
    // std::from_chars stops quietly at the first character that is no digit, so the end must be
    // compared as well, or "720p" would pass as 720. A number too large for int comes back as an
    // error, a negative one fails the test above zero, and 16384 itself is still accepted.
    const auto parse = [](std::string_view part, int& value) {
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        return error == std::errc() && end == part.data() + part.size() && value > 0 && value <= 16384;
    };
    if (!parse(text.substr(0, x), width) || !parse(text.substr(x + 1), height))
        return std::nullopt;
    return std::pair{width, height};
}

// The options write into launch during app.parse, which runs after this function has returned, so
// the caller's object has to live until then. In CLI11 a validator's text is the error message,
// and a value with one is refused before the game starts.
void AddOnlineOptions(CLI::App& app, holdvane::LaunchOptions& launch) {
    app.add_option("--room", launch.room, "The battle button joins this online room at once");
    app.add_option("--relay", launch.relay, "The relay of online play, HOST:PORT")
        ->check(CLI::Validator(
            [](const std::string& text) { return holdvane::ParseRelayAddress(text) ? "" : "a relay is HOST:PORT"; },
            "HOST:PORT"));
    app.add_option("--async-server", launch.asyncServer,
                   "The game server of leagues, rooms and the daily challenge, such as http://127.0.0.1:8080/")
        ->check(CLI::Validator(
            [](const std::string& text) {
                return holdvane::IsServerAddress(text) ? "" : "a server is http://HOST:PORT/ or https://HOST/";
            },
            "URL"));
    // An option that collects values could take several arguments in a row;
    // allow_extra_args(false) holds each --remote to one KEY=VALUE, and a further value needs a
    // further --remote.
    app.add_option("--remote", launch.remoteParameters,
                   "Sets a remote parameter, KEY=VALUE, such as GAME_MATCHMAKING_LEAGUE_ONLY=false; may be repeated")
        ->allow_extra_args(false)
        ->check(CLI::Validator(
            [](const std::string& text) {
                return holdvane::ParseRemoteParameter(text) ? "" : "a remote parameter is KEY=VALUE";
            },
            "KEY=VALUE"));
}

// Runs the game from engine start to quit. A failure leaves as an exception, and unwinding
// destroys the engine before main's handler shows the reason.
int Play(const Options& options) {
    holdvane::RegisterGameTypes();
    engine::EngineOptions engineOptions;
    engineOptions.contentFolders = {engine::DefaultContentFolder()};
    engineOptions.dataFolder = options.dataFolder.empty() ? engine::DefaultDataFolder("holdvane") : options.dataFolder;
    engineOptions.ownDataFolder = true;
    engineOptions.title = "Holdvane";
    engineOptions.version = holdvane::version;
    // The command line check has already refused malformed sizes, so an empty result here means
    // that --size was not given, and the engine's own default size stays.
    if (auto size = ParseSize(options.size))
        std::tie(engineOptions.width, engineOptions.height) = *size;
    engineOptions.fullscreen = options.fullscreen;
    engineOptions.missingAssetsFail = false;

    // The options are moved from here on and must not be read again. The engine lives until Play
    // returns, which keeps it alive for the window check, the launch and the last save.
    engine::Engine running(std::move(engineOptions));
    // A game that nobody can see would only run on in the background.
    if (const std::string& failure = engine::Engine::System<engine::Window>().WindowFailure(); !failure.empty())
        throw std::runtime_error(fmt::format("no window can be opened: {}. Holdvane needs a display with OpenGL ES 3.0 "
                                             "(on Linux, an X11 or Wayland session).",
                                             failure));
    engine::Time::LiftFrameRateCap(options.uncapped);
    holdvane::LaunchGame(options.launch);
    running.Run();
    // The log says what a quit could not save, but a player who started the game from a desktop reads none.
    if (const auto unsaved = engine::Preferences::Shared().SaveBeforeQuit())
        engine::ShowMessageWindow(
            "Progress not saved",
            fmt::format("Holdvane could not save your progress since its last save, so that progress is lost.\n\n{}"
                        "\n\nMake room on the disk, or let the game write to its data folder, before you play again.",
                        *unsaved));
    // The status is 0 even when the last save failed; the player hears of that through the window
    // above, not through the exit code.
    return 0;
}

// Returns CLI11's own status for help and version, 2 for options that do not parse, and otherwise
// what Play returns. Other exceptions pass through to main, which returns 1.
int Run(int argc, char** argv) {
    Options options;
    CLI::App app("Holdvane: car combat in arenas that break.", "holdvane");
    app.set_version_flag("--version", fmt::format("holdvane {}", holdvane::version));
    // The two checks are joined by "or": a path that does not exist yet is accepted, and so is a
    // folder, but an existing ordinary file is refused.
    app.add_option("--data-dir", options.dataFolder, "Where saved games and settings are kept")
        ->check(CLI::NonexistentPath | CLI::ExistingDirectory);
    app.add_option("--size", options.size, "The window's size in pixels, such as 1280x720")
        ->check(CLI::Validator(
            [](const std::string& text) { return ParseSize(text) ? "" : "a size is WxH, such as 1280x720"; }, "WxH"));
    app.add_flag("--fullscreen", options.fullscreen, "Covers the whole screen");
    app.add_flag("--verbose", options.verbose, "Prints the whole log");
    app.add_flag("--no-frame-cap", options.uncapped,
                 "Frames follow one another as fast as they come, whatever the target frame rate: for measuring");
    AddOnlineOptions(app, options.launch);
    // CLI11 also reports --help and --version by throwing, and both types derive from
    // CLI::ParseError. Their handlers must come first, or a request for help would be printed as
    // an error and end with status 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForVersion& version) {
        return app.exit(version);
    } catch (const CLI::ParseError& error) {
        fmt::print(stderr, "holdvane: {}\nRun with --help for the options.\n", error.what());
        return 2;
    }
    // Both log settings come before Play, so that they already hold while the engine starts.
    engine::SetTerminalLogLevel(options.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
    Velmoran::FilteredLoggerConfigurator::LoggerSettings::SetBuildKind(
        options.verbose ? Velmoran::FilteredLoggerConfigurator::BuildKind::Development
                        : Velmoran::FilteredLoggerConfigurator::BuildKind::Release);
    return Play(options);
}

} // namespace

int main(int argc, char** argv) {
    // Whatever fails on the way, even while the options are being set up, ends the game with its reason: on standard
    // error, and in a window of its own for a player who started the game from a desktop and sees no terminal. The
    // engine, and with it the game's own window, has gone by then.
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        // std::fprintf reports a failed write by its result and does not throw, so the window
        // below still opens when standard error cannot be written.
        std::fprintf(stderr, "holdvane: %s\n", error.what());
        // This view points into the exception's own text and is valid only inside this handler.
        const std::string_view reason = error.what();
        // The full stop is added where the reason has none: "disk full" ends as "disk full.",
        // while the message about the missing display already has its own.
        engine::ShowMessageWindow("Holdvane cannot start",
                                  fmt::format("Holdvane cannot start: {}{}", reason, reason.ends_with('.') ? "" : "."));
        return 1;
    }
}
