/*
 * Times whole engine frames under different loads of components, and the copying of a fifty-object
 * template. The empty frame is the base to compare with: idle components show what their mere
 * presence costs, and tickers add a callback that counts.
 */
#include "engine/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/world.h"

#include <benchmark/benchmark.h>

namespace engine {
namespace {

EngineOptions QuietOptions() {
    EngineOptions options;
    options.video = EngineOptions::Video::None;
    options.sound = EngineOptions::Sound::None;
    options.simulatedTime = true;
    return options;
}

/// Overrides no callback.
class Idle : public Component {};

class Ticker : public Component {
public:
    int ticks = 0;

private:
    void OnFrame() override { ++ticks; }
};

class Part : public Component {
public:
    float mass = 1;
    std::string material = "steel";
    std::vector<int> slots{1, 2, 3};
    Ref<Part> attachedTo;

    static void Describe(TypeBuilder<Part>& type) {
        type.Base<Component>();
        type.Field("mass", &Part::mass);
        type.Field("material", &Part::material);
        type.Field("slots", &Part::slots);
        type.Field("attachedTo", &Part::attachedTo);
    }
};

template <class T>
void RunFrames(benchmark::State& state, int components) {
    Engine engine(QuietOptions());
    for (int i = 0; i < components; ++i)
        SceneObject::Create("Object").AddComponent<T>();
    // One frame runs before the timing, so first-frame work on the new objects stays out of the
    // result.
    engine.RunFrame();
    for (auto _ : state)
        engine.RunFrame();
}

void EmptyFrame(benchmark::State& state) {
    RunFrames<Idle>(state, 0);
}
BENCHMARK(EmptyFrame);

void FrameWith10000IdleComponents(benchmark::State& state) {
    RunFrames<Idle>(state, 10000);
}
BENCHMARK(FrameWith10000IdleComponents);

void FrameWith10000FrameCallbacks(benchmark::State& state) {
    RunFrames<Ticker>(state, 10000);
}
BENCHMARK(FrameWith10000FrameCallbacks);

void Copy50ObjectTemplate(benchmark::State& state) {
    Engine engine(QuietOptions());
    SceneObject& root = World::CreateTemplate("Car");
    Ref<Part> previous = root.AddComponent<Part>();
    for (int i = 1; i < 50; ++i) {
        // Most parts hang from the root, and each seventh from the part before it: part 7 is a
        // child of part 6, part 8 again of the root. The loop starts at 1 because the root is the
        // first of the fifty.
        SceneObject& part = SceneObject::Create("Part", (i % 7 ? root : previous->Object()).GetTransform());
        Part& added = part.AddComponent<Part>();
        added.attachedTo = previous;
        previous = added;
    }
    std::vector<Ref<SceneObject>> copies;
    for (auto _ : state) {
        copies.emplace_back(Instantiate(root));
        // Copies are destroyed a hundred at a time, because stopping and starting the clock costs
        // time itself and would weigh on a single copy.
        if (copies.size() == 100) {
            state.PauseTiming();
            for (const Ref<SceneObject>& copy : copies)
                DestroyImmediately(copy);
            copies.clear();
            engine.RunFrame();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(Copy50ObjectTemplate);

} // namespace
} // namespace engine
