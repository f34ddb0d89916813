#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "match/game_manager.h"
#include "presentation/visuals/physics_cast_processors.h"
#include "support/engine_test.h"
#include "ui/input/player_input.h"
#include "vehicle/processing/car_async_processor.h"

#include <benchmark/benchmark.h>

namespace holdvane {
namespace {

/// Eight base cars driving over a flat floor, every one stepped with its four ground casts: what the cars add to the
/// physics step, bodies included. Six frames of 1/60 s hold exactly five steps of 0.02 s.
void EightCarsPerPhysicsStep(benchmark::State& state) {
    engine::EngineOptions options;
    options.video = engine::EngineOptions::Video::None;
    options.sound = engine::EngineOptions::Sound::None;
    options.simulatedTime = true;
    options.contentFolders = {engine::DefaultContentFolder()};
    // The player's store goes here, not into the folder that the program runs in.
    const engine::TemporaryFolder data;
    options.dataFolder = data.Path();
    engine::Engine engine(options);
    RegisterGameTypes();
    engine::SceneObject& floor = engine::SceneObject::Create("Floor");
    floor.GetTransform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) { box.SetSize({4000, 1, 4000}); });
    engine::SceneObject& match = engine::SceneObject::Create("Match");
    match.AddComponent<GameManager>();
    match.AddComponent<SpherecastProcessor>();
    match.AddComponent<CarAsyncProcessor>();
    const engine::Ref<engine::SceneObject> car = engine::Resources::LoadTemplate("Prefabs/PerLevel/Vehicles/BaseCar");
    for (int i = 0; i < 8; ++i)
        engine::Instantiate(*car, {.position = engine::Vector3(6.f * static_cast<float>(i), 0.25f, 0)});
    Velmoran::PlayerInput& input = Velmoran::PlayerInput::Instance();
    input.UseRemote = true;
    input.SetThrottle(0.6f);
    input.SetSteer(0.2f);
    for (int i = 0; i < 120; ++i)
        engine.RunFrame();
    for (auto _ : state)
        for (int i = 0; i < 6; ++i)
            engine.RunFrame();
    state.counters["per_step"] = benchmark::Counter(static_cast<double>(state.iterations()) * 5,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cars"] = CarAsyncProcessor::Instance()->CarCount();
    input.UseRemote = false;
}
BENCHMARK(EightCarsPerPhysicsStep)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace holdvane
