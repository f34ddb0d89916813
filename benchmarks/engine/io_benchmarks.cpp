#include "engine/io/compression.h"
#include "engine/io/preferences.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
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

/// The full check of a file's pages that the store's writer runs before each copy of the last save, on a file of
/// `range(0)` kB in chunks of the longest stored size, as a player's saved data is kept.
void PreferencesFullCheck(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "holdvane-bench-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return state.SkipWithError("no temporary folder");
    const std::filesystem::path file = std::filesystem::path(folder) / "preferences.db";
    {
        Preferences preferences(file);
        const std::string chunk(64 * 1024, 'x');
        for (int piece = 0; piece * 64 < state.range(0); ++piece)
            preferences.SetString(fmt::format("chunk_0_{}", piece), chunk);
        for (int key = 0; key < 300; ++key)
            preferences.SetInt(fmt::format("key{}", key), key);
        if (!preferences.Flush())
            state.SkipWithError("the flush failed");
    }
    sqlite3* database = nullptr;
    sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state)
        if (Preferences::FullCheck(database))
            state.SkipWithError("the file is damaged");
    sqlite3_close(database);
    std::filesystem::remove_all(folder);
}
BENCHMARK(PreferencesFullCheck)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

/// An hour of play on a file of `range(0)` kB, in chunks of the longest stored size: a save every two seconds, one
/// chunk of them changed every tenth, and a match's end every three minutes, whose save is copied at once. The
/// store's clock is the hour's own, so that it passes in moments. Gives the copies of the last save that the hour
/// made and the megabytes that they wrote; the file's own writes are not counted.
void PreferencesCopyHourOfPlay(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "holdvane-bench-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return state.SkipWithError("no temporary folder");
    const std::filesystem::path file = std::filesystem::path(folder) / "preferences.db";
    const std::string chunk(64 * 1024, 'x');
    const int chunks = static_cast<int>(state.range(0) / 64);
    {
        Preferences preferences(file);
        for (int piece = 0; piece < chunks; ++piece)
            preferences.SetString(fmt::format("chunk_0_{}", piece), chunk);
        if (!preferences.Flush())
            state.SkipWithError("the flush failed");
    }
    double copies = 0, copiedMegabytes = 0;
    for (auto _ : state) {
        double played = 0;
        Preferences preferences(file);
        preferences.SetCopyClock([&played] { return played; });
        int saves = 0;
        std::uintmax_t copied = preferences.CopiedBytes();
        for (; played < 3600; played += 2, ++saves) {
            preferences.SetInt("coins", saves);
            if (saves % 10 == 0)
                preferences.SetString(fmt::format("chunk_0_{}", saves / 10 % std::max(chunks, 1)),
                                      std::string(chunk.size(), static_cast<char>('a' + saves % 26)));
            if (saves % 90 == 89)
                preferences.CopyNextWrite();
            const std::uintmax_t before = preferences.CopiedBytes();
            if (!preferences.Flush())
                state.SkipWithError("the flush failed");
            copies += preferences.CopiedBytes() > before ? 1 : 0;
        }
        copied = preferences.CopiedBytes() - copied;
        copiedMegabytes += static_cast<double>(copied) / (1024.0 * 1024.0);
    }
    state.counters["copies_per_hour"] = benchmark::Counter(copies, benchmark::Counter::kAvgIterations);
    state.counters["copied_MB_per_hour"] = benchmark::Counter(copiedMegabytes, benchmark::Counter::kAvgIterations);
    std::filesystem::remove_all(folder);
}
BENCHMARK(PreferencesCopyHourOfPlay)->Arg(256)->Arg(4800)->Iterations(1)->Unit(benchmark::kMillisecond);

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
