// holdvane-drive: plays the game from a scenario, for tests, screenshots and measurements.

#include "app/launch.h"
#include "drive/driver.h"
#include "drive/scenario.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/session/session.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct Options {
    fs::path scenario;
    std::string video;
    std::string size;
    std::vector<fs::path> content;
    fs::path dataFolder;
    fs::path output = ".";
    bool verbose = false;
    holdvane::LaunchOptions launch;
};

/// A folder of its own for the player's data, so that every run starts as a first one.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "holdvane-drive-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        path = pattern;
    }
    ~ScratchFolder() {
        std::error_code error;
        fs::remove_all(path, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    fs::path path;
};

drive::Scenario ReadScenario(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        throw drive::ScenarioError(fmt::format("{}: cannot be read", file.string()));
    std::ostringstream text;
    text << stream.rdbuf();
    return drive::Scenario::Parse(text.str(), file.string());
}

/// Faults are bugs: a scenario in which one is logged fails, at the step during which it happened.
class FaultWatch {
public:
    std::vector<std::string> Take() {
        const std::scoped_lock lock(mutex);
        return std::exchange(faults, {});
    }

private:
    std::mutex mutex;
    std::vector<std::string> faults;
    engine::LogListener listener{[this](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Fault) {
            const std::scoped_lock lock(mutex);
            faults.emplace_back(line);
        }
    }};
};

int Drive(const Options& options, const drive::Scenario& scenario) {
    drive::DriveOptions driveOptions;
    if (auto video = drive::ParseVideoMode(options.video))
        driveOptions.video = *video;
    else if (scenario.video)
        driveOptions.video = *scenario.video;
    if (auto size = options.size.empty() ? scenario.size : drive::ParseSize(options.size))
        std::tie(driveOptions.width, driveOptions.height) = *size;
    driveOptions.contentFolders = options.content;
    if (driveOptions.contentFolders.empty())
        driveOptions.contentFolders.push_back(engine::DefaultContentFolder());
    driveOptions.outputFolder = options.output;
    driveOptions.launch = options.launch;
    driveOptions.displayInput = scenario.displayInput;
    driveOptions.realPace = scenario.realPace;
    if (driveOptions.displayInput && driveOptions.video != drive::VideoMode::Window) {
        fmt::print(stderr, "{}: input through the display needs a real window (video window)\n", scenario.file);
        return 2;
    }
    fs::create_directories(options.output);

    std::optional<ScratchFolder> scratch;
    if (options.dataFolder.empty())
        driveOptions.dataFolder = scratch.emplace().path;
    else
        driveOptions.dataFolder = options.dataFolder;

    FaultWatch faults;
    drive::Driver driver(driveOptions);
    for (const drive::Step& step : scenario.steps) {
        if (options.verbose)
            fmt::print("{}:{}: {}\n", scenario.file, step.line, step.text);
        std::vector<std::string> failures;
        try {
            driver.Run(step);
        } catch (const std::exception& error) {
            failures.emplace_back(error.what());
        }
        for (std::string& fault : faults.Take())
            failures.push_back(fmt::format("a fault was logged: {}", fault));
        if (!failures.empty()) {
            fmt::print(stderr, "{}:{}: {}\n", scenario.file, step.line, step.text);
            for (const std::string& failure : failures)
                fmt::print(stderr, "  {}\n", failure);
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App app("Plays the game from a scenario: see docs/scenarios.md.", "holdvane-drive");
    app.add_option("scenario", options.scenario, "The scenario file")->required();
    app.add_option("--video", options.video, "offscreen (the default), window, or none")
        ->check(CLI::IsMember({"offscreen", "window", "none"}));
    app.add_option("--size", options.size, "Of the window or offscreen picture, WxH")
        ->check(CLI::Validator(
            [](const std::string& text) { return drive::ParseSize(text) ? "" : "a size is WxH, such as 1280x720"; },
            "WxH"));
    app.add_option("--content", options.content,
                   "A folder of baked content; the default is the one beside the program");
    app.add_option("--data-dir", options.dataFolder, "The player's data; the default is a new, empty folder");
    app.add_option("--output", options.output, "Where screenshots go");
    app.add_flag("--verbose", options.verbose, "Prints each step and the whole log");
    app.add_option("--room", options.launch.room, "The battle button joins this online room at once");
    app.add_option("--relay", options.launch.relay, "The relay of online play, HOST:PORT")
        ->check(CLI::Validator(
            [](const std::string& text) { return holdvane::ParseRelayAddress(text) ? "" : "a relay is HOST:PORT"; },
            "HOST:PORT"));
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        fmt::print(stderr, "holdvane-drive: {}\nRun with --help for the options.\n", error.what());
        return 2;
    }
    engine::SetTerminalLogLevel(options.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);

    drive::Scenario scenario;
    try {
        scenario = ReadScenario(options.scenario);
    } catch (const drive::ScenarioError& error) {
        fmt::print(stderr, "{}\n", error.what());
        return 2;
    }
    try {
        return Drive(options, scenario);
    } catch (const std::exception& error) {
        fmt::print(stderr, "holdvane-drive: {}\n", error.what());
        return 1;
    }
}
