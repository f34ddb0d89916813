#include "async-server/async_server.h"
#include "brief.h"
#include "combat/bots/ai_manager_handler.h"
#include "drive/driver.h"
#include "drive/scenario.h"
#include "engine/core/resident_memory.h"
#include "engine/engine.h"
#include "engine/reflect/type_of.h"
#include "engine/render/graphics.h"
#include "engine/render/quality.h"
#include "engine/scene/scene.h"
#include "match/collections_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "presentation/effects/camera_image_effects.h"
#include "presentation/performance/device_performance.h"
#include "presentation/performance/device_performance_settings.h"
#include "support/engine_test.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

// Whole matches as a player starts them from the menu: seven bots, weapons and pickups, an arena that breaks. Each
// benchmark plays one match once (they take seconds to minutes), so their figures come from one iteration.

namespace holdvane {
namespace {

using Clock = std::chrono::steady_clock;

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size()));
    return values[std::min(values.size() - 1, at)];
}

double Mean(const std::vector<double>& values) {
    return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

/// Figures of one match, or why it could not be played.
struct Outcome {
    std::map<std::string, double> counters;
    std::string label;
    std::string error;
};

/// Plays one match in a child process, as the game keeps much in statics that a second start in one process would
/// find already set. The child writes its figures to a pipe: "name value" lines, then "label ..." or "error ...".
Outcome InChild(const std::function<void(drive::Driver&, Outcome&)>& match, const drive::DriveOptions& options) {
    int ends[2];
    if (pipe(ends) != 0)
        return {.error = "no pipe"};
    const pid_t child = fork();
    if (child < 0)
        return {.error = "no child process"};
    if (child == 0) {
        close(ends[0]);
        Outcome outcome;
        try {
            drive::Driver driver(options);
            match(driver, outcome);
        } catch (const std::exception& error) {
            outcome.error = error.what();
        }
        std::string text;
        for (const auto& [name, value] : outcome.counters)
            text += fmt::format("{} {}\n", name, value);
        text += outcome.error.empty() ? "label " + outcome.label + "\n" : "error " + outcome.error + "\n";
        for (std::size_t written = 0; written < text.size();) {
            const ssize_t now = write(ends[1], text.data() + written, text.size() - written);
            if (now <= 0)
                break;
            written += static_cast<std::size_t>(now);
        }
        _exit(0);
    }
    close(ends[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    Outcome outcome;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto space = line.find(' ');
        const std::string name = line.substr(0, space);
        const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (name == "label")
            outcome.label = rest;
        else if (name == "error")
            outcome.error = rest;
        else
            outcome.counters[name] = std::stod(rest);
    }
    if (outcome.error.empty() && outcome.counters.empty())
        outcome.error = fmt::format("the match's process ended without figures (status {})", status);
    return outcome;
}

/// Runs the steps written as a scenario's; throws at the first that does not hold.
void Play(drive::Driver& driver, std::string_view steps) {
    for (const drive::Step& step : drive::Scenario::Parse(steps, "benchmark").steps)
        driver.Run(step);
}

void Report(benchmark::State& state, const Outcome& outcome) {
    if (!outcome.error.empty()) {
        state.SkipWithError(outcome.error.c_str());
        return;
    }
    for (const auto& [name, value] : outcome.counters)
        state.counters[name] = value;
    if (!outcome.label.empty())
        state.SetLabel(outcome.label);
}

/// A new player's first day opens with the daily rewards over the menu: they are collected before the battle button.
constexpr std::string_view menuToBattle = R"(
wait object MainMenu within 60
wait DailyRewardPopup:Velmoran.EntityWindow.IsCurrentWindow == true within 10
seconds 0.5
click DailyRewardPopup/Window/Answers/Confirm
wait DailyRewardPopup:Velmoran.EntityWindow.IsCurrentWindow == false within 3
seconds 0.5
click Start
)";

constexpr std::string_view battleLoaded = R"(
wait Match:GameManager.LoadingProgress == 100 within 60
wait Holdvane.Multiplayer.MultiplayerInitVoxel.EntityCount == 8 within 20
)";

constexpr std::string_view battleUnderWay = R"(
wait Match:GameManager.TimeLeft < 99 within 20
)";

/// The game's server of leagues and rooms, with its database in memory, on a thread of this process: the match
/// runs in a child process, so the server's work is not counted in its figures, as it runs elsewhere for a player.
/// Counts the lines it logs, one for each new player among them. Null, with the reason, when it cannot start.
std::unique_ptr<asyncserver::AsyncServer> StartGameServer(std::atomic<int>& lines, std::string* whyNot) {
    asyncserver::ServerOptions options;
    options.port = 0;
    options.log = [&lines](std::string_view) { ++lines; };
    try {
        options.settings = asyncserver::ServerSettings::Load(
            (std::filesystem::path(engine::DefaultContentFolder()) / "Core" / "async_server.json").string());
    } catch (const std::exception& error) {
        *whyNot = error.what();
        return nullptr;
    }
    auto server = std::make_unique<asyncserver::AsyncServer>(std::move(options));
    if (!server->Open(whyNot))
        return nullptr;
    server->Start();
    return server;
}

/// Has the next battle played by as many cars as `cars`, the player's among them, in place of the arena's own count:
/// the bot settings' participant count, which stands in for the device's (a desktop's is 6 to 8) when the
/// configuration gives one. Past the room's eight, the later cars start ahead of the arena's spawn points.
void SetBattleCars(int cars) {
    AIManagerHandler* bots = AIManagerHandler::Instance();
    if (!bots || !AIManagerHandler::Config())
        throw std::runtime_error("the game's bot settings are not read");
    bots->OverrideAllLevels = true;
    AIManagerHandler::Config()->maxPlayers = cars;
    if (bots->MaxPlayers() != cars)
        throw std::runtime_error(
            fmt::format("the game plays no battle of {} cars, {} at the nearest", cars, bots->MaxPlayers()));
}

/// The rams and shots that wrecked a car so far in the match.
int KillingBlows() {
    const engine::Ref<CollectionsManager> collections = CollectionsManager::Instance();
    return collections ? collections->GetTotalCollectionCount("KillingBlow") : 0;
}

/// When each car of the match was last damaged by another, to tell which were hit in a stretch of it.
std::map<const MultiplayerCarControllerVoxel*, float> LastHits() {
    std::map<const MultiplayerCarControllerVoxel*, float> hits;
    for (const auto& car : MultiplayerCarControllerVoxel::AllCars())
        if (car && car->lastDamageDealer >= 0)
            hits[car.Get()] = car->lastDamageTime;
    return hits;
}

/// The cars that another hit since `before`: that the bots find each other and fight.
int CarsHitSince(const std::map<const MultiplayerCarControllerVoxel*, float>& before) {
    int hit = 0;
    for (const auto& [car, time] : LastHits()) {
        const auto earlier = before.find(car);
        hit += earlier == before.end() || earlier->second != time;
    }
    return hit;
}

/// A deathmatch of as many cars as the argument with nothing drawn, on simulated frames of 1/60 s run as
/// fast as they go: how many times faster than real time the match runs, the main thread's frame times, the memory
/// held, how long the level took to load from the battle button, and the cars hit by others and wrecked in the
/// measured stretch. The game
/// runs as a player's does: its services, its client of the game's server (against a server of this process) and the
/// advertisements' stand-ins all run.
void DeathmatchWithoutDrawing(benchmark::State& state) {
    const int cars = static_cast<int>(state.range(0));
    const engine::TemporaryFolder data;
    std::string whyNot;
    std::atomic<int> serverLines = 0;
    const std::unique_ptr<asyncserver::AsyncServer> server = StartGameServer(serverLines, &whyNot);
    if (!server) {
        state.SkipWithError(("the game's server did not start: " + whyNot).c_str());
        return;
    }
    drive::DriveOptions options;
    options.video = drive::VideoMode::None;
    options.contentFolders = {engine::DefaultContentFolder()};
    options.dataFolder = data.Path();
    options.launch.asyncServer = fmt::format("http://127.0.0.1:{}/", server->Port());
    options.launch.remoteParameters = {"DESKTOP_ADS=true"};
    for (auto _ : state) {
        Report(state, InChild(
                          [cars](drive::Driver& driver, Outcome& outcome) {
                              Play(driver, "wait object MainMenu within 60\n");
                              SetBattleCars(cars);
                              Play(driver, menuToBattle);
                              const auto loadStart = Clock::now();
                              Play(driver, fmt::format("wait Match:GameManager.LoadingProgress == 100 within 60\n"
                                                       "wait Holdvane.Multiplayer.MultiplayerInitVoxel.EntityCount == "
                                                       "{} within 20\n",
                                                       cars));
                              const double loadSeconds =
                                  std::chrono::duration<double>(Clock::now() - loadStart).count();
                              Play(driver, battleUnderWay);
                              driver.TakeFrameTimes();
                              const int killsBefore = KillingBlows();
                              const auto hitsBefore = LastHits();
                              const double seconds = benchmarks::Brief() ? 3 : 60;
                              const auto start = Clock::now();
                              Play(driver, fmt::format("seconds {}\n", seconds));
                              const double wall = std::chrono::duration<double>(Clock::now() - start).count();
                              const std::vector<double> frames = driver.TakeFrameTimes();
                              outcome.counters["times_real_time"] = seconds / wall;
                              outcome.counters["frame_ms_mean"] = Mean(frames);
                              outcome.counters["frame_ms_p99"] = Percentile(frames, 0.99);
                              outcome.counters["resident_MB"] = engine::ResidentMegabytes().value_or(0);
                              outcome.counters["load_s"] = loadSeconds;
                              outcome.counters["killing_blows"] = KillingBlows() - killsBefore;
                              outcome.counters["cars_hit"] = CarsHitSince(hitsBefore);
                          },
                          options));
    }
    // A line for the guest that the game's client became, at least: the client reached the server.
    state.counters["game_server_lines"] = serverLines.load();
}
BENCHMARK(DeathmatchWithoutDrawing)
    ->ArgName("cars")
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

/// Drawn offscreen at 1280x720 on the processor's renderer, with the player's data in `data`.
drive::DriveOptions DrawnOptions(const engine::TemporaryFolder& data) {
    drive::DriveOptions options;
    options.video = drive::VideoMode::Offscreen;
    options.width = 1280;
    options.height = 720;
    options.contentFolders = {engine::DefaultContentFolder()};
    options.dataFolder = data.Path();
    return options;
}

/// Processor time so far, in ms, of this process's threads whose name starts with `prefix`, or of all of them.
double ThreadsMilliseconds(std::string_view prefix = {}) {
    double ticks = 0;
    std::error_code failed;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", failed)) {
        std::ifstream in(task.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        if (!std::string_view(stat).substr(open + 1, close - open - 1).starts_with(prefix))
            continue;
        // After the name: state, then ten fields before the user and system times.
        std::istringstream fields(stat.substr(close + 2));
        std::string field;
        double user = 0, system = 0;
        for (int i = 0; i < 11 && fields >> field; ++i) {
        }
        fields >> user >> system;
        ticks += user + system;
    }
    return ticks * 1000 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

/// Settles for 30 frames, then draws 300 one by one: frames a second, the draw calls and triangles of a frame, and
/// the processor time a frame of the whole process and of the software renderer's own threads.
void MeasureDrawnFrames(drive::Driver& driver, Outcome& outcome) {
    driver.DrawEveryFrame(true);
    Play(driver, benchmarks::Brief() ? "frames 3\n" : "frames 30\n");
    const double processStart = ThreadsMilliseconds();
    const double rendererStart = ThreadsMilliseconds("llvmpipe");
    std::vector<double> drawCalls;
    std::vector<double> triangles;
    const drive::Step oneFrame = drive::Scenario::Parse("frames 1\n", "benchmark").steps.front();
    const int frameCount = benchmarks::Brief() ? 10 : 300;
    const auto start = Clock::now();
    for (int frame = 0; frame < frameCount; ++frame) {
        driver.Run(oneFrame);
        const engine::Graphics::Statistics drawn = engine::Graphics::LastFrame();
        drawCalls.push_back(drawn.drawCalls);
        triangles.push_back(drawn.triangles);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    outcome.counters["frames_per_s"] = frameCount / wall;
    outcome.counters["cpu_ms_a_frame"] = (ThreadsMilliseconds() - processStart) / frameCount;
    outcome.counters["renderer_cpu_ms_a_frame"] = (ThreadsMilliseconds("llvmpipe") - rendererStart) / frameCount;
    outcome.counters["draw_calls_mean"] = Mean(drawCalls);
    outcome.counters["draw_calls_most"] = *std::max_element(drawCalls.begin(), drawCalls.end());
    outcome.counters["triangles_mean"] = Mean(triangles);
    outcome.counters["triangles_most"] = *std::max_element(triangles.begin(), triangles.end());
}

/// The same match drawn offscreen at 1280x720 on the processor's renderer, at the lowest quality level (0) or the
/// middle one (1): frames a second, and the draw calls and triangles of a frame.
void DeathmatchDrawn(benchmark::State& state) {
    const engine::TemporaryFolder data;
    const drive::DriveOptions options = DrawnOptions(data);
    const int wanted = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Report(state, InChild(
                          [wanted](drive::Driver& driver, Outcome& outcome) {
                              Play(driver, menuToBattle);
                              Play(driver, battleLoaded);
                              Play(driver, battleUnderWay);
                              const int levels = static_cast<int>(engine::QualitySettings::Levels().size());
                              engine::QualitySettings::SetLevel(wanted == 0 ? 0 : levels / 2);
                              outcome.label = engine::QualitySettings::Current().name;
                              MeasureDrawnFrames(driver, outcome);
                          },
                          options));
    }
}
BENCHMARK(DeathmatchDrawn)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

/// The frost arena's deathmatch, whose lake mirrors the arena and shows the ground under it, drawn as above at the
/// middle quality level: with plain water (0) or with its mirror and under-water pictures (1). What the two pictures
/// cost in frames a second and draw calls.
void LakeDrawn(benchmark::State& state) {
    const engine::TemporaryFolder data;
    const drive::DriveOptions options = DrawnOptions(data);
    const bool pictures = state.range(0) != 0;
    for (auto _ : state) {
        Report(state, InChild(
                          [pictures](drive::Driver& driver, Outcome& outcome) {
                              Play(driver, "wait object MainMenu within 60\n"
                                           "call GameRulesCommands.SetGameModeType DeathMatch\n"
                                           "call GameplayCommands.UseLevel Single_DeathMatch/level07\n"
                                           "call Velmoran.States.StateCommands.SwitchState gameplay\n");
                              DevicePerformanceSettings::activeQualitySettings.HQWater = pictures;
                              Play(driver, battleLoaded);
                              Play(driver, battleUnderWay);
                              const int levels = static_cast<int>(engine::QualitySettings::Levels().size());
                              engine::QualitySettings::SetLevel(levels / 2);
                              outcome.label = pictures ? "mirror and under-water pictures" : "plain water";
                              MeasureDrawnFrames(driver, outcome);
                          },
                          options));
    }
}
BENCHMARK(LakeDrawn)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

/// The dusk arena's deathmatch, drawn as above: at the lowest device class and quality level (0), where it must still
/// run on the processor's renderer; at the fastest class, which gives the dusk its sun shafts, and the middle level
/// (1); and the same with them switched off (2). What the shafts cost a frame. The fastest class is chosen, as the
/// start-up measure gives a processor's renderer the lowest.
void DuskDrawn(benchmark::State& state) {
    const engine::TemporaryFolder data;
    const drive::DriveOptions options = DrawnOptions(data);
    const int variant = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Report(state, InChild(
                          [variant](drive::Driver& driver, Outcome& outcome) {
                              Play(driver, "wait object MainMenu within 60\n");
                              if (variant == 0)
                                  DevicePerformance::SetPlayersChoiceVeryLow();
                              else
                                  DevicePerformance::SetPlayersChoiceVeryHigh();
                              Play(driver, "call GameRulesCommands.SetGameModeType DeathMatch\n"
                                           "call GameplayCommands.UseLevel Single_DeathMatch/level18\n"
                                           "call Velmoran.States.StateCommands.SwitchState gameplay\n");
                              Play(driver, battleLoaded);
                              Play(driver, battleUnderWay);
                              const int levels = static_cast<int>(engine::QualitySettings::Levels().size());
                              engine::QualitySettings::SetLevel(variant == 0 ? 0 : levels / 2);
                              bool shafts = false;
                              for (const auto& effect : engine::Scenes::FindComponents<SunShaftsEffect>()) {
                                  if (variant == 2)
                                      effect->SetEnabled(false);
                                  shafts = shafts || effect->Enabled();
                              }
                              outcome.label =
                                  fmt::format("{}, {}, sun shafts {}",
                                              engine::EnumName(DevicePerformance::Instance().PerformanceClass()),
                                              engine::QualitySettings::Current().name, shafts ? "on" : "off");
                              MeasureDrawnFrames(driver, outcome);
                          },
                          options));
    }
}
BENCHMARK(DuskDrawn)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace
} // namespace holdvane
