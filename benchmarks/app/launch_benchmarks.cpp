#include "app/launch.h"
#include "app/states/init_state.h"
#include "app/states/menu_state.h"
#include "brief.h"
#include "engine/engine.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/states/state_service.h"
#include "game_types.h"
#include "platform/remote_config_platform.h"
#include "services/appstate/game_state_agent.h"
#include "support/engine_test.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace holdvane {
namespace {

using Clock = std::chrono::steady_clock;

bool InMenu() {
    const auto states = Velmoran::Core::GetService<Velmoran::States::StateService>();
    return states && states->Active() && states->Active()->Identifier == "menu";
}

/// One launch of the game up to the menu on a data folder; false when the menu did not come within 30 s. With
/// `afterMenu`, the game runs that many seconds more, and `longestFrame` gets the longest frame of the whole launch.
bool LaunchToMenu(const std::filesystem::path& dataFolder,
                  engine::EngineOptions::Video video = engine::EngineOptions::Video::None,
                  std::chrono::milliseconds afterMenu = {}, double* longestFrame = nullptr,
                  const LaunchOptions& launch = {}) {
    engine::EngineOptions options;
    options.contentFolders = {engine::DefaultContentFolder()};
    options.dataFolder = dataFolder;
    options.video = video;
    options.sound = engine::EngineOptions::Sound::None;
    options.simulatedTime = false;
    bool reached = false;
    {
        engine::Engine engine(options);
        LaunchGame(launch);
        const auto until = Clock::now() + std::chrono::seconds(30);
        double longest = 0;
        const auto Frame = [&] {
            const auto begun = Clock::now();
            engine.RunFrame();
            longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - begun).count());
        };
        while (!InMenu() && Clock::now() < until)
            Frame();
        reached = InMenu();
        for (const auto end = Clock::now() + afterMenu; reached && Clock::now() < end;)
            Frame();
        if (longestFrame)
            *longestFrame = longest;
    }
    Velmoran::Core::Reset();
    Velmoran::Config::ConfigTools::ResetConfigCache();
    InitState::ResetForRestart();
    MenuState::ResetForRestart();
    GameStateAgent::ResetForRestart();
    return reached;
}

/// The first launch on a data folder, which stores the benchmark of the device; false, and the benchmark skipped, when
/// it did not reach the menu.
bool FirstLaunch(benchmark::State& state, const std::filesystem::path& dataFolder) {
    RegisterGameTypes();
    if (LaunchToMenu(dataFolder))
        return true;
    state.SkipWithError("the first launch did not reach the menu");
    return false;
}

/// The second launch on one device, in real time: the benchmark of the device is already stored, so the start-up
/// goes straight on. The players' promise is the menu within 3 s.
void SecondLaunchReachesTheMenu(benchmark::State& state) {
    const engine::TemporaryFolder data;
    if (!FirstLaunch(state, data.Path()))
        return;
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

/// A promotion answer that a hostile server sends: half a million tiny values, as one list (1) or as 500 ads of a
/// thousand each (2); none (0).
std::string HostilePromotionAnswer(std::int64_t shape) {
    std::string values;
    if (shape == 1) {
        for (int i = 0; i < 500'000; ++i)
            values += i ? ",0" : "0";
    } else if (shape == 2) {
        std::string tiny;
        for (int i = 0; i < 500; ++i)
            tiny += i ? ",{}" : "{}";
        for (int i = 0; i < 500; ++i)
            values += fmt::format(R"({}{{"productId": "g{}", "assets": [{}], "analytics": {{"onImpression": [{}]}}}})",
                                  i ? "," : "", i, tiny, tiny);
    } else {
        return {};
    }
    return R"({"productId": "p", "waterfallId": "w", "queues": [{"adUnit": "interstitial", "queue": [)" + values +
           "]}]}";
}

/// The second launch with promotions on, beside a hostile answer (`HostilePromotionAnswer` of the first argument):
/// kept from an earlier run while the server refuses every connection (second argument 0), or sent by the server at
/// the start (1). No frame of the launch, or of the three seconds after the menu, should wait for the answer.
void LaunchWithAHostilePromotionQueue(benchmark::State& state) {
    const engine::TemporaryFolder data;
    if (!FirstLaunch(state, data.Path()))
        return;
    const std::string answer = HostilePromotionAnswer(state.range(0));
    const bool served = state.range(1) != 0;
    httplib::Server server;
    server.Post("/api/runtime/queue", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(answer.empty() ? std::string(R"({"queues": []})") : answer, "application/json");
    });
    const int port = served ? server.bind_to_any_port("127.0.0.1") : 9;
    std::thread serving;
    if (served)
        serving = std::thread([&] { server.listen_after_bind(); });
    LaunchOptions launch;
    launch.remoteParameters = {"DESKTOP_ADS=true"};
    setenv("HOLDVANE_PROMO_SERVER", fmt::format("http://127.0.0.1:{}", port).c_str(), 1);
    const std::filesystem::path file = data.Path() / "cross-promo-offline-cached-response.json";
    double longest = 0;
    for (auto _ : state) {
        std::filesystem::remove(file);
        if (!served && !answer.empty())
            std::ofstream(file, std::ios::binary) << answer;
        double frame = 0;
        if (!LaunchToMenu(data.Path(), engine::EngineOptions::Video::None, std::chrono::seconds(3), &frame, launch)) {
            state.SkipWithError("a launch did not reach the menu");
            break;
        }
        longest = std::max(longest, frame);
    }
    unsetenv("HOLDVANE_PROMO_SERVER");
    platform::DesktopRemoteConfig::SetLaunchValues({});
    if (served) {
        server.stop();
        serving.join();
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["answer_kB"] = static_cast<double>(answer.size()) / 1024;
}
BENCHMARK(LaunchWithAHostilePromotionQueue)
    ->ArgNames({"values", "served"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchmarks::Brief() ? 1 : 3)
    ->UseRealTime();

} // namespace
} // namespace holdvane
