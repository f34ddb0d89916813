/*
 * Measures what the routine scheduler adds to a frame, by running frames with no routines and with
 * 256 of each of two kinds: one resumed every frame, one left waiting.
 */
#include "engine/engine.h"
#include "engine/scene/scene_object.h"
#include "foundation/foundation_types.h"
#include "foundation/timing/timing_update.h"

#include <benchmark/benchmark.h>

namespace Velmoran {
namespace {

engine::EngineOptions QuietOptions() {
    engine::EngineOptions options;
    options.video = engine::EngineOptions::Video::None;
    options.sound = engine::EngineOptions::Sound::None;
    options.simulatedTime = true;
    return options;
}

Routine EveryFrame() {
    while (true)
        co_yield 0.f;
}

Routine Parked() {
    while (true) {
        // An infinite wait is never over, so the scheduler only has to pass this routine by.
        const float never = std::numeric_limits<float>::infinity();
        co_yield never;
    }
}

/// One frame whose scheduler steps `range(0)` routines and skips as many that wait.
void FrameWithRoutines(benchmark::State& state) {
    RegisterFoundationTypes();
    engine::Engine engine(QuietOptions());
    TimingUpdate& host = TimingUpdate::Instance();
    for (int i = 0; i < state.range(0); ++i) {
        host.RunCoroutineOnInstance(EveryFrame());
        host.RunCoroutineOnInstance(Parked());
    }
    // A frame before the timing, so that starting the routines is not measured.
    engine.RunFrame();
    for (auto _ : state)
        engine.RunFrame();
}
BENCHMARK(FrameWithRoutines)->Arg(0)->Arg(256);

} // namespace
} // namespace Velmoran
