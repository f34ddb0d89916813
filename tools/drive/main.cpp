// holdvane-drive: plays the game from a scenario, for tests, screenshots and measurements.

#include "app/launch.h"
#include "drive/driver.h"
#include "drive/scenario.h"
#include "drive/soak.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/session/session.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stop_token>
#include <thread>
#include <variant>

namespace {

namespace fs = std::filesystem;

// Holds the command line as given. An empty text or path means the option was left out, and
// `Drive` then falls back to the scenario's own setting or to a default.
struct Options {
    fs::path scenario;
    std::string video;
    std::string draw;
    std::string time;
    std::string size;
    std::vector<fs::path> content;
    fs::path dataFolder;
    fs::path output = ".";
    bool verbose = false;
    bool uncapped = false;
    holdvane::LaunchOptions launch;
    // Having a value is what makes the run a soak; `Run` accepts either this or a scenario file,
    // not both.
    std::optional<int> soakMatches;
    std::uint32_t soakSeed = 1;
    double hangSeconds = 0; ///< Real seconds without progress that count as a hang; 0 for no watch.
};

/// A folder of its own for the player's data, so that every run starts as a first one.
class ScratchFolder {
public:
    ScratchFolder() {
        // `mkdtemp` overwrites the six X's in the buffer it is given, so the pattern must be a
        // writable string, and `path` is taken from it only after the call.
        std::string pattern = (fs::temp_directory_path() / "holdvane-drive-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        path = pattern;
    }
    ~ScratchFolder() {
        // With an error code `remove_all` reports failure without throwing, which matters in a
        // destructor that may run while another exception unwinds. A folder that cannot be removed
        // is left behind.
        std::error_code error;
        fs::remove_all(path, error);
    }
    // A copy would name the same folder, and the first of the two to go would delete it under the
    // other.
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
    // Hands over the faults and leaves the list empty, so each one is charged to a single step, or
    // to the closing of the game.
    std::vector<std::string> Take() {
        const std::scoped_lock lock(mutex);
        return std::exchange(faults, {});
    }

private:
    std::mutex mutex;
    std::vector<std::string> faults;
    // Declared after the mutex and the list, as it uses both: they exist before the first line can
    // arrive and outlast the listener. It captures `this`, so a watch must stay where it was made.
    engine::LogListener listener{[this](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Fault) {
            const std::scoped_lock lock(mutex);
            faults.emplace_back(line);
        }
    }};
};

/// Ends the program when it stops making progress, as a game that hangs would otherwise hold its test until the
/// time-out, with nothing said of where it stood. Progress is a frame run, a step begun, or the game started or ended.
class HangWatch {
public:
    // At 0 seconds no thread is started and the other methods merely store values that nobody
    // reads. `thread` is the last member, so it is stopped and joined before the atomics it reads
    // are destroyed.
    explicit HangWatch(double seconds) : seconds(seconds) {
        if (seconds > 0)
            thread = std::jthread([this](std::stop_token stop) { Watch(stop); });
    }

    // Called once the driver is built. Until then only beats count, so the game's whole start has
    // to fit within the allowed seconds.
    void Started(const drive::Driver* running) {
        driver.store(running);
        Beat(nullptr);
    }
    // Keeps a pointer to the step, not a copy, so the step must live until the next beat; `Drive`
    // passes elements of a scenario that outlives the watch.
    void Stepping(const drive::Step& step) { Beat(&step); }
    // Called before the driver is reset, so readings from then on count beats alone. The step is
    // cleared as well, so a hang while closing is reported without a scenario line.
    void Ending() {
        driver.store(nullptr);
        Beat(nullptr);
    }

private:
    void Beat(const drive::Step* step) {
        current.store(step);
        beats.fetch_add(1);
    }

    // The sum has no meaning of its own; `Watch` only asks whether it changed. After 12 beats and
    // 340 frames it is 352, and `Ending` drops it to 13, which is why the test there is for a
    // difference and not for growth.
    long Progress() const {
        const drive::Driver* running = driver.load();
        return beats.load() + (running ? running->FramesRun() : 0);
    }

    void Watch(const std::stop_token& stop) {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        long last = Progress();
        auto lastChange = std::chrono::steady_clock::now();
        for (;;) {
            // The condition is never true, so the wait ends after a second or as soon as a stop is
            // requested. Nobody notifies `wake` or shares the mutex; they serve only as a sleep
            // that the thread's destructor can cut short.
            wake.wait_for(lock, stop, std::chrono::seconds(1), [] { return false; });
            if (stop.stop_requested())
                return;
            const long now = Progress();
            if (now != last) {
                last = now;
                lastChange = std::chrono::steady_clock::now();
                continue;
            }
            // `lastChange` is when a change was noticed, and the count is looked at about once a
            // second. With a limit of 300 s the abort therefore comes some 300 to 302 s after the
            // last real progress.
            if (std::chrono::steady_clock::now() - lastChange < std::chrono::duration<double>(seconds))
                continue;
            const drive::Step* step = current.load();
            fmt::print(stderr, "holdvane-drive: the game hung: nothing moved on for {} s{}\n", seconds,
                       step ? fmt::format(", at line {}: {}", step->line, step->text) : std::string());
            // `abort` need not flush streams and runs no destructors, so the message has to be out
            // before it. The thread that hangs cannot be made to return, so the process is ended
            // from this one.
            std::fflush(stderr);
            std::abort();
        }
    }

    double seconds;
    std::atomic<const drive::Driver*> driver = nullptr;
    std::atomic<const drive::Step*> current = nullptr;
    std::atomic<long> beats = 0;
    std::jthread thread;
};

// Plays the scenario to its end or to its first failing step. Returns 0 when all held, 1 for a
// failed step, a logged fault or memory that grew, and 2 for settings that cannot go together.
int Drive(const Options& options, const drive::Scenario& scenario) {
    drive::DriveOptions driveOptions;
    // The command line wins over the scenario; with neither, the defaults of `DriveOptions` stand.
    // The size, drawing and clock below follow the same order.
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
    // The option's text is dereferenced without a test, which relies on `Run` letting through only
    // the two words that `--draw` knows.
    driveOptions.drawEveryFrame =
        options.draw.empty() ? scenario.drawEveryFrame : *drive::ParseDrawEveryFrame(options.draw);
    driveOptions.realTime = drive::ParseRealTime(options.time).value_or(scenario.realTime);
    // Times pile up by one a frame until a step takes them: an hour of simulated play is 216000
    // entries. They are kept only when some step prints them.
    driveOptions.recordFrameTimes = std::ranges::any_of(scenario.steps, [](const drive::Step& step) {
        return std::holds_alternative<drive::PrintFrameTimes>(step.action);
    });
    // Tested on the settled mode, so a scenario that asks for a window is still refused when
    // `--video offscreen` overrides it.
    if (driveOptions.displayInput && driveOptions.video != drive::VideoMode::Window) {
        fmt::print(stderr, "{}: input through the display needs a real window (video window)\n", scenario.file);
        return 2;
    }
    fs::create_directories(options.output);

    // Declared before the driver, so the folder is removed only after the game that writes to it
    // has been destroyed.
    std::optional<ScratchFolder> scratch;
    if (options.dataFolder.empty())
        driveOptions.dataFolder = scratch.emplace().path;
    else
        driveOptions.dataFolder = options.dataFolder;

    // Listens before the game starts, so faults logged during the start are kept; they come out
    // with the first step, or at closing if there are no steps.
    FaultWatch faults;
    HangWatch hangs(options.hangSeconds);
    // Optional so that the game can be closed by hand below, while the fault watch still listens
    // and the result can still change.
    std::optional<drive::Driver> running;
    running.emplace(driveOptions);
    drive::Driver& driver = *running;
    engine::Time::LiftFrameRateCap(options.uncapped);
    hangs.Started(&driver);
    // One entry for each step, under the same index: whether a screenshot takes the last frame
    // that the step runs.
    const std::vector<bool> pictures = drive::PicturesFollow(scenario);
    for (std::size_t index = 0; index < scenario.steps.size(); ++index) {
        const drive::Step& step = scenario.steps[index];
        hangs.Stepping(step);
        if (options.verbose)
            fmt::print("{}:{}: {}\n", scenario.file, step.line, step.text);
        std::vector<std::string> failures;
        try {
            driver.Run(step, pictures[index]);
        } catch (const std::exception& error) {
            failures.emplace_back(error.what());
        }
        // Taken after each step, even one that threw, so the report shows the failure together
        // with what was logged on the way to it.
        for (std::string& fault : faults.Take())
            failures.push_back(fmt::format("a fault was logged: {}", fault));
        if (!failures.empty()) {
            fmt::print(stderr, "{}:{}: {}\n", scenario.file, step.line, step.text);
            for (const std::string& failure : failures)
                fmt::print(stderr, "  {}\n", failure);
            return 1;
        }
    }
    // Copied, since the readings belong to the driver, which is destroyed two lines on.
    const std::vector<double> memory = driver.MemoryReadings();
    hangs.Ending();
    running.reset();
    if (const std::vector<std::string> closing = faults.Take(); !closing.empty()) {
        fmt::print(stderr, "{}: faults were logged as the game closed:\n", scenario.file);
        for (const std::string& fault : closing)
            fmt::print(stderr, "  {}\n", fault);
        return 1;
    }
    // This plan is default-made and read only for its limits, not for matches or seed. A soak
    // shorter than `matchesToJudgeMemory` passes without its memory being judged.
    if (const drive::SoakPlan plan; options.soakMatches && *options.soakMatches >= plan.matchesToJudgeMemory) {
        if (auto failure = drive::MemoryGrowthFailure(memory, plan.allowedGrowth)) {
            fmt::print(stderr, "{}: {}\n", scenario.file, *failure);
            return 1;
        }
    }
    return 0;
}

/// The soak's scenario, written beside the screenshots so that a failure can be played again from it.
drive::Scenario SoakScenario(const Options& options) {
    drive::SoakPlan plan;
    plan.matches = *options.soakMatches;
    plan.seed = options.soakSeed;
    const std::string text = drive::SoakScenario(plan);
    fs::create_directories(options.output);
    // The name holds both inputs of the plan: 20 matches with seed 7 give `soak-20-7.scenario`. A
    // later run with the same two replaces the file.
    const fs::path file = options.output / fmt::format("soak-{}-{}.scenario", plan.matches, plan.seed);
    std::ofstream(file, std::ios::binary) << text;
    return drive::Scenario::Parse(text, file.string());
}

// Returns the exit code: 2 when the options or the scenario cannot be used, otherwise what `Drive`
// returns. Options left out keep the values that `Options` starts with.
int Run(int argc, char** argv) {
    Options options;
    CLI::App app("Plays the game from a scenario: see docs/scenarios.md.", "holdvane-drive");
    auto* scenarioOption = app.add_option("scenario", options.scenario, "The scenario file");
    app.add_option("--soak", options.soakMatches,
                   "Plays that many matches in a row across the modes, with random input, in place of a scenario; "
                   "fails on a fault, a hang or memory that grows")
        ->check(CLI::Range(1, 1000))
        ->excludes(scenarioOption);
    app.add_option("--seed", options.soakSeed, "Of the soak's random input and choices");
    app.add_option("--hang-after", options.hangSeconds,
                   "Real seconds without a frame that count as a hang; the default is none, or 300 in a soak")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--video", options.video, "offscreen (the default), window, or none")
        ->check(CLI::IsMember({"offscreen", "window", "none"}));
    app.add_option("--draw", options.draw,
                   "every: each frame, as in play; screenshots: only the frames that screenshots write (the default)")
        ->check(CLI::IsMember({"every", "screenshots"}));
    app.add_option("--time", options.time, "simulated (the default) or real: the game's own clock and pacing")
        ->check(CLI::IsMember({"simulated", "real"}));
    // A CLI11 validator returns an empty text to accept the value; any other text is the error
    // shown. The address and parameter checks below work the same way.
    app.add_option("--size", options.size, "Of the window or offscreen picture, WxH")
        ->check(CLI::Validator(
            [](const std::string& text) { return drive::ParseSize(text) ? "" : "a size is WxH, such as 1280x720"; },
            "WxH"));
    app.add_option("--content", options.content,
                   "A folder of baked content; the default is the one beside the program");
    app.add_option("--data-dir", options.dataFolder, "The player's data; the default is a new, empty folder");
    app.add_option("--output", options.output, "Where screenshots go");
    app.add_flag("--verbose", options.verbose, "Prints each step and the whole log");
    app.add_flag("--no-frame-cap", options.uncapped,
                 "On the real clock, frames follow one another as fast as they come, whatever the target frame rate");
    app.add_option("--room", options.launch.room, "The battle button joins this online room at once");
    app.add_option("--relay", options.launch.relay, "The relay of online play, HOST:PORT")
        ->check(CLI::Validator(
            [](const std::string& text) { return holdvane::ParseRelayAddress(text) ? "" : "a relay is HOST:PORT"; },
            "HOST:PORT"));
    app.add_option("--async-server", options.launch.asyncServer,
                   "The game server of leagues, rooms and the daily challenge, such as http://127.0.0.1:8080/")
        ->check(CLI::Validator(
            [](const std::string& text) {
                return holdvane::IsServerAddress(text) ? "" : "a server is http://HOST:PORT/ or https://HOST/";
            },
            "URL"));
    // An option that fills a list would go on taking the words after it. Limited to one value each
    // time, `--remote A=1 run.scenario` still leaves the scenario file to its own option.
    app.add_option("--remote", options.launch.remoteParameters,
                   "Sets a remote parameter, KEY=VALUE, such as GAME_MATCHMAKING_LEAGUE_ONLY=false; may be repeated")
        ->allow_extra_args(false)
        ->check(CLI::Validator(
            [](const std::string& text) {
                return holdvane::ParseRemoteParameter(text) ? "" : "a remote parameter is KEY=VALUE";
            },
            "KEY=VALUE"));
    try {
        // Asking for help also arrives as an exception, of a type derived from `ParseError`, so it
        // must be caught first or it would end as a usage error.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        fmt::print(stderr, "holdvane-drive: {}\nRun with --help for the options.\n", error.what());
        return 2;
    }
    engine::SetTerminalLogLevel(options.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
    if (options.scenario.empty() && !options.soakMatches) {
        fmt::print(stderr, "holdvane-drive: a scenario file or --soak is needed\nRun with --help for the options.\n");
        return 2;
    }
    // 0 stands for an option left out, so an explicit `--hang-after 0` in a soak also becomes 300.
    if (options.soakMatches && options.hangSeconds == 0)
        options.hangSeconds = 300;

    drive::Scenario scenario;
    try {
        // Only `ScenarioError` is answered here, with 2; any other exception goes up to `main` and
        // ends the run with 1.
        scenario = options.soakMatches ? SoakScenario(options) : ReadScenario(options.scenario);
    } catch (const drive::ScenarioError& error) {
        fmt::print(stderr, "{}\n", error.what());
        return 2;
    }
    return Drive(options, scenario);
}

} // namespace

int main(int argc, char** argv) {
    // Whatever fails on the way, even while the options are being set up, ends the run with its reason.
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "holdvane-drive: %s\n", error.what());
        return 1;
    }
}
