/*
 * Times single evaluations of a 16-key curve and single samples of 3D noise, at an argument that
 * moves on with every iteration.
 */
#include "engine/math/curve.h"
#include "engine/math/noise.h"

#include <benchmark/benchmark.h>

namespace engine {
namespace {

void CurveEvaluate(benchmark::State& state) {
    std::vector<Keyframe> keys;
    for (int i = 0; i < 16; ++i)
        keys.push_back({static_cast<float>(i), static_cast<float>(i % 3), 1, -1});
    Curve curve(keys);
    // Time passes the last key, at 15, after 41 steps of 0.37, so the timing covers wrapped times.
    curve.after = CurveWrap::PingPong;
    float time = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.Evaluate(time));
        time += 0.37f;
    }
}
BENCHMARK(CurveEvaluate);

void PerlinNoise3DSample(benchmark::State& state) {
    float x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PerlinNoise3D(x, x * 0.5f, 3.25f));
        x += 0.11f;
    }
}
BENCHMARK(PerlinNoise3DSample);

} // namespace
} // namespace engine
