#include "app/launch.h"
#include "app/states/init_state.h"
#include "app/states/menu_state.h"
#include "brief.h"
#include "engine/engine.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/states/state_service.h"
#include "game_types.h"
#include "services/appstate/game_state_agent.h"
#include "support/engine_test.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace holdvane {
namespace {

using Clock = std::chrono::steady_clock;

bool InMenu() {
    const auto states = Velmoran::Core::GetService<Velmoran::States::StateService>();
    return states && states->Active() && states->Active()->Identifier == "menu";
}

/// One launch of the game up to the menu on a data folder; false when the menu did not come within 30 s.
bool LaunchToMenu(const std::filesystem::path& dataFolder,
                  engine::EngineOptions::Video video = engine::EngineOptions::Video::None) {
    engine::EngineOptions options;
    options.contentFolders = {engine::DefaultContentFolder()};
    options.dataFolder = dataFolder;
    options.video = video;
    options.sound = engine::EngineOptions::Sound::None;
    options.simulatedTime = false;
    bool reached = false;
    {
        engine::Engine engine(options);
        LaunchGame();
        const auto until = Clock::now() + std::chrono::seconds(30);
        while (!InMenu() && Clock::now() < until)
            engine.RunFrame();
        reached = InMenu();
    }
    Velmoran::Core::Reset();
    Velmoran::Config::ConfigTools::ResetConfigCache();
    InitState::ResetForRestart();
    MenuState::ResetForRestart();
    GameStateAgent::ResetForRestart();
    return reached;
}

/// The second launch on one device, in real time: the benchmark of the device is already stored, so the start-up
/// goes straight on. The players' promise is the menu within 3 s.
void SecondLaunchReachesTheMenu(benchmark::State& state) {
    RegisterGameTypes();
    const engine::TemporaryFolder data;
    if (!LaunchToMenu(data.Path())) {
        state.SkipWithError("the first launch did not reach the menu");
        return;
    }
    for (auto _ : state)
        if (!LaunchToMenu(data.Path())) {
            state.SkipWithError("a launch did not reach the menu");
            return;
        }
}
BENCHMARK(SecondLaunchReachesTheMenu)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

/// A new player's first launch, in real time, on a data folder of its own each time: the game measures the device
/// (the benchmark scene's frames) before the menu. With the argument 1 it draws in a window, as a player's does,
/// where there is a display (under a virtual X server, say), and offscreen where there is none.
void FirstLaunchReachesTheMenu(benchmark::State& state) {
    RegisterGameTypes();
    const auto video =
        state.range(0) != 0 ? engine::EngineOptions::Video::Window : engine::EngineOptions::Video::Offscreen;
    for (auto _ : state) {
        const engine::TemporaryFolder data;
        if (!LaunchToMenu(data.Path(), video)) {
            state.SkipWithError("a first launch did not reach the menu");
            return;
        }
    }
}
BENCHMARK(FirstLaunchReachesTheMenu)
    ->ArgName("window")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchmarks::Brief() ? 1 : 3)
    ->UseRealTime();

} // namespace
} // namespace holdvane
