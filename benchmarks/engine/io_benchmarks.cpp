#include "engine/io/compression.h"
#include "engine/io/preferences.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace engine {
namespace {

/// A flush of `range(0)` changed keys, one of them a text of the longest stored size.
void PreferencesFlush(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "holdvane-bench-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return state.SkipWithError("no temporary folder");
    std::optional<Preferences> preferences(std::in_place, std::filesystem::path(folder) / "preferences.db");
    const std::string longText(262'139, 'x');
    int generation = 0;
    for (auto _ : state) {
        ++generation;
        for (int key = 0; key < state.range(0); ++key)
            preferences->SetInt(fmt::format("key{}", key), generation);
        preferences->SetString("chunk_0_0", longText);
        if (!preferences->Flush())
            state.SkipWithError("the flush failed");
    }
    preferences.reset();
    std::filesystem::remove_all(folder);
}
BENCHMARK(PreferencesFlush)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

void InflateMegabyte(benchmark::State& state) {
    Bytes input(1 << 20);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<std::uint8_t>(i * 7 % 251 < 50 ? i : 0);
    const Bytes packed = Deflate(input);
    for (auto _ : state)
        benchmark::DoNotOptimize(Inflate(packed, input.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}
BENCHMARK(InflateMegabyte)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace engine
